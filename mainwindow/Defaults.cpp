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
        options.*kTextOptions[i].field = TextDefaultValue(kTextOptions[i].loadDefault, options.favPath);
    for (size_t i = 0; i < kFlagOptionCount; ++i)
        options.*kFlagOptions[i].field = kFlagOptions[i].loadDefault;
    for (size_t i = 0; i < kColourOptionCount; ++i)
        options.*kColourOptions[i].field = kColourOptions[i].defaultColour;
    omitFolders.DeleteAll();
    const FontValues font = DefaultFontValues();
    UsePageFont(font.face.c_str(), font.points, static_cast<uint32_t>(font.attributes), font.weight);
    ShowColours();
    for (VString& picture : options.images)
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
    if (!options.font.Create(face, points, attributes, weight))
        return false;
    LOGFONTW description{};
    if (GetObjectW(options.font.GetHandle(), sizeof(description), &description) != 0)
        DescribeFont(tabWindow.advancedPage.fontSample.hwnd, description);
    return true;
}

void MainDialog::ShowColours()
{
    // Each change repaints its swatch at once, in this order: the
    // backgrounds in table order, the text colour right after its label's
    // background, the link colours last.
    for (const ColourSwatch& swatch : kColourSwatches) {
        SwatchLabel(swatch).SetBackColour(options.bkColour);
        if (swatch.kind == ColourSwatch::Text)
            SwatchLabel(swatch).SetTextColour(options.*swatch.colour);
    }
    for (const ColourSwatch& swatch : kColourSwatches) {
        if (swatch.kind == ColourSwatch::Link)
            SwatchLabel(swatch).SetTextColour(options.*swatch.colour);
    }
}
