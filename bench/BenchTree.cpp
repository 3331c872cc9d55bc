/*
 * Builds, walks, scans and removes the benchmarks' synthetic shortcut trees and files with plain
 * Win32 calls. BuildTree numbers shortcuts with one running index across all leaf folders, so the
 * names and contents that ShortcutName and ShortcutContents derive from that index differ
 * throughout the tree. LeafFolderPath recomputes the path of a leaf in the same order BuildTree
 * creates them. TempFolder and MeasureInTempFolder give each run a fresh folder and delete it with
 * DeleteTree afterwards. WalkFloor and ScanFile read back what was written: the first counts
 * shortcut bytes, and the second counts texts in a file without holding all of it.
 */
#include "BenchTree.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

std::string Narrow(const std::wstring& text)
{
    std::string result;
    // The length -1 makes the size include the terminating null, which is dropped after
    // converting; "ab" gives size 3 and a result of 2 bytes. Empty text gives size 1, so the
    // result stays empty.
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

namespace {

bool EndsWithIgnoringCase(const wchar_t* text, const wchar_t* tail)
{
    const size_t textLength = std::wcslen(text);
    const size_t tailLength = std::wcslen(tail);
    // The ordinal comparison ignores case, so "Site.URL" ends with ".url".
    return textLength >= tailLength &&
           CompareStringOrdinal(text + textLength - tailLength, -1, tail, -1, TRUE) == CSTR_EQUAL;
}

bool IsDotEntry(const wchar_t* name)
{
    // The search also returns the "." and ".." entries, which must be skipped or the walk would
    // recurse into itself and its parent.
    return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0;
}

// Names and contents vary the way a real Favorites folder does: optional
// [DEFAULT] sections, icon lines, query strings with "&", names with "&"
// and letters beyond ASCII.
const wchar_t* const kNameWords[] = {L"News", L"Tools & Tips", L"Reference", L"Shop", L"Blog & Caf\u00E9",
                                     L"Weather", L"Travel 'best'", L"Recipes", L"Music", L"Maps"};

std::wstring ShortcutName(int index)
{
    wchar_t name[128];
    // The index is padded to five digits, and the word cycles through the ten entries of
    // kNameWords, so index 12 gives "Site 00012 Reference.url". Distinct indexes always give
    // distinct names.
    std::swprintf(name, 128, L"Site %05d %ls.url", index,
                  kNameWords[static_cast<size_t>(index) % (sizeof kNameWords / sizeof kNameWords[0])]);
    return name;
}

std::string ShortcutContents(int index)
{
    char url[160];
    // Each feature depends on its own remainder of the index. For example, 13 gets the long URL
    // with "&" (13 % 5 == 3) and a [DEFAULT] section (13 % 4 == 1), but no icon lines and no
    // Modified line.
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

bool FillFolder(const std::wstring& folder, int count, int& nextIndex)
{
    // nextIndex is shared across calls and keeps counting, so no two shortcuts in the tree get the
    // same index. The loop stops at the first write that fails.
    for (int i = 0; i < count; ++i, ++nextIndex) {
        if (!WriteWholeFile(Join(folder, ShortcutName(nextIndex)), ShortcutContents(nextIndex)))
            return false;
    }
    return true;
}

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
    // Bytes are summed until ReadFile gives none. A file that cannot be opened sets ok to false
    // and is not counted as a shortcut.
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        count.bytes += got;
    CloseHandle(file);
    ++count.shortcuts;
}

}  // namespace

bool WriteWholeFile(const std::wstring& path, const std::string& contents, bool replace)
{
    // Without replace, CREATE_NEW makes the call fail when the file already exists. The file is
    // opened without sharing for the single write.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, replace ? CREATE_ALWAYS : CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    const BOOL closed = CloseHandle(file);
    // Success needs the write, the close and a full byte count all to succeed.
    return ok && closed && written == contents.size();
}

bool BuildTree(const std::wstring& root, const TreeShape& shape)
{
    // The root must not already exist, or CreateDirectoryW fails. On any later failure the partly
    // built tree is left in place.
    if (!CreateDirectoryW(root.c_str(), nullptr))
        return false;
    int nextIndex = 0;
    if (shape.topFolders == 0)
        return FillFolder(root, shape.shortcutsPerFolder, nextIndex);
    // Leaves are filled top by top, each top's sections in order. With 3 sub folders and 10
    // shortcuts per folder, "Topic 01\Section 02" is leaf 5 and holds indexes 50 to 59.
    for (int top = 0; top < shape.topFolders; ++top) {
        const std::wstring topFolder = Join(root, TopFolderName(top));
        if (!CreateDirectoryW(topFolder.c_str(), nullptr))
            return false;
        if (shape.subFolders == 0) {
            if (!FillFolder(topFolder, shape.shortcutsPerFolder, nextIndex))
                return false;
            continue;
        }
        for (int sub = 0; sub < shape.subFolders; ++sub) {
            const std::wstring subFolder = Join(topFolder, SubFolderName(sub));
            if (!CreateDirectoryW(subFolder.c_str(), nullptr) ||
                !FillFolder(subFolder, shape.shortcutsPerFolder, nextIndex))
                return false;
        }
    }
    return true;
}

std::wstring TopFolderName(int top)
{
    wchar_t name[64];
    // Two-digit padding keeps names sorting by number up to 99.
    std::swprintf(name, 64, L"Topic %02d", top);
    return name;
}

std::wstring SubFolderName(int sub)
{
    wchar_t name[64];
    std::swprintf(name, 64, L"Section %02d", sub);
    return name;
}

std::wstring LeafFolderPath(const TreeShape& shape, int leaf)
{
    if (shape.topFolders == 0)
        return std::wstring();
    if (shape.subFolders == 0)
        return TopFolderName(leaf);
    // The inverse of BuildTree's order: with 3 sub folders, leaf 5 is top 5 / 3 = 1 and section 5
    // % 3 = 2. The path is relative to the tree's folder.
    return Join(TopFolderName(leaf / shape.subFolders), SubFolderName(leaf % shape.subFolders));
}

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
                // The recursion and the delete are written before "&& ok" so they still run after
                // an earlier failure; the walk removes as much as it can.
                ok = DeleteTree(path) && ok;
            } else {
                if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
                    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                ok = DeleteFileW(path.c_str()) && ok;
            }
        } while (FindNextFileW(search, &data));
        FindClose(search);
    }
    // The folder can only be removed once it is empty, so this comes after its contents.
    return RemoveDirectoryW(folder.c_str()) && ok;
}

