#include "FileTypePicture.h"

#include "HTMLStream.h"
#include "ListItems.h"
#include "PictureName.h"

const FileTypeImage builtInFileImages[] = {
    {L"gif", L"image.gif"},      {L"jpg", L"image.gif"},  {L"bmp", L"image.gif"},  {L"png", L"image.gif"},
    {L"pdf", L"acrobat.gif"},    {L"xls", L"excel.gif"},  {L"csv", L"excel.gif"},  {L"doc", L"word.gif"},
    {L"txt", L"file.gif"},       {L"hlp", L"help.gif"},   {L"exe", L"exe.gif"},    {L"ppt", L"powerpoint.gif"},
    {L"wav", L"sound.gif"},      {L"mp3", L"sound.gif"},  {L"mid", L"sound.gif"},  {L"wma", L"sound.gif"},
    {L"wmv", L"video.gif"},      {L"mpg", L"video.gif"},  {L"mpeg", L"video.gif"}, {L"zip", L"zip.gif"},
    {L"cab", L"zip.gif"},        {L"htm", L"web.gif"},    {L"html", L"web.gif"},   {L"php", L"php.gif"},
};
const size_t builtInFileImageCount = sizeof(builtInFileImages) / sizeof(builtInFileImages[0]);

const wchar_t* FindBuiltInFileImage(const wchar_t* fileTypeKey)
{
    if (fileTypeKey && *fileTypeKey) {
        for (const FileTypeImage& row : builtInFileImages) {
            if (EqualsIgnoringCase(fileTypeKey, row.extension))
                return row.picture;
        }
    }
    return L"file.gif";
}

VString ChooseFileTypePicture(const ListDir& listDir, const VString& extension,
                              const VCommandParameterPairList& fileImages)
{
    // The type is the extension without its first character (the dot).
    const VString fileTypeKey = extension.GetLength() > 1 ? extension.Mid(1) : VString();

    if (listDir.overrideImage && !fileTypeKey.IsEmpty()) {
        // The name the page generator copies the picture under. A picture
        // without a name is not copied, so the standard picture stands in.
        if (const VCommandParameterPair* mapping = fileImages.Find(fileTypeKey.Buffer())) {
            const VString name = listDir.PictureNamesFor(fileImages).NameOf(*mapping);
            if (!name.IsEmpty())
                return name;
        }
    }
    // Under the name the run writes it: another where a file of the user's holds its own.
    return listDir.PictureNamesFor(fileImages).ProgramName(FindBuiltInFileImage(fileTypeKey.Buffer()));
}

VString MakeFilePicture(const ListDir& listDir, const ListEntry& entry)
{
    const VString pictureFile = ChooseFileTypePicture(listDir, entry.entryParts.extension, entry.fileImages);
    VString pictureText(L"<img src=\"");
    pictureText.Append(EscapeHtml(PictureAddress(listDir.iconPath, pictureFile)).Buffer());
    return pictureText;
}
