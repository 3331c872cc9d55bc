// Measures the folder listing against the least any listing of the same tree
// must cost: walking the folders and reading every shortcut file with plain
// system calls. Builds its own tree of shortcuts in a temporary folder and
// removes it again.
//
//   listing_bench.exe           the full run: two tree sizes, best of three
//   listing_bench.exe --smoke   tiny trees, one run; checks only that the
//                               listing wrote a complete page
//
// The exit code is non-zero only when something failed (tree, walk, page),
// never for a missed target.

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "FolderLevel.h"
#include "HTMLStream.h"
#include "ListDir.h"
#include "PairList.h"
#include "VString.h"

namespace {

// Shortcuts sit in the leaf folders: topFolders x subFolders of them, or the
// top folders themselves when subFolders is 0, or the tree's own folder when
// topFolders is 0 as well.
struct TreeShape {
    const char* label;
    int topFolders;
    int subFolders;
    int shortcutsPerFolder;
    double targetRatio;

    int LeafFolders() const
    {
        if (topFolders == 0)
            return 1;
        return subFolders == 0 ? topFolders : topFolders * subFolders;
    }
    int Shortcuts() const { return LeafFolders() * shortcutsPerFolder; }
    int Folders() const { return topFolders + topFolders * subFolders; }
};

const TreeShape kFullShapes[] = {
    {"A", 50, 20, 20, 1.15},
    {"B", 0, 0, 10000, 1.3},
};
const TreeShape kSmokeShapes[] = {
    {"A", 5, 0, 10, 1.15},
    {"B", 0, 0, 50, 1.3},
};

constexpr double kTargetPeakMegabytes = 32.0;
constexpr int kFullRepetitions = 3;

std::string Narrow(const std::wstring& text)
{
    std::string result;
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size > 1) {
        result.resize(static_cast<size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &result[0], size, nullptr, nullptr);
        result.resize(static_cast<size_t>(size - 1));
    }
    return result;
}

std::wstring Join(const std::wstring& folder, const std::wstring& name)
{
    return folder + L"\\" + name;
}

bool EndsWithIgnoringCase(const wchar_t* text, const wchar_t* tail)
{
    const size_t textLength = std::wcslen(text);
    const size_t tailLength = std::wcslen(tail);
    return textLength >= tailLength && CompareStringOrdinal(text + textLength - tailLength, -1, tail, -1, TRUE) == CSTR_EQUAL;
}

bool IsDotEntry(const wchar_t* name)
{
    return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0;
}

// ---- the synthetic tree ----------------------------------------------------

// Names and contents vary the way a real Favorites folder does: optional
// [DEFAULT] sections, icon lines, query strings with "&", names with "&"
// and letters beyond ASCII.
const wchar_t* const kNameWords[] = {L"News", L"Tools & Tips", L"Reference", L"Shop", L"Blog & Caf\u00E9",
                                     L"Weather", L"Travel 'best'", L"Recipes", L"Music", L"Maps"};

std::wstring ShortcutName(int index)
{
    wchar_t name[128];
    std::swprintf(name, 128, L"Site %05d %ls.url", index,
                  kNameWords[static_cast<size_t>(index) % (sizeof kNameWords / sizeof kNameWords[0])]);
    return name;
}

std::string ShortcutContents(int index)
{
    char url[160];
    if (index % 5 == 3)
        std::snprintf(url, sizeof url, "http://www.example.org/path/page%d.html?id=%d&lang=en", index, index);
    else
        std::snprintf(url, sizeof url, "http://example.com/%d", index);

    std::string text;
    if (index % 4 == 1) {
        text += "[DEFAULT]\r\nBASEURL=";
        text += url;
        text += "\r\n";
    }
    text += "[InternetShortcut]\r\nURL=";
    text += url;
    text += "\r\n";
    if (index % 3 == 2)
        text += "IconIndex=0\r\nIconFile=http://example.com/favicon.ico\r\n";
    if (index % 7 == 4)
        text += "Modified=E0A3C1F2B5D9C801A6\r\nHotKey=0\r\n";
    return text;
}