TempFolder::TempFolder(const wchar_t* tag)
{
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    // A returned length above MAX_PATH is the size the buffer would have needed, so the temporary
    // path did not fit.
    if (length == 0 || length > MAX_PATH)
        return;
    wchar_t name[96];
    std::swprintf(name, 96, L"%ls_%lu_%llu", tag, static_cast<unsigned long>(GetCurrentProcessId()),
                  static_cast<unsigned long long>(GetTickCount64()));
    std::wstring candidate = temp;
    // The trailing backslash of the temporary path is dropped because Join adds one.
    if (!candidate.empty() && candidate.back() == L'\\')
        candidate.pop_back();
    candidate = Join(candidate, name);
    // path stays empty when the folder cannot be made, for example when the name already exists.
    if (CreateDirectoryW(candidate.c_str(), nullptr))
        path = candidate;
}

bool TempFolder::Remove()
{
    if (path.empty())
        return true;
    const bool ok = DeleteTree(path);
    // path is cleared so that the destructor's call to Remove does nothing and returns true.
    path.clear();
    return ok;
}

int MeasureInTempFolder(const wchar_t* tag, const std::function<bool(const std::wstring& folder)>& measure)
{
    TempFolder base(tag);
    if (base.path.empty()) {
        std::printf("FAILED to create a folder under the temporary path\n");
        return 1;
    }
    bool ok = measure(base.path);
    // The path is copied first because Remove clears base.path, and the failure message still
    // needs it.
    const std::wstring basePath = base.path;
    if (!base.Remove()) {
        std::printf("FAILED to delete %s\n", Narrow(basePath).c_str());
        ok = false;
    }
    std::printf("%s\n", ok ? "Benchmark completed." : "Benchmark FAILED.");
    return ok ? 0 : 1;
}

const char* Verdict(bool met, bool smokeRun)
{
    if (smokeRun)
        return "not checked (smoke run)";
    return met ? "met" : "MISSED";
}

void WalkFloor(const std::wstring& folder, FloorCount& count)
{
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(Join(folder, L"*").c_str(), &data);
    // A folder that cannot be listed sets ok to false; the walk of the other folders goes on.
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

bool ReadFileBytes(const std::wstring& path, std::string& bytes)
{
    bytes.clear();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char buffer[65536];
    DWORD got = 0;
    // The file is read in 64 KB pieces until ReadFile gives no bytes.
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return true;
}

bool ScanFile(const std::wstring& path, const std::vector<const char*>& texts, FileScan& scan)
{
    // scan is reset and holds one zero count per text, so a file that fails to open reports zeros.
    scan = FileScan();
    scan.counts.assign(texts.size(), 0);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // The window keeps at least as many bytes as the longest text, so an occurrence split across
    // two pieces is still whole in the window.
    size_t carry = FileScan::kEdge;
    for (const char* text : texts)
        carry = std::max(carry, std::strlen(text));
    // The end of the piece before (a text may begin there), then this piece.
    std::string window;
    std::vector<char> piece(65536);
    DWORD got = 0;
    while (ReadFile(file, piece.data(), static_cast<DWORD>(piece.size()), &got, nullptr) && got > 0) {
        const size_t carried = window.size();
        window.append(piece.data(), got);
        // The first window has nothing carried over, so head is the file's first kEdge bytes, or
        // fewer when the first piece is shorter.
        if (scan.size == 0)
            scan.head = window.substr(0, FileScan::kEdge);
        scan.size += got;
        // Each occurrence counted in the window where it ends.
        for (size_t i = 0; i < texts.size(); ++i) {
            const size_t length = std::strlen(texts[i]);
            for (size_t at = window.find(texts[i]); at != std::string::npos; at = window.find(texts[i], at + length)) {
                // Only occurrences that end in the new bytes are counted; those lying wholly in
                // the carried bytes were counted with the piece before.
                if (at + length > carried)
                    ++scan.counts[i];
            }
        }
        // Only the last carry bytes are kept for the next piece.
        if (window.size() > carry)
            window.erase(0, window.size() - carry);
    }
    CloseHandle(file);
    // Since carry is at least kEdge, the window's last kEdge bytes are the file's last bytes, or
    // the whole file when it is shorter.
    scan.tail = window.size() > FileScan::kEdge ? window.substr(window.size() - FileScan::kEdge) : window;
    return true;
}

bool EndsWith(const std::string& text, const char* end)
{
    const size_t length = std::strlen(end);
    // The comparison is byte-exact and case-sensitive; an empty end always matches.
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}
