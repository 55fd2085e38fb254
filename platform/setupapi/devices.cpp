// Device installation services over the machine registry's device list: each device instance is
// the key "SYSTEM\CurrentControlSet\Enum\<enumerator>\<device>\<instance>", its registry
// properties are values of that key ("DeviceDesc", "HardwareID", "ClassGUID", "LocationInformation",
// ...) and its device key is "Device Parameters" below it, where a USB printing device keeps its
// "PortName". A device information list is a snapshot of the instances taken when it is made.
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "kernel32/handles.h"
#include "win/setupapi.h"
#include "win/wstr.h"

namespace {

// Prefixed to Device::path wherever a device's key is opened again, and opened by itself when a
// list is built.
constexpr char16_t kEnumKey[] = u"SYSTEM\\CurrentControlSet\\Enum";

// Holds names and no open key: later calls open the key again by `path`, so they read the values
// as they are then and fail if the key has gone since the list was made. `classGuid` stays all
// zero when the ClassGUID value is missing or malformed.
struct Device {
    std::u16string enumerator;
    std::u16string path;  // below the Enum key
    GUID classGuid{};
};

// Filled before its handle is given out and not changed afterwards in this file, so the positions
// that DevInst refers to stay valid as long as the list lives.
class DeviceList : public platform::KernelObject {
public:
    std::vector<Device> devices;
};

// Owns one open registry key and closes it on destruction; copying is deleted so that no key is
// closed twice. A failed open leaves it null, so test it before using get() or Subkeys().
class Key {
public:
    Key(HKEY parent, const std::u16string& name, REGSAM access = KEY_READ)
    {
        if (RegOpenKeyExW(parent, name.c_str(), 0, access, &key_) != ERROR_SUCCESS) key_ = nullptr;
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key()
    {
        if (key_) RegCloseKey(key_);
    }
    HKEY get() const { return key_; }
    explicit operator bool() const { return key_ != nullptr; }
    std::vector<std::u16string> Subkeys() const
    {
        std::vector<std::u16string> names;
        for (DWORD i = 0;; ++i) {
            WCHAR name[256];
            // Goes in as the buffer's capacity and comes back as the name's length without its
            // terminator, so it has to be set afresh for each subkey.
            DWORD length = 256;
            if (RegEnumKeyExW(key_, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            names.emplace_back(name, length);
        }
        return names;
    }

private:
    HKEY key_ = nullptr;
};

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"; false for anything else.
bool ParseGuid(std::u16string_view text, GUID& guid)
{
    // The length is checked first, which keeps every fixed index below in range: 2 braces, 32
    // digits and 4 hyphens make 38.
    if (text.size() != 38 || text[0] != u'{' || text[37] != u'}') return false;
    BYTE bytes[16];
    size_t at = 1;
    for (int i = 0; i < 16; ++i) {
        // Hyphens stand before bytes 4, 6, 8 and 10. Byte 4, for example, would start at 1 + 4 * 2
        // = 9, so the hyphen there is checked and stepped over.
        if (at == 9 || at == 14 || at == 19 || at == 24) {
            if (text[at] != u'-') return false;
            ++at;
        }
        const int high = HexDigit(text[at]), low = HexDigit(text[at + 1]);
        if (high < 0 || low < 0) return false;
        bytes[i] = static_cast<BYTE>(high * 16 + low);
        at += 2;
    }
    // The first three fields are written most significant digit first, so they are put together by
    // shifts and not copied: "{01234567-89AB-..." gives Data1 0x01234567 and Data2 0x89AB. `guid`
    // is written only once every digit has parsed, so a failure leaves it as it was.
    guid.Data1 = (DWORD{bytes[0]} << 24) | (DWORD{bytes[1]} << 16) | (DWORD{bytes[2]} << 8) | bytes[3];
    guid.Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
    guid.Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
    std::memcpy(guid.Data4, bytes + 8, 8);
    return true;
}

std::u16string ReadText(HKEY key, const char16_t* name)
{
    WCHAR text[128] = {};
    // One character is held back from the zeroed buffer, so the text stays terminated even if the
    // stored value has no terminator. A value over 127 characters fails the query and reads as
    // empty.
    DWORD size = sizeof text - sizeof(WCHAR);
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return u"";
    // Going through c_str() cuts the text at its first null. A stored GUID with its terminator is
    // 78 bytes, or 39 characters; the cut leaves the 38 that ParseGuid requires.
    return std::u16string(text, size / sizeof(WCHAR)).c_str();
}

// The caller's shared pointer keeps the list alive for the whole call, even if its handle is
// removed meanwhile.
std::shared_ptr<DeviceList> FindList(HDEVINFO list)
{
    return list == INVALID_HANDLE_VALUE ? nullptr : platform::FindHandleAs<DeviceList>(list);
}

// The device a caller's record names in a list; sets the error and gives nullptr otherwise.
const Device* FindDevice(const DeviceList& list, const SP_DEVINFO_DATA* data)
{
    // DevInst counts from 1, so a zeroed record names no device; in a list of three, 1 to 3 are
    // accepted. The pointer returned points into the list and must not outlive the caller's hold
    // on it.
    if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA) || data->DevInst == 0 || data->DevInst > list.devices.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return &list.devices[data->DevInst - 1];
}

// SPDRP_ENUMERATOR_NAME is not here because it is answered from the Device itself, without the
// registry.
const char16_t* PropertyValue(DWORD property)
{
    switch (property) {
    case SPDRP_DEVICEDESC: return u"DeviceDesc";
    case SPDRP_HARDWAREID: return u"HardwareID";
    case SPDRP_COMPATIBLEIDS: return u"CompatibleIDs";
    case SPDRP_SERVICE: return u"Service";
    case SPDRP_CLASS: return u"Class";
    case SPDRP_CLASSGUID: return u"ClassGUID";
    case SPDRP_DRIVER: return u"Driver";
    case SPDRP_MFG: return u"Mfg";
    case SPDRP_FRIENDLYNAME: return u"FriendlyName";
    case SPDRP_LOCATION_INFORMATION: return u"LocationInformation";
    default: return nullptr;
    }
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

}  // namespace

WINBASEAPI HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, LPCWSTR enumerator, HWND, DWORD flags)
{
    const bool allClasses = (flags & DIGCF_ALLCLASSES) != 0;
    // DIGCF_ALLCLASSES is the only flag consulted; with it set, `classGuid` is ignored and may be
    // null.
    if (!classGuid && !allClasses) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto list = std::make_shared<DeviceList>();
    Key root(HKEY_LOCAL_MACHINE, kEnumKey);
    // A missing Enum key is no error: the caller gets a valid, empty list whose first enumeration
    // ends with ERROR_NO_MORE_ITEMS.
    if (root) {
        for (const std::u16string& bus : root.Subkeys()) {
            // A null or empty enumerator lets every bus through.
            if (enumerator && *enumerator && !wstr::EqualI(bus, wstr::View(enumerator))) continue;
            Key busKey(root.get(), bus);
            if (!busKey) continue;
            for (const std::u16string& device : busKey.Subkeys()) {
                Key deviceKey(busKey.get(), device);
                if (!deviceKey) continue;
                for (const std::u16string& instance : deviceKey.Subkeys()) {
                    Key instanceKey(deviceKey.get(), instance);
                    if (!instanceKey) continue;
                    Device found;
                    found.enumerator = bus;
                    found.path = bus + u"\\" + device + u"\\" + instance;
                    const bool hasClass = ParseGuid(ReadText(instanceKey.get(), u"ClassGUID"), found.classGuid);
                    // A device without a readable class is listed only when all classes are asked
                    // for.
                    if (!allClasses && (!hasClass || std::memcmp(&found.classGuid, classGuid, sizeof(GUID)) != 0))
                        continue;
                    list->devices.push_back(std::move(found));
                }
            }
        }
    }
    return platform::AddHandle(list);
}

WINBASEAPI BOOL SetupDiEnumDeviceInfo(HDEVINFO handle, DWORD index, SP_DEVINFO_DATA* device)
{
    auto list = FindList(handle);
    if (!list) return Fail(ERROR_INVALID_HANDLE);
    if (!device || device->cbSize != sizeof(SP_DEVINFO_DATA)) return Fail(ERROR_INVALID_USER_BUFFER);
    if (index >= list->devices.size()) return Fail(ERROR_NO_MORE_ITEMS);
    device->ClassGuid = list->devices[index].classGuid;
    // One more than the index, as FindDevice expects: index 0 gives DevInst 1.
    device->DevInst = index + 1;
    device->Reserved = 0;
    return TRUE;
}

WINBASEAPI BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO handle, SP_DEVINFO_DATA* data, DWORD property, PDWORD type,
                                                  PBYTE buffer, DWORD size, PDWORD required)
{
    auto list = FindList(handle);
    if (!list) return Fail(ERROR_INVALID_HANDLE);
    const Device* device = FindDevice(*list, data);
    if (!device) return FALSE;
    // A null buffer is accepted with size 0, which is how a caller asks for the size needed.
    if (!buffer && size) return Fail(ERROR_INVALID_PARAMETER);
    std::vector<BYTE> value;
    DWORD valueType = REG_SZ;
    if (property == SPDRP_ENUMERATOR_NAME) {
        const std::u16string& name = device->enumerator;
        value.resize((name.size() + 1) * sizeof(char16_t));
        std::memcpy(value.data(), name.c_str(), value.size());
    } else {
        const char16_t* name = PropertyValue(property);
        if (!name) return Fail(ERROR_INVALID_REG_PROPERTY);
        Key key(HKEY_LOCAL_MACHINE, std::u16string(kEnumKey) + u"\\" + device->path);
        DWORD bytes = 0;
        // The first query gets only type and size, the second the data. If the value grows in
        // between, the second fails and the call reports ERROR_INVALID_DATA; if it shrinks, the
        // resize after it drops the unused tail.
        if (!key || RegQueryValueExW(key.get(), name, nullptr, &valueType, nullptr, &bytes) != ERROR_SUCCESS)
            return Fail(ERROR_INVALID_DATA);
        value.resize(bytes);
        if (bytes && RegQueryValueExW(key.get(), name, nullptr, &valueType, value.data(), &bytes) != ERROR_SUCCESS)
            return Fail(ERROR_INVALID_DATA);
        value.resize(bytes);
    }
    // Type and size are given before the buffer is checked, so a call that fails for want of room
    // still reports them. For the enumerator "USB", `required` is (3 + 1) * 2 = 8 bytes.
    if (type) *type = valueType;
    if (required) *required = static_cast<DWORD>(value.size());
    if (size < value.size()) return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (!value.empty()) std::memcpy(buffer, value.data(), value.size());
    return TRUE;
}

// Failure is INVALID_HANDLE_VALUE, not null, so callers must compare with that. On success the key
// belongs to the caller, who closes it.
WINBASEAPI HKEY SetupDiOpenDevRegKey(HDEVINFO handle, SP_DEVINFO_DATA* data, DWORD scope, DWORD, DWORD keyType,
                                     REGSAM access)
{
    auto fail = [](DWORD error) {
        SetLastError(error);
        return reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE);
    };
    auto list = FindList(handle);
    if (!list) return fail(ERROR_INVALID_HANDLE);
    const Device* device = FindDevice(*list, data);
    if (!device) return fail(ERROR_INVALID_PARAMETER);
    if (scope != DICS_FLAG_GLOBAL || keyType != DIREG_DEV) return fail(ERROR_INVALID_FLAGS);
    HKEY key = nullptr;
    const std::u16string path = std::u16string(kEnumKey) + u"\\" + device->path + u"\\Device Parameters";
    // Opens and never creates: a device without "Device Parameters" fails with the status of the
    // open, passed on as the last error.
    const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, &key);
    if (status != ERROR_SUCCESS) return fail(static_cast<DWORD>(status));
    return key;
}

WINBASEAPI BOOL SetupDiDestroyDeviceInfoList(HDEVINFO handle)
{
    // The handle is looked up as a device list first, so RemoveHandle is reached only for one that
    // FindList resolves. A call still running on the list holds its own reference.
    if (!FindList(handle) || !platform::RemoveHandle(handle)) return Fail(ERROR_INVALID_HANDLE);
    return TRUE;
}
