// Every option on its whole way: set in the window (through its control
// where there is one), taken by Save into the run, the job and the listing,
// and found again in the page and its pictures folder, in the stored
// registry values and in a settings file written afterwards. Each hop is a
// hand-written copy, so each option gets a value of its own that a dropped
// copy would lose. Run once with every flag on and once with every flag off.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CiSkip.h"
#include "DialogDriver.h"
#include "MainWindowTest.h"
#include "OmitFolders.h"
#include "resource.h"

namespace {

// What a run must leave in the page or beside it.
struct Mark {
    // Has and Lacks look for text anywhere in the page. Before needs both texts present, with the
    // first occurrence of text ahead of the first occurrence of later. File and NoFile look for a
    // path below the folder that CheckMark is given.
    enum Kind { Has, Lacks, Before, File, NoFile } kind;
    std::string text;   // page text; for File and NoFile a path below the page's folder
    std::string later;  // Before: found after text
};
// These shorthands keep the tables below readable. Only Before fills later; the others leave it
// empty.
Mark Has(std::string text) { return {Mark::Has, std::move(text), {}}; }
Mark Lacks(std::string text) { return {Mark::Lacks, std::move(text), {}}; }
Mark Before(std::string first, std::string second) { return {Mark::Before, std::move(first), std::move(second)}; }
Mark File(std::string path) { return {Mark::File, std::move(path), {}}; }
Mark NoFile(std::string path) { return {Mark::NoFile, std::move(path), {}}; }
using Marks = std::vector<Mark>;

// The values index the array in Page(), so their order must stay Basic, Colours, Advanced, Images,
// matching basicPage, colourPage, advancedPage and imagesPage.
enum PageId { Basic, Colours, Advanced, Images };

// Where a flag is switched: a check box of a page, or an item of the
// Details menu (which switches the flag each time it is chosen).
struct Switch {
    // Only used for a check box; a Details item carries Basic here, which SetFlag does not read.
    PageId page;
    // Either the check box id on its page or, for a Details item, the menu command id.
    int control;
    // A non-null member pointer marks a Details item. SetFlag reads the current value through it
    // to decide whether to choose the item at all.
    bool PageOptions::*detailsFlag;
};
// detailsFlag stays null, so SetFlag treats the switch as a box and clicks it.
Switch CheckBox(PageId page, int control) { return {page, control, nullptr}; }
// The menu id is kept in control, cast to int, and cast back to UINT when SetFlag sends the
// command.
Switch DetailsItem(UINT item, bool PageOptions::*flag) { return {Basic, static_cast<int>(item), flag}; }

// The flag must reach the registry as 1 or 0 and the settings file as true or false under these
// names. Only whenOn or whenOff is checked, as the test parameter picks.
struct FlagRow {
    const char* option;
    Switch where;
    const wchar_t* registryName;
    const wchar_t* settingsKey;
    Marks whenOn;
    Marks whenOff;
};

// registryValue and settingsValue are the exact texts expected back. kMissing and kNoLine stand
// for a value that must not be stored at all.
struct ValueRow {
    const char* option;
    std::function<void()> set;  // null: set together with the row above
    std::wstring registryName;  // "Sub\\name" for a value of a sub-key
    std::wstring registryValue;
    const wchar_t* settingsKey;
    std::wstring settingsValue;
    Marks page;
};

// RegistryValue gives kMissing when the value cannot be read, and SettingsValue gives kNoLine when
// no line has the key. Both are kept apart from any real stored text, so a row can expect absence.
const wchar_t kMissing[] = L"(missing)";
const wchar_t kNoLine[] = L"(no line)";

// A registry value as text: a number in decimal, a text as it is.
std::wstring RegistryValue(const std::wstring& keyPath, const std::wstring& name)
{
    // The split is at the last backslash. For "FileImages\\image4" the key becomes keyPath plus
    // "\\FileImages" and the value name becomes "image4". A name without a backslash is read from
    // keyPath itself.
    std::wstring key = keyPath;
    std::wstring value = name;
    const size_t slash = name.rfind(L'\\');
    if (slash != std::wstring::npos) {
        key += L"\\" + name.substr(0, slash);
        value = name.substr(slash + 1);
    }
    // The buffer starts zeroed and the size given leaves its last wchar_t out. A REG_SZ read
    // therefore always has a terminating zero behind it.
    BYTE data[4096] = {};
    DWORD size = sizeof data - sizeof(wchar_t);
    DWORD type = 0;
    // Any failure, whether the value is absent or too large for the buffer, gives kMissing.
    // RRF_NOEXPAND returns expandable text as stored.
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), value.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, data, &size) !=
        ERROR_SUCCESS)
        return kMissing;
    // A flag stored as 1 gives "1". RGB(0x12,0x34,0x56) is the number 0x563412, so it gives
    // "5649426", the same text Decimal(back) builds.
    if (type == REG_DWORD)
        return std::to_wstring(*reinterpret_cast<const DWORD*>(data));
    if (type == REG_SZ)
        return reinterpret_cast<const wchar_t*>(data);
    // Any other type, such as REG_BINARY (3), gives "(type 3)". That matches no expected text, so
    // the failure message shows the type.
    return L"(type " + std::to_wstring(type) + L")";
}

