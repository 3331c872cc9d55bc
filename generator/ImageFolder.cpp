// After the page: the image folder and every file the page refers to.

#include <windows.h>

#include <cwchar>
#include <new>

#include "DirectoryEnumerator.h"
#include "FileUtils.h"
#include "PageSections.h"
#include "PairList.h"
#include "Path.h"
#include "ResourceExtractor.h"

namespace {

// The page file's folder, up to and including its last backslash; empty
// when the path has none.
VString OutputFolder(const VString& pagePath)
{
    const int32_t slash = pagePath.ReverseFindChar(L'\\');
    if (slash < 0)
        return VString();
    return pagePath.Left(static_cast<uint32_t>(slash) + 1);
}

// The folder that receives the pictures, ending with a backslash (empty: the
// current folder, for a page path without a folder).
VString ImageFolder(const VString& iconPath, const VString& savePath, const VString& outputFolder)
{
    VString folder = RootedImageFolder(iconPath.Buffer(), savePath.Buffer());
    if (!folder.IsEmpty())
        return folder;
    folder.Assign(outputFolder);
    folder.Append(iconPath.Buffer());
    if (!folder.IsEmpty() && folder.CharAt(folder.GetLength() - 1) != L'\\')
        folder.AppendChar(L'\\');
    return folder;
}

VString Join(const VString& folder, const wchar_t* fileName)
{
    VString path(folder);
    path.Append(fileName);
    return path;
}

bool EqualIgnoringCase(const wchar_t* first, const wchar_t* second)
{
    return CompareStringOrdinal(first, -1, second, -1, TRUE) == CSTR_EQUAL;
}

// The last name of a path in its canonical form (short names made long).
const wchar_t* LastName(const VString& canonical)
{
    const int32_t slash = canonical.ReverseFindChar(L'\\');
    return canonical.String() + (slash < 0 ? 0 : slash + 1);
}

// What became of the files, and the one way the run writes them: never
// onto a file of the user's (PictureNames::IsUsersFile), nor onto the page,
// whatever name, drive letter or link leads there. Every file is tried
// whatever became of the ones before. The page names them all, so the first
// one missing is reported with its folder.
class Outcome {
public:
    explicit Outcome(Process& job) : job(job)
    {
        job.picturesWritten = true;
        job.unwrittenFolder.Clear();
        job.pageNamedFile.Clear();
        job.streamPicture.Clear();
    }

    // The files of the pictures folder and of the page's, the page among
    // them, as they stand once the page is in place: a listing of each, where
    // a look-up per name would cost Wine a search of the folder for each
    // name not there, and would open the page.
    void ReadFolders(const VString& imageFolder, const VString& outputFolder)
    {
        picturesFolder = imageFolder;
        pictures.Read(imageFolder);
        const bool together = std::wcscmp(outputFolder.String(), imageFolder.String()) == 0;
        if (!together)
            besidePage.Read(outputFolder);
        const VString& page = job.options.savePath;
        (together ? pictures : besidePage).Find(VString(page.String() + page.ReverseFindChar(L'\\') + 1), pageIndex);
    }
    // Whether the listing found a file of that name in the pictures folder.
    bool Lists(const VString& fileName) const
    {
        uint64_t index = 0;
        return pictures.Find(fileName, index);
    }

    // A picture path that names a stream of a file is not used: no folder
    // is at fault, so the first such path is reported by itself.
    void NoteStream(const PictureNames& names)
    {
        if (names.Refused() == 0)
            return;
        job.picturesWritten = false;
        job.streamPicture = names.FirstRefused();
    }

    // False once memory ran short: a path may have come out short and name
    // another place, so nothing more is written (the file counts as
    // missing). False for a target that is a file of the user's (it counts
    // as missing), and for one that is the page itself (named like one of
    // the program's files or a picture), which would take the page's place:
    // the first such is reported by its name.
    bool MayWrite(const VString& folder, const VString& target, const VString& fileName)
    {
        if (ShortOfMemory()) {
            Note(false, folder);
            return false;
        }
        // What lies there now (index 0: a file without one).
        uint64_t index = 0;
        const bool there = (std::wcscmp(folder.String(), picturesFolder.String()) == 0 ? pictures : besidePage)
                               .Find(fileName, index);
        const wchar_t* page = job.options.savePath.Buffer();
        if (SamePath(target.Buffer(), page) ||
            (there && index != 0 && index == pageIndex && SameFileOnDisk(target.Buffer(), page))) {
            job.picturesWritten = false;
            if (job.pageNamedFile.IsEmpty())
                job.pageNamedFile = fileName;
            return false;
        }
        if (!there || !job.pictureNames.IsUsersFile(target, index))
            return true;
        Note(false, folder);
        return false;
    }

    void Note(bool written, const VString& folder)
    {
        if (written)
            return;
        job.picturesWritten = false;
        if (missingNoted)
            return;
        missingNoted = true;
        // Named as a user types a folder: no "\" after it, but on a drive root.
        job.unwrittenFolder = folder;
        const uint32_t length = job.unwrittenFolder.GetLength();
        if (length > 3 && job.unwrittenFolder.CharAt(length - 1) == L'\\')
            job.unwrittenFolder.SetCharAt(length - 1, 0);
    }

