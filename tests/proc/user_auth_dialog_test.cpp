// The user authentication dialog (2171) opened from the Basics page on the sheet's settings and at
// print time through its export, and its server dialog (2178), against the QELMAR_O stand-in
// beside QELMAR_U: the kinds the device reports deciding what is enabled, what OK stores, what
// Cancel restores, the servers the device names, "AuthType" and the Verify message.
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "auth/auth_settings.h"
#include "auth/dvcx_messages.h"
#include "auth/secure_print_dialog.h"
#include "auth/user_auth_dialog.h"
#include "key_file.h"
#include "key_store.h"
#include "page_fixture.h"
#include "docpages/page_basics.h"
#include "password.h"
#include "sheet_context.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace {

namespace fs = std::filesystem;
using cst_test::Sheet;

constexpr int kAuthButton = 2170;
constexpr int kPublicUser = 1871, kRecordedUser = 1872, kUserName = 1874, kUserPassword = 2028;
constexpr int kDepartmentName = 1870, kDepartmentPassword = 2029, kServerButton = 2174, kVerify = 2177;
constexpr int kServerCombo = 2180;

std::u16string Text(HWND dialog, int id)
{
    WCHAR buffer[128] = {};
    GetDlgItemTextW(dialog, id, buffer, 128);
    return buffer;
}
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }
bool Shown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != 0; }

std::string Decrypted(const BYTE* stored, size_t capacity, SHORT length)
{
    char buffer[82] = {};
    std::memcpy(buffer, stored, capacity);
    const uint32_t n =
        Auth_DecryptPassword(nullptr, buffer, static_cast<uint32_t>(length), static_cast<int32_t>(capacity));
    return std::string(buffer, std::min<uint32_t>(n, 81));
}

template <size_t N>
void Put(WCHAR (&field)[N], const char16_t* text)
{
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text, std::char_traits<char16_t>::length(text) * 2);
}

class UserAuthDialogTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        scenario_ = (fs::path(sandbox_) / "scenario.txt").string();
        setenv("QELMAR_O_SCENARIO", scenario_.c_str(), 1);
        Install(proc_test::DriverFolder{});
        fs::copy_file(fs::path(QELMAR_O_STAND_IN_DIR) / "qelmar_o_all" / "QELMAR_O.DLL",
                      fs::path(sandbox_) / "drive_c" / folderName_ / "QELMAR_O.DLL",
                      fs::copy_options::overwrite_existing);
        // The key file the installation keeps beside the libraries, which the loaded library's
        // Verify login reads.
        fs::copy_file(fs::path(testing_support::DriverDirectory()) / "QELMAR_K.DAT",
                      fs::path(sandbox_) / "drive_c" / folderName_ / "QELMAR_K.DAT",
                      fs::copy_options::overwrite_existing);
        const std::u16string keyFile = std::u16string(platform::kPrinterDriverDirectory) + u"\\" + kCipherKeyFileName;
        ASSERT_TRUE(Auth_UseCipherKeyFile(keyFile.c_str()));
        UiEncryptionItem item{};
        std::strcpy(item.name, "Encryption");
        std::strcpy(item.value, "AES");
        Auth_ReadUiEncryption(&item, 1);
        printer_ = Open();
        kept_ = *g_modelRecord;
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            return IDOK;
        });
    }
    void TearDown() override
    {
        std::memcpy(static_cast<void*>(g_modelRecord), &kept_, sizeof kept_);
        platform::SetModalScript({});
        platform::SetMessageBoxScript({});
        unsetenv("QELMAR_O_SCENARIO");
        Auth_ForgetCipherKeys();
        PageTest::TearDown();
    }
    void Scenario(const std::string& text) { std::ofstream(scenario_) << text; }
    Sheet& NewSheet()
    {
        Sheet& sheet = sheets_.emplace_back();
        std::memcpy(sheet.bytes.data() + sheet_context::kPrinter, &printer_, sizeof printer_);
        sheet.devOption().AutoAcquisition = 1;
        sheet.devOption().CustomAcquisition = 0;
        // The sheet holds its authentication values already (as after its first page started):
        // the pages show the values each case puts in the sheet.
        const LONG loaded = 1;
        std::memcpy(sheet.workArea() + sheet_context::kWorkAreaAuthValuesLoaded, &loaded, sizeof loaded);
        return sheet;
    }
    void Select(DevOption& devices, const char* option, const char* value)
    {
        const DeviceOptionEntry* entry = Mdl_FindItemByKey(g_deviceOptionTable, option);
        ASSERT_NE(entry, nullptr) << option;
        for (LONG i = 0; entry->values[i].key[0] != '\0'; ++i)
            if (std::strcmp(entry->values[i].key, value) == 0) devices.Option[entry->id] = i;
    }
    void Store(BYTE* stored, size_t capacity, SHORT* length, const char* password)
    {
        char buffer[82] = {};
        std::strncpy(buffer, password, 80);
        const int32_t n = Auth_EncryptPassword(nullptr, buffer, static_cast<uint32_t>(capacity));
        ASSERT_GT(n, 0);
        std::memcpy(stored, buffer, capacity);
        *length = static_cast<SHORT>(n);
    }
    // The dialogs opened while `open` runs: `acts[i]` sees the i-th (depth-first) and answers
    // true when it closed it; a dialog left open is cancelled.
    void Run(const std::function<void()>& open, std::vector<std::function<void(HWND)>> acts)
    {
        size_t next = 0;
        platform::SetModalScript([&](HWND dialog, int) {
            if (next >= acts.size()) return false;
            acts[next++](dialog);
            return true;
        });
        open();
        platform::SetModalScript({});
    }
    void Click(HWND dialog, int id) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    int Popup(OEMDEV& oem, DevOption& devices)
    {
        HANDLE printer = printer_;
        PrintDialogRecord record{&oem, &devices, &printer};
        return Popup_UserAuthenticDlg(&record);
    }

    std::string scenario_;
    HANDLE printer_ = nullptr;
    std::deque<Sheet> sheets_;
    std::vector<platform::MessageBoxRecord> boxes_;
    ModelRecord kept_{};
};

