// The document events of QELMAR_C against a stand-in renderer: a device context whose escapes a
// recorder answers as the renderer would. Each event's escapes, the cancel answers, the date
// stamp, the per-page list, and the watermark's decisions and geometry.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "auth/auth_records.h"
#include "auth/auth_settings.h"
#include "cipher/password.h"
#include "auth/dvcx_messages.h"
#include "compiler.h"
#include "model/model_items.h"
#include "recorder.h"
#include "shipped_data.h"
#include "uicore_fixture.h"
#include "uicore_print.h"
#include "uicore_print_auth.h"
#include "win/commctrl.h"
#include "uicore_sheets.h"
#include "win/advapi32.h"
#include "win/platform_control.h"
#include "win/ui_control.h"
#include "win/user32.h"
#include "win/wstr.h"
#include "win/winddiui.h"

namespace uicore_test {
namespace {

// Answers the private escapes from a job description of its own and records every code but the
// job-description requests, with the size of the record sent.
struct FakeRenderer {
    std::vector<BYTE> job = std::vector<BYTE>(kJobDescriptionSize, 0);
    std::vector<std::pair<int, int>> sent;
    std::map<int, DWORD> answers;  // question escapes and their DWORD answers
    std::vector<BYTE> lastList;
    std::map<int, std::vector<BYTE>> payloads;  // the last record sent with each code
    LONGLONG formFile = 0;                      // the form file handed over, for the test to close

    DModeBlock& Block() { return *reinterpret_cast<DModeBlock*>(job.data() + JobDescription::kBlock); }
    OEMDEV& Oem() { return Block().oem; }

    static int Handle(void* context, int code, int inSize, LPCSTR in, int outSize, LPSTR out)
    {
        auto* self = static_cast<FakeRenderer*>(context);
        if (code == DriverEscape::GetJobInfo) {
            if (outSize < static_cast<int>(kJobDescriptionSize)) return 0;
            std::memcpy(out, self->job.data(), kJobDescriptionSize);
            return 1;
        }
        self->sent.push_back({code, inSize});
        if (code == DriverEscape::SetInterSheetList) self->lastList.assign(in, in + inSize);
        if (in && inSize > 0) self->payloads[code].assign(in, in + inSize);
        if (code == DriverEscape::SetFormCapture && inSize == sizeof self->formFile)
            std::memcpy(&self->formFile, in, inSize);
        auto answer = self->answers.find(code);
        if (answer != self->answers.end() && outSize >= 4) std::memcpy(out, &answer->second, 4);
        return 1;
    }

    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const auto& entry : sent) codes.push_back(entry.first);
        return codes;
    }
};

class DocumentEventTest : public UicoreInProcessTest {
protected:
    void SetUp() override
    {
        UicoreInProcessTest::SetUp();
        const std::vector<BYTE> devmode = DriverDefault();
        ASSERT_EQ(devmode.size(), kDevModeWithExtraSize);
        std::memcpy(&renderer_.Block(), devmode.data(), devmode.size());
        dc_ = CreateCompatibleDC(nullptr);
        ASSERT_NE(dc_, nullptr);
        platform::SetDcEscapeHandler(dc_, &FakeRenderer::Handle, &renderer_);
        printer_ = Open();
    }
    void TearDown() override
    {
        platform::SetDcEscapeHandler(dc_, nullptr, nullptr);
        DeleteDC(dc_);
        UicoreInProcessTest::TearDown();
    }
    int Event(int event, DWORD jobId = 0)
    {
        renderer_.sent.clear();
        return DrvDocumentEvent(printer_, dc_, event, event == DOCUMENTEVENT_STARTDOCPOST ? 4 : 0,
                                event == DOCUMENTEVENT_STARTDOCPOST ? &jobId : nullptr, 0, nullptr);
    }
    // `pages` stored as the user's per-page list `number`, which the job's settings use.
    void UsePerPageList(std::vector<ISPerPage>& pages, LONG number)
    {
        InterSheetList list{};
        list.pageCount = static_cast<LONG>(pages.size());
        list.pages = pages.data();
        const std::u16string driver = spool_test::kDriver;
        ASSERT_TRUE(Mdl_SaveInterSheetList(nullptr, nullptr, Udc_VendorWord(), printerName_.c_str(), driver.c_str(),
                                           number, &list));
        renderer_.Oem().CoverMFP.bUsePerPageSet = 1;
        renderer_.Oem().CoverMFP.nPerPageList = number;
    }
    // Selects `value` of device option `option` in the job's device options.
    void SelectDeviceOption(const char* option, const char* value)
    {
        const DeviceOptionEntry* entry = Mdl_FindItemByKey(g_deviceOptionTable, option);
        ASSERT_NE(entry, nullptr) << option;
        for (LONG i = 0; entry->values[i].key[0] != '\0'; ++i)
            if (std::strcmp(entry->values[i].key, value) == 0)
                renderer_.Block().devDMode.devOption.Option[entry->id] = i;
    }
    // Starts a secure-print document whose device options hold the key "held-key" (flag
    // `keyFlag`) and name the device `address` (empty: no address to ask); false when the
    // renderer was given no device options, else they are in `received`.
    bool StartSecurePrintHoldingAKey(const char16_t* address, SHORT keyFlag, DevOption& received)
    {
        DevOption& devices = renderer_.Block().devDMode.devOption;
        devices.AutoAcquisition = 1;
        devices.CustomAcquisition = 2;
        std::memset(devices.IPAddress, 0, sizeof devices.IPAddress);
        std::memcpy(devices.IPAddress, address, (std::char_traits<char16_t>::length(address) + 1) * sizeof(char16_t));
        devices.EncryptionKey = keyFlag;
        std::memset(devices.abDeviceKey, 0, sizeof devices.abDeviceKey);
        std::memcpy(devices.abDeviceKey, "held-key", 9);
        devices.nDeviceKeyLen = 8;
        devices.PopupUserSettingDlg = 0;
        renderer_.Oem().nOutputMethod = 3;  // secure print: the job asks for the device's key
        EXPECT_EQ(Event(DOCUMENTEVENT_STARTDOCPRE), DOCUMENTEVENT_SUCCESS);
        return SentDevOption(received);
    }
    // The device options the event handed to the renderer; false when it sent none or a record of
    // another size.
    bool SentDevOption(DevOption& received)
    {
        const auto sent = renderer_.payloads.find(DriverEscape::SetDevOption);
        if (sent == renderer_.payloads.end() || sent->second.size() != sizeof(DevOption)) return false;
        std::memcpy(&received, sent->second.data(), sizeof received);
        return true;
    }

    FakeRenderer renderer_;
    HDC dc_ = nullptr;
    HANDLE printer_ = nullptr;
};

TEST_F(DocumentEventTest, EachEventSendsItsEscapesInOrder)
{
    renderer_.answers[DriverEscape::HasInterSheetList] = 1;
    struct Case {
        int event;
        std::vector<int> escapes;
    };
    const Case cases[] = {
        // The user's stored settings go before the login step; the device options go back after
        // the login step and again after the key step.
        {DOCUMENTEVENT_STARTDOCPRE,
         {DRVESC_SETJOBID, DriverEscape::SetDateStamp, DriverEscape::SetUserSetting, DriverEscape::SetDevOption,
          DriverEscape::SetDevOption, DriverEscape::QueryCancelSetting}},
        {DOCUMENTEVENT_STARTDOCPOST, {DriverEscape::QueryCancelAuth, DriverEscape::QueryCancelSetting}},
        {DOCUMENTEVENT_STARTPAGE, {DriverEscape::HasInterSheetList}},
        {DOCUMENTEVENT_ENDPAGE, {}},
        {DOCUMENTEVENT_DELETEDC, {DriverEscape::FreeInterSheetList}},
        {DOCUMENTEVENT_ENDDOCPRE, {}},
        {DOCUMENTEVENT_ABORTDOC, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Event(c.event), DOCUMENTEVENT_SUCCESS) << "event " << c.event;
        EXPECT_EQ(renderer_.Codes(), c.escapes) << "event " << c.event;
    }
}

