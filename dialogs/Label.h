// mText: a control that paints itself with its own background, text colour
// and font. It serves as colour swatch and font sample on the option pages
// and as the link label of the information and update boxes; mKeyText is
// the one that acts as a button (every one of those does in this program).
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
    // Fills with backColour (or, with parentBackground, with what the parent
    // paints behind the label), then draws the text on one line, centred,
    // cut with an ellipsis. Answers false: no default painting follows.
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
    // The label stands on its parent's own background (a dialog's colour, a
    // themed tab page's texture) instead of backColour.
    bool parentBackground = false;
    // False: the window text names the control (for a screen reader, and its
    // mnemonic) but is not drawn.
    bool textShown = true;

protected:
    // Where the last painting drew the text; empty without text.
    RECT textArea{};

private:
    void UseChangedFont(bool underline, LONG weight);
    void Repaint();
};

// A self-drawn label that is a button to Windows: adopted over an
// owner-drawn push button, so that a click, Space and its mnemonic press it
// and a screen reader meets a button named by its text. It answers the
// dialog manager as a push button does (the default one while it has the
// focus, so Enter presses it rather than the dialog's default button) and
// draws the focus rectangle while it has the focus and the window shows
// focus cues (after keyboard use).
class mKeyText : public mText {
public:
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // mText's painting, then the focus rectangle.
    bool OnPaint(VDC* dc) override;

private:
    bool isDefault = false;  // made the default button by the dialog manager
};

// The colour, font and cursor of a link label (blue, underlined, on its
// dialog's own background, hand cursor): what the information and update
// boxes do with their link.
void MakeLinkLabel(mText& label);
