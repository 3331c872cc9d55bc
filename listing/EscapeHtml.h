// Escaping of names and addresses for XHTML text and attribute values.
#pragma once

#include "VString.h"

// "&", the double quote, "<" and ">" become "&amp;", "&quot;", "&lt;" and
// "&gt;"; every other unit is copied. Each input unit is looked at once, so
// entities already in the text get their "&" escaped again.
VString EscapeHtml(VString text);
// The same, for callers that hand over their own copy of the text.
VString EscapeHtmlCopy(VString text);
// The same on a plain text (null gives an empty result).
VString EscapeHtml(const wchar_t* text);
