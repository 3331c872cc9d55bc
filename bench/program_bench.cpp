// Measures the whole program in a batch run (brambleleaf.exe -c settings,
// from process start to exit) against the floor of the same run: starting
// and ending a trivial program, plus walking the tree and reading every
// shortcut with plain system calls, and (the fair floor) writing the files
// the run wrote, the page and its pictures, with the same bytes, one
// WriteFile each. The listing alone, in this process, is timed too, to tell
// the program's own costs from the listing's.
//
//   program_bench.exe                  tree A (20,000 shortcuts in 1,000
//                                      folders), best of five
//   program_bench.exe --smoke          a tiny tree, one run; checks only
//                                      that the program wrote the page
//   program_bench.exe --program PATH   measures that brambleleaf.exe
//
// The program is the one this build made, unless --program names another.
// It needs a display, as under the test scripts. The exit code is non-zero
// only when something failed (tree, program, page), never for a missed
// target.

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "BenchListing.h"
#include "BenchTree.h"

namespace {

const TreeShape kFullShape = {"A", 50, 20, 20, 1.3};
const TreeShape kSmokeShape = {"A", 3, 2, 4, 1.3};
// Against the floor that writes the run's files too: what is left is the
// program's own overhead.
constexpr double kFairTargetRatio = 1.1;
constexpr int kFullRepetitions = 5;
// A batch run of the full tree takes seconds; this is a hang (for example
// an error message that waits for a user).
constexpr DWORD kFullRunLimitMilliseconds = 300000;
constexpr DWORD kSmokeRunLimitMilliseconds = 60000;

bool smokeRun = false;

// The folder of this program, without its last "\".
std::wstring OwnFolder()
{
    wchar_t path[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH)
        return std::wstring();
    std::wstring folder(path, length);
    return folder.substr(0, folder.rfind(L'\\'));
}

// The program this build made, as Wine shows its host path (under Z:).
std::wstring BuiltProgram()
{
    std::wstring path = L"Z:";
    for (const char* c = BG_PROGRAM; *c != 0; ++c)
        path += *c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*c));
    return path;
}

// Starts the command line and waits for its end. False when it could not
// be started or did not end in time (it is then ended).
bool RunProcess(std::wstring commandLine, DWORD& exitCode, double& seconds)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const double start = Now();
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::printf("  FAILED to start %s (error %lu)\n", Narrow(commandLine).c_str(),
                    static_cast<unsigned long>(GetLastError()));
        return false;
    }
    const DWORD limit = smokeRun ? kSmokeRunLimitMilliseconds : kFullRunLimitMilliseconds;
    const bool ended = WaitForSingleObject(process.hProcess, limit) == WAIT_OBJECT_0;
    seconds = Now() - start;
    if (!ended) {
        std::printf("  FAILED: %s did not end within %lu s\n", Narrow(commandLine).c_str(),
                    static_cast<unsigned long>(limit / 1000));
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 10000);
    }
    exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ended;
}

std::wstring Quoted(const std::wstring& path)
{
    return L"\"" + path + L"\"";
}

// UTF-16 with its byte-order mark: whatever letters the temporary path holds.
bool WriteSettingsFile(const std::wstring& path, const std::wstring& text)
{
    std::string bytes = "\xFF\xFE";
    for (wchar_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>((unit >> 8) & 0xFF);
    }
    return WriteWholeFile(path, bytes, true);
}

// The whole page: one link item per shortcut, no read failures, and the
// document closed.
bool CheckPage(const std::wstring& pagePath, int expectedShortcuts)
{
    FileScan page;
    if (!ScanFile(pagePath, {"id=\"item", "Read Failed", "</html>"}, page)) {
        std::printf("  page: not written\n");
        return false;
    }
    const size_t items = page.counts[0];
    const size_t readFailures = page.counts[1];
    const bool ended = page.counts[2] > 0;
    const bool ok = items == static_cast<size_t>(expectedShortcuts) && readFailures == 0 && ended;
    if (!ok) {
        std::printf("  page: %llu link items (expected %d), %llu read failures, document %s\n",
                    static_cast<unsigned long long>(items), expectedShortcuts,
                    static_cast<unsigned long long>(readFailures), ended ? "closed" : "NOT closed");
    }
    return ok;
}

// A file the run wrote: its path below the page's folder and its bytes.
struct WrittenFile {
    std::wstring below;
    std::string bytes;
};

// Every file in the folder and below it, as the run left it. False when a
// file cannot be read.
bool ReadWrittenFiles(const std::wstring& folder, const std::wstring& below, std::vector<WrittenFile>& files)
{
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(Join(folder, L"*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const std::wstring nameBelow = below.empty() ? name : Join(below, name);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ok = ReadWrittenFiles(Join(folder, name), nameBelow, files) && ok;
            continue;
        }
        files.push_back(WrittenFile{nameBelow, std::string()});
        ok = ReadFileBytes(Join(folder, name), files.back().bytes) && ok;
    } while (FindNextFileW(search, &data));
    FindClose(search);
    return ok;
}

