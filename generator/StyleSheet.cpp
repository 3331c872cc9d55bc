// The page's style sheet, from the style start tag to the end of the head.

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "Drawing.h"
#include "FileUtils.h"
#include "HTMLStream.h"
#include "PageSections.h"

namespace {

// "#RRGGBB" of a Windows colour value.
VString ColourText(COLORREF colour)
{
    // Eight characters hold "#", six hex digits and the terminator. Each channel is 0–255, so
    // "%2.2X" always gives two digits; for example, RGB(255,128,0) gives "#FF8000".
    wchar_t text[8];
    std::swprintf(text, 8, L"#%2.2X%2.2X%2.2X", static_cast<unsigned>(GetRValue(colour)),
                  static_cast<unsigned>(GetGValue(colour)), static_cast<unsigned>(GetBValue(colour)));
    return VString(text);
}

// The selector is written raw, so callers pass literal selectors only.
void WriteColourRule(favOut& out, const wchar_t* selector, COLORREF colour)
{
    out.Write(L" ");
    out.Write(selector);
    out.Write(L" { color: ");
    out.WriteString(ColourText(colour));
    out.Write(L"; }\n");
}

// The display's pixels per inch; 0 when it cannot be asked.
int PixelsPerInch(const Process& job)
{
    // A positive value set in the environment is used as it is. A negative value acts as 0, as if
    // the display could not be asked, and 0 asks the display.
    if (job.environment.pixelsPerInch != 0)
        return job.environment.pixelsPerInch > 0 ? job.environment.pixelsPerInch : 0;
    return DisplayPixelsPerInch();
}

// Points of a font height. The height's magnitude is used, so a cell height
// (positive) gives a positive size as a character height does; a font
// without a height (the face's own) gets 10 points, never 0.
int FontPoints(LONG height, int pixelsPerInch)
{
    if (pixelsPerInch <= 0)
        return 10;
    // The height is widened before it is negated, so the most negative LONG does not overflow.
    const long long magnitude = height < 0 ? -static_cast<long long>(height) : height;
    // The value is clamped to INT_MAX because MulDiv takes int arguments.
    const int clamped = magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
    // MulDiv rounds to the nearest point. For example, a height of -13 at 96 pixels per inch gives
    // 13*72/96 = 9.75, written as 10 points.
    const int points = MulDiv(clamped, 72, pixelsPerInch);
    // A height of 0, the face's own height, gives 0 here and falls back to 10.
    return points > 0 ? points : 10;
}

// CSS takes weights from 1 to 1000. 0 (and below) leaves the weight to the
// font, that is normal, which needs no declaration.
LONG CssFontWeight(LONG weight)
{
    // FW_NORMAL is the weight that WritePageBlockRule leaves out of the rule.
    if (weight <= 0)
        return FW_NORMAL;
    // Weights above 1000 are capped, and ordinary values such as 700 pass unchanged.
    return weight > 1000 ? 1000 : weight;
}

void WriteNumber(favOut& out, int32_t value)
{
    wchar_t digits[kIntTextBufferSize];
    out.Write(IntToText(value, digits, 10));
}

// The rule of the main block and the footer: font, colours, background.
void WritePageBlockRule(favOut& out, const Process& job)
{
    LOGFONTW logFont{};
    int points = 10;
    bool haveFont = false;
    // The font counts only when GetObjectW fills the whole LOGFONTW. A partial read is treated as
    // no font.
    if (job.options.font.handle &&
        GetObjectW(job.options.font.handle, sizeof logFont, &logFont) == static_cast<int>(sizeof logFont)) {
        haveFont = true;
        // The terminator is forced because CssWordText reads the face name up to its nul.
        logFont.lfFaceName[LF_FACESIZE - 1] = 0;
        points = FontPoints(logFont.lfHeight, PixelsPerInch(job));
    }
    // In the fallback, points stays at its initial 10.
    if (!haveFont) {
        // No font to read: the program's default page font.
        logFont = LOGFONTW{};
        logFont.lfWeight = FW_NORMAL;
        wcscpy(logFont.lfFaceName, L"Arial");
    }

    // This single rule styles both the main block and the credits footer.
    out.Write(L" #brambleleaf, .credits { ");
    out.Write(L"padding: 0 1em; ");
    // The face name is filtered to bare word characters, so "Segoe UI;" becomes "Segoe UI". If
    // every character is dropped, only the sans-serif fallback remains.
    const VString face = CssWordText(logFont.lfFaceName);
    out.Write(L"font-family: ");
    if (!face.IsEmpty()) {
        out.WriteString(face);
        out.Write(L", ");
    }
    out.Write(L"sans-serif;");
    out.Write(L" font-size: ");
    WriteNumber(out, points);
    out.Write(L"pt;");
    if (logFont.lfItalic)
        out.Write(L" font-style: italic;");
    const LONG weight = CssFontWeight(logFont.lfWeight);
    if (weight != FW_NORMAL) {
        out.Write(L" font-weight: ");
        WriteNumber(out, weight);
        out.Write(L";");
    }
    out.Write(L" color: ");
    out.WriteString(ColourText(job.options.textColour));
    out.Write(L"; background-color: ");
    out.WriteString(ColourText(job.options.bkColour));
    out.Write(L";");
    // The address is built from the picture folder and the background name in pictureNames, so it
    // leads to the file that WriteImageFolder writes. CssStringText keeps it inside the quoted
    // url().
    if (!job.options.bgImage.IsEmpty()) {
        const VString address = PictureAddress(PictureFolderOf(job), job.pictureNames.Background());
        out.Write(L" background-image: url(\"");
        out.WriteString(CssStringText(address.Buffer()));
        out.Write(L"\");");
    }
    // A fixed attachment is written whether or not a background image is set.
    if (job.options.fixBGImage)
        out.Write(L" background-attachment: fixed;");
    // CssWordText keeps blanks, and the documented " " value would become a lone blank. Trimming
    // again empties it, so no background-repeat declaration is written.
    VString repeat = CssWordText(job.options.bgRepeat.Buffer());
    repeat.TrimLeft();
    repeat.TrimRight();
    if (!repeat.IsEmpty()) {
        out.Write(L" background-repeat: ");
        out.WriteString(repeat);
        out.Write(L";");
    }
    out.Write(L" }\n");
}

// Page block, levels, links, columns, spacer and heading.
void WriteBlockRules(favOut& out, const Process& job)
{
    const bool folderStyle = IsFolderStyle(job.options.animation);
    out.Write(L" * { margin: 0; padding: 0; }\n");
    out.Write(L" html, body { width: 100%; height: 100%; }\n");
    out.Write(L" hr { clear: both; }\n");
    // The bottom margin of -4em matches the 4em height given to .push and .credits below. This
    // keeps the credits at the window's bottom on a short page, so the two values must change
    // together.
    out.Write(L" #brambleleaf { min-height: 100%; height: auto !important; height: 100%; margin: 0 auto -4em; }\n");
    WritePageBlockRule(out, job);
    WriteColourRule(out, L"#brambleleaf .level1", job.options.textColour);
    WriteColourRule(out, L"#brambleleaf .level2", job.options.textColour);
    WriteColourRule(out, L"#brambleleaf a:link", job.options.linkColour);
    WriteColourRule(out, L"#brambleleaf a:visited", job.options.visitColour);
    WriteColourRule(out, L"#brambleleaf a:active", job.options.activeColour);
    // Two columns are used only in the Folder style, even when twoColumn is set.
    if (job.options.twoColumn && folderStyle)
        out.Write(L" #col_left, #col_right { width: 46%; overflow: auto; float: left; }\n");
    out.Write(L" .push, .credits { clear: both; height: 4em; }\n");
    // The heading shows a hand cursor only in the Folder style with expandAll set, the case whose
    // script carries the expand-all toggle.
    if (folderStyle && job.options.expandAll)
        out.Write(L" .head { font-size:14pt; font-weight: bold; cursor: pointer; cursor: hand;}\n");
    else
        out.Write(L" .head { font-size:14pt; font-weight: bold;}\n");
}

// Items and containers of the listing, pictures, credits; end of the head.
void WriteItemRules(favOut& out, const Process& job)
{
    const bool menuStyle = IsMenuStyle(job.options.animation);
    if (IsFolderStyle(job.options.animation))
        out.Write(L" .menuItem { cursor: pointer; cursor: hand; }\n");
    // The .menu rule opened here is closed after the branch in every case. In the Menu style, the
    // rule written last in the branch, .menuBar, is the one that close ends.
    out.Write(L" .menu {");
    if (menuStyle) {
        out.Write(L"\tdisplay: none;");
        out.Write(L" \tposition: absolute;");
        out.Write(L"\tvisibility: hidden;");
        out.Write(L"\tmin-width: 150px;");
        out.Write(L"\tpadding:4px;");
        out.Write(L"\twhite-space: nowrap;");
        // Drop-down menus take the page's background colour.
        out.Write(L"\tbackground-color: ");
        out.WriteString(ColourText(job.options.bkColour));
        out.Write(L";");
        out.Write(L"\tborder-right: buttonhighlight thin outset;");
        out.Write(L"\tborder-top: buttonhighlight thin outset;");
        out.Write(L"\tborder-left: buttonhighlight thin outset;");
        out.Write(L"\tborder-bottom: buttonhighlight thin outset;");
        out.Write(L" }\n");
        out.Write(L" .ItemMouseOver { color: highlighttext;");
        out.Write(L" \tbackground-color: highlight;");
        out.Write(L" }\n");
        out.Write(L" .Arrow { float: right;");
        out.Write(L"   position: absolute;");
        out.Write(L"   text-align: right;");
        out.Write(L" }\n");
        out.Write(L" .menuBar { width: 20%;");
        out.Write(L"\twhite-space: nowrap;");
    } else {
        // In the other styles, .menu becomes indented list items without markers.
        out.Write(L"   margin-left: 24px; text-indent: 12px;");
        out.Write(L"   display: list-item; list-style-type: none;");
    }
    out.Write(L" }\n");
    // The .ItemMouseOver class appears only in the Menu style, so only that style targets its
    // images.
    if (menuStyle)
        out.Write(L" .menuItem img, .head img, .ItemMouseOver img {vertical-align : text-bottom;}\n");
    else
        out.Write(L" .menuItem img, .head img {vertical-align : text-bottom;}\n");
    out.Write(L" .credits { font-size: xx-small; }\n");
    // This closes both the style element and the head. WritePageBody writes next, so nothing can
    // be added to the head after this point.
    out.Write(L"</style>\n");
    out.Write(L"</head>\n");
}

}  // namespace

void WriteStyleSheet(Process& job)
{
    favOut* out = pageStream;
    if (out == nullptr || !out->IsOpen())
        return;
    // The style end tag is written by WriteItemRules, so WriteBlockRules and WriteItemRules must
    // run in this order after the start tag.
    out->WriteStartTag(L"style", L"type=\"text/css\" media=\"all\"");
    out->PutChar(L'\n');
    WriteBlockRules(*out, job);
    WriteItemRules(*out, job);
}
