// How long the omit sheet's OK takes when it takes an entry off over a large
// tree: the tree of BuildTree (top folders x sections, no shortcuts), an
// entry for its first top folder, the sheet opened over it with only the
// top level shown, that folder unticked, then OK (which walks every folder
// the page lists). The time is that of the tree
// page's OK (its walk of the folders and what it checks). With --click the
// sheet waits for a click on its OK button from outside (a person, or a
// tool on the X display: the button's screen position is printed), so that
// what the pointer shows meanwhile can be watched; the time is then from
// the click's arrival.
//
//   omit_sheet_bench [--top N] [--sections N] [--rounds N] [--click] [--smoke]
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

}  // namespace

int main(int argc, char** argv)
{
    int top = 500;
    int sections = 99;
    int rounds = 3;
    bool click = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--top") == 0 && i + 1 < argc)
            top = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--sections") == 0 && i + 1 < argc)
            sections = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--click") == 0)
            click = true;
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
        std::printf("%d folders made in %.1f s\n", shape.Folders(),
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - built).count());
        bool whole = true;
        for (int round = 0; round < rounds; ++round) {
            omitFolders.DeleteAll();
            omitFolders.Add(new VLinkedListStringItem(Join(root, TopFolderName(0)).c_str()));
            MyPropertySheet sheet{VString(root.c_str())};
            VWindow owner;
            double seconds = -1;
            std::chrono::steady_clock::time_point pressed;
            DialogDriver driver({[&](HWND dialog) {
                                    MyDirectoryTreeView& tree = sheet.treePage.tree;
                                    HTREEITEM item = tree.GetFirstChild(TVI_ROOT);
                                    TVITEMW record{};
                                    record.mask = TVIF_HANDLE | TVIF_STATE;
                                    record.hItem = item;
                                    record.stateMask = TVIS_STATEIMAGEMASK;
                                    record.state = INDEXTOSTATEIMAGEMASK(1);
                                    SendMessageW(tree.hwnd, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&record));
                                    pressed = std::chrono::steady_clock::now();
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
            const bool kept = omitFolders.count == 0;
            whole = whole && kept && driver.stepsRun == 1;
            std::printf("round %d: OK after unticking the one entry over %d folders: %.2f s, %d entries after%s\n",
                        round + 1, shape.Folders(), seconds, omitFolders.count, kept ? "" : " (wrong)");
            std::fflush(stdout);
        }
        omitFolders.DeleteAll();
        return whole;
    });
}
