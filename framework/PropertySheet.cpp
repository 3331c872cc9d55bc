#include "PropertySheet.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "AppModule.h"
#include "Application.h"
#include "Drawing.h"

namespace {

// The header layout with watermark and header bitmap (the SDK's own macro
// for it does not compile with every header set).
constexpr DWORD SheetHeaderSize =
    static_cast<DWORD>(offsetof(PROPSHEETHEADERW, hbmHeader) + sizeof(PROPSHEETHEADERW::hbmHeader));

// The sheet Run is starting, until the header's callback binds it. One sheet
// is started at a time.
VPropertySheet* pendingPropertySheet = nullptr;

// The length of a descriptor's slot in the packed array: its own dwSize,
// kept within the layouts the platform knows and to whole pointer units so
// that every following slot stays aligned.
size_t SlotSize(const PROPSHEETPAGEW& descriptor)
{
    size_t size = descriptor.dwSize;
    if (size < PROPSHEETPAGEW_V1_SIZE || size > sizeof(PROPSHEETPAGEW))
        size = PROPSHEETPAGEW_V2_SIZE;
    const size_t unit = alignof(PROPSHEETPAGEW);
    return (size + unit - 1) / unit * unit;
}

}  // namespace

// --- VPropertyPage ---------------------------------------------------------------------

VPropertyPage::VPropertyPage() : VDialog(WindowKind::PropertyPage)
{
    std::memset(&pageDescriptor, 0, sizeof(pageDescriptor));
    // The layout with header title and subtitle.
    pageDescriptor.dwSize = PROPSHEETPAGEW_V2_SIZE;
    pageDescriptor.pfnDlgProc = CommonDialogProc();
    // CommonWindowProc finds the object by its VWindow address.
    pageDescriptor.lParam = reinterpret_cast<LPARAM>(static_cast<VWindow*>(this));
    isModal = false;
}

VPropertyPage::~VPropertyPage() = default;

bool VPropertyPage::OnInitialUpdate()
{
    UseTabBackground(hwnd);
    return VDialog::OnInitialUpdate();
}

LRESULT VPropertyPage::OnNotify(WPARAM, NMHDR* header)
{
    if (!header)
        return NotHandled;
    LRESULT answer = 0;
    switch (header->code) {
    case PSN_SETACTIVE:
        answer = OnSetActive();
        break;
    case PSN_KILLACTIVE:
        answer = OnKillActive() ? 1 : 0;
        break;
    case PSN_HELP:
        OnHelp();
        answer = 0;
        break;
    case PSN_WIZBACK:
        answer = OnWizardBack() ? 0 : -1;
        break;
    case PSN_WIZNEXT:
        answer = OnWizardNext() ? 0 : -1;
        break;
    case PSN_WIZFINISH:
        answer = OnWizardFinish() ? 1 : 0;
        break;
    default:
        return NotHandled;
    }
    if (hwnd)
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, answer);
    // CommonWindowProc stores a dialog handler's answer as the message
    // result and reports the message as processed, so the answer itself is
    // returned rather than TRUE.
    return answer;
}

void VPropertyPage::OnHelp() {}

bool VPropertyPage::OnKillActive()
{
    return false;
}

int VPropertyPage::OnSetActive()
{
    return 0;
}

bool VPropertyPage::OnWizardBack()
{
    return true;
}

bool VPropertyPage::OnWizardNext()
{
    return true;
}

bool VPropertyPage::OnWizardFinish()
{
    return false;
}

// --- VPropertySheet ----------------------------------------------------------------------

VPropertySheet::VPropertySheet() : VDialog(WindowKind::PropertySheet)
{
    std::memset(&header, 0, sizeof(header));
}

VPropertySheet::~VPropertySheet()
{
    if (pendingPropertySheet == this)
        pendingPropertySheet = nullptr;
    FreePageDescriptors();
}

void VPropertySheet::FreePageDescriptors()
{
    pageDescriptors.reset();
    if (header.ppsp)
        header.ppsp = nullptr;
}

