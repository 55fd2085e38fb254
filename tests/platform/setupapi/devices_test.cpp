// The device installation services over the sandbox's device list, walked as the USB port check
// walks it: all devices of all classes, the enumerator name read with a buffer grown to the size
// asked for, and the device key's "PortName" compared with a queue's port.
#include <string>
#include <vector>

#include "sandbox_fixture.h"
#include "win/advapi32.h"
#include "win/kernel32.h"
#include "win/setupapi.h"
#include "win/wstr.h"

namespace {

// Fills the device list by way of the registry: a key below Enum is a device, and the SetupDi
// calls then find it. The first part of its path, such as USBPRINT, is the enumerator that lists
// can be narrowed to and that IsUsbPrintPort reads back.
class DevicesTest : public testing_support::SandboxTest {
protected:
    // A device instance below the Enum key with its values, and a device key when `port` is given.
    static void AddDevice(const std::u16string& path, const std::u16string& classGuid,
                          const std::u16string& description, const std::u16string& port = u"")
    {
        HKEY key = nullptr;
        const std::u16string full = u"SYSTEM\\CurrentControlSet\\Enum\\" + path;
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_LOCAL_MACHINE, full.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        SetText(key, u"ClassGUID", classGuid);
        SetText(key, u"DeviceDesc", description);
        RegCloseKey(key);
        // Without a port the Device Parameters key is never made, and opening the device key is
        // then expected to fail.
        if (port.empty()) return;
        const std::u16string parameters = full + u"\\Device Parameters";
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, parameters.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        SetText(key, u"Port Number", u"1");
        SetText(key, u"PortName", port);
        RegCloseKey(key);
    }
    static void SetText(HKEY key, const char16_t* name, const std::u16string& text)
    {
        // The byte count includes the terminating null: "USB001" is 7 units, so 14 bytes.
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    }
};

constexpr char16_t kPrinterClass[] = u"{4D36E979-E325-11CE-BFC1-08002BE10318}";
constexpr char16_t kUsbClass[] = u"{36FC9E60-C465-11CF-8056-444553540000}";

// The answer of the USB port check: a device of enumerator "USBPRINT" whose device key has a
// REG_SZ "PortName" equal to the port.
bool IsUsbPrintPort(const std::u16string& port)
{
    HDEVINFO list = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
    if (list == INVALID_HANDLE_VALUE) return false;
    bool found = false;
    SP_DEVINFO_DATA device{};
    // The size must be filled in before the first call; a structure with another size is refused,
    // as the last test here shows.
    device.cbSize = sizeof device;
    for (DWORD i = 0; !found && SetupDiEnumDeviceInfo(list, i, &device); ++i) {
        // Two bytes hold no more than a terminator, so a real name fails at first and `required`
        // gives the size to grow to: "USBPRINT" needs 9 units, 18 bytes. Any other error ends the
        // loop, and the zeroed buffer then reads as an empty name that matches nothing.
        std::vector<BYTE> name(2);
        DWORD type = 0, required = 0;
        while (!SetupDiGetDeviceRegistryPropertyW(list, &device, SPDRP_ENUMERATOR_NAME, &type, name.data(),
                                                  static_cast<DWORD>(name.size()), &required)) {
            if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
            name.resize(required);
        }
        // Skipping here leaves nothing to close, because the device key is opened only after the
        // name has matched.
        if (!wstr::EqualI(wstr::View(reinterpret_cast<const char16_t*>(name.data())), u"USBPRINT")) continue;
        HKEY key = SetupDiOpenDevRegKey(list, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        // Failure is INVALID_HANDLE_VALUE and not null, so a null check would let a bad key
        // through to the enumeration.
        if (key == reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE)) continue;
        // Values are walked by index because the name is not asked for directly; AddDevice also
        // writes "Port Number", so the first value need not be the wanted one. The walk ends at a
        // match or when the enumeration fails.
        for (DWORD v = 0; !found; ++v) {
            WCHAR valueName[64];
            // Both lengths are in-out parameters that the call overwrites, so they are set anew on
            // every pass.
            DWORD nameLength = 64, valueType = 0;
            BYTE data[256] = {};
            // Two zeroed bytes are held back from the call, so the text stays terminated even if
            // the stored value has no null of its own.
            DWORD size = sizeof data - 2;
            if (RegEnumValueW(key, v, valueName, &nameLength, nullptr, &valueType, data, &size) != ERROR_SUCCESS) break;
            // The name is compared by its returned length, which leaves out the terminator. Type
            // and data must match in the same value.
            found = wstr::EqualI(std::u16string_view(valueName, nameLength), u"PortName") && valueType == REG_SZ &&
                    wstr::EqualI(wstr::View(reinterpret_cast<const char16_t*>(data)), port);
        }
        RegCloseKey(key);
    }
    SetupDiDestroyDeviceInfoList(list);
    return found;
}

TEST_F(DevicesTest, TheSandboxListsNoDevicesUntilOneIsAdded)
{
    HDEVINFO list = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT);
    // No devices still means a valid list, which has to be destroyed; the emptiness shows only
    // when index 0 is asked for.
    ASSERT_NE(list, INVALID_HANDLE_VALUE);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    EXPECT_FALSE(SetupDiEnumDeviceInfo(list, 0, &device));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(list));
    EXPECT_FALSE(SetupDiDestroyDeviceInfoList(list)) << "gone with the first call";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(IsUsbPrintPort(u"USB001"));
}

