// The process-wide list of folders left out of the listing.
#pragma once

#include "LinkedList.h"

// Full folder paths, ascending and compared ignoring case (duplicates
// allowed). Filled by the main window before a page is written, only read
// by the folder scanner (whole-path match) while it is written.
extern VSortedStringLinkedList omitFolders;
