// Dialogs from the test templates, the main window, the application object,
// the message loop and the small resource holders.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Application.h"
#include "Dialog.h"
#include "Menu.h"
#include "TestSupport.h"
#include "test_resource.h"

namespace {

// Reads a control's text by ID, cut off at 255 characters.
std::wstring ItemText(HWND dialog, int id)
{
    wchar_t text[256] = {};
    GetDlgItemTextW(dialog, id, text, 256);
    return text;
}

// Counts each overridden handler and lets a case choose what each one answers.
class TestDialog : public VDialog {
public:
    bool OnInitialUpdate() override
    {
        ++initCalls;
        // Refusing returns before the base runs, so nothing is bound or written; DoModal then ends
        // with IDCANCEL.
        if (!initAnswer)
            return false;
        // Binds only on the first call. The modeless test re-sends WM_INITDIALOG, which runs this
        // again and would otherwise bind the edit twice.
        if (initCalls == 1)
            AddDialogData(GetDlgItem(hwnd, IDC_TEST_EDIT), DdxDataType::String, &text);
        // The base call writes bound data into the controls, so writtenText captured afterwards
        // shows what the write put there ("preset").
        const bool result = VDialog::OnInitialUpdate();
        if (initCalls == 1) {
            writtenText = ItemText(hwnd, IDC_TEST_EDIT);
            // onInit runs after the write, so a lambda that types into the edit overrides the
            // written value.
            if (onInit)
                onInit(*this);
        }
        return result;
    }
    bool OnOK() override
    {
        ++okCalls;
        // Short-circuit: a refused OK skips the base, so controls are not read and the dialog
        // stays open.
        return okAnswer && VDialog::OnOK();
    }
    bool OnCancel() override
    {
        ++cancelCalls;
        // Counts and returns true without calling the base; the cases show the dialog still ends
        // with IDCANCEL.
        return true;
    }
    LRESULT OnNotify(WPARAM, NMHDR*) override { return notifyAnswer; }
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP) {
            // Re-sends WM_INITDIALOG from inside the running dialog to capture its answer, then
            // ends the modal loop with 5.
            initDialogAnswer = SendMessageW(window, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(static_cast<VWindow*>(this)));
            EndDialog(5);
            return 0;
        }
        return VDialog::WindowProc(window, message, wParam, lParam);
    }

    std::function<void(TestDialog&)> onInit;
    VString text;
    std::wstring writtenText;
    int initCalls = 0;
    int okCalls = 0;
    int cancelCalls = 0;
    bool initAnswer = true;
    bool okAnswer = true;
    LRESULT notifyAnswer = NotHandled;
    // Starts at -100 so an untouched value is told apart from the 0 or 1 the dialog may answer.
    LRESULT initDialogAnswer = -100;
};

void Post(HWND window, UINT command)
{
    // Posted, not sent, so the click runs from the dialog's loop after OnInitialUpdate returns.
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
}

class DialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
    }
};

}  // namespace

