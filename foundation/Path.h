// Path services: the program's own path, fresh temporary file names, shell
// special folders, and splitting a Windows path into its parts.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "VString.h"

// Writes a path into its target string, replacing or appending to its text.
class VPathString : public VStringManipulator {
public:
    using VStringManipulator::VStringManipulator;
    ~VPathString() override = default;

    // The full path of `module` (null: the program itself). With stripName
    // the file name is cut off after the last "\" (keepSlash keeps that "\").
    // Answers the target's text, or null when the path cannot be read (or
    // does not fit 4,096 units); the target is then untouched.
    const wchar_t* SetModulePath(bool stripName = false, bool keepSlash = false,
                                 HMODULE module = nullptr, bool append = false);

    // A unique, not yet existing file name in the temporary folder, starting
    // with "VTF". The caller creates the file itself. Null on failure, the
    // target untouched.
    const wchar_t* MakeTempFileName(bool append = false);
};

// The parts of one path: root (drive such as D: or share such as
// \\server\share), name (without extension), extension (with its "."),
// folder (between root and name).
class VPathParser {
public:
    VPathParser() = default;
    virtual ~VPathParser() = default;

    // Splits the path; true when root or folder is not empty. An empty path
    // answers false and leaves the parts as they were; otherwise all four
    // are emptied first, so one parser can be reused.
    bool Parse(const wchar_t* path);

    VString root;
    VString name;
    VString extension;
    VString folder;
};

// folder and name joined by exactly one "\": separators ("\" or "/") that
// end the folder or begin the name are not repeated (a Documents folder
// "C:\Docs\" and "page.htm" give "C:\Docs\page.htm"). An empty folder gives
// the name as it is; an empty name gives the folder ending in one "\".
VString JoinPath(const wchar_t* folder, const wchar_t* name);

// The folder the path names, without the separators ("\" or "/") that end
// it: "C:\Fav\\" and "C:\Fav/" give "C:\Fav", "\\server\share\" gives
// "\\server\share". A drive root keeps one "\" ("C:\\" gives "C:\"), and
// separators alone give the root "\". A path without trailing separators
// comes back as it is.
VString WithoutTrailingSeparators(const wchar_t* folder);

// The path as the file functions take it past MAX_PATH: when the path, with
// unitsToFollow more units that the caller will append, is MAX_PATH - 12
// units or longer, it is made absolute (see AbsolutePath) and given the
// "\\?\" form ("\\?\UNC\server\share\..." for a share); so is a shorter path
// with a name ending in "." or " " that exists as it stands (the system
// would cut the name in the plain form). Other paths, those already in the
// "\\?\" or "\??\" form and devices without a plain path ("\\.\pipe\...")
// come back as they are; the "\\.\" form of a drive or share counts as its
// plain path.
VString LongPathForm(const wchar_t* path, size_t unitsToFollow = 0);

// Whether the path begins with a device form: "\\?\" or "\??\" (the form in
// which the system stores a junction's target), where the system takes
// every name as it stands, or "\\.\" (a drive's or share's, read as its
// plain path, or another device's, "\\.\pipe\..."). False for null.
bool HasDeviceForm(const wchar_t* path);

// A typed path read once as the system reads it: a name ending in "." or
// " " that does not exist as it stands is read without those units, as a
// plain path would be, so that the path's "\\?\" form, which takes every
// name as it stands, names the same folder or file ("C:\Fav." where only
// C:\Fav exists, also past MAX_PATH). A name that exists as it stands ("Dot."
// beside "Dot") stays, and the path is then given in the "\\?\" form, so
// that every file function takes that name. Each such name costs one
// look-up; such a path comes back absolute (see AbsolutePath), other paths
// and those in the "\\?\" or "\??\" form as they are.
VString PathAsRead(const wchar_t* path);

// A typed path as Windows reads it when it opens the file, absolute and
// resolved once: a relative path taken from the current folder, "\name"
// from the current drive's root, "C:name" from drive C's own current folder,
// "." and ".." taken out (see AbsolutePath), then its names read as the
// system reads them (see PathAsRead). A path in the "\\?\" or "\??\" form,
// which the system takes as it stands, comes back as it is; so does an
// empty or null one.
VString FullPathAsRead(const wchar_t* path);

// The one spelling of a path in which two spellings of the same folder or
// file are the same text (compared ignoring case): the absolute form (see
// AbsolutePath) without a separator at the end but a drive root's ("C:\"),
// and short names made long where the path exists. Every other name stays
// as it stands, trailing dots and blanks included. Only a name holding "~"
// makes it ask the file system. A null or empty path gives an empty text.
VString CanonicalPath(const wchar_t* path);

// The part of entry below the folder root, both in the same spelling (see
// CanonicalPath), compared ignoring case as the string lists do (a-z as
// A-Z): "C:\Fav\Links\Old" below "C:\Fav" is "Links\Old". Empty when the
// entry is the root itself or lies outside it (only whole folder names
// count: C:\Fav2 is not in C:\Fav); an empty root gives the entry as it is.
VString PathBelowRoot(const VString& entry, const VString& root);

// Where the drive or share of an absolute path (in the canonical form)
// ends: after "X:\" or "\\server\share"; the whole length of "X:" alone.
size_t PathRootLength(const std::wstring& path);

// True when both paths name the same file: their CanonicalPath forms are
// equal, ignoring case. Two empty or null paths name no file.
bool SamePath(const wchar_t* first, const wchar_t* second);

// The path without its device form, as the page addresses it:
// "\\?\C:\...", "\??\C:\..." and "\\.\C:\..." give "C:\...", and the same
// with "UNC\server\share\..." give "\\server\share\..."; the prefix is read
// in any case ("\\?\unc\"), as the system reads it. Other paths (and other
// devices, "\\.\pipe\...") come back as they are.
VString WithoutLongPathPrefix(const wchar_t* path);

// The absolute form of the path, worked out on its text: the device form
// taken off (see WithoutLongPathPrefix), "/" as "\", a run of separators as
// one (but the two that begin a share), "." and ".." resolved, and a
// relative, rooted or drive-relative start taken from the current folder or
// that drive's. Names stay as they stand (the system's own full-path call
// drops dots and blanks at their end). One separator at the end stays.
VString AbsolutePath(const wchar_t* path);

// A path value without the one pair of double quotes around it that
// Explorer's "Copy as path" adds ("\"C:\Fav\"" gives "C:\Fav"); a double
// quote cannot stand in a file name. Other values come back as they are.
VString WithoutQuotes(const wchar_t* value);
// The same rule on the value's units, without a copy: value and length
// come back as the part inside the quotes.
void TakeOffQuotes(const wchar_t*& value, size_t& length);
// A path value as a stored line keeps it whole: in one pair of double
// quotes when it begins or ends with white space, which a reader trims from
// every value (WithoutQuotes gives the path back); otherwise as it is.
VString QuotedIfTrimmed(const wchar_t* path);

// A string holding the path of a shell special folder (CSIDL_FAVORITES,
// CSIDL_PERSONAL, ...); empty when the shell cannot report it.
class WorkWithSpecialFolder : public VString {
public:
    explicit WorkWithSpecialFolder(int csidl);
    ~WorkWithSpecialFolder() override = default;
};

// A rectangle: the platform's RECT, so it can be passed where a RECT* is
// expected.
class VRect : public RECT {
public:
    VRect(LONG l = 0, LONG t = 0, LONG r = 0, LONG b = 0)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    virtual ~VRect() = default;
};
