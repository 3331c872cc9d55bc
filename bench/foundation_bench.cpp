// Times the foundation services that the folder listing leans on for every
// entry, putting paths into a sorted list and reading shortcut-sized
// settings files, and reading large settings files as `-c` is given them:
// many distinct keys, and random bytes. (The unit tests check only what
// these give, never how fast: a loaded machine would make a time limit there
// fail at random.)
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
    int keys;   // distinct keys of one settings file
    size_t randomBytes;  // a settings file of random bytes
    int repetitions;
};

constexpr Sizes kFull = {10000, 2000, 100000, 50u << 20, 3};
constexpr Sizes kSmoke = {500, 50, 2000, 1u << 20, 1};
// The limits the unit tests used to hold, on the 8-core build machine.
constexpr double kSortTargetSeconds = 1.5;
constexpr double kReadTargetSeconds = 10.0;
// A large settings file is read in time linear in its size.
constexpr double kLargeFileTargetSeconds = 1.0;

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

// A file of the given bytes in the temporary folder, removed again.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& bytes)
    {
        wchar_t folder[MAX_PATH + 1];
        wchar_t name[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
        if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"bgb", 0, name) == 0)
            return;
        HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return;
        DWORD written = 0;
        const DWORD size = static_cast<DWORD>(bytes.size());
        const bool ok = WriteFile(file, bytes.data(), size, &written, nullptr) && written == size;
        CloseHandle(file);
        if (ok)
            path = name;
        else
            DeleteFileW(name);
    }
    ~TemporaryFile()
    {
        if (!path.empty())
            DeleteFileW(path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    std::wstring path;  // empty when it could not be made
};

constexpr char kShortcutText[] =
    "[InternetShortcut]\r\nURL=http://example.com/page\r\nIconIndex=0\r\nIconFile=C:\\x.ico\r\n";

// key<n>=value <n> for n from 0, in an order of its own.
std::string DistinctKeysText(int keys)
{
    std::string text;
    for (int i = 0; i < keys; ++i) {
        const std::string n = std::to_string((static_cast<long long>(i) * 7919) % keys);
        text += "key" + n + "=value " + n + "\r\n";
    }
    return text;
}

std::string RandomBytes(size_t count)
{
    std::mt19937 random(20261215);
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Reads the file into a list as the program reads a settings file,
// `repetitions` times, and answers the best time of the reading alone (the
// list goes afterwards, untimed); ok becomes false when nothing was read or
// the check on the pairs fails.
template <typename Check>
double BestSettingsRead(const std::wstring& path, int repetitions, bool& ok, Check check)
{
    double best = 0.0;
    for (int run = 0; run < repetitions && ok; ++run) {
        VCommandParameterPairList list;
        list.flags.bits = VSortedStringLinkedList::Ascending;
        VConfigurationFile reader;
        const double start = Now();
        const bool read = reader.Load(&list, path.c_str());
        const double elapsed = Now() - start;
        ok = read && check(list);
        if (run == 0 || elapsed < best)
            best = elapsed;
    }
    return best;
}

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

bool Made(const TemporaryFile& file)
{
    if (file.path.empty())
        std::printf("FAILED to make a file in the temporary folder\n");
    return !file.path.empty();
}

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

    TemporaryFile shortcut(kShortcutText);
    ok = ok && Made(shortcut);
    if (ok) {
        const double seconds = Best(sizes.repetitions, ok, [&] { return ReadShortcuts(shortcut.path, sizes.reads); });
        if (ok)
            std::printf("%d shortcut-sized files read:           %7.1f ms   target <= %.0f ms: %s\n", sizes.reads,
                        seconds * 1000.0, kReadTargetSeconds * 1000.0, Verdict(seconds, kReadTargetSeconds));
        else
            std::printf("FAILED: a read did not give the file's four pairs\n");
    }

    if (ok) {
        TemporaryFile keys(DistinctKeysText(sizes.keys));
        ok = Made(keys);
        const int last = sizes.keys - 1;
        const std::wstring lastKey = L"KEY" + std::to_wstring(last);
        const std::wstring lastValue = L"value " + std::to_wstring(last);
        const double seconds = !ok ? 0.0 : BestSettingsRead(keys.path, sizes.repetitions, ok, [&](const auto& list) {
            const VCommandParameterPair* pair = list.Find(lastKey.c_str());
            return list.count == sizes.keys && pair != nullptr && lastValue == pair->value.String();
        });
        if (ok)
            std::printf("a settings file of %d distinct keys read: %7.1f ms   target <= %.0f ms: %s\n", sizes.keys,
                        seconds * 1000.0, kLargeFileTargetSeconds * 1000.0,
                        Verdict(seconds, kLargeFileTargetSeconds));
        else if (!keys.path.empty())
            std::printf("FAILED: the settings file did not give every key with its value\n");
    }

    if (ok) {
        TemporaryFile junk(RandomBytes(sizes.randomBytes));
        ok = Made(junk);
        int pairs = 0;
        const double seconds = !ok ? 0.0 : BestSettingsRead(junk.path, sizes.repetitions, ok, [&](const auto& list) {
            pairs = list.count;
            return list.count > 0;
        });
        if (ok)
            std::printf("%zu MB of random bytes read (%d pairs):  %7.1f ms   target <= %.0f ms: %s\n",
                        sizes.randomBytes >> 20, pairs, seconds * 1000.0, kLargeFileTargetSeconds * 1000.0,
                        Verdict(seconds, kLargeFileTargetSeconds));
        else if (!junk.path.empty())
            std::printf("FAILED: the random bytes gave no pair\n");
    }
    std::printf("%s\n", ok ? "Benchmark completed." : "Benchmark FAILED.");
    return ok ? 0 : 1;
}
