// The common dialogs run for real: a thread timer on the test's own thread
// finds the system dialog while its modal loop runs and works it like a user
// (types a name, presses OK or Cancel); the wrapper's answer is then checked.
#include <gtest/gtest.h>

#include <windows.h>
#include <colordlg.h>
#include <commdlg.h>
#include <dlgs.h>
#include <ole2.h>
#include <shlobj.h>

#include <cstring>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "CommonDialogs.h"
#include "DialogDriver.h"
#include "TestSupport.h"

namespace {

// The file-name box of an Explorer-style file dialog.
void TypeFileName(HWND dialog, const wchar_t* name)
{
    // The name goes in the combo box cmb13; when that box is missing or hidden, the plain edit box
    // edt1 takes it instead.
    HWND box = GetDlgItem(dialog, cmb13);
    if (box == nullptr || !IsWindowVisible(box))
        box = GetDlgItem(dialog, edt1);
    ASSERT_NE(box, nullptr);
    SetWindowTextW(box, name);
}

std::wstring Str(const VString& text)
{
    return text.String();
}

bool SamePath(const std::wstring& a, const std::wstring& b)
{
    // The comparison ignores case, as Windows paths do.
    return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

class RecordingFileDialog : public VFileDialog {
public:
    void OnInitDone() override { ++initDone; }
    // Records each name that reaches the file-OK check; returning false refuses the file and keeps
    // the dialog open.
    bool OnFileOK(const wchar_t* file) override
    {
        fileOkTexts.push_back(file ? file : L"");
        return acceptFile;
    }
    // PreRun receives the structure about to be passed to the system; the copies made here let the
    // tests check what the wrapper built.
    void PreRun(OPENFILENAMEW& s) override
    {
        structSize = s.lStructSize;
        flags = s.Flags;
        maxFile = s.nMaxFile;
        filterIndex = s.nFilterIndex;
        initialDir = s.lpstrInitialDir ? s.lpstrInitialDir : L"";
        filterList.clear();
        if (s.lpstrFilter) {
            const wchar_t* p = s.lpstrFilter;
            // The filter is a run of NUL-terminated strings ended by an empty one; each piece is
            // copied with a '|' after it, so the whole list compares as one string.
            while (*p) {
                filterList.append(p);
                filterList.push_back(L'|');
                p += wcslen(p) + 1;
            }
        }
        hasFilter = s.lpstrFilter != nullptr;
    }

    int initDone = 0;
    bool acceptFile = true;
    std::vector<std::wstring> fileOkTexts;
    DWORD structSize = 0;
    DWORD flags = 0;
    DWORD maxFile = 0;
    DWORD filterIndex = 0;
    std::wstring initialDir;
    std::wstring filterList;  // pieces joined by '|'
    bool hasFilter = false;
};

TEST(CommonDialogsTest, OpenFileDialogReturnsTheChosenFileAndItsFolder)
{
    ScratchFolder scratch(L"bg_dlg_open");
    const std::wstring folder = scratch.Root();
    scratch.File(L"pick me.txt");

    RecordingFileDialog dialog;
    EXPECT_EQ(dialog.GetKind(), WindowKind::FileDialog);
    EXPECT_TRUE(dialog.IsModal());
    // The wrapper's filter is written with newlines; the recorded list shows it reaching the
    // system as separate NUL-terminated pieces.
    dialog.filter.Assign(L"Text files\n*.txt\nAll files\n*.*\n");
    bool result = false;
    {
        // The driver runs its steps one at a time while Run's modal loop is active: it types the
        // name first, then presses OK.
        DialogDriver driver({[](HWND d) { TypeFileName(d, L"pick me.txt"); }, [](HWND d) { Press(d, IDOK); }});
        result = dialog.Run(nullptr, true, 0, nullptr, folder.c_str(), nullptr, L"Pick a file");
        EXPECT_FALSE(driver.timedOut);
    }
    EXPECT_TRUE(result);
    // On success the full path of the chosen file lands in initialName and its directory in
    // folder, while fileName stays empty when only one file can be chosen.
    EXPECT_TRUE(SamePath(Str(dialog.initialName), folder + L"\\pick me.txt")) << Str(dialog.initialName).c_str();
    EXPECT_TRUE(SamePath(Str(dialog.folder), folder));
    EXPECT_TRUE(dialog.fileName.IsEmpty());
    // The hook bound the dialog: its notifications reached the object.
    EXPECT_GE(dialog.initDone, 1);
    ASSERT_EQ(dialog.fileOkTexts.size(), 1u);
    EXPECT_TRUE(SamePath(dialog.fileOkTexts[0], folder + L"\\pick me.txt"));
    // hwnd is cleared again once Run returns.
    EXPECT_EQ(dialog.hwnd, nullptr);  // unbound again

    // What the system was given.
    EXPECT_EQ(dialog.structSize, static_cast<DWORD>(OPENFILENAME_SIZE_VERSION_400W));
    // The wrapper asks for at least these flags; OFN_FILEMUSTEXIST comes only with the open
    // dialog, as the save test shows.
    const DWORD wanted = OFN_NOCHANGEDIR | OFN_ENABLEHOOK | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING |
                         OFN_FILEMUSTEXIST;
    EXPECT_EQ(dialog.flags & wanted, wanted);
    EXPECT_EQ(dialog.maxFile, VFileDialog::kFileBufferChars);
    EXPECT_EQ(dialog.filterList, L"Text files|*.txt|All files|*.*|");
    // The filter index counts from 1, so it selects the first pair, "Text files".
    EXPECT_EQ(dialog.filterIndex, 1u);
    EXPECT_EQ(dialog.initialDir, folder);
}

TEST(CommonDialogsTest, RefusedFileStaysInTheDialogAndCancelKeepsTheAnswers)
{
    ScratchFolder scratch(L"bg_dlg_refuse");
    const std::wstring folder = scratch.Root();
    scratch.File(L"a.txt");

    RecordingFileDialog dialog;
    dialog.acceptFile = false;
    dialog.initialName.Assign(L"proposal.txt");
    dialog.folder.Assign(folder.c_str());
    bool result = true;
    {
        // Three steps: type the name, press OK (which OnFileOK refuses, so the dialog stays open),
        // then Cancel; a stepsRun of 3 proves the dialog was still there for the last step.
        DialogDriver driver({[](HWND d) { TypeFileName(d, L"a.txt"); }, [](HWND d) { Press(d, IDOK); },
                             // Still open after the refusal:
                             [](HWND d) { Press(d, IDCANCEL); }});
        result = dialog.Run(nullptr, true);
        EXPECT_EQ(driver.stepsRun, 3u);
        EXPECT_FALSE(driver.timedOut);
    }
    EXPECT_FALSE(result);
    EXPECT_EQ(dialog.fileOkTexts.size(), 1u);
    // Cancel leaves the preset answers as they were.
    EXPECT_EQ(Str(dialog.initialName), L"proposal.txt");
    EXPECT_EQ(Str(dialog.folder), folder);
    // No filter given: no filter list.
    EXPECT_FALSE(dialog.hasFilter);
}

TEST(CommonDialogsTest, CancelWithoutFolderLeavesTheCurrentDirectoryInFolder)
{
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    RecordingFileDialog dialog;
    bool result = true;
    {
        DialogDriver driver({[](HWND d) { Press(d, IDCANCEL); }});
        result = dialog.Run(nullptr, true);
    }
    EXPECT_FALSE(result);
    // With no folder set, the current directory is both the initial folder given to the system and
    // the value left in folder after Cancel.
    EXPECT_EQ(Str(dialog.folder), current);
    EXPECT_EQ(dialog.initialDir, current);
}

TEST(CommonDialogsTest, SaveDialogAsksBeforeOverwritingAndNeverSelectsSeveral)
{
    ScratchFolder scratch(L"bg_dlg_save");
    const std::wstring folder = scratch.Root();
    RecordingFileDialog dialog;
    bool result = false;
    {
        DialogDriver driver({[](HWND d) { TypeFileName(d, L"new page"); }, [](HWND d) { Press(d, IDOK); }});
        // A save dialog drops OFN_ALLOWMULTISELECT, and "htm" is added to the typed name, giving
        // "new page.htm".
        result = dialog.Run(nullptr, false, OFN_ALLOWMULTISELECT, nullptr, folder.c_str(), L"htm");
    }
    EXPECT_TRUE(result);
    EXPECT_TRUE(dialog.flags & OFN_OVERWRITEPROMPT);
    EXPECT_FALSE(dialog.flags & OFN_ALLOWMULTISELECT);
    EXPECT_FALSE(dialog.flags & OFN_FILEMUSTEXIST);
    EXPECT_TRUE(SamePath(Str(dialog.initialName), folder + L"\\new page.htm")) << Str(dialog.initialName).c_str();
    EXPECT_TRUE(SamePath(Str(dialog.folder), folder));

    // A file in a drive's root folder: the folder is the drive alone.
    {
        DialogDriver driver({[](HWND d) { TypeFileName(d, L"C:\\bg_not_written.htm"); },
                             [](HWND d) { Press(d, IDOK); }});
        result = dialog.Run(nullptr, false, 0, nullptr, folder.c_str());
    }
    EXPECT_TRUE(result);
    EXPECT_TRUE(SamePath(Str(dialog.initialName), L"C:\\bg_not_written.htm"));
    // For a file in a drive's root, folder is "C:" with no trailing backslash.
    EXPECT_EQ(Str(dialog.folder), L"C:");
}

TEST(CommonDialogsTest, MultipleSelectionGivesTabSeparatedNames)
{
    ScratchFolder scratch(L"bg_dlg_multi");
    const std::wstring folder = scratch.Root();
    scratch.File(L"a.txt");
    scratch.File(L"b.txt");

    RecordingFileDialog dialog;
    bool result = false;
    {
        // Quoted names select several files; fileName then holds each name followed by a tab, and
        // selectedNames yields them one at a time until it returns null.
        DialogDriver driver({[](HWND d) { TypeFileName(d, L"\"a.txt\" \"b.txt\""); }, [](HWND d) { Press(d, IDOK); }});
        result = dialog.Run(nullptr, true, OFN_ALLOWMULTISELECT, nullptr, folder.c_str());
    }
    EXPECT_TRUE(result);
    EXPECT_TRUE(SamePath(Str(dialog.folder), folder));
    EXPECT_EQ(Str(dialog.fileName), L"a.txt\tb.txt\t");
    EXPECT_TRUE(dialog.initialName.IsEmpty());
    std::vector<std::wstring> names;
    for (const wchar_t* name = dialog.selectedNames.Next(); name; name = dialog.selectedNames.Next())
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a.txt", L"b.txt"}));

    // One file chosen in a multi-select dialog: its full path.
    {
        DialogDriver driver({[](HWND d) { TypeFileName(d, L"b.txt"); }, [](HWND d) { Press(d, IDOK); }});
        result = dialog.Run(nullptr, true, OFN_ALLOWMULTISELECT, nullptr, folder.c_str());
    }
    EXPECT_TRUE(result);
    // With a single pick in a multi-select dialog, fileName holds the full path instead of a
    // tab-ended list.
    EXPECT_TRUE(SamePath(Str(dialog.fileName), folder + L"\\b.txt"));
    EXPECT_TRUE(SamePath(Str(dialog.folder), folder));
}

class RecordingColorDialog : public VColorDialog {
public:
    void PreRun(CHOOSECOLORW& s) override
    {
        structSize = s.lStructSize;
        flags = s.Flags;
        custom = s.lpCustColors;
    }
    DWORD structSize = 0;
    DWORD flags = 0;
    COLORREF* custom = nullptr;
};

void TypeColour(HWND dialog, int red, int green, int blue)
{
    // The red, green and blue boxes of the opened colour dialog.
    SetDlgItemInt(dialog, COLOR_RED, red, FALSE);
    SetDlgItemInt(dialog, COLOR_GREEN, green, FALSE);
    SetDlgItemInt(dialog, COLOR_BLUE, blue, FALSE);
}

TEST(CommonDialogsTest, ColourDialogReturnsTheColourAndKeepsCustomColours)
{
    RecordingColorDialog dialog;
    // The wrapper's colour message is the one registered under commdlg_SetRGBColor.
    EXPECT_NE(GetSetRgbColorMessage(), 0u);
    EXPECT_EQ(GetSetRgbColorMessage(), RegisterWindowMessageW(L"commdlg_SetRGBColor"));
    bool result = false;
    {
        DialogDriver driver({[](HWND d) { TypeColour(d, 10, 20, 30); },
                             [](HWND d) { Press(d, COLOR_ADD); },  // "Add to Custom Colors"
                             [](HWND d) { Press(d, IDOK); }});
        // RGB(200, 100, 50) is the starting colour, which the typed 10, 20, 30 should replace.
        result = dialog.Run(nullptr, RGB(200, 100, 50), CC_FULLOPEN);
    }
    EXPECT_TRUE(result);
    EXPECT_EQ(dialog.colour, RGB(10, 20, 30));
    EXPECT_EQ(dialog.structSize, sizeof(CHOOSECOLORW));
    EXPECT_EQ(dialog.flags & (CC_RGBINIT | CC_ENABLEHOOK | CC_FULLOPEN), CC_RGBINIT | CC_ENABLEHOOK | CC_FULLOPEN);
    // The dialog's custom colours are the customColours array, so the colour added with COLOR_ADD
    // is still found there after the dialog closes.
    EXPECT_EQ(dialog.custom, customColours);
    bool kept = false;
    for (COLORREF c : customColours)
        kept = kept || c == RGB(10, 20, 30);
    EXPECT_TRUE(kept);

    // Cancel: the colour stays.
    {
        DialogDriver driver({[](HWND d) { TypeColour(d, 1, 1, 1); }, [](HWND d) { Press(d, IDCANCEL); }});
        result = dialog.Run(nullptr, RGB(5, 5, 5), CC_FULLOPEN);
    }
    EXPECT_FALSE(result);
    // Cancel keeps the colour from the last accepted run, not the start value passed to this one.
    EXPECT_EQ(dialog.colour, RGB(10, 20, 30));
}

int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM faces)
{
    // Only TrueType faces are kept; names that begin with '@', the vertical variants, are skipped.
    if ((type & TRUETYPE_FONTTYPE) && font->lfFaceName[0] != L'@')
        reinterpret_cast<std::vector<std::wstring>*>(faces)->push_back(font->lfFaceName);
    // A nonzero return continues the enumeration.
    return 1;
}

// The last TrueType face of the display, so that the dialog's choice is not
// just the first entry of its list.
std::wstring SomeInstalledFace()
{
    std::vector<std::wstring> faces;
    HDC screen = GetDC(nullptr);
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(screen, &query, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
    ReleaseDC(nullptr, screen);
    return faces.empty() ? std::wstring() : faces.back();
}

TEST(CommonDialogsTest, FontDialogCopiesTheChoiceBackAndCancelLeavesTheCallersFont)
{
    const DWORD programFlags = CF_SCREENFONTS | CF_SCRIPTSONLY | CF_NOSCRIPTSEL | CF_NOVERTFONTS;
    const std::wstring face = SomeInstalledFace();
    ASSERT_FALSE(face.empty());
    // The face name must fit LOGFONTW's face array together with its terminator.
    ASSERT_LT(face.size(), static_cast<size_t>(LF_FACESIZE));

    // Cancel: the caller's description stays as it was.
    LOGFONTW font{};
    font.lfHeight = -13;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    wcscpy(font.lfFaceName, face.c_str());
    const LOGFONTW before = font;
    VFontDialog dialog;
    EXPECT_EQ(dialog.GetKind(), WindowKind::FontDialog);
    dialog.colour = RGB(1, 2, 3);
    bool result = true;
    {
        DialogDriver driver({[](HWND d) { Press(d, IDCANCEL); }});
        result = dialog.Run(nullptr, &font, programFlags);
    }
    EXPECT_FALSE(result);
    // Cancel must leave the caller's LOGFONTW unchanged byte for byte, and the dialog's colour as
    // set.
    EXPECT_EQ(std::memcmp(&font, &before, sizeof(font)), 0);
    EXPECT_EQ(dialog.colour, RGB(1, 2, 3));

    // OK without a font argument: the dialog works on logFont.
    dialog.logFont = before;
    dialog.logFont.lfHeight = 0;
    // Zero height and weight make it visible that OK copied the dialog's own choice back.
    dialog.logFont.lfWeight = 0;
    {
        DialogDriver driver({[](HWND d) { Press(d, IDOK); }});
        result = dialog.Run(nullptr, nullptr, programFlags);
    }
    EXPECT_TRUE(result);
    EXPECT_STREQ(dialog.logFont.lfFaceName, face.c_str());
    EXPECT_NE(dialog.logFont.lfHeight, 0);  // the dialog's size came back
    EXPECT_NE(dialog.logFont.lfWeight, 0);
}

class RecordingBrowseDialog : public VBrowseForFolderDialog {
public:
    void OnSelChanged(PCIDLIST_ABSOLUTE item) override
    {
        ++selChanges;
        wchar_t path[MAX_PATH] = {};
        // Turns the selected item into a file-system path; an item with no such path is recorded
        // as an empty string.
        selected = item && SHGetPathFromIDListW(item, path) ? path : L"";
    }
    int selChanges = 0;
    std::wstring selected;  // the path of the last selection
};

TEST(CommonDialogsTest, FolderBrowserOpensOnThePresetFolderAndReturnsIt)
{
    // The folder browser needs OLE to be initialised on this thread.
    OleInitialize(nullptr);
    // Wine's browser finds the preset by comparing each folder of its path,
    // as first read, with the folders it then lists, their last access times
    // included; a folder's access time moves when it is first read after a
    // change. So the preset lies in the drive's root, not in the temporary
    // folder that every test changes.
    ScratchFolder scratch(L"bg_dlg_browse", L"C:\\");
    const std::wstring folder = scratch.Root();
    RecordingBrowseDialog dialog;
    dialog.folder.Assign(folder.c_str());
    // True once the browser has reported the preset folder as its selection.
    const auto onPreset = [&dialog, &folder] { return SamePath(dialog.selected, folder); };
    bool result = false;
    {
        // onPreset is also handed to the driver; the step presses OK only when the preset is
        // selected and Cancel otherwise, so a wrong selection fails the test instead of returning
        // a different folder.
        DialogDriver driver({[&](HWND d) { Press(d, onPreset() ? IDOK : IDCANCEL); }}, onPreset);
        result = dialog.Run(nullptr, L"Choose a folder", BIF_RETURNONLYFSDIRS);
    }
    EXPECT_TRUE(result);
    EXPECT_TRUE(SamePath(Str(dialog.folder), folder)) << Str(dialog.folder).c_str();
    // The display name is the leaf (some shells report the whole path).
    const std::wstring leaf = folder.substr(folder.rfind(L'\\') + 1);
    const std::wstring shown = Str(dialog.displayName);
    // Only the end of the display name is compared with the leaf, so both forms pass.
    EXPECT_TRUE(shown.size() >= leaf.size() && SamePath(shown.substr(shown.size() - leaf.size()), leaf))
        << shown.c_str();
    EXPECT_GE(dialog.selChanges, 1);

    // Cancel: both answers stay.
    dialog.folder.Assign(L"C:\\");
    {
        DialogDriver driver({[](HWND d) { Press(d, IDCANCEL); }});
        result = dialog.Run(nullptr, nullptr, BIF_RETURNONLYFSDIRS);
    }
    EXPECT_FALSE(result);
    // Cancel keeps folder, and the display name from the last OK.
    EXPECT_EQ(Str(dialog.folder), L"C:\\");
    EXPECT_EQ(Str(dialog.displayName), shown);

    // Pairs with the OleInitialize at the start of the test.
    OleUninitialize();
}

}  // namespace
