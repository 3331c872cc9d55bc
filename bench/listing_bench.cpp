// Measures the folder listing against the least any listing of the same tree
// must cost: walking the folders and reading every shortcut file with plain
// system calls. Builds its own tree of shortcuts in a temporary folder and
// removes it again.
//
//   listing_bench.exe             the full run: three tree sizes, best of
//                                 five, then tree A with omit lists of every
//                                 shape (MeasureOmitShapes), best of five
//   listing_bench.exe --trees     only the tree sizes of the full run
//   listing_bench.exe --omit      only the omit lists of the full run
//   listing_bench.exe --link [N]  tree A with N omit entries (1,000,000 if
//                                 not given) without and with a folder link
//                                 in it, best of three
//   listing_bench.exe --keys [COPIES [ENTRIES]]
//                                 tree A with omit lists whose entries share
//                                 one key: COPIES copies of one entry
//                                 (3,000,000 if not given), ENTRIES entries
//                                 sharing one last name (200,000), as typed
//                                 and in case variants, against as many with
//                                 distinct names, and ENTRIES CJK names
//                                 crafted to share one probe cluster of a
//                                 fixed hash, against as many random ones;
//                                 best of three
//   listing_bench.exe --peak N [--large]
//                                 this process's peak working set when it
//                                 lists tree A (C with --large) once,
//                                 leaving out N folders as users have them
//                                 (N may be 0); nothing else runs in the
//                                 process
//   listing_bench.exe --smoke     tiny trees and lists, one run of every
//                                 part; checks only that the listing wrote
//                                 complete pages
//
// The exit code is non-zero only when something failed (tree, walk, page),
// never for a missed target.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "BenchClock.h"
#include "BenchMemory.h"
#include "BenchListing.h"
#include "BenchTree.h"
#include "HostFiles.h"
#include "LinkedList.h"

