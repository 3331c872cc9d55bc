// How long the omit sheet's OK takes when it takes an entry off over a large
// tree: the tree of BuildTree (top folders x sections, no shortcuts), an
// entry for its first top folder, the sheet opened over it with only the
// top level shown, that folder unticked, then OK (which walks every folder
// the page lists). The time is that of the untick (every mark follows it)
// and the tree page's OK (its walk of the folders and what it checks). With --click the
// sheet waits for a click on its OK button from outside (a person, or a
// tool on the X display: the button's screen position is printed), so that
// what the pointer shows meanwhile can be watched; the time is then from
// the click's arrival. With --marks it opens every top folder instead (the
// marks of each level filled), then clicks the first folder's box twice
// (every mark follows each click), and times both. --entries N adds N omit
// entries of every shape (inside the tree, folders since removed; outside
// it, existing folders named like the tree's, through their short names
// with "~", and under an earlier folder that is gone) and a folder link in
// the tree to a folder outside it.
//
//   omit_sheet_bench [--top N] [--sections N] [--rounds N] [--click] [--marks] [--entries N] [--smoke]
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Application.h"
#include "BenchTree.h"
#include "DialogDriver.h"
#include "DialogSupport.h"
#include "HostFiles.h"
#include "OmitFolders.h"
#include "OmitSheet.h"

