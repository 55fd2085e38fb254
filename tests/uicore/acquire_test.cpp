// Device acquisition of QELMAR_C against a scripted QELMAR_D stand-in: the status of every way
// the device can fail to answer, the answers applied to the DevOption, the custom papers stored
// for the printer, and the device address query the acquisition starts with.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "acquire_stand_in.h"
#include "auth/auth_records.h"
#include "sheet_context.h"
#include "uicore_sheets.h"
#include "port_address.h"
#include "uicore_acquire.h"
#include "uicore_fixture.h"
#include "win/advapi32.h"
#include "usb_answerer.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace uicore_test {
namespace {

namespace fs = std::filesystem;
constexpr char kAddress[] = "192.0.2.10";

AcquireStandInScript ReadyDevice()
{
    AcquireStandInScript script{};
    script.hasAddress = 1;
    std::strcpy(script.address, kAddress);
    script.accessOk = script.bidiEnabled = script.infoOk = script.modelOk = 1;
    script.usbStatus = script.usbSupported = script.usbOptionsOk = script.usbTraysOk = 1;
    return script;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class AcquireTest : public UicoreInProcessTest {
protected:
    void SetUp() override
    {
        UicoreInProcessTest::SetUp();
        ASSERT_NE(g_modelRecord, nullptr);
        ASSERT_NE(g_deviceOptionTable, nullptr);
        ASSERT_NE(Udc_MediaListColumns(), nullptr);
        device_ = LoadStandIn("acquire_full");
        ASSERT_NE(device_, nullptr);
        std::memcpy(&devOption_, Mdl_DefaultDevOption(), sizeof devOption_);
    }
    void TearDown() override
    {
        for (auto it = loaded_.rbegin(); it != loaded_.rend(); ++it) FreeLibrary(*it);
        UicoreInProcessTest::TearDown();
    }
    HMODULE LoadStandIn(const char* variant)
    {
        const fs::path target = fs::path(sandbox_) / "drive_c" / variant;
        fs::create_directories(target);
        fs::copy_file(fs::path(QELMAR_ACQUIRE_STAND_IN_DIR) / variant / "QELMAR_D.DLL", target / "QELMAR_D.DLL",
                      fs::copy_options::overwrite_existing);
        const std::string path = std::string("C:\\") + variant + "\\QELMAR_D.DLL";
        HMODULE module = LoadLibraryW(std::u16string(path.begin(), path.end()).c_str());
        if (module) loaded_.push_back(module);
        return module;
    }
    void Script(const AcquireStandInScript& script, HMODULE module = nullptr)
    {
        GetProcAddressAs<void (*)(const AcquireStandInScript*)>(module ? module : device_, "StandIn_Script")(&script);
    }
    std::string CallLog(HMODULE module = nullptr)
    {
        return GetProcAddressAs<const char* (*)()>(module ? module : device_, "StandIn_CallLog")();
    }
    int Acquire(int* changed = nullptr, int* found = nullptr, int withPapers = 0)
    {
        return Udc_AcquireDeviceInfo(1, device_, printerName_.c_str(), &devOption_, changed, found, withPapers);
    }
    int AcquireUsb(int* changed = nullptr, int* found = nullptr)
    {
        return Udc_AcquireWithAddress(device_, printerName_.c_str(), Open(PRINTER_ACCESS_USE), 1, "", &devOption_,
                                      changed, found, 0);
    }
    bool Unchanged(const DevOption& before) const { return std::memcmp(&before, &devOption_, sizeof before) == 0; }

    // The first device option with at least two values: its index and the key of a value that is
    // not the one selected now.
    bool OptionToChange(size_t* index, std::string* key, LONG* valueIndex) const
    {
        for (size_t i = 0; g_deviceOptionTable[i].key[0] && i < kDevOptionSlots; ++i) {
            const OptionListItem* values = g_deviceOptionTable[i].values;
            for (LONG v = 0; values && values[v].key[0]; ++v) {
                if (v == devOption_.Option[i]) continue;
                *index = i;
                *key = values[v].key;
                *valueIndex = v;
                return true;
            }
        }
        return false;
    }
    // The trays the device is asked for: the model's input trays without the automatic one.
    std::vector<std::string> AskedTrays() const
    {
        std::vector<std::string> keys;
        for (const InTrayItem* tray = g_modelRecord->InTrayTable; tray && tray->key[0]; ++tray)
            if (std::strcmp(tray->key, "InTrayAuto") != 0) keys.push_back(tray->key);
        return keys;
    }

    HMODULE device_ = nullptr;
    std::vector<HMODULE> loaded_;
    DevOption devOption_{};
};

// Each way a network device fails ends with its status, leaves the DevOption as it was and asks
// nothing after the failing call.
TEST_F(AcquireTest, NetworkFailuresEndWithTheirStatus)
{
    struct Case {
        const char* name;
        void (*spoil)(AcquireStandInScript&);
        int status;
        const char* lastCall;   // the last call the device receives
        const char* neverCall;  // a call that must not come
    };
    const Case cases[] = {
        {"no address", [](AcquireStandInScript& s) { s.hasAddress = 0; }, 4, "address", "access"},
        {"no SNMP access", [](AcquireStandInScript& s) { s.accessOk = 0; }, 11, "access 192.0.2.10", "info"},
        {"bidirectional library unusable", [](AcquireStandInScript& s) { s.bidiEnabled = 0; }, 10, "bidi", "info"},
        {"query failed", [](AcquireStandInScript& s) { s.infoOk = 0; }, 11, "info", "papers"},
        {"not a supported model", [](AcquireStandInScript& s) { s.modelOk = 0; }, 9, "info", "papers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcquireStandInScript script = ReadyDevice();
        c.spoil(script);
        Script(script);
        std::memcpy(&devOption_, Mdl_DefaultDevOption(), sizeof devOption_);
        devOption_.Option[0] = 99;  // a selection no answer can produce
        const DevOption before = devOption_;
        int changed = -1, found = -1;
        EXPECT_EQ(Acquire(&changed, &found, 1), c.status);
        EXPECT_TRUE(Unchanged(before));
        EXPECT_EQ(changed, -1);
        EXPECT_EQ(found, -1);
        const std::string log = CallLog();
        EXPECT_TRUE(Contains(log, c.lastCall)) << log;
        EXPECT_FALSE(Contains(log, c.neverCall)) << log;
    }
}

TEST_F(AcquireTest, MissingPiecesEndBeforeTheDeviceIsAsked)
{
    Script(ReadyDevice());
    EXPECT_EQ(Udc_AcquireDeviceInfo(1, device_, printerName_.c_str(), nullptr, nullptr, nullptr, 0), 1);
    EXPECT_EQ(Udc_AcquireDeviceInfo(1, nullptr, printerName_.c_str(), &devOption_, nullptr, nullptr, 0), 1);
    EXPECT_EQ(Udc_AcquireDeviceInfo(1, device_, nullptr, &devOption_, nullptr, nullptr, 0), 1);
    EXPECT_EQ(Udc_AcquireDeviceInfo(1, device_, u"No Such Printer", &devOption_, nullptr, nullptr, 0), 3);
    EXPECT_EQ(CallLog(), "");

    HMODULE lacking = LoadStandIn("acquire_without_access_check");
    ASSERT_NE(lacking, nullptr);
    Script(ReadyDevice(), lacking);
    EXPECT_EQ(Udc_AcquireDeviceInfo(1, lacking, printerName_.c_str(), &devOption_, nullptr, nullptr, 0), 2);
    EXPECT_EQ(CallLog(lacking), "");
}

// A USB device is asked through one status record, which goes back on every path; SNMP is never
// asked.
TEST_F(AcquireTest, UsbFailuresEndWithTheirStatusAndHandTheRecordBack)
{
    struct Case {
        const char* name;
        void (*spoil)(AcquireStandInScript&);
        int status;
        bool recordHandedBack;
    };
    const Case cases[] = {
        {"no status", [](AcquireStandInScript& s) { s.usbStatus = 0; }, 11, false},
        {"not a supported model", [](AcquireStandInScript& s) { s.usbSupported = 0; }, 9, true},
        {"option request failed", [](AcquireStandInScript& s) { s.usbOptionsOk = 0; }, 13, true},
        {"tray request failed", [](AcquireStandInScript& s) { s.usbTraysOk = 0; }, 14, true},
        {"answered", [](AcquireStandInScript&) {}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcquireStandInScript script = ReadyDevice();
        c.spoil(script);
        Script(script);
        EXPECT_EQ(AcquireUsb(), c.status);
        const std::string log = CallLog();
        EXPECT_EQ(Contains(log, "usb-delete;"), c.recordHandedBack) << log;
        EXPECT_FALSE(Contains(log, "usb-delete-foreign")) << log;
        EXPECT_FALSE(Contains(log, "access")) << log;
        EXPECT_FALSE(Contains(log, "bidi")) << log;
    }
}

// A printer on a USB port answers the status job of the real QELMAR_D, sent through the spooler;
// its answer selects the installed options and the tray media of the DevOption.
TEST_F(AcquireTest, UsbPrinterAnswerThroughTheDeviceLibraryBecomesTheDevOption)
{
    HMODULE device = LoadLibraryW((std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_D.DLL").c_str());
    ASSERT_NE(device, nullptr);
    loaded_.push_back(device);
    struct PortPrintPath {
        std::string sandbox;
        std::string jobFile;
        bool answered = false;
    } port{sandbox_, sandbox_ + "/usb-job.prn"};
    const int jobFd = ::open(port.jobFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(jobFd, 0);
    ASSERT_EQ(platform::SetNextJobOutput(jobFd, port.jobFile), -1);
    const SYSTEMTIME start{2026, 12, 3, 16, 9, 0, 0, 0};
    ASSERT_TRUE(platform::SetFixedClock(start, 0));
    platform::SetSleepHook(
        [](void* context, DWORD) {
            auto* port = static_cast<PortPrintPath*>(context);
            std::ifstream in(port->jobFile, std::ios::binary);
            const std::string job((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            port->answered = testing_support::AnswerUsbStatusRequest(
                port->sandbox, job,
                "[PrinterStatus]\r\nMODEL=8471P\r\nPUNCHKIT=TW-817(4H)\r\nTRAY1PAPERSIZE=A4\r\n"
                "TRAY1PAPERDIRECTION=SEF\r\nTRAY1PAPERTYPE=THICK\r\n");
        },
        &port);
    int changed = 0, found = 0;
    const int status = Udc_AcquireWithAddress(device, printerName_.c_str(), Open(PRINTER_ACCESS_USE), 1, "",
                                              &devOption_, &changed, &found, 0);
    platform::SetSleepHook(nullptr, nullptr);
    ASSERT_TRUE(port.answered);
    ASSERT_EQ(status, 0);

    // The installed value of an option, by keys.
    const auto selected = [&](const char* option) -> std::string {
        for (size_t i = 0; i < kDevOptionSlots && g_deviceOptionTable[i].key[0]; ++i)
            if (std::strcmp(g_deviceOptionTable[i].key, option) == 0)
                return g_deviceOptionTable[i].values[devOption_.Option[i]].key;
        return "";
    };
    EXPECT_EQ(selected("OpMachine"), "OpMachine2");
    EXPECT_EQ(selected("OpPunchKit"), "OpPunchKit2");
    EXPECT_EQ(selected("OpInTrayUnit"), "DisOpInTrayUnit");
    const auto idOf = [](const OptionListItem* list, const char* key) {
        for (; list && list->key[0]; ++list)
            if (std::strcmp(list->key, key) == 0) return static_cast<LONG>(list->id);
        return LONG{-1};
    };
    const MediaListColumns* columns = Udc_MediaListColumns();
    const TrayMediaSetting* tray1 = nullptr;
    for (const TrayMediaSetting& tray : devOption_.TrayMedia)
        if (std::strcmp(tray.trayKey, "InTray1") == 0) tray1 = &tray;
    ASSERT_NE(tray1, nullptr);
    EXPECT_EQ(tray1->paperId, idOf(columns->sizes, "A4"));
    EXPECT_EQ(tray1->mediaTypeId, idOf(columns->mediaTypes, "Thick1"));
    EXPECT_EQ(changed, 1);
}

// The device's tray answers name the A4 tab paper "A4TAB", the description data "A4Tab": letter
// case aside they are one key, so the tray takes the data's A4 tab paper.
TEST_F(AcquireTest, TabPaperAnswerSelectsTheTabPaperOfTheData)
{
    const std::vector<std::string> trays = AskedTrays();
    ASSERT_FALSE(trays.empty());
    LONG tabPaper = -1;
    for (const OptionListItem* item = Udc_MediaListColumns()->sizes; item && item->key[0]; ++item)
        if (std::strcmp(item->key, "A4Tab") == 0) tabPaper = item->id;
    ASSERT_NE(tabPaper, -1);
    AcquireStandInScript script = ReadyDevice();
    script.trayAnswerCount = 1;
    std::strcpy(script.trayAnswer[0][0], trays[0].c_str());
    std::strcpy(script.trayAnswer[0][1], "A4TAB");
    Script(script);
    int found = 0;
    ASSERT_EQ(Acquire(nullptr, &found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(devOption_.TrayMedia[0].paperId, tabPaper);
}

// The answers become the DevOption: a known value keyword selects that value (letter case
// ignored), tray keywords become the media ids of the first trays asked, unknown ones change
// nothing.
TEST_F(AcquireTest, AnswersBecomeSelectionsAndTrayMedia)
{
    size_t option = 0;
    std::string valueKey;
    LONG valueIndex = 0;
    ASSERT_TRUE(OptionToChange(&option, &valueKey, &valueIndex));
    const std::vector<std::string> trays = AskedTrays();
    ASSERT_GE(trays.size(), 2u);
    const MediaListColumns* columns = Udc_MediaListColumns();
    ASSERT_TRUE(columns->sizes[0].key[0] && columns->sizes[1].key[0]);
    ASSERT_TRUE(columns->mediaTypes[0].key[0] && columns->mediaTypes[1].key[0]);

    AcquireStandInScript script = ReadyDevice();
    script.optionAnswerCount = 1;
    std::strcpy(script.optionAnswer[0][0], g_deviceOptionTable[option].key);
    std::string shouted = valueKey;
    for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::strcpy(script.optionAnswer[0][1], shouted.c_str());
    script.trayAnswerCount = 2;
    std::strcpy(script.trayAnswer[0][0], trays[0].c_str());
    std::strcpy(script.trayAnswer[0][1], columns->sizes[1].key);
    std::strcpy(script.trayAnswer[0][3], columns->mediaTypes[1].key);
    std::strcpy(script.trayAnswer[0][4], "NoSuchWeight");
    std::strcpy(script.trayAnswer[1][0], trays[1].c_str());
    std::strcpy(script.trayAnswer[1][1], columns->sizes[0].key);
    Script(script);

    const SHORT weightBefore = devOption_.TrayMedia[0].weightId;
    int changed = 0, found = 0;
    ASSERT_EQ(Acquire(&changed, &found), 0);
    EXPECT_EQ(devOption_.Option[option], valueIndex);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(found, 1);
    EXPECT_STREQ(devOption_.TrayMedia[0].trayKey, trays[0].c_str());
    EXPECT_EQ(devOption_.TrayMedia[0].paperId, columns->sizes[1].id);
    EXPECT_EQ(devOption_.TrayMedia[0].mediaTypeId, columns->mediaTypes[1].id);
    EXPECT_EQ(devOption_.TrayMedia[0].weightId, weightBefore);
    EXPECT_STREQ(devOption_.TrayMedia[1].trayKey, trays[1].c_str());
    EXPECT_EQ(devOption_.TrayMedia[1].paperId, columns->sizes[0].id);

    // Every tray but the automatic one is asked, in the model's order, with every option.
    std::string asked;
    for (const std::string& tray : trays) asked += (asked.empty() ? "" : ",") + tray;
    EXPECT_TRUE(Contains(CallLog(), "trays=" + asked + ";")) << CallLog();
    EXPECT_TRUE(Contains(CallLog(), g_deviceOptionTable[option].key)) << CallLog();

    // The same answers again: nothing changes, yet the trays still count as found.
    Script(script);
    changed = found = -1;
    ASSERT_EQ(Acquire(&changed, &found), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(found, 1);
}

// Custom papers are fetched and stored as printer data only when asked for and when the model
// registers device papers.
TEST_F(AcquireTest, CustomPapersAreStoredOnlyWhenTheModelKeepsThem)
{
    const std::vector<std::string> trays = AskedTrays();
    ASSERT_FALSE(trays.empty());
    AcquireStandInScript script = ReadyDevice();
    script.papersOk = 1;
    script.paperCount = 1;
    std::strcpy(script.paperName[0], "Poster Board");
    script.paperWidth[0] = 2100;
    script.paperLength[0] = 2970;
    script.trayAnswerCount = 1;
    std::strcpy(script.trayAnswer[0][0], trays[0].c_str());
    std::strcpy(script.trayEntryPaper[0], "Poster Board");

    struct Case {
        LONG setCustomPaperDevice;
        int withPapers;
        bool stored;
    };
    for (const Case& c : {Case{0, 1, false}, Case{1, 0, false}, Case{1, 1, true}}) {
        SCOPED_TRACE(testing::Message() << "SetCustomPaper_Device " << c.setCustomPaperDevice << " asked "
                                        << c.withPapers);
        HANDLE printer = Open();
        std::u16string name = u"M-CustomPaperData";
        DeletePrinterDataW(printer, name.data());
        g_modelRecord->SetCustomPaper_Device = c.setCustomPaperDevice;
        g_modelRecord->AutoAcquireCustomPaper = 1;
        Script(script);
        ASSERT_EQ(Acquire(nullptr, nullptr, c.withPapers), 0);
        EXPECT_EQ(Contains(CallLog(), "papers 192.0.2.10 count=20"), c.stored) << CallLog();
        const std::vector<BYTE> stored = PrinterData(u"M-CustomPaperData");
        if (!c.stored) {
            EXPECT_TRUE(stored.empty());
            continue;
        }
        ASSERT_EQ(stored.size(), sizeof(DeviceCustomPaperData));
        DeviceCustomPaperData data;
        std::memcpy(&data, stored.data(), sizeof data);
        EXPECT_EQ(data.count, 1);
        EXPECT_STREQ(data.entry[0].name, "Poster Board");
        EXPECT_EQ(data.entry[0].width, 2100);
        EXPECT_EQ(data.entry[0].length, 2970);
        EXPECT_EQ(data.entry[0].trays[0], 1);  // the first tray asked holds it
    }
}

// At the start of the document sheet the device's header/footer list comes through QELMAR_U's
// connection into the page work area; without automatic acquisition nothing is asked.
TEST_F(AcquireTest, DeviceListsReachTheWorkArea)
{
    CopyDriverWithDeviceApi("devlists", "[*]\npublic_ok = 1\nhf_count = 2\noverlay_count = 3\n");
    HMODULE ui = LoadLibraryW(u"C:\\devlists\\QELMAR_U.DLL");
    ASSERT_NE(ui, nullptr);
    loaded_.insert(loaded_.begin(), ui);
    Script(ReadyDevice());

    for (const SHORT automatic : {SHORT{1}, SHORT{0}}) {
        SCOPED_TRACE(automatic);
        DOCUMENTPROPERTYHEADER header{sizeof header, 0, Open(), printerName_.data(), nullptr, nullptr, 0, 0};
        SheetContext* context = Udc_CreateSheetContext(&header, nullptr);
        ASSERT_NE(context, nullptr);
        context->working->devDMode.devOption.AutoAcquisition = automatic;
        context->working->oem.bHeadFooter = 1;
        LONG received = -1;
        std::memcpy(context->workArea + sheet_context::kWorkAreaHeaderFooterListReceived, &received, sizeof received);
        Udc_RequestDeviceLists(context, printerName_.c_str(), ui, device_);
        std::memcpy(&received, context->workArea + sheet_context::kWorkAreaHeaderFooterListReceived, sizeof received);
        EXPECT_EQ(received, automatic ? 1 : 0);
        DeviceHeaderFooterList* list = nullptr;
        std::memcpy(&list, context->workArea + sheet_context::kWorkAreaHeaderFooterList, sizeof list);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count, automatic ? 2 : 0);
        LONG overlayReceived = -1;
        std::memcpy(&overlayReceived, context->workArea + sheet_context::kWorkAreaOverlayListReceived,
                    sizeof overlayReceived);
        EXPECT_EQ(overlayReceived, 0);  // the overlay list was not asked for
        Udc_DestroySheetContext(context);
    }
}

// The address query: the device library's address, cut to 63 characters, or the reason there is
// none.
TEST_F(AcquireTest, DeviceAddressQueryAnswersItsCodes)
{
    struct Case {
        const char* name;
        const char* address;  // nullptr: the library has none
        int code;
        const char* expected;
    };
    const std::string longest(63, 'a');
    const std::string tooLong(64, 'b');
    const Case cases[] = {
        {"address", kAddress, 0, kAddress},
        {"63 characters", longest.c_str(), 0, longest.c_str()},
        {"64 characters do not fit", tooLong.c_str(), 4, ""},
        {"none", nullptr, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcquireStandInScript script = ReadyDevice();
        script.hasAddress = c.address != nullptr;
        if (c.address) std::strcpy(script.address, c.address);
        Script(script);
        char address[64];
        std::memset(address, 'x', sizeof address);
        int isUsb = -1;
        EXPECT_EQ(Prn_QueryDeviceAddress(1, device_, printerName_.c_str(), &devOption_, &isUsb, address), c.code);
        EXPECT_EQ(std::string(address, strnlen(address, sizeof address)), c.expected);
        EXPECT_EQ(isUsb, 0);
    }
    EXPECT_EQ(Prn_QueryDeviceAddress(1, nullptr, printerName_.c_str(), &devOption_, nullptr, nullptr), 1);
    EXPECT_EQ(Prn_QueryDeviceAddress(1, device_, printerName_.c_str(), nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(Prn_QueryDeviceAddress(1, device_, u"No Such Printer", &devOption_, nullptr, nullptr), 3);
    EXPECT_EQ(Prn_QueryDeviceAddress(1, library_, printerName_.c_str(), &devOption_, nullptr, nullptr), 2);
}

}  // namespace
}  // namespace uicore_test

namespace uicore_test {
namespace {

// The host of a device location read by hand, as Web Services for Devices ports give it.
// A port is a USB printing port when a device of enumerator "USBPRINT" names it in its device
// key's text value "PortName", without regard to case.
TEST_F(AcquireTest, UsbPrintPortsAreThoseAUsbPrintingDeviceNames)
{
    const auto addDevice = [](const std::u16string& path, const char16_t* valueName, DWORD type,
                              const std::u16string& port) {
        const std::u16string parameters = u"SYSTEM\\CurrentControlSet\\Enum\\" + path + u"\\Device Parameters";
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, parameters.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, valueName, 0, type, reinterpret_cast<const BYTE*>(port.c_str()),
                       static_cast<DWORD>((port.size() + 1) * sizeof(char16_t)));
        RegCloseKey(key);
    };
    addDevice(u"USBPRINT\\Maker8840\\7&1a2b&0&USB001", u"PortName", REG_SZ, u"USB001");
    addDevice(u"USB\\VID_1234&PID_5678\\SERIAL", u"PortName", REG_SZ, u"USB002");
    addDevice(u"USBPRINT\\Maker8471\\7&1a2b&0&USB003", u"PortName", REG_EXPAND_SZ, u"USB003");
    const struct {
        const char16_t* port;
        BOOL usb;
    } cases[] = {
        {u"USB001", TRUE}, {u"usb001", TRUE}, {u"USB002", FALSE}, {u"USB003", FALSE}, {u"IP_192.0.2.10", FALSE},
    };
    for (const auto& c : cases) EXPECT_EQ(Prn_IsUsbPrintPort(c.port), c.usb) << wstr::ToUtf8(c.port);
    EXPECT_EQ(Prn_IsUsbPrintPort(nullptr), FALSE);
}

TEST(HostOfUrl, TakesTheBareHost)
{
    const struct {
        const char16_t* url;
        const char16_t* host;
    } cases[] = {
        {u"http://192.0.2.30:5357/6f0e1a2b-0000-4000-8000-000000000001/", u"192.0.2.30"},
        {u"http://[fe80::1%25eth0]:3911/device", u"fe80::1%eth0"},  // escapes decoded
        {u"https://[2001:db8::7]/", u"2001:db8::7"},
        {u"http://printer.example/", u"printer.example"},
        {u"http://:80/", u""},
        {u"http://alice:s3cret@192.0.2.31:5357/device", u"192.0.2.31"},  // the user part left out
    };
    for (const auto& c : cases) EXPECT_EQ(Prn_HostOfUrl(c.url), c.host);
    EXPECT_EQ(Prn_HostOfUrl(u"http://" + std::u16string(300, u'h')).size(), 259u);
}

}  // namespace
}  // namespace uicore_test
