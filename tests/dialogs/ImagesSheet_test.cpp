// The file-type images sheet: the rows it shows, Add, Edit, Delete and
// Remove All, what OK and Cancel leave in the main window's table, the edit
// dialog's check, and the context menu's items.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "DialogSupport.h"
#include "DialogsTestSupport.h"
#include "FiletypeImage.h"
#include "ImagesSheet.h"
#include "MainDialog.h"
#include "Screenshot.h"
#include "resource.h"

namespace {

// The captions the Script steps look for: the sheet, the edit dialog and the program's message
// boxes.
const wchar_t kSheetCaption[] = L"File Type Images";
const wchar_t kEditorCaption[] = L"Select Filetype Image";
const wchar_t kBoxCaption[] = L"Brambleleaf";

using Rows = std::vector<std::pair<std::wstring, std::wstring>>;

// Reads one cell: iSubItem picks the column, and text longer than the 1024-character buffer comes
// back cut short.
std::wstring CellText(HWND list, int row, int column)
{
    wchar_t text[1024] = {};
    LVITEMW cell{};
    cell.iSubItem = column;
    cell.pszText = text;
    cell.cchTextMax = 1024;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
    return text;
}

// Each list row becomes a pair of its first and second column, in the order the list shows them.
Rows RowsOf(HWND list)
{
    Rows rows;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row)
        rows.emplace_back(CellText(list, row, 0), CellText(list, row, 1));
    return rows;
}

// The same pairs read from the table itself, for comparing what the list shows with what the table
// holds.
Rows RowsOf(const VCommandParameterPairList& pairs)
{
    Rows rows;
    for (const PairText& pair : PairTextsOf(pairs))
        rows.emplace_back(pair.key, pair.value);
    return rows;
}

void SetPairs(VCommandParameterPairList& pairs, const Rows& rows)
{
    // Empties the table first, so it ends up holding exactly the given rows in their order.
    pairs.DeleteAll();
    for (const auto& row : rows)
        pairs.AddPair(row.first.c_str(), row.second.c_str(), false);
}

