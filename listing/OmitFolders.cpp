#include "OmitFolders.h"

VSortedStringLinkedList omitFolders;

namespace {
// Set right after the list is constructed (same translation unit).
const bool omitFoldersAscending = (omitFolders.flags.bits = VSortedStringLinkedList::Ascending, true);
}  // namespace