TEST_F(DocumentEventTest, NotificationLibraryHearsOfEachDocument)
{
    // The notification library is not delivered with the driver: without it nothing is called.
    RecordedEvents().clear();
    Event(DOCUMENTEVENT_STARTDOCPRE);
    EXPECT_TRUE(RecordedEvents().empty());
    // A stand-in beside QELMAR_C is told the document's identifier and the printer's name.
    ASSERT_TRUE(platform::MountDirectory(platform::kPrinterDriverDirectory, QELMAR_NOTIFY_DOUBLE_DIR));
    Event(DOCUMENTEVENT_STARTDOCPRE);
    platform::MountDirectory(platform::kPrinterDriverDirectory, testing_support::DriverDirectory());
    ASSERT_EQ(RecordedEvents().size(), 1u);
    EXPECT_EQ(RecordedEvents()[0], "BdcSetNotifyPrint " + std::string(Udc_LastDriverJobId()) + " Office Printer");
    EXPECT_EQ(std::string(Udc_LastDriverJobId()).size(), 26u);
}

TEST_F(DocumentEventTest, JobsFromAnotherMachineLoseTheirDeviceLoginOnOlderSystems)
{
    HANDLE spooler = Open();
    std::u16string name = u"doc";
    DOC_INFO_1W info{name.data(), nullptr, nullptr};
    const DWORD jobId = StartDocPrinterW(spooler, 1, reinterpret_cast<BYTE*>(&info));
    ASSERT_NE(jobId, 0u);
    std::memcpy(renderer_.job.data() + JobDescription::kJobId, &jobId, 4);
    auto cleared = [&] {
        Event(DOCUMENTEVENT_STARTPAGE);
        const std::vector<int> codes = renderer_.Codes();
        return std::find(codes.begin(), codes.end(), DriverEscape::ClearRemoteAuth) != codes.end();
    };
    struct Case {
        const char* what;
        DWORD major;
        const char16_t* computer;  // this computer's name when the page starts
        bool clear;
    };
    // The job was submitted on this computer under its default name.
    const Case cases[] = {
        {"NT 5, submitted here", 5, u"QELMARHOST", false},
        {"NT 5, submitted elsewhere", 5, u"OTHERHOST", true},
        {"NT 10, submitted elsewhere", 10, u"OTHERHOST", false},
    };
    for (const Case& c : cases) {
        platform::SystemVersion version;
        version.major = c.major;
        platform::SetSystemVersion(version);
        platform::SetComputerName(c.computer);
        EXPECT_EQ(cleared(), c.clear) << c.what;
    }
    platform::SetSystemVersion({});
    platform::SetComputerName(u"QELMARHOST");
    AbortPrinter(spooler);
}

TEST_F(DocumentEventTest, DateStampIsTheLocalDate)
{
    platform::SetFixedClock(SYSTEMTIME{2026, 12, 1, 31, 23, 30, 0, 0});
    platform::SetLocalTimeOffset(60);  // the local date is already the next year's
    char stamp[9];
    Udc_FormatDateStamp(stamp);
    EXPECT_STREQ(stamp, "20270101");
}

TEST_F(DocumentEventTest, CancelledConfirmationFailsTheDocumentStart)
{
    // Secure print asked for, the confirmation to be shown, and no dialog to show it: cancelled.
    renderer_.Block().devDMode.devOption.PopupUserSettingDlg = 1;
    renderer_.Oem().nOutputMethod = 3;
    EXPECT_EQ(Event(DOCUMENTEVENT_STARTDOCPRE), DOCUMENTEVENT_FAILURE);
    const std::vector<int> codes = renderer_.Codes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), DriverEscape::CancelJobSetting), codes.end());

    // The same confirmation not wanted by the device options: the document starts.
    renderer_.Block().devDMode.devOption.PopupUserSettingDlg = 0;
    EXPECT_EQ(Event(DOCUMENTEVENT_STARTDOCPRE), DOCUMENTEVENT_SUCCESS);
}

TEST_F(DocumentEventTest, LoginWithoutItsDialogCancelsTheDocumentStart)
{
    DevOption& devices = renderer_.Block().devDMode.devOption;
    struct Case {
        const char* what;
        const char* authentication;
        const char* accountTrack;
        SHORT popup;
        int answer;
    };
    const Case cases[] = {
        {"login on the printer, asked at print time", "DevUserAuthentic_Engin", "DevAccountTrack_Dis", 1,
         DOCUMENTEVENT_FAILURE},
        {"account track, asked at print time", "DevUserAuthentic_Dis", "DevAccountTrack_Ena", 1, DOCUMENTEVENT_FAILURE},
        {"login on the printer, not asked", "DevUserAuthentic_Engin", "DevAccountTrack_Dis", 0, DOCUMENTEVENT_SUCCESS},
        {"neither", "DevUserAuthentic_Dis", "DevAccountTrack_Dis", 1, DOCUMENTEVENT_SUCCESS},
    };
    for (const Case& c : cases) {
        SelectDeviceOption("DevUserAuthentication", c.authentication);
        SelectDeviceOption("DevAccountTrack", c.accountTrack);
        devices.PopupAuthenticDlg = c.popup;
        EXPECT_EQ(Event(DOCUMENTEVENT_STARTDOCPRE), c.answer) << c.what;
        const std::vector<int> codes = renderer_.Codes();
        const bool cancelled = std::find(codes.begin(), codes.end(), DriverEscape::CancelJobAuth) != codes.end();
        EXPECT_EQ(cancelled, c.answer == DOCUMENTEVENT_FAILURE) << c.what;
        // The user-settings confirmation is not asked once the login was cancelled.
        EXPECT_EQ(std::find(codes.begin(), codes.end(), DriverEscape::CancelJobSetting), codes.end()) << c.what;
    }
}

// A model whose switch offers user authentication but whose device options have no
// "DevUserAuthentication" runs it on, as nothing selects its "off": at a job's start QELMAR_C asks
// for the device's job-encryption key because the user logs in, and QELMAR_U logs in to the device
// as the job's user for it. With the switch off neither library takes the user as logging in: the
// key is not asked for. (The shipped models all have the option.)
TEST_F(DocumentEventTest, AModelWithoutTheUserAuthenticationOptionFollowsItsSwitch)
{
    const struct {
        const char* userAuthentication;  // the model's switch
        bool userLogin;
    } cases[] = {{"Enable", true}, {"Disable", false}};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userAuthentication);
        const std::filesystem::path folder =
            CopyDriverWithDeviceApi("noauthoption" + std::to_string(++round),
                                    "[*]\naccounts = anna:\nencryption = UserDefined\nencryption_key = device-key\n");
        const std::vector<uint8_t> data =
            xpdc::CompileText(
                (std::filesystem::path(QELMAR_XPD_SOURCE_DIR) / "own.xpds").string(),
                testing_support::ShippedDescriptionWithoutDeviceOption(QELMAR_XPD_SOURCE_DIR, "DevUserAuthentication",
                                                                       "UserAuthentication", c.userAuthentication))
                .bytes;
        std::ofstream(folder / "QELMAR_D.XPD", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        AttachFrom(folder);
        ASSERT_EQ(Mdl_FindItemByKey(g_deviceOptionTable, "DevUserAuthentication"), nullptr);
        ASSERT_NE(g_modelRecord, nullptr);
        ASSERT_TRUE(g_modelRecord->EncryptionKey) << "the key is asked for only on a model that has one";

        DevOption& devices = renderer_.Block().devDMode.devOption;
        devices = *Mdl_DefaultDevOption();
        devices.AutoAcquisition = 1;
        devices.CustomAcquisition = 2;
        std::memset(devices.IPAddress, 0, sizeof devices.IPAddress);
        std::memcpy(devices.IPAddress, u"192.0.2.10", sizeof u"192.0.2.10");
        devices.PopupAuthenticDlg = 0;
        devices.PopupUserSettingDlg = 0;
        OEMDEV& oem = renderer_.Oem();
        oem.nOutputMethod = 0;
        oem.bNamedUser = 1;
        std::memset(oem.szUserName, 0, sizeof oem.szUserName);
        std::memcpy(oem.szUserName, u"anna", sizeof u"anna");
        oem.nUserPassLen = 0;
        EXPECT_EQ(Event(DOCUMENTEVENT_STARTDOCPRE), DOCUMENTEVENT_SUCCESS);
        const std::string log = DeviceApiLog();
        EXPECT_EQ(log.find("DVCXLogin record kind=") != std::string::npos &&
                      log.find(" user=\"anna\" ") != std::string::npos,
                  c.userLogin)
            << log;
        EXPECT_EQ(log.find("DVCXGetPrinterEncryptionSetting") != std::string::npos, c.userLogin) << log;
    }
}