void Select(HWND list, int row)
{
    LVITEMW state{};
    // Both selected and focused, as a click would leave the row.
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

// No row selected, as after a click below the rows (the sheet opens with
// the first selected).
void SelectNone(HWND list)
{
    LVITEMW state{};
    // The state stays zero under a selected-only mask, which clears the selection; the index -1
    // applies it to every item.
    state.stateMask = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
}

// The header's pixels left of x, as it draws itself.
std::vector<DWORD> HeaderPixels(HWND header, int x)
{
    RECT client{};
    GetClientRect(header, &client);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    // Width and height match the header's client area, so one bitmap row holds one header row.
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;  // top row first
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel is one DWORD and rows need no padding, so row r starts at r * width.
    info.bmiHeader.biBitCount = 32;
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<DWORD> pixels;
    if (bitmap) {
        const HGDIOBJ old = SelectObject(dc, bitmap);
        // WM_PRINTCLIENT draws the header into the memory bitmap, so what is read is what it
        // draws, whatever covers it on screen.
        SendMessageW(header, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        // Drawing may still be queued; the flush makes sure the bits are written before they are
        // read.
        GdiFlush();
        for (int row = 0; row < client.bottom; ++row) {
            const DWORD* line = static_cast<const DWORD*>(bits) + row * client.right;
            // Keeps at most x pixels of each row: a 200 by 20 header read with x = 98 gives 20 *
            // 98 pixels, and an x past the edge is clamped to 200.
            pixels.insert(pixels.end(), line, line + std::min<LONG>(x, client.right));
        }
        SelectObject(dc, old);
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
    return pixels;
}

// A menu command, as the context menu sends it.
void Choose(HWND page, UINT command)
{
    // Posted rather than sent, so the command runs in the sheet's own message loop after the step
    // returns; notification code and lParam are zero.
    PostMessageW(page, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

void Type(HWND dialog, int control, const wchar_t* text)
{
    // Sets the text at once, with no key presses.
    SetDlgItemTextW(dialog, control, text);
}

// Answers a message box, keeping its text.
Act Answer(std::wstring& text)
{
    // The lambda keeps a reference, so the string must outlive the Script that runs it.
    return {kBoxCaption, [&text](HWND box) {
                text = MessageText(box);
                Press(box, IDOK);
            }};
}

// What the context menu showed: the items' states and where it opened.
struct MenuSeen {
    // shown stays false if the timer never fired while the menu was open.
    bool shown = false;
    bool addGrayed = false, editGrayed = false, deleteGrayed = false, removeAllGrayed = false;
    RECT window{};
};

// Globals because a timer callback gets no context pointer; RightClick sets both before the menu
// opens.
HMENU trackedMenu = nullptr;
MenuSeen* menuSeen = nullptr;

bool Grayed(HMENU menu, UINT id)
{
    return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

// Runs inside the menu's own modal loop, while the menu is still open.
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR timer, DWORD)
{
    // SetTimer repeats, so the timer is killed at its first tick; with no window the id passed to
    // SetTimer is ignored, hence the id from the callback.
    KillTimer(nullptr, timer);
    MenuSeen& seen = *menuSeen;
    seen.shown = true;
    seen.addGrayed = Grayed(trackedMenu, IDM_IMAGE_ADD);
    seen.editGrayed = Grayed(trackedMenu, IDM_IMAGE_EDIT);
    seen.deleteGrayed = Grayed(trackedMenu, IDM_IMAGE_DELETE);
    seen.removeAllGrayed = Grayed(trackedMenu, IDM_IMAGE_REMOVE_ALL);
    // #32768 is the class of popup menu windows; its rectangle is where the menu opened.
    HWND window = FindThreadWindow(L"#32768");
    if (window)
        GetWindowRect(window, &seen.window);
    // Closes the menu, so the right-click call below can return.
    EndMenu();
}

// Right-clicks the list: the menu is looked at while it is open, then closed.
MenuSeen RightClick(MoreListView& list)
{
    MenuSeen seen;
    menuSeen = &seen;
    // The first submenu of the list's menu is the one the items are read from.
    trackedMenu = GetSubMenu(list.menu.menu, 0);
    // The timer fires only while messages are pumped, that is, during the menu's loop inside
    // OnRightClick.
    SetTimer(nullptr, 0, 150, CloseMenu);
    LRESULT result = 0;
    EXPECT_EQ(list.OnRightClick(nullptr, &result), 0);
    // If this is false, the right click opened no menu while the call ran.
    EXPECT_TRUE(seen.shown);
    return seen;
}

class ImagesSheetTest : public DialogsTest {
protected:
    // Three rows, so that deleting the middle one leaves rows on both sides of it.
    const Rows table = {{L"pdf", L"C:\\pics\\pdf.gif"}, {L"doc", L"C:\\pics\\doc.gif"}, {L"txt", L"C:\\pics\\txt.gif"}};
    VWindow owner;  // no window: dialogs are top-level
};

TEST_F(ImagesSheetTest, RowsAreAddedEditedAndDeletedAndOnlyOKReplacesTheTable)
{
    // The same edits run twice: first confirmed with OK, then thrown away with Cancel.
    for (int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button);
        MainDialog main;
        SetPairs(main.fileTypeImages, table);
        Rows shown, edited, final;
        std::wstring editorType, editorImage, okText;
        // Read through lambdas because imagesSheet exists only while the sheet is open.
        auto page = [&] { return main.imagesSheet->page.hwnd; };
        auto list = [&] { return main.imagesSheet->page.listView.hwnd; };
        Script script({
            {kSheetCaption, [&](HWND sheet) {
                 // The first step sees the sheet as it opens, before any change.
                 ExpectNoApplyNorHelpButton(sheet);
                 shown = RowsOf(list());
                 Choose(page(), IDM_IMAGE_ADD);
             }},
            {kEditorCaption, [&](HWND editor) {
                 okText = WindowText(GetDlgItem(editor, IDOK));
                 // The blanks around the type are kept by the dialog and trimmed only when the
                 // table takes the rows.
                 Type(editor, IDC_FILETYPE, L" zip ");
                 Type(editor, IDC_FILETYPE_IMAGE, L"C:\\pics\\zip.gif");
                 Press(editor, IDOK);
             }},
            {kSheetCaption, [&](HWND) {
                 // Row 0 is pdf, which the edit dialog must show with its picture.
                 Select(list(), 0);
                 Choose(page(), IDM_IMAGE_EDIT);
             }},
            {kEditorCaption, [&](HWND editor) {
                 editorType = WindowText(GetDlgItem(editor, IDC_FILETYPE));
                 editorImage = WindowText(GetDlgItem(editor, IDC_FILETYPE_IMAGE));
                 Type(editor, IDC_FILETYPE, L"PDF");
                 Press(editor, IDOK);
             }},
            {kSheetCaption, [&](HWND) {
                 // After the edit the rows are PDF, doc, txt, zip, so row 1 is doc, and deleting
                 // it leaves PDF, txt, zip.
                 Select(list(), 1);
                 Choose(page(), IDM_IMAGE_DELETE);
             }},
            {kSheetCaption, [&](HWND sheet) {
                 final = RowsOf(list());
                 Press(sheet, button);
             }},
        });
        EXPECT_EQ(main.OnCommand(0, IDC_MORE_IMAGES, nullptr), 0);
        EXPECT_TRUE(script.Done());
        // The sheet is destroyed when it closes, whichever button closed it.
        EXPECT_EQ(main.imagesSheet, nullptr);

        EXPECT_EQ(shown, table);
        EXPECT_EQ(okText, L"OK");
        EXPECT_EQ(editorType, L"pdf");
        EXPECT_EQ(editorImage, L"C:\\pics\\pdf.gif");
        // A new row goes last, an edited row keeps its place; blanks show.
        EXPECT_EQ(final, (Rows{{L"PDF", L"C:\\pics\\pdf.gif"}, {L"txt", L"C:\\pics\\txt.gif"},
                               {L" zip ", L"C:\\pics\\zip.gif"}}));
        if (button == IDOK) {
            // OK writes the list into the table, where " zip " becomes "zip".
            EXPECT_EQ(RowsOf(main.fileTypeImages), (Rows{{L"PDF", L"C:\\pics\\pdf.gif"}, {L"txt", L"C:\\pics\\txt.gif"},
                                                         {L"zip", L"C:\\pics\\zip.gif"}}));
        } else {
            // Cancel leaves the table as it was set before the sheet opened.
            EXPECT_EQ(RowsOf(main.fileTypeImages), table);
        }
    }
}

TEST_F(ImagesSheetTest, EditAndDeleteNeedASelectedRowAndRemoveAllEmptiesTheTable)
{
    MainDialog main;
    SetPairs(main.fileTypeImages, table);
    std::wstring editMessage, deleteMessage;
    Rows afterMessages;
    auto page = [&] { return main.imagesSheet->page.hwnd; };
    Script script({
        {kSheetCaption, [&](HWND) {
             // Edit and Delete with nothing selected each bring up a message box, which the Answer
             // step closes.
             SelectNone(main.imagesSheet->page.listView.hwnd);
             Choose(page(), IDM_IMAGE_EDIT);
         }},
        Answer(editMessage),
        {kSheetCaption, [&](HWND) { Choose(page(), IDM_IMAGE_DELETE); }},
        Answer(deleteMessage),
        {kSheetCaption, [&](HWND) {
             // Read after both messages, to show that neither command changed a row.
             afterMessages = RowsOf(main.imagesSheet->page.listView.hwnd);
             Choose(page(), IDM_IMAGE_REMOVE_ALL);
         }},
        {kSheetCaption, [&](HWND sheet) { Press(sheet, IDOK); }},
    });
    // Remove All followed by OK leaves an empty table.
    main.OnCommand(0, IDC_MORE_IMAGES, nullptr);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(editMessage, L"Please select a filetype.");
    EXPECT_EQ(deleteMessage, L"Please select a filetype.");
    EXPECT_EQ(afterMessages, table);
    EXPECT_EQ(main.fileTypeImages.count, 0);
}

TEST_F(ImagesSheetTest, EditDialogRefusesAnEmptyTypeOrPictureAndASemicolonInTheType)
{
    const wchar_t* const kEmpty = L"Please enter file type and image";
    // The table is stored as type;picture and read back cut at the first ";".
    const wchar_t* const kSemicolon = L"A file type cannot contain \";\".";
    const struct {
        const wchar_t* type;
        const wchar_t* image;
        bool accepted;
        // Defaults, so most cases can leave out the last two fields.
        const wchar_t* stored = nullptr;   // the picture, when not as typed
        const wchar_t* message = nullptr;  // the refusal, when not kEmpty
    } cases[] = {
        {L"", L"", false},
        {L"gif", L"", false},
        {L"", L"C:\\pics\\x.gif", false},
        // Blanks alone would be stored as an empty type that no file matches.
        {L" \t ", L"C:\\pics\\x.gif", false},
        {L" gif ", L"C:\\pics\\x.gif", true},  // kept as typed; the table trims it
        // A path pasted in quotes is the path; quotes alone are no picture.
        {L"gif", L"\"C:\\pics\\x.gif\"", true, L"C:\\pics\\x.gif"},
        {L"gif", L"\"\"", false},
        {L"a;b", L"C:\\p\\semi.gif", false, nullptr, kSemicolon},
        {L";", L"C:\\p\\semi.gif", false, nullptr, kSemicolon},
        {L"ab", L"C:\\p\\semi.gif", true},
        {L"gif", L"C:\\p\\semi;x.gif", true},  // the picture may hold one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(std::wstring(c.type) + L"|" + c.image));
        FiletypeImage editor;
        std::wstring message;
        bool stayedOpen = false;
        std::vector<Act> acts = {{kEditorCaption, [&](HWND dialog) {
                                      Type(dialog, IDC_FILETYPE, c.type);
                                      Type(dialog, IDC_FILETYPE_IMAGE, c.image);
                                      Press(dialog, IDOK);
                                  }}};
        // A refused entry shows a message and leaves the editor open, so two more steps follow:
        // answering the box and cancelling the editor.
        if (!c.accepted) {
            acts.push_back(Answer(message));
            acts.push_back({kEditorCaption, [&](HWND dialog) {
                                // The type is still as typed, so the editor stayed open and was
                                // not cleared.
                                stayedOpen = WindowText(GetDlgItem(dialog, IDC_FILETYPE)) == c.type;
                                Press(dialog, IDCANCEL);
                            }});
        }
        Script script(std::move(acts));
        const int result = editor.DoModal(&owner, IDD_FILETYPE_IMAGE);
        EXPECT_TRUE(script.Done());
        // Refused cases end with the editor's Cancel, so their result is IDCANCEL.
        EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL);
        if (c.accepted) {
            EXPECT_EQ(std::wstring(editor.fileType.String()), c.type);
            EXPECT_EQ(std::wstring(editor.imagePath.String()), c.stored ? c.stored : c.image);
        } else {
            EXPECT_EQ(message, c.message ? c.message : kEmpty);
            EXPECT_TRUE(stayedOpen);
        }
    }
}

// The row's picture and the one the chooser gives, in a scratch folder;
// the chooser's step types the new one and presses OK or Cancel.
struct ChooserPictures {
    // Both files are written under a new scratch folder, so the paths exist for the Open dialog.
    ScratchFolder scratch{L"bg_images"};
    const std::wstring old = scratch.File(L"old\\old.gif", "GIF89a");
    const std::wstring chosen = scratch.File(L"new\\pic.gif", "GIF89a");

    Act Choose(int button, std::wstring* proposed = nullptr) const
    {
        return {L"Open", [this, button, proposed](HWND open) {
                    // Takes whichever of the two file-name controls the dialog has.
                    HWND name = GetDlgItem(open, cmb13) ? GetDlgItem(open, cmb13) : GetDlgItem(open, edt1);
                    if (proposed)
                        *proposed = WindowText(name);
                    SetWindowTextW(name, chosen.c_str());
                    Press(open, button);
                }};
    }
};

TEST_F(ImagesSheetTest, PictureComesFromTheOpenDialogAndTheTypedTypeSurvives)
{
    const ChooserPictures pictures;
    const std::wstring& old = pictures.old;
    const std::wstring& chosen = pictures.chosen;
    for (int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button);
        FiletypeImage editor;
        // The row starts with the old picture, so the chooser has something to propose.
        editor.imagePath.Assign(old.c_str());
        std::wstring proposed, type, image;
        Script script({
            {kEditorCaption, [&](HWND dialog) {
                 Type(dialog, IDC_FILETYPE, L"png");
                 Press(dialog, IDC_IMAGE_BROWSE);
             }},
            pictures.Choose(button, &proposed),
            {kEditorCaption, [&](HWND dialog) {
                 type = WindowText(GetDlgItem(dialog, IDC_FILETYPE));
                 image = WindowText(GetDlgItem(dialog, IDC_FILETYPE_IMAGE));
                 Press(dialog, IDCANCEL);
             }},
        });
        editor.DoModal(&owner, IDD_FILETYPE_IMAGE);
        EXPECT_TRUE(script.Done());
        // Only the file name of the current picture is proposed, without its folder.
        EXPECT_EQ(proposed, L"old.gif");
        EXPECT_EQ(type, L"png");
        // Compared without regard to case; OK gives the chosen file, Cancel keeps the old one.
        EXPECT_EQ(_wcsicmp(image.c_str(), (button == IDOK ? chosen : old).c_str()), 0) << Utf8(image);
    }
}

// From the keyboard: Tab from the type reaches "...", Enter there opens the
// chooser; once it returns (a picture chosen or not) the focus is on the
// picture field and OK is the default button again, so the next Enter
// confirms the row.
TEST_F(ImagesSheetTest, AfterTheChooserTheFocusIsOnThePictureAndEnterConfirms)
{
    const ChooserPictures pictures;
    for (int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button);
        FiletypeImage editor;
        editor.imagePath.Assign(pictures.old.c_str());
        int focusBeforeEnter = 0, focusAfterChooser = 0;
        LRESULT defaultId = 0;
        // browseDefault starts true, so the test fails if the last step never runs.
        bool okDefault = false, browseDefault = true;
        Script script({
            {kEditorCaption, [&](HWND dialog) {
                 Type(dialog, IDC_FILETYPE, L"png");
                 // Focus on the type field, so one Tab moves to the "..." button.
                 SetFocus(GetDlgItem(dialog, IDC_FILETYPE));
                 PostKey(VK_TAB);
             }},
            {kEditorCaption, [&](HWND) {
                 focusBeforeEnter = GetDlgCtrlID(GetFocus());
                 PostKey(VK_RETURN);
             }},
            pictures.Choose(button),
            {kEditorCaption, [&](HWND dialog) {
                 focusAfterChooser = GetDlgCtrlID(GetFocus());
                 // The low word of DM_GETDEFID is the id of the default button.
                 defaultId = LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0));
                 okDefault = (GetWindowLongW(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
                 browseDefault = (GetWindowLongW(GetDlgItem(dialog, IDC_IMAGE_BROWSE), GWL_STYLE) & BS_TYPEMASK) ==
                                 BS_DEFPUSHBUTTON;
                 PostKey(VK_RETURN);
             }},
        });
        // The last Enter, pressed with OK as the default button, closes the editor with IDOK.
        EXPECT_EQ(editor.DoModal(&owner, IDD_FILETYPE_IMAGE), IDOK);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(focusBeforeEnter, IDC_IMAGE_BROWSE);
        EXPECT_EQ(focusAfterChooser, IDC_FILETYPE_IMAGE);
        EXPECT_EQ(defaultId, IDOK);
        EXPECT_TRUE(okDefault);
        EXPECT_FALSE(browseDefault);
        EXPECT_EQ(std::wstring(editor.fileType.String()), L"png");
        EXPECT_EQ(_wcsicmp(editor.imagePath.String(), (button == IDOK ? pictures.chosen : pictures.old).c_str()), 0);
    }
}

TEST_F(ImagesSheetTest, ContextMenuGraysWhatNeedsARowAndOpensAtTheListCentreWithoutOne)
{
    // A sheet of its own, without a main window, with the table in its pairs.
    ImagesPropertySheet sheet;
    SetPairs(sheet.pairs, table);
    MenuSeen noSelection, selected, empty;
    RECT frame{};
    Script script({{kSheetCaption, [&](HWND dialog) {
                        MoreListView& list = sheet.page.listView;
                        GetWindowRect(list.hwnd, &frame);
                        SelectNone(list.hwnd);
                        noSelection = RightClick(list);
                        Select(list.hwnd, 1);
                        selected = RightClick(list);
                        // Empties only the list control, not sheet.pairs, so the last menu is
                        // drawn for a list with no rows.
                        SendMessageW(list.hwnd, LVM_DELETEALLITEMS, 0, 0);
                        empty = RightClick(list);
                        Press(dialog, IDCANCEL);
                    }}});
    EXPECT_TRUE(RunModalSheet(sheet, &owner));
    EXPECT_TRUE(script.Done());

    const struct {
        const char* name;
        const MenuSeen& seen;
        bool rowItemsGrayed;
        bool removeAllGrayed;
    } cases[] = {
        {"rows, none selected", noSelection, true, false},
        {"a row selected", selected, false, false},
        {"no rows", empty, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.seen.addGrayed);
        EXPECT_EQ(c.seen.editGrayed, c.rowItemsGrayed);
        EXPECT_EQ(c.seen.deleteGrayed, c.rowItemsGrayed);
        EXPECT_EQ(c.seen.removeAllGrayed, c.removeAllGrayed);
    }
    // Left edge at the list's horizontal centre, centred on its vertical one.
    EXPECT_EQ(noSelection.window.left, frame.left + (frame.right - frame.left) / 2);
    // Allows two pixels either way: a list from top 100 to bottom 300 has its centre at 200, so a
    // menu middle from 198 to 202 passes.
    const int middle = (noSelection.window.top + noSelection.window.bottom) / 2;
    EXPECT_LE(std::abs(middle - (frame.top + (frame.bottom - frame.top) / 2)), 2);
    // Cancel: the sheet's list is the one it was given.
    EXPECT_EQ(RowsOf(sheet.pairs), table);
}

// Both columns open wide enough for their headings, with rows, with a row
// narrower than its heading and with none: each item holds its text and
// the margins the header keeps on both sides, and the header draws it as it
// does in a column twice as wide, not cut short. Without rows the picture
// column reaches the list's right edge.
TEST_F(ImagesSheetTest, BothColumnsShowTheirWholeHeadingsWithAndWithoutRows)
{
    const struct {
        const char* name;
        Rows rows;
    } cases[] = {{"rows", table}, {"a short row", {{L"t", L"a.gif"}}}, {"no rows", {}}};
    for (const auto& c : cases) {
        for (int column : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + ", column " + std::to_string(column));
            ImagesPropertySheet sheet;
            SetPairs(sheet.pairs, c.rows);
            int width = 0, needed = 0;
            bool reachesEdge = false;
            std::vector<DWORD> atFirst, wide;
            Script script({{kSheetCaption, [&](HWND dialog) {
                HWND list = sheet.page.listView.hwnd;
                HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
                RECT item{};
                // The header item's rectangle is the column's width as the list set it.
                SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
                width = item.right - item.left;
                RECT client{};
                GetClientRect(list, &client);
                // Whether the column's right edge reaches the list's right side.
                reachesEdge = item.right >= client.right;
                // The heading as the list measures it in the font it gives
                // its header, and the margin the header keeps on each side.
                const wchar_t* heading = column == 0 ? L"Type" : L"Image File";
                // The heading's width in the list's font plus the margin the header keeps, once on
                // each side.
                needed = static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(heading))) +
                         2 * static_cast<int>(SendMessageW(header, HDM_GETBITMAPMARGIN, 0, 0));
                // Short of the column's edge, which moves.
                atFirst = HeaderPixels(header, item.right - 2);
                // Twice the width, so a heading cut short at the first width would now be drawn
                // whole.
                SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(2 * width, 0));
                // Read up to the same x as before; equal pixels mean the first width did not cut
                // the heading.
                wide = HeaderPixels(header, item.right - 2);
                Press(dialog, IDCANCEL);
            }}});
            EXPECT_TRUE(RunModalSheet(sheet, &owner));
            EXPECT_TRUE(script.Done());
            EXPECT_GE(width, needed);
            // Only the picture column without rows must reach the right edge.
            if (column == 1 && c.rows.empty()) {
                EXPECT_TRUE(reachesEdge);
            }
            ASSERT_FALSE(atFirst.empty());
            // Compared pixel by pixel, so an ellipsis or a cut heading shows up as a difference.
            EXPECT_TRUE(atFirst == wide);
        }
    }
}