// Used only to compare settings keys without case. The row key "showFileNAme" therefore matches a
// line written as "showFileName".
std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(towlower(c));
    return text;
}

// The values of a key in a settings file (keys without case), the lines of
// a key that occurs more than once joined by "|".
std::wstring SettingsValue(const std::string& file, const wchar_t* key)
{
    // any tells a key with no line (kNoLine) apart from a line whose value is empty (an empty
    // result).
    std::wstring found;
    bool any = false;
    size_t start = 0;
    while (start < file.size()) {
        // A last line without a newline runs to the end of the file. start then passes file.size()
        // and the loop ends.
        size_t end = file.find('\n', start);
        if (end == std::string::npos)
            end = file.size();
        std::string line = file.substr(start, end - start);
        // Files written with CRLF would otherwise leave a trailing \r on every value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        start = end + 1;
        const size_t equals = line.find('=');
        // A line without '=' or starting with '#' is skipped. line[0] exists whenever '=' was
        // found. The key is everything before the first '=', untrimmed, so "root =x" would not
        // match "root".
        if (equals == std::string::npos || line[0] == '#')
            continue;
        // Each byte is widened on its own, which is only right for ASCII keys.
        const std::wstring lineKey(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(equals));
        if (Lower(lineKey) != Lower(key))
            continue;
        // The values here are plain ASCII paths and words.
        const std::wstring value(line.begin() + static_cast<std::ptrdiff_t>(equals) + 1, line.end());
        // Two lines "omit=A" and "omit=B" give "A|B". A row expecting a single value then fails if
        // the key is written twice.
        found += (any ? L"|" : L"") + value;
        any = true;
    }
    return any ? found : kNoLine;
}

// A mark as a message shows it: line breaks as \r and \n.
std::string Shown(const std::string& text)
{
    // A mark such as "title=\"Example\r\n" then prints on one line in a failure message.
    std::string shown;
    for (char c : text)
        shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return shown;
}

// The COLORREF number in decimal, the form RegistryValue gives for a REG_DWORD. The settings file
// is expected to hold the same text.
std::wstring Decimal(COLORREF colour) { return std::to_wstring(colour); }

// Gives false if either the conversion of the UTC time or the write fails.
bool SetWriteTime(const std::wstring& path, const SYSTEMTIME& utc)
{
    FILETIME time{};
    return SystemTimeToFileTime(&utc, &time) && SetLastWriteTime(path, time);
}