TEST_F(UserAuthDialogTest, TheDeviceKindsDecideWhatIsEnabled)
{
    struct Case {
        const char* what;
        const char* device;  // scenario
        LONG publicUsers;
        BYTE storedType;
        bool radiosShown, userTypeRecorded, nameOn, departmentOn, serverOn;
        BYTE authType;  // "AuthType" written
    } cases[] = {
        {"device authentication, no account track", "auth = Device\naccount = None\n", 1, 1, true, true, true, false,
         false, 3},
        {"a model without public users", "auth = Device\naccount = None\n", 0, 0, false, true, true, false, false, 3},
        {"a public user", "auth = Server\naccount = None\n", 1, 0, true, false, false, false, true, 2},
        {"Password account track with user authentication", "auth = Device\naccount = Password\n", 1, 1, true, true,
         true, false, false, 3},
        {"Password account track alone", "auth = None\naccount = Password\n", 1, 1, true, true, false, true, false, 1},
        {"middle server", "auth = MiddleServer\naccount = AccountPassword\n", 1, 1, true, true, true, true, true, 0},
    };
    for (const Case& c : cases) {
        Scenario(std::string("[*]\n") + c.device);
        g_modelRecord->PublicUserAuthentication = c.publicUsers;
        // Where the model has middle-server login, the Basics button opens the middle server's
        // login form for such a device; dialog 2171 meets one on a model without it.
        g_modelRecord->InterimAuthenticSetting =
            std::strstr(c.device, "MiddleServer") ? 0 : kept_.InterimAuthenticSetting;
        Sheet& sheet = NewSheet();
        sheet.oem().bNamedUser = c.storedType;
        HWND page = OpenPage(200, Prc_DocPaper1Proc, sheet);
        ASSERT_NE(page, nullptr);
        bool radios = false, recorded = false, name = false, department = false, server = false;
        Run([&] { Click(page, kAuthButton); }, {[&](HWND d) {
                radios = Shown(d, kPublicUser) && Shown(d, kRecordedUser);
                recorded = IsDlgButtonChecked(d, kRecordedUser) == BST_CHECKED;
                name = Enabled(d, kUserName) && Enabled(d, kUserPassword);
                department = Enabled(d, kDepartmentName) && Enabled(d, kDepartmentPassword);
                server = Enabled(d, kServerButton);
                EXPECT_TRUE(Enabled(d, kVerify)) << c.what;
                Click(d, IDCANCEL);
            }});
        EXPECT_EQ(radios, c.radiosShown) << c.what;
        EXPECT_EQ(recorded, c.userTypeRecorded) << c.what;
        EXPECT_EQ(name, c.nameOn) << c.what;
        EXPECT_EQ(department, c.departmentOn) << c.what;
        EXPECT_EQ(server, c.serverOn) << c.what;
        BYTE authType = 0xFF;
        EXPECT_TRUE(Auth_ReadAuthType(printer_, &authType)) << c.what;
        EXPECT_EQ(authType, c.authType) << c.what;
        Close();
    }
}

