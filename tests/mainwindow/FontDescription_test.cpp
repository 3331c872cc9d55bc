// The one-line description of the page font on the Advanced page.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <string>

#include "Pages.h"
#include "DialogDriver.h"
#include "TestSupport.h"

namespace {

// Builds a font record that is all zeros apart from the given face, height, weight and style
// flags, so each case below differs only in what it names.
LOGFONTW Font(const wchar_t* face, LONG height, LONG weight, bool italic = false, bool underline = false,
              bool strikeOut = false)
{
    LOGFONTW font{};
    // At most LF_FACESIZE - 1 characters are copied, so the last slot keeps the zero from the
    // value-initialised record and the face always ends.
    wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfItalic = italic;
    font.lfUnderline = underline;
    font.lfStrikeOut = strikeOut;
    return font;
}

}  // namespace

TEST(FontDescriptionTest, DescribesFaceSizeWeightAndStyle)
{
    struct Case {
        LOGFONTW font;
        int pixelsPerInch;
        const wchar_t* expected;
    };
    // Each height is a negative character height in pixels: -13 at 96 per inch is 13 * 72 / 96 =
    // 9.75 points, expected as 10pt, and -20 at 120 gives 12pt. Words follow the size in the order
    // weight, underline, italic.
    const Case cases[] = {
        {Font(L"Arial", -13, 400), 96, L"Arial: 10pt;"},
        {Font(L"Arial", -13, 700, true), 96, L"Arial: 10pt;Bold;Italic;"},
        {Font(L"Arial", -13, 600, false, true), 96, L"Arial: 10pt;Semi-Bold;Underline;"},
        {Font(L"Arial", -13, 600, true, true), 96, L"Arial: 10pt;Semi-Bold;Underline;Italic;"},
        // Strike-out is not described; 0 and weights off the table add no word.
        {Font(L"Tahoma", -16, 0, false, false, true), 96, L"Tahoma: 12pt;"},
        {Font(L"Tahoma", -16, 650), 96, L"Tahoma: 12pt;"},
        {Font(L"Courier New", -20, 100), 120, L"Courier New: 12pt;Thin;"},
        {Font(L"X", -20, 200), 120, L"X: 12pt;Extra Light;"},
        {Font(L"X", -20, 300), 120, L"X: 12pt;Light;"},
        {Font(L"X", -20, 500), 120, L"X: 12pt;Medium;"},
        {Font(L"X", -20, 800), 120, L"X: 12pt;Extra-Bold;"},
        {Font(L"X", -20, 900), 120, L"X: 12pt;Heavy;"},
        // A font of the system's default height.
        {Font(L"Tahoma", 0, 400), 96, L"Tahoma: 0pt;"},
        // Without the display's pixels per inch: 10 points whatever the height.
        {Font(L"Arial", -40, 400), 0, L"Arial: 10pt;"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FontDescription(c.font, c.pixelsPerInch).String(), c.expected) << Utf8(c.expected);

    // A face that fills the whole field still ends.
    LOGFONTW full{};
    // Every slot of the face is filled, leaving no terminating zero inside the field.
    for (wchar_t& ch : full.lfFaceName)
        ch = L'W';
    // The description must stop reading the face at the field's end, so ": " comes right after
    // exactly LF_FACESIZE characters.
    EXPECT_EQ(std::wstring(FontDescription(full, 96).String()).find(L": "), static_cast<size_t>(LF_FACESIZE));
}

TEST(FontDescriptionTest, DescribeFontWritesTheLabel)
{
    // A hidden top-level static control gives DescribeFont a real window whose text can be read
    // back.
    HWND label = CreateWindowExW(0, L"STATIC", L"old", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(label, nullptr);
    HDC screen = GetDC(nullptr);
    const int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // Fourteen points turned into pixels at the screen's own resolution, so the label should read
    // 14pt on any display.
    const LOGFONTW font = Font(L"Arial", -MulDiv(14, pixelsPerInch, 72), 700);
    DescribeFont(label, font);
    EXPECT_EQ(WindowText(label), L"Arial: 14pt;Bold;");
    DestroyWindow(label);
}