bool WriteWholeFile(const std::wstring& path, const std::string& contents)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    const BOOL closed = CloseHandle(file);
    return ok && closed && written == contents.size();
}

bool FillFolder(const std::wstring& folder, int count, int& nextIndex)
{
    for (int i = 0; i < count; ++i, ++nextIndex) {
        if (!WriteWholeFile(Join(folder, ShortcutName(nextIndex)), ShortcutContents(nextIndex)))
            return false;
    }
    return true;
}

bool BuildTree(const std::wstring& root, const TreeShape& shape)
{
    if (!CreateDirectoryW(root.c_str(), nullptr))
        return false;
    int nextIndex = 0;
    if (shape.topFolders == 0)
        return FillFolder(root, shape.shortcutsPerFolder, nextIndex);
    for (int top = 0; top < shape.topFolders; ++top) {
        wchar_t name[64];
        std::swprintf(name, 64, L"Topic %02d", top);
        const std::wstring topFolder = Join(root, name);
        if (!CreateDirectoryW(topFolder.c_str(), nullptr))
            return false;
        if (shape.subFolders == 0) {
            if (!FillFolder(topFolder, shape.shortcutsPerFolder, nextIndex))
                return false;
            continue;
        }
        for (int sub = 0; sub < shape.subFolders; ++sub) {
            std::swprintf(name, 64, L"Section %02d", sub);
            const std::wstring subFolder = Join(topFolder, name);
            if (!CreateDirectoryW(subFolder.c_str(), nullptr) ||
                !FillFolder(subFolder, shape.shortcutsPerFolder, nextIndex))
                return false;
        }
    }
    return true;
}

// Deletes the folder and everything in it; true when all of it is gone.
bool DeleteTree(const std::wstring& folder)
{
    bool ok = true;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(Join(folder, L"*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (IsDotEntry(data.cFileName))
                continue;
            const std::wstring path = Join(folder, data.cFileName);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                ok = DeleteTree(path) && ok;
            } else {
                if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
                    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                ok = DeleteFileW(path.c_str()) && ok;
            }
        } while (FindNextFileW(search, &data));
        FindClose(search);
    }
    return RemoveDirectoryW(folder.c_str()) && ok;
}

// Removes the benchmark's folder however the run ends.
class TempFolder {
public:
    TempFolder()
    {
        wchar_t temp[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
        if (length == 0 || length > MAX_PATH)
            return;
        wchar_t name[96];
        std::swprintf(name, 96, L"bg_listing_bench_%lu_%llu", static_cast<unsigned long>(GetCurrentProcessId()),
                      static_cast<unsigned long long>(GetTickCount64()));
        std::wstring candidate = temp;
        if (!candidate.empty() && candidate.back() == L'\\')
            candidate.pop_back();
        candidate = Join(candidate, name);
        if (CreateDirectoryW(candidate.c_str(), nullptr))
            path = candidate;
    }
    ~TempFolder() { Remove(); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool Remove()
    {
        if (path.empty())
            return true;
        const bool ok = DeleteTree(path);
        path.clear();
        return ok;
    }

    std::wstring path;  // empty when it could not be made
};

// ---- the floor: the system calls any listing has to make ---------------------

struct FloorCount {
    uint64_t shortcuts = 0;
    uint64_t bytes = 0;
    bool ok = true;
};

void ReadWholeFile(const std::wstring& path, FloorCount& count)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        count.ok = false;
        return;
    }
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        count.bytes += got;
    CloseHandle(file);
    ++count.shortcuts;
}

