// Dialog data exchange: every data type, both directions, over the controls
// of a hidden test dialog.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "Ddx.h"
#include "Dialog.h"
#include "TestSupport.h"
#include "test_resource.h"

namespace {

// Holds one variable per storage type. ListIndex shares the int32 slot with Int and RadioIndex
// shares the uint32 slot with UInt, so each case's type decides which slot gets bound.
struct Variables {
    VString text;
    int32_t integer = 0;
    uint32_t unsignedInteger = 0;
    double real = 0;
    bool flag = false;

    // Returns the address handed to AddDialogData; an enum value outside the listed ones yields
    // null.
    void* For(DdxDataType type)
    {
        switch (type) {
        case DdxDataType::String:
            return &text;
        case DdxDataType::Int:
        case DdxDataType::ListIndex:
            return &integer;
        case DdxDataType::UInt:
        case DdxDataType::RadioIndex:
            return &unsignedInteger;
        case DdxDataType::Double:
            return &real;
        case DdxDataType::Bool:
            return &flag;
        }
        return nullptr;
    }
    // Parses the table's text into the slot chosen by type. wcstol, wcstoul and wcstod give 0 on
    // text without digits, and Bool becomes true only for exactly "true".
    void Set(DdxDataType type, const wchar_t* value)
    {
        switch (type) {
        case DdxDataType::String:
            text.Assign(value);
            break;
        case DdxDataType::Int:
        case DdxDataType::ListIndex:
            integer = static_cast<int32_t>(std::wcstol(value, nullptr, 10));
            break;
        case DdxDataType::UInt:
        case DdxDataType::RadioIndex:
            unsignedInteger = static_cast<uint32_t>(std::wcstoul(value, nullptr, 10));
            break;
        case DdxDataType::Double:
            real = std::wcstod(value, nullptr);
            break;
        case DdxDataType::Bool:
            flag = std::wcscmp(value, L"true") == 0;
            break;
        }
    }
    // Renders the slot as text so expected and actual values compare as strings. Double goes
    // through %g, so 2.0 and 2 both print as "2" and 0.1 stays "0.1".
    std::wstring Get(DdxDataType type) const
    {
        switch (type) {
        case DdxDataType::String:
            return text.String();
        case DdxDataType::Int:
        case DdxDataType::ListIndex:
            return std::to_wstring(integer);
        case DdxDataType::UInt:
        case DdxDataType::RadioIndex:
            return std::to_wstring(unsignedInteger);
        case DdxDataType::Double: {
            wchar_t buffer[64];
            std::swprintf(buffer, 64, L"%g", real);
            return buffer;
        }
        case DdxDataType::Bool:
            return flag ? L"true" : L"false";
        }
        // Reached only for an enum value outside the cases above.
        return L"?";
    }
};

// Radio order used by the three-character state strings: the first character stands for RADIO1,
// the last for RADIO3.
const int radios[] = {IDC_TEST_RADIO1, IDC_TEST_RADIO2, IDC_TEST_RADIO3};

std::wstring WindowText(HWND window)
{
    // The zeroed buffer yields an empty string if reading fails; text longer than 255 characters
    // is cut off.
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// A control's state as one comparable text.
std::wstring ControlState(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    // Dispatches on the control ID, not the window class; RADIO1 stands for the whole three-button
    // group, so "010" means only the second radio is checked.
    switch (id) {
    case IDC_TEST_CHECK: {
        const LRESULT check = SendMessageW(control, BM_GETCHECK, 0, 0);
        // BM_GETCHECK can also report the third state, so all three are kept apart.
        return check == BST_CHECKED ? L"checked" : check == BST_INDETERMINATE ? L"indeterminate" : L"unchecked";
    }
    case IDC_TEST_COMBO:
        // The selection reads -1 when nothing is selected, e.g. "sel=-1 count=3 text=" after an
        // out-of-range write.
        return L"sel=" + std::to_wstring(SendMessageW(control, CB_GETCURSEL, 0, 0)) +
               L" count=" + std::to_wstring(SendMessageW(control, CB_GETCOUNT, 0, 0)) + L" text=" + WindowText(control);
    case IDC_TEST_LIST:
        return L"sel=" + std::to_wstring(SendMessageW(control, LB_GETCURSEL, 0, 0)) +
               L" count=" + std::to_wstring(SendMessageW(control, LB_GETCOUNT, 0, 0));
    case IDC_TEST_RADIO1: {
        std::wstring state;
        for (int radio : radios)
            state += IsDlgButtonChecked(dialog, radio) == BST_CHECKED ? L'1' : L'0';
        return state;
    }
    default:
        return WindowText(control);
    }
}

// Sets a control the way a user would leave it.
void ApplyInput(HWND dialog, int id, const wchar_t* input)
{
    HWND control = GetDlgItem(dialog, id);
    switch (id) {
    case IDC_TEST_CHECK:
        // The input is the numeric check state: "0" unchecked, "1" checked, "2" indeterminate.
        SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(std::wcstol(input, nullptr, 10)), 0);
        break;
    case IDC_TEST_COMBO:
        // input + 4 skips the "sel=" prefix, so combo and list inputs must start with those four
        // characters; "sel=-1" passes -1 and clears the selection.
        SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(std::wcstol(input + 4, nullptr, 10)), 0);
        break;
    case IDC_TEST_LIST:
        SendMessageW(control, LB_SETCURSEL, static_cast<WPARAM>(std::wcstol(input + 4, nullptr, 10)), 0);
        break;
    case IDC_TEST_RADIO1:
        // Needs at least three characters. Each radio is checked only for '1', so "110" checks two
        // buttons at once, a state the read case relies on.
        for (int i = 0; i < 3; ++i)
            CheckDlgButton(dialog, radios[i], input[i] == L'1' ? BST_CHECKED : BST_UNCHECKED);
        break;
    default:
        // For edit and static controls, the input is the window text itself.
        SetWindowTextW(control, input);
        break;
    }
}

