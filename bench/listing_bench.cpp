// Measures the folder listing against the least any listing of the same tree
// must cost: walking the folders and reading every shortcut file with plain
// system calls. Builds its own tree of shortcuts in a temporary folder and
// removes it again.
//
//   listing_bench.exe           the full run: two tree sizes, best of five,
//                               then tree A with 0, 1,000 and 10,000 folders
//                               to leave out, best of five each
//   listing_bench.exe --smoke   tiny trees, one run; checks only that the
//                               listing wrote a complete page
//
// The exit code is non-zero only when something failed (tree, walk, page),
// never for a missed target.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "BenchMemory.h"
#include "BenchListing.h"
#include "BenchTree.h"
#include "LinkedList.h"

namespace {

const TreeShape kFullShapes[] = {
    {"A", 50, 20, 20, 1.15},
    {"B", 0, 0, 10000, 1.3},
};
const TreeShape kSmokeShapes[] = {
    {"A", 5, 0, 10, 1.15},
    {"B", 0, 0, 50, 1.3},
};

constexpr double kTargetPeakMegabytes = 32.0;
constexpr int kFullRepetitions = 5;

// The page must be complete: byte-order mark, one link item per shortcut,
// no read failures, and the top container closed at the very end.
bool CheckPage(const std::wstring& pagePath, int expectedShortcuts, uint64_t& pageBytes)
{
    std::string text;
    if (!ReadFileBytes(pagePath, text)) {
        std::printf("  page: cannot be opened\n");
        return false;
    }
    pageBytes = text.size();

    static const char kEnd[] = "</div>\r\n";
    const size_t endLength = sizeof kEnd - 1;
    const bool hasMark = text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    const bool wellEnded = text.size() > 3 + endLength && text.compare(text.size() - endLength, endLength, kEnd) == 0;
    const size_t items = CountOccurrences(text, "id=\"item");
    const size_t readFailures = CountOccurrences(text, "Read Failed");
    const bool ok = hasMark && wellEnded && items == static_cast<size_t>(expectedShortcuts) && readFailures == 0;
    if (!ok) {
        std::printf("  page: %llu bytes, byte-order mark %s, well ended %s, %llu link items (expected %d), "
                    "%llu read failures\n",
                    static_cast<unsigned long long>(text.size()), hasMark ? "yes" : "no", wellEnded ? "yes" : "no",
                    static_cast<unsigned long long>(items), expectedShortcuts,
                    static_cast<unsigned long long>(readFailures));
    }
    return ok;
}

bool smokeRun = false;

// Builds, measures and checks one tree. False when anything failed.
bool MeasureShape(const std::wstring& base, const TreeShape& shape, int repetitions, bool warmUp)
{
    const std::wstring tree = Join(base, std::wstring(L"tree_") + static_cast<wchar_t>(shape.label[0]));
    const std::wstring page = Join(base, std::wstring(L"page_") + static_cast<wchar_t>(shape.label[0]) + L".htm");

    std::printf("%s: %d shortcuts in %d folder(s) (%d folder(s) in all)\n", shape.label, shape.Shortcuts(),
                shape.LeafFolders(), shape.Folders() + 1);
    const double buildStart = Now();
    if (!BuildTree(tree, shape)) {
        std::printf("  FAILED to build the tree in %s (error %lu)\n", Narrow(tree).c_str(),
                    static_cast<unsigned long>(GetLastError()));
        return false;
    }
    std::printf("  tree built in %.1f s\n", Now() - buildStart);

    bool ok = true;
    if (warmUp) {
        FloorCount warm;
        WalkFloor(tree, warm);
    }
    double bestFloor = 0.0;
    double bestListing = 0.0;
    for (int run = 0; run < repetitions && ok; ++run) {
        FloorCount count;
        double start = Now();
        WalkFloor(tree, count);
        const double floorTime = Now() - start;
        if (!count.ok || count.shortcuts != static_cast<uint64_t>(shape.Shortcuts())) {
            std::printf("  FAILED: the floor walk read %llu of %d shortcuts\n",
                        static_cast<unsigned long long>(count.shortcuts), shape.Shortcuts());
            ok = false;
            break;
        }

        start = Now();
        const bool written = RunListing(tree, page);
        const double listingTime = Now() - start;
        uint64_t pageBytes = 0;
        if (!written || !CheckPage(page, shape.Shortcuts(), pageBytes)) {
            std::printf("  FAILED: the listing did not write a complete page %s\n", Narrow(page).c_str());
            ok = false;
            break;
        }
        std::printf("  run %d: floor %9.1f ms, listing %9.1f ms, ratio %.2f (%llu shortcut bytes read, page %.2f MB)\n",
                    run + 1, floorTime * 1000.0, listingTime * 1000.0, floorTime > 0.0 ? listingTime / floorTime : 0.0,
                    static_cast<unsigned long long>(count.bytes), static_cast<double>(pageBytes) / (1024.0 * 1024.0));
        std::fflush(stdout);
        if (run == 0 || floorTime < bestFloor)
            bestFloor = floorTime;
        if (run == 0 || listingTime < bestListing)
            bestListing = listingTime;
    }

    if (ok) {
        const double ratio = bestFloor > 0.0 ? bestListing / bestFloor : 0.0;
        std::printf("  floor   %9.1f ms   (FindFirstFileW walk, CreateFileW + ReadFile of every .url)\n",
                    bestFloor * 1000.0);
        std::printf("  listing %9.1f ms   (sorted, Folder style, file details and alt texts, into a page file)\n",
                    bestListing * 1000.0);
        std::printf("  ratio   %9.2f      target <= %.2f: %s\n", ratio, shape.targetRatio,
                    Verdict(ratio <= shape.targetRatio, smokeRun));
        std::printf("  peak working set so far: %.1f MB\n", PeakWorkingSetMegabytes());
    }

    DeleteFileW(page.c_str());
    if (!DeleteTree(tree)) {
        std::printf("  FAILED to delete the tree %s\n", Narrow(tree).c_str());
        ok = false;
    }
    return ok;
}

// Omit lists as users have them: a few entries inside the tree (folders
// since removed), most outside it: under an earlier input folder that no
// longer exists, and in other folders that do.
struct OmitShape {
    int entries;
    double targetRatio;  // against the listing without entries
};
const OmitShape kOmitShapes[] = {{0, 1.0}, {1000, 1.05}, {10000, 1.25}};

void FillOmitList(VSortedStringLinkedList& list, const std::wstring& tree, const std::wstring& base, int entries)
{
    list.flags.bits = VSortedStringLinkedList::Ascending;
    const std::wstring oldRoot = Join(base, L"Old Favorites");
    const std::wstring other = Join(base, L"Other folder");
    for (int n = 0; n < entries; ++n) {
        const std::wstring number = std::to_wstring(n);
        std::wstring entry;
        if (n % 20 == 0)
            entry = Join(Join(tree, L"Removed " + number), L"Sub");
        else if (n % 20 < 12)
            entry = Join(Join(oldRoot, L"Topic " + std::to_wstring(n % 37)), L"Folder " + number);
        else
            entry = Join(Join(other, L"Group " + std::to_wstring(n % 11)), L"Folder " + number);
        list.Add(new VLinkedListStringItem(entry.c_str()));
    }
}

// Tree A listed with each omit list in turn, the lists taking turns within
// each repetition so that a change of the machine's load hits all alike.
bool MeasureOmitEntries(const std::wstring& base, const TreeShape& shape, int repetitions)
{
    const std::wstring tree = Join(base, L"tree_omit");
    const std::wstring page = Join(base, L"page_omit.htm");
    std::printf("Omit entries: %d shortcuts in %d folder(s), lists of", shape.Shortcuts(), shape.Folders() + 1);
    for (const OmitShape& omit : kOmitShapes)
        std::printf(" %d", omit.entries);
    std::printf(" entries (1 in 20 inside the tree)\n");
    if (!BuildTree(tree, shape)) {
        std::printf("  FAILED to build the tree in %s\n", Narrow(tree).c_str());
        return false;
    }
    // The other folders' groups exist: their entries cost the walk up to
    // the drive's root.
    const std::wstring other = Join(base, L"Other folder");
    CreateDirectoryW(other.c_str(), nullptr);
    for (int group = 0; group < 11; ++group)
        CreateDirectoryW(Join(other, L"Group " + std::to_wstring(group)).c_str(), nullptr);
    const size_t count = sizeof kOmitShapes / sizeof kOmitShapes[0];
    std::vector<VSortedStringLinkedList> lists(count);
    for (size_t i = 0; i < count; ++i)
        FillOmitList(lists[i], tree, base, kOmitShapes[i].entries);
    RunListing(tree, page, &lists[0]);  // warm up
    std::vector<double> best(count, 0.0);
    bool ok = true;
    for (int run = 0; run < repetitions && ok; ++run) {
        std::printf("  run %d:", run + 1);
        for (size_t i = 0; i < count && ok; ++i) {
            const double start = Now();
            const bool written = RunListing(tree, page, &lists[i]);
            const double time = Now() - start;
            uint64_t pageBytes = 0;
            if (!written || !CheckPage(page, shape.Shortcuts(), pageBytes)) {
                std::printf(" FAILED: no complete page with %d entries\n", kOmitShapes[i].entries);
                ok = false;
                break;
            }
            std::printf(" %d entries %8.1f ms", kOmitShapes[i].entries, time * 1000.0);
            if (run == 0 || time < best[i])
                best[i] = time;
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    if (ok) {
        for (size_t i = 1; i < count; ++i) {
            const double ratio = best[0] > 0.0 ? best[i] / best[0] : 0.0;
            std::printf("  %5d entries: %8.1f ms against %8.1f ms, ratio %.3f   target <= %.2f: %s\n",
                        kOmitShapes[i].entries, best[i] * 1000.0, best[0] * 1000.0, ratio, kOmitShapes[i].targetRatio,
                        Verdict(ratio <= kOmitShapes[i].targetRatio, smokeRun));
        }
    }
    DeleteFileW(page.c_str());
    for (int group = 0; group < 11; ++group)
        RemoveDirectoryW(Join(other, L"Group " + std::to_wstring(group)).c_str());
    RemoveDirectoryW(other.c_str());
    if (!DeleteTree(tree)) {
        std::printf("  FAILED to delete the tree %s\n", Narrow(tree).c_str());
        ok = false;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    bool& smoke = smokeRun;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) {
            smoke = true;
        } else {
            std::printf("usage: listing_bench [--smoke]\n");
            return 2;
        }
    }

    const int repetitions = smoke ? 1 : kFullRepetitions;
    return MeasureInTempFolder(L"bg_listing_bench", [&](const std::wstring& base) {
        std::printf("Folder listing benchmark%s: best of %d, in %s\n", smoke ? " (smoke run, targets not checked)" : "",
                    repetitions, Narrow(base).c_str());
        std::fflush(stdout);
        bool ok = true;
        const TreeShape* shapes = smoke ? kSmokeShapes : kFullShapes;
        for (int i = 0; i < 2 && ok; ++i) {
            ok = MeasureShape(base, shapes[i], repetitions, !smoke);
            std::fflush(stdout);
        }
        if (ok)
            ok = MeasureOmitEntries(base, shapes[0], repetitions);
        if (ok) {
            const double peak = PeakWorkingSetMegabytes();
            std::printf("Peak working set: %.1f MB   target <= %.0f MB: %s\n", peak, kTargetPeakMegabytes,
                        Verdict(peak >= 0.0 && peak <= kTargetPeakMegabytes, smoke));
        }
        return ok;
    });
}
