// Opens a web address or a local page in the user's browser: a running
// browser is asked over DDE first; when none answers, the program registered
// for ".htm" pages is started with the address as its argument.
#pragma once

#include <windows.h>

#include "VString.h"

class VWebHyperLink {
public:
    // Results of OpenUrl, OpenByDde and RunProgram.
    enum Result : int {
        Opened = 0,          // a DDE request was sent or the browser was started
        StartFailed = 1,     // the browser program could not be started
        NoConversation = 2,  // no DDE server took the conversation
        NoBrowser = 3,       // nothing reached and no browser registered
    };

    static constexpr DWORD kDefaultDdeTimeout = 60000;

    VWebHyperLink() = default;
    virtual ~VWebHyperLink();

    VWebHyperLink(const VWebHyperLink&) = delete;
    VWebHyperLink& operator=(const VWebHyperLink&) = delete;

    // Never shows a message; the result is for the caller.
    int OpenUrl(const wchar_t* address);
    // One DDE request to service (topic "WWW_OpenURL"); with tryOther the
    // other of "IEXPLORE" and "NETSCAPE" is tried when no conversation forms.
    int OpenByDde(const wchar_t* address, const wchar_t* service, bool tryOther);
    // The program registered to open files of the extension, in lower case;
    // null (out unchanged) when none.
    const wchar_t* FindProgramFor(const wchar_t* extension, VString& out);
    // Starts program with the argument quoted as one command-line argument.
    // A relative program path is not started. Not waited for.
    int RunProgram(const wchar_t* argument, const wchar_t* program);

    // The DDE client instance, made on the first DDE attempt; 0 for none.
    DWORD ddeInstance = 0;
    // How long one DDE request may wait for the browser's answer.
    DWORD ddeTimeout = kDefaultDdeTimeout;
};

// The item of a WWW_OpenURL request: the address in double quotes, then
// ",,-1,,,,". A double quote inside the address becomes "%22" (its URL
// form), so the address stays one quoted field of the request.
VString DdeOpenUrlItem(const wchar_t* address);

// The text as one argument of a command line, quoted by the rules that
// CommandLineToArgvW reads back (backslashes before a quote doubled, the
// quote escaped).
VString QuoteCommandLineArgument(const wchar_t* text);
