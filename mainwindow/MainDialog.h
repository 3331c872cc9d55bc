// The program's main window: the modeless dialog 300 with the tab control of
// the four option pages and the buttons Info, Options..., Launch, Save and
// Exit. It holds the page options (the page font and the custom pictures
// among them) as one record, the six history lists, the popup menus and the
// file-type picture table, and it starts each page run and finishes it on
// its own thread.
#pragma once

#include <windows.h>

#include <array>
#include <memory>

#include "Application.h"  // VWaitCursor
#include "Controls.h"
#include "Dialog.h"
#include "DialogSupport.h"  // ShowMessage, ShowNotice
#include "Drawing.h"
#include "LinkedList.h"
#include "Menu.h"
#include "Pages.h"
#include "PairList.h"
#include "Process.h"
#include "StartUp.h"
#include "VString.h"

class MyPropertySheet;
class ImagesPropertySheet;
class VReplacingFile;

// Posted to the main window by a finished job (lParam: the Process) from
// the job's worker thread.
constexpr UINT RunFinished = WM_APP + 1;

// The page job of the current run, owned by the main window; null while idle.
extern Process* currentProcess;

// Where the options are kept, below HKEY_CURRENT_USER.
constexpr const wchar_t kRegistryKeyPath[] = L"Software\\Corvexa\\Brambleleaf";

class MainDialog : public VMainDialog, public ProcessOwner {
public:
    MainDialog();
    ~MainDialog() override;

    // --- window handlers (MainDialog.cpp; OnInitialUpdate: Initialisation.cpp) ---
    // The window's own keys (Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and
    // Ctrl+PgUp change the page, F1 opens the help at the page's topic),
    // then the dialog manager's.
    bool PreTranslateMessage(MSG* message) override;
    // RunFinished -> FinishRun; WM_ENABLE switches the tooltips off while a
    // box or sheet holds the window (and back on after it); everything else
    // to VMainDialog.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // The command table; ids without a row go to VDialog::OnCommand. While
    // the update check waits, every command is dropped.
    LRESULT OnCommand(UINT notifyCode, UINT commandId, HWND control) override;
    bool OnInitialUpdate() override;
    // False while a job exists: the window may not close then.
    bool OnCancel() override;
    // A close request during a run is kept and carried out when the run has
    // been finished; the window is never destroyed while its job runs.
    bool Close(Closing why = Closing::Asked) override;
    // Worker thread: posts RunFinished with the job and returns.
    void OnRunFinished(Process* job) override;

    // --- fields and controls (MainDialog.cpp) -----------------------------------
    // Controls of the four pages into the fields, page by page.
    void ReadPages();
    // Fields into the controls of the four pages.
    void RefreshPages();
    // Check marks of the Details menu from the five show flags.
    void UpdateDetailsChecks();
    // The nine picture, reset and "More ..." buttons follow overrideImage.
    void UpdatePictureButtons();
    // Shows the page of tab `index` with the keyboard in its first control.
    void ShowPage(int index);

    // --- settings ----------------------------------------------------------------
    // Defaults.cpp: every option, omitFolders, the file-type pictures and
    // the four custom pictures to their defaults; the font sample and
    // swatches follow.
    bool LoadDefaults();
    // OptionsRegistry.cpp: every option, the pictures, the histories and
    // omitFolders, once at the start.
    void LoadFromRegistry();
    // The finished job's options and pictures, the histories and omitFolders.
    void SaveToRegistry(Process& job);
    // SettingsFile.cpp: a non-empty list replaces every option (defaults
    // first), and so does an empty one from a file that named keys, none of
    // them the program's; otherwise an empty list changes nothing. False
    // when memory ran short meanwhile: then every option has its default.
    bool ApplySettings(VCommandParameterPairList& pairs, bool fileNamedKeys = false);
    // Defaults.cpp: a new page font, described on the font sample; false
    // (font and sample unchanged) when it cannot be made.
    bool UsePageFont(const wchar_t* face, int points, uint32_t attributes, int weight);
    // Defaults.cpp: the five colours onto the swatches of the Colours page.
    void ShowColours();

