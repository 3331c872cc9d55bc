// What the tests need of the file system that Windows' own functions make
// but Wine 8's do not: folder links and drive letters. Under Wine they are
// made on the host (a symbolic link, a link in the prefix's dosdevices
// folder) with the host's ln and rm, which a Windows program may start.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Makes the folder link a junction (Windows) or a host symbolic link (Wine)
// to the existing folder target. False when this system can make neither.
bool MakeFolderLinkTo(const std::wstring& link, const std::wstring& target);
// Makes the file link a symbolic link to the existing file target (a host
// one under Wine). False when this system can make none.
bool MakeFileLinkTo(const std::wstring& link, const std::wstring& target);
// Removes such a link, never the folder it leads to.
void RemoveFolderLink(const std::wstring& link);

// Deep trees are made and removed faster by the host than through Wine,
// which looks up every folder of a long path on each call (Wine only; false
// elsewhere). Makes folder + "\" + relative with all its parents:
bool MakeHostFolders(const std::wstring& folder, const std::wstring& relative);
// Removes the folder with everything below it:
bool RemoveHostTree(const std::wstring& folder);
// The same when the object goes (the scratch folder's own removal would
// take Wine many seconds on a deep tree).
struct HostTreeRemoval {
    std::wstring folder;
    ~HostTreeRemoval() { RemoveHostTree(folder); }
};

// A folder that its parent's listing shows but that cannot itself be
// searched, while the object lives: under Wine a host folder whose name
// Windows does not allow ("?"), which Wine lists but cannot open. Made and
// removed with the host's mkdir and rmdir.
class UnlistableFolder {
public:
    UnlistableFolder(const std::wstring& parent, const std::string& name = "cannot?list");
    ~UnlistableFolder();
    UnlistableFolder(const UnlistableFolder&) = delete;
    UnlistableFolder& operator=(const UnlistableFolder&) = delete;

    // Its path as the parent's listing shows it; empty when this system
    // cannot make such a folder.
    const std::wstring& Path() const { return path; }

private:
    std::wstring parent;
    std::wstring name;
    std::wstring path;
    std::string hostPath;
};

// A drive letter for a folder while the object lives (as "subst" makes
// one): a free letter, mapped with DefineDosDeviceW or, under Wine, with a
// link in the prefix's dosdevices folder. Test programs running side by
// side share the letters (one prefix, one logon session): a letter is
// taken only under a lock named after it, which the object holds while it
// lives.
class MappedDrive {
public:
    explicit MappedDrive(const std::wstring& folder);
    ~MappedDrive();
    MappedDrive(const MappedDrive&) = delete;
    MappedDrive& operator=(const MappedDrive&) = delete;

    // "Q:" (no "\"); empty when no drive could be made.
    const std::wstring& Letter() const { return letter; }

private:
    bool MapSystemDrive(const wchar_t* candidate, const std::wstring& folder);
    bool MapWineDrive(const wchar_t* candidate, const std::wstring& folder);
    bool Shows(const std::wstring& folder) const;
    std::wstring letter;
    std::string hostLink;  // the dosdevices link under Wine
    HANDLE lock = nullptr;  // the letter's lock (a named mutex, held by existing)
};

// A drive letter that no drive has, kept so while the object lives: it is
// taken under the same lock as a MappedDrive's, so no other test program
// maps it meanwhile.
class FreeDriveLetter {
public:
    FreeDriveLetter();
    ~FreeDriveLetter();
    FreeDriveLetter(const FreeDriveLetter&) = delete;
    FreeDriveLetter& operator=(const FreeDriveLetter&) = delete;

    // "Q:" (no "\"); empty when every letter from M: to Y: is taken.
    const std::wstring& Letter() const { return letter; }

private:
    std::wstring letter;
    HANDLE lock = nullptr;
};

// A network share for a folder while the object lives: under Wine a link in
// the prefix's dosdevices\unc folder, which Wine reads as \\server\share.
// Each object has a server of its own (named after the process and a
// sequence number), so no other share's removal can take its server away.
// None is made elsewhere.
class MappedShare {
public:
    explicit MappedShare(const std::wstring& folder);
    ~MappedShare();
    MappedShare(const MappedShare&) = delete;
    MappedShare& operator=(const MappedShare&) = delete;

    // "\\server\share" (no "\" after it); empty when no share could be made.
    const std::wstring& Path() const { return path; }

private:
    std::wstring path;
    std::string hostServer;  // the server's folder, holding the share's link, under Wine
};

// Polls the condition for up to five seconds.
bool WaitFor(const std::function<bool()>& condition);