VPropertyPage* VPropertySheet::GetPage(int index) const
{
    void* page = pages.GetAt(index);
    return GetWindowList().Find(page) ? static_cast<VPropertyPage*>(page) : nullptr;
}

bool VPropertySheet::Run(VWindow* owner, bool modal, int startPage, DWORD extraFlags)
{
    FreePageDescriptors();

    size_t total = 0;
    for (int index = 0; index < pages.count; ++index) {
        auto* page = static_cast<VPropertyPage*>(pages.GetAt(index));
        if (!page)
            return false;
        total += SlotSize(page->pageDescriptor);
    }
    if (total > 0) {
        const size_t slots = (total + sizeof(PROPSHEETPAGEW) - 1) / sizeof(PROPSHEETPAGEW);
        pageDescriptors.reset(new (std::nothrow) PROPSHEETPAGEW[slots]());
        if (!pageDescriptors)
            return false;
        auto* bytes = reinterpret_cast<unsigned char*>(pageDescriptors.get());
        size_t offset = 0;
        for (int index = 0; index < pages.count; ++index) {
            const PROPSHEETPAGEW& descriptor = static_cast<VPropertyPage*>(pages.GetAt(index))->pageDescriptor;
            const size_t size = SlotSize(descriptor);
            std::memcpy(bytes + offset, &descriptor, std::min(size, sizeof(descriptor)));
            // The system walks the array by each slot's dwSize.
            reinterpret_cast<PROPSHEETPAGEW*>(bytes + offset)->dwSize = static_cast<DWORD>(size);
            offset += size;
        }
    }

    header.dwSize = SheetHeaderSize;
    header.dwFlags |= extraFlags | PSH_PROPSHEETPAGE | PSH_USECALLBACK;
    header.hwndParent = owner ? owner->hwnd : nullptr;
    header.hInstance = GetAppInstance();
    header.pfnCallback = PropertySheetCallback;
    header.nPages = static_cast<UINT>(pages.count);
    header.ppsp = pageDescriptors.get();
    header.nStartPage = static_cast<UINT>(startPage);
    if (modal) {
        header.dwFlags &= ~static_cast<DWORD>(PSH_MODELESS);
    } else {
        header.dwFlags |= PSH_MODELESS;
        if (header.dwFlags & (PSH_WIZARD | PSH_WIZARD97))
            header.dwFlags &= ~static_cast<DWORD>(PSH_WIZARDHASFINISH);
    }

    isModal = modal;
    // A modal sheet's frame comes first: the focus it gives back at the end
    // is the one before the sheet took it. A modeless sheet never holds it.
    VModalScope scope(header.hwndParent);
    pendingPropertySheet = this;
    // The system makes every sheet modeless: a modal one is then held by
    // HoldModalSheet, whose loop gives the sheet its keys first.
    PROPSHEETHEADERW made = header;
    made.dwFlags |= PSH_MODELESS;
    const INT_PTR result = PropertySheetW(&made);
    // Never bind a later sheet's window to this object.
    if (pendingPropertySheet == this)
        pendingPropertySheet = nullptr;
    // The sheet's window; none means it was not made.
    if (result == -1 || result == 0) {
        FreePageDescriptors();
        return false;
    }
    if (modal)
        HoldModalSheet(reinterpret_cast<HWND>(result), scope);
    return true;
}

void VPropertySheet::HoldModalSheet(HWND sheet, VModalScope& scope)
{
    // The system's own modal loop would hand keys to the dialog manager
    // alone, so Ctrl+Tab would move as Tab does.
    scope.DisableOwner();
    if (!IsWindowVisible(sheet))
        ShowWindow(sheet, SW_SHOW);
    // OK and Cancel end a modeless sheet by leaving it without a current page.
    while (IsWindow(sheet) && SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0) && scope.Step(true)) {
    }
    // Enabled before the sheet goes, so that the owner is activated again.
    scope.EnableOwner();
    if (IsWindow(sheet))
        DestroyWindow(sheet);
    FreePageDescriptors();
}