// Without QELMAR_U nothing can ask the user or the device: the login and the user-settings
// confirmation the job asks for are passed over, the document starts with the user's stored
// login, and the device options still reach the renderer.
TEST_F(DocumentEventTest, WithoutTheUiLibraryTheDocumentStartsWithTheStoredLogin)
{
    AttachFrom(CopyDriverDirectory("noui", "QELMAR_U.DLL"));

    ASSERT_NO_FATAL_FAILURE(SelectDeviceOption("DevUserAuthentication", "DevUserAuthentic_Engin"));
    DevOption& devices = renderer_.Block().devDMode.devOption;
    devices.PopupAuthenticDlg = 1;
    devices.PopupUserSettingDlg = 1;
    renderer_.Oem().nOutputMethod = 3;  // a secure print, which asks for the user-settings dialog
    int dialogs = 0;
    platform::SetModalScript([&](HWND, int) {
        ++dialogs;
        return false;
    });
    EXPECT_EQ(Event(DOCUMENTEVENT_STARTDOCPRE), DOCUMENTEVENT_SUCCESS);
    platform::SetModalScript({});
    EXPECT_EQ(dialogs, 0);
    const std::vector<int> codes = renderer_.Codes();
    for (int code : {static_cast<int>(DriverEscape::CancelJobAuth), static_cast<int>(DriverEscape::CancelJobSetting),
                     static_cast<int>(DriverEscape::SetOemDevAuth), static_cast<int>(DriverEscape::SetOemDevSetting)})
        EXPECT_EQ(std::find(codes.begin(), codes.end(), code), codes.end()) << std::hex << code;
    EXPECT_NE(std::find(codes.begin(), codes.end(), static_cast<int>(DriverEscape::SetDevOption)), codes.end());
}

// The login dialog confirmed at the document's start: the user the person entered reaches the
// renderer with the job's settings, and the document starts.
TEST_F(DocumentEventTest, ConfirmedLoginReachesTheRenderer)
{
    ASSERT_NO_FATAL_FAILURE(SelectDeviceOption("DevUserAuthentication", "DevUserAuthentic_Engin"));
    DevOption& devices = renderer_.Block().devDMode.devOption;
    devices.PopupAuthenticDlg = 1;
    renderer_.Oem().bNamedUser = 1;
    bool shown = false;
    platform::SetModalScript([&](HWND dialog, int) {
        if (shown) return false;
        shown = true;
        SetDlgItemTextW(dialog, 1874, u"carla");
        SetDlgItemTextW(dialog, 2028, u"carla1");  // a registered user is taken with a password only
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return true;
    });
    EXPECT_EQ(Event(DOCUMENTEVENT_STARTDOCPRE), DOCUMENTEVENT_SUCCESS);
    platform::SetModalScript({});
    EXPECT_TRUE(shown);
    const auto sent = renderer_.payloads.find(DriverEscape::SetOemDevAuth);
    ASSERT_NE(sent, renderer_.payloads.end());
    ASSERT_EQ(sent->second.size(), sizeof(OEMDEV));
    OEMDEV confirmed;
    std::memcpy(&confirmed, sent->second.data(), sizeof confirmed);
    EXPECT_EQ(std::u16string(confirmed.szUserName), u"carla");
    EXPECT_EQ(confirmed.bNamedUser, 1);
}

// With verification on, the login typed at print time is tried on the device: a refused login
// shows the device's reason and asks whether to enter it again; Yes shows the dialog again, No
// cancels the document.
TEST_F(DocumentEventTest, ARefusedTestLoginAsksToEnterItAgain)
{
    AttachFrom(CopyDriverWithDeviceApi("withapi", "[*]\nauth = Device\naccount = None\naccounts = bert:right\n"));

    ASSERT_NO_FATAL_FAILURE(SelectDeviceOption("DevUserAuthentication", "DevUserAuthentic_Engin"));
    DevOption& devices = renderer_.Block().devDMode.devOption;
    devices.PopupAuthenticDlg = 1;
    devices.VerifyAuthentic = 1;
    devices.AutoAcquisition = 0;
    devices.CustomAcquisition = 2;
    std::memset(devices.IPAddress, 0, sizeof devices.IPAddress);
    std::memcpy(devices.IPAddress, u"192.0.2.10", sizeof u"192.0.2.10");
    renderer_.Oem().bNamedUser = 1;

    const std::u16string expectedBox = std::u16string(Dvcx_GetResultMessage(4, "AuthIllegalPassword")) + u"\n" +
                                       std::u16string(Dvcx_GetMessageById(350));
    const struct {
        const char* what;
        int answer;
        int result;
        int dialogs;
    } cases[] = {
        {"entered again", IDYES, DOCUMENTEVENT_SUCCESS, 2},
        {"not entered again", IDNO, DOCUMENTEVENT_FAILURE, 1},
    };
    for (const auto& c : cases) {
        std::vector<platform::MessageBoxRecord> boxes;
        platform::SetMessageBoxScript([&](const platform::MessageBoxRecord& box) {
            boxes.push_back(box);
            return c.answer;
        });
        int dialogs = 0;
        platform::SetModalScript([&](HWND dialog, int) {
            if (!IsWindowVisible(dialog) || dialogs >= 2) return false;
            ++dialogs;
            SetDlgItemTextW(dialog, 1874, u"bert");
            SetDlgItemTextW(dialog, 2028, dialogs == 1 ? u"wrong" : u"right");
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        });
        EXPECT_EQ(Event(DOCUMENTEVENT_STARTDOCPRE), c.result) << c.what;
        platform::SetModalScript({});
        platform::SetMessageBoxScript({});
        EXPECT_EQ(dialogs, c.dialogs) << c.what;
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].text, expectedBox) << c.what;
        EXPECT_EQ(boxes[0].type & MB_YESNO, static_cast<UINT>(MB_YESNO)) << c.what;
    }
}

TEST_F(DocumentEventTest, CancelledOutputCancelsTheSpoolerJob)
{
    HANDLE spooler = Open();
    std::u16string name = u"doc";
    DOC_INFO_1W info{name.data(), nullptr, nullptr};
    const DWORD jobId = StartDocPrinterW(spooler, 1, reinterpret_cast<BYTE*>(&info));
    ASSERT_NE(jobId, 0u);
    for (int question : {DriverEscape::QueryCancelAuth, DriverEscape::QueryCancelSetting}) {
        renderer_.answers.clear();
        EXPECT_EQ(Event(DOCUMENTEVENT_STARTDOCPOST, jobId), DOCUMENTEVENT_SUCCESS);
        renderer_.answers[question] = 1;
        EXPECT_EQ(Event(DOCUMENTEVENT_STARTDOCPOST, jobId), DOCUMENTEVENT_FAILURE) << question;
    }
    std::vector<BYTE> buffer(4096);
    DWORD needed = 0;
    ASSERT_TRUE(GetJobW(spooler, jobId, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed));
    EXPECT_NE(reinterpret_cast<JOB_INFO_1W*>(buffer.data())->Status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED), 0u);
}

