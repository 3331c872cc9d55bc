/* The maker's web addresses, in one place: the credits link of every page,
   the product information box, the update check's version list and the
   setup program it offers. Plain macros, so the resource compiler can put
   them into dialog templates too. example.com stands in until the product
   has a site of its own, so no page links to somebody else's domain. */
#pragma once

#define BG_MAKER_WEB_SITE "http://www.example.com/"
#define BG_VERSION_LIST_ADDRESS "http://www.example.com/versions.txt"
#define BG_SETUP_PROGRAM_ADDRESS "https://www.example.com/bleaf2g.exe"

#if defined(__cplusplus) && !defined(RC_INVOKED)
constexpr const wchar_t kMakerWebSite[] = L"" BG_MAKER_WEB_SITE;
constexpr const wchar_t kVersionListAddress[] = L"" BG_VERSION_LIST_ADDRESS;
constexpr const wchar_t kSetupProgramAddress[] = L"" BG_SETUP_PROGRAM_ADDRESS;
#endif