LRESULT VPropertySheet::OnCommand(UINT, UINT commandId, HWND)
{
    if (commandId != IDOK && commandId != IDCANCEL && commandId != ApplyButtonId)
        return NotHandled;

    bool refused = false;
    for (int index = 0; index < pages.count; ++index) {
        VPropertyPage* page = GetPage(index);
        // A page that was never shown has no window and is not asked.
        if (!page || !page->hwnd || !IsWindow(page->hwnd))
            continue;
        const bool agreed = commandId == IDCANCEL ? page->OnCancel() : page->OnOK();
        if (!agreed) {
            if (hwnd)
                SendMessageW(hwnd, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
            refused = true;
            break;
        }
    }
    if (refused || commandId == ApplyButtonId)
        return 0;
    // The sheet's own procedure applies and closes a modal sheet.
    if (IsModal())
        return NotHandled;
    if (hwnd && IsWindow(hwnd))
        DestroyWindow(hwnd);
    FreePageDescriptors();
    return 0;
}

bool VPropertySheet::Close(Closing)
{
    HWND sheet = hwnd;
    if (sheet && IsWindow(sheet)) {
        HWND cancel = GetDlgItem(sheet, IDCANCEL);
        const LRESULT answer = OnCommand(BN_CLICKED, IDCANCEL, cancel);
        // The pages agreed: a modal sheet is cancelled by its own procedure,
        // which the message that led here never reaches.
        if (answer == NotHandled && IsModal() && IsWindow(sheet) && hwnd == sheet)
            WindowProc(sheet, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
    }
    return true;
}

LRESULT VPropertySheet::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE && !IsModal()) {
            Close(Closing::Asked);
            return 0;
        }
        break;
    case PSM_ISDIALOGMESSAGE:
        if (TakePageKey(reinterpret_cast<const MSG*>(lParam)))
            return TRUE;
        break;
    case PSM_SETCURSEL: {
        const LRESULT result = VDialog::WindowProc(window, message, wParam, lParam);
        // The keyboard goes on in the page shown, from its tabs and buttons
        // too, as in the main window. The system would leave the focus where
        // it was, on the page now hidden.
        HWND focus = GetFocus();
        HWND page = CurrentPage();
        if (focus && IsChild(window, focus) && !IsChild(page, focus) && IsWindowVisible(window)) {
            // Through the dialog manager, which would leave its own answer
            // in place of the system's.
            const LONG_PTR answer = GetWindowLongPtrW(window, DWLP_MSGRESULT);
            FocusFirstControl(window, page, reinterpret_cast<HWND>(SendMessageW(window, PSM_GETTABCONTROL, 0, 0)));
            SetWindowLongPtrW(window, DWLP_MSGRESULT, answer);
        }
        return result;
    }
    default:
        break;
    }
    return VDialog::WindowProc(window, message, wParam, lParam);
}

bool VPropertySheet::TakePageKey(const MSG* message)
{
    // Before the dialog manager and before the control: a multi-line edit
    // would take Ctrl+Tab as its own and the system's sheet leaves every key
    // to such a control.
    const int step = message ? PageKeyStep(*message) : 0;
    if (step == 0 || !hwnd || (message->hwnd != hwnd && !IsChild(hwnd, message->hwnd)))
        return false;
    const int count = pages.count;
    const WPARAM shown = reinterpret_cast<WPARAM>(CurrentPage());
    const int current = static_cast<int>(SendMessageW(hwnd, PSM_HWNDTOINDEX, shown, 0));
    if (count > 1 && current >= 0)
        SendMessageW(hwnd, PSM_SETCURSEL, static_cast<WPARAM>((current + step + count) % count), 0);
    return true;
}

HWND VPropertySheet::CurrentPage()
{
    return reinterpret_cast<HWND>(SendMessageW(hwnd, PSM_GETCURRENTPAGEHWND, 0, 0));
}

int CALLBACK PropertySheetCallback(HWND sheetWindow, UINT message, LPARAM)
{
    if (message == PSCB_INITIALIZED) {
        VPropertySheet* sheet = pendingPropertySheet;
        pendingPropertySheet = nullptr;
        if (GetWindowList().Find(static_cast<VWindow*>(sheet)))
            sheet->Attach(sheetWindow, false);
    }
    return 0;
}
