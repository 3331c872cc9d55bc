/*
 * Binds dialog controls to variables and copies values between them in either direction.
 * AddDialogData checks a control and type, records the control's kind once and appends a VddxMap
 * node to ddxList. ReadDialogData and WriteDialogData first drop bindings whose control has been
 * destroyed, then call Read or Write on each node in list order. Check boxes, radio groups and
 * combo or list box selections go through control messages. Every other pairing goes through
 * window text, which VWindowString reads and VNumberString formats, parsed or produced according
 * to the bound type.
 */
#include "Ddx.h"

#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Relies on the enum values String through RadioIndex being contiguous (1 to 7), so any other
// integer cast to DdxDataType is rejected before a binding is made.
bool IsValidType(DdxDataType type)
{
    const auto code = static_cast<int32_t>(type);
    return code >= static_cast<int32_t>(DdxDataType::String) && code <= static_cast<int32_t>(DdxDataType::RadioIndex);
}

// Only these kinds pass AddDialogData, so Read and Write never meet any other kind.
bool IsBindableKind(WindowKind kind)
{
    switch (kind) {
    case WindowKind::Button:
    case WindowKind::CheckBox:
    case WindowKind::ComboBox:
    case WindowKind::Dialog:
    case WindowKind::Edit:
    case WindowKind::GroupBox:
    case WindowKind::ListBox:
    case WindowKind::RadioButton:
    case WindowKind::Static:
    case WindowKind::Unknown:
        return true;
    default:
        return false;
    }
}

// Kinds whose value is their window text.
bool IsTextKind(WindowKind kind)
{
    switch (kind) {
    case WindowKind::Button:
    case WindowKind::CheckBox:
    case WindowKind::Dialog:
    case WindowKind::Edit:
    case WindowKind::GroupBox:
    case WindowKind::RadioButton:
    case WindowKind::Static:
    case WindowKind::Unknown:
        return true;
    default:
        return false;
    }
}

