// Clicks on the colour swatches and on the font sample.
#include "CommonDialogs.h"
#include "MainDialog.h"

mText& MainDialog::SwatchLabel(const ColourSwatch& swatch)
{
    // The swatch's member pointer selects its label on the colour page, so kColourSwatches alone
    // ties each swatch id to its option and its control.
    return tabWindow.colourPage.*swatch.label;
}

LRESULT MainDialog::OnColour(UINT id, HWND)
{
    for (const ColourSwatch& swatch : kColourSwatches) {
        if (swatch.id != id)
            continue;
        VColorDialog chooser;
        // A cancelled dialog returns at once, leaving the option and every label unchanged.
        if (!chooser.Run(this, options.*swatch.colour, CC_FULLOPEN))
            return 0;
        options.*swatch.colour = chooser.colour;
        // A text or link colour repaints only its own label; the background colour repaints the
        // back of every swatch.
        if (swatch.kind != ColourSwatch::Background) {
            SwatchLabel(swatch).SetTextColour(chooser.colour);
            return 0;
        }
        // The page background lies behind every sample.
        for (const ColourSwatch& behind : kColourSwatches)
            SwatchLabel(behind).SetBackColour(chooser.colour);
        return 0;
    }
    return 0;
}

LRESULT MainDialog::OnPageFont(UINT, HWND)
{
    LOGFONTW description{};
    // The dialog starts from the current font's description when a font exists.
    if (options.font.handle)
        GetObjectW(options.font.handle, sizeof description, &description);
    VFontDialog chooser;
    if (!chooser.Run(this, &description, CF_SCREENFONTS | CF_SCRIPTSONLY | CF_NOSCRIPTSEL | CF_NOVERTFONTS))
        return 0;
    // The sample is described from the dialog's description, not from one read back from the new
    // font.
    options.font.Attach(CreateFontIndirectW(&description));
    DescribeFont(tabWindow.advancedPage.fontSample.hwnd, description);
    return 0;
}
