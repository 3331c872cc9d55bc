// What the program takes from its command line and the settings file named
// there, before the main window exists; the process-wide objects of start-up.
#pragma once

#include <string>
#include <vector>

#include "PairList.h"
#include "VString.h"

// The pairs of the settings file named after "-c" (empty without one). Set to
// ascending key order before the file is read, repeated keys kept, so a
// lookup answers the file's last line of a key.
extern VCommandParameterPairList settingsFilePairs;
// Whether that file named any key, one the program knows or not: such a
// file replaces every option, while the list keeps only the keys the
// program reads.
extern bool settingsFileNamedKeys;
// Set once at start from the file's key "auto"; never changed afterwards.
extern bool batchMode;
// Set when the file named after "-c" could not be read for want of memory:
// nothing of it applies (settingsFilePairs is empty), and batchMode says
// whether it asked for a batch run.
extern bool settingsFileOutOfMemory;

// An argument names an option when it equals it, or when its text from the
// second character on does, ignoring case ("/NO3D", "-no3d" and "NO3D" name
// "NO3D"; "-c" and "/-c" name "-c", "/c" does not).
bool ArgumentNamesOption(const std::wstring& argument, const wchar_t* option);

struct StartOptions {
    bool skip3DControls = false;  // "NO3D" given
    bool readSettings = false;    // "-c" given, with at least one argument
    VString settingsPath;         // the file to read when readSettings
};

// arguments[0] is the program. With "-c" anywhere, the settings path is the
// arguments from position 2 on joined with single blanks; with no argument
// there, programPath with its extension replaced by ".config".
StartOptions ParseArguments(const std::vector<std::wstring>& arguments, const wchar_t* programPath);

// The program's arguments as UTF-16, split by the system's rules.
std::vector<std::wstring> SystemArguments();

// Reads a settings file into pairs, whose order becomes ascending by key
// first, so a lookup answers the file's last line of a key. Only the keys
// the program reads are kept (SettingsFileKeys), each once but "omit".
// True when the file named a key, kept or not; an empty path or a file
// that cannot be opened adds nothing. A file that memory cannot hold adds
// nothing either: false, and outOfMemory set.
bool ReadSettingsFile(const wchar_t* path, VCommandParameterPairList& pairs, bool* outOfMemory = nullptr);

// What the user is told when a file could not be read for want of memory.
VString OutOfMemoryReading(const wchar_t* path);

// Reads the file into settingsFilePairs (ascending order first) and sets
// batchMode from the last "auto" line. A file that cannot be read leaves
// the list empty and batch mode off; nothing is reported. One that memory
// cannot hold leaves the list empty too (settingsFileOutOfMemory).
void ReadStartupSettings(const VString& path);