TEST_F(DialogTest, ModalDialogsEndedFromTheirInitialUpdate)
{
    struct Case {
        const char* name;
        int templateId;
        bool initAnswer;
        bool okAnswer;
        std::function<void(TestDialog&)> onInit;
        int expectedResult;
        int expectedOk;
        int expectedCancel;
    } cases[] = {
        {"EndDialog with a value", IDD_TEST_MODAL, true, true, [](TestDialog& d) { d.EndDialog(42); }, 42, 0, 0},
        {"refused initial update", IDD_TEST_MODAL, false, true, nullptr, IDCANCEL, 0, 0},
        {"OK reads the controls", IDD_TEST_MODAL, true, true,
         [](TestDialog& d) {
             SetDlgItemTextW(d.hwnd, IDC_TEST_EDIT, L"typed");
             Post(d.hwnd, IDOK);
         },
         IDOK, 1, 0},
        {"refused OK stays open until Cancel", IDD_TEST_MODAL, true, false,
         [](TestDialog& d) {
             // Both clicks are queued; OK is refused and the dialog stays open for Cancel, giving
             // one call to each.
             Post(d.hwnd, IDOK);
             Post(d.hwnd, IDCANCEL);
         },
         IDCANCEL, 1, 1},
        {"Close goes through Cancel", IDD_TEST_MODAL, true, true, [](TestDialog& d) { d.Close(); }, IDCANCEL,
         0, 1},
        {"WM_CLOSE goes through Cancel", IDD_TEST_MODAL, true, true,
         [](TestDialog& d) { PostMessageW(d.hwnd, WM_CLOSE, 0, 0); }, IDCANCEL, 0, 1},
        {"Close without a Cancel control", IDD_TEST_NOCANCEL, true, true, [](TestDialog& d) { d.Close(); },
         IDCANCEL, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDialog dialog;
        dialog.text.Assign(L"preset");
        dialog.initAnswer = c.initAnswer;
        dialog.okAnswer = c.okAnswer;
        dialog.onInit = c.onInit;
        EXPECT_EQ(c.expectedResult, dialog.DoModal(nullptr, c.templateId));
        // IsModal stays true after DoModal returns, while hwnd is cleared.
        EXPECT_TRUE(dialog.IsModal());
        EXPECT_EQ(c.expectedOk, dialog.okCalls);
        EXPECT_EQ(c.expectedCancel, dialog.cancelCalls);
        EXPECT_EQ(nullptr, dialog.hwnd);
        // Only where initialization ran on the template that has the edit.
        if (c.initAnswer && c.templateId == IDD_TEST_MODAL) {
            EXPECT_EQ(L"preset", dialog.writtenText);
            // The edit is read back only when OK was called and accepted; otherwise the variable
            // keeps "preset".
            EXPECT_STREQ(c.expectedOk && c.okAnswer ? L"typed" : L"preset", dialog.text.String());
        }
    }
}

TEST_F(DialogTest, ModalAndModelessAnswersToInitDialog)
{
    TestDialog modal;
    // Posted so the WM_APP hook runs inside the modal loop after initialization.
    modal.onInit = [](TestDialog& d) { PostMessageW(d.hwnd, WM_APP, 0, 0); };
    EXPECT_EQ(5, modal.DoModal(nullptr, IDD_TEST_MODAL));
    // A modal dialog answers 1 to WM_INITDIALOG.
    EXPECT_EQ(1, modal.initDialogAnswer);

    TestDialog modeless;
    ASSERT_NE(nullptr, modeless.CreateModeless(nullptr, IDD_TEST_MODAL));
    // A modeless one answers 0, and initCalls of 2 shows the re-sent message ran OnInitialUpdate
    // again.
    EXPECT_EQ(0, SendMessageW(modeless.hwnd, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(static_cast<VWindow*>(&modeless))));
    EXPECT_EQ(2, modeless.initCalls);
}

TEST_F(DialogTest, MissingTemplate)
{
    TestDialog dialog;
    // Template 999 does not exist: DoModal gives -1, CreateModeless gives null, and initialization
    // never runs.
    EXPECT_EQ(-1, dialog.DoModal(nullptr, 999));
    EXPECT_EQ(nullptr, dialog.CreateModeless(nullptr, 999));
    EXPECT_EQ(0, dialog.initCalls);
}

TEST_F(DialogTest, HiddenModelessDialogDrivenBySendMessage)
{
    TestDialog dialog;
    dialog.text.Assign(L"first");
    HWND handle = dialog.CreateModeless(nullptr, IDD_TEST_DDX);
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(handle, dialog.hwnd);
    EXPECT_FALSE(dialog.IsModal());
    // The modeless dialog is created hidden, yet it has already run initialization once and
    // written "first".
    EXPECT_FALSE(IsWindowVisible(handle));
    EXPECT_EQ(1, dialog.initCalls);
    EXPECT_EQ(L"first", ItemText(handle, IDC_TEST_EDIT));

    // Answers leave the dialog procedure through DWLP_MSGRESULT; NotHandled
    // never comes out as a result.
    struct NotifyCase {
        LRESULT handlerAnswer;
        LRESULT expected;
    } notifyCases[] = {{5, 5}, {0, 0}, {NotHandled, 0}, {-1, -1}};
    for (const NotifyCase& c : notifyCases) {
        SCOPED_TRACE(c.handlerAnswer);
        dialog.notifyAnswer = c.handlerAnswer;
        NMHDR header{};
        header.hwndFrom = GetDlgItem(handle, IDC_TEST_LABEL);
        header.code = 77;
        EXPECT_EQ(c.expected, SendMessageW(handle, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)));
    }
    EXPECT_EQ(0, SendMessageW(handle, WM_COMMAND, MAKEWPARAM(4321, 0), 0));
    // The unknown command ID 4321 leaves no NotHandled behind in DWLP_MSGRESULT.
    EXPECT_NE(NotHandled, GetWindowLongPtrW(handle, DWLP_MSGRESULT));
    // Default processing of the dialog manager still answers.
    EXPECT_EQ(static_cast<LRESULT>(wcslen(L"Data exchange")), SendMessageW(handle, WM_GETTEXTLENGTH, 0, 0));

    SetDlgItemTextW(handle, IDC_TEST_EDIT, L"second");
    // OK on a modeless dialog reads the edit into text, and the sent message returns 0.
    EXPECT_EQ(0, SendMessageW(handle, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0));
    EXPECT_EQ(1, dialog.okCalls);
    EXPECT_STREQ(L"second", dialog.text.String());

    // WM_CLOSE on a modeless dialog destroys it, clears hwnd and empties the bindings without
    // calling OnCancel.
    EXPECT_EQ(0, SendMessageW(handle, WM_CLOSE, 0, 0));
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(nullptr, dialog.hwnd);
    EXPECT_EQ(0, dialog.ddxList.count);
    EXPECT_EQ(0, dialog.cancelCalls);
}

