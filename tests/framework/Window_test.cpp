// Window objects: binding, routing of messages to the handlers, reflection
// of WM_NOTIFY, closing, and the window list.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "Dialog.h"
#include "TestSupport.h"
#include "Window.h"
#include "test_resource.h"

namespace {

// Gives the class name that TestWindowClass returns for CommonWindowProc, with the system window
// colour as background; COLOR_WINDOW + 1 is the Win32 form for passing a system colour index as a
// class brush.
const wchar_t* RoutingClassName()
{
    return TestWindowClass(L"BrambleleafTestRouting", CommonWindowProc,
                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
}

// Registers the common-control classes in ICC_WIN95_CLASSES, so that the tree view, list view,
// tab, header and progress classes in ControlKinds can be created.
void InitControls()
{
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
}

// Records what reaches its handlers.
class RecordingWindow : public VWindow {
public:
    RecordingWindow() = default;
    explicit RecordingWindow(WindowKind k) : VWindow(k) {}

    // Records whether the session is ending. When closeAnswer is false it returns without calling
    // the base, so the window survives, as the "WM_CLOSE refused" case expects.
    bool Close(Closing why) override
    {
        closeCalls.push_back(why == Closing::SessionEnds);
        if (!closeAnswer)
            return false;
        return VWindow::Close(why);
    }
    // Only messages passed on to default processing reach here, so defaultMessages tells the tests
    // whether a handler's answer stopped a message or let it through.
    LRESULT WindowProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        defaultMessages.push_back(message);
        return VWindow::WindowProc(w, message, wParam, lParam);
    }
    // Answers 77 by default, which differs from default processing's 0 for WM_COMMAND, so the
    // caller can tell which one answered.
    LRESULT OnCommand(UINT notifyCode, UINT commandId, HWND control) override
    {
        commands.push_back({notifyCode, commandId, control});
        return commandAnswer;
    }
    LRESULT OnSize(UINT sizeType, int width, int height) override
    {
        sizes.push_back({sizeType, width, height});
        return VWindow::OnSize(sizeType, width, height);
    }
    // A null header is recorded as code 0 rather than dereferenced.
    LRESULT OnNotify(WPARAM, NMHDR* header) override
    {
        notifies.push_back(header ? header->code : 0);
        return notifyAnswer;
    }
    // Writes reflectedSlot into *result only when it is nonzero, so 0 leaves the caller's preset
    // value. The return value decides whether the parent still handles the notification: in the
    // cases, -1 consumes it, while 0 and NotHandled pass it on.
    LRESULT OnReflectedNotify(NMHDR* header, LRESULT* result) override
    {
        reflected.push_back(header->code);
        if (reflectedSlot)
            *result = reflectedSlot;
        return reflectedAnswer;
    }
    void OnDestroy() override { ++destroyCalls; }
    // When initAnswer is false it returns false without calling the base. During creation this
    // makes Create fail; during Attach it undoes the subclassing.
    bool OnInitialUpdate() override
    {
        ++initialUpdates;
        if (!initAnswer)
            return false;
        return VWindow::OnInitialUpdate();
    }
    // Returning createAllowed as false vetoes creation before any window exists, so hwnd stays
    // null.
    bool PreCreateWindow(CREATESTRUCTW& params) override
    {
        params.dwExStyle |= extraExStyle;
        return createAllowed;
    }

    struct Command {
        UINT code, id;
        HWND control;
    };
    struct Size {
        UINT type;
        int width, height;
    };
    // One entry per Close call, whether or not the close was allowed.
    std::vector<bool> closeCalls;  // true: the session ends
    std::vector<UINT> defaultMessages;
    std::vector<Command> commands;
    std::vector<Size> sizes;
    std::vector<UINT> notifies;
    std::vector<UINT> reflected;
    int destroyCalls = 0;
    int initialUpdates = 0;
    bool closeAnswer = true;
    bool initAnswer = true;
    bool createAllowed = true;
    DWORD extraExStyle = 0;
    // 77 and 9 differ from what default processing returns, so a test can see which handler
    // produced a result.
    LRESULT commandAnswer = 77;
    LRESULT notifyAnswer = 9;
    // NotHandled by default, so reflection passes each notification on to the parent unless a case
    // changes it.
    LRESULT reflectedAnswer = NotHandled;
    LRESULT reflectedSlot = 0;

    // A linear search over every message that reached default processing.
    bool Sent(UINT message) const
    {
        for (UINT m : defaultMessages)
            if (m == message)
                return true;
        return false;
    }
};

// A top-level overlapped window of the routing class with no parent and id 0. The title "Routing"
// has seven characters, which the WM_GETTEXTLENGTH check relies on.
bool MakeTopLevel(VWindow& window)
{
    return window.Create(nullptr, VRect(10, 10, 210, 160), WS_OVERLAPPEDWINDOW, RoutingClassName(), L"Routing", 0);
}

class WindowTest : public ::testing::Test {
protected:
    // Runs once for the suite, before any test creates a common control.
    static void SetUpTestSuite() { InitControls(); }
};

}  // namespace

