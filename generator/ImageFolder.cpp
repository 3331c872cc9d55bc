// After the page: the image folder and every file the page refers to.

#include <windows.h>

#include "FileUtils.h"
#include "PageSections.h"
#include "PairList.h"
#include "Path.h"
#include "ResourceExtractor.h"

namespace {

// The file-type icons, in the order they are written.
const wchar_t* const kFileTypeIcons[] = {
    L"acrobat.gif", L"excel.gif", L"exe.gif", L"file.gif",  L"help.gif", L"image.gif", L"powerpoint.gif",
    L"project.gif", L"sound.gif", L"video.gif", L"web.gif", L"php.gif",  L"word.gif",  L"zip.gif",
};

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
VString ImageFolder(const Process& job, const VString& outputFolder)
{
    VString folder = RootedImageFolder(job.iconPath.Buffer(), job.savePath.Buffer());
    if (!folder.IsEmpty())
        return folder;
    folder.Assign(outputFolder);
    folder.Append(job.iconPath.Buffer());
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

// Copies a user's picture under its picture name; a picture without a name
// is not copied. False when a copy was due and failed.
bool CopyPicture(const VString& picturePath, const VString& imageFolder)
{
    const VString name = PictureName(picturePath.Buffer());
    if (picturePath.IsEmpty() || name.IsEmpty())
        return true;
    const VString target = Join(imageFolder, name.Buffer());
    // Chosen from the pictures folder itself: in place already, if it is there.
    if (SamePath(picturePath.Buffer(), target.Buffer())) {
        const DWORD attributes = GetFileAttributesW(target.Buffer());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }
    return CopyFileW(picturePath.Buffer(), target.Buffer(), FALSE) != FALSE;
}

bool ExtractFile(VResourceToFileExtractor& extractor, const VString& folder, const wchar_t* fileName)
{
    extractor.Extract(Join(folder, fileName).Buffer(), fileName);
    const bool written = !extractor.path.IsEmpty();
    extractor.Detach();
    return written;
}

}  // namespace

void WriteImageFolder(Process& job)
{
    job.savePath.ReplaceChar(L'/', L'\\');
    const VString outputFolder = OutputFolder(job.savePath);
    job.iconPath.ReplaceChar(L'/', L'\\');
    const VString imageFolder = ImageFolder(job, outputFolder);
    // Every file is tried whatever became of the ones before. The page names
    // them all, so the first one missing is reported with its folder.
    job.picturesWritten = true;
    job.unwrittenFolder.Clear();
    struct {
        Process& job;
        void Note(bool written, const VString& folder)
        {
            if (written || !job.picturesWritten)
                return;
            job.picturesWritten = false;
            // Named as a user types a folder: no "\" after it, but on a drive root.
            job.unwrittenFolder = folder;
            const uint32_t length = job.unwrittenFolder.GetLength();
            if (length > 3 && job.unwrittenFolder.CharAt(length - 1) == L'\\')
                job.unwrittenFolder.SetCharAt(length - 1, 0);
        }
    } outcome{job};

    if (!imageFolder.IsEmpty() && !IsDirectory(imageFolder.Buffer()))
        outcome.Note(CreateDirectoryPath(imageFolder.Buffer(), false), imageFolder);

    outcome.Note(CopyPicture(job.bgImage, imageFolder), imageFolder);

    VResourceToFileExtractor extractor;
    if (IsMenuStyle(job.animation))
        outcome.Note(ExtractFile(extractor, outputFolder, L"CascadeMenu.js"), outputFolder);
    if (job.includeAllFiles) {
        for (const wchar_t* icon : kFileTypeIcons)
            outcome.Note(ExtractFile(extractor, imageFolder, icon), imageFolder);
    }

    // Role pictures: the user's own one where chosen, else the standard one.
    struct Role {
        int image;  // index into images, -1: always the standard file
        const wchar_t* standardFile;
    };
    static const Role roles[] = {
        {-1, L"folder.gif"},  {3, L"url.gif"},          {-1, L"urlchg.gif"},
        {1, L"urlfldr.gif"},  {0, L"urlfldr.top.gif"}, {2, L"urlfldro.gif"},
    };
    for (const Role& role : roles) {
        const bool ownPicture = role.image >= 0 && job.overrideImage &&
                                !PictureName(job.images[role.image].Buffer()).IsEmpty();
        if (ownPicture)
            outcome.Note(CopyPicture(job.images[role.image], imageFolder), imageFolder);
        else
            outcome.Note(ExtractFile(extractor, imageFolder, role.standardFile), imageFolder);
    }

    if (job.overrideImage) {
        for (VLinkedListItem* item = job.fileImages.head; item != nullptr; item = item->next)
            outcome.Note(CopyPicture(static_cast<VCommandParameterPair*>(item)->value, imageFolder), imageFolder);
    }

    outcome.Note(ExtractFile(extractor, imageFolder, L"valid-xhtml10.gif"), imageFolder);
}

VString PictureFolderOf(const Process& job)
{
    return PictureFolder(job.iconPath.Buffer(), job.savePath.Buffer());
}
