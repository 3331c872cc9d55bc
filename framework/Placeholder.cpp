int bgFwPlaceholder() { return 1; }
