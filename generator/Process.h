// The page job: a snapshot of the page options, written out as one page and
// the pictures and script beside it, on a worker thread of its own.
#pragma once

#include <windows.h>

#include <memory>

#include "Drawing.h"  // VFont
#include "ListDirOptions.h"
#include "PairList.h"
#include "PictureName.h"
#include "Thread.h"
#include "VString.h"

class ListDir;
class Process;
class favOut;

// Whoever starts a job and finishes it on its own thread (the main window).
class ProcessOwner {
public:
    virtual ~ProcessOwner() = default;

    // Called on the job's worker thread once the run is over. Hands the job
    // over to the owner's thread (for instance by posting a message) and
    // returns at once: no window, list or registry work here. The job stays
    // alive; the owner deletes it only after the job's thread has ended
    // (VThread::Wait).
    virtual void OnRunFinished(Process* job) = 0;
};

// Every page option, as the main window holds it and hands it to a new
// job: the listing's part, whole, and the page's own.
struct PageOptions : ListDirOptions {
    VString favPath;   // input folder
    VString savePath;  // page file
    ProcessOwner* owner = nullptr;
    VString title;  // empty: the last name of the input folder
    bool fixBGImage = false;
    VString bgRepeat;  // " ", "repeat", "no-repeat", "repeat-x" or "repeat-y"
    COLORREF bkColour = RGB(255, 255, 255);
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF linkColour = RGB(0, 0, 0);
    COLORREF activeColour = RGB(0, 0, 0);
    COLORREF visitColour = RGB(0, 0, 0);
    VFont font;  // the job makes its own copy of the font
    bool includeCredits = false;
};

// What a page takes from the machine besides its options. A job reads the
// clock, the display and the program's version resource unless these are
// fixed (tests fix them to get the same page every time).
struct PageEnvironment {
    bool fixedTime = false;
    SYSTEMTIME time{};  // local time, used when fixedTime
    // 0: ask the display; a negative value acts as if the display could not
    // be asked.
    int pixelsPerInch = 0;
    bool fixedVersion = false;
    VString productName;     // used when fixedVersion (empty: as if missing)
    VString productVersion;  // likewise
};

class Process : public VThread {
public:
    explicit Process(const PageOptions& options);
    ~Process() override;

    // Writes the page, then, once it is in place, the pictures and the menu
    // script beside it.
    void Run() override;
    // Hands the end of the job to owner (when there is one).
    void OnExit() override;

    // True when the last run opened the page file and every write to it and
    // its close succeeded. False before a run.
    bool PageWritten() const { return pageWritten; }
    // True when the last run wrote every picture and the menu script that
    // the page refers to; otherwise unwrittenFolder names the folder of the
    // first one that is missing (without a "\" after it, as a user types
    // it), pageNamedFile the first one that was not written because its
    // target is the page itself, and streamPicture the path of the first
    // picture not used because it names a stream of a file (each empty when
    // there is none of its kind).
    // False before a run, and after one that wrote no page.
    bool PicturesWritten() const { return picturesWritten; }
    // True when the last run could search every folder of the tree;
    // otherwise unlistedFolder names the first one it could not. False
    // before a run.
    bool FoldersListed() const { return foldersListed; }
    // False when the last run could not search the input folder itself:
    // then no page was written (the old one is kept). False before a run.
    bool InputFolderListed() const { return inputFolderListed; }
    // True when memory ran short while the job was made or its last run
    // went on: the run ended there, no page and no picture written (the old
    // ones are kept). outOfMemoryFile names the file whose reading it was,
    // when it was one.
    bool OutOfMemory() const { return outOfMemory; }

    // The options as handed over, bgRepeat trimmed and the font the job's
    // own. images are kept whatever overrideImage says: the picture naming
    // must see a user's picture that lies where the run writes; whoever uses
    // one for the page asks overrideImage. The run reads savePath as
    // Windows does (PathAsRead), and once the page is written turns "/"
    // into "\" in savePath and iconPath.
    PageOptions options;
    // The process-wide omitFolders as they were when the job was made, in
    // their order: the run lists from this copy, so the list may change
    // while it runs.
    VSortedStringLinkedList omitList;
    // The user's file-type pictures (key: file type, value: picture path),
    // in insertion order; filled by the owner before the thread starts.
    VCommandParameterPairList fileImages;

    PageEnvironment environment;

    // Working state of a run, shared by the section writers.
    // favPath as the run reads it (PathAsRead), without extra trailing
    // separators: the folder that the run lists and names (favPath itself
    // stays as the user gave it, and titles the page).
    VString inputFolder;
    VString pageTitle;                 // worked out by the head, written by the body
    std::unique_ptr<ListDir> listing;  // built for the body, kept to the end of the run
    // The names the page, the listing and the pictures step use: worked
    // out once per run (each picture's path read once), after the page
    // path is read. A section writer used alone needs NamePictures first.
    PictureNames pictureNames;
    void NamePictures();
    bool pageWritten = false;
    bool picturesWritten = false;
    VString unwrittenFolder;
    VString pageNamedFile;  // its file name
    VString streamPicture;  // as typed
    bool foldersListed = false;
    bool inputFolderListed = false;
    VString unlistedFolder;
    bool outOfMemory = false;
    VString outOfMemoryFile;

    // Creates the page stream for savePath and makes it pageStream; true
    // when the file is open.
    bool OpenPage();
    // Closes and deletes the page stream, pageStream becomes null; true when
    // the file was open and every write and the close succeeded. Without
    // keep the written file is dropped and an existing page left as it was.
    bool ClosePage(bool keep = true);

private:
    std::unique_ptr<favOut> stream;
    DWORD runThread = 0;  // the thread of the last run
};
