/*
 * Builds page-generator jobs with fixed inputs, runs them on the caller's thread and reads back
 * what they wrote, along with a few test aids: a locked file, resource bytes, folders differing
 * only in case, and a CreateFileW hook. RunJob constructs a Process from the options and replaces
 * its environment with FixedEnvironment's values before Run. It then reads the page from the job's
 * own copy of savePath, and PageText strips that page for searching. OpenedFiles patches the
 * CreateFileW import on construction, keeps the original in a file-scope pointer and clears one
 * static path list that every instance shares, so only the newest instance's paths are there to
 * read.
 */
#include "PageFixture.h"

#include <cwchar>

#include "HostFiles.h"
#include "ModuleResources.h"

LockedFile::LockedFile(const std::wstring& path)
{
    // Share mode 0 refuses every other open of the file, for writing or deleting alike, while the
    // handle lives; the read-only mark alone does not stop a process with administrator rights.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    // When the open fails, handle holds INVALID_HANDLE_VALUE, and Release and the destructor then
    // do nothing.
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
    // Reset so that a later Release or the destructor does not close the same handle twice.
    handle = INVALID_HANDLE_VALUE;
}

std::string ResourceBytes(const wchar_t* name)
{
    DWORD size = 0;
    // Type 23 is RT_HTML; the bytes are copied into the string, and a resource that is not found
    // gives an empty string.
    const void* bytes = LockModuleResource(MAKEINTRESOURCEW(23), name, &size);
    return bytes ? std::string(static_cast<const char*>(bytes), size) : std::string();
}

PageEnvironment FixedEnvironment()
{
    PageEnvironment environment;
    environment.fixedTime = true;
    // Zeroed first so that wMilliseconds is 0; wDayOfWeek 2 is Tuesday, counting from Sunday as 0.
    environment.time = SYSTEMTIME{};
    environment.time.wYear = 2010;
    environment.time.wMonth = 3;
    environment.time.wDayOfWeek = 2;
    environment.time.wDay = 2;
    environment.time.wHour = 14;
    environment.time.wMinute = 7;
    environment.time.wSecond = 9;
    environment.pixelsPerInch = 96;
    environment.fixedVersion = true;
    environment.productName = VString(L"Brambleleaf");
    environment.productVersion = VString(L"1.0.0");
    return environment;
}

void FixEnvironment(Process& job)
{
    job.environment = FixedEnvironment();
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
    // A negative lfHeight asks GDI for a character height of 13, not a cell height; the font
    // handle is attached to the options, and a Process makes its own copy.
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
    // Read through the job's copy of savePath; the result is empty when no page was written, and
    // pageWritten is filled only when a pointer is given.
    return ReadBytes(std::wstring(job.options.savePath.String()));
}

std::string PageText(const std::string& pageBytes)
{
    // A page shorter than three bytes fails the compare and is kept whole; a byte-order mark is
    // dropped only at the very start.
    std::string text = pageBytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? pageBytes.substr(3) : pageBytes;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly followed by LF is dropped, so "a\r\r\nb" becomes "a\r\nb"; a lone CR
        // stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

void KeepPageForChecks(const std::wstring& fileName, const std::string& pageBytes)
{
    const std::wstring folder = EnvironmentText(L"BG_PAGE_OUT");
    // An unset or empty BG_PAGE_OUT keeps nothing.
    if (folder.empty())
        return;
    // A failure because the folder already exists is ignored; WriteBytes then writes into it.
    CreateDirectoryW(folder.c_str(), nullptr);
    WriteBytes(folder + L"\\" + fileName, pageBytes);
}

bool MakeFoldersDifferingInCase(ScratchFolder& scratch, const std::wstring& relative)
{
    const std::wstring parent = scratch.Folder(relative);
    for (const wchar_t* name : {L"Case", L"CASE", L"case"}) {
        // Any one folder the host cannot make ends the attempt with false.
        if (!MakeHostFolders(parent, name))
            return false;
    }
    // The host's mkdir may still be at work when it is started again.
    const bool sideBySide = WaitFor([&] {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((parent + L"\\*").c_str(), &found);
        int folders = 0;
        // A parent that cannot be searched counts as a failed check.
        if (search == INVALID_HANDLE_VALUE)
            return false;
        do {
            if (_wcsicmp(found.cFileName, L"case") == 0)
                ++folders;
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return folders == 3;
    });
    if (!sideBySide)
        return false;
    scratch.Shortcut(relative + L"\\Case\\One.url", "http://example.com/one");
    scratch.Shortcut(relative + L"\\CASE\\Two.url", "http://example.com/two");
    scratch.Shortcut(relative + L"\\case\\Three.url", "http://example.com/three");
    return true;
}

namespace {
// Kept at file scope because Open is static and has no object through which to reach the real
// CreateFileW.
HANDLE(WINAPI* originalCreateFile)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) = nullptr;
}  // namespace

OpenedFiles::OpenedFiles() : patch("CreateFileW", reinterpret_cast<void*>(&Open))
{
    // Set before any patched call can arrive, since Open forwards through this pointer.
    originalCreateFile = reinterpret_cast<decltype(originalCreateFile)>(patch.Original());
    // The vector is static and shared by every OpenedFiles, so each new one starts the record
    // afresh.
    Paths().clear();
}

std::vector<std::wstring>& OpenedFiles::Paths()
{
    static std::vector<std::wstring> paths;
    return paths;
}

HANDLE WINAPI OpenedFiles::Open(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                DWORD disposition, DWORD flags, HANDLE model)
{
    // A null path is not recorded, since a wstring cannot be built from it, yet it is still passed
    // on so the call fails as it would unpatched.
    if (path != nullptr)
        Paths().emplace_back(path);
    return originalCreateFile(path, access, share, security, disposition, flags, model);
}