// A job that records an overlay form asks QELMAR_U for its new form file when it starts: the file
// is created with its header and registered as the user's last form, which the page start hands
// to the renderer; a file chosen again keeps its number; a cancelled choice cancels the job, also
// in the driver's own form file dialog.
TEST_F(DocumentEventTest, FormJobAsksForItsFileAndRegistersIt)
{
    const LONG dialogType = g_modelRecord->Overlay_DlgType;
    g_modelRecord->Overlay_DlgType = 1;
    renderer_.Oem().bCreateForm = 1;
    HANDLE spooler = Open();
    std::u16string document = u"form";
    DOC_INFO_1W info{document.data(), nullptr, nullptr};
    const DWORD jobId = StartDocPrinterW(spooler, 1, reinterpret_cast<BYTE*>(&info));
    ASSERT_NE(jobId, 0u);
    HKEY key = Udc_OpenUserPrinterKey(printer_);
    ASSERT_NE(key, nullptr);
    auto number = [&](const char16_t* name) {
        DWORD value = 0, size = sizeof value, type = 0;
        return RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS
                   ? static_cast<long>(value)
                   : -1L;
    };
    auto text = [&](const char16_t* name) {
        WCHAR value[261] = {};
        DWORD size = 520, type = 0;
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
        return std::u16string(wstr::View(value));
    };
    // The form a former job recorded into.
    const DWORD former = 7;
    ASSERT_EQ(RegSetValueExW(key, u"FormLastAccessed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&former), 4), 0);

    // The driver's own QELMAR_U asks with its form file dialog; a person who cancels it cancels
    // the job, and the former job's form is forgotten.
    platform::SetModalScript([](HWND dialog, int) {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
    });
    EXPECT_EQ(Event(DOCUMENTEVENT_STARTDOCPOST, jobId), DOCUMENTEVENT_FAILURE);
    platform::SetModalScript({});
    EXPECT_EQ(renderer_.Codes(), (std::vector<int>{DriverEscape::QueryCancelAuth, DriverEscape::QueryCancelSetting,
                                                   DriverEscape::CancelJobForm}));
    EXPECT_EQ(number(u"FormLastAccessed"), -1);

    // QELMAR_C keeps the QELMAR_U it loaded: attached afresh, it finds the stand-in instead.
    Udc_ProcessDetach();
    Udc_ProcessAttach(library_);
    g_modelRecord->Overlay_DlgType = 1;
    ASSERT_TRUE(platform::MountDirectory(platform::kPrinterDriverDirectory, QELMAR_FORM_DOUBLE_DIR));
    RecordedEvents().clear();
    ScriptedReplies() = {"C:\\Logo.ZLF|Logo", "c:\\LOGO.zlf|Logo", "C:\\Second.ZLF|Second", "cancel"};
    const struct {
        long count, last;
        const char16_t* registered;  // the value "Form<last>"
    } chosen[] = {{1, 1, u"C:\\Logo.ZLF"}, {1, 1, u"C:\\Logo.ZLF"}, {2, 2, u"C:\\Second.ZLF"}};
    for (const auto& c : chosen) {
        EXPECT_EQ(Event(DOCUMENTEVENT_STARTDOCPOST, jobId), DOCUMENTEVENT_SUCCESS);
        EXPECT_EQ(number(u"FormCount"), c.count);
        EXPECT_EQ(number(u"FormLastAccessed"), c.last);
        EXPECT_EQ(text((u"Form" + wstr::FromAscii(std::to_string(c.last))).c_str()), c.registered);
    }
    ASSERT_EQ(RecordedEvents().size(), 3u);
    const std::string request = RecordedEvents()[0];
    const std::string expected =
        "GetFormFileName import=0 vendor=" + wstr::ToUtf8(Udc_VendorWord()) + " printer=Office Printer driver=";
    EXPECT_EQ(request.substr(0, expected.size()), expected);
    EXPECT_GT(request.size(), expected.size()) << "the driver's name";

    // The file holds the form's header, and the next page start hands it to the renderer.
    std::string host;
    ASSERT_TRUE(platform::MapWindowsPath(u"C:\\Logo.ZLF", host));
    std::ifstream file(host, std::ios::binary);
    const std::vector<BYTE> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes, Udc_BuildFormHeader(u"Logo", renderer_.Oem()));
    const LONGLONG none = -1;
    std::memcpy(renderer_.job.data() + JobDescription::kFormFile, &none, sizeof none);
    Event(DOCUMENTEVENT_STARTPAGE);
    const std::vector<std::pair<int, int>> capture = {{DriverEscape::QueryCancelForm, 0},
                                                      {DriverEscape::SetFormCapture, 8}};
    EXPECT_TRUE(std::search(renderer_.sent.begin(), renderer_.sent.end(), capture.begin(), capture.end()) !=
                renderer_.sent.end());
    ASSERT_NE(renderer_.formFile, 0);
    CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(renderer_.formFile)));

    // Cancelled: the renderer's output and the spooler job are cancelled, and no later page start
    // opens a form file.
    EXPECT_EQ(Event(DOCUMENTEVENT_STARTDOCPOST, jobId), DOCUMENTEVENT_FAILURE);
    EXPECT_EQ(renderer_.Codes().back(), DriverEscape::CancelJobForm);
    EXPECT_EQ(number(u"FormLastAccessed"), -1);
    Event(DOCUMENTEVENT_STARTPAGE);
    const std::vector<int> later = renderer_.Codes();
    EXPECT_EQ(std::count(later.begin(), later.end(), DriverEscape::SetFormCapture), 0);
    std::vector<BYTE> buffer(4096);
    DWORD needed = 0;
    ASSERT_TRUE(GetJobW(spooler, jobId, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed));
    EXPECT_NE(reinterpret_cast<JOB_INFO_1W*>(buffer.data())->Status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED), 0u);

    platform::MountDirectory(platform::kPrinterDriverDirectory, testing_support::DriverDirectory());
    RegCloseKey(key);
    g_modelRecord->Overlay_DlgType = dialogType;
}

TEST_F(DocumentEventTest, PerPageListIsSentAtTheStartAndAgainWhenLost)
{
    std::vector<ISPerPage> pages(3);
    for (ISPerPage& page : pages) page.szPageNumber[0] = u'2';
    UsePerPageList(pages, 2);

    Event(DOCUMENTEVENT_STARTDOCPRE);
    ASSERT_EQ(renderer_.sent.back().first, DriverEscape::SetInterSheetList);
    EXPECT_EQ(renderer_.sent.back().second, 118 + 3 * 1048);

    // The renderer still holds it: nothing more; it lost it: sent again.
    renderer_.answers[DriverEscape::HasInterSheetList] = 1;
    Event(DOCUMENTEVENT_STARTPAGE);
    EXPECT_EQ(renderer_.Codes(), std::vector<int>{DriverEscape::HasInterSheetList});
    renderer_.answers[DriverEscape::HasInterSheetList] = 0;
    Event(DOCUMENTEVENT_STARTPAGE);
    EXPECT_EQ(renderer_.Codes(), (std::vector<int>{DriverEscape::HasInterSheetList, DriverEscape::SetInterSheetList}));

    // Without the per-page setting in the job, no list goes.
    renderer_.Oem().CoverMFP.bUsePerPageSet = 0;
    Event(DOCUMENTEVENT_STARTPAGE);
    EXPECT_EQ(renderer_.Codes(), std::vector<int>{DriverEscape::HasInterSheetList});
}

// An entry that the list's checks marked as conflicting is not printed: the list the renderer is
// given holds the other entries only, in their order.
TEST_F(DocumentEventTest, PerPageListLeavesOutConflictingEntries)
{
    std::vector<ISPerPage> pages(3);
    const char16_t* numbers[] = {u"2", u"3", u"5"};
    for (size_t i = 0; i < pages.size(); ++i) std::memcpy(pages[i].szPageNumber, numbers[i], 4);
    pages[1].fgConflict = 1;
    pages[2].fgDeclined = 1;  // a refused correction alone does not keep an entry from printing
    UsePerPageList(pages, 4);

    Event(DOCUMENTEVENT_STARTDOCPRE);
    ASSERT_EQ(renderer_.lastList.size(), 118u + 2 * 1048u);
    LONG count = 0;
    std::memcpy(&count, renderer_.lastList.data() + 34, sizeof count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(renderer_.lastList.data() + 118)), u"2");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(renderer_.lastList.data() + 118 + 1048)), u"5");
}

TEST_F(DocumentEventTest, JobDataIsRestoredOnlyIntoTheJobItWasSavedFor)
{
    // A recorded user with a stored password in the job's settings.
    OEMDEV& oem = renderer_.Oem();
    BYTE* bytes = reinterpret_cast<BYTE*>(&oem);
    bytes[6856] = 1;
    const char16_t user[] = u"alice";
    std::memcpy(bytes + 6858, user, sizeof user);
    const BYTE stored[4] = {0x9C, 0x11, 0x7E, 0x42};  // a password in its stored (encrypted) form
    std::memcpy(bytes + 7020, stored, sizeof stored);
    const SHORT length = 4;
    std::memcpy(bytes + 7102, &length, sizeof length);

    auto setJob = [&](DWORD jobId, DWORD pagesStarted) {
        std::memcpy(renderer_.job.data() + JobDescription::kJobId, &jobId, 4);
        std::memcpy(renderer_.job.data() + JobDescription::kPagesStarted, &pagesStarted, 4);
    };
    renderer_.answers[DriverEscape::HasInterSheetList] = 1;
    Event(DOCUMENTEVENT_STARTDOCPRE);
    Event(DOCUMENTEVENT_STARTDOCPOST, 41);
    struct Case {
        const char* what;
        DWORD jobId;
        DWORD pagesStarted;
        std::vector<int> escapes;
    };
    const std::vector<int> restore = {DriverEscape::SetUserAuth,       DriverEscape::SetMiddleServerAuth,
                                      DriverEscape::SetUserSetting,    DriverEscape::SetJobId,
                                      DriverEscape::SetFixSecurePrint, DriverEscape::HasInterSheetList};
    const Case cases[] = {
        {"first page of the job", 41, 0, restore},
        {"a later page", 41, 3, {DriverEscape::HasInterSheetList}},
        {"first page of another job", 42, 0, {DriverEscape::HasInterSheetList}},
    };
    for (const Case& c : cases) {
        setJob(c.jobId, c.pagesStarted);
        Event(DOCUMENTEVENT_STARTPAGE);
        EXPECT_EQ(renderer_.Codes(), c.escapes) << c.what;
    }
    // The user record goes back with the password as it was stored, never in clear.
    const std::vector<BYTE> record = Udc_PackUserAuth(oem);
    EXPECT_EQ(record[0], 1);
    EXPECT_EQ(std::memcmp(record.data() + 1, user, sizeof user), 0);
    EXPECT_EQ(std::memcmp(record.data() + 163, stored, sizeof stored), 0);

    // A document started again but not yet given its spooler job: its data belongs to no job.
    Event(DOCUMENTEVENT_STARTDOCPRE);
    setJob(41, 0);
    Event(DOCUMENTEVENT_STARTPAGE);
    EXPECT_EQ(renderer_.Codes(), std::vector<int>{DriverEscape::HasInterSheetList});
}

