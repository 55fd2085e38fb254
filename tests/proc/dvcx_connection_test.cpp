// Device connections of QELMAR_U against the QELMAR_O stand-in placed beside it: the calls each
// scenario makes, the login records, the sharing of one library load, the middle-server cache
// refresh, the result messages and the device list requests.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "auth/auth_cache.h"
#include "auth/auth_options.h"
#include "auth/auth_settings.h"
#include "auth/device_header_footers.h"
#include "auth/dvcx_connection.h"
#include "auth/dvcx_messages.h"
#include "printer/device_acquire.h"
#include "compiler.h"
#include "key_file.h"
#include "key_store.h"
#include "model.h"
#include "password.h"
#include "proc/proc_messages.h"
#include "proc_fixture.h"
#include "sheet_context.h"
#include "win/platform_control.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace proc_test {
namespace {

namespace fs = std::filesystem;
constexpr char kAddress[] = "192.0.2.10";

class ConnectionTest : public ProcTest {
protected:
    void SetUp() override
    {
        ProcTest::SetUp();
        const std::u16string keyFile = std::u16string(platform::kPrinterDriverDirectory) + u"\\" + kCipherKeyFileName;
        ASSERT_TRUE(Auth_UseCipherKeyFile(keyFile.c_str()));
        UiEncryptionItem item{};
        std::strcpy(item.name, "Encryption");
        std::strcpy(item.value, "AES");
        Auth_ReadUiEncryption(&item, 1);
        scenario_ = (fs::path(sandbox_) / "scenario.txt").string();
        log_ = (fs::path(sandbox_) / "calls.log").string();
        setenv("QELMAR_O_SCENARIO", scenario_.c_str(), 1);
        setenv("QELMAR_O_LOG", log_.c_str(), 1);
        printer_ = Open();
    }
    void TearDown() override
    {
        unsetenv("QELMAR_O_SCENARIO");
        unsetenv("QELMAR_O_LOG");
        Auth_ForgetCipherKeys();
        ProcTest::TearDown();
    }
    void InstallWith(const char* standIn)
    {
        Install({});
        fs::copy_file(fs::path(QELMAR_O_STAND_IN_DIR) / standIn / "QELMAR_O.DLL",
                      fs::path(sandbox_) / "drive_c" / folderName_ / "QELMAR_O.DLL",
                      fs::copy_options::overwrite_existing);
    }
    void Scenario(const std::string& text) { std::ofstream(scenario_) << text; }
    std::vector<std::string> Log() const
    {
        std::vector<std::string> lines;
        std::ifstream file(log_);
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }
    // The first word of each logged call, load and unload.
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> calls;
        for (const std::string& line : Log()) calls.push_back(line.substr(0, line.find(' ')));
        return calls;
    }
    void ClearLog() { std::ofstream(log_, std::ios::trunc); }
    // A recorded user with a stored password (Windows-1252 "p\xE4ss") and a department.
    OEMDEV RecordedUser() const
    {
        OEMDEV dev{};
        dev.bNamedUser = 1;
        const char16_t name[] = u"anna";
        std::memcpy(dev.szUserName, name, sizeof name);
        const char16_t dept[] = u"sales";
        std::memcpy(dev.szDepartmentName, dept, sizeof dept);
        char password[81] = "p\xE4ss";
        dev.nUserPassLen = static_cast<SHORT>(Auth_EncryptPassword(printer_, password, sizeof password));
        std::memcpy(dev.abUserPass, password, sizeof dev.abUserPass);
        dev.nServerSetting = 3;
        return dev;
    }

    std::string scenario_, log_;
    HANDLE printer_ = nullptr;
};

using CallList = std::vector<std::string>;

struct ScenarioCase {
    const char* what;
    const char* scenario;
    bool connected;
    CallList calls;
};

// One connection with login and a header/footer request: the calls in order, by scenario.
TEST_F(ConnectionTest, EachScenarioMakesItsCallsInOrder)
{
    InstallWith("qelmar_o_all");
    const ScenarioCase cases[] = {
        {"public login",
         "[*]\npublic_ok = 1\nhf_count = 2\n",
         true,
         {"attach", "DVCXConfigurationCheck", "DVCXAccessInit", "DVCXGetAuthCapability", "DVCXLogin",
          "DVCXGetDevicePermanentSetting", "DVCXLogout", "DVCXAccessEnd", "detach"}},
        {"refused by the check", "[*]\ncheck_refused = 1\n", false, {"attach", "DVCXConfigurationCheck", "detach"}},
        {"check failed",
         "[*]\ncheck_result = 4\n",
         false,
         {"attach", "DVCXConfigurationCheck", "DVCXGetErrorDetail", "detach"}},
        {"no access handle",
         "[*]\ninit_null = 1\n",
         false,
         {"attach", "DVCXConfigurationCheck", "DVCXAccessInit", "detach"}},
        {"capability failed",
         "[*]\ncapability_result = 2\n",
         false,
         {"attach", "DVCXConfigurationCheck", "DVCXAccessInit", "DVCXGetAuthCapability", "DVCXAccessEnd", "detach"}},
        {"login refused",
         "[*]\npublic_ok = 0\n",
         false,
         {"attach", "DVCXConfigurationCheck", "DVCXAccessInit", "DVCXGetAuthCapability", "DVCXLogin",
          "DVCXGetErrorDetail", "DVCXLogin", "DVCXGetErrorDetail", "DVCXAccessEnd", "detach"}},
        {"middle server, first form",
         "[*]\nauth = MiddleServer\nrenewal = 9\nform_items = 2\npublic_ok = 1\nhf_count = 1\n",
         true,
         {"attach", "DVCXConfigurationCheck", "DVCXAccessInit", "DVCXGetAuthCapability", "DVCXGetMiddleServerSetting",
          "DVCXLogin", "DVCXGetDevicePermanentSetting", "DVCXLogout", "DVCXAccessEnd", "detach"}},
    };
    for (const ScenarioCase& c : cases) {
        Scenario(c.scenario);
        ClearLog();
        std::vector<BYTE> buffer(DVCX_Sizeof_HeaderFooter());
        DWORD needed = 0;
        int shown = 0;
        OEMDEV dev{};
        dev.nServerSetting = 1;
        const BOOL got =
            DVCX_Request_HeaderFooter(FALSE, nullptr, printer_, &dev, kAddress, FALSE,
                                      static_cast<DWORD>(buffer.size()), buffer.data(), &needed, nullptr, &shown);
        EXPECT_EQ(got != FALSE, c.connected) << c.what;
        EXPECT_EQ(Calls(), c.calls) << c.what;
        EXPECT_EQ(Dvcx_ApiLibraryUseCount(), 0) << c.what;
    }
    for (const std::string& line : Log()) EXPECT_EQ(line.find("FORBIDDEN"), std::string::npos);
}

