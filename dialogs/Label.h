// mText: a static control that paints itself with its own background, text
// colour and font. It serves as colour swatch and font sample on the option
// pages and as the link label of the information and update boxes; adopted
// statics with SS_NOTIFY send their clicks as WM_COMMAND with their id.
#pragma once

#include <windows.h>

#include "Drawing.h"
#include "Window.h"

class mText : public VWindow {
public:
    mText();
    ~mText() override;

    // WM_SETCURSOR shows the hand cursor over the whole label.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Fills with backColour, then draws the text on one line, centred, cut
    // with an ellipsis. Answers false: no default painting follows.
    bool OnPaint(VDC* dc) override;
    // Loads the hand cursor, copies the control's font into `font` and puts
    // the label on top of its siblings.
    bool OnInitialUpdate() override;

    // Store the colour and repaint the whole label at once.
    void SetBackColour(COLORREF colour);
    void SetTextColour(COLORREF colour);

    // Replace `font` by a copy of itself with lfUnderline set, or with
    // lfWeight FW_BOLD, and hand it to the control. A label without a font
    // gets one made from an all-zero description with only that change.
    void UseUnderlinedFont();
    void UseBoldFont();

    HCURSOR cursor = nullptr;  // shared resource cursor, not destroyed
    COLORREF backColour = RGB(255, 255, 255);
    COLORREF textColour = RGB(0, 0, 0);
    VFont font;

private:
    void UseChangedFont(bool underline, LONG weight);
    void Repaint();
};

// The colour, font and cursor of a link label (blue on white, underlined,
// hand cursor): what the information and update boxes do with their link.
void MakeLinkLabel(mText& label);