// The job's settings record carries output method, box file name and box number, and the
// middle-server answers that go with the job are the user's working copy.
TEST_F(DocumentEventTest, JobDataCarriesOutputSettingsAndTheUsersAnswers)
{
    OEMDEV& oem = renderer_.Oem();
    oem.nOutputMethod = 3;
    const char16_t box[] = u"Quarterly";
    std::memcpy(oem.szBoxFileName, box, sizeof box);
    const char16_t number[] = u"0042";
    std::memcpy(oem.szBoxNumber, number, sizeof number);
    InterimUI answers{};
    answers.renewalFlag = 0x01020304;
    std::memcpy(answers.serverName, "ms-1", 5);
    answers.answerCount = 1;
    std::memcpy(answers.answers[0].key, "dept", 5);
    answers.answers[0].kind = 1;
    ASSERT_EQ(Auth_WriteInterimUITmp(printer_, &answers), 0);

    renderer_.answers[DriverEscape::HasInterSheetList] = 1;
    Event(DOCUMENTEVENT_STARTDOCPRE);
    Event(DOCUMENTEVENT_STARTDOCPOST, 41);
    const DWORD jobId = 41, pagesStarted = 0;
    std::memcpy(renderer_.job.data() + JobDescription::kJobId, &jobId, 4);
    std::memcpy(renderer_.job.data() + JobDescription::kPagesStarted, &pagesStarted, 4);
    Event(DOCUMENTEVENT_STARTPAGE);

    const std::vector<BYTE>& setting = renderer_.payloads[DriverEscape::SetUserSetting];
    ASSERT_EQ(setting.size(), 560u);
    EXPECT_EQ(setting[462], 3);
    EXPECT_EQ(std::memcmp(setting.data() + 464, box, sizeof box), 0);
    EXPECT_EQ(std::memcmp(setting.data() + 526, number, sizeof number), 0);
    const std::vector<BYTE>& sentAnswers = renderer_.payloads[DriverEscape::SetMiddleServerAuth];
    ASSERT_EQ(sentAnswers.size(), sizeof answers);
    EXPECT_EQ(std::memcmp(sentAnswers.data(), &answers, sizeof answers), 0);
}