TEST_F(ConnectionTest, RecordedUserTriesThePublicLoginFirstThenSendsUtf8Credentials)
{
    InstallWith("qelmar_o_all");
    Scenario("[*]\naccounts = anna:p\xC3\xA4ss\n");
    OEMDEV dev = RecordedUser();
    int shown = 0;
    DvcxSession* session = DVCX_StartupAndConnect(nullptr, printer_, &dev, kAddress, 0, &shown);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->loggedIn, 1);
    DVCX_Cleanup(session);
    std::vector<std::string> logins;
    for (const std::string& line : Log())
        if (line.rfind("DVCXLogin", 0) == 0) logins.push_back(line);
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[0], "DVCXLogin record kind=2 user=\"\" password=\"\" department=\"sales\" departmentPassword=\"\" "
                         "server=3 empty=\"\"");
    EXPECT_EQ(
        logins[1],
        "DVCXLogin record kind=0 user=\"anna\" password=\"p\xC3\xA4ss\" department=\"sales\" departmentPassword=\"\" "
        "server=3 empty=\"\"");
    EXPECT_EQ(shown, 0);
}

// A login through the middle server answers with the user's saved answers; without them there
// is nothing to log in with: no login is sent, message 441 is shown under caption 8 with the
// information icon, and no connection comes back.
TEST_F(ConnectionTest, LoginWithSavedAnswersFailsWithMessage441WhenNoneAreSaved)
{
    InstallWith("qelmar_o_all");
    // The device would take the recorded user's own credentials, and any answers.
    Scenario("[*]\naccounts = anna:p\xC3\xA4ss\nanswers_ok = 1\n");
    OEMDEV dev = RecordedUser();
    WCHAR caption[kMessageBoxChars] = {}, text[kMessageBoxChars] = {};
    Ui_GetMessageStr(8, caption, kMessageBoxChars);
    Ui_GetMessageStr(441, text, kMessageBoxChars);
    ASSERT_NE(text[0], 0);

    struct Case {
        const char* what;
        bool saved;         // "InterimUITmp" stored
        bool connected;     // a connection comes back
        const char* login;  // the start of the one login line sent, or null for none
    };
    const Case cases[] = {
        {"no saved answers", false, false, nullptr},
        {"saved answers", true, true, "DVCXLogin answers server=\"ms-2\""},
    };
    for (const Case& c : cases) {
        if (c.saved) {
            auto answers = std::make_unique<InterimUI>();
            std::memset(answers.get(), 0, sizeof *answers);
            std::strcpy(answers->serverName, "ms-2");
            ASSERT_EQ(Auth_WriteInterimUITmp(printer_, answers.get()), 0) << c.what;
        }
        ClearLog();
        platform::TakeMessageBoxes();
        int shown = 0;
        DvcxSession* session = DVCX_StartupAndConnect(nullptr, printer_, &dev, kAddress, 1, &shown);
        EXPECT_EQ(session != nullptr, c.connected) << c.what;
        DVCX_Cleanup(session);
        std::vector<std::string> logins;
        for (const std::string& line : Log())
            if (line.rfind("DVCXLogin", 0) == 0) logins.push_back(line);
        if (c.login) {
            ASSERT_EQ(logins.size(), 1u) << c.what;
            EXPECT_EQ(logins[0].rfind(c.login, 0), 0u) << c.what << ": " << logins[0];
        } else {
            EXPECT_TRUE(logins.empty()) << c.what << ": " << (logins.empty() ? "" : logins[0]);
        }
        const auto boxes = platform::TakeMessageBoxes();
        EXPECT_EQ(shown, c.connected ? 0 : 1) << c.what;
        if (c.connected) {
            EXPECT_TRUE(boxes.empty()) << c.what;
        } else {
            ASSERT_EQ(boxes.size(), 1u) << c.what;
            EXPECT_EQ(boxes[0].text, std::u16string(text)) << c.what;
            EXPECT_EQ(boxes[0].caption, std::u16string(caption)) << c.what;
            EXPECT_EQ(boxes[0].type & 0xF0u, static_cast<UINT>(MB_ICONINFORMATION)) << c.what;
        }
        EXPECT_EQ(Dvcx_ApiLibraryUseCount(), 0) << c.what;
    }
}