// The parameter is true when every flag is switched on and false when every flag is switched off.
class OptionTrailTest : public MainWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    // The page is looked up again on each call instead of being kept. The lambdas from Type and
    // Pick resolve it only when they run.
    mPage& Page(PageId page)
    {
        mTabWindow& tabs = dialog->tabWindow;
        mPage* pages[] = {&tabs.basicPage, &tabs.colourPage, &tabs.advancedPage, &tabs.imagesPage};
        return *pages[page];
    }

    // A flag as a user sets it: the box ticked or cleared and clicked, or
    // the Details item chosen when its flag is not yet as wanted.
    void SetFlag(const Switch& where, bool on)
    {
        // A Details item switches its flag each time it is chosen. Choosing it unconditionally
        // would turn a flag that is already as wanted the other way.
        if (where.detailsFlag) {
            if (dialog->options.*where.detailsFlag != on)
                Command(static_cast<UINT>(where.control));
            return;
        }
        // The check state is set directly, so the result does not depend on how the box stood
        // before. Click then brings the change to the page as a user's click would.
        SendMessageW(PageControl(Page(where.page), where.control), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
        Click(Page(where.page), where.control);
    }

    // Text typed into an edit field or a combo box with one.
    std::function<void()> Type(PageId page, int control, std::wstring text)
    {
        // The text is captured by copy. It is typed only when the set loop calls the lambda, after
        // all flags are switched.
        return [=] { SetWindowTextW(PageControl(Page(page), control), text.c_str()); };
    }

    // An entry chosen from a drop-down list.
    std::function<void()> Pick(PageId page, int control, std::wstring entry)
    {
        // The search starts from -1, so the whole list is searched. An entry not in the list makes
        // ASSERT_NE record a failure and return from this lambda only; the test goes on.
        return [=] {
            HWND list = PageControl(Page(page), control);
            const LRESULT index = SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>(entry.c_str()));
            ASSERT_NE(index, CB_ERR) << Utf8(entry);
            SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        };
    }

    // Each mark uses EXPECT, so one wrong mark does not hide the others. folder is the folder the
    // page was written to.
    void CheckMark(const char* option, const Mark& mark, const std::string& page, const std::wstring& folder)
    {
        switch (mark.kind) {
        case Mark::Has:
            EXPECT_NE(page.find(mark.text), std::string::npos) << option << ": the page lacks " << Shown(mark.text);
            break;
        case Mark::Lacks:
            EXPECT_EQ(page.find(mark.text), std::string::npos) << option << ": the page holds " << Shown(mark.text);
            break;
        case Mark::Before: {
            // Only first occurrences count. A text that appears earlier somewhere else decides the
            // order.
            const size_t first = page.find(mark.text);
            const size_t second = page.find(mark.later);
            EXPECT_TRUE(first != std::string::npos && second != std::string::npos && first < second)
                << option << ": " << mark.text << " does not come before " << mark.later;
            break;
        }
        case Mark::File:
            // The mark's path is widened byte by byte and joined to the folder. For NoFile any
            // path by that name fails, a folder included.
            EXPECT_TRUE(FileExists(folder + L"\\" + std::wstring(mark.text.begin(), mark.text.end())))
                << option << ": no file " << mark.text;
            break;
        case Mark::NoFile:
            EXPECT_FALSE(PathExists(folder + L"\\" + std::wstring(mark.text.begin(), mark.text.end())))
                << option << ": a file " << mark.text;
            break;
        }
    }
};