// The folders the files lie in, below the floor's own folder, so that the
// timed writes find them made, as the program's later runs find theirs.
bool MakeFloorFolders(const std::wstring& folder, const std::vector<WrittenFile>& files)
{
    for (const WrittenFile& file : files) {
        for (size_t slash = file.below.find(L'\\'); slash != std::wstring::npos;
             slash = file.below.find(L'\\', slash + 1)) {
            const std::wstring path = Join(folder, file.below.substr(0, slash));
            if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
                return false;
        }
    }
    return true;
}

// What the least program pays to put the same files in place: each
// created (or replaced) and written at once.
bool WriteFloorFiles(const std::wstring& folder, const std::vector<WrittenFile>& files)
{
    for (const WrittenFile& file : files) {
        if (!WriteWholeFile(Join(folder, file.below), file.bytes, true))
            return false;
    }
    return true;
}

uint64_t TotalBytes(const std::vector<WrittenFile>& files)
{
    uint64_t total = 0;
    for (const WrittenFile& file : files)
        total += file.bytes.size();
    return total;
}

// The best time of each part over the rounds.
struct Best {
    double start = 0.0;    // trivial program, start to exit
    double floor = 0.0;    // walk and read
    double write = 0.0;    // the run's files written again
    double listing = 0.0;  // the listing alone, in this process
    double program = 0.0;  // brambleleaf.exe -c, start to exit

    static void Keep(double& best, double value, int round) { best = round == 0 || value < best ? value : best; }
};

struct Run {
    std::wstring trivialCommand;
    std::wstring programCommand;
    std::wstring tree;
    std::wstring page;
    std::wstring listingPage;
    std::wstring site;       // the page's folder, where the run writes
    std::wstring floorSite;  // where the floor writes the same files
    std::wstring pageBelow;  // the page's name in either
    int shortcuts;
    // What the last run wrote: the files' count and bytes.
    size_t files = 0;
    uint64_t bytes = 0;
};

// Writes the files of the program's last run again into the floor's folder:
// the page made anew (the program's is deleted before each run), the
// pictures replaced. False when they cannot be read or written; seconds:
// the writes alone.
bool WriteAsFloor(Run& run, double& seconds)
{
    std::vector<WrittenFile> files;
    if (!ReadWrittenFiles(run.site, std::wstring(), files) || !MakeFloorFolders(run.floorSite, files)) {
        std::printf("  FAILED to read the files of the run in %s\n", Narrow(run.site).c_str());
        return false;
    }
    DeleteFileW(Join(run.floorSite, run.pageBelow).c_str());
    const double start = Now();
    const bool written = WriteFloorFiles(run.floorSite, files);
    seconds = Now() - start;
    if (!written) {
        std::printf("  FAILED to write the floor's files in %s (error %lu)\n", Narrow(run.floorSite).c_str(),
                    static_cast<unsigned long>(GetLastError()));
        return false;
    }
    run.files = files.size();
    run.bytes = TotalBytes(files);
    return true;
}

// One round of all five; false when anything failed.
bool MeasureRound(Run& run, int round, Best& best)
{
    DWORD exitCode = 0;
    double trivial = 0.0;
    if (!RunProcess(run.trivialCommand, exitCode, trivial))
        return false;

    FloorCount count;
    double start = Now();
    WalkFloor(run.tree, count);
    const double floor = Now() - start;
    if (!count.ok || count.shortcuts != static_cast<uint64_t>(run.shortcuts)) {
        std::printf("  FAILED: the floor walk read %llu of %d shortcuts\n",
                    static_cast<unsigned long long>(count.shortcuts), run.shortcuts);
        return false;
    }

    start = Now();
    const bool listed = RunListing(run.tree, run.listingPage);
    const double listing = Now() - start;
    DeleteFileW(run.listingPage.c_str());

    DeleteFileW(run.page.c_str());
    double program = 0.0;
    if (!RunProcess(run.programCommand, exitCode, program))
        return false;
    if (exitCode != 0 || !listed || !CheckPage(run.page, run.shortcuts)) {
        std::printf("  FAILED: the program ended with status %lu%s\n", static_cast<unsigned long>(exitCode),
                    listed ? "" : "; the listing alone wrote no page");
        return false;
    }
    double write = 0.0;
    if (!WriteAsFloor(run, write))
        return false;

    std::printf("  run %d: trivial program %7.1f ms, floor walk %7.1f ms, floor write %6.1f ms, listing %7.1f ms, "
                "program %7.1f ms, ratios %.2f and %.2f\n",
                round + 1, trivial * 1000.0, floor * 1000.0, write * 1000.0, listing * 1000.0, program * 1000.0,
                program / (trivial + floor), program / (trivial + floor + write));
    std::fflush(stdout);
    Best::Keep(best.start, trivial, round);
    Best::Keep(best.floor, floor, round);
    Best::Keep(best.write, write, round);
    Best::Keep(best.listing, listing, round);
    Best::Keep(best.program, program, round);
    return true;
}

