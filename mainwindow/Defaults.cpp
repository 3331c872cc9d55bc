// The options' defaults, the command Load Defaults, and the font sample and
// colour swatches that every change of the options updates.
#include "Application.h"
#include "MainDialog.h"
#include "OmitFolders.h"
#include "OptionTables.h"

bool MainDialog::LoadDefaults()
{
    // Table order: the title is derived from the input folder set before it.
    for (size_t i = 0; i < kTextOptionCount; ++i)
        this->*kTextOptions[i].field = TextDefaultValue(kTextOptions[i].loadDefault, favPath);
    for (size_t i = 0; i < kFlagOptionCount; ++i)
        this->*kFlagOptions[i].field = kFlagOptions[i].loadDefault;
    for (size_t i = 0; i < kColourOptionCount; ++i)
        this->*kColourOptions[i].field = kColourOptions[i].defaultColour;
    omitFolders.DeleteAll();
    const FontValues font = DefaultFontValues();
    UsePageFont(font.face.c_str(), font.points, static_cast<uint32_t>(font.attributes), font.weight);
    ShowColours();
    for (VString& picture : images)
        picture.Clear();
    fileTypeImages.DeleteAll();
    return true;
}

LRESULT MainDialog::OnLoadDefaults(UINT, HWND)
{
    if (ShowMessage(hwnd, L"Clear Current Settings?", GetAppTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    LoadDefaults();
    UpdatePictureButtons();
    UpdateDetailsChecks();
    RefreshPages();
    return 0;
}

bool MainDialog::UsePageFont(const wchar_t* face, int points, uint32_t attributes, int weight)
{
    // No size, or one below a point, would make the page's text invisible.
    if (points <= 0)
        points = DefaultFontValues().points;
    if (!pageFont.Create(face, points, attributes, weight))
        return false;
    LOGFONTW description{};
    if (GetObjectW(pageFont.GetHandle(), sizeof(description), &description) != 0)
        DescribeFont(tabWindow.advancedPage.fontSample.hwnd, description);
    return true;
}

void MainDialog::ShowColours()
{
    // Each change repaints its swatch at once, in this order: the
    // backgrounds in table order, the text colour right after its label's
    // background, the link colours last.
    for (const ColourSwatch& swatch : kColourSwatches) {
        SwatchLabel(swatch).SetBackColour(bkColour);
        if (swatch.kind == ColourSwatch::Text)
            SwatchLabel(swatch).SetTextColour(this->*swatch.colour);
    }
    for (const ColourSwatch& swatch : kColourSwatches) {
        if (swatch.kind == ColourSwatch::Link)
            SwatchLabel(swatch).SetTextColour(this->*swatch.colour);
    }
}