// The settings saved for the job's pages take the user's stored output method, box file name and
// box number over the job's; where the user stored none the job's own are saved.
TEST_F(DocumentEventTest, SavedJobSettingsTakeTheUsersStoredOutputValues)
{
    const DevOption devices = renderer_.Block().devDMode.devOption;
    ASSERT_FALSE(Udc_IsSecurePrintForcedForPrinter(g_modelRecord, &devices, g_deviceOptionTable, printer_));
    OEMDEV& oem = renderer_.Oem();
    oem.nOutputMethod = 3;
    std::memcpy(oem.szBoxFileName, u"Quarterly", sizeof u"Quarterly");
    std::memcpy(oem.szBoxNumber, u"0042", sizeof u"0042");
    struct Case {
        bool stored;
        BYTE method;
        std::u16string box;
        std::u16string number;
    };
    const Case cases[] = {{true, 7, u"Archive", u"17"}, {false, 3, u"Quarterly", u"0042"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        if (c.stored) {
            AuthSettingRecord record{};
            record.outputMethod = 7;
            std::memcpy(record.boxFileName, u"Archive", sizeof u"Archive");
            std::memcpy(record.boxNumber, u"17", sizeof u"17");
            ASSERT_TRUE(Auth_WriteBoxAndOutputValues(printer_, &record));
        } else {
            const std::pair<BOOL (*)(HANDLE, HKEY*), const char16_t*> values[] = {
                {&Auth_OpenBoxFileNameKey, u"BoxFileNameValue"},
                {&Auth_OpenBoxNumberKey, u"BoxNumberValue"},
                {&Auth_OpenOutputMethodKey, u"OutputMethodValue"}};
            for (const auto& [open, name] : values) {
                HKEY key = nullptr;
                ASSERT_TRUE(open(printer_, &key));
                RegDeleteValueW(key, name);
                RegCloseKey(key);
            }
        }
        Event(DOCUMENTEVENT_STARTDOCPRE);
        HKEY key = Udc_OpenUserPrinterKey(printer_);
        ASSERT_NE(key, nullptr);
        AuthSettingRecord saved{};
        DWORD size = sizeof saved, type = 0;
        ASSERT_EQ(RegQueryValueExW(key, u"UserSettingInfo", nullptr, &type, reinterpret_cast<LPBYTE>(&saved), &size),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        ASSERT_EQ(size, sizeof saved);
        EXPECT_EQ(saved.outputMethod, c.method);
        EXPECT_EQ(std::u16string(saved.boxFileName), c.box);
        EXPECT_EQ(std::u16string(saved.boxNumber), c.number);
    }
}

// At the document's start the user's stored values go to the renderer in one settings record
// before the login step; a value the user never stored keeps the job's own.
TEST_F(DocumentEventTest, StoredUserSettingsGoToTheRendererBeforeTheLogin)
{
    OEMDEV stored{};
    stored.bNamedUser = 1;
    const char16_t user[] = u"dora";
    std::memcpy(stored.szUserName, user, sizeof user);
    stored.nServerSetting = 4;
    const char16_t id[] = u"4711";
    std::memcpy(stored.szSecurePrintId, id, sizeof id);
    stored.nOutputMethod = 3;
    ASSERT_TRUE(Auth_SaveAuthSetting(printer_, &stored));
    // The box values were never stored: the job's box file name stays.
    HKEY box = nullptr;
    ASSERT_TRUE(Auth_OpenBoxFileNameKey(printer_, &box));
    RegDeleteValueW(box, u"BoxFileNameValue");
    RegCloseKey(box);
    const char16_t jobBox[] = u"Ledger";
    std::memcpy(renderer_.Oem().szBoxFileName, jobBox, sizeof jobBox);

    Event(DOCUMENTEVENT_STARTDOCPRE);
    const std::vector<int> codes = renderer_.Codes();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[2], DriverEscape::SetUserSetting);
    const std::vector<BYTE>& sent = renderer_.payloads[DriverEscape::SetUserSetting];
    ASSERT_EQ(sent.size(), sizeof(AuthSettingRecord));
    AuthSettingRecord record;
    std::memcpy(&record, sent.data(), sizeof record);
    EXPECT_EQ(record.userType, 1);
    EXPECT_EQ(std::u16string(record.userName), u"dora");
    EXPECT_EQ(record.serverNumber, 4);
    EXPECT_EQ(std::u16string(record.securePrintId), u"4711");
    EXPECT_EQ(record.outputMethod, 3);
    EXPECT_EQ(std::u16string(record.boxFileName), u"Ledger");
}

// With the model's middle-server login, the user's accepted answers become the job's working copy
// at the document's start; without it the working copy is left alone.
TEST_F(DocumentEventTest, AcceptedMiddleServerAnswersBecomeTheJobsWorkingCopy)
{
    ASSERT_NE(g_modelRecord, nullptr);
    const auto kept = g_modelRecord->InterimAuthenticSetting;
    auto accepted = std::make_unique<InterimUI>();
    std::memset(accepted.get(), 0, sizeof *accepted);
    accepted->renewalFlag = 7;
    std::strcpy(accepted->serverName, "ms-7");
    ASSERT_EQ(Auth_WriteInterimUI(printer_, accepted.get()), 0);
    for (const int middleServer : {0, 1}) {
        SCOPED_TRACE(middleServer);
        g_modelRecord->InterimAuthenticSetting = middleServer;
        Auth_DeleteMiddleServerValue(printer_, u"InterimUITmp");
        Event(DOCUMENTEVENT_STARTDOCPRE);
        auto working = std::make_unique<InterimUI>();
        const bool present = Auth_ReadInterimUITmp(printer_, working.get()) != FALSE;
        EXPECT_EQ(present, middleServer == 1);
        if (present) {
            EXPECT_EQ(std::memcmp(working.get(), accepted.get(), sizeof *accepted), 0);
        }
    }
    g_modelRecord->InterimAuthenticSetting = kept;
}

TEST(InterSheetListRecord, CountIsClampedBeforeTheRecordIsSized)
{
    std::vector<ISPerPage> pages(300);
    InterSheetList list{};
    list.pageCount = 300;
    list.pages = pages.data();
    const std::vector<BYTE> record = Udc_PackInterSheetList(&list);
    ASSERT_EQ(record.size(), 118u + 256u * 1048u);
    LONG count = 0;
    std::memcpy(&count, record.data() + offsetof(InterSheetList, pageCount), sizeof count);
    EXPECT_EQ(count, 256);
    list.pageCount = -5;
    EXPECT_EQ(Udc_PackInterSheetList(&list).size(), 118u);
}

TEST_F(DocumentEventTest, WatermarkIsDrawnBetweenTheDrawModeEscapes)
{
    OEMDEV& oem = renderer_.Oem();
    oem.bWmk = 1;
    const char16_t text[] = u"DRAFT";
    std::memcpy(reinterpret_cast<BYTE*>(&oem) + offsetof(OEMDEV, WmkInfo) + offsetof(WatermarkInfo, szWmkStr), text,
                sizeof text);
    const char16_t face[] = u"Arial";
    std::memcpy(reinterpret_cast<BYTE*>(&oem) + offsetof(OEMDEV, WmkInfo) + offsetof(WatermarkInfo, szFontName), face,
                sizeof face);
    LONG width = 4000, height = 6000;
    std::memcpy(renderer_.job.data() + JobDescription::kPrintableWidthDots, &width, 4);
    std::memcpy(renderer_.job.data() + JobDescription::kPrintableHeightDots, &height, 4);
    Event(DOCUMENTEVENT_ENDPAGE);
    EXPECT_EQ(renderer_.sent, (std::vector<std::pair<int, int>>{{DriverEscape::SetWatermarkDraw, 4},
                                                                {DriverEscape::SetWatermarkDraw, 4}}));

    // A face that is not installed draws nothing, and the draw mode is switched off at once; a
    // face's name must be given as the face spells it.
    const char16_t missing[] = u"No Such Face";
    std::memcpy(reinterpret_cast<BYTE*>(&oem) + offsetof(OEMDEV, WmkInfo) + offsetof(WatermarkInfo, szFontName),
                missing, sizeof missing);
    Event(DOCUMENTEVENT_ENDPAGE);
    EXPECT_EQ(renderer_.sent.size(), 3u);
    const char16_t lowerCase[] = u"arial\0\0\0\0\0\0\0";
    std::memcpy(reinterpret_cast<BYTE*>(&oem) + offsetof(OEMDEV, WmkInfo) + offsetof(WatermarkInfo, szFontName),
                lowerCase, sizeof lowerCase);
    Event(DOCUMENTEVENT_ENDPAGE);
    EXPECT_EQ(renderer_.sent.size(), 3u);

    // An italic style is drawn with the upright face the display offers.
    const char16_t italicArial[] = u"Arial\0\0\0\0\0\0\0";
    std::memcpy(reinterpret_cast<BYTE*>(&oem) + offsetof(OEMDEV, WmkInfo) + offsetof(WatermarkInfo, szFontName),
                italicArial, sizeof italicArial);
    const SHORT italic = 2;
    std::memcpy(reinterpret_cast<BYTE*>(&oem) + offsetof(OEMDEV, WmkInfo) + offsetof(WatermarkInfo, nStyle), &italic,
                sizeof italic);
    Event(DOCUMENTEVENT_ENDPAGE);
    EXPECT_EQ(renderer_.sent, (std::vector<std::pair<int, int>>{{DriverEscape::SetWatermarkDraw, 4},
                                                                {DriverEscape::SetWatermarkDraw, 4}}));
}

TEST(WatermarkPages, FirstPageOnlyByLayout)
{
    struct Case {
        BYTE bNup, nNup, nDuplex;
        bool booklet;
        WORD sheetPages;
        LONG sides;
        bool drawn;
    };
    const Case cases[] = {
        {0, 1, 1, false, 0, 0, true},   // simplex, first side
        {0, 1, 1, false, 0, 2, false},  // a later side
        {0, 1, 2, false, 0, 1, false},  // duplex back side
        {1, 2, 1, false, 1, 0, true},   // 4-up: first page of the sheet
        {1, 2, 1, false, 2, 0, false},  // 4-up: second page of the sheet
        {1, 7, 1, false, 2, 0, true},   // poster: one page a sheet, counted by sides
        {0, 1, 3, true, 1, 6, true},    // booklet made by the driver: first page of the sheet
    };
    for (const Case& c : cases) {
        OEMDEV oem{};
        oem.bNup = c.bNup;
        oem.nNup = c.nNup;
        oem.nDuplex = c.nDuplex;
        oem.WmkInfo.bFstPg = 1;
        EXPECT_EQ(Udc_PageGetsWatermark(oem, c.booklet, c.sheetPages, c.sides), c.drawn)
            << int(c.nNup) << " " << c.sheetPages << " " << c.sides;
        oem.WmkInfo.bFstPg = 0;
        EXPECT_TRUE(Udc_PageGetsWatermark(oem, c.booklet, c.sheetPages, c.sides));
    }
}

TEST(WatermarkGeometry, RotationColourAndCentre)
{
    struct Turn {
        int angle, x, y;
        POINT expected;
    };
    const Turn turns[] = {
        {0, 15, 10, {15, 10}},
        {90, 15, 10, {10, 5}},   // (dx, dy) = (5, 0) becomes (0, -5)
        {90, 10, 13, {13, 10}},  // (0, 3) becomes (3, 0)
        {-90, 15, 10, {10, 15}},
        {180, 15, 12, {5, 8}},
        // The sine of 30 degrees is 0.5 exactly (factor 5,000), its cosine cut to 8,660:
        // (20000, 0) becomes (17320, -10000), and turned by -150 degrees (-17320, 10000).
        {30, 20010, 10, {17330, -9990}},
        {-150, 20010, 10, {-17310, 10010}},
    };
    for (const Turn& t : turns) {
        const POINT p = Udc_RotatePoint(10, 10, t.angle, t.x, t.y);
        EXPECT_EQ(p.x, t.expected.x) << t.angle;
        EXPECT_EQ(p.y, t.expected.y) << t.angle;
    }
    EXPECT_EQ(Udc_WatermarkColor(0x0000FF, 1), 0x4C4C4Cu);
    EXPECT_EQ(Udc_WatermarkColor(0x0000FF, 2), 0x0000FFu);
    EXPECT_EQ(Udc_WatermarkColor(0x12345678, 2), 0x345678u);
    const POINT centre = Udc_WatermarkCentre(0, 0, 4961, 7016);
    EXPECT_EQ(centre.x, 2480);
    EXPECT_EQ(centre.y, 3508);
    const POINT corner = Udc_WatermarkCentre(100, 100, 4961, 7016);
    EXPECT_EQ(corner.x, 4960);
    EXPECT_EQ(corner.y, 0);
}

TEST(WatermarkGeometry, TilesMeetThePageCentreAndStopBelowThePage)
{
    struct Case {
        int width, height, stepX, stepY;
    };
    const Case cases[] = {{4961, 7016, 1500, 700}, {7016, 4961, 1333, 977}, {1000, 1000, 3000, 3000}};
    for (const Case& c : cases) {
        const std::vector<POINT> centres =
            Udc_WatermarkTileCentres(WatermarkTiling{c.stepX, c.stepY}, 0, 0, c.width, c.height);
        bool centreFound = false;
        for (const POINT& p : centres) {
            centreFound = centreFound || (p.x == c.width / 2 && p.y == c.height / 2);
            EXPECT_LT(p.y - c.stepY / 2, c.height);
            EXPECT_LT(p.x - c.stepX / 2, c.width);
            EXPECT_GE(p.y + c.stepY, 0);
        }
        EXPECT_TRUE(centreFound) << c.width << "x" << c.height;
    }
    // Steps: the turned tile's extent and a margin of a sixth of an inch on each side.
    const WatermarkTiling flat = Udc_WatermarkTiling(1000, 200, 1, 10, 0, 600, 600);
    EXPECT_EQ(flat.stepX, 1000 + 2 * 100);
    EXPECT_EQ(flat.stepY, 200 + 2 * 100);
    const WatermarkTiling upright = Udc_WatermarkTiling(1000, 200, 1, 10, 90, 600, 600);
    EXPECT_EQ(upright.stepX, 200 + 2 * 100);
    EXPECT_EQ(upright.stepY, 1000 + 2 * 100);
}

TEST(FormHeader, BytesForTheJob)
{
    OEMDEV oem{};
    oem.sizOutPaper.cx = 2100;
    oem.sizOutPaper.cy = 2970;
    oem.nColorMode = 1;
    oem.nOrientation = 2;
    oem.nResoH = 600;
    const std::vector<BYTE> header = Udc_BuildFormHeader(u"Logo", oem);
    ASSERT_EQ(header.size(), 224u);
    const std::vector<BYTE> head = {'Z', 'L', 'F', '1', 2, 0, 224, 0};
    EXPECT_EQ(std::vector<BYTE>(header.begin(), header.begin() + 8), head);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.data() + 16)), "Logo");
    const std::vector<BYTE> figures = {0x34, 0x08, 0, 0, 0x9A, 0x0B, 0, 0, 1, 0, 2, 0, 0x58, 0x02};
    EXPECT_EQ(std::vector<BYTE>(header.begin() + 80, header.begin() + 94), figures);
    EXPECT_TRUE(std::all_of(header.begin() + 96, header.end(), [](BYTE b) { return b == 0; }));

    // Colour and portrait give the other kinds; a name the ANSI code page cannot hold goes in
    // UTF-16 at 96, cut to 63 characters, and the ANSI field stays empty.
    oem.nColorMode = 2;
    oem.nOrientation = 1;
    const std::u16string wide = u"\u30ED\u30B4" + std::u16string(70, u'x');
    const std::vector<BYTE> other = Udc_BuildFormHeader(wide.c_str(), oem);
    EXPECT_EQ(other[88], 2);
    EXPECT_EQ(other[90], 1);
    EXPECT_EQ(other[16], 0);
    EXPECT_EQ(other[96], 0xED);
    EXPECT_EQ(other[97], 0x30);
    EXPECT_EQ(other[96 + 2 * 62], 'x');
    EXPECT_TRUE(std::all_of(other.begin() + 96 + 2 * 63, other.end(), [](BYTE b) { return b == 0; }));
}

}  // namespace
}  // namespace uicore_test

