// Dialog data exchange: bindings of controls to variables of a window
// object, read (controls to variables) and written (variables to controls)
// all at once by VWindow::ReadDialogData and VWindow::WriteDialogData.
#pragma once

#include <cstdint>

#include "VString.h"
#include "Window.h"

// The type of a bound variable.
enum class DdxDataType : int32_t {
    String = 1,      // VString
    Int = 2,         // int32_t
    UInt = 3,        // uint32_t
    Double = 4,      // double
    Bool = 5,        // bool
    ListIndex = 6,   // int32_t: selected item, -1 for none
    RadioIndex = 7,  // uint32_t: which radio button of the group is on, 0 for the bound one
};

// One binding.
class VWindow::VddxMap : public VLinkedListItem {
public:
    VddxMap(void* boundVariable, HWND boundControl, DdxDataType boundType, WindowKind kindOfControl)
        : variable(boundVariable), control(boundControl), type(boundType), controlKind(kindOfControl) {}
    ~VddxMap() override = default;

    // The variable's text form; for String the bound string itself.
    VString& GetText(VString& out);
    // One binding in each direction.
    void Read();
    void Write();

    void* variable;      // not owned
    HWND control;
    DdxDataType type;
    WindowKind controlKind;  // as GetControlKind gave it when bound
};

// Puts the text of a window into its target string.
class VWindowString : public VStringManipulator {
public:
    using VStringManipulator::VStringManipulator;

    // The window's text; an empty list box gives its selected item. Null (the
    // target unchanged) for a null or dead window and for an empty text.
    const wchar_t* Read(HWND window);
};
