// Save starts a page run on a worker thread; the run's end comes back to
// the window's own thread as RunFinished and is finished there. Exit and
// every other close request wait for a run to end.
#include <cwchar>
#include <new>
#include <string>

#include "FileUtils.h"
#include "MainDialog.h"
#include "OptionTables.h"
#include "Path.h"
#include "StartUp.h"

namespace {

// A folder named as a user types it, for the end of a sentence: no
// separator after it (but a drive root's), and a "." or ".." step at its
// end resolved ("C:\out\." is C:\out), which would otherwise double the
// sentence's full stop. Other folders keep their spelling.
VString FolderAsTyped(const VString& folder)
{
    const VString text = WithoutTrailingSeparators(folder.Buffer());
    const std::wstring typed(text.String(), text.GetLength());
    const std::wstring last = typed.substr(typed.find_last_of(L"\\/") + 1);
    if (last == L"." || last == L"..")
        return WithoutTrailingSeparators(AbsolutePath(text.Buffer()).Buffer());
    return text;
}

// A page path names its folder: a drive ("C:page.htm") or a separator
// before its name. A name alone counts as missing, though Windows would
// read it in the current folder; ".\page.htm" names that.
bool NamesAFolder(const VString& typed)
{
    const wchar_t* text = typed.String();
    return (typed.GetLength() >= 2 && text[1] == L':') || std::wcspbrk(text, L"\\/") != nullptr;
}

// The folder of a full path, up to and including its last "\".
VString FolderOf(const VString& file)
{
    const int32_t slash = file.ReverseFindChar(L'\\');
    return slash < 0 ? VString() : file.Left(static_cast<uint32_t>(slash) + 1);
}

// The job with its page path as the user typed it, for the store (with
// "\" as the run spells it): the run wrote to it as Windows read it.
Process& WithPathAsTyped(Process& job, const VString& typed)
{
    job.options.savePath.Assign(typed);
    job.options.savePath.ReplaceChar(L'/', L'\\');
    return job;
}

VString OutOfMemoryMaking(const VString& page)
{
    VString text(L"Out of memory making the page ");
    text.Append(page.Buffer());
    text.Append(L": it was not written.");
    return text;
}

}  // namespace

void UseForwardSlashes(VString& imagePath)
{
    imagePath.ReplaceChar(L'\\', L'/');
    const uint32_t length = imagePath.GetLength();
    if (length > 0 && imagePath.CharAt(length - 1) == L'/')
        imagePath.SetCharAt(length - 1, 0);
}

LRESULT MainDialog::OnSave(UINT, HWND)
{
    if (currentProcess)
        return 0;  // one run at a time
    ReadPages();
    if (!CheckRunPaths())
        return 0;
    UseForwardSlashes(options.iconPath);
    AddToHistory(iconHistory, options.iconPath);
    AddToHistory(titleHistory, options.title);
    AddToHistory(bgImageHistory, options.bgImage);
    RefreshPages();
    waitCursor.reset(new (std::nothrow) VWaitCursor);
    runOutputPath.Assign(options.savePath);
    runImagePath.Assign(options.iconPath);
    options.target.TrimLeft();
    options.target.TrimRight();

    Process* job = new (std::nothrow) Process(CollectOptions());
    if (job == nullptr) {
        // Not even a job: no page, and a batch run ends without a word.
        waitCursor.reset();
        if (batchMode)
            PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        else
            ShowNotice(hwnd, OutOfMemoryMaking(runOutputPath).String());
        return 0;
    }
    currentProcess = job;
    EnableWindow(GetDlgItem(hwnd, IDOK), FALSE);
    EnableWindow(GetDlgItem(hwnd, IDCANCEL), FALSE);
    for (VLinkedListItem* node = fileTypeImages.head; node; node = node->next) {
        auto* pair = static_cast<VCommandParameterPair*>(node);
        job->fileImages.AddPair(pair->Buffer(), pair->value.Buffer(), false);
    }
    // A job short of a picture does not run; its end says why.
    job->outOfMemory = job->outOfMemory || job->fileImages.OutOfMemory();
    if (!StartJob(*job))
        AbandonRun(job);
    return 0;
}

LRESULT MainDialog::OnExit(UINT, HWND)
{
    Close();
    return 0;
}

bool MainDialog::CheckRunPaths()
{
    // As the run reads them: a name the system would cut, past MAX_PATH too.
    if (!IsDirectory(PathAsRead(options.favPath.Buffer()).Buffer())) {
        ReportPathError(L"Favorites path: ", options.favPath);
        return false;
    }
    // Read once as Windows reads it, so that the folder checked is the one
    // the run writes into, and no folder named on the way is made
    // ("sub\..\page.htm" writes beside sub, which need not exist).
    const VString page = FullPathAsRead(options.savePath.Buffer());
    if (!NamesAFolder(options.savePath) || !IsDirectory(FolderOf(page).Buffer())) {
        ReportPathError(L"Save path: ", options.savePath);
        return false;
    }
    runPageFile = page;
    return true;
}

void MainDialog::ReportPathError(const wchar_t* prefix, const VString& path)
{
    VString text(prefix);
    text.Append(path.Buffer());
    text.Append(L" not found.");
    ShowMessage(hwnd, text.String(), kErrorCaption, MB_OK | MB_ICONINFORMATION);
    // A batch run that cannot start waits for the user.
    if (IsIconic(hwnd))
        Restore();
}

