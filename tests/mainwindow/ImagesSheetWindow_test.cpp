// The file-type images sheet through the real window: OK without edits gives
// the main window back every row whole, however long its cells and however
// many rows there are; the list paints its rows and works from the keyboard.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

void Select(HWND list, int row)
{
    LVITEMW state{};
    state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

// What a context menu of the list showed: where it opened and whether Edit
// was enabled.
struct MenuSeen {
    bool shown = false;
    RECT window{};
    bool editEnabled = false;
};

// The menu that is open now, then closed.
MenuSeen SeeAndCloseMenu(HMENU menu)
{
    MenuSeen seen;
    HWND window = FindThreadWindow(L"#32768");
    seen.shown = window != nullptr;
    if (window)
        GetWindowRect(window, &seen.window);
    seen.editEnabled = (GetMenuState(menu, IDM_IMAGE_EDIT, MF_BYCOMMAND) & MF_GRAYED) == 0;
    EndMenu();
    return seen;
}

// The pixels of one rectangle of the list's client area as the list paints
// itself when the system asks it to (WM_PAINT, here into a bitmap: the
// common controls take a device context with it), top row first; all of
// them white before it paints. WM_PRINTCLIENT would draw the rows even
// where the list's painting is switched off.
std::vector<COLORREF> PaintedPixels(HWND window, const RECT& part)
{
    RECT client{};
    GetClientRect(window, &client);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<COLORREF> pixels;
    if (bitmap && bits) {
        const HGDIOBJ old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, client.right, client.bottom, WHITENESS);
        SendMessageW(window, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        GdiFlush();
        for (LONG y = std::max<LONG>(part.top, 0); y < std::min(part.bottom, client.bottom); ++y) {
            const DWORD* line = static_cast<const DWORD*>(bits) + y * client.right;
            for (LONG x = std::max<LONG>(part.left, 0); x < std::min(part.right, client.right); ++x)
                pixels.push_back(RGB((line[x] >> 16) & 0xFF, (line[x] >> 8) & 0xFF, line[x] & 0xFF));
        }
        SelectObject(dc, old);
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
    return pixels;
}

// The row the list has selected and the row it has focused; -1 for none.
std::pair<int, int> SelectedAndFocused(HWND list)
{
    auto next = [list](UINT flag) {
        return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), flag));
    };
    return {next(LVNI_SELECTED), next(LVNI_FOCUSED)};
}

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
            Select(SheetList(), 1);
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

// The list shows its rows when the sheet opens: each row's type is drawn
// in the list's text colour (the selected first row on the selection's
// colour), and the list is shown at all.
TEST_F(ImagesSheetWindowTest, TheListPaintsItsRows)
{
    const Rows rows = {{L"pdf", L"C:\\pics\\pdf.gif"}, {L"doc", L"C:\\pics\\doc.gif"}, {L"txt", L"C:\\pics\\t.gif"}};
    OpenWith(rows);
    bool visible = false;
    std::vector<std::vector<COLORREF>> rowPixels;
    // Per row, a colour only a drawn row shows: its text's, or for the
    // selected row the selection's fill (its text is white like the bitmap).
    std::vector<COLORREF> drawnColours;
    RunSheet({{kSheetCaption, [&](HWND sheet) {
        HWND list = SheetList();
        UpdateWindow(sheet);
        visible = IsWindowVisible(list) != FALSE;
        COLORREF text = static_cast<COLORREF>(SendMessageW(list, LVM_GETTEXTCOLOR, 0, 0));
        if (text == CLR_DEFAULT)
            text = GetSysColor(COLOR_WINDOWTEXT);
        // The sheet opens with the list focused and its first row selected.
        const int highlighted = GetFocus() == list ? SelectedAndFocused(list).first : -1;
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            drawnColours.push_back(row == highlighted ? GetSysColor(COLOR_HIGHLIGHT) : text);
            RECT label{};
            label.left = LVIR_LABEL;
            SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&label));
            rowPixels.push_back(PaintedPixels(list, label));
        }
        TakeScreenshot(sheet, L"file-type-images-painted");
        Press(sheet, IDOK);
    }}});
    EXPECT_TRUE(visible);
    ASSERT_EQ(rowPixels.size(), rows.size());
    for (size_t row = 0; row < rows.size(); ++row) {
        const auto& pixels = rowPixels[row];
        EXPECT_FALSE(pixels.empty()) << row;
        EXPECT_GT(std::count(pixels.begin(), pixels.end(), drawnColours[row]), 5) << "row " << row << " is not drawn";
    }
    EXPECT_TRUE(RowsOf(dialog->fileTypeImages) == rows);
}

