// The product information box (template 700): the program's picture, its
// name, legal notice and version from appVersionInfo, and a link label that
// opens the maker's web site.
#pragma once

#include "DialogSupport.h"
#include "VString.h"

// The box's text: product name, legal notice and "Version: " + product
// version, each line ended by CR LF; a missing value leaves its line empty.
VString ProductText();

class mAbout : public mLinkDialog {
public:
    mAbout();
    ~mAbout() override;

    // The product text, then the link label.
    bool OnInitialUpdate() override;

protected:
    // The link label (701) opens the maker's web site; the box stays open.
    void OnLinkClicked() override;
};
