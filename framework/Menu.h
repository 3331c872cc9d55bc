// Holder of one menu handle, destroyed with the holder when owned.
#pragma once

#include <windows.h>

class VMenu {
public:
    VMenu() = default;
    virtual ~VMenu();

    VMenu(const VMenu&) = delete;
    VMenu& operator=(const VMenu&) = delete;

    // Destroys an owned menu held so far; holds (and owns) the new one.
    void Attach(HMENU newMenu);

    HMENU menu = nullptr;
    bool owns = true;
};