TEST_F(DialogTest, DialogMessagePreTranslation)
{
    TestDialog dialog;
    ASSERT_NE(nullptr, dialog.CreateModeless(nullptr, IDD_TEST_DDX));
    MSG message{};
    message.hwnd = GetDlgItem(dialog.hwnd, IDC_TEST_EDIT);
    message.message = WM_NULL;
    // A message to a control of a framework dialog counts as that dialog's message.
    EXPECT_TRUE(IsDialogMessageFor(&message));

    // "#32770" is the system dialog class; this window has no framework object behind it.
    HWND foreign = CreateWindowExW(0, L"#32770", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    message.hwnd = foreign;
    EXPECT_FALSE(IsDialogMessageFor(&message)) << "no object for the top-level window";
    message.hwnd = nullptr;
    EXPECT_FALSE(IsDialogMessageFor(&message));
    EXPECT_FALSE(IsDialogMessageFor(nullptr));
    DestroyWindow(foreign);
}

TEST_F(DialogTest, MessageLoop)
{
    // The loop's window sees each message first and may drop it.
    struct Filtering : VWindow {
        // Returning true drops the message before dispatch; only WM_APP + 1 is dropped.
        bool PreTranslateMessage(MSG* message) override
        {
            seen.push_back(message->message);
            return message->message == WM_APP + 1;
        }
        std::vector<UINT> seen;
    } loopWindow;
    // Static because a local struct cannot capture. Only the two test messages are counted.
    static int dispatched = 0;
    struct Target : VWindow {
        LRESULT WindowProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_APP + 1 || message == WM_APP + 2)
                ++dispatched;
            return VWindow::WindowProc(w, message, wParam, lParam);
        }
    } target;
    ASSERT_TRUE(target.Create(nullptr, VRect(), WS_POPUP, L"Static", L"", 0));

    PostMessageW(target.hwnd, WM_APP + 1, 0, 0);
    PostMessageW(target.hwnd, WM_APP + 2, 0, 0);
    // Quit is queued after both messages, so the loop sees them first and returns the exit code 7.
    PostQuitMessage(7);
    EXPECT_EQ(7, RunMessageLoop(&loopWindow));
    EXPECT_EQ(1, dispatched) << "the dropped message is not dispatched";
    EXPECT_NE(loopWindow.seen.end(), std::find(loopWindow.seen.begin(), loopWindow.seen.end(), WM_APP + 2u));
    // currentMessage holds the last message retrieved, which is WM_QUIT.
    EXPECT_EQ(WM_QUIT, currentMessage.message);
}

