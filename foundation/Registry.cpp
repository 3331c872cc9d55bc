#include "Registry.h"

#include <cwchar>
#include <memory>
#include <new>

namespace {

constexpr DWORD kValueBytes = 2048;
constexpr DWORD kKeyNameUnits = 256;  // 255 characters and the terminator

// The value types that hold text; data of any other type are no text.
bool IsTextType(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

// data holds `bytes` bytes of a value and room for one more unit.
const wchar_t* AssignUpToZero(wchar_t* data, DWORD bytes, VString& out)
{
    const size_t units = bytes / sizeof(wchar_t);  // a trailing odd byte is no unit
    data[units] = L'\0';
    const size_t textUnits = std::wcslen(data);
    if (textUnits == 0) {
        out.Clear();
        return nullptr;
    }
    return out.Assign(data, static_cast<uint32_t>(textUnits));
}

}  // namespace

VRegistry::~VRegistry()
{
    if (key) {
        RegCloseKey(key);
        key = nullptr;
    }
}

const wchar_t* VRegistry::ReadString(const wchar_t* valueName, VString& out) const
{
    if (!key)
        return nullptr;
    // One spare unit beyond what the query may fill, so that data stored
    // without a terminator (or of odd length) still ends inside the buffer.
    wchar_t data[kValueBytes / sizeof(wchar_t) + 1];
    DWORD bytes = kValueBytes;
    DWORD type = REG_NONE;
    if (RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes) != ERROR_SUCCESS)
        return nullptr;
    if (bytes > kValueBytes || !IsTextType(type))
        return nullptr;
    return AssignUpToZero(data, bytes, out);
}

const wchar_t* VRegistry::ReadWholeString(const wchar_t* valueName, VString& out) const
{
    if (!key)
        return nullptr;
    // Someone may make the value longer between asking its size and reading
    // it; then ask again.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD bytes = 0;
        DWORD type = REG_NONE;
        if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || !IsTextType(type))
            return nullptr;
        const size_t units = bytes / sizeof(wchar_t) + 1;
        std::unique_ptr<wchar_t[]> data(new (std::nothrow) wchar_t[units]);
        if (!data)
            return nullptr;
        DWORD filled = bytes;
        const LONG result =
            RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(data.get()), &filled);
        if (result == ERROR_MORE_DATA)
            continue;
        if (result != ERROR_SUCCESS || !IsTextType(type))
            return nullptr;
        return AssignUpToZero(data.get(), filled, out);
    }
    return nullptr;
}

bool VRegistry::DeleteKeyTree(HKEY parentKey, const wchar_t* subKeyName)
{
    if (!parentKey || !subKeyName)
        return false;
    HKEY subKey = nullptr;
    if (RegCreateKeyExW(parentKey, subKeyName, 0, nullptr, 0, DELETE | KEY_ENUMERATE_SUB_KEYS, nullptr, &subKey,
                        nullptr) != ERROR_SUCCESS)
        return false;
    bool childrenGone = true;
    for (;;) {
        wchar_t childName[kKeyNameUnits];
        DWORD childUnits = kKeyNameUnits;
        if (RegEnumKeyExW(subKey, 0, childName, &childUnits, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // A child that stays would be found again at index 0: stop instead.
        if (!DeleteKeyTree(subKey, childName)) {
            childrenGone = false;
            break;
        }
    }
    RegCloseKey(subKey);
    if (!childrenGone)
        return false;
    return RegDeleteKeyW(parentKey, subKeyName) == ERROR_SUCCESS;
}