// An indeterminate button reads as unchecked here, unlike the check box path in VddxMap::Read,
// which tests for any non-zero state.
bool IsChecked(HWND button)
{
    return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetChecked(HWND button, bool on)
{
    SendMessageW(button, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The radio buttons that follow the bound one in its group, in the order the
// dialog manager walks the group (the bound button itself not included).
std::vector<HWND> RadioGroupAfter(HWND bound)
{
    // The indices that Read and Write use count only the radio buttons in this list, starting at
    // 1. For example, with bound button A followed by B and C in the group, the list is {B, C}, so
    // C is position 2.
    std::vector<HWND> buttons;
    HWND parent = GetParent(bound);
    HWND current = bound;
    HWND first = nullptr;
    for (;;) {
        // The walk goes forward from the current control. first remembers the first control met,
        // so the loop ends after one circuit even when the bound button is never reached again.
        HWND next = GetNextDlgGroupItem(parent, current, FALSE);
        // The walk skips hidden and disabled controls, so it may circle
        // without meeting the bound button again: stop after one round.
        if (!next || next == current || next == bound || next == first)
            break;
        if (!first)
            first = next;
        current = next;
        // Other controls in the group are stepped over but not listed, so they take no position.
        if (GetControlKind(next) == WindowKind::RadioButton)
            buttons.push_back(next);
    }
    return buttons;
}

// The control's text converted to 8-bit text the way the run-time library
// converts it; empty when there is no text or it cannot be converted.
std::string NarrowText(const VString& text)
{
    if (text.IsEmpty())
        return std::string();
    // With a null destination, wcstombs only counts the bytes needed, without the terminator;
    // size_t(-1) means some character has no form in the current locale.
    const size_t needed = std::wcstombs(nullptr, text.String(), 0);
    if (needed == static_cast<size_t>(-1))
        return std::string();
    // One extra byte for the terminator that wcstombs writes; the resize removes it, so size() is
    // the text length.
    std::string narrow(needed + 1, '\0');
    std::wcstombs(&narrow[0], text.String(), needed + 1);
    narrow.resize(needed);
    return narrow;
}

}  // namespace

// --- VNumberString::FormatDouble (declared with the foundation's text type) -------

const wchar_t* VNumberString::FormatDouble(double value, bool append)
{
    if (!target)
        return nullptr;
    wchar_t text[400] = {};  // %.12f of the largest double is about 330 units
    // %.12f always gives twelve digits after the point: 2.5 becomes "2.500000000000" and is
    // trimmed to "2.5", while 3 becomes "3.000000000000" and stops at "3.0".
    int length = std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%.12f", value);
    if (length <= 0)
        return nullptr;
    // Trailing zeros go, but one digit stays after the point.
    while (length > 1 && text[length - 1] == L'0' && text[length - 2] != L'.')
        text[--length] = L'\0';
    return append ? target->Append(text) : target->Assign(text);
}

// --- VWindowString -------------------------------------------------------------------

const wchar_t* VWindowString::Read(HWND window)
{
    // Returns null before the target is touched when there is no target or the window handle is
    // null or no longer valid.
    if (!target || !window || !IsWindow(window))
        return nullptr;
    LRESULT length = GetWindowTextLengthW(window);
    // Stays LB_ERR unless a list box item is chosen; it later decides between LB_GETTEXT and
    // GetWindowTextW.
    LRESULT selected = LB_ERR;
    if (length == 0) {
        // A list box has no window text: its selected item stands in.
        wchar_t className[256] = {};
        // The class name is compared case-insensitively. A list box with no selection gets LB_ERR,
        // so length stays 0 and the result is null.
        if (GetClassNameW(window, className, 256) > 0 && _wcsicmp(className, L"ListBox") == 0) {
            selected = SendMessageW(window, LB_GETCURSEL, 0, 0);
            if (selected >= 0)
                length = SendMessageW(window, LB_GETTEXTLEN, static_cast<WPARAM>(selected), 0);
        }
    }
    if (length <= 0)
        return nullptr;

    VMemoryBlock block;
    // length counts characters without the terminator, so one more wchar_t is allocated; for "abc"
    // that is 4 units.
    auto* buffer = static_cast<wchar_t*>(block.Allocate(static_cast<uint32_t>((length + 1) * sizeof(wchar_t))));
    if (!buffer) {
        // An allocation failure is recorded on the target, and the target keeps its old text.
        target->CountError();
        return nullptr;
    }
    if (selected >= 0)
        SendMessageW(window, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(buffer));
    else
        GetWindowTextW(window, buffer, static_cast<int>(length + 1));
    // The target takes over the block holding the text, and its buffer is returned.
    target->TakeOver(block);
    return target->Buffer();
}

// --- bindings ----------------------------------------------------------------------------

VString& VWindow::VddxMap::GetText(VString& out)
{
    // number writes into out. For String the bound string itself is returned and out is left
    // untouched, so callers must use the returned reference.
    VNumberString number(out);
    switch (type) {
    case DdxDataType::String:
        return *static_cast<VString*>(variable);
    case DdxDataType::Int:
    case DdxDataType::ListIndex:
        number.FormatInt(*static_cast<int32_t*>(variable));
        break;
    case DdxDataType::UInt:
    case DdxDataType::RadioIndex:
        number.FormatUInt(*static_cast<uint32_t*>(variable));
        break;
    case DdxDataType::Double:
        number.FormatDouble(*static_cast<double*>(variable));
        break;
    case DdxDataType::Bool:
        out.Assign(*static_cast<bool*>(variable) ? L"1" : L"0");
        break;
    }
    return out;
}

void VWindow::VddxMap::Read()
{
    if (type == DdxDataType::Bool && controlKind == WindowKind::CheckBox) {
        // An indeterminate box reads true.
        *static_cast<bool*>(variable) = SendMessageW(control, BM_GETCHECK, 0, 0) != 0;
        return;
    }
    if (type == DdxDataType::RadioIndex && controlKind == WindowKind::RadioButton) {
        // 0 means either the bound button is on or no button in the group is on. Otherwise it is
        // the position of the first checked button in RadioGroupAfter's list.
        uint32_t position = 0;
        if (!IsChecked(control)) {
            const std::vector<HWND> group = RadioGroupAfter(control);
            for (size_t i = 0; i < group.size(); ++i) {
                if (IsChecked(group[i])) {
                    position = static_cast<uint32_t>(i + 1);
                    break;
                }
            }
        }
        *static_cast<uint32_t*>(variable) = position;
        return;
    }
    if (type == DdxDataType::ListIndex && controlKind == WindowKind::ComboBox) {
        *static_cast<int32_t*>(variable) = static_cast<int32_t>(SendMessageW(control, CB_GETCURSEL, 0, 0));
        return;
    }
    if (type == DdxDataType::ListIndex && controlKind == WindowKind::ListBox) {
        *static_cast<int32_t*>(variable) = static_cast<int32_t>(SendMessageW(control, LB_GETCURSEL, 0, 0));
        return;
    }
    if (type == DdxDataType::String) {
        auto* text = static_cast<VString*>(variable);
        // Cleared first because VWindowString::Read leaves the target unchanged for empty text, so
        // an emptied control would otherwise keep the old value.
        text->Clear();
        VWindowString(text).Read(control);
        return;
    }

    // Any remaining pairing parses the control's text, such as an Int bound to an edit, or a
    // ListIndex bound to a static.
    VString text;
    VWindowString(text).Read(control);
    switch (type) {
    case DdxDataType::Int:
    case DdxDataType::ListIndex:
        *static_cast<int32_t*>(variable) = static_cast<int32_t>(std::strtol(NarrowText(text).c_str(), nullptr, 10));
        break;
    case DdxDataType::UInt:
    case DdxDataType::RadioIndex:
        *static_cast<uint32_t*>(variable) =
            text.IsEmpty() ? 0u : static_cast<uint32_t>(std::wcstoul(text.String(), nullptr, 10));
        break;
    case DdxDataType::Double:
        *static_cast<double*>(variable) = std::strtod(NarrowText(text).c_str(), nullptr);
        break;
    case DdxDataType::Bool:
        *static_cast<bool*>(variable) = text.IsTrue();
        break;
    default:
        break;
    }
}

void VWindow::VddxMap::Write()
{
    if (type == DdxDataType::Bool && controlKind == WindowKind::CheckBox) {
        SetChecked(control, *static_cast<bool*>(variable));
        return;
    }
    if (type == DdxDataType::RadioIndex && controlKind == WindowKind::RadioButton) {
        // Kept as a pointer because an out-of-range value is written back as 0 below.
        auto* value = static_cast<uint32_t*>(variable);
        const std::vector<HWND> group = RadioGroupAfter(control);
        HWND chosen = control;
        if (*value != 0) {
            // With the list {B, C}, a value of 2 chooses C. A value of 3 exceeds the size 2, so
            // the variable becomes 0 and the bound button is checked.
            if (*value <= group.size())
                chosen = group[*value - 1];
            else
                *value = 0;  // no such button: the bound one stands for it
        }
        // Exactly one button of the group stays on.
        SetChecked(control, chosen == control);
        for (HWND button : group)
            SetChecked(button, button == chosen);
        return;
    }
    // Text kinds show GetText's string whatever the bound type, so a Bool bound to a static shows
    // "1" or "0".
    if (IsTextKind(controlKind)) {
        VString text;
        SetWindowTextW(control, GetText(text).String());
        return;
    }
    // Unknown counts as a text kind, so only combo and list boxes get past this point.
    const bool combo = controlKind == WindowKind::ComboBox;
    const bool list = controlKind == WindowKind::ListBox;
    if (!combo && !list)
        return;
    const UINT setSelection = combo ? CB_SETCURSEL : LB_SETCURSEL;
    if (type == DdxDataType::ListIndex) {
        const int32_t index = *static_cast<int32_t*>(variable);
        const LRESULT count = SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        // Any index outside 0..count-1, including -1, is sent as -1, which clears the selection.
        SendMessageW(control, setSelection, (index >= 0 && index < count) ? static_cast<WPARAM>(index) : static_cast<WPARAM>(-1), 0);
        return;
    }
    VString buffer;
    const VString& text = GetText(buffer);
    if (text.IsEmpty()) {
        SendMessageW(control, setSelection, static_cast<WPARAM>(-1), 0);
        return;
    }
    // A start index of -1 searches the whole list. When the text is missing it is added, so Write
    // can grow the list, and the index that the add returns is selected.
    LRESULT index = SendMessageW(control, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(text.String()));
    if (index < 0)
        index = SendMessageW(control, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.String()));
    if (index >= 0)
        SendMessageW(control, setSelection, static_cast<WPARAM>(index), 0);
}

// --- VWindow's data exchange ------------------------------------------------------------------

void VWindow::AddDialogData(HWND control, DdxDataType type, void* variable)
{
    if (!control || !IsWindow(control) || !IsValidType(type) || !variable)
        return;
    // The kind is taken once here; Read and Write use the stored value and don't ask again.
    const WindowKind controlKind = GetControlKind(control);
    if (!IsBindableKind(controlKind))
        return;
    ddxList.AddNode(new VddxMap(variable, control, type, controlKind));
}

void VWindow::PruneDialogData()
{
    VLinkedListItem* node = ddxList.head;
    while (node) {
        // Saved before removal, because a removed node's link can no longer be followed.
        VLinkedListItem* following = node->next;
        if (!IsWindow(static_cast<VddxMap*>(node)->control))
            ddxList.RemoveNode(node, true);
        node = following;
    }
}

int VWindow::ReadDialogData()
{
    // Pruning first means a destroyed control's binding is dropped rather than sent messages.
    PruneDialogData();
    for (VLinkedListItem* node = ddxList.head; node; node = node->next)
        static_cast<VddxMap*>(node)->Read();
    // Always 0.
    return 0;
}

void VWindow::WriteDialogData()
{
    PruneDialogData();
    for (VLinkedListItem* node = ddxList.head; node; node = node->next)
        static_cast<VddxMap*>(node)->Write();
}