void FillItems(HWND dialog, int id, const wchar_t* items)
{
    // A null item list leaves the control as the template made it.
    if (!items)
        return;
    HWND control = GetDlgItem(dialog, id);
    // Any ID other than the combo box is treated as a list box.
    const bool combo = id == IDC_TEST_COMBO;
    // Cleared first so the count reflects only the items given here.
    SendMessageW(control, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
    std::wstring all(items);
    size_t start = 0;
    for (;;) {
        const size_t bar = all.find(L'|', start);
        // Splits on '|' and keeps empty pieces: "a|b|c" adds three items, and "a||b" would add an
        // empty middle one. The last piece runs to the end.
        const std::wstring item = all.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start);
        SendMessageW(control, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        if (bar == std::wstring::npos)
            break;
        start = bar + 1;
    }
}

class DdxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Registers the common control classes once per suite, before any template that uses them
        // is created.
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
    }
    // Each test gets a fresh hidden modeless dialog; a failed creation stops the test there.
    void SetUp() override { ASSERT_NE(nullptr, dialog.CreateModeless(nullptr, IDD_TEST_DDX)); }
    HWND Item(int id) { return GetDlgItem(dialog.hwnd, id); }

    VDialog dialog;
};

}  // namespace

TEST_F(DdxTest, EveryTypeBothDirections)
{
    using T = DdxDataType;
    // Each row drives one write-then-read round on one control. valueAfter is set only where the
    // write also changes the variable, e.g. radio index 3 falls back to 0 and checks the first
    // button.
    struct Case {
        const char* name;
        DdxDataType type;
        int control;
        const wchar_t* items;        // list items, "|"-separated
        const wchar_t* before;       // control state before the write
        const wchar_t* value;        // variable written
        const wchar_t* written;      // control state after the write
        const wchar_t* valueAfter;   // variable after the write (null: unchanged)
        const wchar_t* input;        // control state set before the read
        const wchar_t* read;         // variable after the read
    } cases[] = {
        {"String/Edit", T::String, IDC_TEST_EDIT, nullptr, nullptr, L"hello", L"hello", nullptr, L"world", L"world"},
        {"String/Edit empty", T::String, IDC_TEST_EDIT, nullptr, L"old", L"", L"", nullptr, L"", L""},
        {"String/Static", T::String, IDC_TEST_LABEL, nullptr, nullptr, L"label", L"label", nullptr, L"x", L"x"},
        {"Int/Edit", T::Int, IDC_TEST_EDIT, nullptr, nullptr, L"-42", L"-42", nullptr, L"  17abc", L"17"},
        {"Int/Edit not a number", T::Int, IDC_TEST_EDIT, nullptr, nullptr, L"0", L"0", nullptr, L"abc", L"0"},
        {"UInt/Edit", T::UInt, IDC_TEST_EDIT, nullptr, nullptr, L"4000000000", L"4000000000", nullptr,
         L"99999999999", L"4294967295"},
        {"UInt/Edit empty", T::UInt, IDC_TEST_EDIT, nullptr, nullptr, L"12", L"12", nullptr, L"", L"0"},
        {"UInt/Static", T::UInt, IDC_TEST_LABEL, nullptr, nullptr, L"5", L"5", nullptr, L"6", L"6"},
        {"Double/Edit 0.1", T::Double, IDC_TEST_EDIT, nullptr, nullptr, L"0.1", L"0.1", nullptr, L"3.5", L"3.5"},
        {"Double/Edit 2", T::Double, IDC_TEST_EDIT, nullptr, nullptr, L"2", L"2.0", nullptr, L"", L"0"},
        {"Double/Edit -1.25", T::Double, IDC_TEST_EDIT, nullptr, nullptr, L"-1.25", L"-1.25", nullptr, L"-0.5e1",
         L"-5"},
        {"Bool/Edit true", T::Bool, IDC_TEST_EDIT, nullptr, nullptr, L"true", L"1", nullptr, L"yes", L"true"},
        {"Bool/Edit false", T::Bool, IDC_TEST_EDIT, nullptr, nullptr, L"false", L"0", nullptr, L"2", L"false"},
        {"Bool/CheckBox on", T::Bool, IDC_TEST_CHECK, nullptr, L"0", L"true", L"checked", nullptr, L"2", L"true"},
        {"Bool/CheckBox off", T::Bool, IDC_TEST_CHECK, nullptr, L"1", L"false", L"unchecked", nullptr, L"0",
         L"false"},
        {"ListIndex/ComboBox", T::ListIndex, IDC_TEST_COMBO, L"a|b|c", nullptr, L"1", L"sel=1 count=3 text=b", nullptr,
         L"sel=2", L"2"},
        {"ListIndex/ComboBox out of range", T::ListIndex, IDC_TEST_COMBO, L"a|b|c", L"sel=0", L"5",
         L"sel=-1 count=3 text=", nullptr, L"sel=-1", L"-1"},
        {"ListIndex/ListBox", T::ListIndex, IDC_TEST_LIST, L"a|b|c", nullptr, L"2", L"sel=2 count=3", nullptr, L"sel=0",
         L"0"},
        {"ListIndex/Edit", T::ListIndex, IDC_TEST_EDIT, nullptr, nullptr, L"12", L"12", nullptr, L"-3", L"-3"},
        {"String/ComboBox equal without case", T::String, IDC_TEST_COMBO, L"abcdef|ABC", nullptr, L"abc",
         L"sel=1 count=2 text=ABC", nullptr, L"sel=0", L"abcdef"},
        {"String/ComboBox new text", T::String, IDC_TEST_COMBO, L"abcdef|ABC", nullptr, L"new",
         L"sel=2 count=3 text=new", nullptr, L"sel=1", L"ABC"},
        {"String/ComboBox empty", T::String, IDC_TEST_COMBO, L"a|b", L"sel=1", L"", L"sel=-1 count=2 text=", nullptr,
         L"sel=-1", L""},
        {"String/ListBox", T::String, IDC_TEST_LIST, L"one|two", nullptr, L"two", L"sel=1 count=2", nullptr, L"sel=0",
         L"one"},
        {"Int/ComboBox as text", T::Int, IDC_TEST_COMBO, L"1|2|3", nullptr, L"3", L"sel=2 count=3 text=3", nullptr,
         L"sel=0", L"1"},
        {"RadioIndex/Radio bound", T::RadioIndex, IDC_TEST_RADIO1, nullptr, L"011", L"0", L"100", nullptr, L"010",
         L"1"},
        {"RadioIndex/Radio third", T::RadioIndex, IDC_TEST_RADIO1, nullptr, L"111", L"2", L"001", nullptr, L"001",
         L"2"},
        {"RadioIndex/Radio beyond the group", T::RadioIndex, IDC_TEST_RADIO1, nullptr, L"010", L"3", L"100", L"0",
         L"000", L"0"},
        {"RadioIndex/Radio bound read", T::RadioIndex, IDC_TEST_RADIO1, nullptr, nullptr, L"1", L"010", nullptr,
         L"110", L"0"},
        {"RadioIndex/Edit", T::RadioIndex, IDC_TEST_EDIT, nullptr, nullptr, L"7", L"7", nullptr, L"8", L"8"},
    };
    // The fixture dialog is unused here. Every case gets its own page, so bindings and control
    // state do not carry over between rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VDialog page;
        ASSERT_NE(nullptr, page.CreateModeless(nullptr, IDD_TEST_DDX));
        FillItems(page.hwnd, c.control, c.items);
        // Prior state makes the write prove it overwrites, e.g. "old" in the edit must become
        // empty.
        if (c.before)
            ApplyInput(page.hwnd, c.control, c.before);

        Variables variables;
        // The value goes in before binding because the binding keeps only the variable's address.
        variables.Set(c.type, c.value);
        page.AddDialogData(GetDlgItem(page.hwnd, c.control), c.type, variables.For(c.type));
        // Exactly one entry proves this control and type pair was accepted.
        ASSERT_EQ(1, page.ddxList.count);

        page.WriteDialogData();
        // Written text comes from the framework's own formatting, so the control shows "2.0" for 2
        // and "1" for a true Bool.
        EXPECT_EQ(Utf8(c.written), Utf8(ControlState(page.hwnd, c.control)));
        Variables expectedAfterWrite;
        // Both sides go through Get, so "Double/Edit 2" compares "2" with "2" even though the
        // control shows "2.0".
        expectedAfterWrite.Set(c.type, c.valueAfter ? c.valueAfter : c.value);
        EXPECT_EQ(Utf8(expectedAfterWrite.Get(c.type)), Utf8(variables.Get(c.type)));

        ApplyInput(page.hwnd, c.control, c.input);
        // Reading returns 0 for every row, including unparsable text such as "abc", which simply
        // reads as 0.
        EXPECT_EQ(0, page.ReadDialogData());
        // Examples: "  17abc" reads 17, and "99999999999" for UInt clamps to 4294967295.
        EXPECT_EQ(Utf8(c.read), Utf8(variables.Get(c.type)));
    }
}