TEST_F(UserAuthDialogTest, OkStoresEncryptedPasswordsAndCancelRestores)
{
    Scenario("[*]\nauth = Device\naccount = AccountPassword\n");
    struct Case {
        const char* what;
        bool printTime;
        int finish;
    } cases[] = {
        {"page mode, OK", false, IDOK},
        {"page mode, Cancel", false, IDCANCEL},
        {"print time, OK", true, IDOK},
        {"print time, Cancel", true, IDCANCEL},
    };
    for (const Case& c : cases) {
        Sheet& sheet = NewSheet();
        OEMDEV& oem = sheet.oem();
        oem.bNamedUser = 1;
        Put(oem.szUserName, u"anna");
        Put(oem.szDepartmentName, u"sales");
        Store(oem.abUserPass, sizeof oem.abUserPass, &oem.nUserPassLen, "OldUser1");
        Store(oem.abDepartmentPass, sizeof oem.abDepartmentPass, &oem.nDepartmentPassLen, "1111");
        // The settings as the dialog finds them (the page's start keeps the watermark record in
        // step with the sheet's lists).
        OEMDEV before = oem;
        std::u16string shownUser, shownDepartment;
        bool styled = false;
        const auto act = [&](HWND d) {
            before = oem;
            shownUser = Text(d, kUserPassword);
            shownDepartment = Text(d, kDepartmentPassword);
            styled = (GetWindowLongW(GetDlgItem(d, kUserPassword), GWL_STYLE) & ES_PASSWORD) &&
                     (GetWindowLongW(GetDlgItem(d, kDepartmentPassword), GWL_STYLE) & ES_PASSWORD);
            SetDlgItemTextW(d, kUserName, u"bert");
            SetDlgItemTextW(d, kUserPassword, u"NewUser2");
            SetDlgItemTextW(d, kDepartmentName, u"dev");
            SetDlgItemTextW(d, kDepartmentPassword, u"2222");
            Click(d, c.finish);
        };
        int result = 0;
        if (c.printTime) {
            Run([&] { result = Popup(oem, sheet.devOption()); }, {act});
            EXPECT_EQ(result, c.finish == IDOK ? 1 : 2) << c.what;
        } else {
            HWND page = OpenPage(200, Prc_DocPaper1Proc, sheet);
            ASSERT_NE(page, nullptr);
            Run([&] { Click(page, kAuthButton); }, {act});
            Close();
        }
        EXPECT_TRUE(styled) << c.what;
        // In page mode a stored password is stood for by one placeholder, whatever its length (8 and 4
        // characters here), never by its text; at print time the fields start empty.
        if (c.printTime) {
            EXPECT_EQ(shownUser, u"") << c.what;
            EXPECT_EQ(shownDepartment, u"") << c.what;
        } else {
            EXPECT_FALSE(shownUser.empty()) << c.what;
            EXPECT_EQ(shownUser, shownDepartment) << c.what;
            EXPECT_EQ(shownUser.find(u"OldUser1"), std::u16string::npos) << c.what;
        }
        if (c.finish == IDCANCEL) {
            EXPECT_EQ(std::memcmp(&oem, &before, sizeof oem), 0) << c.what;
            continue;
        }
        EXPECT_EQ(std::u16string(oem.szUserName), u"bert") << c.what;
        EXPECT_EQ(std::u16string(oem.szDepartmentName), u"dev") << c.what;
        EXPECT_EQ(Decrypted(oem.abUserPass, sizeof oem.abUserPass, oem.nUserPassLen), "NewUser2") << c.what;
        EXPECT_EQ(Decrypted(oem.abDepartmentPass, sizeof oem.abDepartmentPass, oem.nDepartmentPassLen), "2222")
            << c.what;
    }
}