TEST_F(ConnectionTest, HiddenLoginReturnsTheConnectionWithItsFailure)
{
    InstallWith("qelmar_o_all");
    Scenario("[*]\nauth = Device\naccounts = anna:other\nrefused_error = AuthIllegalPassword\n");
    OEMDEV dev = RecordedUser();
    DvcxSession* session = DVCX_Hidden_StartupAndConnect(printer_, &dev, kAddress, 0, 0);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->lastResult, 4u);
    EXPECT_STREQ(session->errorName, "AuthIllegalPassword");
    EXPECT_EQ(session->loggedIn, 0);
    DVCX_Cleanup(session);
    // The test login reports the same through QELMAR_U's own exports.
    char errorName[260];
    std::memset(errorName, 'x', sizeof errorName);
    EXPECT_EQ(Auth_TestLogin(library_, printer_, kAddress, &dev, errorName, nullptr, 0), 4);
    EXPECT_STREQ(errorName, "AuthIllegalPassword");
    EXPECT_EQ(Auth_TestLogin(library_, printer_, "", &dev, errorName, nullptr, 0), 1);
    // An unreachable device gives no connection: 1, which shows the unknown-error message.
    Scenario("[*]\n[192.0.2.10]\ncheck_refused = 1\n");
    const LONG code = Auth_TestLogin(library_, printer_, kAddress, &dev, errorName, nullptr, 0);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(std::u16string(Dvcx_GetResultMessage(code, errorName)), u"An unknown error occurred.");
}

TEST_F(ConnectionTest, TwoConnectionsShareOneLoadAndTheLastCloseFreesIt)
{
    InstallWith("qelmar_o_all");
    Scenario("[*]\npublic_ok = 1\ninit_delay_ms = 300\n");
    DvcxSession* sessions[2] = {};
    std::thread first([&] { sessions[0] = DVCX_StartupAndGetAuth(printer_, kAddress); });
    std::thread second([&] { sessions[1] = DVCX_StartupAndGetAuth(printer_, kAddress); });
    first.join();
    second.join();
    ASSERT_NE(sessions[0], nullptr);
    ASSERT_NE(sessions[1], nullptr);
    EXPECT_EQ(sessions[0]->library, sessions[1]->library);
    EXPECT_EQ(Dvcx_ApiLibraryUseCount(), 2);
    DVCX_Cleanup(sessions[0]);
    EXPECT_EQ(Dvcx_ApiLibraryUseCount(), 1);
    CallList calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "attach"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "detach"), 0);
    DVCX_Cleanup(sessions[1]);
    EXPECT_EQ(Dvcx_ApiLibraryUseCount(), 0);
    calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "attach"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "detach"), 1);
}

TEST_F(ConnectionTest, LibraryLackingAnExportGivesNoConnectionAndNoMessage)
{
    InstallWith("qelmar_o_lacking");
    Scenario("[*]\npublic_ok = 1\n");
    OEMDEV dev{};
    int shown = 0;
    EXPECT_EQ(DVCX_StartupAndConnect(nullptr, printer_, &dev, kAddress, 0, &shown), nullptr);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(Dvcx_ApiLibraryUseCount(), 0);
    EXPECT_EQ(Calls(), (CallList{"attach", "detach"}));
}

// The middle-server refresh of a new connection: when the form is asked for, what becomes of
// "UpdateCount", and whether the answers are reset to the new form's defaults.
struct RefreshCase {
    const char* what;
    bool cacheStored;
    LONG storedRenewal;  // -1: none
    LONG storedCount;    // -1: none
    DWORD resetFlag;
    DWORD updateFlag;
    bool asked;
    LONG countAfter;  // -1: none
    bool answersReset;
};
const RefreshCase kRefresh[] = {
    {"renewal changed at the top count", true, 1, 2147483646, 1, 1, true, 1, true},
    {"renewal changed", true, 1, 41, 1, 1, true, 42, true},
    {"cache confirmed", true, 5, 41, 0, 1, false, 41, false},
    {"no cache, count missing", false, 5, -1, 1, 1, true, 1, true},
    {"no cache, answers kept after a reset", false, 5, 7, 1, 1, true, 7, false},
    {"no cache, answers never reset", false, 5, 7, 0, 1, true, 7, true},
    {"dialog asking the device", false, 1, 7, 0, 0, false, 7, false},
};

TEST_F(ConnectionTest, MiddleServerFormIsRefreshedByRenewalFlagAndCount)
{
    InstallWith("qelmar_o_all");
    Scenario("[*]\nauth = MiddleServer\nrenewal = 5\nform_items = 3\n");
    auto form = std::make_unique<MiddleServerSetting>();
    for (const RefreshCase& c : kRefresh) {
        HKEY key = nullptr;
        ASSERT_TRUE(Auth_OpenMiddleServerKey(printer_, &key));
        for (const char16_t* name : {u"ControlInfo", u"RenewalFlag", u"UpdateCount", u"InterimUI", u"InterimUITmp"})
            RegDeleteValueW(key, name);
        RegCloseKey(key);
        std::memset(form.get(), 0, sizeof *form);
        form->itemCount = 1;
        form->items[0].kind = kFormItemText;
        if (c.cacheStored) Auth_WriteControlInfo(printer_, 5, form.get());
        if (c.storedRenewal >= 0) Auth_WriteRenewalFlag(printer_, static_cast<DWORD>(c.storedRenewal));
        if (c.storedCount >= 0) Auth_WriteUpdateCount(printer_, c.storedCount);
        Auth_WriteResetFlag(printer_, c.resetFlag);
        Auth_WriteUpdateFlag(printer_, c.updateFlag);
        InterimUI old{};
        old.renewalFlag = 1234;  // answers the user gave
        Auth_WriteInterimUI(printer_, &old);
        ClearLog();
        DvcxSession* session = DVCX_StartupAndGetAuth(printer_, kAddress);
        ASSERT_NE(session, nullptr) << c.what;
        DVCX_Cleanup(session);
        const CallList calls = Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "DVCXGetMiddleServerSetting"), c.asked ? 1 : 0) << c.what;
        LONG count = -1;
        if (!Auth_ReadUpdateCount(printer_, &count)) count = -1;
        EXPECT_EQ(count, c.countAfter) << c.what;
        InterimUI answers{};
        ASSERT_TRUE(Auth_ReadInterimUI(printer_, &answers)) << c.what;
        EXPECT_EQ(answers.renewalFlag != 1234, c.answersReset) << c.what;
        if (c.answersReset) {
            EXPECT_EQ(answers.answerCount, 3) << c.what;
        }
        if (c.asked) {
            DWORD renewal = 0;
            EXPECT_TRUE(Auth_ReadRenewalFlag(printer_, &renewal)) << c.what;
            EXPECT_EQ(renewal, 5u) << c.what;
        }
    }
}