namespace uicore_test {
namespace {

// The secure-print confirmation at the document's start: the cases that show the dialog, what the
// user typed reaching the renderer, and the secure print a forced printer or a missing ID makes.
TEST_F(DocumentEventTest, ConfirmedUserSettingsReachTheRenderer)
{
    const LONG keptPopup = g_modelRecord->PopupUserSettingDlg;
    const LONG keptFix = g_modelRecord->FixSecurePrint;
    struct Case {
        const char* what;
        LONG popupModel;
        SHORT popupFlag;
        LONG fixMode;
        SHORT fixFlag;
        BYTE method;
        bool shown;
    } cases[] = {
        {"print-time dialog on, secure print chosen", 0, 1, 0, 0, 3, true},
        {"print-time dialog on, secure print forced", 0, 1, 1, 1, 0, true},
        {"no print-time dialog, secure print without an ID", 1, 0, 0, 0, 3, true},
        {"print-time dialog on, normal print", 0, 1, 0, 0, 0, false},
        {"neither", 0, 0, 0, 0, 3, false},
    };
    for (const Case& c : cases) {
        g_modelRecord->PopupUserSettingDlg = c.popupModel;
        g_modelRecord->FixSecurePrint = c.fixMode;
        renderer_.Block().devDMode.devOption.PopupUserSettingDlg = c.popupFlag;
        renderer_.Block().devDMode.devOption.FixSecurePrint = c.fixFlag;
        renderer_.Oem().nOutputMethod = c.method;
        std::memset(renderer_.Oem().szSecurePrintId, 0, sizeof renderer_.Oem().szSecurePrintId);
        renderer_.payloads.clear();
        bool shown = false;
        platform::SetModalScript([&](HWND dialog, int) {
            if (shown) return false;
            shown = true;
            SetDlgItemTextW(dialog, 1424, u"4321");
            SetDlgItemTextW(dialog, 2027, u"98765");
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        });
        EXPECT_EQ(Event(DOCUMENTEVENT_STARTDOCPRE), DOCUMENTEVENT_SUCCESS) << c.what;
        platform::SetModalScript({});
        EXPECT_EQ(shown, c.shown) << c.what;
        const auto sent = renderer_.payloads.find(DriverEscape::SetOemDevSetting);
        ASSERT_EQ(sent != renderer_.payloads.end(), c.shown) << c.what;
        if (!c.shown) continue;
        ASSERT_EQ(sent->second.size(), sizeof(OEMDEV)) << c.what;
        OEMDEV confirmed;
        std::memcpy(&confirmed, sent->second.data(), sizeof confirmed);
        EXPECT_EQ(std::u16string(confirmed.szSecurePrintId), u"4321") << c.what;
        EXPECT_EQ(confirmed.nOutputMethod, 3) << c.what;
        EXPECT_GT(confirmed.nSecurePrintPassLen, 0) << c.what;
    }
    g_modelRecord->PopupUserSettingDlg = keptPopup;
    g_modelRecord->FixSecurePrint = keptFix;
}

}  // namespace
}  // namespace uicore_test

