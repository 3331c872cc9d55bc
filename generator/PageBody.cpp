// The page after the head: heading, folder listing, footer.

#include <cstdio>
#include <new>

#include "FolderLevel.h"
#include "HTMLStream.h"
#include "ListDir.h"
#include "ModuleResources.h"
#include "PageSections.h"
#include "WebAddresses.h"

namespace {

// These are the same words as the heading's title attribute; they are appended to the heading
// picture's alt text when the heading toggles all folders.
const wchar_t kExpandAllText[] = L"Click to Expand/Close All";

// "Tue Mar 02 14:07:09 2010", whatever the user's locale.
VString TimeText(const SYSTEMTIME& time)
{
    static const wchar_t* const weekdays[] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
    static const wchar_t* const months[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                            L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    const wchar_t* weekday = time.wDayOfWeek < 7 ? weekdays[time.wDayOfWeek] : L"???";
    const wchar_t* month = time.wMonth >= 1 && time.wMonth <= 12 ? months[time.wMonth - 1] : L"???";
    wchar_t text[64];
    // Day, hour, minute and second are padded to two digits, but the year is not. Even five-digit
    // values in every field stay well under the 64 characters swprintf may write.
    std::swprintf(text, 64, L"%ls %ls %02u %02u:%02u:%02u %u", weekday, month, static_cast<unsigned>(time.wDay),
                  static_cast<unsigned>(time.wHour), static_cast<unsigned>(time.wMinute),
                  static_cast<unsigned>(time.wSecond), static_cast<unsigned>(time.wYear));
    return VString(text);
}

// With environment.fixedVersion, the given text replaces the entry read through appVersionInfo.
const wchar_t* VersionEntry(const Process& job, const wchar_t* entry, const VString& fixedText)
{
    if (job.environment.fixedVersion)
        return fixedText.Buffer();
    return appVersionInfo.GetString(entry);
}

// The listing gets the run's options with the picture folder resolved as for every other picture
// address, plus pointers into job for the omit list and the naming. The listing is kept in
// job.listing, so those pointers stay valid as long as it exists.
ListDirOptions ListingOptions(const Process& job)
{
    ListDirOptions options = job.options;
    options.iconPath = PictureFolderOf(job);
    options.omitFolders = &job.omitList;
    // The run's one naming, which the pictures step writes by.
    options.pictureNames = &job.pictureNames;
    return options;
}

void WriteHeading(favOut& out, const Process& job, bool folderExpandAll)
{
    // The heading becomes the expand/close-all switch only when WriteFolderStyleScript also writes
    // toggleAll, that is, in the folder style with expandAll.
    if (folderExpandAll)
        out.WriteStartTag(L"div", L"class=\"head\" title=\"Click to Expand/Close All\" onclick=\"toggleAll();\"");
    else
        out.WriteStartTag(L"div", L"class=\"head\"");
    // Anchor "0" is the target of the "Back to top of page" link, which is written under the same
    // option.
    if (job.options.topLink)
        out.WriteStartTag(L"a", L"name=\"0\"");
    if (!job.options.textOnly) {
        const VString address = PictureAddress(PictureFolderOf(job), RolePictureName(job, HeadingPicture));
        VString alt;
        // Example: with incAltText off and both showFileName and folderExpandAll on, the alt is a
        // newline followed by kExpandAllText, because the newline depends on showFileName alone.
        if (job.options.incAltText && job.options.showFileName)
            alt.Append(job.pageTitle.Buffer());
        if (folderExpandAll && job.options.showFileName)
            alt.AppendChar(L'\n');
        if (folderExpandAll)
            alt.Append(kExpandAllText);

        VString attributes(L"src=\"");
        // The address, alt text and title are escaped, so quotes or angle brackets in them cannot
        // end the attribute or open a tag.
        attributes.Append(EscapeHtml(address).Buffer());
        attributes.Append(L"\" border=\"0\" alt=\"");
        attributes.Append(EscapeHtml(alt).Buffer());
        attributes.AppendChar(L'"');
        out.WriteEmptyTag(L"img", attributes.Buffer());
        out.PutChar(L' ');
    }
    out.WriteString(EscapeHtml(job.pageTitle));
    if (job.options.topLink)
        out.WriteEndTag(L"a");
    out.WriteEndTag(L"div");
    out.PutChar(L'\n');
}

void WriteFooter(favOut& out, const Process& job)
{
    // The empty "push" div goes first; the div closed next is the "brambleleaf" one that
    // WritePageBody opened.
    out.WriteStartTag(L"div", L"class=\"push\"");
    out.WriteEndTag(L"div");
    out.PutChar(L'\n');
    out.WriteEndTag(L"div");
    out.PutChar(L'\n');

    out.WriteStartTag(L"div", L"class=\"credits\"");
    out.Write(L"<hr />\n");
    out.WriteStartTag(L"p");
    SYSTEMTIME now{};
    // A fixed time from the environment replaces the local clock, the same way fixedVersion
    // replaces the version strings.
    if (job.environment.fixedTime)
        now = job.environment.time;
    else
        GetLocalTime(&now);
    out.Write(L"Created: ");
    out.WriteString(TimeText(now));

    if (job.options.includeCredits) {
        out.Write(L" using ");
        out.WriteString(EscapeHtml(VersionEntry(job, L"ProductName", job.environment.productName)));
        out.Write(L" v: ");
        out.WriteString(EscapeHtml(VersionEntry(job, L"ProductVersion", job.environment.productVersion)));
        out.Write(L" developed by ");
        VString link(L"href=\"");
        link.Append(kMakerWebSite);
        link.AppendChar(L'"');
        out.WriteStartTag(L"a", link.Buffer());
        out.Write(L"Wendmoor");
        out.WriteEndTag(L"a");
    }

    // The DTD takes only a name token as the links' target: with another
    // one the page is written as asked, but does not claim to be valid.
    if (job.options.target.IsEmpty() || IsNameTokenValue(job.options.target)) {
        VString badge(L"src=\"");
        // The badge's file name comes from the run's picture naming, which the pictures step also
        // uses when it writes the badge file.
        badge.Append(EscapeHtml(PictureAddress(PictureFolderOf(job), job.pictureNames.Badge())).Buffer());
        badge.Append(L"\" alt=\"Valid XHTML 1.0!\" height=\"31\" width=\"88\" border=\"0\"");
        out.WriteEmptyTag(L"img", badge.Buffer());
    }

    out.WriteEndTag(L"p");
    out.PutChar(L'\n');
    out.WriteEndTag(L"div");
    out.PutChar(L'\n');
    out.WriteEndTag(L"body");
    out.PutChar(L'\n');
    out.WriteEndTag(L"html");
}

}  // namespace

void WritePageBody(Process& job)
{
    favOut* out = pageStream;
    const bool folderStyle = IsFolderStyle(job.options.animation);
    const bool folderExpandAll = folderStyle && job.options.expandAll;

    if (out) {
        // The menu style closes its menu on any click in the body; the folder style reopens the
        // folders saved in cookies once the page loads.
        if (IsMenuStyle(job.options.animation))
            out->WriteStartTag(L"body", L"id=\"Bdy\" onclick=\"HideMenu(Outd)\"");
        else if (folderStyle)
            out->WriteStartTag(L"body", L"id=\"Bdy\" onload=\"readtree();\"");
        else
            out->WriteStartTag(L"body", L"id=\"Bdy\"");
        out->PutChar(L'\n');
        out->WriteStartTag(L"div", L"id=\"brambleleaf\"");
        out->PutChar(L'\n');
        WriteHeading(*out, job, folderExpandAll);
        out->Write(L"<hr />\n");
    }

    // The listing walks the folders even when the page file is missing, as
    // the page would have been written.
    job.listing.reset(new (std::nothrow) ListDir(ListingOptions(job)));
    if (job.listing) {
        VString rootPath(job.inputFolder);
        // The root gets a trailing backslash: "C:\Music" becomes "C:\Music\", and an empty input
        // folder becomes "\".
        if (rootPath.IsEmpty() || rootPath.CharAt(rootPath.GetLength() - 1) != L'\\')
            rootPath.AppendChar(L'\\');
        WriteFolderLevel(*job.listing, VString(job.inputFolder), rootPath, job.fileImages, 0);
    }

    // With no page stream, only the listing runs.
    if (!out)
        return;
    if (job.options.topLink) {
        out->WriteStartTag(L"div", L"class=\"gototop\" title=\"Back to top of page\"");
        out->WriteStartTag(L"a", L"href=\"#0\"");
        out->Write(L"Back to top of page >>");
        out->WriteEndTag(L"a");
        out->WriteEndTag(L"div");
        out->PutChar(L'\n');
    }
    WriteFooter(*out, job);
}
