/*
 * Fills the product information box with the SPLASHB picture, the text built from the version
 * resource, and a link label that opens the maker's web site and leaves the box open.
 */
#include "About.h"

#include "Art.h"
#include "DialogSupport.h"
#include "ModuleResources.h"
#include "WebAddresses.h"
#include "resource.h"

VString ProductText()
{
    VString text(appVersionInfo.GetString(L"ProductName"));
    text.Append(L"\r\n");
    text.Append(appVersionInfo.GetString(L"LegalCopyright"));
    text.Append(L"\r\nVersion: ");
    text.Append(appVersionInfo.GetString(L"ProductVersion"));
    text.Append(L"\r\n");
    return text;
}

mAbout::mAbout() : mLinkDialog(IDC_ABOUT_LINK) {}

mAbout::~mAbout() = default;

bool mAbout::OnInitialUpdate()
{
    ShowArt(GetDlgItem(hwnd, IDC_ABOUT_ART), L"SPLASHB");
    SetDlgItemTextW(hwnd, IDC_ABOUT_TEXT, ProductText().String());
    // Called last, after the picture and text are set, so that the base class adopts the link
    // label.
    return mLinkDialog::OnInitialUpdate();
}

void mAbout::OnLinkClicked()
{
    OpenLinkAddress(kMakerWebSite);
}