TEST_F(ConnectionTest, FailedFormRequestUnderUpdateFlagTwoDropsTheCache)
{
    InstallWith("qelmar_o_all");
    Scenario("[*]\nauth = MiddleServer\nrenewal = 6\nmiddle_result = 4\nerror_name = AuthServerBusy\n");
    auto form = std::make_unique<MiddleServerSetting>();
    std::memset(form.get(), 0, sizeof *form);
    Auth_WriteControlInfo(printer_, 5, form.get());
    Auth_WriteRenewalFlag(printer_, 5);
    Auth_WriteUpdateFlag(printer_, 2);
    DvcxSession* session = DVCX_StartupAndGetAuth(printer_, kAddress);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->lastResult, 4u);
    EXPECT_STREQ(session->errorName, "AuthServerBusy");
    DVCX_Cleanup(session);
    EXPECT_EQ(Auth_ReadControlInfo(printer_, nullptr), FALSE);

    // With the model's switch off no form is ever asked for.
    Auth_WriteUpdateFlag(printer_, 1);
    const LONG saved = g_modelRecord->InterimAuthenticSetting;
    g_modelRecord->InterimAuthenticSetting = 0;
    ClearLog();
    session = DVCX_StartupAndGetAuth(printer_, kAddress);
    g_modelRecord->InterimAuthenticSetting = saved;
    ASSERT_NE(session, nullptr);
    DVCX_Cleanup(session);
    const CallList calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DVCXGetMiddleServerSetting"), 0);
}

// A connection that cannot be opened, because QELMAR_O is missing or lacks a function, confirms
// no form: under the Basics page's refresh request (UpdateFlag 2) the cached form is dropped, as
// it is when the device is asked and fails; under any other flag the cache stays.
TEST_F(ConnectionTest, ConnectionNeverOpenedDropsTheCacheUnderUpdateFlagTwo)
{
    struct Case {
        const char* what;
        const char* standIn;  // null: no QELMAR_O beside QELMAR_U
        DWORD updateFlag;
        bool kept;
    };
    const Case cases[] = {
        {"no device library", nullptr, 2, false},
        {"device library lacking a function", "qelmar_o_lacking", 2, false},
        {"no device library, no refresh asked", nullptr, 1, true},
    };
    auto form = std::make_unique<MiddleServerSetting>();
    std::memset(form.get(), 0, sizeof *form);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.standIn) InstallWith(c.standIn);
        else Install({});
        Auth_WriteControlInfo(printer_, 5, form.get());
        Auth_WriteRenewalFlag(printer_, 5);
        Auth_WriteUpdateFlag(printer_, c.updateFlag);
        ASSERT_EQ(Auth_ReadControlInfo(printer_, nullptr), TRUE);
        EXPECT_EQ(DVCX_StartupAndGetAuth(printer_, kAddress), nullptr);
        EXPECT_EQ(Dvcx_ApiLibraryUseCount(), 0);
        EXPECT_EQ(Auth_ReadControlInfo(printer_, nullptr), c.kept ? TRUE : FALSE);
    }
}

TEST_F(ConnectionTest, SavedAnswersGoToTheLoginAsTexts)
{
    InstallWith("qelmar_o_all");
    Scenario("[*]\nauth = MiddleServer\nrenewal = 5\nanswers_ok = 1\n");
    auto form = std::make_unique<MiddleServerSetting>();
    std::memset(form.get(), 0, sizeof *form);
    std::strcpy(form->serverName, "ms-5");
    std::strcpy(form->trailingText, "tail");
    const auto add = [&](BYTE kind, const char* key) -> MiddleServerItem& {
        MiddleServerItem& item = form->items[form->itemCount++];
        item.kind = kind;
        std::strcpy(item.key, key);
        return item;
    };
    std::strcpy(add(kFormItemText, "name").text.defaultText, "guest");
    add(kFormItemNumber, "copies").number.defaultValue = -7;
    add(kFormItemChoice, "mono").choice.defaultFirst = 0;
    MiddleServerItem& when = add(kFormItemDateTime, "when");
    when.date.year = 2026;
    std::strcpy(when.date.month, "6");
    std::strcpy(when.date.day, "5");
    std::strcpy(when.date.hour, "8");
    std::strcpy(when.date.minute, "3");
    std::strcpy(when.date.zoneHours, "0");
    std::strcpy(when.date.zoneMinutes, "-30");
    when.date.dateKind = 4;
    add(kFormItemHiddenList, "route");
    ASSERT_TRUE(Auth_StoreDefaultAnswers(printer_, nullptr, form.get()));
    Auth_WriteControlInfo(printer_, 5, form.get());
    Auth_WriteRenewalFlag(printer_, 5);
    OEMDEV dev = RecordedUser();
    DvcxSession* session = DVCX_Hidden_StartupAndConnect(printer_, &dev, kAddress, 1, 0);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->lastResult, 0u);
    DVCX_Cleanup(session);
    std::string login;
    for (const std::string& line : Log())
        if (line.rfind("DVCXLogin", 0) == 0) login = line;
    EXPECT_EQ(login,
              "DVCXLogin answers server=\"ms-5\" trailing=\"tail\" count=5 name=\"guest\" copies=\"-7\" mono=\"false\" "
              "when=\"2026,06,05,08,03,00,-30\" route=-");
}

