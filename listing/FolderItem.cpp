#include <utility>

#include "FileUtils.h"
#include "FolderLevel.h"
#include "HTMLStream.h"
#include "ListItems.h"

void WriteFolderItem(ListDir& listDir, const ListEntry& entry)
{
    const VString& entryPath = entry.entryPath;
    const int32_t slash = entryPath.ReverseFindChar(L'\\');
    // Folder names keep their dots: the name is everything after the last "\".
    const VString folderName = slash < 0 ? VString(entryPath) : entryPath.Mid(static_cast<uint32_t>(slash) + 1);
    const VString escapedName = EscapeHtml(folderName);
    const bool menuStyle = listDir.IsMenuStyle();

    // Registered before anything is written; the folder's own level finds
    // its container id here.
    listDir.AddFolderId(entryPath, entry.itemId);

    favOut* out = pageStream;
    if (out != nullptr) {
        wchar_t number[kIntTextBufferSize];
        VString attributes(L"id=\"Out");
        attributes.Append(entry.itemId.Buffer());
        attributes.Append(L"\" class=\"menuItem level");
        attributes.Append(UIntToText(entry.itemLevel, number));
        attributes.AppendChar(L'"');
        // The menu script finds the sub-menu by this id + "d"; an attribute
        // naming it would not be valid XHTML.
        if (menuStyle)
            attributes.Append(L" onmouseover=\"highlight(this)\"");
        if (listDir.incAltText) {
            attributes.Append(L" title=\"");
            attributes.Append(escapedName.Buffer());
            attributes.AppendChar(L'"');
        }
        out->WriteStartTag(htmlWordTable[hwDiv], attributes.Buffer());

        if (!listDir.textOnly) {
            VString picture(L"src=\"");
            picture.Append(listDir.folderPictureAddress.Buffer());
            picture.Append(L"\" border=\"0\" id=\"Out");
            picture.Append(entry.itemId.Buffer());
            picture.Append(L"i\" class=\"menuIMG\" hspace=\"4\" alt=\"");
            picture.Append(listDir.incAltText ? escapedName.Buffer() : L"folder");
            picture.AppendChar(L'"');
            out->WriteEmptyTag(htmlWordTable[hwImg], picture.Buffer());
            out->PutChar(L' ');
        }

        out->WriteString(escapedName);
        if (menuStyle) {
            // A sign in every browser's own fonts (a letter of a symbol font
            // shows as that letter wherever the font is missing), written as
            // a reference so that the page's text stays ASCII here.
            out->WriteStartTag(L"span", L"class='Arrow'");
            out->Write(L"&#9658;");
            out->WriteEndTag(L"span");
        }
        out->WriteEndTag(htmlWordTable[hwDiv]);
        out->PutChar(L'\n');
    }

    // In the Menu style the level writes its sub-menus after its container.
    if (!menuStyle)
        WriteFolderLevel(listDir, VString(entryPath), entry.rootPrefix, entry.fileImages, entry.itemLevel,
                         entry.found != nullptr ? entry.found->dwFileAttributes : INVALID_FILE_ATTRIBUTES);
}