    // --- the end of a run (SaveCommand.cpp) ------------------------------------
    // Reports the page (unless in batch mode), stores the options or, in
    // batch mode, posts Exit; enables Save and Exit; waits for the job's
    // thread, then deletes the job. A close request kept during the run is
    // carried out last. Only the current job is finished, and only once:
    // a call for any other job, or during its own report, does nothing.
    void FinishRun(Process* job);
    // After the message loop: a run the loop's end (a WM_QUIT from
    // elsewhere) left going is waited for and its outcome kept, so that the
    // exit status says what it wrote; the job is deleted.
    void FinishRunAfterLoop();
    // The program's exit status (ProgramStatus) after the message loop.
    int ExitStatus() const;

    // --- members, in the order of construction ---------------------------------
    VSortedStringLinkedList favHistory;      // combo box 101
    VSortedStringLinkedList saveHistory;     // combo box 102
    VSortedStringLinkedList iconHistory;     // combo box 103
    VSortedStringLinkedList titleHistory;    // combo box 115
    VSortedStringLinkedList targetHistory;   // combo box 116
    VSortedStringLinkedList bgImageHistory;  // combo box 504
    // Every page option (the controls are bound to these fields); the page
    // font is options.font.
    PageOptions options;
    MyPropertySheet* omitSheet = nullptr;        // owned while the sheet is shown
    ImagesPropertySheet* imagesSheet = nullptr;  // likewise
    VToolTip toolTip;
    VMenu optionsMenu;  // menu 1000
    VMenu detailsMenu;  // menu 1600
    VCommandParameterPairList fileTypeImages;  // file type -> picture, in the order entered
    std::unique_ptr<VWaitCursor> waitCursor;  // while a job runs
    mTabWindow tabWindow;
    VString settingsFilePath;  // the Load and Save Settings dialogs start there
    VString runOutputPath;     // the output file of the current run as typed, which the store keeps
    VString runPageFile;       // that file as Windows reads it, handed to the current job
    VString runImagePath;      // the image path handed to the current job

    // The registry key of the options (kRegistryKeyPath); tests point it at
    // a private key.
    VString registryKeyPath;
    // The version list the update check reads (kVersionListAddress); tests
    // serve their own, and may wait a shorter time for it (milliseconds;
    // 0: the check's own limit).
    VString versionListAddress;
    DWORD updateCheckTimeLimit = 0;

    // Whether the last finished run wrote its page and all its pictures,
    // and listed every folder (the program's exit status in batch mode).
    bool lastRunWrotePage = false;
    bool lastRunWrotePictures = false;
    bool lastRunListedFolders = false;
    // A close request that came during a run, carried out after it.
    bool closePending = false;
    // The start-up's settings file could not be applied for want of memory.
    bool settingsOutOfMemory = false;
    // HTML Help stays loaded while its window may be open.
    VLibrary helpLibrary;

protected:
    // Starts the job's worker thread; false when it cannot be created.
    virtual bool StartJob(Process& job);
    // HTML Help's entry with the main window as owner: `file` (with
    // "::/topic" for a topic) and the command.
    virtual void CallHtmlHelp(const VString& file, UINT command);

private:
    // --- the command table (MainDialog.cpp) --------------------------------------
    // Every command id the main window and its pages handle; OnCommand runs
    // the row's handler.
    struct Command {
        UINT first;
        UINT last;
        LRESULT (MainDialog::*run)(UINT id, HWND control);
    };
    static const Command kCommands[];

    // --- command handlers, one per row; reached through OnCommand ---------------
    // SaveCommand.cpp
    LRESULT OnSave(UINT id, HWND control);
    LRESULT OnExit(UINT id, HWND control);
    // PathChoosers.cpp
    LRESULT OnBrowseFavPath(UINT id, HWND control);
    LRESULT OnBrowseSavePath(UINT id, HWND control);
    LRESULT OnBrowseIconPath(UINT id, HWND control);
    LRESULT OnBrowseBgImage(UINT id, HWND control);
    // LaunchHelpMenus.cpp
    LRESULT OnLaunch(UINT id, HWND control);
    LRESULT OnPopupMenu(UINT id, HWND control);  // 306 Options..., 608 "+"
    LRESULT OnHelp(UINT id, HWND control);
    // The help file at a topic (its file name), or its contents for none.
    void ShowHelp(const wchar_t* topic);
    // F1: the help at the shown page's topic.
    void ShowPageHelp();
    LRESULT OnDetailsItem(UINT id, HWND control);
    // ColourFontCommands.cpp
    LRESULT OnColour(UINT id, HWND control);
    LRESULT OnPageFont(UINT id, HWND control);
    // CustomPictures.cpp
    LRESULT OnOverrideImages(UINT id, HWND control);
    LRESULT OnChoosePicture(UINT id, HWND control);
    LRESULT OnResetPicture(UINT id, HWND control);
    // SettingsFile.cpp
    LRESULT OnLoadSettings(UINT id, HWND control);
    LRESULT OnSaveSettings(UINT id, HWND control);
    // Defaults.cpp
    LRESULT OnLoadDefaults(UINT id, HWND control);
    // DialogCommands.cpp: the auxiliary dialogs
    LRESULT OnOmitPaths(UINT id, HWND control);
    LRESULT OnMoreImages(UINT id, HWND control);
    LRESULT OnInfo(UINT id, HWND control);
    LRESULT OnCheckUpdates(UINT id, HWND control);