struct MessageCase {
    LONG code;
    const char* name;
    LONG message;
};
const MessageCase kMessages[] = {
    {0, nullptr, 420},
    {1, nullptr, 424},
    {6, nullptr, 424},
    {4, "authaccessdenied", 426},
    {4, "AUTHSERVERERROR", 431},
    {4, "AuthServerBusy", 433},
    {4, "AuthNotAllowedFunctionTrack", 424},
    {4, "NoSuchError", 422},
    {5, nullptr, 422},
    {4, nullptr, 422},
};

TEST_F(ConnectionTest, ResultMessagesFollowTheTableInOrder)
{
    InstallWith("qelmar_o_all");
    for (const MessageCase& c : kMessages) {
        const WCHAR* expected = Dvcx_GetMessageById(c.message);
        ASSERT_NE(expected, nullptr) << c.message;
        EXPECT_EQ(std::u16string(Dvcx_GetResultMessage(c.code, c.name)), std::u16string(expected))
            << c.code << " " << (c.name ? c.name : "");
    }
    EXPECT_EQ(std::u16string(Dvcx_GetMessageById(420)), u"The operation completed.");
    // "\n" in the data becomes a blank and a line feed.
    EXPECT_EQ(std::u16string(Dvcx_GetMessageById(427)), u"The password is not correct. \nCheck the password.");
    EXPECT_NE(Dvcx_GetMessageById(8), nullptr);
    EXPECT_EQ(Dvcx_GetMessageById(441), nullptr);  // not in the table
}

struct TypeCase {
    const char* text;
    SHORT type;
};
TEST_F(ConnectionTest, AuthenticationTypeTextsCompareWhole)
{
    InstallWith("qelmar_o_all");
    const TypeCase cases[] = {{"None", 1},          {"Server", 2}, {"Device", 3}, {"MiddleServer", 4},
                              {"Middle Server", 0}, {"device", 0}, {"", 0}};
    for (const TypeCase& c : cases) {
        Scenario(std::string("[*]\nauth = ") + c.text + "\n");
        DvcxSession* session = DVCX_StartupAndGetAuth(printer_, kAddress);
        ASSERT_NE(session, nullptr) << c.text;
        EXPECT_EQ(DVCX_GetAuthType(session), c.type) << c.text;
        DVCX_Cleanup(session);
    }
}

TEST(ServerLanguage, CodesMapToTheServersNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ZH-TW", "Zh_Tw"}, {"zh-cn", "Zh_Cn"}, {"JA", "Ja"},       {"EN", "En"}, {"KM", "km"},
        {"ZU", "zu"},       {"OTHER", "Other"}, {"EN-US", "EN-US"}, {"xx", "xx"},
    };
    for (auto [code, name] : cases) {
        char out[32];
        std::memset(out, 'x', sizeof out);
        Dvcx_ServerLanguageOf(code, out);
        EXPECT_STREQ(out, name) << code;
    }
    const std::pair<const char*, SHORT> kinds[] = {
        {"FactoryDefault", 1}, {"userdefined", 2}, {"UNIDENTIFIED", 3}, {"Factory", 0}};
    for (auto [text, kind] : kinds) EXPECT_EQ(Dvcx_ParseEncryptionKind(text), kind) << text;
    EXPECT_EQ(Dvcx_ParseEncryptionKind(nullptr), 0);
}

TEST_F(ConnectionTest, ShortBuffersAndEmptyRequestsOpenNoConnection)
{
    InstallWith("qelmar_o_all");
    Scenario("[*]\npublic_ok = 1\nhf_count = 2\noverlay_count = 3\n");
    OEMDEV dev{};
    std::vector<BYTE> buffer(20003);
    DWORD needed = 0;
    int shown = 0;
    EXPECT_FALSE(DVCX_Request_HeaderFooter(FALSE, nullptr, printer_, &dev, kAddress, FALSE, 20003, buffer.data(),
                                           &needed, nullptr, &shown));
    EXPECT_EQ(needed, 20004u);
    EXPECT_FALSE(DVCX_Request_OverlayList(FALSE, nullptr, printer_, &dev, kAddress, FALSE, 18403, buffer.data(),
                                          &needed, nullptr, &shown));
    EXPECT_EQ(needed, 18404u);
    DvcxDataRequest request{};
    request.resultBits = 7;
    EXPECT_TRUE(DVCX_Request_Data(0, nullptr, printer_, &dev, kAddress, 0, &request, nullptr));
    EXPECT_EQ(request.resultBits, 0u);
    EXPECT_TRUE(Calls().empty());

    auto headerFooter = std::make_unique<DeviceHeaderFooterList>();
    std::vector<BYTE> overlay(18403);
    request.requestBits = 3;
    request.headerFooterSize = sizeof *headerFooter;
    request.headerFooter = headerFooter.get();
    request.overlaySize = 18403;
    request.overlay = reinterpret_cast<DeviceOverlayList*>(overlay.data());
    EXPECT_TRUE(DVCX_Request_Data(0, nullptr, printer_, &dev, kAddress, 0, &request, nullptr));
    EXPECT_EQ(request.resultBits, 1u);
    EXPECT_EQ(headerFooter->count, 2);
    const CallList calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DVCXGetFileInfo"), 0);
}

