#include "PictureName.h"

#include "Path.h"

VString PictureName(const wchar_t* path)
{
    VString name;
    if (!path || !*path)
        return name;
    VPathParser parts;
    parts.Parse(path);
    if (!parts.name.IsEmpty()) {
        name.Assign(parts.name);
        name.Append(parts.extension.Buffer());
    }
    return name;
}

VString ChoosePictureName(bool overrideImage, const VString& userPicture, const wchar_t* standardFile)
{
    if (overrideImage && !userPicture.IsEmpty()) {
        VString name = PictureName(userPicture.Buffer());
        if (!name.IsEmpty())
            return name;
    }
    return VString(standardFile);
}

VString PictureAddress(const VString& folder, const VString& fileName)
{
    VString address;
    if (!folder.IsEmpty()) {
        address.Assign(folder);
        address.AppendChar(L'/');
    }
    address.Append(fileName.Buffer());
    return address;
}
