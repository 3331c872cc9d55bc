// The file-type images sheet through the real window: OK without edits gives
// the main window back every row whole, however long its cells and however
// many rows there are.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "DialogDriver.h"
#include "ImagesSheet.h"
#include "MainWindowTest.h"
#include "Screenshot.h"
#include "resource.h"

namespace {

constexpr const wchar_t* kSheetCaption = L"File Type Images";
constexpr const wchar_t* kEditorCaption = L"Select Filetype Image";

using Rows = std::vector<std::pair<std::wstring, std::wstring>>;

Rows RowsOf(const VCommandParameterPairList& pairs)
{
    Rows rows;
    for (const VLinkedListItem* node = pairs.head; node; node = node->next) {
        const auto* pair = static_cast<const VCommandParameterPair*>(node);
        rows.emplace_back(pair->String(), pair->value.String());
    }
    return rows;
}

// Text of that many characters whose every stretch of ten differs from the
// last, so a cut anywhere shows.
std::wstring Counted(size_t length)
{
    std::wstring text;
    for (size_t at = 0; text.size() < length; ++at)
        text += std::to_wstring(at) + L'_';
    text.resize(length);
    return text;
}

class ImagesSheetWindowTest : public MainWindowTest {
protected:
    // The window with these rows and pictures switched on.
    void OpenWith(const Rows& rows)
    {
        Open();
        for (const auto& row : rows)
            dialog->fileTypeImages.AddPair(row.first.c_str(), row.second.c_str(), false);
        mPage& page = dialog->tabWindow.imagesPage;
        SendMessageW(PageControl(page, IDC_OVERRIDE_IMAGES), BM_SETCHECK, BST_CHECKED, 0);
        Click(page, IDC_OVERRIDE_IMAGES);
        ASSERT_TRUE(IsWindowEnabled(PageControl(page, IDC_MORE_IMAGES)));
    }

    // One step on the dialog of that caption, once it is open.
    struct Act {
        const wchar_t* caption;
        DialogDriver::Step action;
    };

    // Milliseconds from "More ..." until the sheet was shown, and from the
    // last act until the main window had the rows back.
    struct Times {
        DWORD shown = 0;
        DWORD closed = 0;
    };

    // "More ..." as the user clicks it; the acts work the sheet and its
    // dialogs in turn.
    Times RunSheet(const std::vector<Act>& acts)
    {
        const DWORD start = GetTickCount();
        DWORD lastAct = 0;
        Times times;
        std::vector<DialogDriver::Step> steps;
        for (size_t index = 0; index < acts.size(); ++index) {
            steps.push_back([&acts, index, &lastAct](HWND) {
                HWND dialog = FindThreadWindow(L"#32770", acts[index].caption);
                ASSERT_NE(dialog, nullptr) << "act " << index;
                acts[index].action(dialog);
                lastAct = GetTickCount();
            });
        }
        DialogDriver driver(std::move(steps), [&] {
            const size_t next = driver.stepsRun;
            const bool open = next >= acts.size() || FindThreadWindow(L"#32770", acts[next].caption) != nullptr;
            if (open && next == 0 && times.shown == 0)
                times.shown = GetTickCount() - start;
            return open;
        });
        Click(dialog->tabWindow.imagesPage, IDC_MORE_IMAGES);
        EXPECT_EQ(driver.stepsRun, acts.size());
        EXPECT_FALSE(driver.timedOut);
        EXPECT_EQ(dialog->imagesSheet, nullptr);
        times.closed = GetTickCount() - lastAct;
        return times;
    }

    HWND SheetPage() const { return dialog->imagesSheet->page.hwnd; }
    HWND SheetList() const { return dialog->imagesSheet->page.listView.hwnd; }
};

// Cells longer than a page of text come back whole from OK, and through Edit.
TEST_F(ImagesSheetWindowTest, OKWithoutEditsKeepsLongTypesAndPicturesWhole)
{
    const std::wstring longType = Counted(1100);
    const std::wstring longPicture = L"C:\\pictures\\" + Counted(1500 - 16) + L".gif";
    const Rows rows = {{L"pdf", L"C:\\pics\\pdf.gif"}, {longType, longPicture}, {L"doc", longPicture}};
    OpenWith(rows);
    ASSERT_EQ(longPicture.size(), 1500u);

    std::wstring editorType, editorPicture;
    RunSheet({
        {kSheetCaption, [&](HWND) {
            LVITEMW state{};
            state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(SheetList(), LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
            PostMessageW(SheetPage(), WM_COMMAND, MAKEWPARAM(IDM_IMAGE_EDIT, 0), 0);
        }},
        {kEditorCaption, [&](HWND editor) {
            editorType = WindowText(GetDlgItem(editor, IDC_FILETYPE));
            editorPicture = WindowText(GetDlgItem(editor, IDC_FILETYPE_IMAGE));
            Press(editor, IDOK);
        }},
        {kSheetCaption, PressOk},
    });
    EXPECT_EQ(editorType.size(), longType.size());
    EXPECT_TRUE(editorType == longType);
    EXPECT_EQ(editorPicture.size(), longPicture.size());
    EXPECT_TRUE(editorPicture == longPicture);
    const Rows kept = RowsOf(dialog->fileTypeImages);
    ASSERT_EQ(kept.size(), rows.size());
    for (size_t row = 0; row < rows.size(); ++row) {
        EXPECT_EQ(kept[row].first.size(), rows[row].first.size()) << row;
        EXPECT_EQ(kept[row].second.size(), rows[row].second.size()) << row;
    }
    EXPECT_TRUE(kept == rows);
}

// Many rows open at once and all come back from OK, in order. The times the
// sheet took to show and to close are printed, not judged.
TEST_F(ImagesSheetWindowTest, FiveThousandRowsOpenAndComeBackFromOK)
{
    Rows rows;
    for (int n = 0; n < 5000; ++n) {
        const std::wstring number = std::to_wstring(n);
        rows.emplace_back(L"t" + number, L"C:\\pictures\\" + std::wstring(static_cast<size_t>(n % 60), L'p') + number + L".gif");
    }
    OpenWith(rows);
    int shownRows = 0;
    const Times times = RunSheet({{kSheetCaption, [&](HWND sheet) {
        shownRows = static_cast<int>(SendMessageW(SheetList(), LVM_GETITEMCOUNT, 0, 0));
        TakeScreenshot(sheet, L"file-type-images-many");
        Press(sheet, IDOK);
    }}});
    std::printf("[ figure ] the sheet showed %d rows after %lu ms; OK gave them back after %lu ms\n", shownRows,
                static_cast<unsigned long>(times.shown), static_cast<unsigned long>(times.closed));
    RecordProperty("sheetShownMilliseconds", static_cast<int>(times.shown));
    RecordProperty("okMilliseconds", static_cast<int>(times.closed));
    EXPECT_EQ(shownRows, 5000);
    EXPECT_TRUE(RowsOf(dialog->fileTypeImages) == rows);
}

}  // namespace
