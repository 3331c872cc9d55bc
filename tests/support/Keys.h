// Keys pressed as a keyboard gives them to the program: posted to the
// control that has the focus (or to the window named), with the thread's key
// state holding the modifiers, and handled by whatever loop runs next (the
// program's own, a sheet's, a box's). Keys go one at a time: the next is
// posted only when the one before has been handled.
//
// After every key, once the loop has handled it, the control that has the
// focus is checked as a user would see it: it is shown (with every window
// it lies on, so never a control of a page not shown), enabled, and in the
// active window. A key that leaves the focus anywhere else fails the test.
#pragma once

#include <windows.h>

#include <string>

// Modifier keys, held or let go in the thread's key state as a keyboard
// holds them, so that the keys posted next are read with them.
enum Modifier : unsigned { kNone = 0, kCtrl = 1, kShift = 2, kAlt = 4 };
void SetModifiers(unsigned modifiers);

// A key pressed and let go, with the modifiers held until it has been
// handled; to `target`, else to the control that has the focus when the key
// goes. With Alt, and for F10, as the system keys they are.
void PostKey(UINT key, unsigned modifiers = kNone, HWND target = nullptr);
// Each character as the key that types it (Shift held where it needs it).
void TypeKeys(const std::wstring& text);

// True while a key posted is still to be handled or checked: the next
// step of a test waits for it (DialogDriver does).
bool KeysInFlight();
// The check of the last key, now: for a test that has just run the key's
// messages itself, or whose key ended the loop that would have handled the
// check. Keys still waiting are posted after it.
void CheckLastKey();
