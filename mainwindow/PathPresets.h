// What the file and folder choosers of the main window start from: the
// parts of the current path, and the filter of the picture choosers.
#pragma once

#include "VString.h"

struct PathPresets {
    VString folder;     // root followed by folder ("D:\out\"); empty when both are
    VString name;       // name followed by extension ("Page.htm"); empty without a name
    VString extension;  // with its "." (".htm"); empty without one
};

PathPresets PresetsOf(const VString& path);