// The printer holds a job of a registered user, and of a department, for its password, and the
// print refuses one stored without it: OK refuses it as well, with the message that the password is
// empty and what it takes, the focus on the empty password, and stores nothing. A public user needs no password.
TEST_F(UserAuthDialogTest, OkRefusesARegisteredUserOrADepartmentWithoutAPassword)
{
    Scenario("[*]\nauth = Device\naccount = AccountPassword\n");
    const struct {
        const char* what;
        BYTE namedUser;  // the user type: 1 a registered user, 0 a public user
        const char16_t* userPassword;
        const char16_t* departmentPassword;
        int refusedAt;  // the password field refused; 0: accepted
    } cases[] = {
        {"registered user without a password", 1, u"", u"2222", kUserPassword},
        {"department without a password", 1, u"User2", u"", kDepartmentPassword},
        {"both passwords given", 1, u"User2", u"2222", 0},
        {"public user without a password", 0, u"", u"2222", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet& sheet = NewSheet();
        OEMDEV& oem = sheet.oem();
        oem.bNamedUser = c.namedUser;
        OEMDEV before = oem;
        boxes_.clear();
        bool stayed = false;
        int focused = 0;
        HWND page = OpenPage(200, Prc_DocPaper1Proc, sheet);
        ASSERT_NE(page, nullptr);
        Run([&] { Click(page, kAuthButton); }, {[&](HWND d) {
                before = oem;  // the settings as the dialog found them
                SetDlgItemTextW(d, kUserName, u"anna");
                SetDlgItemTextW(d, kUserPassword, c.userPassword);
                SetDlgItemTextW(d, kDepartmentName, u"sales");
                SetDlgItemTextW(d, kDepartmentPassword, c.departmentPassword);
                Click(d, IDOK);
                stayed = IsWindow(d) && IsWindowVisible(d);
                focused = GetDlgCtrlID(GetFocus());
                if (stayed) Click(d, IDCANCEL);
            }});
        Close();
        EXPECT_EQ(stayed, c.refusedAt != 0);
        if (!c.refusedAt) {
            EXPECT_TRUE(boxes_.empty());
            EXPECT_EQ(std::u16string(oem.szUserName), u"anna");
            continue;
        }
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_NE(boxes_[0].text.find(u"No password has been entered."), std::u16string::npos)
            << wstr::ToUtf8(boxes_[0].text);
        EXPECT_EQ(focused, c.refusedAt);
        EXPECT_EQ(std::memcmp(&oem, &before, sizeof oem), 0) << "nothing stored";
    }
}

TEST_F(UserAuthDialogTest, ServersTheDeviceNamesAreMarkedForThatDeviceOnly)
{
    struct Case {
        const char* what;
        const char* servers;
        std::vector<std::u16string> firstSix;
    } cases[] = {
        {"servers 2 and 5",
         "servers = 2:Alpha;5:Beta\n",
         {u"Server 1", u"*Alpha", u"Server 3", u"Server 4", u"*Beta", u"Server 6"}},
        {"another device naming none",
         "",
         {u"Server 1", u"Server 2", u"Server 3", u"Server 4", u"Server 5", u"Server 6"}},
        {"a count beyond the table",
         "server_count = 30\nservers = 1:One;20:Twenty\n",
         {u"*One", u"Server 2", u"Server 3", u"Server 4", u"Server 5", u"Server 6"}},
    };
    for (const Case& c : cases) {
        Scenario(std::string("[*]\nauth = Server\naccount = None\n") + c.servers);
        Sheet& sheet = NewSheet();
        sheet.oem().nServerSetting = 5;
        HWND page = OpenPage(200, Prc_DocPaper1Proc, sheet);
        ASSERT_NE(page, nullptr);
        std::vector<std::u16string> items;
        std::u16string selected;
        Run([&] { Click(page, kAuthButton); },
            {[&](HWND d) { Click(d, kServerButton); },
             [&](HWND d) {
                 HWND combo = GetDlgItem(d, kServerCombo);
                 const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
                 for (LRESULT i = 0; i < count && i < 6; ++i) {
                     WCHAR text[64] = {};
                     SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
                     items.push_back(text);
                 }
                 WCHAR text[64] = {};
                 SendMessageW(combo, CB_GETLBTEXT, SendMessageW(combo, CB_GETCURSEL, 0, 0),
                              reinterpret_cast<LPARAM>(text));
                 selected = text;
                 SendMessageW(combo, CB_SETCURSEL, 0, 0);
                 Click(d, IDOK);
             },
             [&](HWND d) { Click(d, IDOK); }});
        EXPECT_EQ(items, c.firstSix) << c.what;
        EXPECT_EQ(selected, c.firstSix[4]) << c.what;  // server 5, as stored
        EXPECT_EQ(sheet.oem().nServerSetting, 1) << c.what;
        Close();
    }
}

// At print time the user and department password fields start empty, but the server dialog stands
// for the stored expense-code password as in page mode: its OK stores the field, so that a job's
// expense-code password is kept unless the user types another.
TEST_F(UserAuthDialogTest, TheServerDialogKeepsTheExpenseCodePasswordAtPrintTime)
{
    Scenario("[*]\nauth = Server\naccount = None\n");
    for (bool printTime : {false, true}) {
        Sheet& sheet = NewSheet();
        OEMDEV& oem = sheet.oem();
        oem.bNamedUser = 0;
        Store(oem.abExpenseCodePass, sizeof oem.abExpenseCodePass, &oem.nExpenseCodePassLen, "8642");
        std::u16string shown = u"-";
        const std::vector<std::function<void(HWND)>> acts = {[&](HWND d) {
                                                                 Click(d, kServerButton);
                                                                 Click(d, IDOK);
                                                             },
                                                             [&](HWND d) {
                                                                 shown = Text(d, 2186);
                                                                 Click(d, IDOK);
                                                             }};
        if (printTime) {
            int result = 0;
            Run([&] { result = Popup(oem, sheet.devOption()); }, acts);
            EXPECT_EQ(result, 1);
        } else {
            HWND page = OpenPage(200, Prc_DocPaper1Proc, sheet);
            ASSERT_NE(page, nullptr);
            Run([&] { Click(page, kAuthButton); }, acts);
            Close();
        }
        EXPECT_FALSE(shown.empty()) << "print time " << printTime;
        EXPECT_EQ(shown.find(u"8642"), std::u16string::npos) << "print time " << printTime;
        EXPECT_EQ(Decrypted(oem.abExpenseCodePass, sizeof oem.abExpenseCodePass, oem.nExpenseCodePassLen), "8642")
            << "print time " << printTime;
    }
}

TEST_F(UserAuthDialogTest, VerifyShowsTheMessageOfTheLogin)
{
    struct Case {
        const char* what;
        const char* scenario;
        bool success;
    } cases[] = {
        {"accepted", "accounts = bert:NewUser2\n", true},
        {"refused", "accounts = bert:Other\nrefused_error = AuthIllegalPassword\n", false},
    };
    for (const Case& c : cases) {
        Scenario(std::string("[*]\nauth = Device\naccount = None\n") + c.scenario);
        Sheet& sheet = NewSheet();
        sheet.oem().bNamedUser = 1;
        HWND page = OpenPage(200, Prc_DocPaper1Proc, sheet);
        ASSERT_NE(page, nullptr);
        boxes_.clear();
        Run([&] { Click(page, kAuthButton); }, {[&](HWND d) {
                SetDlgItemTextW(d, kUserName, u"bert");
                SetDlgItemTextW(d, kUserPassword, u"NewUser2");
                Click(d, kVerify);
                Click(d, IDCANCEL);
            }});
        ASSERT_EQ(boxes_.size(), 1u) << c.what;
        EXPECT_NE(boxes_[0].type & MB_ICONINFORMATION, 0u) << c.what;
        const std::u16string expected =
            Dvcx_GetResultMessage(c.success ? 0 : 1, c.success ? "" : "AuthIllegalPassword");
        EXPECT_FALSE(boxes_[0].text.empty()) << c.what;
        if (c.success) {
            EXPECT_EQ(boxes_[0].text, expected) << c.what;
        }
        Close();
    }
}

}  // namespace
