// The beginning of the page: title, page file, document type and head.

#include "HTMLStream.h"
#include "PageSections.h"
#include "Path.h"

namespace {

// The title given, or else the input folder's last name as typed (empty for
// a drive root).
VString WorkOutPageTitle(const Process& job)
{
    // A title given in the options is used as it stands. Otherwise the input folder's path, with
    // its trailing separators removed, gives its last component.
    if (!job.options.title.IsEmpty())
        return VString(job.options.title);
    const VString folder = WithoutTrailingSeparators(job.options.favPath.Buffer());
    // For example, "C:\Fav\Links\" is trimmed to "C:\Fav\Links", the last backslash is found at
    // index 6, and Mid(7) gives "Links".
    const int32_t slash = folder.ReverseFindChar(L'\\');
    // A path without a backslash, such as a bare relative name, is its own title.
    if (slash < 0)
        return folder;
    return folder.Mid(static_cast<uint32_t>(slash) + 1);
}

// Only contentRest is HTML-escaped. contentStart is written raw, so callers pass fixed literals
// that need no escaping.
void WriteMeta(favOut& out, const wchar_t* nameAttribute, const wchar_t* name, const wchar_t* contentStart,
               const VString& contentRest)
{
    VString attributes(nameAttribute);
    attributes.Append(L"=\"");
    attributes.Append(name);
    attributes.Append(L"\" content=\"");
    attributes.Append(contentStart);
    attributes.Append(EscapeHtml(contentRest).Buffer());
    attributes.AppendChar(L'"');
    out.WriteEmptyTag(L"meta", attributes.Buffer());
    out.PutChar(L'\n');
}

}  // namespace

void WritePageHead(Process& job)
{
    // The title is worked out before the page opens, so it is set even when the page cannot be
    // written. The description meta and the body both read it.
    job.pageTitle = WorkOutPageTitle(job);
    job.OpenPage();
    // OpenPage publishes the stream through the shared pageStream, and every section writer reads
    // that same pointer.
    favOut* out = pageStream;
    // When no file is open, nothing at all is written. The later sections make the same check.
    if (out == nullptr || !out->IsOpen())
        return;

    // The stream has written the byte-order mark.
    out->Write(L"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"\n");
    out->Write(L"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n");

    out->WriteStartTag(L"html", L"xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\"");
    out->PutChar(L'\n');
    out->WriteStartTag(L"head");
    out->PutChar(L'\n');
    out->WriteStartTag(L"title");
    out->WriteString(EscapeHtml(job.pageTitle));
    out->WriteEndTag(L"title");
    out->PutChar(L'\n');

    // The fixed metas have no variable part, so they pass an empty rest.
    const VString none;
    WriteMeta(*out, L"http-equiv", L"content-type", L"text/html; charset=utf-8", none);
    WriteMeta(*out, L"name", L"author", L"Wendmoor", none);
    WriteMeta(*out, L"name", L"robots", L"all", none);
    WriteMeta(*out, L"name", L"MSSmartTagsPreventParsing", L"true", none);
    WriteMeta(*out, L"name", L"description", L"xhtml listing of ", job.pageTitle);
    // This uses options.title, not pageTitle, so an untitled job gets the bare prefix "favorites,
    // html, ".
    WriteMeta(*out, L"name", L"keywords", L"favorites, html, ", job.options.title);

    if (IsMenuStyle(job.options.animation)) {
        // Beside the page, wherever the pictures go.
        VString script(L"language=\"javascript\" src=\"");
        // The menu script's name is percent-encoded as a path and then HTML-escaped for the
        // double-quoted src attribute.
        script.Append(EscapeHtml(PercentEncodePath(job.pictureNames.MenuScript().Buffer())).Buffer());
        script.Append(L"\" type=\"text/javascript\"");
        out->WriteStartTag(L"script", script.Buffer());
        // The script element is written as a start and end tag pair, because browsers reading the
        // page as HTML do not accept a self-closed script tag.
        out->WriteEndTag(L"script");
        out->PutChar(L'\n');
    }
}