TEST_F(DevicesTest, AUsbPrintingDeviceIsFoundByItsPortName)
{
    AddDevice(u"USB\\VID_1234&PID_0001\\SERIAL01", kUsbClass, u"USB Composite Device");
    AddDevice(u"USBPRINT\\VENDORMODEL_X\\7&1A2B3C&0&USB001", kPrinterClass, u"USB printing support", u"USB001");
    // USB002 stands in the instance path but no PortName is written, so the table below expects
    // false: the path is no evidence of a port.
    AddDevice(u"USBPRINT\\VENDORMODEL_Y\\7&1A2B3C&0&USB002", kPrinterClass, u"USB printing support");
    const struct {
        const char16_t* port;
        bool usb;
    } cases[] = {{u"USB001", true}, {u"usb001", true}, {u"USB002", false}, {u"IP_192.0.2.10", false}};
    for (const auto& c : cases) EXPECT_EQ(IsUsbPrintPort(c.port), c.usb) << wstr::ToUtf8(c.port);
}

TEST_F(DevicesTest, ListsHoldTheDevicesOfAClassOrEnumeratorWithTheirProperties)
{
    AddDevice(u"USB\\VID_1234&PID_0001\\SERIAL01", kUsbClass, u"USB Composite Device");
    AddDevice(u"USBPRINT\\VENDORMODEL_X\\7&1A2B3C&0&USB001", kPrinterClass, u"USB printing support", u"USB001");
    // The binary form of kPrinterClass; the two must stay equal or the class filter finds nothing.
    GUID printers{0x4D36E979, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
    const struct {
        const char* name;
        const GUID* classGuid;
        const char16_t* enumerator;
        DWORD flags;
        std::vector<std::u16string> descriptions;
    } cases[] = {
        {"all", nullptr, nullptr, DIGCF_ALLCLASSES, {u"USB Composite Device", u"USB printing support"}},
        {"printer class", &printers, nullptr, DIGCF_PRESENT, {u"USB printing support"}},
        {"one enumerator", nullptr, u"usb", DIGCF_ALLCLASSES, {u"USB Composite Device"}},
    };
    // Descriptions are compared in order, so the USB device must be listed before the USBPRINT
    // one. The enumerator "usb" must match USB regardless of case yet not USBPRINT, so the whole
    // name counts and not its beginning.
    for (const auto& c : cases) {
        HDEVINFO list = SetupDiGetClassDevsW(c.classGuid, c.enumerator, nullptr, c.flags);
        ASSERT_NE(list, INVALID_HANDLE_VALUE) << c.name;
        std::vector<std::u16string> seen;
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof device;
        for (DWORD i = 0; SetupDiEnumDeviceInfo(list, i, &device); ++i) {
            WCHAR text[64] = {};
            DWORD type = 0, required = 0;
            ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyW(list, &device, SPDRP_DEVICEDESC, &type,
                                                          reinterpret_cast<BYTE*>(text), sizeof text, &required));
            EXPECT_EQ(type, REG_SZ);
            seen.emplace_back(text);
        }
        EXPECT_EQ(seen, c.descriptions) << c.name;
        SetupDiDestroyDeviceInfoList(list);
    }
    // What a device lacks, and what cannot be asked.
    HDEVINFO list = SetupDiGetClassDevsW(nullptr, u"USB", nullptr, DIGCF_ALLCLASSES);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    ASSERT_TRUE(SetupDiEnumDeviceInfo(list, 0, &device));
    // The class comes from the ClassGUID text that AddDevice stored; this is the first group of
    // kUsbClass.
    EXPECT_EQ(device.ClassGuid.Data1, 0x36FC9E60u);
    DWORD required = 0;
    // Even with no buffer, a missing property must give ERROR_INVALID_DATA and not
    // ERROR_INSUFFICIENT_BUFFER. A loop that grows its buffer, like the one in IsUsbPrintPort,
    // relies on that difference to stop.
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(list, &device, SPDRP_FRIENDLYNAME, nullptr, nullptr, 0, &required));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    // This device was added without a port, so it has no device key to open.
    EXPECT_EQ(SetupDiOpenDevRegKey(list, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ),
              reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE));
    SP_DEVINFO_DATA wrong = device;
    wrong.cbSize = 8;
    EXPECT_FALSE(SetupDiEnumDeviceInfo(list, 0, &wrong));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_USER_BUFFER);
    SetupDiDestroyDeviceInfoList(list);
    // With neither a class nor DIGCF_ALLCLASSES the request is refused outright, which is why the
    // other calls without a class pass that flag.
    EXPECT_EQ(SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_PRESENT), INVALID_HANDLE_VALUE);
}

}  // namespace