// Shift+F10 and the Menu key open the list's menu at the selected row, as a
// right click does; Enter and a double-click edit a row and Delete removes
// one, as the menu's commands do; Enter with the focus elsewhere presses OK.
TEST_F(ImagesSheetWindowTest, TheListWorksFromTheKeyboard)
{
    const Rows rows = {{L"pdf", L"C:\\pics\\pdf.gif"}, {L"doc", L"C:\\pics\\doc.gif"}, {L"txt", L"C:\\pics\\t.gif"}};
    OpenWith(rows);
    MenuSeen byMenuKey, byShiftF10, withoutRow;
    RECT frame{};
    POINT rowAt{};
    std::wstring enterType, clickType;
    Rows beforeOk;
    auto menu = [&] { return GetSubMenu(dialog->imagesSheet->page.listView.menu.menu, 0); };
    RunSheet({
        {kSheetCaption, [&](HWND) {
             SetFocus(SheetList());
             Select(SheetList(), 1);
             GetWindowRect(SheetList(), &frame);
             SendMessageW(SheetList(), LVM_GETITEMPOSITION, 1, reinterpret_cast<LPARAM>(&rowAt));
             PostKey(VK_APPS, kNone, SheetList());
         }},
        {kSheetCaption, [&](HWND) {
             byMenuKey = SeeAndCloseMenu(menu());
             PostKey(VK_F10, kShift, SheetList());
         }},
        {kSheetCaption, [&](HWND sheet) {
             TakeScreenshot(sheet, L"file-type-images-keyboard-menu");
             byShiftF10 = SeeAndCloseMenu(menu());
             PostKey(VK_RETURN, kNone, SheetList());
         }},
        {kEditorCaption, [&](HWND editor) {
             enterType = WindowText(GetDlgItem(editor, IDC_FILETYPE));
             SetDlgItemTextW(editor, IDC_FILETYPE, L"docx");
             Press(editor, IDOK);
         }},
        {kSheetCaption, [&](HWND) {
             Select(SheetList(), 0);
             PostKey(VK_DELETE, kNone, SheetList());
         }},
        {kSheetCaption, [&](HWND) {
             // Row 1 is "txt" now; double-clicked in its middle.
             RECT cell{};
             cell.left = LVIR_LABEL;
             SendMessageW(SheetList(), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&cell));
             PostMessageW(SheetList(), WM_LBUTTONDBLCLK, MK_LBUTTON,
                          MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
         }},
        {kEditorCaption, [&](HWND editor) {
             clickType = WindowText(GetDlgItem(editor, IDC_FILETYPE));
             Press(editor, IDCANCEL);
         }},
        {kSheetCaption, [&](HWND) {
             // No row selected: the menu opens with Edit grayed.
             LVITEMW none{};
             none.stateMask = LVIS_SELECTED;
             SendMessageW(SheetList(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
             PostKey(VK_APPS, kNone, SheetList());
         }},
        {kSheetCaption, [&](HWND sheet) {
             withoutRow = SeeAndCloseMenu(menu());
             beforeOk = RowsOf(dialog->imagesSheet->pairs);
             HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
             SetFocus(tabs);
             PostKey(VK_RETURN, kNone, tabs);
         }},
    });
    for (const MenuSeen* seen : {&byMenuKey, &byShiftF10}) {
        SCOPED_TRACE(seen == &byMenuKey ? "Menu key" : "Shift+F10");
        EXPECT_TRUE(seen->shown);
        EXPECT_TRUE(seen->editEnabled);
        // Left edge at the row, centred on its top.
        EXPECT_EQ(seen->window.left, frame.left + rowAt.x);
        EXPECT_LE(std::abs((seen->window.top + seen->window.bottom) / 2 - (frame.top + rowAt.y)), 2);
    }
    EXPECT_TRUE(withoutRow.shown);
    EXPECT_FALSE(withoutRow.editEnabled);
    EXPECT_EQ(enterType, L"doc");
    EXPECT_EQ(clickType, L"txt");
    // The sheet's list changes at OK only: Enter on the tabs pressed it.
    EXPECT_TRUE(beforeOk == rows);
    EXPECT_TRUE(RowsOf(dialog->fileTypeImages) == (Rows{{L"docx", L"C:\\pics\\doc.gif"}, {L"txt", L"C:\\pics\\t.gif"}}));
}

// The list has the focus when the sheet opens, its first row selected and
// focused when there is one; Tab, pressed from there, reaches every control
// of the sheet and comes back to the list, and Shift+Tab goes the same way
// back. With or without rows. What is selected changes nothing OK stores.
TEST_F(ImagesSheetWindowTest, TheListHasTheFocusAtOpenAndTabReachesEveryControl)
{
    constexpr size_t kPresses = 6;  // more than the sheet has controls
    const Rows threeRows = {{L"pdf", L"C:\\pics\\pdf.gif"}, {L"doc", L"C:\\pics\\doc.gif"}, {L"txt", L"C:\\pics\\t.gif"}};
    for (const Rows& rows : {threeRows, Rows{}}) {
        SCOPED_TRACE(rows.size());
        CloseWindow();
        OpenWith(rows);
        HWND atOpen = nullptr, list = nullptr, ok = nullptr, cancel = nullptr, tabs = nullptr;
        std::pair<int, int> rowAtOpen{-2, -2};
        std::vector<HWND> forward, backward;  // the focus after each press
        bool shifted = false;
        std::vector<Act> acts = {{kSheetCaption, [&](HWND sheet) {
            atOpen = GetFocus();
            list = SheetList();
            rowAtOpen = SelectedAndFocused(list);
            ok = GetDlgItem(sheet, IDOK);
            cancel = GetDlgItem(sheet, IDCANCEL);
            tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
            PostKey(VK_TAB);
        }}};
        for (size_t press = 0; press < 2 * kPresses; ++press) {
            acts.push_back({kSheetCaption, [&](HWND) {
                (shifted ? backward : forward).push_back(GetFocus());
                // Back on the list (or lost): from here on, Shift+Tab.
                if (!shifted && (forward.back() == list || forward.size() == kPresses))
                    shifted = true;
                PostKey(VK_TAB, shifted ? kShift : kNone);
            }});
        }
        acts.push_back({kSheetCaption, [&](HWND sheet) {
            Press(sheet, IDOK);
        }});
        RunSheet(acts);

        EXPECT_EQ(atOpen, list) << "the focus at open is elsewhere";
        EXPECT_EQ(rowAtOpen, rows.empty() ? std::make_pair(-1, -1) : std::make_pair(0, 0));
        EXPECT_TRUE(RowsOf(dialog->fileTypeImages) == rows);
        for (HWND control : {ok, cancel, tabs})
            EXPECT_NE(std::find(forward.begin(), forward.end(), control), forward.end()) << control;
        const bool cameBack = !forward.empty() && forward.back() == list;
        EXPECT_TRUE(cameBack) << "Tab never came back to the list";
        // Shift+Tab from the list: the same controls the other way round.
        std::vector<HWND> reversed(forward.rbegin() + (cameBack ? 1 : 0), forward.rend());
        reversed.push_back(list);
        EXPECT_TRUE(backward.size() >= reversed.size() &&
                    std::equal(reversed.begin(), reversed.end(), backward.begin()));
    }
}

// From the sheet's opening, without a click into the list: Enter edits the
// first row and Shift+F10 opens the menu at it; the arrows, Home and Delete
// then move through the rows and remove the first.
TEST_F(ImagesSheetWindowTest, TheKeysWorkOnTheListFromTheSheetsOpening)
{
    const Rows rows = {{L"pdf", L"C:\\pics\\pdf.gif"}, {L"doc", L"C:\\pics\\doc.gif"}, {L"txt", L"C:\\pics\\t.gif"}};
    OpenWith(rows);
    std::wstring enterType;
    MenuSeen byShiftF10;
    RECT frame{};
    POINT rowAt{};
    int afterDowns = -2, afterHome = -2;
    int rowsAfterDelete = -1;
    auto menu = [&] { return GetSubMenu(dialog->imagesSheet->page.listView.menu.menu, 0); };
    RunSheet({
        {kSheetCaption, [&](HWND) { PostKey(VK_RETURN); }},
        {kEditorCaption, [&](HWND editor) {
             enterType = WindowText(GetDlgItem(editor, IDC_FILETYPE));
             Press(editor, IDCANCEL);
         }},
        {kSheetCaption, [&](HWND) {
             GetWindowRect(SheetList(), &frame);
             SendMessageW(SheetList(), LVM_GETITEMPOSITION, 0, reinterpret_cast<LPARAM>(&rowAt));
             PostKey(VK_F10, kShift);
         }},
        {kSheetCaption, [&](HWND) {
             byShiftF10 = SeeAndCloseMenu(menu());
             PostKey(VK_DOWN);
             PostKey(VK_DOWN);
         }},
        {kSheetCaption, [&](HWND) {
             afterDowns = SelectedAndFocused(SheetList()).first;
             PostKey(VK_HOME);
         }},
        {kSheetCaption, [&](HWND) {
             afterHome = SelectedAndFocused(SheetList()).first;
             PostKey(VK_DELETE);
         }},
        {kSheetCaption, [&](HWND sheet) {
             rowsAfterDelete = static_cast<int>(SendMessageW(SheetList(), LVM_GETITEMCOUNT, 0, 0));
             Press(sheet, IDOK);
         }},
    });
    EXPECT_EQ(enterType, L"pdf");
    EXPECT_TRUE(byShiftF10.shown);
    EXPECT_TRUE(byShiftF10.editEnabled);
    EXPECT_EQ(byShiftF10.window.left, frame.left + rowAt.x);
    EXPECT_EQ(afterDowns, 2);
    EXPECT_EQ(afterHome, 0);
    const Rows rest(rows.begin() + 1, rows.end());
    EXPECT_EQ(rowsAfterDelete, 2);
    EXPECT_TRUE(RowsOf(dialog->fileTypeImages) == rest);
}

}  // namespace