    bool ShortOfMemory() const { return FailedAllocations() != failuresAtStart; }

private:
    Process& job;
    bool missingNoted = false;
    const uint32_t failuresAtStart = FailedAllocations();
    VString picturesFolder;
    RunFolder pictures;
    RunFolder besidePage;
    uint64_t pageIndex = 0;
};

// Copies a user's picture, from the file its path was read as, under the
// name the page gives it; a picture without a name is not copied.
void CopyPicture(const UserPicture& picture, const VString& imageFolder, Outcome& outcome)
{
    // Not there when its name was looked up, or the page itself, or one
    // that could not be named: a copy would only look again.
    if (picture.missing) {
        outcome.Note(false, imageFolder);
        return;
    }
    const VString& name = picture.name;
    if (picture.source.IsEmpty() || name.IsEmpty())
        return;
    // Chosen from the pictures folder itself, by whatever path: in place
    // already, if it is still there.
    if (picture.inPlace) {
        outcome.Note(outcome.Lists(name), imageFolder);
        return;
    }
    const VString target = Join(imageFolder, name.Buffer());
    if (outcome.MayWrite(imageFolder, target, name))
        outcome.Note(CopyFileW(LongPathForm(picture.source.Buffer()).String(), target.Buffer(), FALSE) != FALSE,
                     imageFolder);
}

// Writes the program's file of that resource under the name the page
// gives it (none: no name was free).
void ExtractFile(VResourceToFileExtractor& extractor, const VString& folder, const VString& fileName,
                 const wchar_t* resource, Outcome& outcome)
{
    if (fileName.IsEmpty()) {
        outcome.Note(false, folder);
        return;
    }
    const VString target = Join(folder, fileName.Buffer());
    if (!outcome.MayWrite(folder, target, fileName))
        return;
    extractor.Extract(target.Buffer(), resource);
    const bool written = !extractor.path.IsEmpty();
    extractor.Detach();
    outcome.Note(written, folder);
}

// Every file of the page but the page, into the folders worked out from it.
void WriteFiles(Process& job, const VString& outputFolder, const VString& imageFolder, Outcome& outcome)
{
    if (!imageFolder.IsEmpty() && !IsDirectory(imageFolder.Buffer()))
        outcome.Note(!outcome.ShortOfMemory() && CreateDirectoryPath(imageFolder.Buffer(), false), imageFolder);
    outcome.ReadFolders(imageFolder, outputFolder);

    // Each under the name the page gives it: a picture of the user's named
    // like another picture of the run is not written over it.
    const PictureNames& names = job.pictureNames;
    outcome.NoteStream(names);
    CopyPicture(names.BackgroundPicture(), imageFolder, outcome);

    VResourceToFileExtractor extractor;
    if (IsMenuStyle(job.options.animation))
        ExtractFile(extractor, outputFolder, names.MenuScript(), kMenuScript, outcome);
    // The role pictures: the user's own one where chosen, else the standard one.
    for (size_t i = 0; i < kProgramPictureCount; ++i) {
        const ProgramPicture& picture = kProgramPictures[i];
        if (names.OwnPicture(picture.role))
            CopyPicture(names.RolePicture(picture.role), imageFolder, outcome);
        else if (names.Writes(i))
            ExtractFile(extractor, imageFolder, names.ProgramName(i), picture.file, outcome);
    }

    if (job.options.overrideImage) {
        for (VLinkedListItem* item = job.fileImages.head; item != nullptr; item = item->next) {
            if (const UserPicture* picture = names.PictureOf(*static_cast<const VCommandParameterPair*>(item)))
                CopyPicture(*picture, imageFolder, outcome);
        }
    }

    ExtractFile(extractor, imageFolder, names.Badge(), kBadgePicture, outcome);
}

}  // namespace

void WriteImageFolder(Process& job)
{
    Outcome outcome(job);
    // The page's folder read as the page's own writer read it: the page is
    // in place, so its path separates names by "/" too.
    job.options.savePath.ReplaceChar(L'/', L'\\');
    job.options.iconPath.ReplaceChar(L'/', L'\\');
    const VString outputFolder = OutputFolder(job.options.savePath);
    VString imageFolder = ImageFolder(job.options.iconPath, job.options.savePath, outputFolder);
    // The page is in place already: short of memory it stands without the
    // files not yet written.
    try {
        imageFolder = PicturesFolderAsRead(job);
        WriteFiles(job, outputFolder, imageFolder, outcome);
    } catch (const std::bad_alloc&) {
        outcome.Note(false, imageFolder);
    }
}

VString PicturesFolderAsRead(const Process& job)
{
    VString page(job.options.savePath);
    page.ReplaceChar(L'/', L'\\');
    VString icons(job.options.iconPath);
    icons.ReplaceChar(L'/', L'\\');
    // Read once, as the page's path was (a name the system would cut).
    return PathAsRead(ImageFolder(icons, page, OutputFolder(page)).Buffer());
}

VString PageFolderOf(const Process& job)
{
    VString page(job.options.savePath);
    page.ReplaceChar(L'/', L'\\');
    return OutputFolder(page);
}

VString PictureFolderOf(const Process& job)
{
    return PictureFolder(job.options.iconPath.Buffer(), job.options.savePath.Buffer());
}

VString PageNameBesidePictures(const Process& job)
{
    VString page(job.options.savePath);
    page.ReplaceChar(L'/', L'\\');
    VString icons(job.options.iconPath);
    icons.ReplaceChar(L'/', L'\\');
    const VString outputFolder = OutputFolder(page);
    const VString imageFolder = ImageFolder(icons, page, outputFolder);
    // Read as the run reads both (short names made long, "." and ".."
    // resolved); another spelling of the folder meets the page guard.
    const VString here(L".");
    const VString pictures = CanonicalPath((imageFolder.IsEmpty() ? here : imageFolder).Buffer());
    const VString pageFolder = CanonicalPath((outputFolder.IsEmpty() ? here : outputFolder).Buffer());
    if (!EqualIgnoringCase(pictures.String(), pageFolder.String()))
        return VString();
    return VString(LastName(CanonicalPath(page.Buffer())));
}
