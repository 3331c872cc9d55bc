// The Image Override page's four rows (picture button, its path, its reset
// button) stand in line and evenly spaced.
#include "MainWindowTest.h"

#include <algorithm>
#include <cstdlib>

#include "resource.h"

namespace {

// Gives a control's window rectangle in the page's client coordinates. MapWindowPoints with a null
// source window treats the rectangle's two corners as screen points, so rows compare the same
// wherever the page lies on screen.
RECT PlaceOn(HWND page, HWND control)
{
    RECT place{};
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

TEST_F(MainWindowTest, ImageOverrideRowsStandInLineEvenlySpaced)
{
    MainDialog& window = Open();
    mPage& page = window.tabWindow.imagesPage;
    const int rows[][3] = {{IDC_IMAGE_TOP, IDC_IMAGE_TOP_PATH, IDC_RESET_TOP},
                           {IDC_IMAGE_FOLDER, IDC_IMAGE_FOLDER_PATH, IDC_RESET_FOLDER},
                           {IDC_IMAGE_FOLDER_OPEN, IDC_IMAGE_FOLDER_OPEN_PATH, IDC_RESET_FOLDER_OPEN},
                           {IDC_IMAGE_URL, IDC_IMAGE_URL_PATH, IDC_RESET_URL}};
    // Row 0's three rectangles become the reference: every later row must match their left and
    // right edges column by column.
    RECT first[3] = {};
    int previousTop = 0, spacing = 0;
    for (int row = 0; row < 4; ++row) {
        RECT place[3];
        for (int column = 0; column < 3; ++column)
            place[column] = PlaceOn(page.hwnd, PageControl(page, rows[row][column]));
        if (row == 0)
            std::copy(place, place + 3, first);
        for (int column = 0; column < 3; ++column) {
            EXPECT_EQ(place[column].left, first[column].left) << row << " " << column;
            EXPECT_EQ(place[column].right, first[column].right) << row << " " << column;
        }
        // The buttons share their row; the path lies in the middle of it.
        EXPECT_EQ(place[2].top, place[0].top) << row;
        // Compares doubled centres (top plus bottom) so no halving is needed. A difference of at
        // most 2 keeps the path's vertical centre within one pixel of the picture button's.
        EXPECT_LE(std::abs((place[1].top + place[1].bottom) - (place[0].top + place[0].bottom)), 2) << row;
        // Row 1 fixes the spacing from row 0's top, and rows 2 and 3 must keep it within a pixel.
        // For example, tops 10, 40, 70 and 101 give a spacing of 30 and pass, the last being one
        // pixel off.
        if (row == 1) {
            spacing = place[0].top - previousTop;
        } else if (row > 1) {
            EXPECT_LE(std::abs(place[0].top - previousTop - spacing), 1) << row;
        }
        previousTop = place[0].top;
    }
}

}  // namespace
