/*
 * Test helpers built on plain Win32 and C file calls. ScratchFolder keeps one root per object;
 * Folder, File and Shortcut build paths below it and make any missing parents, and the destructor
 * removes the whole tree through RemoveTree. The other helpers turn program state into values that
 * tests can compare: file bytes, sorted folder listings, list texts and pair lists. Failures that
 * leave a test without its setting up are reported through gtest and do not throw.
 */
#include "TestSupport.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "ConfigurationFile.h"
#include "LinkedList.h"
#include "PairList.h"

namespace {

void MakeFolders(const std::wstring& path)
{
    // The search starts at index 3 to skip the root of a drive path: "C:\a\b" makes "C:\a" first,
    // then "C:\a\b" below. Folders that already exist make CreateDirectoryW fail, which is
    // ignored.
    for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(path.c_str(), nullptr);
}

}  // namespace

// Leaves root empty when no folder could be made, so the destructor then removes nothing.
ScratchFolder::ScratchFolder(const wchar_t* tag, std::wstring parent)
{
    if (parent.empty()) {
        wchar_t temp[MAX_PATH + 1] = {};
        if (GetTempPathW(MAX_PATH + 1, temp) == 0) {
            ADD_FAILURE() << "no temporary folder";
            return;
        }
        parent = temp;
    }
    if (parent.back() != L'\\')
        parent += L'\\';
    // Shared by every ScratchFolder of the process, so two objects with the same tag never try the
    // same name; the process id in the name keeps test programs running side by side apart.
    static std::atomic<unsigned> sequence{0};
    // A name left over from an earlier run is skipped; any other failure ends the search.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::wstring candidate = parent + tag + L"-" + std::to_wstring(GetCurrentProcessId()) +
                                       L"-" + std::to_wstring(++sequence);
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            root = candidate;
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    ADD_FAILURE() << "could not make a scratch folder in " << Utf8(parent);
}

ScratchFolder::~ScratchFolder()
{
    // The tree is removed even when files in it are still open elsewhere; anything that cannot be
    // deleted is left behind silently.
    if (!root.empty())
        RemoveTree(root);
}

std::wstring ScratchFolder::Path(const std::wstring& relative) const
{
    return relative.empty() ? root : root + L"\\" + relative;
}

std::wstring ScratchFolder::Folder(const std::wstring& relative)
{
    const std::wstring path = Path(relative);
    MakeFolders(path);
    return path;
}

std::wstring ScratchFolder::File(const std::wstring& relative, const std::string& bytes)
{
    const std::wstring path = Path(relative);
    // Only the parent is made, so a relative "sub\a.txt" creates "sub" and then writes the file in
    // it.
    MakeFolders(path.substr(0, path.rfind(L'\\')));
    EXPECT_TRUE(WriteBytes(path, bytes)) << "could not write " << Utf8(path);
    return path;
}

std::wstring ScratchFolder::Shortcut(const std::wstring& relative, const std::string& url)
{
    return File(relative, "[InternetShortcut]\r\nURL=" + url + "\r\n");
}

void RemoveTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L"\\" + name;
            // Clearing the attributes first lets DeleteFileW and RemoveDirectoryW remove read-only
            // entries. The attributes tested below come from the search data, taken before this
            // change.
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            const DWORD attributes = found.dwFileAttributes;
            // A folder that is a reparse point is removed as an entry, never walked, so the tree
            // it points at is not emptied.
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
                RemoveTree(path);
            else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveDirectoryW(path.c_str());  // the link only, on Windows
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // Removed last, once it is empty; any entry that could not be deleted makes this
    // RemoveDirectoryW fail.
    SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(folder.c_str());
}

bool WriteBytes(const std::wstring& path, const std::string& bytes)
{
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closed even when the write came up short; true only when every byte was written and the
    // close succeeded.
    return std::fclose(file) == 0 && ok;
}

bool ReadBytes(const std::wstring& path, std::string& bytes)
{
    bytes.clear();
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return false;
    char buffer[4096];
    size_t got;
    // Reads in 4096-byte blocks until fread gives nothing more; an empty file gives true and no
    // bytes.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    std::fclose(file);
    return true;
}

std::string ReadBytes(const std::wstring& path)
{
    std::string bytes;
    ReadBytes(path, bytes);
    return bytes;
}

bool PathExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FileExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

namespace {

std::vector<std::wstring> NamesIn(const std::wstring& folder, bool folders)
{
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return found;
    do {
        const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const std::wstring name = data.cFileName;
        if (isFolder == folders && name != L"." && name != L"..")
            found.push_back(name);
    } while (FindNextFileW(search, &data));
    FindClose(search);
    // std::sort compares UTF-16 code units, so "B.txt" comes before "a.txt" and the order does not
    // follow case-blind Explorer sorting.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

std::vector<std::wstring> FilesIn(const std::wstring& folder)
{
    return NamesIn(folder, false);
}

std::vector<std::wstring> FoldersIn(const std::wstring& folder)
{
    return NamesIn(folder, true);
}

std::vector<std::wstring> TextsOf(const VSortedStringLinkedList& list)
{
    std::vector<std::wstring> texts;
    // Every node is treated as a VLinkedListStringItem, so the list must hold only string items.
    for (VLinkedListItem* node = list.head; node; node = node->next)
        texts.emplace_back(static_cast<VLinkedListStringItem*>(node)->String());
    return texts;
}

void SetTexts(VSortedStringLinkedList& list, const std::vector<std::wstring>& texts)
{
    list.DeleteAll();
    for (const std::wstring& text : texts) {
        auto* item = new VLinkedListStringItem(text.c_str());
        // The list keeps each item that Add accepts; one it refuses is deleted here, so no item is
        // leaked.
        if (!list.Add(item))
            delete item;
    }
}

bool SetLastWriteTime(const std::wstring& path, const FILETIME& time)
{
    // FILE_WRITE_ATTRIBUTES is enough for SetFileTime, and the sharing flags let the file be
    // opened while others hold it open. The null creation and access times are left unchanged.
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = SetFileTime(file, nullptr, nullptr, &time) != FALSE;
    CloseHandle(file);
    return ok;
}

bool FolderExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring ShortNameOf(const std::wstring& path)
{
    WIN32_FIND_DATAW found;
    // A search for the path itself, without a wildcard, answers the single entry;
    // cAlternateFileName is empty when the file system keeps no short name for it.
    HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return std::wstring();
    FindClose(search);
    return found.cAlternateFileName;
}

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    // The explicit length leaves the terminating zero out of both the measured size and the
    // result.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

std::wstring EnvironmentText(const wchar_t* name)
{
    // With no buffer the size answered includes the terminating zero: for "abc" it is 4.
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0)
        return std::wstring();
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, &value[0], size);
    // A successful second call answers the length without the zero (3 for "abc"). A length not
    // below size means the value grew between the calls, and the result is then "".
    value.resize(length < size ? length : 0);
    return value;
}