TEST_F(WindowTest, CreateBindsAtCreationAndRoutesHandlers)
{
    RecordingWindow window;
    ASSERT_TRUE(MakeTopLevel(window));
    EXPECT_EQ(1, window.initialUpdates);
    // Windows of a class whose procedure is CommonWindowProc are bound while being created, so no
    // previous procedure is saved.
    EXPECT_EQ(nullptr, window.oldWindowProc) << "bound at WM_NCCREATE, no subclassing";
    EXPECT_EQ(&window, FindWindowObject(window.hwnd));
    // Top-level window: clip children and siblings.
    const LONG style = GetWindowLongW(window.hwnd, GWL_STYLE);
    EXPECT_TRUE(style & WS_CLIPCHILDREN);
    EXPECT_TRUE(style & WS_CLIPSIBLINGS);

    // An invented handle. It is only passed through to OnCommand and never used as a window.
    HWND fake = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
    // MAKEWPARAM puts 42 in the low word (the command id) and 3 in the high word (the notify
    // code), so OnCommand must receive (3, 42, fake) and its answer of 77 must come back to the
    // sender.
    EXPECT_EQ(77, SendMessageW(window.hwnd, WM_COMMAND, MAKEWPARAM(42, 3), reinterpret_cast<LPARAM>(fake)));
    ASSERT_EQ(1u, window.commands.size());
    EXPECT_EQ(3u, window.commands[0].code);
    EXPECT_EQ(42u, window.commands[0].id);
    EXPECT_EQ(fake, window.commands[0].control);
    // A handled command must not also reach default processing.
    EXPECT_FALSE(window.Sent(WM_COMMAND));

    // A NotHandled answer goes on to default processing.
    window.commandAnswer = NotHandled;
    // Default processing answers 0 for WM_COMMAND, and the message is then recorded in
    // defaultMessages.
    EXPECT_EQ(0, SendMessageW(window.hwnd, WM_COMMAND, MAKEWPARAM(43, 0), 0));
    EXPECT_TRUE(window.Sent(WM_COMMAND));

    window.sizes.clear();
    // MAKELPARAM(120, 80) carries width 120 in the low word and height 80 in the high word, which
    // OnSize must unpack.
    SendMessageW(window.hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(120, 80));
    ASSERT_EQ(1u, window.sizes.size());
    EXPECT_EQ(120, window.sizes[0].width);
    EXPECT_EQ(80, window.sizes[0].height);

    // Messages without a handler get DefWindowProcW's answer.
    EXPECT_EQ(7, SendMessageW(window.hwnd, WM_GETTEXTLENGTH, 0, 0));

    // Keeps the handle, because destruction clears window.hwnd and unregisters the object.
    HWND handle = window.hwnd;
    DestroyWindow(handle);
    EXPECT_EQ(1, window.destroyCalls);
    EXPECT_EQ(nullptr, window.hwnd);
    EXPECT_EQ(nullptr, FindWindowObject(handle));
}

TEST_F(WindowTest, CreateRefusals)
{
    RecordingWindow vetoed;
    vetoed.createAllowed = false;
    // The PreCreateWindow veto makes Create fail and leaves no handle.
    EXPECT_FALSE(MakeTopLevel(vetoed));
    EXPECT_EQ(nullptr, vetoed.hwnd);

    // A refusing OnInitialUpdate at WM_NCCREATE makes the creation fail.
    RecordingWindow refused;
    refused.initAnswer = false;
    EXPECT_FALSE(MakeTopLevel(refused));
    // The handle may have been stored before creation failed, so the test accepts either no handle
    // or a handle that is no longer a window.
    EXPECT_TRUE(refused.hwnd == nullptr || !IsWindow(refused.hwnd));
}

