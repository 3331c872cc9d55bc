// Times the two foundation services that the folder listing leans on for
// every entry: putting paths into a sorted list and reading shortcut-sized
// settings files. (The unit tests check only what these give, never how
// fast: a loaded machine would make a time limit there fail at random.)
//
//   foundation_bench.exe           the full run, best of three
//   foundation_bench.exe --smoke   small counts, one run; checks the results
//
// The exit code is non-zero only when a result is wrong or a file cannot be
// made, never for a missed target.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "ConfigurationFile.h"
#include "LinkedList.h"
#include "PairList.h"

namespace {

struct Sizes {
    int paths;  // one folder level of paths into one sorted list
    int reads;  // shortcut-sized files read one after another
    int repetitions;
};

constexpr Sizes kFull = {10000, 2000, 3};
constexpr Sizes kSmoke = {500, 50, 1};
// The limits the unit tests used to hold, on the 8-core build machine.
constexpr double kSortTargetSeconds = 1.5;
constexpr double kReadTargetSeconds = 10.0;

// Adds the paths in the given order; false when the list is not whole and
// ascending afterwards.
bool SortPaths(const std::vector<int>& numbers)
{
    VSortedStringLinkedList list;
    list.flags.bits = VSortedStringLinkedList::Ascending;
    for (int number : numbers) {
        const std::wstring text = L"C:\\Favorites\\Folder\\link " + std::to_wstring(100000 + number) + L".url";
        auto* item = new VLinkedListStringItem(text.c_str());
        if (!list.Add(item)) {
            delete item;
            return false;
        }
    }
    int count = 0;
    const wchar_t* previous = nullptr;
    for (VLinkedListItem* node = list.head; node != nullptr; node = node->next, ++count) {
        const wchar_t* text = static_cast<VLinkedListStringItem*>(node)->Buffer();
        if (previous != nullptr && std::wcscmp(previous, text) > 0)
            return false;
        previous = text;
    }
    return count == static_cast<int>(numbers.size());
}

// A shortcut-sized file in the temporary folder, removed again.
class ShortcutFile {
public:
    ShortcutFile()
    {
        wchar_t folder[MAX_PATH + 1];
        wchar_t name[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
        if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"bgb", 0, name) == 0)
            return;
        static const char kText[] =
            "[InternetShortcut]\r\nURL=http://example.com/page\r\nIconIndex=0\r\nIconFile=C:\\x.ico\r\n";
        HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return;
        DWORD written = 0;
        const bool ok = WriteFile(file, kText, sizeof kText - 1, &written, nullptr) && written == sizeof kText - 1;
        CloseHandle(file);
        if (ok)
            path = name;
        else
            DeleteFileW(name);
    }
    ~ShortcutFile()
    {
        if (!path.empty())
            DeleteFileW(path.c_str());
    }
    ShortcutFile(const ShortcutFile&) = delete;
    ShortcutFile& operator=(const ShortcutFile&) = delete;

    std::wstring path;  // empty when it could not be made
};

// Reads the file `reads` times; false when a read does not give its four pairs.
bool ReadShortcuts(const std::wstring& path, int reads)
{
    for (int i = 0; i < reads; ++i) {
        VCommandParameterPairList list;
        list.flags.bits = VSortedStringLinkedList::Ascending;
        VConfigurationFile reader;
        if (!reader.Load(&list, path.c_str()) || list.count != 4)
            return false;
    }
    return true;
}

bool smokeRun = false;

const char* Verdict(double seconds, double target)
{
    if (smokeRun)
        return "not checked (smoke run)";
    return seconds <= target ? "met" : "MISSED";
}

// Runs `work` `repetitions` times and answers the best time; ok becomes
// false when a run fails.
template <typename Work>
double Best(int repetitions, bool& ok, Work work)
{
    double best = 0.0;
    for (int run = 0; run < repetitions && ok; ++run) {
        const double start = Now();
        ok = work();
        const double elapsed = Now() - start;
        if (run == 0 || elapsed < best)
            best = elapsed;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") != 0) {
            std::printf("usage: foundation_bench [--smoke]\n");
            return 2;
        }
        smokeRun = true;
    }
    const Sizes sizes = smokeRun ? kSmoke : kFull;
    std::printf("Foundation benchmark%s: best of %d\n", smokeRun ? " (smoke run, targets not checked)" : "",
                sizes.repetitions);

    bool ok = true;
    std::vector<int> numbers(static_cast<size_t>(sizes.paths));
    for (int i = 0; i < sizes.paths; ++i)
        numbers[static_cast<size_t>(i)] = i;
    for (bool shuffled : {false, true}) {
        if (shuffled)
            std::shuffle(numbers.begin(), numbers.end(), std::mt19937(1));
        const double seconds = Best(sizes.repetitions, ok, [&] { return SortPaths(numbers); });
        if (!ok) {
            std::printf("FAILED: the sorted list lost or misplaced paths\n");
            break;
        }
        std::printf("%d paths into a sorted list (%s): %7.1f ms   target <= %.0f ms: %s\n", sizes.paths,
                    shuffled ? "shuffled" : "in order", seconds * 1000.0, kSortTargetSeconds * 1000.0,
                    Verdict(seconds, kSortTargetSeconds));
    }

    ShortcutFile shortcut;
    if (ok && shortcut.path.empty()) {
        std::printf("FAILED to make a file in the temporary folder\n");
        ok = false;
    }
    if (ok) {
        const double seconds = Best(sizes.repetitions, ok, [&] { return ReadShortcuts(shortcut.path, sizes.reads); });
        if (ok)
            std::printf("%d shortcut-sized files read:           %7.1f ms   target <= %.0f ms: %s\n", sizes.reads,
                        seconds * 1000.0, kReadTargetSeconds * 1000.0, Verdict(seconds, kReadTargetSeconds));
        else
            std::printf("FAILED: a read did not give the file's four pairs\n");
    }
    std::printf("%s\n", ok ? "Benchmark completed." : "Benchmark FAILED.");
    return ok ? 0 : 1;
}