TEST_P(OptionTrailTest, EveryOptionReachesThePageTheRegistryAndASettingsFile)
{
    // The same tables serve both runs. Only the flag state and the rows that read on differ.
    const bool on = GetParam();

    // The smallest tree that lets every listing option show: a folder with
    // a shortcut, one folder omitted by name and one by pattern, a hidden
    // shortcut, a file of a listed type and one of another type.
    const std::wstring links = scratch.Folder(L"Links");
    // Attic is omitted through omitFolders and SkipMe through omitPattern. Secret.url is made
    // hidden below. Report.pdf matches the fileTypes "*.url;*.pdf", while Notes.txt does not.
    const std::wstring example = scratch.Shortcut(L"Links\\Example.url", "http://home.example.net/");
    scratch.Shortcut(L"Links\\News\\Paper.url", "http://news.example.com/");
    scratch.Shortcut(L"Links\\Attic\\Dusty.url", "http://attic.example.com/");
    scratch.Shortcut(L"Links\\SkipMe\\Lost.url", "http://lost.example.com/");
    const std::wstring secret = scratch.Shortcut(L"Links\\Secret.url", "http://secret.example.com/");
    // 1536 bytes is 1.5 KB, which the showFileSize mark expects as "Size: 1.50 KB".
    const std::wstring report = scratch.File(L"Links\\Report.pdf", std::string(1536, 'r'));
    scratch.File(L"Links\\Notes.txt", "notes");
    if (!SetFileAttributesW(secret.c_str(), FILE_ATTRIBUTE_HIDDEN) ||
        (GetFileAttributesW(secret.c_str()) & FILE_ATTRIBUTE_HIDDEN) == 0)
        SKIP_OR_FAIL_UNDER_CI("this file system keeps no hidden attribute");
    // Noon, so that the date is the same in every time zone a machine may have.
    const SYSTEMTIME lastWrite = {2003, 7, 2, 15, 12, 34, 56, 0};
    // Example and Report get a known write time, so the showFileDate and showFileTime marks have a
    // fixed value to find.
    ASSERT_TRUE(SetWriteTime(example, lastWrite));
    ASSERT_TRUE(SetWriteTime(report, lastWrite));
    wchar_t dateText[128] = {};
    // The date is formatted with the user's own short format, so the "Updated: " marks match
    // whatever locale the machine uses.
    ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &lastWrite, nullptr, dateText, 128), 0);
    const std::string date = Utf8(dateText);

    // The user's pictures.
    const std::wstring sky = scratch.File(L"art\\sky.jpg", "sky");
    const std::wstring top = scratch.File(L"art\\mytop.gif", "top");
    const std::wstring folder = scratch.File(L"art\\myfolder.gif", "folder");
    const std::wstring open = scratch.File(L"art\\myopen.gif", "open");
    const std::wstring link = scratch.File(L"art\\mylink.gif", "link");
    const std::wstring pdfPicture = scratch.File(L"art\\pdfpic.png", "pdf");
    // Save is expected to write the page here and to put pics and CascadeMenu.js into the same
    // folder, where File and NoFile look.
    const std::wstring output = scratch.Folder(L"out");
    const std::wstring page = output + L"\\Page.htm";
    // The omitted folder is given by its full path, and that full path is what the registry and
    // settings file must hold.
    const std::wstring attic = links + L"\\Attic";

    // Every byte differs, so each colour appears as its own hex in the page. RGB(0x12,0x34,0x56)
    // must show as "#123456" there and as 5649426 in the registry.
    const COLORREF back = RGB(0x12, 0x34, 0x56);
    const COLORREF text = RGB(0x65, 0x43, 0x21);
    const COLORREF linkColour = RGB(0x0A, 0x0B, 0x0C);
    const COLORREF active = RGB(0xA1, 0xB2, 0xC3);
    const COLORREF visited = RGB(0x1A, 0x2B, 0x3C);

    // The lambdas below capture window by reference. They set options that have no control
    // straight on the dialog.
    MainDialog& window = Open();

    // clang-format off
    const FlagRow flags[] = {
        // option        where it is set                                              registry           settings file      page when on                                                            page when off
        {"foldersFirst",  CheckBox(Advanced, IDC_FOLDERS_FIRST),                       L"foldersFirst",   L"foldersfirst",   {Before("News", "Example")},                                             {}},
        {"sortedOutput",  CheckBox(Advanced, IDC_SORTED_OUTPUT),                       L"sortedOutput",   L"sortedoutput",   {Before("Example", "Report")},                                           {}},
        {"includeURL",    CheckBox(Advanced, IDC_INCLUDE_URL),                         L"includeURL",     L"includeurl",     {Has("[http://home.example.net/]")},                                      {Lacks("[http://")}},
        {"includeAllFiles", CheckBox(Advanced, IDC_INCLUDE_ALL),                       L"includeAllFiles", L"includeall",    {Has(">Report"), File("pics\\acrobat.gif")},                             {Lacks("Report"), NoFile("pics\\acrobat.gif")}},
        {"suppressLinks", CheckBox(Advanced, IDC_SUPPRESS_LINKS),                      L"suppressLinks",  L"suppressLinks",  {Lacks("href=\"http://home.example.net/\"")},                             {Has("<a href=\"http://home.example.net/\"")}},
        {"textOnly",      CheckBox(Advanced, IDC_TEXT_ONLY),                           L"textOnly",       L"textOnly",       {Lacks("hspace=\"4\""), Lacks("\" border=\"0\" alt=\"")},                {Has("hspace=\"4\""), Has("\" border=\"0\" alt=\"")}},
        {"includeHidden", CheckBox(Advanced, IDC_INCLUDE_HIDDEN),                      L"includeHidden",  L"includehidden",  {Has("Secret")},                                                         {Lacks("Secret")}},
        {"incAltText",    CheckBox(Advanced, IDC_ALT_TEXT),                            L"includealttext", L"includealttext", {Has("class=\"menuItem\" title=\"")},                                    {Has("alt=\"url\""), Lacks("title=\"Example")}},
        {"incSubFolders", CheckBox(Basic, IDC_INC_SUBFOLDERS),                         L"incSubFolders",  L"incsubfolders",  {Has("News"), Has("Paper")},                                            {Lacks("News"), Lacks("Paper")}},
        {"fixBGImage",    CheckBox(Colours, IDC_FIX_BGIMAGE),                          L"fixBGImage",     L"fixBGImage",     {Has(" background-attachment: fixed;")},                                 {Lacks("background-attachment")}},
        {"overrideImage", CheckBox(Images, IDC_OVERRIDE_IMAGES),                       L"overrideImage",  L"overrideImage",  {NoFile("pics\\urlfldr.top.gif")},                                       {File("pics\\urlfldr.top.gif"), NoFile("pics\\mytop.gif")}},
        {"relativeLinks", CheckBox(Advanced, IDC_RELATIVE_LINKS),                      L"relativeLinks",  L"relativelinks",  {Has("[Report.pdf]")},                                                   {}},
        {"includeCredits", CheckBox(Advanced, IDC_CREDITS),                            L"includeCredits", L"includeCredits", {Has(" developed by ")},                                                 {Lacks(" developed by ")}},
        {"expandAll",     CheckBox(Advanced, IDC_EXPAND_ALL),                          L"expandAll",      L"expandall",      {Has("onclick=\"toggleAll();\"")},                                       {Lacks("toggleAll")}},
        {"twoColumn",     CheckBox(Advanced, IDC_TWO_COLUMN),                          L"twocolumn",      L"twocolumn",      {Has("<div id=\"col_left\">"), Has("<div id=\"col_right\">")},           {Lacks("col_left")}},
        {"topLink",       CheckBox(Advanced, IDC_TOP_LINK),                            L"toplink",        L"toplink",        {Has("<a name=\"0\">"), Has("Back to top of page")},                     {Lacks("name=\"0\""), Lacks("Back to top of page")}},
        {"showExtension", DetailsItem(IDM_SHOW_EXTENSION, &PageOptions::showExtension), L"showExtension",  L"showExtension",  {Has(">Report.pdf")},                                                    {}},
        {"showFileSize",  DetailsItem(IDM_SHOW_SIZE, &PageOptions::showFileSize),       L"showFileSize",   L"showFileSize",   {Has("Size: 1.50 KB")},                                                  {}},
        {"showFileDate",  DetailsItem(IDM_SHOW_DATE, &PageOptions::showFileDate),       L"showFileDate",   L"showFileDate",   {Has("Updated: " + date)},                                               {}},
        {"showFileTime",  DetailsItem(IDM_SHOW_TIME, &PageOptions::showFileTime),       L"showFileTime",   L"showFileTime",   {Has("Updated: " + date + " ")},                                         {}},
        {"showFileName",  DetailsItem(IDM_SHOW_NAME, &PageOptions::showFileName),       L"showFileName",   L"showFileNAme",   {Has("title=\"Example\r\n")},                                            {}},
    };

    // A row with a null set is filled by the font row above it. The image rows are typed in both
    // runs, yet only the on run expects them stored; the off run expects no registry value and no
    // settings line.
    const ValueRow values[] = {
        // option       set by                                                   registry                  settings file                        page
        {"favPath",      Type(Basic, IDC_FAVPATH, links),                         L"FavPath", links,        L"root", links,                      {Has("Example")}},
        {"savePath",     Type(Basic, IDC_SAVEPATH, page),                         L"SavePath", page,        L"output", page,                     {}},
        {"title",        Type(Basic, IDC_TITLE, L"Option Trail"),                 L"Title", L"Option Trail", L"title", L"Option Trail",          {Has("<title>Option Trail</title>")}},
        {"iconPath",     Type(Advanced, IDC_ICONPATH, L"pics"),                   L"IconPath", L"pics",     L"icons", L"pics",                   on ? Marks{Has("src=\"pics/valid-xhtml10.gif\"")}
                                                                                                                                                    : Marks{Has("src=\"pics/valid-xhtml10.gif\""), Has("src=\"pics/url.gif\"")}},
        {"target",       Type(Advanced, IDC_TARGET, L"mainframe"),                L"Target", L"mainframe",  L"target", L"mainframe",             on ? Marks{} : Marks{Has("target=\"mainframe\"")}},
        {"fileTypes",    Type(Advanced, IDC_FILE_TYPES, L"*.url;*.pdf"),          L"fileTypes", L"*.url;*.pdf", L"filetypes", L"*.url;*.pdf",    {Lacks("Notes")}},
        {"animation",    Pick(Advanced, IDC_ANIMATION, on ? L"Folder" : L"Menu"), L"animation", on ? L"Folder" : L"Menu", L"animation", on ? L"Folder" : L"Menu",
                                                                                                                                                 on ? Marks{Has("onload=\"readtree();\""), Has("class=\"menu\" style=\"display: none;\""), NoFile("CascadeMenu.js")}
                                                                                                                                                    : Marks{Has("onclick=\"HideMenu(Outd)\""), Has("onmouseover=\"highlight(this)\""), File("CascadeMenu.js")}},
        {"bgImage",      Type(Colours, IDC_BGIMAGE, sky),                         L"BGImage", sky,          L"BGImage", sky,                     {Has(" background-image: url("), Has("pics/sky.jpg"), File("pics\\sky.jpg")}},
        {"bgRepeat",     Pick(Colours, IDC_BGREPEAT, L"repeat-x"),                L"BGRepeat", L"repeat-x", L"BGRepeat", L"repeat-x",            {Has(" background-repeat: repeat-x;")}},
        {"omitPattern",  [&] { window.options.omitPattern.Assign(L"SkipMe"); },           L"omitPattern", L"SkipMe", L"omitpattern", L"SkipMe",          {Lacks("SkipMe")}},
        {"omitFolders",  [&] { omitFolders.Add(new VLinkedListStringItem(attic.c_str())); },
                                                                                  L"omit0", attic,          L"omit", attic,                      {Lacks("Attic")}},
        {"bkColour",     [&] { window.options.bkColour = back; },                         L"BkColour", Decimal(back), L"bkcolour", Decimal(back),        {Has(" background-color: #123456;")}},
        {"textColour",   [&] { window.options.textColour = text; },                       L"TextColour", Decimal(text), L"textcolour", Decimal(text),    {Has(" color: #654321; background-color"), Has(".level1 { color: #654321; }")}},
        {"linkColour",   [&] { window.options.linkColour = linkColour; },                 L"LinkColour", Decimal(linkColour), L"linkcolour", Decimal(linkColour), {Has("a:link { color: #0A0B0C; }")}},
        {"activeColour", [&] { window.options.activeColour = active; },                   L"ActiveColour", Decimal(active), L"activecolour", Decimal(active), {Has("a:active { color: #A1B2C3; }")}},
        {"visitColour",  [&] { window.options.visitColour = visited; },                   L"VisitColour", Decimal(visited), L"visitcolour", Decimal(visited), {Has("a:visited { color: #1A2B3C; }")}},
        {"pageFont face", [&] { ASSERT_TRUE(window.options.font.Create(L"Courier New", 12, VFont::Italic | VFont::Underline, 700)); },
                                                                                  L"Font", L"Courier New",  L"Font", L"Courier New",             {Has("font-family: Courier New, sans-serif;")}},
        {"pageFont size",   nullptr,                                              L"FontSize", L"12",       L"FontSize", L"12",                  {Has(" font-size: 12pt;")}},
        {"pageFont weight", nullptr,                                              L"FontWeight", L"700",    L"FontWeight", L"700",               {Has(" font-weight: 700;")}},
        {"pageFont italic and underline", nullptr,                                L"FontAttr", L"6",        L"FontAttr", L"6",                   {Has(" font-style: italic;")}},
        {"images[0]",    Type(Images, IDC_IMAGE_TOP_PATH, top),                   L"image0", on ? top : kMissing, L"image0", on ? top : kNoLine, on ? Marks{File("pics\\mytop.gif"), NoFile("pics\\urlfldr.top.gif")} : Marks{}},
        {"images[1]",    Type(Images, IDC_IMAGE_FOLDER_PATH, folder),             L"image1", on ? folder : kMissing, L"image1", on ? folder : kNoLine, on ? Marks{File("pics\\myfolder.gif"), NoFile("pics\\urlfldr.gif")} : Marks{}},
        {"images[2]",    Type(Images, IDC_IMAGE_FOLDER_OPEN_PATH, open),          L"image2", on ? open : kMissing, L"image2", on ? open : kNoLine, on ? Marks{File("pics\\myopen.gif"), NoFile("pics\\urlfldro.gif")} : Marks{}},
        {"images[3]",    Type(Images, IDC_IMAGE_URL_PATH, link),                  L"image3", on ? link : kMissing, L"image3", on ? link : kNoLine, on ? Marks{File("pics\\mylink.gif"), NoFile("pics\\url.gif")} : Marks{}},
        {"fileTypeImages", [&] { window.fileTypeImages.AddPair(L"pdf", pdfPicture.c_str()); },
                                                                                  L"FileImages\\image4", on ? L"pdf;" + pdfPicture : kMissing,
                                                                                                            L"image4", on ? L"pdf;" + pdfPicture : kNoLine,
                                                                                                                                                 on ? Marks{File("pics\\pdfpic.png")} : Marks{NoFile("pics\\pdfpic.png")}},
    };
    // clang-format on

    for (const FlagRow& flag : flags)
        SetFlag(flag.where, on);
    // All flags are switched before any value is set. Values that depend on a flag's control then
    // meet it already in its final state.
    for (const ValueRow& value : values) {
        if (value.set)
            value.set();
    }

    // The driver is in place before IDOK, so the message box with title kTitle that ends the run
    // is answered, and its text is kept in seenText for the check below.
    DialogDriver driver({PressOk}, nullptr, kTitle);
    Command(IDOK);
    // A cleared currentProcess means the run started by IDOK has finished and the page is
    // complete.
    ASSERT_TRUE(PumpUntil([] { return currentProcess == nullptr; }));
    ASSERT_EQ(driver.seenText, L"Favorites saved to " + page);

    // The settings file is written only after the run. It shows what the window still holds after
    // Save, not what was typed.
    const std::string written = ReadBytes(page);
    const std::wstring settingsPath = scratch.Path(L"trail.ini");
    ASSERT_TRUE(WriteSettingsFile(window, VString(settingsPath.c_str())));
    const std::string settings = ReadBytes(settingsPath);

    // Flags are expected as 1 or 0 in the registry and true or false in the settings file. The
    // page is checked with whenOn or whenOff.
    for (const FlagRow& flag : flags) {
        EXPECT_EQ(RegistryValue(registryKey, flag.registryName), on ? L"1" : L"0") << flag.option;
        EXPECT_EQ(SettingsValue(settings, flag.settingsKey), on ? L"true" : L"false") << flag.option;
        for (const Mark& mark : on ? flag.whenOn : flag.whenOff)
            CheckMark(flag.option, mark, written, output);
    }
    // Each value row is checked in all three places, and page marks are checked against the same
    // written page and output folder as the flags.
    for (const ValueRow& value : values) {
        EXPECT_EQ(RegistryValue(registryKey, value.registryName), value.registryValue) << value.option;
        EXPECT_EQ(SettingsValue(settings, value.settingsKey), value.settingsValue) << value.option;
        for (const Mark& mark : value.page)
            CheckMark(value.option, mark, written, output);
    }
}

// The two instances are named AllOn and AllOff, after the parameter each runs with.
INSTANTIATE_TEST_SUITE_P(Flags, OptionTrailTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "AllOn" : "AllOff"; });

}  // namespace