void PrintRatio(const char* against, double program, double floor, double target)
{
    const double ratio = floor > 0.0 ? program / floor : 0.0;
    std::printf("  ratio program / (%s) %.2f   target <= %.2f: %s\n", against, ratio, target,
                Verdict(ratio <= target, smokeRun));
}

void Report(const Run& run, const Best& best, double target)
{
    std::printf("  trivial program %9.1f ms   (CreateProcessW to exit)\n", best.start * 1000.0);
    std::printf("  floor walk      %9.1f ms   (FindFirstFileW walk, CreateFileW + ReadFile of every .url)\n",
                best.floor * 1000.0);
    std::printf("  floor write     %9.1f ms   (the run's %llu files, %.2f MB: CreateFileW + one WriteFile each)\n",
                best.write * 1000.0, static_cast<unsigned long long>(run.files),
                static_cast<double>(run.bytes) / (1024.0 * 1024.0));
    std::printf("  listing alone   %9.1f ms   (in this process, as the listing benchmark)\n",
                best.listing * 1000.0);
    std::printf("  program         %9.1f ms   (brambleleaf.exe -c, start to exit)\n", best.program * 1000.0);
    std::printf("  program beyond start and listing: %.1f ms\n",
                (best.program - best.start - best.listing) * 1000.0);
    PrintRatio("trivial program + floor walk", best.program, best.start + best.floor, target);
    PrintRatio("trivial program + floor walk + floor write", best.program, best.start + best.floor + best.write,
               kFairTargetRatio);
}

// Builds the tree and the settings file, measures, and checks every run.
bool Measure(const std::wstring& base, const std::wstring& programPath, int repetitions)
{
    const TreeShape& shape = smokeRun ? kSmokeShape : kFullShape;
    Run run;
    run.tree = Join(base, L"Favorites");
    run.site = Join(base, L"site");
    run.floorSite = Join(base, L"floor");
    run.pageBelow = L"index.htm";
    run.page = Join(run.site, run.pageBelow);
    run.listingPage = Join(base, L"listing.htm");
    run.shortcuts = shape.Shortcuts();
    const std::wstring settings = Join(base, L"batch.ini");
    run.trivialCommand = Quoted(Join(OwnFolder(), L"trivial_program.exe"));
    run.programCommand = Quoted(programPath) + L" -c " + settings;

    std::printf("%s: %d shortcuts in %d folder(s) (%d folder(s) in all)\n", shape.label, shape.Shortcuts(),
                shape.LeafFolders(), shape.Folders() + 1);
    if (!BuildTree(run.tree, shape) || !CreateDirectoryW(run.site.c_str(), nullptr) ||
        !CreateDirectoryW(run.floorSite.c_str(), nullptr) ||
        !WriteSettingsFile(settings, BatchSettingsText(run.tree, run.page))) {
        std::printf("  FAILED to make the tree and settings in %s (error %lu)\n", Narrow(base).c_str(),
                    static_cast<unsigned long>(GetLastError()));
        return false;
    }
    std::printf("  %s\n", Narrow(run.programCommand).c_str());

    // The first walk and starts fill the caches that the later ones find
    // full (and the first windowed program starts the system's desktop).
    FloorCount warm;
    WalkFloor(run.tree, warm);
    DWORD exitCode = 0;
    double ignored = 0.0;
    RunProcess(run.trivialCommand, exitCode, ignored);
    if (!smokeRun) {
        RunProcess(run.programCommand, exitCode, ignored);
        if (!WriteAsFloor(run, ignored))
            return false;
    }

    Best best;
    for (int round = 0; round < repetitions; ++round) {
        if (!MeasureRound(run, round, best))
            return false;
    }
    Report(run, best, shape.targetRatio);
    return true;
}

}  // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::wstring programPath = BuiltProgram();
    bool usage = argv == nullptr;
    for (int i = 1; i < argc && !usage; ++i) {
        if (std::wcscmp(argv[i], L"--smoke") == 0)
            smokeRun = true;
        else if (std::wcscmp(argv[i], L"--program") == 0 && i + 1 < argc)
            programPath = argv[++i];
        else
            usage = true;
    }
    LocalFree(argv);
    if (usage) {
        std::printf("usage: program_bench [--smoke] [--program PATH]\n");
        return 2;
    }

    const int repetitions = smokeRun ? 1 : kFullRepetitions;
    return MeasureInTempFolder(L"bg_program_bench", [&](const std::wstring& base) {
        std::printf("Whole-program benchmark%s: best of %d, in %s\n",
                    smokeRun ? " (smoke run, target not checked)" : "", repetitions, Narrow(base).c_str());
        std::fflush(stdout);
        return Measure(base, programPath, repetitions);
    });
}
