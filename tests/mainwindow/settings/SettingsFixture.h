// What the settings tests share: a main window object without its window
// that keeps its options in a private registry key, the process-wide lists
// emptied around each test, every option as a comparable snapshot, and
// option values that differ from every default.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MainDialog.h"

// Every option of a main window by name (settings keys for the table rows;
// "Font.face", "omit", "image0", "fileTypeImages", "MRUFav" and so on for
// the rest), so that a test compares all of them at once.
using OptionSnapshot = std::map<std::wstring, std::wstring>;
OptionSnapshot Snapshot(const MainDialog& window);

// The names whose values differ, with both values, one per line ("" when
// the snapshots are equal).
std::string SnapshotDifferences(const OptionSnapshot& expected, const OptionSnapshot& actual);

// Every option of the tables set to a value that no default has; with wide
// texts, some of them hold letters beyond ISO 8859-1. Also a bold italic
// underlined font, two omitted folders, override on with pictures 1 and 3
// and two file-type pictures.
void SetDistinctValues(MainDialog& window, bool wideTexts = false);
// The same values into a job, as a finished run hands them to the registry.
void SetDistinctValues(Process& job, bool wideTexts = false);

// The settings file's bytes read into a list the way Load Settings does,
// then applied.
void ApplySettingsBytes(MainDialog& window, const std::string& bytes);

// What WriteSettingsFile puts into a file for the window.
std::string WrittenSettings(MainDialog& window);

// The file's lines, each without its CR LF (a last line without one is
// marked).
std::vector<std::string> Lines(const std::string& bytes);

// Compares the bytes with the reference file expected/<name>, showing the
// first line that differs. Set BG_UPDATE_GOLDEN=1 to rewrite the reference
// files (then read every changed line before checking them in).
void ExpectGolden(const std::string& written, const wchar_t* name);

// Empties omitFolders, settingsFilePairs and batchMode before and after
// each test, and removes the private registry key afterwards.
class SettingsTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A main window object that uses the private key.
    std::unique_ptr<MainDialog> NewWindow() const;
    // The options that Load Defaults gives a fresh window (omitFolders is
    // left as it was).
    OptionSnapshot DefaultSnapshot() const;

    std::wstring keyPath;
};