    // --- helpers -------------------------------------------------------------------
    // MainDialog.cpp: a Details menu item and the option it switches.
    struct DetailsItem {
        UINT id;
        bool PageOptions::*option;
    };
    static const DetailsItem kDetailsItems[5];
    std::array<mPage*, 4> Pages();
    // The page `step` tabs on from the shown one, round the end (Ctrl+Tab).
    void StepPage(int step);
    // The keys PreTranslateMessage takes before the dialog manager.
    bool OnWindowKey(const MSG& message);
    // Every tooltip of the window and its pages on or off (a tip shown goes).
    void ActivateToolTips(bool active);

    // Initialisation.cpp: the history lists into their combo boxes, and the
    // page controls bound to their fields.
    void FillHistoryCombos();
    void BindPageControls();

    // SaveCommand.cpp: Save's checks of the input folder and the output file's folder; a
    // missing one is reported.
    bool CheckRunPaths();
    void ReportPathError(const wchar_t* prefix, const VString& path);
    PageOptions CollectOptions();
    // Save step that failed to start a thread: back to idle, told to the user.
    void AbandonRun(Process* job);
    void ReportRun(const Process& job);
    // What follows the report: stores the options (or posts Exit in batch
    // mode), enables Save and Exit, releases the job.
    void CompleteRun(Process* job);
    // Keeps what the run wrote, for the exit status.
    void NoteOutcome(const Process& job);
    // The session ends now: wait for the run, finish it without asking.
    void FinishRunAtSessionEnd();

    // ColourFontCommands.cpp: the label of a swatch of the Colours page.
    mText& SwatchLabel(const ColourSwatch& swatch);

    // PathChoosers.cpp: opens a chooser for a picture file, preset from `current`; true with
    // the chosen full path in `chosen`.
    bool ChoosePictureFile(const VString& current, const wchar_t* defaultExtension, VString& chosen);

    // DialogCommands.cpp: deletes a sheet still held.
    void DeleteSheets();

    bool endingSession = false;
    bool finishingRun = false;  // FinishRun is under way (its report may be open)
    bool checkingForUpdates = false;  // the update check waits for its list: no command runs
};

// The program's exit status. Outside batch mode it is always kStatusWritten,
// unless the main window could not be made.
enum ProgramStatus : int {
    kStatusWritten = 0,         // the page of every folder, and every picture it names
    kStatusPageNotWritten = 1,  // no page: not written, no run, no window, or the input folder not listed
    kStatusPageIncomplete = 2,  // the page, but not every picture, or some folders not listed
};

// The caption of the path errors of Save and Launch.
constexpr const wchar_t kErrorCaption[] = L"Brambleleaf Error";

// The image path as the page uses it: "/" separators, one trailing "/" cut.
void UseForwardSlashes(VString& imagePath);

// Creates the main window from its template, hidden; null when it cannot be.
HWND CreateMainWindow(MainDialog& dialog);
// Shows the created window (batch mode: minimised without activation, with
// Save posted), selects the first page and focuses its first control.
void ShowMainWindow(MainDialog& dialog, int showCommand, bool batch);
// The program after its start-up, on the thread that runs its window: OLE,
// the main window (made by createWindow) with the start-up settings, its
// message loop, and the exit status.
int RunMainWindow(const StartOptions& options, int showCommand,
                  HWND (*createWindow)(MainDialog&) = CreateMainWindow);

// Writes every option of the main window to a settings file: beside it
// first, then in its place whole. False for an empty path or a file that
// cannot be written completely; an old file is then left as it was.
bool WriteSettingsFile(MainDialog& mainWindow, VString path);
// The same through the given file (tests limit what it takes).
bool WriteSettingsFile(MainDialog& mainWindow, VString path, VReplacingFile& file);
