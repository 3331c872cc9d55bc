// The Folder style's inline script: a click on a folder opens or closes it
// and swaps its picture, the open folders are kept in cookies and reopened on
// load, and with expandAll the heading opens or closes every folder.

#include "HTMLStream.h"
#include "PageSections.h"

namespace {

// Writes an 8-bit literal of the page, widened first. A literal that cannot
// be widened (no memory) is left out and writing goes on.
void WriteLine(favOut& out, const char* text)
{
    VString wide;
    wide.AssignNarrow(text);
    out.WriteString(wide);
}

// One picture-swapping statement: lead and head as written, then the
// picture address (PictureAddress of the picture folder and the file name,
// as every picture of the page) as a script string and ";". Both parts come
// from the user and must neither end the string early nor the script
// element or the comment around it.
void WritePictureLine(favOut& out, const char* leadAndHead, const VString& pictureFolder, const VString& fileName)
{
    // The lead and head go out unescaped because every caller passes a literal of this file; only
    // the address between the quotes passes through ScriptStringText.
    WriteLine(out, leadAndHead);
    out.PutChar(L'"');
    out.WriteString(ScriptStringText(PictureAddress(pictureFolder, fileName).Buffer()));
    WriteLine(out, "\";\n");
}

// The emitted handler acts on clicks on elements whose class contains "menuItem" or equals
// "menuIMG". An img's id loses its last character, so an id "Out3i" gives srcId "Out3", the folder
// element "Out3d" and the picture "Out3i".
void WriteClickHandler(favOut& out, const Process& job)
{
    static const char* const opening[] = {
        "function clickHandler() {\n",
        "  var targetId, srcElement, targetElement, srcId;\n",
        "  if (window.event) srcElement = window.event.srcElement;\n",
        "  else srcElement = clickHandler.arguments[0].target;\n",
        "  if (srcElement.className.search( \"menuItem\" ) != -1 || srcElement.className == \"menuIMG\") {\n",
        "     srcId = srcElement.id\n",
        "     if (srcElement.tagName.toLowerCase() == \"img\")\n",
        "        srcId = srcId.substr(0,srcElement.id.length-1);\n",
        "     targetId = srcId + \"d\";\n",
        "     if (document.getElementById) targetElement = document.getElementById(targetId);\n",
        "     else if (document.all) targetElement = document.all(targetId);\n",
        "     else return;\n",
        "     if (targetElement) {\n",
        "        if (targetElement.style.display == \"none\") {\n",
        "           targetElement.style.display = \"list-item\";\n",
    };
    // The opening lines stop inside the branch that shows the folder. The picture line and the
    // closing lines must follow in this order, or the braces of the script do not balance.
    for (const char* line : opening)
        WriteLine(out, line);

    const char* const pictureHead = "           document.images[srcId + \"i\"].src = ";
    // Text-only pages have no folder pictures, so the script then only switches the display and
    // the cookie.
    if (!job.options.textOnly)
        WritePictureLine(out, pictureHead, PictureFolderOf(job), RolePictureName(job, OpenFolderPicture));

    // The cookie is named after the folder element's id and holds "show" or "none". readtree
    // compares the first four characters of the value with "show".
    WriteLine(out, "           setCookie( targetId, \"show\" );\n");
    WriteLine(out, "        } else {\n");
    WriteLine(out, "           targetElement.style.display = \"none\";\n");

    if (!job.options.textOnly)
        WritePictureLine(out, pictureHead, PictureFolderOf(job), RolePictureName(job, FolderPicture));

    static const char* const closing[] = {
        "           setCookie( targetId, \"none\" );\n",
        "        }\n",
        "     }\n",
        "  }\n",
        "}\n",
    };
    for (const char* line : closing)
        WriteLine(out, line);
}

// The emitted readtree splits document.cookie on ";", drops one leading space from each name and
// skips names not starting with "Out". It shows each element whose value is "show"; elements
// recorded as "none" keep the display the page gave them.
void WriteCookieFunctions(favOut& out, const Process& job)
{
    out.PutChar(L'\n');
    static const char* const lines[] = {
        "function setCookie(name, value) {\n",
        "  document.cookie = name + \"=\" + escape(value);\n",
        "}\n",
        "function readtree() {\n",
        "  var dc = document.cookie;\n",
        "  if (dc.length > 0) {\n",
        "    ca = dc.split(\";\");\n",
        "    for ( c in ca ) {\n",
        "      mid = ca[c].indexOf(\"=\");\n",
        "      if (ca[c].charAt(0) == \" \") targetId = ca[c].substring(1,mid);\n",
        "      else  targetId = ca[c].substring(0,mid);\n",
        "      if ( targetId.substr(0,3) != \"Out\") continue;\n",
        "      val = ca[c].substr(mid+1,4);\n",
        "      if (document.getElementById) targetElement = document.getElementById(targetId);\n",
        "      else if (document.all) targetElement = document.all(targetId);\n",
        "      else return;\n",
        "      if (targetElement) {\n",
        "        if (val == \"show\") {\n",
        "          targetElement.style.display = \"\";\n",
    };
    for (const char* line : lines)
        WriteLine(out, line);

    // The picture id is the element id with its last character replaced by "i": "Out3d" gives
    // "Out3i".
    if (!job.options.textOnly)
        WritePictureLine(out, "          document.images[targetId.substr(0,targetId.length-1)+\"i\"].src = ",
                         PictureFolderOf(job), RolePictureName(job, OpenFolderPicture));

    static const char* const closing[] = {
        "        }\n",
        "      }\n",
        "    }\n",
        "  }\n",
        "}\n",
    };
    for (const char* line : closing)
        WriteLine(out, line);
}

// The emitted toggleAll opens or closes every div of class "menu" according to the global
// expanded, which it flips at the end. It sets no cookies, so those set by clicks survive it.
void WriteToggleAll(favOut& out, const Process& job)
{
    static const char* const opening[] = {
        "var expanded = false;\n",
        "function toggleAll() {\n",
        "\tvar divObjects;\n",
        "\tif (document.getElementsByTagName) divObjects = document.getElementsByTagName(\"div\");\n",
        "\telse if (document.all) divObjects = document.all.tags(\"div\");\n",
        "\telse return;\n",
        "\tif (!expanded)\n",
        "\t\twindow.status = \"Expanding ...\"\n",
        "\telse\n",
        "\t\twindow.status = \"Closing ...\"\n",
        "\tfor (tag in divObjects) {\n",
        "\t\tif (divObjects[tag].className == \"menu\") {\n",
        "\t\t\tvar targetElement = divObjects[tag]\n",
        "\t\t\tvar srcId = targetElement.id.substr(0,targetElement.id.length-1)\n",
        "        \tif (!expanded) {\n",
        "         \t  targetElement.style.display = \"list-item\";\n",
    };
    for (const char* line : opening)
        WriteLine(out, line);

    const char* const pictureHead = "document.images[srcId + \"i\"].src = ";
    if (!job.options.textOnly) {
        WriteLine(out, "           \t");
        WritePictureLine(out, pictureHead, PictureFolderOf(job), RolePictureName(job, OpenFolderPicture));
    }

    WriteLine(out, "\t        } else {\n");
    WriteLine(out, " \t          targetElement.style.display = \"none\";\n");

    if (!job.options.textOnly) {
        WriteLine(out, "  \t         ");
        WritePictureLine(out, pictureHead, PictureFolderOf(job), RolePictureName(job, FolderPicture));
    }

    // After a call that closed everything (expanded is still true here), readtree reopens the
    // folders the cookies mark as shown; only then does expanded flip to false.
    static const char* const closing[] = {
        "\t        }\n",
        "        }\n",
        "    }\n",
        "    if (expanded) readtree();\n",
        "    expanded = !expanded;\n",
        "    window.status = \"Done\"\n",
        "}\n",
    };
    for (const char* line : closing)
        WriteLine(out, line);
}

}  // namespace

void WriteFolderStyleScript(Process& job)
{
    // Other styles get no script at all, and a missing page stream likewise writes nothing.
    if (!IsFolderStyle(job.options.animation))
        return;
    favOut* out = pageStream;
    if (out == nullptr)
        return;

    out->WriteStartTag(L"script", L"language=\"JavaScript\" type=\"text/javascript\"");
    out->PutChar(L'\n');
    // The script sits inside an HTML comment opened here and closed by "//-->" at the end, whose
    // "//" also makes that line a script comment.
    WriteLine(*out, "<!--\n");

    WriteClickHandler(*out, job);
    WriteCookieFunctions(*out, job);
    // toggleAll is written only under expandAll, the same condition under which WritePageBody
    // gives the heading onclick="toggleAll();".
    if (job.options.expandAll)
        WriteToggleAll(*out, job);

    // Every click in the document goes to clickHandler. Reopening the saved folders on load is
    // left to the body's onload="readtree();" that WritePageBody writes.
    WriteLine(*out, "document.onclick = clickHandler;\n");
    WriteLine(*out, "//-->\n");
    out->PutChar(L'<');
    out->PutChar(L'/');
    WriteLine(*out, "script");
    out->PutChar(L'>');
    out->PutChar(L'\n');
}
