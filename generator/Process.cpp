#include "Process.h"

#include <new>

#include "HTMLStream.h"
#include "ListDir.h"
#include "OmitFolders.h"
#include "PageSections.h"
#include "Path.h"

Process::Process(const PageOptions& given)
{
    // A text the job could not copy would be missing from the page, or name
    // another file: such a job does not run.
    const uint32_t failures = FailedAllocations();
    // The base has cleared flags (no AutoDelete), handle and thread id.
    // A copy of its own, the font too (a new handle from the same
    // description), so that the caller may drop the record at once.
    options = given;
    options.bgRepeat.TrimLeft();
    options.bgRepeat.TrimRight();
    omitList.flags.bits = omitFolders.flags.bits;
    // Item for item: sorted already, the copy needs no index of its own.
    for (auto* node = omitFolders.head; node && !outOfMemory; node = node->next) {
        const auto* entry = static_cast<const VLinkedListStringItem*>(node);
        auto* copy = new (std::nothrow) VLinkedListStringItem();
        if (copy != nullptr && (entry->IsEmpty() || copy->Assign(*entry) != nullptr)) {
            omitList.AddNode(copy);
        } else {
            delete copy;
            CountFailedAllocation();
            outOfMemory = true;  // a short list would put omitted folders on the page
        }
    }
    outOfMemory = outOfMemory || FailedAllocations() != failures;
}

void Process::NamePictures()
{
    PictureChoices choices;
    choices.overrideImage = options.overrideImage;
    choices.includeAllFiles = options.includeAllFiles;
    choices.menuStyle = IsMenuStyle(options.animation);
    choices.bgImage = options.bgImage;
    for (size_t role = 0; role < kPictureRoles; ++role)
        choices.images[role] = options.images[role];
    choices.pageName = PageNameBesidePictures(*this);
    choices.pagePath = options.savePath;
    choices.picturesFolder = PicturesFolderAsRead(*this);
    choices.pageFolder = PageFolderOf(*this);
    pictureNames.Build(choices, &fileImages);
}

Process::~Process()
{
    // The owner waits for the thread before deleting a job; should it not,
    // the members must still outlive the thread that uses them. A job
    // deleted on its own thread must not wait for itself.
    if (runThread != GetCurrentThreadId())
        StopAndWait();
    ClosePage();
}

void Process::Run()
{
    runThread = GetCurrentThreadId();
    pageWritten = false;
    picturesWritten = false;
    foldersListed = false;
    inputFolderListed = false;
    unlistedFolder.Clear();
    if (outOfMemory)
        return;  // the job was not made whole
    const uint32_t failures = FailedAllocations();
    try {
        // "C:\Fav\\" is the folder C:\Fav, for its paths and the omit list;
        // a name the system would cut ("C:\Fav." where only C:\Fav exists)
        // is read as it reads it, once, for the folder and for the page.
        inputFolder = ListedFolder(options.favPath.Buffer());
        options.savePath = PathAsRead(options.savePath.Buffer());
        NamePictures();
        WritePageHead(*this);
        if (IsFolderStyle(options.animation))
            WriteFolderStyleScript(*this);
        WriteStyleSheet(*this);
        WritePageBody(*this);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    // Short of memory the page would miss parts, and the run would crawl:
    // it ends here, and the old page and pictures stay as they were.
    if (outOfMemory || !listing || FailedAllocations() != failures) {
        outOfMemory = true;
        if (listing)
            outOfMemoryFile = listing->OutOfMemoryFile();
        ClosePage(false);
        listing.reset();
        return;
    }
    if (listing) {
        foldersListed = listing->AllFoldersListed();
        inputFolderListed = listing->TopFolderListed();
        unlistedFolder = listing->FirstUnlistedFolder();
    } else {
        unlistedFolder = inputFolder;
    }
    // An input folder that could not be searched would give an empty page
    // in place of the last good one.
    pageWritten = ClosePage(inputFolderListed);
    // The pictures belong to the page this run put in place: for no page
    // (its path a folder, or a folder on it missing, however the path was
    // spelled) none are written anywhere.
    if (pageWritten)
        WriteImageFolder(*this);
    listing.reset();
}

void Process::OnExit()
{
    if (options.owner)
        options.owner->OnRunFinished(this);
}

bool Process::OpenPage()
{
    ClosePage();
    // favOut keeps the path pointer: savePath is not changed while the page is open.
    stream.reset(new (std::nothrow) favOut(options.savePath.String()));
    if (!stream)
        CountFailedAllocation();  // not a page that could not be written: the run ends
    pageStream = stream.get();
    return stream && stream->IsOpen();
}

bool Process::ClosePage(bool keep)
{
    if (!stream)
        return false;
    if (pageStream == stream.get())
        pageStream = nullptr;
    if (!keep)
        stream->file.Discard();
    const bool written = stream->IsOpen() && stream->Close();
    stream.reset();
    return written;
}

// Rules shared by the section writers.

bool IsFolderStyle(const VString& animation)
{
    return EqualsIgnoringCase(animation.String(), L"folder");
}

bool IsMenuStyle(const VString& animation)
{
    return EqualsIgnoringCase(animation.String(), L"menu");
}

const VString& RolePictureName(const Process& job, int role)
{
    return job.pictureNames.Role(role);
}

namespace {

void AppendHex(VString& out, unsigned value)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    if (value > 0xF)
        AppendHex(out, value >> 4);
    out.AppendChar(digits[value & 0xF]);
}

// The text translated character by character: put appends what stands for
// the character (or nothing). A null text gives an empty text.
template <typename Put>
VString EachCharacter(const wchar_t* text, Put put)
{
    VString out;
    for (const wchar_t* p = text; p && *p; ++p)
        put(out, *p);
    return out;
}

}  // namespace

VString CssStringText(const wchar_t* text)
{
    return EachCharacter(text, [](VString& out, wchar_t ch) {
        if (!IsXmlCharacter(ch) && ch >= 0x20)
            return;
        if (ch < 0x20 || ch == 0x7F || ch == L'"' || ch == L'\\' || ch == L'<' || ch == L'>' || ch == L'&') {
            // A hex escape ends at the blank after it.
            out.AppendChar(L'\\');
            AppendHex(out, ch);
            out.AppendChar(L' ');
        } else {
            out.AppendChar(ch);
        }
    });
}

VString CssWordText(const wchar_t* text)
{
    return EachCharacter(text, [](VString& out, wchar_t ch) {
        const bool asciiWord = (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9') ||
                               ch == L' ' || ch == L'-' || ch == L'_';
        if (asciiWord || (ch > 0x7F && IsXmlCharacter(ch)))
            out.AppendChar(ch);
    });
}

VString ScriptStringText(const wchar_t* text)
{
    wchar_t previous = 0;
    return EachCharacter(text, [&previous](VString& out, wchar_t ch) {
        if (ch == L'\\' || ch == L'"') {
            out.AppendChar(L'\\');
            out.AppendChar(ch);
        } else if (ch < 0x20 || ch == L'<' || ch == L'>' || ch == L'&' || (ch == L'-' && previous == L'-')) {
            out.Append(L"\\x");
            if (ch < 0x10)
                out.AppendChar(L'0');
            AppendHex(out, ch);
        } else if (IsXmlCharacter(ch)) {
            out.AppendChar(ch);
        }
        previous = ch;
    });
}