PageOptions MainDialog::CollectOptions()
{
    PageOptions run = options;  // the font too: a copy makes a font of its own
    // The run's own spellings of the two paths.
    run.savePath.Assign(runPageFile);
    run.iconPath.Assign(runImagePath);
    run.owner = this;
    return run;
}

bool MainDialog::StartJob(Process& job)
{
    return job.Start();
}

void MainDialog::AbandonRun(Process* job)
{
    waitCursor.reset();
    delete job;
    currentProcess = nullptr;
    EnableWindow(GetDlgItem(hwnd, IDOK), TRUE);
    EnableWindow(GetDlgItem(hwnd, IDCANCEL), TRUE);
    ShowNotice(hwnd, L"Sorry. The page was not written: the program could not start its work.");
}

// --- the end of a run ----------------------------------------------------------------

void MainDialog::FinishRun(Process* job)
{
    // A run is finished once: the report box below runs a message loop, and
    // another hand-over, a close request or the end of the session may come
    // through it.
    if (!job || job != currentProcess || finishingRun)
        return;
    finishingRun = true;
    waitCursor.reset();
    if (!batchMode && !endingSession)
        ReportRun(*job);
    // The session may have ended while the report was open: then the run
    // has been completed (and the window closed) already.
    if (currentProcess == job)
        CompleteRun(job);
    finishingRun = false;

    if (closePending && hwnd) {
        closePending = false;
        Close();
    }
}

void MainDialog::CompleteRun(Process* job)
{
    NoteOutcome(*job);
    if (batchMode)
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    else
        SaveToRegistry(WithPathAsTyped(*job, runOutputPath));
    EnableWindow(GetDlgItem(hwnd, IDOK), TRUE);
    EnableWindow(GetDlgItem(hwnd, IDCANCEL), TRUE);

    // The thread still leaves through the job's code after handing it over.
    job->Wait();
    currentProcess = nullptr;
    delete job;
}

void MainDialog::ReportRun(const Process& job)
{
    VString text;
    if (job.PageWritten()) {
        text.Assign(L"Favorites saved to ");
        text.Append(job.options.savePath.Buffer());
        if (!job.FoldersListed()) {
            text.Append(L"\r\n\r\nSome folders could not be listed, the first: ");
            text.Append(FolderAsTyped(job.unlistedFolder).Buffer());
            text.AppendChar(L'.');
        }
        if (!job.pageNamedFile.IsEmpty()) {
            text.Append(L"\r\n\r\n");
            text.Append(job.pageNamedFile.Buffer());
            text.Append(L" was not written: it would have replaced the page.");
        }
        if (!job.streamPicture.IsEmpty()) {
            text.Append(L"\r\n\r\n");
            text.Append(job.streamPicture.Buffer());
            text.Append(L" was not used: it names a stream of a file, not a picture.");
        }
        if (!job.PicturesWritten() &&
            (!job.unwrittenFolder.IsEmpty() || (job.pageNamedFile.IsEmpty() && job.streamPicture.IsEmpty()))) {
            text.Append(L"\r\n\r\nSome pictures of the page could not be written to ");
            text.Append(FolderAsTyped(job.unwrittenFolder).Buffer());
            text.AppendChar(L'.');
        }
    } else if (job.OutOfMemory()) {
        text = job.outOfMemoryFile.IsEmpty() ? OutOfMemoryMaking(job.options.savePath)
                                             : OutOfMemoryReading(job.outOfMemoryFile);
        if (!job.outOfMemoryFile.IsEmpty())
            text.Append(L" The page was not written.");
    } else if (!job.InputFolderListed()) {
        text.Assign(L"The page was not written: the folder ");
        text.Append(FolderAsTyped(job.unlistedFolder).Buffer());
        text.Append(L" could not be listed.");
    } else {
        text.Assign(L"The page could not be written to ");
        text.Append(job.options.savePath.Buffer());
        text.AppendChar(L'.');
    }
    ShowNotice(hwnd, text.String());
}

void MainDialog::FinishRunAtSessionEnd()
{
    Process* job = currentProcess;
    closePending = false;  // the caller closes
    // The session ends while the run's report is open: what the run has
    // left to do is done now; the report's own finish then finds no job.
    if (finishingRun) {
        CompleteRun(job);
        return;
    }
    job->Wait();
    // Its RunFinished would find no job any more.
    MSG stale;
    while (PeekMessageW(&stale, hwnd, RunFinished, RunFinished, PM_REMOVE)) {
    }
    endingSession = true;
    FinishRun(job);
    endingSession = false;
}

void MainDialog::NoteOutcome(const Process& job)
{
    lastRunWrotePage = job.PageWritten();
    lastRunWrotePictures = job.PicturesWritten();
    lastRunListedFolders = job.FoldersListed();
}

void MainDialog::FinishRunAfterLoop()
{
    Process* job = currentProcess;
    if (!job || job->options.owner != this)
        return;
    job->Wait();
    NoteOutcome(*job);
    currentProcess = nullptr;
    delete job;
}

int MainDialog::ExitStatus() const
{
    if (!batchMode)
        return kStatusWritten;
    if (!lastRunWrotePage)
        return kStatusPageNotWritten;
    return lastRunWrotePictures && lastRunListedFolders ? kStatusWritten : kStatusPageIncomplete;
}
