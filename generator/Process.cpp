#include "Process.h"

#include <new>

#include "HTMLStream.h"
#include "ListDir.h"
#include "PageSections.h"
#include "Path.h"

Process::Process(const PageOptions& options)
{
    // The base has cleared flags (no AutoDelete), handle and thread id.
    foldersFirst = options.foldersFirst;
    sortedOutput = options.sortedOutput;
    includeURL = options.includeURL;
    includeAllFiles = options.includeAllFiles;
    suppressLinks = options.suppressLinks;
    textOnly = options.textOnly;
    includeHidden = options.includeHidden;
    incAltText = options.incAltText;
    incSubFolders = options.incSubFolders;
    bgImage.Assign(options.bgImage);
    fixBGImage = options.fixBGImage;
    bgRepeat.Assign(options.bgRepeat);
    bgRepeat.TrimLeft();
    bgRepeat.TrimRight();
    fileTypes.Assign(options.fileTypes);
    animation.Assign(options.animation);
    bkColour = options.bkColour;
    textColour = options.textColour;
    linkColour = options.linkColour;
    activeColour = options.activeColour;
    visitColour = options.visitColour;
    // The job's own font, so that the caller may drop its font at once.
    if (options.font.handle)
        font.CopyFrom(static_cast<HFONT>(options.font.handle));
    overrideImage = options.overrideImage;
    if (overrideImage) {
        for (int i = 0; i < 4; ++i)
            images[i].Assign(options.images[i]);
    }
    relativeLinks = options.relativeLinks;
    omitPattern.Assign(options.omitPattern);
    showExtension = options.showExtension;
    showFileSize = options.showFileSize;
    showFileDate = options.showFileDate;
    showFileTime = options.showFileTime;
    showFileName = options.showFileName;
    expandAll = options.expandAll;
    twoColumn = options.twoColumn;
    topLink = options.topLink;
    includeCredits = options.includeCredits;
    favPath.Assign(options.favPath);
    savePath.Assign(options.savePath);
    iconPath.Assign(options.iconPath);
    title.Assign(options.title);
    target.Assign(options.target);
    owner = options.owner;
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
    WritePageHead(*this);
    if (IsFolderStyle(animation))
        WriteFolderStyleScript(*this);
    WriteStyleSheet(*this);
    WritePageBody(*this);
    pageWritten = ClosePage();
    WriteImageFolder(*this);
    listing.reset();
}

void Process::OnExit()
{
    if (owner)
        owner->OnRunFinished(this);
}

bool Process::OpenPage()
{
    ClosePage();
    // favOut keeps the path pointer: savePath is not changed while the page is open.
    stream.reset(new (std::nothrow) favOut(savePath.String()));
    pageStream = stream.get();
    return stream && stream->IsOpen();
}

bool Process::ClosePage()
{
    if (!stream)
        return false;
    if (pageStream == stream.get())
        pageStream = nullptr;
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

VString PictureName(const wchar_t* path)
{
    VString name;
    if (!path || !*path)
        return name;
    VPathParser parts;
    parts.Parse(path);
    if (!parts.name.IsEmpty()) {
        name.Assign(parts.name);
        name.Append(parts.extension.Buffer());
    }
    return name;
}

VString RolePictureName(const Process& job, int index, const wchar_t* standardFile)
{
    if (job.overrideImage && index >= 0 && index < 4 && !job.images[index].IsEmpty()) {
        VString name = PictureName(job.images[index].Buffer());
        if (!name.IsEmpty())
            return name;
    }
    return VString(standardFile);
}

VString PictureAddress(const VString& folder, const VString& fileName)
{
    VString address;
    if (!folder.IsEmpty()) {
        address.Assign(folder);
        address.AppendChar(L'/');
    }
    address.Append(fileName.Buffer());
    return address;
}

namespace {

bool IsXmlCharacter(wchar_t ch)
{
    if (ch < 0x20)
        return ch == L'\t' || ch == L'\n' || ch == L'\r';
    return ch != 0xFFFE && ch != 0xFFFF;
}

void AppendHex(VString& out, unsigned value)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    if (value > 0xF)
        AppendHex(out, value >> 4);
    out.AppendChar(digits[value & 0xF]);
}

}  // namespace

VString MarkupText(const wchar_t* text)
{
    VString out;
    if (!text)
        return out;
    for (const wchar_t* p = text; *p; ++p) {
        switch (*p) {
        case L'&': out.Append(L"&amp;"); break;
        case L'<': out.Append(L"&lt;"); break;
        case L'>': out.Append(L"&gt;"); break;
        case L'"': out.Append(L"&quot;"); break;
        default:
            if (IsXmlCharacter(*p))
                out.AppendChar(*p);
        }
    }
    return out;
}

VString CssStringText(const wchar_t* text)
{
    VString out;
    if (!text)
        return out;
    for (const wchar_t* p = text; *p; ++p) {
        const wchar_t ch = *p;
        if (!IsXmlCharacter(ch) && ch >= 0x20)
            continue;
        if (ch < 0x20 || ch == 0x7F || ch == L'"' || ch == L'\\' || ch == L'<' || ch == L'>' || ch == L'&') {
            // A hex escape ends at the blank after it.
            out.AppendChar(L'\\');
            AppendHex(out, ch);
            out.AppendChar(L' ');
        } else {
            out.AppendChar(ch);
        }
    }
    return out;
}

VString CssWordText(const wchar_t* text)
{
    VString out;
    if (!text)
        return out;
    for (const wchar_t* p = text; *p; ++p) {
        const wchar_t ch = *p;
        const bool asciiWord = (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9') ||
                               ch == L' ' || ch == L'-' || ch == L'_';
        if (asciiWord || (ch > 0x7F && ch != 0xFFFE && ch != 0xFFFF))
            out.AppendChar(ch);
    }
    return out;
}

VString ScriptStringText(const wchar_t* text)
{
    VString out;
    if (!text)
        return out;
    wchar_t previous = 0;
    for (const wchar_t* p = text; *p; previous = *p, ++p) {
        const wchar_t ch = *p;
        if (ch == L'\\' || ch == L'"') {
            out.AppendChar(L'\\');
            out.AppendChar(ch);
        } else if (ch < 0x20 || ch == L'<' || ch == L'>' || ch == L'&' || (ch == L'-' && previous == L'-')) {
            out.Append(L"\\x");
            if (ch < 0x10)
                out.AppendChar(L'0');
            AppendHex(out, ch);
        } else if (ch != 0xFFFE && ch != 0xFFFF) {
            out.AppendChar(ch);
        }
    }
    return out;
}