TEST_F(DialogTest, MainDialogClosingEndsTheLoop)
{
    {
        // No window at all: WM_QUIT (0) all the same.
        VMainDialog main;
        // Constructing a main dialog registers it as the main window; destroying it at the block's
        // end unregisters it (see 616).
        EXPECT_EQ(&main, GetMainWindow());
        EXPECT_EQ(LoadIconW(nullptr, IDI_APPLICATION), main.icon);
        EXPECT_TRUE(main.Close());
        EXPECT_EQ(0, RunMessageLoop(&main));
    }
    EXPECT_EQ(nullptr, GetMainWindow());

    VMainDialog main;
    ASSERT_NE(nullptr, main.CreateModeless(nullptr, IDD_TEST_PUSHONLY));
    // Creation sets the custom-paint flag, and the drag-icon query answers with the dialog's icon.
    EXPECT_TRUE(main.flags.IsSet(VWindow::wfCustomPaint));
    EXPECT_EQ(reinterpret_cast<LRESULT>(main.icon), SendMessageW(main.hwnd, WM_QUERYDRAGICON, 0, 0));

    VApplication* app = GetApplication();
    // The application object is shared across tests, so its title is saved here and restored
    // below.
    VString savedTitle(app->title);
    app->title.Assign(L"App");
    EXPECT_TRUE(app->SetDocumentTitle(nullptr, true));
    wchar_t caption[64] = {};
    GetWindowTextW(main.hwnd, caption, 64);
    // A null document name shows as "Untitled" behind the application title.
    EXPECT_STREQ(L"App - Untitled", caption);
    EXPECT_TRUE(app->SetDocumentTitle(L"Doc", false));
    GetWindowTextW(main.hwnd, caption, 64);
    EXPECT_STREQ(L"App - Doc", caption);
    app->title.Clear();
    EXPECT_TRUE(app->SetDocumentTitle(nullptr, true));
    GetWindowTextW(main.hwnd, caption, 64);
    // With an empty application title, the caption is left empty.
    EXPECT_STREQ(L"", caption);
    app->title.Assign(savedTitle);

    HWND handle = main.hwnd;
    PostMessageW(handle, WM_CLOSE, 0, 0);
    // WM_CLOSE on the main dialog destroys it and ends the loop with 0.
    EXPECT_EQ(0, RunMessageLoop(&main));
    EXPECT_FALSE(IsWindow(handle));
}

namespace {

void CALLBACK EndTheLoop(HWND, UINT, UINT_PTR, DWORD)
{
    // Guard timer callback: a loop that never ends returns 5, which fails the expectation of 0.
    PostQuitMessage(5);
}

}  // namespace

// Windows asks (here from another thread, as from another program) whether
// the session may end: the dialog says yes and stays, as does the loop, since
// another program may still cancel; a cancelled end leaves it as it was, and
// only the end itself closes it and ends the loop.
TEST_F(DialogTest, ASessionEndIsAnsweredYesAndOnlyItsEndClosesTheDialog)
{
    VMainDialog main;
    ASSERT_NE(nullptr, main.CreateModeless(nullptr, IDD_TEST_PUSHONLY));
    HWND handle = main.hwnd;
    struct Sent {
        UINT message;
        WPARAM wParam;
        // Preset to 99 so an answer that never arrives stays visible.
        DWORD_PTR answer;
        LRESULT delivered;
        bool windowAfter;
    } sent[] = {{WM_QUERYENDSESSION, 0, 99, 0, false}, {WM_ENDSESSION, FALSE, 99, 0, false},
                {WM_ENDSESSION, TRUE, 99, 0, false}};
    std::atomic<int> done{0};
    // The asker sends synchronously; the main thread's loop serves these cross-thread sends while
    // it runs.
    std::thread asker([&] {
        for (Sent& s : sent) {
            // A nonzero return means the message was delivered within the 10-second timeout.
            s.delivered = SendMessageTimeoutW(handle, s.message, s.wParam, 0, SMTO_NORMAL, 10000, &s.answer);
            // The window's own thread has handled what it posted itself by now.
            Sleep(200);
            s.windowAfter = IsWindow(handle) != FALSE;
            ++done;
        }
    });
    // Should the loop not end, the test does after a while.
    const UINT_PTR guard = SetTimer(nullptr, 0, 15000, EndTheLoop);
    EXPECT_EQ(0, RunMessageLoop(&main));
    // Removed so the guard cannot post a quit into later tests.
    KillTimer(nullptr, guard);
    asker.join();
    EXPECT_EQ(3, done.load());
    for (const Sent& s : sent)
        EXPECT_NE(0, s.delivered) << s.message << " " << s.wParam;
    // 1 is a yes to the session query.
    EXPECT_EQ(1u, sent[0].answer);
    EXPECT_TRUE(sent[0].windowAfter);
    EXPECT_TRUE(sent[1].windowAfter);
    // Only WM_ENDSESSION with TRUE destroys the window; the query and a cancelled end leave it
    // alive.
    EXPECT_FALSE(sent[2].windowAfter);
    EXPECT_FALSE(IsWindow(handle));
}

