/*
 * Sets up and tears down the fixture and drives the main window. SetUp starts OLE, sets the
 * application's title and empties a private registry key. Open builds a MainDialog bound to that
 * key, then creates and shows its window. Command and Click send the WM_COMMAND a button click
 * would send. PumpUntil runs the thread's messages, offering each to the dialog first. TearDown
 * closes the window and empties or restores the shared globals the tests change, so no test sees
 * another's state.
 */
#include "MainWindowTest.h"

#include <ole2.h>

#include "Application.h"
#include "DialogDriver.h"
#include "OmitFolders.h"
#include "StartUp.h"

void MainWindowTest::SetUp()
{
    OleInitialize(nullptr);
    GetApplication()->title.Assign(kTitle);
    registryKey = TestRegistryKeyPath(L"MainWindow");
    DeleteTestRegistryKey(registryKey);
    // batchMode is a global that some tests set, and TearDown puts this value back.
    savedBatchMode = batchMode;
}

void MainWindowTest::TearDown()
{
    CheckLastKey();
    CloseWindow();
    batchMode = savedBatchMode;
    // These lists and the flag are process-wide, not part of the dialog, so they survive
    // CloseWindow and must be emptied here.
    settingsFilePairs.DeleteAll();
    settingsFileNamedKeys = false;
    omitFolders.DeleteAll();
    DeleteTestRegistryKey(registryKey);
    OleUninitialize();
}

MainDialog& MainWindowTest::Open(const std::function<void(MainDialog&)>& prepare, MainDialog* object)
{
    // reset deletes any earlier object before taking the new one. prepare runs before
    // CreateMainWindow, so fields it changes are in place when the window is built.
    dialog.reset(object ? object : new MainDialog);
    dialog->registryKeyPath.Assign(registryKey.c_str());
    if (prepare)
        prepare(*dialog);
    HWND window = CreateMainWindow(*dialog);
    EXPECT_NE(window, nullptr);
    // A failed creation is recorded by the EXPECT above, and the object is still returned unshown.
    if (window)
        ShowMainWindow(*dialog, SW_SHOWNORMAL, batchMode);
    return *dialog;
}

void MainWindowTest::CloseWindow()
{
    if (dialog && dialog->hwnd)
        DestroyWindow(dialog->hwnd);
    dialog.reset();
    MSG message;
    // Takes only WM_QUIT off the queue and leaves any other message for later pumping.
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        quitPosted = true;
}

HWND MainWindowTest::PageControl(mPage& page, int id) const
{
    return GetDlgItem(page.hwnd, id);
}

void MainWindowTest::Click(mPage& page, int id)
{
    HWND control = PageControl(page, id);
    SendMessageW(page.hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
    // A key that ended the command's box or sheet: where the focus went.
    CheckLastKey();
}

void MainWindowTest::Command(UINT id)
{
    HWND control = GetDlgItem(dialog->hwnd, static_cast<int>(id));
    SendMessageW(dialog->hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
    CheckLastKey();
}

bool MainWindowTest::PumpUntil(const std::function<bool()>& done, DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        // Unsigned subtraction of tick counts keeps the elapsed time right even when GetTickCount
        // wraps past zero.
        if (GetTickCount() - start > milliseconds)
            return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quitPosted = true;
                continue;
            }
            // A message the dialog's PreTranslateMessage handles is neither translated nor
            // dispatched again. Without a dialog, every message is dispatched.
            if (!dialog || !dialog->PreTranslateMessage(&message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        // Sleeps up to 20 ms unless input arrives, so done() is checked again at least that often
        // without a busy loop.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
}

std::wstring TextOf(HWND window)
{
    return WindowText(window);
}

bool IsChecked(HWND button)
{
    return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void PressOk(HWND dialog)
{
    Press(dialog, IDOK);
}

