// Times the foundation services that the folder listing leans on for every
// entry, putting paths into a sorted list and reading shortcut-sized
// settings files, and reading large settings files into a list that keeps
// every line: many distinct keys, and random bytes. Then how much memory the
// program's readers need for two large damaged files, a settings file of
// junk lines given to `-c` and a shortcut file of repeated address lines,
// and how long `-c` takes for two large files whose lines it keeps, distinct
// omitted folders and distinct file-type pictures, with what each line
// costs; each file is read in a process of its own (a process's peak
// working set only grows). (The unit tests check only what these give,
// never how fast or how much: a loaded machine would make a time limit
// there fail at random.)
//
//   foundation_bench.exe           the full run, best of three
//   foundation_bench.exe --smoke   small counts, one run; checks the results
//   foundation_bench.exe --peak settings|shortcut|omit|image FILE [--smoke]
//                                  one large file read (what the full run starts)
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
#include "BenchMemory.h"
#include "ConfigurationFile.h"
#include "LinkedList.h"
#include "ListItems.h"
#include "MainDialog.h"
#include "OmitFolders.h"
#include "PairList.h"
#include "StartUp.h"

namespace {

struct Sizes {
    int paths;  // one folder level of paths into one sorted list
    int reads;  // shortcut-sized files read one after another
    int keys;   // distinct keys of one settings file
    size_t randomBytes;  // a settings file of random bytes
    int repetitions;
    size_t junkSettingsBytes;  // a settings file of junk lines, read by the -c reader
    size_t damagedShortcutBytes;  // a shortcut file of repeated address lines
    size_t keptLinesBytes;  // settings files of distinct omit lines, and of distinct image lines
};

constexpr Sizes kFull = {10000, 2000, 100000, 50u << 20, 3, 200u << 20, 50u << 20, 200u << 20};
constexpr Sizes kSmoke = {500, 50, 2000, 1u << 20, 1, 2u << 20, 1u << 20, 2u << 20};
// The limits the unit tests used to hold, on the 8-core build machine.
constexpr double kSortTargetSeconds = 1.5;
constexpr double kReadTargetSeconds = 10.0;
// A large settings file is read in time linear in its size.
constexpr double kLargeFileTargetSeconds = 1.0;
// What reading one large damaged file may add to the peak working set.
constexpr double kDamagedFileTargetMegabytes = 64.0;
// How long -c may read a large file whose every line it keeps.
constexpr double kKeptLinesTargetSeconds = 60.0;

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
        HANDLE file = Create();
        if (file != INVALID_HANDLE_VALUE)
            Finish(file, Append(file, bytes));
    }
    // A file of `size` bytes or a little more, made of the lines `line`
    // gives for 0, 1, 2, ... and then `last`, written a megabyte at a time.
    template <typename Line>
    TemporaryFile(size_t size, Line line, const std::string& last)
    {
        HANDLE file = Create();
        if (file == INVALID_HANDLE_VALUE)
            return;
        std::string chunk;
        size_t total = 0;
        bool ok = true;
        for (long long n = 0; ok && total < size; ++n) {
            chunk += line(n);
            if (chunk.size() >= (1u << 20)) {
                ok = Append(file, chunk);
                total += chunk.size();
                chunk.clear();
            }
        }
        chunk += last;
        Finish(file, ok && Append(file, chunk));
    }
    ~TemporaryFile()
    {
        if (!path.empty())
            DeleteFileW(path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    std::wstring path;  // empty when it could not be made

private:
    // A new empty file, named in path (left empty when none can be made).
    HANDLE Create()
    {
        wchar_t folder[MAX_PATH + 1];
        wchar_t name[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
        if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"bgb", 0, name) == 0)
            return INVALID_HANDLE_VALUE;
        HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            DeleteFileW(name);
        else
            path = name;
        return file;
    }
    // Closes the file, and removes it again when it could not be written whole.
    void Finish(HANDLE file, bool written)
    {
        CloseHandle(file);
        if (!written) {
            DeleteFileW(path.c_str());
            path.clear();
        }
    }
    static bool Append(HANDLE file, const std::string& bytes)
    {
        DWORD written = 0;
        const DWORD size = static_cast<DWORD>(bytes.size());
        return WriteFile(file, bytes.data(), size, &written, nullptr) && written == size;
    }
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

// The junk settings file: distinct short keys, and every thousandth line a
// title; it ends with the title that counts and auto=true.
std::string JunkSettingsLine(long long n)
{
    if (n % 1000 == 999)
        return "title=t" + std::to_string(n) + "\r\n";
    return "k" + std::to_string(n) + "=b\r\n";
}
constexpr char kJunkSettingsEnd[] = "title=Last\r\nauto=true\r\n";

// The damaged shortcut: its address line again and again, the last one
// the address that counts.
std::string DamagedShortcutLine(long long n)
{
    return n == 0 ? "[InternetShortcut]\r\n" : "URL=" + std::to_string(n) + "\r\n";
}
constexpr char kDamagedShortcutEnd[] = "URL=http://example.com/last\r\n";

bool HasValue(const VCommandParameterPairList& pairs, const wchar_t* key, const wchar_t* value);
const char* Verdict(double seconds, double target);

// Distinct omitted folders, and distinct file-type pictures (image4 on),
// in an order of their own: a number's multiple by a prime, taken modulo a
// count beyond any file's lines.
constexpr long long kDistinctLines = 6000000;
std::string OmitLine(long long n)
{
    char line[64];
    std::snprintf(line, sizeof line, "omit=C:\\Favorites\\Links\\Folder %07lld\r\n", n * 7919 % kDistinctLines);
    return line;
}
std::string ImageLine(long long n)
{
    const long long number = n * 7919 % kDistinctLines;
    char line[64];
    std::snprintf(line, sizeof line, "image%lld=C:\\Pictures\\icon%07lld.gif\r\n", number + 4, number);
    return line;
}

// The entries of the omit pairs (their lines are joined by line feeds).
long long OmitEntries(const VCommandParameterPairList& pairs)
{
    long long entries = 0;
    for (const VLinkedListItem* node = pairs.head; node != nullptr; node = node->next) {
        const auto* pair = static_cast<const VCommandParameterPair*>(node);
        if (_wcsicmp(pair->String(), L"omit") != 0 || pair->value.IsEmpty())
            continue;
        ++entries;
        for (uint32_t i = 0; i < pair->value.GetLength(); ++i)
            entries += pair->value.CharAt(i) == L'\n';
    }
    return entries;
}

// In the process started for it: -c's reading of a file whose lines it
// keeps, its time and what each line cost; for the omit lines also what
// the omit list made from them adds.
bool ReadKeptLines(const std::wstring& kind, const std::wstring& path)
{
    const double before = PeakWorkingSetMegabytes();
    VCommandParameterPairList pairs;
    const double start = Now();
    ReadSettingsFile(path.c_str(), pairs);
    const double seconds = Now() - start;
    const double read = PeakWorkingSetMegabytes();
    long long lines = 0;
    if (kind == L"omit") {
        lines = OmitEntries(pairs);
    } else {
        for (const VLinkedListItem* node = pairs.head; node != nullptr; node = node->next)
            lines += _wcsnicmp(static_cast<const VLinkedListStringItem*>(node)->String(), L"image", 5) == 0;
    }
    const bool ok = HasValue(pairs, L"title", L"Last") && HasValue(pairs, L"auto", L"true") && lines > 0;
    if (!ok) {
        std::printf("  FAILED: the file did not give the values that count\n");
        return false;
    }
    const double megabyte = 1024.0 * 1024.0;
    std::printf("  read in %.2f s   target <= %.0f s: %s; %lld lines kept in %d pairs, %.1f MB more: %.0f bytes a line\n",
                seconds, kKeptLinesTargetSeconds, Verdict(seconds, kKeptLinesTargetSeconds), lines,
                static_cast<int>(pairs.count), read - before, (read - before) * megabyte / static_cast<double>(lines));
    if (kind != L"omit")
        return true;
    MainDialog window;
    const double applyStart = Now();
    const bool applied = window.ApplySettings(pairs);
    const double applySeconds = Now() - applyStart;
    const double listed = PeakWorkingSetMegabytes();
    if (!applied || omitFolders.count != lines) {
        std::printf("  FAILED: the omit list does not hold every line\n");
        return false;
    }
    std::printf("  the omit list made from them in %.2f s: %.1f MB more, %.0f bytes an entry\n", applySeconds,
                listed - read, (listed - read) * megabyte / static_cast<double>(lines));
    return true;
}

bool HasValue(const VCommandParameterPairList& pairs, const wchar_t* key, const wchar_t* value)
{
    const VCommandParameterPair* pair = pairs.Find(key);
    return pair != nullptr && std::wcscmp(pair->value.String(), value) == 0;
}

// In the process started for it: reads one large file as the program reads
// it and says what that added to the process's peak working set.
bool ReadLargeFile(const std::wstring& kind, const std::wstring& path)
{
    const double before = PeakWorkingSetMegabytes();
    VCommandParameterPairList pairs;
    const double start = Now();
    bool ok = false;
    if (kind == L"settings") {
        ReadSettingsFile(path.c_str(), pairs);  // as start-up reads the file named after -c
        ok = HasValue(pairs, L"title", L"Last") && HasValue(pairs, L"auto", L"true");
    } else if (kind == L"shortcut") {
        ReadShortcutFile(path.c_str(), pairs);  // as the folder listing reads a .url file
        ok = HasValue(pairs, L"url", L"http://example.com/last");
    }
    const double seconds = Now() - start;
    const double after = PeakWorkingSetMegabytes();
    if (!ok) {
        std::printf("  FAILED: the file did not give the values that count\n");
        return false;
    }
    const double added = after - before;
    std::printf("  read in %.2f s, pairs kept: %d; peak working set %.1f MB before, %.1f MB after: %.1f MB more   "
                "target <= %.0f MB: %s\n",
                seconds, static_cast<int>(pairs.count), before, after, added, kDamagedFileTargetMegabytes,
                smokeRun ? "not checked (smoke run)" : (added <= kDamagedFileTargetMegabytes ? "met" : "MISSED"));
    return true;
}

// Reads the file in a process of its own (this program with --peak), whose
// report goes to this one's output; false when that process fails.
bool ReadInOwnProcess(const wchar_t* kind, const std::wstring& path)
{
    wchar_t self[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH)
        return false;
    std::wstring commandLine = L"\"" + std::wstring(self, length) + L"\" --peak " + kind + L" \"" + path + L"\"";
    if (smokeRun)
        commandLine += L" --smoke";
    STARTUPINFOW startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
            SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    std::fflush(stdout);
    PROCESS_INFORMATION process;
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        std::printf("  FAILED to start the reading process (error %lu)\n", static_cast<unsigned long>(GetLastError()));
        return false;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status == 0;
}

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

int main()
{
    const std::vector<std::wstring> arguments = SystemArguments();
    std::wstring peakKind;
    std::wstring peakFile;
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == L"--smoke") {
            smokeRun = true;
        } else if (arguments[i] == L"--peak" && i + 2 < arguments.size()) {
            peakKind = arguments[++i];
            peakFile = arguments[++i];
        } else {
            std::printf("usage: foundation_bench [--smoke] [--peak settings|shortcut|omit|image FILE]\n");
            return 2;
        }
    }
    if (peakKind == L"omit" || peakKind == L"image")
        return ReadKeptLines(peakKind, peakFile) ? 0 : 1;
    if (!peakKind.empty())
        return ReadLargeFile(peakKind, peakFile) ? 0 : 1;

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

    const struct {
        const wchar_t* kind;
        const char* what;
        size_t bytes;
        std::string (*line)(long long);
        const char* end;
    } damaged[] = {
        {L"settings", "settings file of junk lines given to -c", sizes.junkSettingsBytes, JunkSettingsLine,
         kJunkSettingsEnd},
        {L"shortcut", "shortcut file of repeated address lines", sizes.damagedShortcutBytes, DamagedShortcutLine,
         kDamagedShortcutEnd},
        {L"omit", "settings file of distinct omit lines given to -c", sizes.keptLinesBytes, OmitLine,
         kJunkSettingsEnd},
        {L"image", "settings file of distinct image lines given to -c", sizes.keptLinesBytes, ImageLine,
         kJunkSettingsEnd},
    };
    for (const auto& d : damaged) {
        if (!ok)
            break;
        TemporaryFile file(d.bytes, d.line, d.end);
        ok = Made(file);
        if (ok) {
            std::printf("a %zu MB %s, in a process of its own:\n", d.bytes >> 20, d.what);
            ok = ReadInOwnProcess(d.kind, file.path);
        }
    }
    std::printf("%s\n", ok ? "Benchmark completed." : "Benchmark FAILED.");
    return ok ? 0 : 1;
}