TEST_F(DdxTest, WhatIsBound)
{
    VString text;
    VString second;
    text.Assign(L"a");
    second.Assign(L"b");

    // Four rejected bindings: a tree view control, a null variable, type 0 and a null window. None
    // of them enters the list.
    dialog.AddDialogData(Item(IDC_TEST_TREE), DdxDataType::String, &text);
    dialog.AddDialogData(Item(IDC_TEST_EDIT), DdxDataType::String, nullptr);
    dialog.AddDialogData(Item(IDC_TEST_EDIT), static_cast<DdxDataType>(0), &text);
    dialog.AddDialogData(nullptr, DdxDataType::String, &text);
    EXPECT_EQ(0, dialog.ddxList.count);

    // The same edit twice: served twice, in order.
    dialog.AddDialogData(Item(IDC_TEST_EDIT), DdxDataType::String, &text);
    // Written in list order, so the second variable's "b" is the text that stays in the edit.
    dialog.AddDialogData(Item(IDC_TEST_EDIT), DdxDataType::String, &second);
    EXPECT_EQ(2, dialog.ddxList.count);
    dialog.WriteDialogData();
    EXPECT_EQ("b", Utf8(WindowText(Item(IDC_TEST_EDIT))));
    SetWindowTextW(Item(IDC_TEST_EDIT), L"typed");
    // Both bindings read the same edit, so both variables get "typed".
    dialog.ReadDialogData();
    EXPECT_STREQ(L"typed", text.String());
    EXPECT_STREQ(L"typed", second.String());

    // A destroyed control's binding goes at the next exchange.
    bool flag = true;
    dialog.AddDialogData(Item(IDC_TEST_CHECK), DdxDataType::Bool, &flag);
    // The control kind is recorded when the binding is added; tail is the newest entry.
    EXPECT_EQ(WindowKind::CheckBox, static_cast<VWindow::VddxMap*>(dialog.ddxList.tail)->controlKind);
    DestroyWindow(Item(IDC_TEST_CHECK));
    // The exchange drops the binding of the destroyed control, leaving the two edit bindings, and
    // flag keeps true.
    dialog.ReadDialogData();
    EXPECT_EQ(2, dialog.ddxList.count);
    EXPECT_TRUE(flag);
}