namespace {

// A, then C (A ten times over: as many top folders, each like A's), then B
// (one large folder). The listing's memory should follow the largest
// folder, so C should leave the peak where A left it.
const TreeShape kFullShapes[] = {
    {"A", 50, 20, 20, 1.15},
    {"C", 500, 20, 20, 1.15},
    {"B", 0, 0, 10000, 1.3},
};
const TreeShape kSmokeShapes[] = {
    {"A", 5, 0, 10, 1.15},
    {"C", 50, 0, 10, 1.15},
    {"B", 0, 0, 50, 1.3},
};
constexpr int kShapes = sizeof kFullShapes / sizeof kFullShapes[0];
constexpr int kLargeShape = 1;

constexpr double kTargetPeakMegabytes = 32.0;
constexpr int kFullRepetitions = 5;
// The omit lists of other shapes than users' own: entries of each.
constexpr int kShapeEntries = 10000;
constexpr int kSmokeShapeEntries = 40;
// A link in the tree among as many entries; each run takes seconds.
constexpr int kLinkEntries = 1000000;
constexpr int kLinkRepetitions = 3;
// Copies of one entry, and entries sharing one last name; each run takes
// seconds.
constexpr int kCopies = 3000000;
constexpr int kSharedNameEntries = 200000;
constexpr int kKeysRepetitions = 3;

// The page must be complete: byte-order mark, one link item per shortcut,
// no read failures, and the top container closed at the very end.
bool CheckPage(const std::wstring& pagePath, int expectedShortcuts, uint64_t& pageBytes)
{
    FileScan page;
    if (!ScanFile(pagePath, {"id=\"item", "Read Failed"}, page)) {
        std::printf("  page: cannot be opened\n");
        return false;
    }
    pageBytes = page.size;

    static const char kEnd[] = "</div>\r\n";
    const bool hasMark = page.head.compare(0, 3, "\xEF\xBB\xBF") == 0;
    const bool wellEnded = page.size > 3 + (sizeof kEnd - 1) && EndsWith(page.tail, kEnd);
    const size_t items = page.counts[0];
    const size_t readFailures = page.counts[1];
    const bool ok = hasMark && wellEnded && items == static_cast<size_t>(expectedShortcuts) && readFailures == 0;
    if (!ok) {
        std::printf("  page: %llu bytes, byte-order mark %s, well ended %s, %llu link items (expected %d), "
                    "%llu read failures\n",
                    static_cast<unsigned long long>(page.size), hasMark ? "yes" : "no", wellEnded ? "yes" : "no",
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

// The other folders' groups of those lists exist: their entries cost
// whatever an existing folder costs.
constexpr int kOtherGroups = 11;

void MakeOtherFolders(const std::wstring& base)
{
    const std::wstring other = Join(base, L"Other folder");
    CreateDirectoryW(other.c_str(), nullptr);
    for (int group = 0; group < kOtherGroups; ++group)
        CreateDirectoryW(Join(other, L"Group " + std::to_wstring(group)).c_str(), nullptr);
}

// The path through the short (8.3) names of the existing file or folder;
// empty when the system cannot say.
std::wstring ShortPath(const std::wstring& path)
{
    const DWORD needed = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (needed == 0)
        return std::wstring();
    std::wstring shortPath(needed, L'\0');
    const DWORD written = GetShortPathNameW(path.c_str(), &shortPath[0], needed);
    if (written == 0 || written >= needed)
        return std::wstring();
    shortPath.resize(written);
    return shortPath;
}

std::wstring LastName(const std::wstring& path)
{
    return path.substr(path.rfind(L'\\') + 1);
}

std::wstring Numbered(const wchar_t* word, int n)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%ls %05d", word, n);
    return text;
}

// Folders outside the tree that entries name, each in a folder of its own,
// a hundred of those to a group: Elsewhere\Group g\Place n\<kept>, where
// one kept folder in ten bears the name of a folder of the tree (as in a
// copy of the same favorites).
class PlacesElsewhere {
public:
    PlacesElsewhere(const std::wstring& base, const TreeShape& shape) : folder(Join(base, L"Elsewhere")), shape(shape) {}

    bool Make(int count)
    {
        if (!CreateDirectoryW(folder.c_str(), nullptr))
            return false;
        for (int n = 0; n < count; ++n) {
            if ((n % kPlacesInGroup == 0 && !CreateDirectoryW(Group(n).c_str(), nullptr)) ||
                !CreateDirectoryW(Place(n).c_str(), nullptr) || !CreateDirectoryW(Kept(n).c_str(), nullptr))
                return false;
        }
        return true;
    }

    std::wstring Place(int n) const { return Join(Group(n), Numbered(L"Place", n)); }
    std::wstring Kept(int n) const
    {
        if (n % 10 == 0 && shape.topFolders > 0)
            return Join(Place(n), LastName(LeafFolderPath(shape, (n / 10) % shape.LeafFolders())));
        return Join(Place(n), Numbered(L"Saved", n));
    }

private:
    static constexpr int kPlacesInGroup = 100;
    std::wstring Group(int n) const { return Join(folder, Numbered(L"Group", n / kPlacesInGroup)); }

    const std::wstring folder;
    const TreeShape& shape;
};

// One entry in each of `entries` existing folders outside the tree.
void FillOutsideList(VSortedStringLinkedList& list, const PlacesElsewhere& places, int entries)
{
    list.flags.bits = VSortedStringLinkedList::Ascending;
    for (int n = 0; n < entries; ++n)
        list.Add(new VLinkedListStringItem(places.Kept(n).c_str()));
}

// Entries through the short names of existing folders, as settings files
// of old may hold them: one in 20 inside the tree (a folder since removed
// below a top folder), the others outside it, naming an existing folder or
// one since removed. False when the volume gives no short names.
bool FillShortNameList(VSortedStringLinkedList& list, const std::wstring& tree, const TreeShape& shape,
                       const PlacesElsewhere& places, int entries)
{
    list.flags.bits = VSortedStringLinkedList::Ascending;
    for (int n = 0; n < entries; ++n) {
        std::wstring entry;
        if (n % 20 == 0) {
            const std::wstring top = shape.topFolders > 0 ? Join(tree, TopFolderName((n / 20) % shape.topFolders)) : tree;
            entry = ShortPath(top) + L"\\" + Numbered(L"Removed", n);
        } else if (n % 2 == 1 || n % 10 == 0) {
            entry = ShortPath(places.Kept(n));
        } else {
            entry = ShortPath(places.Place(n)) + L"\\" + Numbered(L"Gone", n);
        }
        if (entry.find(L'~') == std::wstring::npos) {
            std::printf("  FAILED: no short name in %s\n", Narrow(entry).c_str());
            return false;
        }
        list.Add(new VLinkedListStringItem(entry.c_str()));
    }
    return true;
}

// Entries below the tree typed in its short form, as an omit sheet stored
// them when the input folder was typed so: names below it as the listing
// shows them, a few naming folders of the tree (each leaves out its
// shortcuts, counted off `shortcuts`), most folders since removed.
void FillShortRootList(VSortedStringLinkedList& list, const std::wstring& shortTree, const TreeShape& shape,
                       int entries, int& shortcuts)
{
    list.flags.bits = VSortedStringLinkedList::Ascending;
    shortcuts = shape.Shortcuts();
    const int existing = shape.topFolders > 0 ? std::min(10, std::min(entries, shape.LeafFolders() / 2)) : 0;
    const int spacing = existing > 0 ? entries / existing : 0;
    for (int n = 0; n < entries; ++n) {
        std::wstring below;
        if (spacing > 0 && n % spacing == 0 && n / spacing < existing) {
            below = LeafFolderPath(shape, (n / spacing) * (shape.LeafFolders() / existing));
            shortcuts -= shape.shortcutsPerFolder;
        } else if (n % 2 == 1 && shape.topFolders > 0) {
            below = Join(TopFolderName(n % shape.topFolders), Numbered(L"Removed", n));
        } else {
            below = Join(Numbered(L"Removed", n), L"Sub");
        }
        list.Add(new VLinkedListStringItem(Join(shortTree, below).c_str()));
    }
}

// One listing of a series: the tree's folder as the run types it, the
// folders it leaves out, what the page must hold, and the run its time is
// compared with.
struct OmitRun {
    std::string label;
    std::wstring root;
    const VSortedStringLinkedList* list = nullptr;
    int shortcuts = 0;
    size_t against = 0;
    double targetRatio = 0.0;  // 0: no target
    // Around the run, not timed: a link made and removed. False: failed.
    std::function<bool()> before;
    std::function<void()> after;
    double best = 0.0;
};

bool ListOnce(OmitRun& run, const std::wstring& page, double& time)
{
    if (run.before && !run.before()) {
        std::printf(" FAILED to ready the tree for [%s]\n", run.label.c_str());
        return false;
    }
    const double start = Now();
    const bool written = RunListing(run.root, page, run.list);
    time = Now() - start;
    if (run.after)
        run.after();
    uint64_t pageBytes = 0;
    if (!written || !CheckPage(page, run.shortcuts, pageBytes)) {
        std::printf(" FAILED: no complete page for [%s]\n", run.label.c_str());
        return false;
    }
    return true;
}

// The runs take turns within each repetition, so that a change of the
// machine's load hits all alike; the best time of each counts.
bool TimeOmitRuns(std::vector<OmitRun>& runs, const std::wstring& page, int repetitions)
{
    for (size_t i = 0; i < runs.size(); ++i)
        std::printf("  [%zu] %s\n", i + 1, runs[i].label.c_str());
    double warmUp = 0.0;
    if (!ListOnce(runs[0], page, warmUp))
        return false;
    for (int repetition = 0; repetition < repetitions; ++repetition) {
        std::printf("  run %d (ms):", repetition + 1);
        for (size_t i = 0; i < runs.size(); ++i) {
            double time = 0.0;
            if (!ListOnce(runs[i], page, time))
                return false;
            std::printf(" [%zu] %.1f", i + 1, time * 1000.0);
            std::fflush(stdout);
            if (repetition == 0 || time < runs[i].best)
                runs[i].best = time;
        }
        std::printf("\n");
    }
    for (size_t i = 1; i < runs.size(); ++i) {
        const OmitRun& run = runs[i];
        const double base = runs[run.against].best;
        const double ratio = base > 0.0 ? run.best / base : 0.0;
        std::printf("  [%zu] %9.1f ms against [%zu] %9.1f ms, ratio %.3f", i + 1, run.best * 1000.0, run.against + 1,
                    base * 1000.0, ratio);
        if (run.targetRatio > 0.0)
            std::printf("   target <= %.2f: %s", run.targetRatio, Verdict(ratio <= run.targetRatio, smokeRun));
        std::printf("\n");
    }
    return true;
}

// A series of runs of one tree, each with an omit list of its own, sorted
// as the program keeps one.
struct OmitSeries {
    VSortedStringLinkedList& Add(std::string label, const std::wstring& root, int shortcuts, double target,
                                 size_t against = 0)
    {
        lists.emplace_back();
        lists.back().flags.bits = VSortedStringLinkedList::Ascending;
        OmitRun run;
        run.label = std::move(label);
        run.root = root;
        run.list = &lists.back();
        run.shortcuts = shortcuts;
        run.against = against;
        run.targetRatio = target;
        runs.push_back(std::move(run));
        return lists.back();
    }

    // Times the runs, then removes the page and the tree; false when
    // anything failed.
    bool Time(const std::wstring& page, const std::wstring& tree, int repetitions)
    {
        const bool ok = TimeOmitRuns(runs, page, repetitions);
        DeleteFileW(page.c_str());
        if (!DeleteTree(tree)) {
            std::printf("  FAILED to delete the tree %s\n", Narrow(tree).c_str());
            return false;
        }
        return ok;
    }

    std::deque<VSortedStringLinkedList> lists;
    std::vector<OmitRun> runs;
};

std::string Count(int n)
{
    std::string text = std::to_string(n);
    for (int at = static_cast<int>(text.size()) - 3; at > 0; at -= 3)
        text.insert(static_cast<size_t>(at), ",");
    return text;
}

// Tree A listed with omit lists of every shape against the same tree with
// none: as users have them (1,000 and 10,000), and `entries` each in
// existing folders outside the tree, through short names, and below the
// tree typed in its short form (against that form without entries).
bool MeasureOmitShapes(const std::wstring& base, const TreeShape& shape, int entries, int repetitions)
{
    const std::wstring tree = Join(base, L"tree_omit");
    const std::wstring page = Join(base, L"page_omit.htm");
    std::printf("Omit entries: %d shortcuts in %d folder(s)\n", shape.Shortcuts(), shape.Folders() + 1);
    const double setUpStart = Now();
    PlacesElsewhere places(base, shape);
    if (!BuildTree(tree, shape) || !places.Make(entries)) {
        std::printf("  FAILED to build the tree in %s\n", Narrow(tree).c_str());
        return false;
    }
    MakeOtherFolders(base);
    const std::wstring shortTree = ShortPath(tree);
    if (shortTree.empty() || LastName(shortTree).find(L'~') == std::wstring::npos) {
        std::printf("  FAILED: %s has no short name (%s)\n", Narrow(tree).c_str(), Narrow(shortTree).c_str());
        return false;
    }

    OmitSeries series;
    auto add = [&](std::string label, const std::wstring& root, double target) -> VSortedStringLinkedList& {
        return series.Add(std::move(label), root, shape.Shortcuts(), target);
    };
    add("no entries", tree, 0.0);
    FillOmitList(add("1,000 entries as users have them (1 in 20 inside the tree)", tree, 1.05), tree, base, 1000);
    FillOmitList(add("10,000 entries as users have them", tree, 1.25), tree, base, 10000);
    FillOutsideList(add(Count(entries) + " entries in as many existing folders outside the tree", tree, 1.10), places,
                    entries);
    if (!FillShortNameList(add(Count(entries) + " entries through short names (1 in 20 inside the tree)", tree, 1.10),
                           tree, shape, places, entries))
        return false;
    add("no entries, the tree typed in its short form " + Narrow(LastName(shortTree)), shortTree, 0.0);
    VSortedStringLinkedList& belowShortTree =
        add(Count(entries) + " entries below the tree typed so, in that form", shortTree, 1.10);
    FillShortRootList(belowShortTree, shortTree, shape, entries, series.runs.back().shortcuts);
    // Under Wine every path through a short name costs a search of its
    // folder, whatever the entries: the same form without them is the base.
    series.runs.back().against = series.runs.size() - 2;
    std::printf("  set up in %.1f s\n", Now() - setUpStart);
    return series.Time(page, tree, repetitions);
}

// The name in a case of its own for each n: a letter in upper case where
// n's bit of its place is set ("nOmatch" for 2), the others in lower case.
std::wstring CaseVariant(const std::wstring& name, int n)
{
    std::wstring variant = name;
    for (size_t i = 0; i < variant.size(); ++i) {
        const wchar_t lower = static_cast<wchar_t>(std::towlower(variant[i]));
        variant[i] = (n >> (i % 16)) & 1 ? static_cast<wchar_t>(std::towupper(lower)) : lower;
    }
    return variant;
}

// Six CJK letters from the generator: distinct names, or (crafted) names
// whose FNV-1a hash of their units, as the matcher's tables once used it,
// shares its low 20 bits, so that they fell into one probe cluster. Each
// name's last letter is chosen to land its hash there.
std::vector<std::wstring> CjkNames(int count, bool crafted)
{
    const uint32_t firstLetter = 0x4E00;
    const uint32_t letters = 0x9FA5 - firstLetter + 1;
    const uint32_t lowBits = (1u << 20) - 1;
    uint64_t state = crafted ? 0x243F6A8885A308D3ull : 0x13198A2E03707344ull;
    const auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    };
    std::vector<std::wstring> names;
    names.reserve(static_cast<size_t>(count));
    std::unordered_set<std::wstring> seen;
    while (static_cast<int>(names.size()) < count) {
        std::wstring name(6, L' ');
        uint32_t hash = 2166136261u;
        for (size_t i = 0; i < 5; ++i) {
            name[i] = static_cast<wchar_t>(firstLetter + next() % letters);
            hash = (hash ^ name[i]) * 16777619u;
        }
        if (crafted) {
            // ((hash ^ last) * prime) has low bits 0 where hash ^ last does.
            const uint32_t last = hash & lowBits;
            if (last < firstLetter || last >= firstLetter + letters)
                continue;
            name[5] = static_cast<wchar_t>(last);
        } else {
            name[5] = static_cast<wchar_t>(firstLetter + next() % letters);
        }
        if (seen.insert(name).second)
            names.push_back(std::move(name));
    }
    return names;
}

// Tree A with omit lists whose entries share one key, each against a list
// with none in common: `copies` copies of one entry outside the tree, an
// existing folder named as a folder in each top folder of the tree
// (against no entries), and `entries` entries in as many folders sharing
// one last name, as typed and in case variants (against as many with
// distinct last names). None of these leaves a folder of the tree out.
bool MeasureSharedKeys(const std::wstring& base, const TreeShape& shape, int copies, int entries, int repetitions)
{
    const std::wstring tree = Join(base, L"tree_keys");
    const std::wstring page = Join(base, L"page_keys.htm");
    const std::wstring copied = Join(Join(base, L"Copied"), SubFolderName(0));
    std::printf("Omit entries of one key: %d shortcuts in %d folder(s)\n", shape.Shortcuts(), shape.Folders() + 1);
    const double setUpStart = Now();
    if (!BuildTree(tree, shape) || !CreateDirectoryW(Join(base, L"Copied").c_str(), nullptr) ||
        !CreateDirectoryW(copied.c_str(), nullptr)) {
        std::printf("  FAILED to build the tree in %s\n", Narrow(tree).c_str());
        return false;
    }

    OmitSeries series;
    auto add = [&](std::string label, size_t against, double target) -> VSortedStringLinkedList& {
        return series.Add(std::move(label), tree, shape.Shortcuts(), target, against);
    };
    add("no entries", 0, 0.0);
    VSortedStringLinkedList& copyList =
        add(Count(copies) + " copies of one entry outside the tree, named as " +
                Count(shape.subFolders > 0 ? shape.topFolders : 0) + " folders of it",
            0, 0.0);
    for (int n = 0; n < copies; ++n)
        copyList.Add(new VLinkedListStringItem(copied.c_str()));
    const std::wstring folders = Join(base, L"nx");
    VSortedStringLinkedList& distinct = add(Count(entries) + " entries with distinct last names", 0, 0.0);
    VSortedStringLinkedList& shared = add(Count(entries) + " entries sharing one last name", 2, 1.5);
    VSortedStringLinkedList& variants = add(Count(entries) + " entries sharing one last name in case variants", 2, 1.5);
    for (int n = 0; n < entries; ++n) {
        const std::wstring folder = Join(folders, std::to_wstring(n));
        distinct.Add(new VLinkedListStringItem(Join(folder, Numbered(L"Nomatch", n)).c_str()));
        shared.Add(new VLinkedListStringItem(Join(folder, L"Nomatch").c_str()));
        variants.Add(new VLinkedListStringItem(Join(folder, CaseVariant(L"Nomatch", n)).c_str()));
    }
    // Names crafted to share one probe cluster, against as many random ones.
    const std::wstring cjk = Join(base, L"cjk");
    VSortedStringLinkedList& random = add(Count(entries) + " entries with random CJK last names", 0, 0.0);
    for (const std::wstring& name : CjkNames(entries, false))
        random.Add(new VLinkedListStringItem(Join(cjk, name).c_str()));
    VSortedStringLinkedList& crafted =
        add(Count(entries) + " entries with CJK last names crafted to share their hash's low bits", 5, 1.5);
    for (const std::wstring& name : CjkNames(entries, true))
        crafted.Add(new VLinkedListStringItem(Join(cjk, name).c_str()));
    std::printf("  set up in %.1f s\n", Now() - setUpStart);
    return series.Time(page, tree, repetitions);
}

// A folder link while the object lives (made by Wine's host under Wine).
struct FolderLink {
    FolderLink(const std::wstring& link, const std::wstring& target) : path(link)
    {
        made = MakeFolderLinkTo(link, target);
    }
    ~FolderLink()
    {
        if (made)
            RemoveFolderLink(path);
    }
    std::wstring path;
    bool made = false;
};

// Tree A with `entries` omit entries as users have them, without and with
// one folder link in it (to a small folder outside the tree, and to a leaf
// folder of the tree, whose shortcuts the page then shows twice).
bool MeasureLink(const std::wstring& base, const TreeShape& shape, int entries, int repetitions)
{
    const std::wstring tree = Join(base, L"tree_link");
    const std::wstring page = Join(base, L"page_link.htm");
    const std::wstring outside = Join(base, L"Link target");
    const TreeShape outsideShape = {"L", 2, 0, 1, 0.0};
    std::printf("A folder link among %s omit entries: %d shortcuts in %d folder(s)\n", Count(entries).c_str(),
                shape.Shortcuts(), shape.Folders() + 1);
    const double setUpStart = Now();
    if (!BuildTree(tree, shape) || !BuildTree(outside, outsideShape)) {
        std::printf("  FAILED to build the tree in %s\n", Narrow(tree).c_str());
        return false;
    }
    MakeOtherFolders(base);
    VSortedStringLinkedList none;
    none.flags.bits = VSortedStringLinkedList::Ascending;
    VSortedStringLinkedList list;
    FillOmitList(list, tree, base, entries);
    std::printf("  set up in %.1f s\n", Now() - setUpStart);

    std::unique_ptr<FolderLink> link;
    auto linkTo = [&](const std::wstring& name, const std::wstring& target) {
        return [&, name, target] {
            link.reset(new FolderLink(Join(tree, name), target));
            return link->made;
        };
    };
    auto unlink = [&] { link.reset(); };
    const std::string amount = Count(entries) + " entries";
    std::vector<OmitRun> runs(4);
    runs[0].label = "no entries, no link";
    runs[0].list = &none;
    runs[1].label = amount + ", no link";
    runs[2].label = amount + ", a link in the tree to a folder outside it";
    runs[2].before = linkTo(L"Linked outside", outside);
    runs[2].shortcuts = outsideShape.Shortcuts();
    runs[3].label = amount + ", a link in the tree to a leaf folder of it";
    runs[3].before = linkTo(L"Linked inside", Join(tree, LeafFolderPath(shape, 0)));
    runs[3].shortcuts = shape.shortcutsPerFolder;
    for (size_t i = 0; i < runs.size(); ++i) {
        runs[i].root = tree;
        runs[i].shortcuts += shape.Shortcuts();
        if (i > 0)
            runs[i].list = &list;
        if (i > 1) {
            runs[i].after = unlink;
            runs[i].against = 1;
            runs[i].targetRatio = 1.10;
        }
    }

    const bool ok = TimeOmitRuns(runs, page, repetitions);
    link.reset();
    DeleteFileW(page.c_str());
    if (!DeleteTree(tree) || !DeleteTree(outside)) {
        std::printf("  FAILED to delete the tree %s\n", Narrow(tree).c_str());
        return false;
    }
    return ok;
}

// The peak working set of this process (which should do nothing else)
// when it lists the tree (A, or C) once, leaving out `entries` folders as
// users have them, and the part of it above the working set the process
// started with (startMegabytes): the omit list, the listing, and then the
// page read back to be checked, as the other parts read theirs.
bool MeasurePeak(const std::wstring& base, const TreeShape& shape, int entries, double startMegabytes)
{
    const std::wstring tree = Join(base, L"tree_peak");
    const std::wstring page = Join(base, L"page_peak.htm");
    std::printf("Peak: %d shortcuts in %d folder(s), %s omit entries as users have them\n", shape.Shortcuts(),
                shape.Folders() + 1, Count(entries).c_str());
    if (!BuildTree(tree, shape)) {
        std::printf("  FAILED to build the tree in %s\n", Narrow(tree).c_str());
        return false;
    }
    MakeOtherFolders(base);
    bool ok = true;
    {
        const double withTree = PeakWorkingSetMegabytes();
        VSortedStringLinkedList list;
        FillOmitList(list, tree, base, entries);
        const double withList = PeakWorkingSetMegabytes();
        const double start = Now();
        const bool written = RunListing(tree, page, &list);
        const double time = Now() - start;
        const double listed = PeakWorkingSetMegabytes();
        uint64_t pageBytes = 0;
        if (!written || !CheckPage(page, shape.Shortcuts(), pageBytes)) {
            std::printf("  FAILED: the listing did not write a complete page %s\n", Narrow(page).c_str());
            ok = false;
        } else {
            const double checked = PeakWorkingSetMegabytes();
            std::printf("  working set at the start %.1f MB; peak with the tree made %.1f MB, with the omit list "
                        "%.1f MB, after the listing %.1f MB (%.1f ms), after the page check %.1f MB\n",
                        startMegabytes, withTree, withList, listed, time * 1000.0, checked);
            std::printf("Peak working set above the start: %.1f MB (the listing alone: %.1f MB)\n",
                        checked - startMegabytes, listed - startMegabytes);
        }
    }
    DeleteFileW(page.c_str());
    if (!DeleteTree(tree)) {
        std::printf("  FAILED to delete the tree %s\n", Narrow(tree).c_str());
        ok = false;
    }
    return ok;
}

// A count from the command line (digits only, at least 1); 0 when it is none.
int CountArgument(const char* text)
{
    if (text == nullptr || *text == 0 || std::strspn(text, "0123456789") != std::strlen(text) || std::strlen(text) > 9)
        return 0;
    return std::atoi(text);
}

}  // namespace

int main(int argc, char** argv)
{
    const double startMegabytes = WorkingSetMegabytes(false);
    enum class Mode { Full, Trees, Omit, Link, Keys, Peak } mode = Mode::Full;
    bool& smoke = smokeRun;
    int entries = 0;
    int copies = 0;
    bool large = false;
    bool usage = false;
    for (int i = 1; i < argc && !usage; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) {
            smoke = true;
        } else if (std::strcmp(argv[i], "--trees") == 0) {
            mode = Mode::Trees;
        } else if (std::strcmp(argv[i], "--large") == 0) {
            large = true;
        } else if (std::strcmp(argv[i], "--omit") == 0) {
            mode = Mode::Omit;
        } else if (std::strcmp(argv[i], "--link") == 0) {
            mode = Mode::Link;
            if (i + 1 < argc && CountArgument(argv[i + 1]) > 0)
                entries = CountArgument(argv[++i]);
        } else if (std::strcmp(argv[i], "--keys") == 0) {
            mode = Mode::Keys;
            if (i + 1 < argc && CountArgument(argv[i + 1]) > 0)
                copies = CountArgument(argv[++i]);
            if (i + 1 < argc && CountArgument(argv[i + 1]) > 0)
                entries = CountArgument(argv[++i]);
        } else if (std::strcmp(argv[i], "--peak") == 0) {
            mode = Mode::Peak;
            const bool none = i + 1 < argc && std::strcmp(argv[i + 1], "0") == 0;
            entries = i + 1 < argc ? CountArgument(argv[++i]) : 0;
            usage = entries == 0 && !none;
        } else {
            usage = true;
        }
    }
    if (usage || (smoke && mode != Mode::Full) || (large && mode != Mode::Peak)) {
        std::printf("usage: listing_bench [--smoke | --trees | --omit | --link [ENTRIES] | --keys [COPIES [ENTRIES]] | "
                    "--peak ENTRIES [--large]]\n");
        return 2;
    }

