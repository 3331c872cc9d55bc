#include "PageFixture.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ModuleResources.h"

namespace {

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
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(folder.c_str());
}

void MakeFolders(const std::wstring& path)
{
    for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(path.c_str(), nullptr);
}

}  // namespace

ScratchFolder::ScratchFolder()
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    static unsigned sequence = 0;
    for (;;) {
        wchar_t name[64];
        std::swprintf(name, 64, L"bg-gen-%lu-%u", GetCurrentProcessId(), ++sequence);
        root = std::wstring(temp) + name;
        if (CreateDirectoryW(root.c_str(), nullptr))
            break;
    }
}

ScratchFolder::~ScratchFolder()
{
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
    const size_t slash = path.rfind(L'\\');
    MakeFolders(path.substr(0, slash));
    WriteBytes(path, bytes);
    return path;
}

std::wstring ScratchFolder::Shortcut(const std::wstring& relative, const std::string& url)
{
    return File(relative, "[InternetShortcut]\r\nURL=" + url + "\r\n");
}

LockedFile::LockedFile(const std::wstring& path)
{
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    handle = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

LockedFile::~LockedFile()
{
    Release();
}

void LockedFile::Release()
{
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
}

bool FileExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string ReadBytes(const std::wstring& path)
{
    std::string bytes;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return bytes;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    std::fclose(file);
    return bytes;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes)
{
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

std::string ResourceBytes(const wchar_t* name)
{
    DWORD size = 0;
    const void* bytes = LockModuleResource(MAKEINTRESOURCEW(23), name, &size);
    return bytes ? std::string(static_cast<const char*>(bytes), size) : std::string();
}

void FixEnvironment(Process& job)
{
    job.environment.fixedTime = true;
    job.environment.time = SYSTEMTIME{};
    job.environment.time.wYear = 2010;
    job.environment.time.wMonth = 3;
    job.environment.time.wDayOfWeek = 2;
    job.environment.time.wDay = 2;
    job.environment.time.wHour = 14;
    job.environment.time.wMinute = 7;
    job.environment.time.wSecond = 9;
    job.environment.pixelsPerInch = 96;
    job.environment.fixedVersion = true;
    job.environment.productName = VString(L"Brambleleaf");
    job.environment.productVersion = VString(L"1.0.0");
}

PageOptions BasicOptions(const std::wstring& favPath, const std::wstring& savePath)
{
    PageOptions options;
    options.favPath = VString(favPath.c_str());
    options.savePath = VString(savePath.c_str());
    options.iconPath = VString(L"icons");
    options.animation = VString(L"None");
    options.incSubFolders = true;
    options.sortedOutput = true;
    options.foldersFirst = true;
    options.bkColour = RGB(255, 255, 255);
    options.textColour = RGB(0, 0, 0);
    options.linkColour = RGB(0, 0, 255);
    options.visitColour = RGB(128, 0, 128);
    options.activeColour = RGB(255, 0, 0);
    LOGFONTW logFont{};
    logFont.lfHeight = -13;
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    wcscpy(logFont.lfFaceName, L"Arial");
    options.font.Attach(CreateFontIndirectW(&logFont));
    return options;
}

std::string RunJob(const PageOptions& options, bool* pageWritten)
{
    Process job(options);
    FixEnvironment(job);
    job.Run();
    if (pageWritten)
        *pageWritten = job.PageWritten();
    return ReadBytes(std::wstring(job.savePath.String()));
}

std::string PageText(const std::string& pageBytes)
{
    std::string text = pageBytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? pageBytes.substr(3) : pageBytes;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

std::wstring TestSourceFolder()
{
#ifdef BG_TEST_SOURCE_DIR
    // The source folder is a host path; Wine shows the host's root as Z:.
    std::string unixPath = BG_TEST_SOURCE_DIR;
    if (unixPath.empty() || unixPath[0] != '/')
        return std::wstring();
    std::wstring path = L"Z:";
    for (char ch : unixPath)
        path += ch == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(ch));
    return path;
#else
    return std::wstring();
#endif
}

std::wstring PageOutputFolder()
{
    const wchar_t* folder = _wgetenv(L"BG_PAGE_OUT");
    return folder && *folder ? std::wstring(folder) : std::wstring();
}