// The Easy Set step and the printer-interface library hand their sheet's work area to
// DVCX_Request_Data: a connection that took a new form ("UpdateCount" 41 becomes 42) leaves the
// sheet holding the stored answers with the new count, also when no list came back; a request
// asking for nothing connects to nothing and leaves the sheet as it was.
TEST_F(ConnectionTest, DataRequestRereadsTheSheetsAnswersAfterANewForm)
{
    InstallWith("qelmar_o_all");
    const struct {
        const char* what;
        const char* scenario;
        DWORD requestBits;
        bool reread;
    } cases[] = {
        {"header/footer list", "[*]\nauth = MiddleServer\nrenewal = 5\nform_items = 3\npublic_ok = 1\nhf_count = 1\n",
         1, true},
        {"list refused", "[*]\nauth = MiddleServer\nrenewal = 5\nform_items = 3\npublic_ok = 1\nhf_result = 2\n", 1,
         true},
        {"nothing asked", "[*]\nauth = MiddleServer\nrenewal = 5\nform_items = 3\npublic_ok = 1\n", 0, false},
    };
    auto form = std::make_unique<MiddleServerSetting>();
    auto headerFooter = std::make_unique<DeviceHeaderFooterList>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario(c.scenario);
        std::memset(form.get(), 0, sizeof *form);
        form->itemCount = 1;
        form->items[0].kind = kFormItemText;
        Auth_WriteControlInfo(printer_, 5, form.get());
        Auth_WriteRenewalFlag(printer_, 1);
        Auth_WriteUpdateCount(printer_, 41);
        Auth_WriteResetFlag(printer_, 1);
        Auth_WriteUpdateFlag(printer_, 1);
        std::vector<BYTE> area(sheet_context::kPageWorkAreaSize);
        InterimUI copy{};
        copy.renewalFlag = 777;
        const LONG seen = 41;
        std::memcpy(area.data() + sheet_context::kWorkAreaInterimAnswers, &copy, sizeof copy);
        std::memcpy(area.data() + sheet_context::kWorkAreaInterimUpdateCount, &seen, sizeof seen);
        DvcxDataRequest request{};
        request.requestBits = c.requestBits;
        request.headerFooterSize = sizeof *headerFooter;
        request.headerFooter = headerFooter.get();
        OEMDEV dev{};
        DVCX_Request_Data(0, nullptr, printer_, &dev, kAddress, 0, &request, area.data());
        InterimUI stored{};
        ASSERT_TRUE(Auth_ReadInterimUI(printer_, &stored));
        InterimUI held{};
        std::memcpy(&held, area.data() + sheet_context::kWorkAreaInterimAnswers, sizeof held);
        LONG seenAfter = 0;
        std::memcpy(&seenAfter, area.data() + sheet_context::kWorkAreaInterimUpdateCount, sizeof seenAfter);
        EXPECT_EQ(std::memcmp(&held, &stored, sizeof held) == 0, c.reread);
        EXPECT_EQ(held.renewalFlag == 777u, !c.reread);
        EXPECT_EQ(seenAfter, c.reread ? 42 : 41);
    }
}

TEST_F(ConnectionTest, OverlayListIsAskedForOneHundredFormsFromTheFirst)
{
    InstallWith("qelmar_o_all");
    Scenario("[*]\npublic_ok = 1\noverlay_count = 3\n");
    OEMDEV dev{};
    auto list = std::make_unique<DeviceOverlayList>();
    DWORD needed = 0;
    int shown = 0;
    ASSERT_TRUE(DVCX_Request_OverlayList(FALSE, nullptr, printer_, &dev, kAddress, FALSE, sizeof *list,
                                         reinterpret_cast<BYTE*>(list.get()), &needed, nullptr, &shown));
    EXPECT_EQ(list->count, 3);
    EXPECT_EQ(list->entries[2].number, 3);
    EXPECT_STREQ(list->entries[2].name, "Form 3");
    bool asked = false;
    for (const std::string& line : Log()) asked = asked || line == "DVCXGetFileInfo 9 0 1 100 0";
    EXPECT_TRUE(asked);
}

// Selects a value of "DevUserAuthentication" in `devOption` by its key.
void SelectUserAuthentication(DevOption& devOption, const char* valueKey)
{
    DeviceOptionEntry* entry = Mdl_FindItemByKey(g_deviceOptionTable, "DevUserAuthentication");
    ASSERT_NE(entry, nullptr);
    for (LONG i = 0; entry->values && entry->values[i].key[0]; ++i)
        if (std::strcmp(entry->values[i].key, valueKey) == 0) {
            devOption.Option[entry->id] = i;
            return;
        }
    FAIL() << valueKey;
}

struct AuthOptionCase {
    const char* value;
    LONG userAuthentication;
    LONG middleServerSwitch;
    BOOL userAuthOn;
    BOOL middleServer;
};
const AuthOptionCase kAuthOptions[] = {
    {"DevUserAuthentic_Dis", 1, 1, FALSE, FALSE},      {"DevUserAuthentic_Engin", 1, 1, TRUE, FALSE},
    {"DevUserAuthentic_GeneralSV", 1, 1, TRUE, FALSE}, {"DevUserAuthentic_InterSV", 1, 1, TRUE, TRUE},
    {"DevUserAuthentic_InterSV", 1, 0, FALSE, FALSE},  {"DevUserAuthentic_Engin", 0, 1, FALSE, FALSE},
};

TEST_F(ConnectionTest, AuthenticationKindFollowsModelSwitchesAndDeviceOption)
{
    InstallWith("qelmar_o_all");
    ASSERT_NE(g_modelRecord, nullptr);
    const LONG savedUser = g_modelRecord->UserAuthentication, savedMiddle = g_modelRecord->InterimAuthenticSetting;
    for (const AuthOptionCase& c : kAuthOptions) {
        DevOption devOption = *Mdl_DefaultDevOption();
        SelectUserAuthentication(devOption, c.value);
        g_modelRecord->UserAuthentication = c.userAuthentication;
        g_modelRecord->InterimAuthenticSetting = c.middleServerSwitch;
        EXPECT_EQ(Auth_IsUserAuthOn(g_modelRecord, &devOption, g_deviceOptionTable), c.userAuthOn) << c.value;
        EXPECT_EQ(Auth_IsMiddleServerAuth(nullptr, &devOption, g_deviceOptionTable), c.middleServer) << c.value;
    }
    g_modelRecord->UserAuthentication = savedUser;
    g_modelRecord->InterimAuthenticSetting = savedMiddle;
}