namespace {

// Where a click on the button lands, in screen pixels.
POINT CentreOf(HWND button)
{
    RECT area;
    GetWindowRect(button, &area);
    return {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
}

std::chrono::steady_clock::time_point* clicked = nullptr;

LRESULT CALLBACK NoteClick(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && message->message == WM_LBUTTONUP && clicked)
        *clicked = std::chrono::steady_clock::now();
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The path through the short (8.3) names of an existing folder; empty when
// the system cannot say.
std::wstring ShortPath(const std::wstring& path)
{
    wchar_t shortPath[32768];
    const DWORD written = GetShortPathNameW(path.c_str(), shortPath, 32768);
    return written > 0 && written < 32768 ? std::wstring(shortPath, written) : std::wstring();
}

// The entries of every shape, with the folders outside the tree that some
// of them name; false when a folder cannot be made.
bool MakeEntries(const std::wstring& folder, const std::wstring& root, int top, int count,
                 std::vector<std::wstring>& entries)
{
    const std::wstring elsewhere = Join(folder, L"Elsewhere");
    if (!CreateDirectoryW(elsewhere.c_str(), nullptr))
        return false;
    for (int n = 0; n < count; ++n) {
        const std::wstring number = std::to_wstring(n);
        const int shape = n % 20;
        if (shape == 0) {
            entries.push_back(Join(Join(root, L"Removed " + number), L"Sub"));
            continue;
        }
        if (shape > 9) {
            const std::wstring gone = Join(folder, L"Old Favorites\\Topic " + std::to_wstring(n % 37));
            entries.push_back(Join(gone, L"Folder " + number));
            continue;
        }
        const std::wstring place = Join(elsewhere, L"Place " + number);
        const std::wstring named = Join(place, TopFolderName(n % top));
        if (!CreateDirectoryW(place.c_str(), nullptr) || !CreateDirectoryW(named.c_str(), nullptr))
            return false;
        entries.push_back(shape <= 5 ? named : ShortPath(named));
    }
    return true;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Opens every top folder, then unticks and ticks the first; true when the
// marks came out as the page would leave the folders out.
bool MeasureMarks(MyDirectoryTreeView& tree, int folders)
{
    auto start = std::chrono::steady_clock::now();
    int shown = 0;
    for (HTREEITEM item = tree.GetFirstChild(TVI_ROOT); item; item = tree.GetNextSibling(item)) {
        tree.FillOnDemand(item);
        ++shown;
        for (HTREEITEM below = tree.GetFirstChild(item); below; below = tree.GetNextSibling(below))
            ++shown;
    }
    const double opened = SecondsSince(start);
    HTREEITEM first = tree.GetFirstChild(TVI_ROOT);
    HTREEITEM inside = tree.GetFirstChild(first);
    const bool before = tree.IsChecked(first) && tree.StateImage(inside) == 3;
    start = std::chrono::steady_clock::now();
    tree.Toggle(first);
    const double untick = SecondsSince(start);
    const bool unticked = !tree.IsChecked(first) && tree.StateImage(inside) == 1;
    start = std::chrono::steady_clock::now();
    tree.Toggle(first);
    const double tick = SecondsSince(start);
    const bool ticked = tree.IsChecked(first) && tree.StateImage(inside) == 3;
    std::printf("%d folders shown in %.2f s; a click: %.3f s to untick, %.3f s to tick%s\n", shown, opened, untick,
                tick, before && unticked && ticked ? "" : " (wrong marks)");
    std::fflush(stdout);
    return shown >= folders && before && unticked && ticked;
}

}  // namespace

int main(int argc, char** argv)
{
    int top = 500;
    int sections = 99;
    int rounds = 3;
    bool click = false;
    bool marks = false;
    int entries = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--top") == 0 && i + 1 < argc)
            top = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--sections") == 0 && i + 1 < argc)
            sections = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--click") == 0)
            click = true;
        else if (std::strcmp(argv[i], "--marks") == 0)
            marks = true;
        else if (std::strcmp(argv[i], "--entries") == 0 && i + 1 < argc)
            entries = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--smoke") == 0)
            top = 5, sections = 3, rounds = 1;
    }
    GetApplication()->title.Assign(L"Brambleleaf");
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);
    const TreeShape shape{"sheet", top, sections, 0, 0.0};
    return MeasureInTempFolder(L"bg_omit_sheet", [&](const std::wstring& folder) {
        const std::wstring root = Join(folder, L"Fav");
        const auto built = std::chrono::steady_clock::now();
        if (!BuildTree(root, shape))
            return false;
        std::vector<std::wstring> more;
        const std::wstring linked = Join(folder, L"Elsewhere");
        if (entries > 0 && (!MakeEntries(folder, root, top, entries, more) ||
                            !MakeFolderLinkTo(Join(root, L"Zz Linked"), linked)))
            return false;
        std::printf("%d folders made in %.1f s%s\n", shape.Folders(),
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - built).count(),
                    entries > 0 ? ", with the entries' folders and a link" : "");
        bool whole = true;
        for (int round = 0; round < rounds; ++round) {
            omitFolders.DeleteAll();
            omitFolders.Add(new VLinkedListStringItem(Join(root, TopFolderName(0)).c_str()));
            for (const std::wstring& entry : more)
                omitFolders.Add(new VLinkedListStringItem(entry.c_str()));
            MyPropertySheet sheet{VString(root.c_str())};
            VWindow owner;
            double seconds = -1;
            std::chrono::steady_clock::time_point pressed;
            bool marked = true;
            DialogDriver driver({[&](HWND dialog) {
                                    MyDirectoryTreeView& tree = sheet.treePage.tree;
                                    if (marks) {
                                        marked = MeasureMarks(tree, shape.Folders());
                                        Press(dialog, IDCANCEL);
                                        return;
                                    }
                                    HTREEITEM item = tree.GetFirstChild(TVI_ROOT);
                                    pressed = std::chrono::steady_clock::now();
                                    TVITEMW record{};
                                    record.mask = TVIF_HANDLE | TVIF_STATE;
                                    record.hItem = item;
                                    record.stateMask = TVIS_STATEIMAGEMASK;
                                    record.state = INDEXTOSTATEIMAGEMASK(1);
                                    SendMessageW(tree.hwnd, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&record));
                                    if (click) {
                                        const POINT at = CentreOf(GetDlgItem(dialog, IDOK));
                                        std::printf("click OK at %ld %ld\n", at.x, at.y);
                                        std::fflush(stdout);
                                    } else {
                                        sheet.treePage.OnOK();
                                        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                                                pressed)
                                                      .count();
                                        Press(dialog, IDCANCEL);
                                    }
                                }},
                                nullptr, L"Select Folders to Omit");
            // The click's arrival, as the sheet's page sees it.
            HHOOK hook = nullptr;
            clicked = &pressed;
            if (click)
                hook = SetWindowsHookExW(WH_GETMESSAGE, NoteClick, nullptr, GetCurrentThreadId());
            RunModalSheet(sheet, &owner);
            if (hook) {
                UnhookWindowsHookEx(hook);
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
            }
            if (marks) {
                whole = whole && marked && driver.stepsRun == 1;
                continue;
            }
            const bool kept = omitFolders.count == static_cast<int32_t>(more.size());
            whole = whole && kept && driver.stepsRun == 1;
            std::printf("round %d: OK after unticking the one entry over %d folders: %.2f s, %d entries after%s\n",
                        round + 1, shape.Folders(), seconds, omitFolders.count, kept ? "" : " (wrong)");
            std::fflush(stdout);
        }
        omitFolders.DeleteAll();
        if (entries > 0)
            RemoveFolderLink(Join(root, L"Zz Linked"));
        return whole;
    });
}
