// The Folder style's inline script as the page holds it: the fixed lines,
// the picture statements for every image path and picture choice, and the
// parts that depend on textOnly and expandAll.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HTMLStream.h"
#include "PageSections.h"
#include "Process.h"
#include "TestSupport.h"

namespace {

struct Captured {
    std::string text;        // after the byte-order mark, CR LF turned into LF
    bool onlyCrLf = true;    // no line feed without its carriage return
    bool empty = true;       // nothing at all after the byte-order mark
};

// Runs the script writer for a job made from options, on a scratch page.
Captured WriteScript(PageOptions options)
{
    ScratchFolder scratch(L"bfs");
    const std::wstring path = scratch.Path(L"page.htm");
    options.savePath = path.c_str();
    Process job(options);
    job.NamePictures();
    job.OpenPage();
    WriteFolderStyleScript(job);
    job.ClosePage();

    std::string raw = ReadBytes(path);
    if (raw.compare(0, 3, "\xEF\xBB\xBF") == 0)
        raw.erase(0, 3);
    Captured result;
    result.empty = raw.empty();
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
            continue;
        if (raw[i] == '\n' && (i == 0 || raw[i - 1] != '\r'))
            result.onlyCrLf = false;
        result.text += raw[i];
    }
    return result;
}

PageOptions FolderOptions()
{
    PageOptions options;
    options.animation = L"Folder";
    options.iconPath = L"icons";
    return options;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

size_t Count(const std::string& text, const std::string& needle)
{
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

// Reads the script string that starts at the double quote at `quote`, as a
// browser would, decoding the escapes that the writer may use. Answers false
// when the string does not end on its line; end receives the position after
// the closing quote.
bool ReadScriptString(const std::string& line, size_t quote, std::string& value, size_t& end)
{
    value.clear();
    for (size_t i = quote + 1; i < line.size(); ++i) {
        const char ch = line[i];
        if (ch == '"') {
            end = i + 1;
            return true;
        }
        if (ch != '\\') {
            value += ch;
            continue;
        }
        if (++i >= line.size())
            return false;
        if (line[i] == 'x' && i + 2 < line.size()) {
            value += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            value += line[i];
        }
    }
    return false;
}

struct PictureStatement {
    std::string line;
    std::string address;  // the string's value as the browser reads it
    bool wellEnded = false;
};

// Every statement of the script that assigns a picture address.
std::vector<PictureStatement> PictureStatements(const std::string& script)
{
    std::vector<PictureStatement> found;
    for (const std::string& line : Lines(script)) {
        const size_t assign = line.find("].src = \"");
        if (line.find("document.images[") == std::string::npos || assign == std::string::npos)
            continue;
        PictureStatement statement;
        statement.line = line;
        size_t end = 0;
        if (ReadScriptString(line, assign + 8, statement.address, end))
            statement.wellEnded = line.compare(end, std::string::npos, ";") == 0;
        found.push_back(statement);
    }
    return found;
}

// The script of a Folder-style page with the image path "icons", no own
// pictures, pictures shown and expand-all on, line by line.
const char* const kFullScript[] = {
    "<script language=\"JavaScript\" type=\"text/javascript\">",
    "<!--",
    "function clickHandler() {",
    "  var targetId, srcElement, targetElement, srcId;",
    "  if (window.event) srcElement = window.event.srcElement;",
    "  else srcElement = clickHandler.arguments[0].target;",
    "  if (srcElement.className.search( \"menuItem\" ) != -1 || srcElement.className == \"menuIMG\") {",
    "     srcId = srcElement.id",
    "     if (srcElement.tagName.toLowerCase() == \"img\")",
    "        srcId = srcId.substr(0,srcElement.id.length-1);",
    "     targetId = srcId + \"d\";",
    "     if (document.getElementById) targetElement = document.getElementById(targetId);",
    "     else if (document.all) targetElement = document.all(targetId);",
    "     else return;",
    "     if (targetElement) {",
    "        if (targetElement.style.display == \"none\") {",
    "           targetElement.style.display = \"list-item\";",
    "           document.images[srcId + \"i\"].src = \"icons/urlfldro.gif\";",
    "           setCookie( targetId, \"show\" );",
    "        } else {",
    "           targetElement.style.display = \"none\";",
    "           document.images[srcId + \"i\"].src = \"icons/urlfldr.gif\";",
    "           setCookie( targetId, \"none\" );",
    "        }",
    "     }",
    "  }",
    "}",
    "",
    "function setCookie(name, value) {",
    "  document.cookie = name + \"=\" + escape(value);",
    "}",
    "function readtree() {",
    "  var dc = document.cookie;",
    "  if (dc.length > 0) {",
    "    ca = dc.split(\";\");",
    "    for ( c in ca ) {",
    "      mid = ca[c].indexOf(\"=\");",
    "      if (ca[c].charAt(0) == \" \") targetId = ca[c].substring(1,mid);",
    "      else  targetId = ca[c].substring(0,mid);",
    "      if ( targetId.substr(0,3) != \"Out\") continue;",
    "      val = ca[c].substr(mid+1,4);",
    "      if (document.getElementById) targetElement = document.getElementById(targetId);",
    "      else if (document.all) targetElement = document.all(targetId);",
    "      else return;",
    "      if (targetElement) {",
    "        if (val == \"show\") {",
    "          targetElement.style.display = \"\";",
    "          document.images[targetId.substr(0,targetId.length-1)+\"i\"].src = \"icons/urlfldro.gif\";",
    "        }",
    "      }",
    "    }",
    "  }",
    "}",
    "var expanded = false;",
    "function toggleAll() {",
    "\tvar divObjects;",
    "\tif (document.getElementsByTagName) divObjects = document.getElementsByTagName(\"div\");",
    "\telse if (document.all) divObjects = document.all.tags(\"div\");",
    "\telse return;",
    "\tif (!expanded)",
    "\t\twindow.status = \"Expanding ...\"",
    "\telse",
    "\t\twindow.status = \"Closing ...\"",
    "\tfor (tag in divObjects) {",
    "\t\tif (divObjects[tag].className == \"menu\") {",
    "\t\t\tvar targetElement = divObjects[tag]",
    "\t\t\tvar srcId = targetElement.id.substr(0,targetElement.id.length-1)",
    "        \tif (!expanded) {",
    "         \t  targetElement.style.display = \"list-item\";",
    "           \tdocument.images[srcId + \"i\"].src = \"icons/urlfldro.gif\";",
    "\t        } else {",
    " \t          targetElement.style.display = \"none\";",
    "  \t         document.images[srcId + \"i\"].src = \"icons/urlfldr.gif\";",
    "\t        }",
    "        }",
    "    }",
    "    if (expanded) readtree();",
    "    expanded = !expanded;",
    "    window.status = \"Done\"",
    "}",
    "document.onclick = clickHandler;",
    "//-->",
    "</script>",
};

std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::vector<std::string> FullScriptLines()
{
    return std::vector<std::string>(std::begin(kFullScript), std::end(kFullScript));
}

bool IsPictureLine(const std::string& line)
{
    return line.find("document.images[") != std::string::npos;
}

}  // namespace

TEST(FolderScript, FullScriptLineByLine)
{
    PageOptions options = FolderOptions();
    options.expandAll = true;
    const Captured page = WriteScript(options);
    EXPECT_TRUE(page.onlyCrLf);
    const std::vector<std::string> expected = FullScriptLines();
    const std::vector<std::string> actual = Lines(page.text);
    for (size_t i = 0; i < expected.size() && i < actual.size(); ++i)
        EXPECT_EQ(expected[i], actual[i]) << "line " << i + 1;
    EXPECT_EQ(expected.size(), actual.size());
    EXPECT_EQ(Join(expected), page.text);  // ends with the line feed after the end tag
}

TEST(FolderScript, ExpandAllOffLeavesOnlyTheClickHookAndTheEnd)
{
    const Captured page = WriteScript(FolderOptions());
    std::vector<std::string> expected = FullScriptLines();
    // Drop "var expanded = false;" up to the closing brace of toggleAll.
    const auto first = std::find(expected.begin(), expected.end(), std::string("var expanded = false;"));
    const auto hook = std::find(expected.begin(), expected.end(), std::string("document.onclick = clickHandler;"));
    ASSERT_TRUE(first != expected.end() && hook != expected.end());
    expected.erase(first, hook);
    EXPECT_EQ(Join(expected), page.text);
    EXPECT_EQ(std::string::npos, page.text.find("toggleAll"));
    EXPECT_EQ(std::string::npos, page.text.find("expanded"));
}

TEST(FolderScript, TextOnlyLeavesOutEveryPictureLineAndNothingElse)
{
    for (bool expandAll : {false, true}) {
        PageOptions options = FolderOptions();
        options.expandAll = expandAll;
        const std::string withPictures = WriteScript(options).text;
        options.textOnly = true;
        const std::string textOnly = WriteScript(options).text;

        std::vector<std::string> expected;
        for (const std::string& line : Lines(withPictures)) {
            if (!IsPictureLine(line))
                expected.push_back(line);
        }
        EXPECT_EQ(Join(expected), textOnly) << "expandAll " << expandAll;
        EXPECT_EQ(2u, Count(textOnly, "setCookie( targetId,"));
        EXPECT_EQ(expandAll ? 1u : 0u, Count(textOnly, "function toggleAll() {"));
    }
}

TEST(FolderScript, WrittenForTheFolderStyleOnly)
{
    struct Case {
        const wchar_t* animation;
        bool written;
    };
    const Case cases[] = {
        {L"Folder", true}, {L"FOLDER", true},  {L"folder", true},   {L"None", false},    {L"Menu", false},
        {L"", false},      {L" folder", false}, {L"folder ", false}, {L"folders", false},
    };
    for (const Case& c : cases) {
        PageOptions options = FolderOptions();
        options.animation = c.animation;
        options.expandAll = true;
        const Captured page = WriteScript(options);
        EXPECT_EQ(!c.written, page.empty) << Utf8(c.animation);
        if (c.written) {
            EXPECT_EQ(0u, page.text.find("<script language=\"JavaScript\"")) << Utf8(c.animation);
        }
    }
}

// Every picture statement, for image paths and picture names that hold the
// characters a script string or the page must be protected from. The browser
// must read back exactly the address, the string must end where the
// statement ends, and the script must hold nothing that ends the element or
// the comment around it.
TEST(FolderScript, PictureAddressesSurviveAsScriptStrings)
{
    struct Case {
        const wchar_t* iconPath;
        const wchar_t* openPicture;    // images[2], with overrideImage
        const wchar_t* closedPicture;  // images[1], with overrideImage
        const char* openAddress;
        const char* closedAddress;
    };
    const Case cases[] = {
        {L"icons", nullptr, nullptr, "icons/urlfldro.gif", "icons/urlfldr.gif"},
        // Every backslash doubled.
        {L"web\\art\\icons", nullptr, nullptr, "web\\art\\icons/urlfldro.gif", "web\\art\\icons/urlfldr.gif"},
        // Rooted on the page's drive: "/" as a browser reads it.
        {L"\\web\\art\\icons", nullptr, nullptr, "/web/art/icons/urlfldro.gif", "/web/art/icons/urlfldr.gif"},
        // Absolute folders as file URLs, as everywhere in the page (a
        // browser would read "C:" as a scheme).
        {L"C:\\Web\\art\\icons", nullptr, nullptr, "file:///C:/Web/art/icons/urlfldro.gif",
         "file:///C:/Web/art/icons/urlfldr.gif"},
        {L"\\\\server\\share", nullptr, nullptr, "file://server/share/urlfldro.gif", "file://server/share/urlfldr.gif"},
        // A double quote is encoded, as in a file URL; a backslash stays.
        {L"say \"cheese\"", nullptr, nullptr, "say%20%22cheese%22/urlfldro.gif", "say%20%22cheese%22/urlfldr.gif"},
        {L"a\\\"b", nullptr, nullptr, "a\\%22b/urlfldro.gif", "a\\%22b/urlfldr.gif"},
        // No end tag, comment end or entity start reaches the page as such.
        {L"x</script><!--y-->&amp;", nullptr, nullptr, "x%3C/script%3E%3C!--y--%3E&amp;/urlfldro.gif",
         "x%3C/script%3E%3C!--y--%3E&amp;/urlfldr.gif"},
        {L"my--icons", nullptr, nullptr, "my--icons/urlfldro.gif", "my--icons/urlfldr.gif"},
        {L"http://example.com/pics", nullptr, nullptr, "http://example.com/pics/urlfldro.gif",
         "http://example.com/pics/urlfldr.gif"},
        {L"Bilder/\u00D6ffnen", nullptr, nullptr, "Bilder/%C3%96ffnen/urlfldro.gif",
         "Bilder/%C3%96ffnen/urlfldr.gif"},
        // No image path: the pictures lie beside the page.
        {L"", nullptr, nullptr, "urlfldro.gif", "urlfldr.gif"},
        // The user's own pictures by their name alone, case kept, blank encoded.
        {L"icons", L"D:\\Pics\\Open Folder.PNG", nullptr, "icons/Open%20Folder.PNG", "icons/urlfldr.gif"},
        {L"icons", nullptr, L"D:\\Pics\\shut.gif", "icons/urlfldro.gif", "icons/shut.gif"},
        {L"icons", L"D:\\Pics\\o.gif", L"E:\\c.gif", "icons/o.gif", "icons/c.gif"},
        {L"icons", L"D:\\Pics\\it's \"new\".gif", L"D:\\x\\a</script>--b.gif", "icons/it's%20%22new%22.gif",
         "icons/a%3C/script%3E--b.gif"},
        {L"icons", L"D:\\a&b\\c&amp;d.gif", nullptr, "icons/c&amp;d.gif", "icons/urlfldr.gif"},
        {L"", L"D:\\Pics\\open.png", nullptr, "open.png", "urlfldr.gif"},
        // A chosen path without a file name keeps the standard picture.
        {L"icons", L"D:\\Pics\\folder", L"D:\\Pics\\", "icons/urlfldro.gif", "icons/urlfldr.gif"},
    };
    for (const Case& c : cases) {
        PageOptions options = FolderOptions();
        options.iconPath = c.iconPath;
        options.expandAll = true;
        options.overrideImage = c.openPicture || c.closedPicture;
        if (c.openPicture)
            options.images[2] = c.openPicture;
        if (c.closedPicture)
            options.images[1] = c.closedPicture;
        const std::string script = WriteScript(options).text;
        const std::string label = Utf8(c.iconPath) + " | " + Utf8(c.openPicture ? c.openPicture : L"") + " | " +
                                  Utf8(c.closedPicture ? c.closedPicture : L"");

        const std::vector<PictureStatement> statements = PictureStatements(script);
        // clickHandler, readtree and toggleAll open; clickHandler and toggleAll close.
        ASSERT_EQ(5u, statements.size()) << label;
        const char* const expected[] = {c.openAddress, c.closedAddress, c.openAddress, c.openAddress,
                                        c.closedAddress};
        for (size_t i = 0; i < statements.size(); ++i) {
            EXPECT_TRUE(statements[i].wellEnded) << label << ": " << statements[i].line;
            EXPECT_EQ(expected[i], statements[i].address) << label << ": " << statements[i].line;
        }

        const size_t bodyStart = script.find("<!--\n") + 5;
        const size_t bodyEnd = script.rfind("//-->");
        ASSERT_LT(bodyStart, bodyEnd) << label;
        const std::string body = script.substr(bodyStart, bodyEnd - bodyStart);
        EXPECT_EQ(std::string::npos, body.find('<')) << label;
        EXPECT_EQ(std::string::npos, body.find('&')) << label;
        EXPECT_EQ(std::string::npos, body.find("--")) << label;
        EXPECT_EQ(1u, Count(script, "</script>")) << label;
    }
}

TEST(FolderScript, OwnPicturesNeedOverride)
{
    PageOptions options = FolderOptions();
    options.expandAll = true;
    options.images[1] = L"D:\\Pics\\shut.gif";
    options.images[2] = L"D:\\Pics\\open.gif";
    const std::string standard = WriteScript(options).text;
    EXPECT_EQ(Join(FullScriptLines()), standard);

    options.overrideImage = true;
    const std::string own = WriteScript(options).text;
    EXPECT_EQ(3u, Count(own, "\"icons/open.gif\";"));
    EXPECT_EQ(2u, Count(own, "\"icons/shut.gif\";"));
    EXPECT_EQ(0u, Count(own, "urlfldr"));
}

TEST(FolderScript, NothingWrittenWithoutAPageFile)
{
    // A stream without a file drops every write; the writer still runs through.
    PageOptions options = FolderOptions();
    options.expandAll = true;
    options.savePath = L"Z:\\no such folder\\really not\\page.htm";
    Process job(options);
    EXPECT_FALSE(job.OpenPage());
    WriteFolderStyleScript(job);
    job.ClosePage();
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(L"Z:\\no such folder\\really not\\page.htm"));

    pageStream = nullptr;
    WriteFolderStyleScript(job);  // no stream at all
}