TEST_F(DialogTest, ApplicationObjectKeepsModuleHandlesInStep)
{
    HINSTANCE exe = GetModuleHandleW(nullptr);
    HINSTANCE other = GetModuleHandleW(L"kernel32.dll");
    {
        VApplication app;
        EXPECT_EQ(&app, GetApplication());
        // Init sets instance and resources together while resources are unset, and stores the show
        // command.
        app.Init(other, SW_SHOWMINNOACTIVE);
        EXPECT_EQ(other, GetAppInstance());
        EXPECT_EQ(other, GetAppResources()) << "resources follow the instance";
        EXPECT_EQ(other, app.GetInstanceHandle());
        EXPECT_EQ(other, app.GetResourceHandle());
        EXPECT_EQ(SW_SHOWMINNOACTIVE, app.showCommand);

        // Resources set elsewhere stay.
        SetAppResources(exe);
        app.Init(other, SW_SHOW);
        EXPECT_EQ(exe, GetAppResources());
        // With both globals cleared, GetInstanceHandle falls back to the program's own module.
        SetAppInstance(nullptr);
        SetAppResources(nullptr);
        EXPECT_EQ(exe, app.GetInstanceHandle());

        // No title until one is assigned; GetAppTitle then returns the title's text.
        EXPECT_EQ(nullptr, GetAppTitle());
        app.title.Assign(L"Brambleleaf");
        EXPECT_STREQ(L"Brambleleaf", GetAppTitle());
    }
    // Made again on demand.
    VApplication* made = GetApplication();
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(nullptr, GetAppTitle());
    EXPECT_EQ(exe, GetAppInstance());
    EXPECT_EQ(exe, GetAppResources());
}

TEST_F(DialogTest, FindOption)
{
    char program[] = "prog.exe";
    char no3d[] = "/no3d";
    char config[] = "-c";
    char path[] = "settings.config";
    char* arguments[] = {program, no3d, config, path, nullptr};
    const int savedCount = __argc;
    char** savedVector = __argv;
    // Replaces the C runtime's argument globals so FindOption sees a known command line. Only
    // EXPECTs follow, so the restore below always runs.
    __argc = 4;
    __argv = arguments;

    VApplication* app = GetApplication();
    // The second argument turns on case-sensitive matching: "NO3D" matches "/no3d" only without
    // it.
    EXPECT_EQ(no3d, app->FindOption("NO3D", false));
    EXPECT_EQ(nullptr, app->FindOption("NO3D", true));
    EXPECT_EQ(no3d, app->FindOption("no3d", true));
    // An argument matches whole or after skipping its first character. The returned pointer is the
    // argv entry itself, and argv[0] is never searched.
    EXPECT_EQ(config, app->FindOption("-C", false));
    EXPECT_EQ(config, app->FindOption("c", true)) << "behind one leading character";
    EXPECT_EQ(path, app->FindOption("settings.config", true));
    EXPECT_EQ(nullptr, app->FindOption("prog.exe", false)) << "the program name is not an option";
    EXPECT_EQ(nullptr, app->FindOption("3d", false)) << "only one leading character is skipped";
    EXPECT_EQ(nullptr, app->FindOption(nullptr, false));

    __argc = savedCount;
    __argv = savedVector;
}