TEST_F(DdxTest, FormatDouble)
{
    struct Case {
        double value;
        const wchar_t* text;
    } cases[] = {
        {0.1, L"0.1"}, {2, L"2.0"}, {-1.25, L"-1.25"}, {0, L"0.0"}, {100, L"100.0"}, {1e-13, L"0.0"},
        {123456.000000000001, L"123456.0"}, {-0.000000000001, L"-0.000000000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        VString text;
        text.Assign(L"old");
        // "old" must be gone, so formatting replaces the content and returns non-null.
        EXPECT_NE(nullptr, VNumberString(text).FormatDouble(c.value));
        EXPECT_EQ(Utf8(c.text), Utf8(text.String()));
    }
    VString text;
    text.Assign(L"x=");
    // With true the number lands after the existing "x=", giving "x=1.5".
    VNumberString(text).FormatDouble(1.5, true);
    EXPECT_STREQ(L"x=1.5", text.String());
}

TEST_F(DdxTest, WindowStringRead)
{
    VString text;
    text.Assign(L"kept");
    // A null window yields null and leaves the string alone.
    EXPECT_EQ(nullptr, VWindowString(text).Read(nullptr));
    SetWindowTextW(Item(IDC_TEST_EDIT), L"");
    // Empty window text also yields null and keeps "kept", as the next check shows.
    EXPECT_EQ(nullptr, VWindowString(text).Read(Item(IDC_TEST_EDIT)));
    EXPECT_STREQ(L"kept", text.String());

    SetWindowTextW(Item(IDC_TEST_EDIT), L"edit text");
    // On success the returned pointer is the string's new content.
    EXPECT_STREQ(L"edit text", VWindowString(text).Read(Item(IDC_TEST_EDIT)));

    // A list box without window text answers its selected item.
    FillItems(dialog.hwnd, IDC_TEST_LIST, L"first|second item");
    // With no item selected, the list box yields null.
    EXPECT_EQ(nullptr, VWindowString(text).Read(Item(IDC_TEST_LIST)));
    SendMessageW(Item(IDC_TEST_LIST), LB_SETCURSEL, 1, 0);
    EXPECT_STREQ(L"second item", VWindowString(text).Read(Item(IDC_TEST_LIST)));
}