TEST_F(ConnectionTest, AcquisitionAddressFollowsTheAddressSource)
{
    InstallWith("qelmar_o_all");
    DevOption devOption{};
    const char16_t manual[] = u"10.20.30.40";
    std::memcpy(devOption.IPAddress, manual, sizeof manual);
    const std::pair<BYTE, const char*> cases[] = {{2, "10.20.30.40"}, {1, ""}, {0, "192.0.2.10"}};
    for (auto [source, address] : cases) {
        devOption.CustomAcquisition = source;
        char out[260];
        std::memset(out, 'x', sizeof out);
        Prn_GetAcquisitionAddress(printer_, &devOption, out, nullptr);
        EXPECT_STREQ(out, address) << +source;
    }
}

// The device's authentication and account-track modes select the two device options.
TEST_F(ConnectionTest, DeviceModesSelectTheAuthenticationOptions)
{
    InstallWith("qelmar_o_all");
    ASSERT_NE(g_modelRecord, nullptr);
    const LONG savedMiddle = g_modelRecord->InterimAuthenticSetting;
    const struct {
        const char* auth;
        const char* account;
        LONG middleServerSwitch;
        const char* authValue;  // null: the selection stays
        const char* accountValue;
        BOOL answered;
    } cases[] = {
        {"None", "None", 1, "DevUserAuthentic_Dis", "DevAccountTrack_Dis", TRUE},
        {"Server", "AccountPassword", 1, "DevUserAuthentic_GeneralSV", "DevAccountTrack_Ena", TRUE},
        {"Device", "Password", 1, "DevUserAuthentic_Engin", "DevAccountTrack_Ena", TRUE},
        {"MiddleServer", "OnWithUserAuthentication", 1, "DevUserAuthentic_InterSV", "DevAccountTrack_Ena", TRUE},
        {"MiddleServer", "Other", 0, "DevUserAuthentic_Dis", nullptr, TRUE},
        {"Other", "Other", 1, nullptr, nullptr, FALSE},
    };
    for (const auto& c : cases) {
        g_modelRecord->InterimAuthenticSetting = c.middleServerSwitch;
        Scenario(std::string("[*]\nauth = ") + c.auth + "\naccount = " + c.account + "\n");
        DevOption devOption = *Mdl_DefaultDevOption();
        const DevOption before = devOption;
        char address[] = "192.0.2.10";
        int changed = -1;
        EXPECT_EQ(DVCX_GetAuthDevOption(printer_, address, &devOption, &changed), c.answered) << c.auth;
        if (c.authValue) {
            EXPECT_TRUE(Mdl_IsDevOptionValue(&devOption, g_deviceOptionTable, "DevUserAuthentication", c.authValue))
                << c.auth;
        }
        if (!c.answered) {
            EXPECT_EQ(std::memcmp(&before, &devOption, sizeof before), 0) << c.auth;
        }
        if (c.accountValue) {
            EXPECT_TRUE(Mdl_IsDevOptionValue(&devOption, g_deviceOptionTable, "DevAccountTrack", c.accountValue))
                << c.account;
        }
        EXPECT_EQ(changed, std::memcmp(&before, &devOption, sizeof before) != 0 ? 1 : 0) << c.auth;
    }
    g_modelRecord->InterimAuthenticSetting = savedMiddle;
}

// The job-encryption key is asked for only after the device accepted the login.
TEST_F(ConnectionTest, EncryptionKeyIsAskedOnlyAfterASuccessfulLogin)
{
    InstallWith("qelmar_o_all");
    // The printer interface library binds both by name.
    EXPECT_NE(GetProcAddress(library_, "DVCX_GetEncryption"), nullptr);
    EXPECT_NE(GetProcAddress(library_, "DVCX_GetAuthDevOption"), nullptr);
    const struct {
        const char* what;
        const char* scenario;
        BOOL answered;
    } cases[] = {
        {"accepted", "[*]\nauth = Device\naccounts = anna:p\xC3\xA4ss\nencryption = UserDefined\n", TRUE},
        {"refused", "[*]\nauth = Device\naccounts = anna:other\nencryption = UserDefined\n", FALSE},
    };
    for (const auto& c : cases) {
        Scenario(c.scenario);
        ClearLog();
        OEMDEV dev = RecordedUser();
        DevOption devOption = *Mdl_DefaultDevOption();
        SelectUserAuthentication(devOption, "DevUserAuthentic_Engin");
        char address[] = "192.0.2.10";
        DeviceEncryptionSetting setting{};
        int ok = -1;
        EXPECT_EQ(DVCX_GetEncryption(nullptr, printer_, address, &devOption, &dev, &ok, &setting), c.answered)
            << c.what;
        EXPECT_EQ(ok, c.answered ? 1 : 0) << c.what;
        const CallList calls = Calls();
        const bool asked = std::find(calls.begin(), calls.end(), "DVCXGetPrinterEncryptionSetting") != calls.end();
        EXPECT_EQ(asked, c.answered != FALSE) << c.what;
        EXPECT_NE(std::find(calls.begin(), calls.end(), "DVCXAccessEnd"), calls.end())
            << c.what << ": the connection is closed";
        if (c.answered) {
            EXPECT_STREQ(setting.kind, "UserDefined");
        }
    }
}

