// Where the local addresses of a page lead: what a browser reaches from the
// page's own place, as a Windows path, so a test can check that each names
// a file the run wrote.
#pragma once

#include <string>
#include <vector>

// The page's local addresses: src and href values, the background's
// url("...") and the Folder script's picture strings, each read out of its
// quoting; web addresses and the top anchor "#0" left out.
std::vector<std::string> LocalAddresses(const std::string& pageText);

// The file the address leads to from the page at pagePath (opened by its
// plain path when it is given in the "\\?\" form), as a browser resolves
// it: a file URL ("file:///C:/..." or "file://server/share/..."), a path
// that begins with "/" (or "\") on the page's drive or, for a page on a
// share, on its server; any other path from the page's folder.
// Percent-decoded as UTF-8, "\" as separator, without the fragment or query
// that a "#" or "?" begins. Empty for an address with
// another scheme (a browser reads "C:x/y.gif" as the scheme "c"), and for a
// file URL whose host is no server name or that names no share.
std::wstring PathOfAddress(const std::string& address, const std::wstring& page);

// The address of the first picture after the marker in the page (the last
// one before it when before is set), read out of its quotes; empty when
// there is none.
std::string PictureAddressNear(const std::string& page, const std::string& marker, bool before);