std::wstring ProgramPath()
{
    std::wstring path(MAX_PATH, L'\0');
    // A cut-off name answers the full buffer size, so the buffer doubles: 260, 520, 1040 and so on
    // up to 33280. The next size, 66560, ends the loop and gives "".
    while (path.size() <= 65536) {
        const DWORD units = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (units == 0)
            return std::wstring();
        if (units < path.size()) {
            path.resize(units);
            return path;
        }
        path.resize(path.size() * 2);  // cut off: try a larger buffer
    }
    return std::wstring();
}

std::wstring WinePathOfHostPath(const std::string& hostPath)
{
    if (hostPath.empty() || hostPath[0] != '/')
        return std::wstring();
    std::wstring path = L"Z:";
    for (char ch : hostPath)
        path += ch == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(ch));
    return path;
}

namespace {

// Each test program keeps its keys under a parent of its own: a parent
// shared by all could be deleted by one program (its last key gone) while
// another is creating its key below it.
std::wstring ProcessRegistryKeyPath()
{
    return L"Software\\BrambleleafTest-" + std::to_wstring(GetCurrentProcessId());
}

}  // namespace

std::wstring TestRegistryKeyPath(const wchar_t* name)
{
    return ProcessRegistryKeyPath() + L"\\" + name;
}

void DeleteTestRegistryKey(const std::wstring& path)
{
    // The key's own tree goes first, because the per-process parent can only be deleted once it is
    // empty.
    RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, ProcessRegistryKeyPath().c_str());  // fails while anything is left in it
}

const wchar_t* TestWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // An existing class of that name is reused as it stands, with its first procedure and
    // background. A failed RegisterClassExW still answers the name.
    if (GetClassInfoExW(instance, name, &wc))
        return name;
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
    return name;
}

std::ostream& operator<<(std::ostream& out, const PairText& pair)
{
    out << "[";
    for (wchar_t unit : pair.key + L"=" + pair.value) {
        if (unit >= 0x20 && unit < 0x7F)
            out << static_cast<char>(unit);
        else
            out << "\\u" << std::hex << static_cast<unsigned>(unit) << std::dec;
    }
    return out << (pair.isConstant ? " const]" : "]");
}

PairTexts PairTextsOf(const VCommandParameterPairList& list)
{
    PairTexts pairs;
    for (const VLinkedListItem* node = list.head; node != nullptr; node = node->next) {
        auto* pair = static_cast<const VCommandParameterPair*>(node);
        pairs.push_back({pair->String(), pair->value.String(), pair->isConstant});
    }
    // Compares the list's own count with the nodes actually walked, so a count out of step with
    // the links fails the test.
    EXPECT_EQ(list.count, static_cast<int32_t>(pairs.size()));
    return pairs;
}

void WhileLineBuffersAreTaken(const std::function<void()>& run)
{
    struct HoldingReader : VConfigurationFile {
        const std::function<void()>* run = nullptr;
        bool ran = false;
        // Runs the function from inside the first line callback, while the reading still holds its
        // line buffers, then answers false.
        bool OnLine(const wchar_t*, int, int) override
        {
            (*run)();
            ran = true;
            return false;
        }
    };
    HoldingReader reader;
    reader.run = &run;
    VCommandParameterPairList pairs;
    const char line[] = "held=1\r\n";
    // sizeof line counts the terminating zero, which is left out of the bytes read.
    reader.LoadBytes(&pairs, line, sizeof line - 1);
    EXPECT_TRUE(reader.ran) << "the holding reading read no line";
}

uint32_t Crc32(const void* bytes, size_t count, uint32_t crc)
{
    static uint32_t table[256];
    // table[1] is nonzero once the table is filled, so the table is built on the first call only.
    if (table[1] == 0) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    }
    const auto* data = static_cast<const unsigned char*>(bytes);
    // The value is inverted on the way in and again on the way out, so Crc32(b, nb, Crc32(a, na))
    // equals the CRC of a followed by b.
    crc = ~crc;
    for (size_t i = 0; i < count; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::wstring ToolTipText(HWND tip, HWND owner, HWND control)
{
    wchar_t text[256] = {};
    TTTOOLINFOW info{};
    // The version-1 size leaves out the newer fields, and the 256 passed as wParam matches the
    // buffer; text is answered up to its first zero.
    info.cbSize = TTTOOLINFOW_V1_SIZE;
    info.hwnd = owner;
    info.uId = reinterpret_cast<UINT_PTR>(control);
    info.lpszText = text;
    SendMessageW(tip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&info));
    return text;
}