// The table loaded from a data file of only the given "MessageStr" items.
class MessageTableTest : public testing_support::SandboxTest {
protected:
    void TearDown() override
    {
        Dvcx_FreeMessageTable();
        SandboxTest::TearDown();
    }
    BOOL Load(const std::string& items)
    {
        const std::vector<uint8_t> data =
            xpdc::CompileText("messages.xpds", "layout description\nentry \"MessageStr\" text {\n" + items + "}\n")
                .bytes;
        const fs::path path = fs::path(sandbox_) / "drive_c" / "messages.xpd";
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        XpdFile* file = Xpd_Open(u"C:\\messages.xpd", 0);
        EXPECT_NE(file, nullptr);
        const BOOL loaded = Dvcx_LoadMessageTable(file);
        Xpd_Close(file);
        return loaded;
    }
};

TEST_F(MessageTableTest, ItemNumbersStartAtTheFirstDigitAndAMissingTextFallsBackTo424)
{
    ASSERT_TRUE(Load("  item \"Msg0427\" \"wrong password\"\n"
                     "  item \"AuthMessage\" \"no number\"\n"
                     "  item \"X424\" \"unknown error\"\n"
                     "  item \"A8b\" \"caption\"\n"));
    EXPECT_EQ(std::u16string(Dvcx_GetResultMessage(4, "AuthIllegalPassword")), u"wrong password");
    // 422 is missing: an unknown error shows 424, as does a code without any text.
    EXPECT_EQ(std::u16string(Dvcx_GetResultMessage(4, "SomethingElse")), u"unknown error");
    EXPECT_EQ(std::u16string(Dvcx_GetResultMessage(0, nullptr)), u"unknown error");
    EXPECT_EQ(std::u16string(Dvcx_GetMessageById(8)), u"caption");
    EXPECT_EQ(Dvcx_GetMessageById(0), nullptr);
}

TEST_F(MessageTableTest, MissingBlockLoadsNothing)
{
    const std::vector<uint8_t> data =
        xpdc::CompileText("other.xpds", "layout description\nentry \"OtherStr\" text {\n  item \"M420\" \"x\"\n}\n")
            .bytes;
    const fs::path path = fs::path(sandbox_) / "drive_c" / "other.xpd";
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    ASSERT_TRUE(Load("  item \"M420\" \"done\"\n"));
    XpdFile* file = Xpd_Open(u"C:\\other.xpd", 0);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(Dvcx_LoadMessageTable(file));
    Xpd_Close(file);
    EXPECT_EQ(Dvcx_GetMessageById(420), nullptr);
}

template <size_t N>
void Put(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    std::strncpy(field, text, N - 1);
}

struct FormatCase {
    const char* date;
    const char* time;
    SHORT dateFormat;
    SHORT timeFormat;
};
const FormatCase kFormats[] = {
    {"Date1", "Time1", 0, 1}, {"Date5", "Time2", 4, 2}, {"Date6", "Time3", 0, 0},
    {"date2", "time1", 0, 0}, {"", "", 0, 0},
};

// A text of the packed header/footer setting, which may lie at an odd address: read bytewise.
std::u16string PackedText(const void* field, size_t chars)
{
    std::u16string text(chars, u'\0');
    std::memcpy(text.data(), field, chars * sizeof(WCHAR));
    text.resize(wstr::LengthBounded(text.data(), chars));
    return text;
}

TEST(DeviceHeaderFooters, RegisteredEntriesAreConvertedAndOthersLeftAbsent)
{
    auto list = std::make_unique<DeviceHeaderFooterList>();
    for (const FormatCase& c : kFormats) {
        std::memset(list.get(), 0, sizeof *list);
        list->count = 3;
        for (int i = 0; i < 3; ++i) {
            DeviceHeaderFooterEntry& e = list->entries[i];
            Put(e.registered, i == 1 ? "Off" : "On");
            Put(e.name, i == 0 ? "B\xC3\xBCro" : "Second");
            Put(e.dateFormat, c.date);
            Put(e.timeFormat, c.time);
            Put(e.header, "Head");
            Put(e.headerSwitches[2], "On");
            Put(e.footerSwitches[0], "on");
        }
        DeviceHeaderFooterSetting table[kMaxDeviceHeaderFooters] = {};
        table[1].present = 1;
        EXPECT_TRUE(Prn_ConvertDeviceHeaderFooters(list.get(), table));
        EXPECT_EQ(int{table[0].present}, 1);
        EXPECT_EQ(int{table[1].present}, 0);
        EXPECT_EQ(int{table[2].present}, 1);
        EXPECT_EQ(PackedText(table[0].name, sizeof table[0].name / sizeof(WCHAR)), u"B\u00FCro");
        EXPECT_EQ(int{table[0].dateFormat}, c.dateFormat) << c.date;
        EXPECT_EQ(int{table[0].timeFormat}, c.timeFormat) << c.time;
        EXPECT_EQ(PackedText(table[2].header, sizeof table[2].header / sizeof(WCHAR)), u"Head");
        EXPECT_EQ(int{table[2].headerSwitches[2]}, 1);
        EXPECT_EQ(int{table[2].headerSwitches[0]}, 0);
        EXPECT_EQ(int{table[2].footerSwitches[0]}, 0);  // "on" is not "On"
    }
    // A count beyond twenty converts twenty; none or a negative one offers no presets.
    list->count = 300;
    DeviceHeaderFooterSetting table[kMaxDeviceHeaderFooters] = {};
    EXPECT_TRUE(Prn_ConvertDeviceHeaderFooters(list.get(), table));
    for (SHORT count : {0, -4}) {
        list->count = count;
        EXPECT_FALSE(Prn_ConvertDeviceHeaderFooters(list.get(), table));
    }
}

}  // namespace
}  // namespace proc_test
