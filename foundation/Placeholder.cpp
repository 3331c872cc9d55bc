// Returns the constant 1 and does nothing else.
int bgPlaceholder() { return 1; }