TEST_F(DialogTest, WaitCursorRestores)
{
    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    HCURSOR cross = LoadCursorW(nullptr, IDC_CROSS);

    // No cursor beforehand, so leaving the scope shows the arrow.
    SetCursor(nullptr);
    {
        VWaitCursor waitCursor;
        EXPECT_EQ(wait, GetCursor());
    }
    EXPECT_EQ(arrow, GetCursor()) << "no cursor before: the arrow";

    SetCursor(cross);
    {
        VWaitCursor waitCursor;
        // The cursor in place at construction is saved and put back on destruction.
        EXPECT_EQ(cross, waitCursor.savedCursor);
    }
    EXPECT_EQ(cross, GetCursor());
}

TEST_F(DialogTest, MenuHolderDestroysOwnedMenus)
{
    HMENU first = CreateMenu();
    HMENU second = CreateMenu();
    {
        VMenu menu;
        menu.Attach(first);
        // Attaching the menu already held does not destroy it.
        menu.Attach(first);  // the same menu again stays alive
        EXPECT_TRUE(IsMenu(first));
        menu.Attach(second);
        // Attaching a different menu destroys the owned previous one, and the destructor destroys
        // the last (see 792).
        EXPECT_FALSE(IsMenu(first));
        EXPECT_EQ(second, menu.menu);
        EXPECT_TRUE(menu.owns);
    }
    EXPECT_FALSE(IsMenu(second));
}

// System libraries come from the system folder only, never from the
// current or the program's folder.
TEST_F(DialogTest, SystemLibrariesOnlyFromTheSystemFolder)
{
    ScratchFolder scratch(L"bg_w1_library");
    const std::wstring folder = scratch.Root();
    ASSERT_FALSE(folder.empty());
    const std::wstring self = ProgramPath();
    const std::wstring planted = folder + L"\\bgplanted.dll";
    const std::wstring fakeCtl3d = folder + L"\\CTL3D32.DLL";
    // The test program itself serves as a loadable image under both planted names.
    ASSERT_TRUE(CopyFileW(self.c_str(), planted.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(self.c_str(), fakeCtl3d.c_str(), FALSE));

    wchar_t savedDirectory[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, savedDirectory);
    // Makes the scratch folder current, so an ordinary search would find the planted files.
    ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    {
        // The planted file would be found by an ordinary search.
        VLibrary ordinary;
        EXPECT_TRUE(ordinary.Load(L"bgplanted.dll"));
        ordinary.Free();

        VLibrary system;
        // LoadSystem rejects the planted file whether named bare, relatively or by full path.
        EXPECT_FALSE(system.LoadSystem(L"bgplanted.dll"));
        EXPECT_EQ(nullptr, system.module);
        EXPECT_FALSE(system.LoadSystem(L".\\bgplanted.dll"));
        EXPECT_FALSE(system.LoadSystem(planted.c_str()));
        EXPECT_TRUE(system.LoadSystem(L"kernel32.dll"));
        // A real system library loads, and GetProcedure resolves one of its exports.
        EXPECT_NE(nullptr, system.GetProcedure("GetTickCount"));

        // The 3-D controls library: never the planted copy; a library
        // without the entry points is freed at once.
        VCtl3DLibrary ctl3d;
        // The 3-D controls library may be absent; only when it loads is it checked not to be the
        // planted copy.
        if (ctl3d.Load()) {
            wchar_t loaded[MAX_PATH] = {};
            GetModuleFileNameW(ctl3d.module, loaded, MAX_PATH);
            EXPECT_NE(0, _wcsicmp(loaded, fakeCtl3d.c_str()));
        }
        VCtl3DLibrary withoutEntries;
        // kernel32 lacks the 3-D entry points, so loading fails and the module is freed.
        EXPECT_FALSE(withoutEntries.Load(L"kernel32.dll"));
        EXPECT_EQ(nullptr, withoutEntries.module);
    }
    SetCurrentDirectoryW(savedDirectory);
}
