// Clicks on the colour swatches and on the font sample.
#include "CommonDialogs.h"
#include "MainDialog.h"
#include "resource.h"

namespace {

struct ColourCommand {
    UINT id;
    COLORREF MainDialog::*colour;
};

const ColourCommand kColourCommands[] = {
    {IDC_SWATCH_BACKGROUND, &MainDialog::bkColour}, {IDC_SWATCH_TEXT, &MainDialog::textColour},
    {IDC_SWATCH_LINK, &MainDialog::linkColour},     {IDC_SWATCH_ACTIVE, &MainDialog::activeColour},
    {IDC_SWATCH_VISITED, &MainDialog::visitColour},
};

}  // namespace

mText* MainDialog::SwatchOf(UINT id)
{
    Page_Colour& page = tabWindow.colourPage;
    switch (id) {
    case IDC_SWATCH_TEXT:
        return &page.textSwatch;
    case IDC_SWATCH_LINK:
        return &page.linkSwatch;
    case IDC_SWATCH_ACTIVE:
        return &page.activeSwatch;
    case IDC_SWATCH_VISITED:
        return &page.visitedSwatch;
    default:
        return &page.backgroundSwatch;
    }
}

LRESULT MainDialog::OnColour(UINT id, HWND)
{
    for (const ColourCommand& command : kColourCommands) {
        if (command.id != id)
            continue;
        VColorDialog chooser;
        if (!chooser.Run(this, this->*command.colour, CC_FULLOPEN))
            return 0;
        this->*command.colour = chooser.colour;
        if (id != IDC_SWATCH_BACKGROUND) {
            SwatchOf(id)->SetTextColour(chooser.colour);
            return 0;
        }
        // The page background lies behind every sample.
        for (UINT swatch : {IDC_SWATCH_BACKGROUND, IDC_SWATCH_TEXT, IDC_SWATCH_LINK, IDC_SWATCH_ACTIVE,
                            IDC_SWATCH_VISITED})
            SwatchOf(swatch)->SetBackColour(chooser.colour);
    }
    return 0;
}

LRESULT MainDialog::OnPageFont(UINT, HWND)
{
    LOGFONTW description{};
    if (pageFont.handle)
        GetObjectW(pageFont.handle, sizeof description, &description);
    VFontDialog chooser;
    if (!chooser.Run(this, &description, CF_SCREENFONTS | CF_SCRIPTSONLY | CF_NOSCRIPTSEL | CF_NOVERTFONTS))
        return 0;
    pageFont.Attach(CreateFontIndirectW(&description));
    DescribeFont(tabWindow.advancedPage.fontSample.hwnd, description);
    return 0;
}
