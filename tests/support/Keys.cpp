/*
 * Sends keys one at a time through posted messages and checks the focus after each. PostKey posts
 * a key at once or queues it behind the one in flight. PostNow sets the modifiers, posts the down
 * and up messages and starts a thread timer whose AfterKey waits until the loop has handled them.
 * CheckLastKey then lets the modifiers go, reports a focus a user could not use, and posts the
 * next queued key. All of this state is file-wide, and a gtest listener clears it when each test
 * ends.
 */
#include "Keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <utility>

#include "DialogDriver.h"  // WindowText
#include "TestSupport.h"   // Utf8

namespace {

struct Key {
    UINT key;
    unsigned modifiers;
    HWND target;  // null: the control with the focus when the key goes
};

// Keys queued while inFlight holds; checkTries counts AfterKey's calls since the current key was
// posted.
std::deque<Key> waiting;  // posted once the key in flight has been checked
bool inFlight = false;
std::string inFlightName;
UINT_PTR checkTimer = 0;
int checkTries = 0;

// A modal box shows itself only when its loop has nothing left to do: the
// check waits for that, a few seconds at most.
constexpr int kCheckTries = 300;
// With 300 tries of 10 milliseconds each, the check runs anyway after about three seconds.
constexpr UINT kCheckMilliseconds = 10;

std::string KeyName(UINT key, unsigned modifiers)
{
    std::string name;
    if (modifiers & kCtrl)
        name += "Ctrl+";
    if (modifiers & kAlt)
        name += "Alt+";
    if (modifiers & kShift)
        name += "Shift+";
    static const std::pair<UINT, const char*> kNames[] = {
        {VK_TAB, "Tab"},     {VK_NEXT, "PgDn"}, {VK_PRIOR, "PgUp"}, {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},
        {VK_SPACE, "Space"}, {VK_APPS, "Menu"}, {VK_F1, "F1"},      {VK_F10, "F10"},      {VK_DELETE, "Del"},
        {VK_HOME, "Home"},   {VK_UP, "Up"},     {VK_DOWN, "Down"},  {VK_LEFT, "Left"},    {VK_RIGHT, "Right"},
    };
    for (const auto& known : kNames) {
        if (known.first == key)
            return name + known.second;
    }
    // The top bit marks a dead key and is masked off. Only printable ASCII above space becomes the
    // name, so Ctrl+Shift with the A key gives "Ctrl+Shift+A"; any other key is named by its code
    // in hex.
    const UINT character = MapVirtualKeyW(key, MAPVK_VK_TO_CHAR) & 0x7FFF;
    if (character > L' ' && character < 0x7F)
        return name + static_cast<char>(character);
    char code[16];
    std::snprintf(code, sizeof code, "key 0x%02X", key);
    return name + code;
}

std::string Describe(HWND window)
{
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    std::string text = Utf8(className) + " " + std::to_string(GetDlgCtrlID(window));
    const std::wstring caption = WindowText(window);
    if (!caption.empty())
        text += " \"" + Utf8(caption.substr(0, 40)) + "\"";
    return text;
}

// What a user would find wrong with where the focus is; "" for nothing.
std::string FocusFault()
{
    HWND focus = GetFocus();
    if (!focus)
        return "no control has the focus";
    // Climbs from the focus through its parents until a window lacks WS_CHILD, so a hidden or
    // disabled page or dialog under the control is reported as well as the control itself.
    for (HWND window = focus; window;
         window = (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) ? GetParent(window) : nullptr) {
        const char* fault = !(GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) ? "hidden"
                            : !IsWindowEnabled(window)                         ? "disabled"
                                                                               : nullptr;
        if (fault)
            return Describe(focus) + " has the focus, but " +
                   (window == focus ? std::string("it is ") : "it lies on " + Describe(window) + ", which is ") + fault;
    }
    HWND root = GetAncestor(focus, GA_ROOT);
    if (root != GetActiveWindow())
        return Describe(focus) + " has the focus, in " + Describe(root) + ", which is not the active window";
    return std::string();
}

void CALLBACK AfterKey(HWND, UINT, UINT_PTR, DWORD)
{
    // A timer's turn comes once no posted message waits: the key's own
    // messages and the characters they made have been handled by then.
    MSG message;
    // Waits while key messages are still queued, or while the focus's top-level window is not yet
    // visible; after kCheckTries calls the check runs regardless.
    const bool keysWait = PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) != FALSE;
    HWND focus = GetFocus();
    const bool boxToShow = focus && !IsWindowVisible(GetAncestor(focus, GA_ROOT));
    if ((keysWait || boxToShow) && ++checkTries < kCheckTries)
        return;
    CheckLastKey();
}