    const TreeShape* shapes = smoke ? kSmokeShapes : kFullShapes;
    const int repetitions = smoke                ? 1
                            : mode == Mode::Link ? kLinkRepetitions
                            : mode == Mode::Keys ? kKeysRepetitions
                                                 : kFullRepetitions;
    return MeasureInTempFolder(L"bg_listing_bench", [&](const std::wstring& base) {
        if (mode == Mode::Peak)
            return MeasurePeak(base, shapes[large ? kLargeShape : 0], entries, startMegabytes);
        std::printf("Folder listing benchmark%s: best of %d, in %s\n", smoke ? " (smoke run, targets not checked)" : "",
                    repetitions, Narrow(base).c_str());
        std::fflush(stdout);
        if (mode == Mode::Link)
            return MeasureLink(base, shapes[0], entries > 0 ? entries : kLinkEntries, repetitions);
        if (mode == Mode::Keys) {
            return MeasureSharedKeys(base, shapes[0], copies > 0 ? copies : kCopies,
                                     entries > 0 ? entries : kSharedNameEntries, repetitions);
        }
        bool ok = true;
        if (mode == Mode::Full || mode == Mode::Trees) {
            for (int i = 0; i < kShapes && ok; ++i) {
                ok = MeasureShape(base, shapes[i], repetitions, !smoke);
                std::fflush(stdout);
            }
            if (ok) {
                // Before the omit lists, which are the benchmark's own.
                const double peak = PeakWorkingSetMegabytes();
                std::printf("Peak working set: %.1f MB   target <= %.0f MB: %s\n", peak, kTargetPeakMegabytes,
                            Verdict(peak >= 0.0 && peak <= kTargetPeakMegabytes, smoke));
            }
        }
        if (ok && mode != Mode::Trees)
            ok = MeasureOmitShapes(base, shapes[0], smoke ? kSmokeShapeEntries : kShapeEntries, repetitions);
        if (ok && smoke) {
            ok = MeasureLink(base, shapes[0], kSmokeShapeEntries, repetitions);
            ok = ok && MeasureSharedKeys(base, shapes[0], kSmokeShapeEntries, kSmokeShapeEntries, repetitions);
            ok = ok && MeasurePeak(base, shapes[0], kSmokeShapeEntries, startMegabytes);
        }
        return ok;
    });
}