TEST_F(ImagesSheetTest, ScreenshotImagesSheetAndEditDialog)
{
    ImagesPropertySheet sheet;
    SetPairs(sheet.pairs, table);
    Script script({
        {kSheetCaption, [&](HWND dialog) {
             TakeScreenshot(dialog, L"file-type-images");
             // Edit with the first row selected, so the edit dialog's screenshot shows its text.
             Choose(sheet.page.hwnd, IDM_IMAGE_EDIT);
         }},
        {kEditorCaption, [&](HWND editor) {
             TakeScreenshot(editor, L"file-type-image-edit");
             Press(editor, IDCANCEL);
         }},
        {kSheetCaption, [&](HWND dialog) { Press(dialog, IDCANCEL); }},
    });
    EXPECT_TRUE(RunModalSheet(sheet, &owner));
    EXPECT_TRUE(script.Done());

    // A sheet with no pairs, for the screenshot of the empty list.
    ImagesPropertySheet empty;
    Script emptyScript({{kSheetCaption, [&](HWND dialog) {
        TakeScreenshot(dialog, L"file-type-images-empty");
        Press(dialog, IDCANCEL);
    }}});
    EXPECT_TRUE(RunModalSheet(empty, &owner));
    EXPECT_TRUE(emptyScript.Done());
}

}  // namespace