namespace uicore_test {
namespace {

// The device's answer to the key question, and what the question carried.
struct EncryptionAnswer {
    BOOL result = FALSE;
    int ok = 0;
    DeviceEncryptionSetting setting{};
    bool ownerGiven = true;
    int calls = 0;
} g_encryption;

BOOL FakeGetEncryption(HWND owner, HANDLE, char*, DevOption*, OEMDEV*, int* ok, DeviceEncryptionSetting* out)
{
    ++g_encryption.calls;
    g_encryption.ownerGiven = owner != nullptr;
    *ok = g_encryption.ok;
    *out = g_encryption.setting;
    return g_encryption.result;
}

// Switches the process's UI encryption setting for one test and puts the old one back.
class UiEncryptionScope {
public:
    explicit UiEncryptionScope(const char* mode) : saved_(Auth_UiEncryption()) { Set(mode, 0, 0); }
    ~UiEncryptionScope()
    {
        Set(saved_.mode == kUiEncryptionAes   ? "AES"
            : saved_.mode == kUiEncryptionDes ? "DES"
                                              : "None",
            saved_.encKeyId, saved_.modelId);
    }

private:
    static void Set(const char* mode, int keyId, int modelId)
    {
        UiEncryptionItem items[3]{};
        std::strcpy(items[0].name, "Encryption");
        std::strcpy(items[0].value, mode);
        std::strcpy(items[1].name, "EncKeyID");
        std::strcpy(items[1].value, std::to_string(keyId).c_str());
        std::strcpy(items[2].name, "ModelID");
        std::strcpy(items[2].value, std::to_string(modelId).c_str());
        Auth_ReadUiEncryption(items, 3);
    }
    UiEncryptionSetting saved_;
};

// The device's key answer: its kind read without regard to case, at most 20 characters of key
// taken even from a field that does not end, and no key when the device did not answer.
TEST(DeviceEncryptionKey, KindAndKeyFromTheDevicesAnswer)
{
    struct Case {
        const char* kind;
        const char* key;  // 32 characters fill the field without an end
        BOOL result;
        int ok;
        int answered;
        int expectedKind;
        const char* expectedKey;
    };
    const Case cases[] = {
        {"FactoryDefault", "key-one", TRUE, 1, 1, 1, "key-one"},
        {"userdefined", "key-two", TRUE, 1, 1, 2, "key-two"},
        {"UNIDENTIFIED", "key-three", TRUE, 1, 1, 3, "key-three"},
        {"Engineering", "key-four", TRUE, 1, 1, 0, "key-four"},
        {"UserDefinedKey", "x", TRUE, 1, 1, 0, "x"},
        {"UserDefined", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", TRUE, 1, 1, 2, "ABCDEFGHIJKLMNOPQRST"},
        {"UserDefined", "key", TRUE, 0, 0, 0, ""},
        {"UserDefined", "key", FALSE, 1, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.key);
        g_encryption = {};
        g_encryption.result = c.result;
        g_encryption.ok = c.ok;
        std::memcpy(g_encryption.setting.kind, c.kind, std::min(std::strlen(c.kind), sizeof g_encryption.setting.kind));
        std::memcpy(g_encryption.setting.key, c.key, std::min(std::strlen(c.key), sizeof g_encryption.setting.key));
        DevOption devices{};
        OEMDEV oem{};
        char key[kDeviceKeyBufferSize];
        std::memset(key, 0, sizeof key);
        size_t length = 99;
        int kind = -1;
        EXPECT_EQ(Udc_QueryDeviceEncryptionKey(nullptr, &devices, &oem, key, &length, &kind, &FakeGetEncryption) != 0,
                  c.answered != 0);
        EXPECT_EQ(g_encryption.calls, 1);
        EXPECT_FALSE(g_encryption.ownerGiven);  // asked without a window
        if (!c.answered) continue;
        EXPECT_EQ(kind, c.expectedKind);
        EXPECT_EQ(length, std::strlen(c.expectedKey));
        EXPECT_STREQ(key, c.expectedKey);
    }
}

// The key is held in the stored form of the UI encryption setting: DES gives the 72-byte form,
// AES whole 16-byte blocks (20 characters and their end: 32), none the text itself; each turns
// back into the device's key.
class DeviceKeyStoreTest : public UicoreInProcessTest {};

TEST_F(DeviceKeyStoreTest, KeyHeldInTheFormOfTheEncryptionSetting)
{
    HANDLE printer = Open();
    const std::string deviceKey = "K7-device-key-0123ab";  // 20 characters
    struct Case {
        const char* mode;
        int storedLength;
    };
    const Case cases[] = {{"DES", 72}, {"AES", 32}, {"None", 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        UiEncryptionScope scope(c.mode);
        DevOption devices{};
        Udc_StoreDeviceEncryptionKey(printer, deviceKey.c_str(), deviceKey.size(), 2, &devices);
        EXPECT_EQ(+devices.nDeviceKeyLen, c.storedLength);
        EXPECT_EQ(+devices.EncryptionKey, 1);
        if (c.storedLength != 20) {
            EXPECT_NE(std::memcmp(devices.abDeviceKey, deviceKey.data(), deviceKey.size()), 0);  // not in the clear
            EXPECT_EQ(+devices.abDeviceKey[c.storedLength], 0);
        }
        char text[74] = {};
        std::memcpy(text, devices.abDeviceKey, sizeof devices.abDeviceKey);
        const uint32_t length = Auth_DecryptPassword(printer, text, static_cast<uint32_t>(devices.nDeviceKeyLen), 73);
        EXPECT_EQ(std::string(text, length), deviceKey);
    }
}

// A zero length keeps the key held; the user-defined flag is set only for a user-defined key
// that the device gave.
TEST_F(DeviceKeyStoreTest, ZeroLengthKeepsTheKeyAndTheFlagFollowsTheKind)
{
    HANDLE printer = Open();
    UiEncryptionScope scope("None");
    struct Case {
        const char* key;
        int kind;
        SHORT flag;
        const char* held;
    };
    const Case cases[] = {
        {"fresh", 2, 1, "fresh"}, {"fresh", 1, 0, "fresh"}, {"fresh", 3, 0, "fresh"},
        {"", 2, 0, "old-key"},    {"", 1, 0, "old-key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " kind " + std::to_string(c.kind));
        DevOption devices{};
        std::memcpy(devices.abDeviceKey, "old-key", 8);
        devices.nDeviceKeyLen = 7;
        devices.EncryptionKey = 1;
        Udc_StoreDeviceEncryptionKey(printer, c.key, std::strlen(c.key), c.kind, &devices);
        EXPECT_EQ(+devices.EncryptionKey, c.flag);
        EXPECT_EQ(+devices.nDeviceKeyLen, static_cast<SHORT>(std::strlen(c.held)));
        EXPECT_STREQ(reinterpret_cast<const char*>(devices.abDeviceKey), c.held);
    }
}

// The AES form fits the 73-byte key field: 63 characters and their end make four blocks, one
// more character a fifth, which does not fit.
TEST_F(DeviceKeyStoreTest, AesFormOnlyForTextsThatFitTheKeyField)
{
    struct Case {
        size_t characters;
        int stored;
    };
    const Case cases[] = {{15, 16}, {16, 32}, {63, 64}, {64, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.characters);
        char text[80] = {};
        std::memset(text, 'k', c.characters);
        EXPECT_EQ(Udc_AesEncryptWithFallbackKey(text, sizeof text, nullptr, 0, 0), c.stored);
    }
}

// At the document's start the job's device options reach the renderer once the key step is done;
// where the device gives no key (no address to ask), the key held and its flag go unchanged.
TEST_F(DocumentEventTest, DeviceOptionsWithTheHeldKeyReachTheRenderer)
{
    DevOption received;
    ASSERT_TRUE(StartSecurePrintHoldingAKey(u"", 1, received));
    EXPECT_EQ(+received.EncryptionKey, 1);
    EXPECT_EQ(+received.nDeviceKeyLen, 8);
    EXPECT_STREQ(reinterpret_cast<const char*>(received.abDeviceKey), "held-key");
}

// At the document's start the device's key is held in the form of the UI encryption setting even
// when the device gives an empty one: DES makes its 72-byte form and AES one 16-byte block, each
// turning back into the empty key, so the key held before does not reach the printer. Only a
// plain empty key leaves the key held, and the user-defined flag with it cleared.
TEST_F(DocumentEventTest, AnEmptyDeviceKeyReplacesTheHeldKeyInItsEncryptedForm)
{
    AttachFrom(CopyDriverWithDeviceApi("emptykey", "[*]\npublic_ok = 1\nencryption = UserDefined\nencryption_key =\n"));

    struct Case {
        const char* mode;
        SHORT length;  // of the key held afterwards
        SHORT flag;
        bool held;  // the old key is still held
    };
    const Case cases[] = {{"DES", 72, 1, false}, {"AES", 16, 1, false}, {"None", 8, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        UiEncryptionScope scope(c.mode);
        DevOption received;
        ASSERT_TRUE(StartSecurePrintHoldingAKey(u"192.0.2.10", 0, received));
        EXPECT_EQ(+received.nDeviceKeyLen, c.length);
        EXPECT_EQ(+received.EncryptionKey, c.flag);
        if (c.held) {
            EXPECT_STREQ(reinterpret_cast<const char*>(received.abDeviceKey), "held-key");
        } else {
            char text[74] = {};
            std::memcpy(text, received.abDeviceKey, sizeof received.abDeviceKey);
            EXPECT_EQ(Auth_DecryptPassword(printer_, text, static_cast<uint32_t>(received.nDeviceKeyLen), 73), 0u);
        }
    }
}

// The printer sheet asks the device for its job-encryption key when it opens, with the user's
// stored login, and the settings the sheet edits hold it: the device's key, and the user-defined
// flag for a user-defined key.
TEST_F(DeviceKeyStoreTest, PrinterSheetHoldsTheDevicesKeyFromItsStart)
{
    HANDLE printer = Open();
    auto openSheet = [&] {
        DevOption seen{};
        seen.nDeviceKeyLen = -1;
        platform::SetModalScript([&](HWND sheet, int) {
            HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(GetWindowLongPtrW(page, DWLP_USER));
            if (record) seen = reinterpret_cast<const SheetContext*>(record->lParam)->working->devDMode.devOption;
            return false;
        });
        PrinterProperties(nullptr, printer);
        platform::SetModalScript({});
        return seen;
    };
    // Without the device library there is nobody to ask (the printer's set-up also runs here).
    const DevOption before = openSheet();
    ASSERT_EQ(+before.AutoAcquisition, 1);
    EXPECT_EQ(+before.nDeviceKeyLen, 0);

    AttachFrom(CopyDriverWithDeviceApi("withkey", "[*]\npublic_ok = 1\nencryption = UserDefined\n"));
    DevOption after{};
    {
        UiEncryptionScope plain("None");  // the key is held as the device gave it
        after = openSheet();
    }

    EXPECT_EQ(+after.EncryptionKey, 1);
    ASSERT_EQ(+after.nDeviceKeyLen, 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.abDeviceKey), 10), "device-key");
}

}  // namespace
}  // namespace uicore_test