void WalkFloor(const std::wstring& folder, FloorCount& count)
{
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(Join(folder, L"*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) {
        count.ok = false;
        return;
    }
    do {
        if (IsDotEntry(data.cFileName))
            continue;
        const std::wstring path = Join(folder, data.cFileName);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            WalkFloor(path, count);
        else if (EndsWithIgnoringCase(data.cFileName, L".url"))
            ReadWholeFile(path, count);
    } while (FindNextFileW(search, &data));
    FindClose(search);
}

// ---- the listing ------------------------------------------------------------

ListDirOptions BenchOptions()
{
    ListDirOptions options;
    options.foldersFirst = true;
    options.sortedOutput = true;
    options.incSubFolders = true;
    options.animation = VString(L"Folder");
    options.iconPath = VString(L"icons");
    options.incAltText = true;
    options.showFileName = true;
    options.showFileSize = true;
    options.showFileDate = true;
    options.showFileTime = true;
    return options;
}

// The listing of the tree into the page file, as the page generator drives
// it. True when the page was opened, written and closed without error.
bool RunListing(const std::wstring& treeFolder, const std::wstring& pagePath)
{
    ListDir listDir(BenchOptions());
    VCommandParameterPairList fileImages;
    VString rootPrefix(treeFolder.c_str());
    rootPrefix.AppendChar(L'\\');

    pageStream = new favOut(pagePath.c_str());
    const bool opened = pageStream->IsOpen();
    WriteFolderLevel(listDir, VString(treeFolder.c_str()), rootPrefix, fileImages, 0);
    const bool closed = pageStream->Close();
    delete pageStream;
    pageStream = nullptr;
    return opened && closed;
}

size_t CountOccurrences(const std::string& text, const char* piece)
{
    size_t count = 0;
    const size_t pieceLength = std::strlen(piece);
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + pieceLength))
        ++count;
    return count;
}

// The page must be complete: byte-order mark, one link item per shortcut,
// no read failures, and the top container closed at the very end.
bool CheckPage(const std::wstring& pagePath, int expectedShortcuts, uint64_t& pageBytes)
{
    HANDLE file = CreateFileW(pagePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("  page: cannot be opened\n");
        return false;
    }
    std::string text;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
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

double PeakWorkingSetMegabytes()
{
    PROCESS_MEMORY_COUNTERS counters;
    std::memset(&counters, 0, sizeof counters);
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1.0;
    return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

bool smokeRun = false;

// Smoke trees are too small for the targets to mean anything.
const char* Verdict(bool met)
{
    if (smokeRun)
        return "not checked (smoke run)";
    return met ? "met" : "MISSED";
}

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
                    Verdict(ratio <= shape.targetRatio));
        std::printf("  peak working set so far: %.1f MB\n", PeakWorkingSetMegabytes());
    }

    DeleteFileW(page.c_str());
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

    TempFolder base;
    if (base.path.empty()) {
        std::printf("FAILED to create a folder under the temporary path\n");
        return 1;
    }
    const int repetitions = smoke ? 1 : kFullRepetitions;
    std::printf("Folder listing benchmark%s: best of %d, in %s\n", smoke ? " (smoke run, targets not checked)" : "",
                repetitions, Narrow(base.path).c_str());
    std::fflush(stdout);

    bool ok = true;
    const TreeShape* shapes = smoke ? kSmokeShapes : kFullShapes;
    for (int i = 0; i < 2 && ok; ++i) {
        ok = MeasureShape(base.path, shapes[i], repetitions, !smoke);
        std::fflush(stdout);
    }

    if (ok) {
        const double peak = PeakWorkingSetMegabytes();
        std::printf("Peak working set: %.1f MB   target <= %.0f MB: %s\n", peak, kTargetPeakMegabytes,
                    Verdict(peak >= 0.0 && peak <= kTargetPeakMegabytes));
    }
    const std::wstring basePath = base.path;
    if (!base.Remove()) {
        std::printf("FAILED to delete %s\n", Narrow(basePath).c_str());
        ok = false;
    }
    std::printf("%s\n", ok ? "Benchmark completed." : "Benchmark FAILED.");
    return ok ? 0 : 1;
}