TEST_F(WindowTest, SubclassedControlAndAttachTwice)
{
    RecordingWindow parent;
    ASSERT_TRUE(MakeTopLevel(parent));

    // A system control created through Create is subclassed after creation.
    RecordingWindow control;
    // The "Static" class has its own procedure, so the object binds by subclassing after creation,
    // and id 55 becomes the control id.
    ASSERT_TRUE(control.Create(&parent, VRect(0, 0, 50, 20), WS_CHILD | WS_VISIBLE, L"Static", L"text", 55));
    EXPECT_NE(nullptr, control.oldWindowProc);
    EXPECT_EQ(55, control.id);
    EXPECT_EQ(55, GetDlgCtrlID(control.hwnd));
    EXPECT_EQ(1, control.initialUpdates);
    EXPECT_TRUE(GetWindowLongW(control.hwnd, GWL_STYLE) & WS_CLIPSIBLINGS);
    // The control's own procedure still answers what it is not asked of us.
    EXPECT_EQ(4, SendMessageW(control.hwnd, WM_GETTEXTLENGTH, 0, 0));

    // Attaching again: no second subclassing, OnInitialUpdate only on request.
    WNDPROC saved = control.oldWindowProc;
    // Attaching the same handle again keeps the saved procedure and skips OnInitialUpdate when the
    // second argument is false.
    EXPECT_TRUE(control.Attach(control.hwnd, false));
    EXPECT_EQ(saved, control.oldWindowProc);
    EXPECT_EQ(1, control.initialUpdates);
    EXPECT_TRUE(control.Attach(control.hwnd, true));
    EXPECT_EQ(2, control.initialUpdates);

    // A refusing OnInitialUpdate unsubclasses; the handle stays stored.
    HWND plain = CreateWindowExW(0, L"Static", L"x", WS_CHILD, 0, 0, 10, 10, parent.hwnd, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    RecordingWindow refusing;
    refusing.initAnswer = false;
    // The refused Attach restores the Static procedure, so no longer routes through
    // CommonWindowProc, but the object keeps the handle.
    EXPECT_FALSE(refusing.Attach(plain, false));
    EXPECT_EQ(nullptr, refusing.oldWindowProc);
    EXPECT_EQ(plain, refusing.hwnd);
    EXPECT_NE(reinterpret_cast<LONG_PTR>(CommonWindowProc), GetWindowLongPtrW(plain, GWLP_WNDPROC));
    refusing.hwnd = nullptr;  // else it would be found first for the handle

    // Destroying an object whose window it subclassed destroys the window;
    // a temporary object over a foreign control leaves it alive.
    HWND subclassed = control.hwnd;
    {
        // A temporary wrapper reports its own kind and leaves the foreign control alive when it
        // goes out of scope.
        VTempWindow temp(plain);
        EXPECT_EQ(WindowKind::TempWindow, temp.GetKind());
    }
    EXPECT_TRUE(IsWindow(plain));
    {
        RecordingWindow owner;
        // This object subclasses plain, so its destructor destroys the window. control still holds
        // its own window, which stays alive.
        ASSERT_TRUE(owner.Attach(plain, false));
    }
    EXPECT_FALSE(IsWindow(plain));
    EXPECT_TRUE(IsWindow(subclassed));
}

TEST_F(WindowTest, ReflectedNotify)
{
    RecordingWindow parent;
    ASSERT_TRUE(MakeTopLevel(parent));
    RecordingWindow child;
    ASSERT_TRUE(child.Create(&parent, VRect(0, 0, 50, 20), WS_CHILD, L"Static", L"", 60));
    // A child window with no object behind it; its notifications cannot be reflected to a child
    // object.
    HWND orphan = CreateWindowExW(0, L"Static", L"", WS_CHILD, 0, 0, 10, 10, parent.hwnd, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);

    struct Case {
        const char* name;
        bool fromChildObject;
        LRESULT reflectedAnswer;
        // The caller presets the result to 1 before reflecting, so slot 0 shows whether that
        // preset survives.
        LRESULT slot;  // 0: leave the preset 1
        LRESULT expected;
        bool parentCalled;
    } cases[] = {
        {"consumed with answer 5", true, -1, 5, 5, false},
        {"consumed with the preset answer", true, -1, 0, 1, false},
        {"not consumed (0)", true, 0, 5, 9, true},
        {"not consumed (NotHandled)", true, NotHandled, 0, 9, true},
        {"sender without object", false, -1, 5, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parent.notifies.clear();
        child.reflected.clear();
        child.reflectedAnswer = c.reflectedAnswer;
        child.reflectedSlot = c.slot;
        NMHDR header{};
        header.hwndFrom = c.fromChildObject ? child.hwnd : orphan;
        // idFrom and wParam both carry 60, the child's id.
        header.idFrom = 60;
        header.code = 1234;
        EXPECT_EQ(c.expected, SendMessageW(parent.hwnd, WM_NOTIFY, 60, reinterpret_cast<LPARAM>(&header)));
        EXPECT_EQ(c.parentCalled, !parent.notifies.empty());
        // Reflection is tried only when the sender is bound to an object, whatever the answer.
        EXPECT_EQ(c.fromChildObject, !child.reflected.empty());
    }
}

// WM_CLOSE closes through Close; the end of the session closes nothing when
// it is only asked (WM_QUERYENDSESSION, answered yes by default processing)
// or cancelled (WM_ENDSESSION with FALSE), and closes at WM_ENDSESSION TRUE.
TEST_F(WindowTest, CloseAndSessionMessages)
{
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        bool closeAnswer;
        int expectedCloseCalls;
        bool expectedEndSession;
        LRESULT expectedResult;
        bool destroyed;
        bool reachesDefault;
    } cases[] = {
        {"WM_CLOSE", WM_CLOSE, 0, true, 1, false, 0, true, false},
        {"WM_CLOSE refused", WM_CLOSE, 0, false, 1, false, 0, false, false},
        {"WM_QUERYENDSESSION", WM_QUERYENDSESSION, 0, true, 0, false, 1, false, true},
        {"WM_ENDSESSION ending", WM_ENDSESSION, TRUE, true, 1, true, 0, true, false},
        {"WM_ENDSESSION cancelled", WM_ENDSESSION, FALSE, true, 0, false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case, since some cases destroy theirs.
        RecordingWindow window;
        window.closeAnswer = c.closeAnswer;
        ASSERT_TRUE(MakeTopLevel(window));
        HWND handle = window.hwnd;
        EXPECT_EQ(c.expectedResult, SendMessageW(handle, c.message, c.wParam, 0));
        // ASSERT rather than EXPECT, so closeCalls[0] is read only when the count matches.
        ASSERT_EQ(static_cast<size_t>(c.expectedCloseCalls), window.closeCalls.size());
        if (c.expectedCloseCalls) {
            EXPECT_EQ(c.expectedEndSession, window.closeCalls[0]);
        }
        EXPECT_EQ(c.destroyed, !IsWindow(handle));
        EXPECT_EQ(c.reachesDefault, window.Sent(c.message));
    }
}

TEST_F(WindowTest, WindowsWithoutObject)
{
    HWND dialogClass = CreateWindowExW(0, L"#32770", L"dlg", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
    HWND staticClass = CreateWindowExW(0, L"Static", L"abc", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(dialogClass && staticClass);
    // Neither window has an object. The dialog-class window answers 0, while the static-class
    // window answers 3, the length of "abc".
    EXPECT_EQ(0, CommonWindowProc(dialogClass, WM_GETTEXTLENGTH, 0, 0));
    EXPECT_EQ(3, CommonWindowProc(staticClass, WM_GETTEXTLENGTH, 0, 0));
    DestroyWindow(dialogClass);
    DestroyWindow(staticClass);
}

TEST_F(WindowTest, ControlKinds)
{
    RecordingWindow parent;
    ASSERT_TRUE(MakeTopLevel(parent));
    struct Case {
        const wchar_t* className;
        DWORD style;
        WindowKind expected;
    } cases[] = {
        {L"Button", BS_PUSHBUTTON, WindowKind::Button},
        {L"BUTTON", BS_DEFPUSHBUTTON, WindowKind::Button},
        {L"Button", BS_CHECKBOX, WindowKind::CheckBox},
        {L"Button", BS_AUTOCHECKBOX, WindowKind::CheckBox},
        {L"Button", BS_3STATE, WindowKind::CheckBox},
        {L"Button", BS_AUTO3STATE, WindowKind::CheckBox},
        {L"Button", BS_GROUPBOX, WindowKind::GroupBox},
        {L"Button", BS_RADIOBUTTON, WindowKind::RadioButton},
        {L"Button", BS_AUTORADIOBUTTON, WindowKind::RadioButton},
        {L"Edit", 0, WindowKind::Edit},
        {L"ComboBox", 0, WindowKind::ComboBox},
        {L"ListBox", 0, WindowKind::ListBox},
        {L"Static", 0, WindowKind::Static},
        {L"ScrollBar", 0, WindowKind::ScrollBar},
        {WC_TREEVIEWW, 0, WindowKind::TreeView},
        {WC_LISTVIEWW, 0, WindowKind::ListView},
        {WC_TABCONTROLW, 0, WindowKind::Tab},
        {WC_HEADERW, 0, WindowKind::Header},
        {PROGRESS_CLASSW, 0, WindowKind::Progress},
        {RoutingClassName(), 0, WindowKind::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.className, c.className + wcslen(c.className)) << " "
                                        << c.style);
        HWND w = CreateWindowExW(0, c.className, L"", WS_CHILD | c.style, 0, 0, 10, 10, parent.hwnd, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(nullptr, w);
        // The kind comes from the class name, which is matched regardless of case ("BUTTON"), and
        // for buttons also from the button style. An unknown registered class gives Unknown.
        EXPECT_EQ(c.expected, GetControlKind(w));
        DestroyWindow(w);
        // Once destroyed, the handle is no longer a window and gives Window, the same answer as
        // for a null handle.
        EXPECT_EQ(WindowKind::Window, GetControlKind(w)) << "dead handle";
    }
    EXPECT_EQ(WindowKind::Window, GetControlKind(nullptr));
}

TEST_F(WindowTest, WindowListOrderAndAutoDelete)
{
    RecordingWindow plain;
    VDialog dialog;
    EXPECT_EQ(WindowKind::Dialog, dialog.GetKind());
    EXPECT_TRUE(dialog.IsDialog());
    EXPECT_FALSE(plain.IsDialog());
    {
        // Although constructed after plain and dialog, the main dialog heads the list, while
        // dialog stays at the tail.
        VMainDialog main;
        EXPECT_EQ(WindowKind::MainDialog, main.GetKind());
        EXPECT_EQ(static_cast<VLinkedListItem*>(&main), GetWindowList().head) << "main dialog heads the list";
        EXPECT_EQ(static_cast<VLinkedListItem*>(&dialog), GetWindowList().tail);
        EXPECT_NE(nullptr, GetWindowList().Find(&main));
    }
    // Destroying the main dialog leaves plain and dialog in the list.
    EXPECT_NE(static_cast<VLinkedListItem*>(nullptr), GetWindowList().head);
    const VWindow* gone = nullptr;
    {
        RecordingWindow temporary;
        // The address is kept only for comparison after the destructor has unlinked the object.
        gone = &temporary;
        EXPECT_NE(nullptr, GetWindowList().Find(gone));
    }
    EXPECT_EQ(nullptr, GetWindowList().Find(gone));

    // An auto-deleting object goes with its window.
    static int deleted = 0;
    struct AutoDeleting : RecordingWindow {
        ~AutoDeleting() override { ++deleted; }
    };
    auto* owned = new AutoDeleting;
    // With wfAutoDelete set, destroying the window deletes the object: the destructor runs once
    // and the list shrinks by one.
    owned->flags.bits |= VWindow::wfAutoDelete;
    ASSERT_TRUE(MakeTopLevel(*owned));
    HWND handle = owned->hwnd;
    const int before = GetWindowList().count;
    DestroyWindow(handle);
    EXPECT_EQ(1, deleted);
    EXPECT_EQ(before - 1, GetWindowList().count);
    EXPECT_EQ(nullptr, FindWindowObject(handle));
}

TEST_F(WindowTest, ClientWindowFillsParent)
{
    RecordingWindow parent;
    ASSERT_TRUE(MakeTopLevel(parent));
    RecordingWindow child;
    ASSERT_TRUE(child.Create(&parent, VRect(0, 0, 5, 5), WS_CHILD | WS_VISIBLE, L"Static", L"", 61));
    parent.SetClientWindow(&child);
    EXPECT_EQ(&child, parent.clientWindow);

    RECT client{}, placed{};
    GetClientRect(parent.hwnd, &client);
    GetWindowRect(child.hwnd, &placed);
    EXPECT_EQ(client.right - client.left, placed.right - placed.left);
    EXPECT_EQ(client.bottom - client.top, placed.bottom - placed.top);

    // The child takes the 33 by 22 carried by the message, even though the parent itself is not
    // resized.
    SendMessageW(parent.hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(33, 22));
    GetWindowRect(child.hwnd, &placed);
    EXPECT_EQ(33, placed.right - placed.left);
    EXPECT_EQ(22, placed.bottom - placed.top);

    parent.SetClientWindow(nullptr);
    EXPECT_EQ(nullptr, parent.clientWindow);
}

TEST_F(WindowTest, PaintRoutineOnlyForPaintFlags)
{
    static int routed = 0;
    // Only windows with wfCustomPaint or wfDoubleBuffered reach this routine. ValidateRect empties
    // the update region that WM_PAINT would otherwise leave.
    SetPaintMessageRoutine([](VWindow&, HWND hwnd, WPARAM) -> LRESULT {
        ++routed;
        ValidateRect(hwnd, nullptr);
        return 0;
    });
    RecordingWindow plain;
    RecordingWindow custom;
    custom.flags.bits |= VWindow::wfCustomPaint;
    RecordingWindow buffered;
    buffered.flags.bits |= VWindow::wfDoubleBuffered;
    ASSERT_TRUE(MakeTopLevel(plain) && MakeTopLevel(custom) && MakeTopLevel(buffered));

    // Without either flag, WM_PAINT goes to default processing and skips the routine.
    SendMessageW(plain.hwnd, WM_PAINT, 0, 0);
    EXPECT_EQ(0, routed);
    EXPECT_TRUE(plain.Sent(WM_PAINT));
    SendMessageW(custom.hwnd, WM_PAINT, 0, 0);
    SendMessageW(buffered.hwnd, WM_PAINT, 0, 0);
    EXPECT_EQ(2, routed);
    EXPECT_FALSE(custom.Sent(WM_PAINT));

    // Double-buffered windows never erase their background.
    HDC dc = GetDC(buffered.hwnd);
    // A nonzero answer tells Windows the background is erased, and the message never reaches
    // default processing.
    EXPECT_EQ(1, SendMessageW(buffered.hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0));
    EXPECT_FALSE(buffered.Sent(WM_ERASEBKGND));
    ReleaseDC(buffered.hwnd, dc);
    // Clears the routine so that later tests paint normally.
    SetPaintMessageRoutine(nullptr);
}

TEST_F(WindowTest, TopLevelDialogClipStyles)
{
    struct Case {
        const char* name;
        int templateId;
        bool clipChildren;
    } cases[] = {
        {"group box", IDD_TEST_GROUPBOX, false},
        {"plain push buttons only", IDD_TEST_PUSHONLY, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VDialog dialog;
        // Both templates are created modeless as top-level dialogs. Each gets WS_CLIPSIBLINGS, but
        // WS_CLIPCHILDREN is set only for the template of plain push buttons, not for the one with
        // a group box.
        ASSERT_NE(nullptr, dialog.CreateModeless(nullptr, c.templateId));
        const LONG style = GetWindowLongW(dialog.hwnd, GWL_STYLE);
        EXPECT_TRUE(style & WS_CLIPSIBLINGS);
        EXPECT_EQ(c.clipChildren, (style & WS_CLIPCHILDREN) != 0);
    }
}

TEST_F(WindowTest, CaptionRect)
{
    RecordingWindow window;
    ASSERT_TRUE(MakeTopLevel(window));
    VRect caption;
    window.GetCaptionRect(caption);
    const int frameX = GetSystemMetrics(SM_CXFRAME);
    const int frameY = GetSystemMetrics(SM_CYFRAME);
    RECT outer{};
    GetWindowRect(window.hwnd, &outer);
    // The caption lies in window coordinates inside the sizing frame. It runs from (frameX,
    // frameY) to the outer width minus frameX, and its bottom is frameY plus the caption height
    // minus one border.
    EXPECT_EQ(frameX, caption.left);
    EXPECT_EQ(frameY, caption.top);
    EXPECT_EQ(outer.right - outer.left - frameX, caption.right);
    EXPECT_EQ(frameY + GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER), caption.bottom);

    RecordingWindow parent;
    ASSERT_TRUE(MakeTopLevel(parent));
    RecordingWindow child;
    ASSERT_TRUE(child.Create(&parent, VRect(0, 0, 5, 5), WS_CHILD, L"Static", L"", 1));
    child.GetCaptionRect(caption);
    // A child without a caption gets an empty rectangle.
    EXPECT_TRUE(IsRectEmpty(&caption));
}