void PostNow(const Key& key)
{
    SetModifiers(key.modifiers);
    HWND target = key.target ? key.target : GetFocus();
    // Alt-held keys and F10 go as system keys. lParam holds a repeat count of 1, the scan code
    // from bit 16, and bit 29 when Alt is down; the up message adds bits 30 and 31.
    const bool system = (key.modifiers & kAlt) || key.key == VK_F10;
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key.key, MAPVK_VK_TO_VSC)) << 16;
    const LPARAM down = 1 | scan | ((key.modifiers & kAlt) ? 0x20000000 : 0);
    PostMessageW(target, system ? WM_SYSKEYDOWN : WM_KEYDOWN, key.key, down);
    PostMessageW(target, system ? WM_SYSKEYUP : WM_KEYUP, key.key, down | static_cast<LPARAM>(0xC0000000));
    inFlight = true;
    inFlightName = KeyName(key.key, key.modifiers);
    checkTries = 0;
    // The timer has no window, so AfterKey runs from whichever message loop dispatches it next.
    checkTimer = SetTimer(nullptr, 0, kCheckMilliseconds, AfterKey);
}

void Forget()
{
    if (checkTimer)
        KillTimer(nullptr, checkTimer);
    checkTimer = 0;
    inFlight = false;
    waiting.clear();
}

// A test that ends with a key in flight leaves nothing to the next one.
class ForgetKeysAtTheEnd : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { Forget(); }
};
const bool kForgetting = (testing::UnitTest::GetInstance()->listeners().Append(new ForgetKeysAtTheEnd), true);

}  // namespace

void SetModifiers(unsigned modifiers)
{
    BYTE state[256] = {};
    GetKeyboardState(state);
    const std::pair<int, unsigned> keys[] = {{VK_CONTROL, kCtrl}, {VK_LCONTROL, kCtrl}, {VK_SHIFT, kShift},
                                             {VK_LSHIFT, kShift}, {VK_MENU, kAlt},      {VK_LMENU, kAlt}};
    for (const auto& key : keys)
        state[key.first] = (modifiers & key.second) ? 0x80 : 0;
    SetKeyboardState(state);
}

void PostKey(UINT key, unsigned modifiers, HWND target)
{
    const Key pressed{key, modifiers, target};
    if (inFlight)
        waiting.push_back(pressed);
    else
        PostNow(pressed);
}

void TypeKeys(const std::wstring& text)
{
    for (wchar_t character : text) {
        // VkKeyScanW gives -1 when no key of the layout types the character. Otherwise the low
        // byte is the virtual key, and only bit 0 of the high byte (Shift) is applied.
        const SHORT code = VkKeyScanW(character);
        if (code == -1) {
            ADD_FAILURE() << "no key types U+" << std::hex << static_cast<unsigned>(character);
            continue;
        }
        PostKey(LOBYTE(code), (HIBYTE(code) & 1) ? kShift : kNone);
    }
}

bool KeysInFlight()
{
    return inFlight || !waiting.empty();
}

void CheckLastKey()
{
    if (!inFlight)
        return;
    (void)kForgetting;
    // The timer stops and inFlight clears first, so a later AfterKey or CheckLastKey does nothing
    // until the next key is posted.
    KillTimer(nullptr, checkTimer);
    checkTimer = 0;
    inFlight = false;
    SetModifiers(kNone);
    const std::string fault = FocusFault();
    if (!fault.empty())
        ADD_FAILURE() << "after " << inFlightName << ": " << fault;
    if (!waiting.empty()) {
        const Key next = waiting.front();
        waiting.pop_front();
        PostNow(next);
    }
}
