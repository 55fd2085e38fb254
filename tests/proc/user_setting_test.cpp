// The User Setting dialogs: template 132 opened from the Basics page's User Setting button on the
// sheet's working settings, and template 199 shown at print time through the export the printer
// interface binds, on the job's own settings. What each stores (the ID, the encrypted password,
// the box fields), what each shows, and what Cancel leaves behind.
#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "auth/secure_print_dialog.h"
#include "key_store.h"
#include "page_fixture.h"
#include "docpages/page_basics.h"
#include "printer_facts.h"
#include "ui/ui_edit_rules.h"
#include "password.h"
#include "win/platform_control.h"
#include "win/ui_control.h"
#include "win/wstr.h"

INT_PTR CALLBACK Prc_DocPaper1Proc(HWND, UINT, WPARAM, LPARAM);

namespace {

using cst_test::Sheet;

constexpr int kSecureId = 1424, kSecurePassword = 2027, kBoxFileName = 1421, kBoxNumber = 1419;
constexpr int kBoxGroup = 1415, kDefault = 1032, kUserSettingButton = 1285;

std::u16string Text(HWND dialog, int id)
{
    WCHAR buffer[128] = {};
    GetDlgItemTextW(dialog, id, buffer, 128);
    return buffer;
}
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }

std::string Decrypted(const BYTE* stored, size_t capacity, SHORT length)
{
    char buffer[82] = {};
    std::memcpy(buffer, stored, capacity);
    const uint32_t n =
        Auth_DecryptPassword(nullptr, buffer, static_cast<uint32_t>(length), static_cast<int32_t>(capacity));
    return std::string(buffer, std::min<uint32_t>(n, 81));
}
bool HoldsText(const void* data, size_t size, const std::string& text)
{
    const auto* bytes = static_cast<const BYTE*>(data);
    const std::u16string wide(text.begin(), text.end());
    const auto* w = reinterpret_cast<const BYTE*>(wide.data());
    return std::search(bytes, bytes + size, text.begin(), text.end()) != bytes + size ||
           std::search(bytes, bytes + size, w, w + wide.size() * 2) != bytes + size;
}

// The model switches a test changes, put back after it.
struct ModelSwitches {
    LONG boxSave, popup, hard, emf, fix;
    static ModelSwitches Take()
    {
        return {g_modelRecord->BoxSave, g_modelRecord->PopupUserSettingDlg, g_modelRecord->HardSecurityMode,
                g_modelRecord->EMFSpool, g_modelRecord->FixSecurePrint};
    }
    void Put() const
    {
        g_modelRecord->BoxSave = boxSave;
        g_modelRecord->PopupUserSettingDlg = popup;
        g_modelRecord->HardSecurityMode = hard;
        g_modelRecord->EMFSpool = emf;
        g_modelRecord->FixSecurePrint = fix;
    }
};

class UserSettingTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        Install(proc_test::DriverFolder{});
        std::filesystem::copy_file(std::filesystem::path(testing_support::DriverDirectory()) / "QELMAR_K.DAT",
                                   std::filesystem::path(sandbox_) / "drive_c" / folderName_ / "QELMAR_K.DAT",
                                   std::filesystem::copy_options::overwrite_existing);
        const std::string path = "C:\\" + folderName_ + "\\QELMAR_K.DAT";
        ASSERT_TRUE(Auth_UseCipherKeyFile(std::u16string(path.begin(), path.end()).c_str()));
        switches_ = ModelSwitches::Take();
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            return IDOK;
        });
    }
    void TearDown() override
    {
        switches_.Put();
        platform::SetMessageBoxScript({});
        platform::SetModalScript({});
        platform::SetSystemVersion({});
        Auth_ForgetCipherKeys();
        PageTest::TearDown();
    }
    Sheet& NewSheet() { return sheets_.emplace_back(); }
    HWND OpenBasics(Sheet& sheet) { return OpenPage(200, Prc_DocPaper1Proc, sheet); }
    // Runs the modal dialog that `open` shows: `act` sees it, then `finish` is pressed; a dialog
    // still open after that is cancelled. Answers whether the finish ended it.
    bool Run(const std::function<void()>& open, const std::function<void(HWND)>& act, int finish)
    {
        int idles = 0;
        HWND shown = nullptr;
        platform::SetModalScript([&](HWND dialog, int) {
            if (idles++ > 0) return false;
            shown = dialog;
            act(dialog);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(finish, BN_CLICKED), 0);
            return true;
        });
        open();
        platform::SetModalScript({});
        return shown != nullptr && idles == 1;
    }
    void Store(OEMDEV& oem, const char* password)
    {
        char buffer[73] = {};
        std::strncpy(buffer, password, 72);
        const int32_t n = Auth_EncryptPassword(nullptr, buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        std::memcpy(oem.abSecurePrintPass, buffer, sizeof oem.abSecurePrintPass);
        oem.nSecurePrintPassLen = static_cast<SHORT>(n);
    }
    int Popup(OEMDEV& oem, DevOption& devices)
    {
        HANDLE printer = nullptr;
        PrintDialogRecord record{&oem, &devices, &printer};
        return Popup_UserSettingSecurityDlg(&record);
    }

    std::deque<Sheet> sheets_;
    std::vector<platform::MessageBoxRecord> boxes_;
    ModelSwitches switches_{};
};

// ---- Template 132 from the Basics page ----

TEST_F(UserSettingTest, OkStoresWhatTheOutputMethodNeedsAndCancelRestores)
{
    struct Case {
        const char* what;
        BYTE method;
        LONG boxSave;
        int finish;
        // expected afterwards
        const char16_t* id;
        const char* password;  // decrypted; "" for no password
        const char16_t* boxFile;
        const char16_t* boxNumber;
    } cases[] = {
        {"secure print", 3, 1, IDOK, u"1234", "90210777", u"", u""},
        {"secure print cancelled", 3, 1, IDCANCEL, u"", "", u"", u""},
        {"box save: the secure fields are not stored", 7, 1, IDOK, u"", "", u"Report", u"42"},
        {"box save and print", 8, 1, IDOK, u"", "", u"Report", u"42"},
        {"normal print stores what was typed", 0, 1, IDOK, u"1234", "90210777", u"Report", u"42"},
        {"a model without box save stores no box field", 0, 0, IDOK, u"1234", "90210777", u"", u""},
    };
    for (const Case& c : cases) {
        g_modelRecord->BoxSave = c.boxSave;
        Sheet& sheet = NewSheet();
        sheet.oem().nOutputMethod = c.method;
        const OEMDEV before = sheet.oem();
        HWND page = OpenBasics(sheet);
        ASSERT_NE(page, nullptr) << c.what;
        ASSERT_TRUE(Run([&] { Command(page, kUserSettingButton, BN_CLICKED); },
                        [&](HWND d) {
                            SetDlgItemTextW(d, kSecureId, u"1234");
                            SetDlgItemTextW(d, kSecurePassword, u"90210777");
                            SetDlgItemTextW(d, kBoxFileName, u"Report");
                            SetDlgItemTextW(d, kBoxNumber, u"42");
                        },
                        c.finish))
            << c.what;
        const OEMDEV& s = sheet.oem();
        EXPECT_EQ(std::u16string(s.szSecurePrintId), c.id) << c.what;
        EXPECT_EQ(Decrypted(s.abSecurePrintPass, sizeof s.abSecurePrintPass, s.nSecurePrintPassLen), c.password)
            << c.what;
        EXPECT_EQ(std::u16string(s.szBoxFileName), c.boxFile) << c.what;
        EXPECT_EQ(std::u16string(s.szBoxNumber), c.boxNumber) << c.what;
        EXPECT_FALSE(HoldsText(sheet.block.get(), sizeof(DModeBlock), "90210777")) << c.what;
        if (c.finish == IDCANCEL) {
            EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0) << c.what;
        }
        Close();
    }
}

TEST_F(UserSettingTest, FieldsEnabledFollowTheMethodAndTheSwitches)
{
    struct Case {
        const char* what;
        BYTE method;
        LONG boxSave, popupModel, popupFlag, hardModel, hardFlag;
        bool idOn, passwordOn, boxOn, boxShown;
    } cases[] = {
        {"secure print", 3, 1, 0, 0, 0, 0, true, true, false, true},
        {"box save", 7, 1, 0, 0, 0, 0, false, false, true, true},
        {"print-time password", 3, 1, 1, 1, 0, 0, true, false, false, true},
        {"print-time flag without the model switch", 3, 1, 0, 1, 0, 0, true, true, false, true},
        {"hardening on", 3, 1, 0, 0, 1, 1, true, false, false, true},
        {"hardening offered and off", 3, 1, 0, 0, 1, 0, true, true, false, true},
        {"no box save", 0, 0, 0, 0, 0, 0, true, true, false, false},
    };
    for (const Case& c : cases) {
        g_modelRecord->BoxSave = c.boxSave;
        g_modelRecord->PopupUserSettingDlg = c.popupModel;
        g_modelRecord->HardSecurityMode = c.hardModel;
        Sheet& sheet = NewSheet();
        sheet.oem().nOutputMethod = c.method;
        sheet.devOption().PopupUserSettingDlg = static_cast<SHORT>(c.popupFlag);
        sheet.devOption().HardSecurityMode = static_cast<SHORT>(c.hardFlag);
        Store(sheet.oem(), "11112222");
        HWND page = OpenBasics(sheet);
        ASSERT_NE(page, nullptr) << c.what;
        bool idOn = false, passwordOn = false, boxOn = false, boxShown = false;
        std::u16string password;
        Run([&] { Command(page, kUserSettingButton, BN_CLICKED); },
            [&](HWND d) {
                idOn = Enabled(d, kSecureId);
                passwordOn = Enabled(d, kSecurePassword);
                boxOn = Enabled(d, kBoxFileName) && Enabled(d, kBoxNumber);
                boxShown = IsWindowVisible(GetDlgItem(d, kBoxGroup)) != 0;
                password = Text(d, kSecurePassword);
                EXPECT_NE(GetWindowLongW(GetDlgItem(d, kSecurePassword), GWL_STYLE) & ES_PASSWORD, 0);
            },
            IDCANCEL);
        EXPECT_EQ(idOn, c.idOn) << c.what;
        EXPECT_EQ(passwordOn, c.passwordOn) << c.what;
        EXPECT_EQ(boxOn, c.boxOn) << c.what;
        EXPECT_EQ(boxShown, c.boxShown) << c.what;
        // A stored password is stood for by a placeholder, never shown, except when it is asked at
        // print time: then the field is empty.
        if (c.popupModel && c.popupFlag) {
            EXPECT_EQ(password, u"") << c.what;
        } else {
            EXPECT_FALSE(password.empty()) << c.what;
            EXPECT_EQ(password.find(u"11112222"), std::u16string::npos) << c.what;
        }
        Close();
    }
}

TEST_F(UserSettingTest, WithoutBoxSaveTheDialogClosesUpOverTheBoxGroup)
{
    RECT frame[2]{}, ok[2]{}, group{};
    for (int boxSave : {1, 0}) {
        g_modelRecord->BoxSave = boxSave;
        Sheet& sheet = NewSheet();
        HWND page = OpenBasics(sheet);
        ASSERT_NE(page, nullptr);
        Run([&] { Command(page, kUserSettingButton, BN_CLICKED); },
            [&](HWND d) {
                GetWindowRect(d, &frame[boxSave]);
                GetWindowRect(GetDlgItem(d, IDOK), &ok[boxSave]);
                if (boxSave) GetWindowRect(GetDlgItem(d, kBoxGroup), &group);
            },
            IDCANCEL);
        Close();
    }
    const LONG height = group.bottom - group.top;
    ASSERT_GT(height, 0);
    EXPECT_EQ((frame[1].bottom - frame[1].top) - (frame[0].bottom - frame[0].top), height);
    EXPECT_EQ((ok[1].top - frame[1].top) - (ok[0].top - frame[0].top), height);
}

// Each range label says the most its field takes, as the field's rule in the description data
// limits it: the secure-print ID 1 to 8 digits, its password 4 to 8 digits (the label says digits),
// the box number up to 5.
TEST_F(UserSettingTest, RangeLabelsSayWhatTheFieldsTake)
{
    struct Case {
        int edit, label;
        LRESULT limit;
        const char16_t* shown;
    } cases[] = {
        {kSecureId, 1395, 8, u"(up to 8)"},
        {kSecurePassword, 1422, 8, u"(4 to 8 digits)"},
        {kBoxNumber, 1397, 5, u"(up to 5)"},
    };
    g_modelRecord->BoxSave = 1;
    Sheet& sheet = NewSheet();
    HWND page = OpenBasics(sheet);
    ASSERT_NE(page, nullptr);
    Run([&] { Command(page, kUserSettingButton, BN_CLICKED); },
        [&](HWND d) {
            for (const Case& c : cases) {
                EXPECT_EQ(SendDlgItemMessageW(d, c.edit, EM_GETLIMITTEXT, 0, 0), c.limit) << c.edit;
                EXPECT_EQ(Text(d, c.label), c.shown) << c.edit;
            }
        },
        IDCANCEL);
    Close();
}

TEST_F(UserSettingTest, PasswordsThatCannotBeStoredKeepTheDialogOpen)
{
    // A cleared password is stored as no password, with no cipher bytes left behind; a typed one
    // that has no form in the stored code page is refused, never stored as no password.
    struct Case {
        const char* what;
        const char16_t* typed;
        bool closes;
        SHORT length;  // -1: the stored password as it was
    } cases[] = {
        {"cleared", u"", true, 0},
        {"not in the stored code page", u"Pass\u4e00\u4e01", false, -1},
    };
    g_modelRecord->BoxSave = 1;
    for (const Case& c : cases) {
        Sheet& sheet = NewSheet();
        sheet.oem().nOutputMethod = 0;
        Store(sheet.oem(), "11112222");
        const OEMDEV before = sheet.oem();
        HWND page = OpenBasics(sheet);
        ASSERT_NE(page, nullptr);
        boxes_.clear();
        // A rule that lets any character through, as a model's data may have it.
        EditRule* rule = Ui_FindEditRule(kSecurePassword);
        ASSERT_NE(rule, nullptr);
        EditRule kept = *rule;
        for (EditRuleBlock& block : rule->blocks) block.kind = 0;
        const bool closed = Run([&] { Command(page, kUserSettingButton, BN_CLICKED); },
                                [&](HWND d) { SetDlgItemTextW(d, kSecurePassword, c.typed); }, IDOK);
        *rule = kept;
        EXPECT_EQ(closed, c.closes) << c.what;
        EXPECT_EQ(boxes_.empty(), c.closes) << c.what;
        const OEMDEV& s = sheet.oem();
        if (c.length == 0) {
            EXPECT_EQ(s.nSecurePrintPassLen, 0) << c.what;
            EXPECT_TRUE(std::all_of(std::begin(s.abSecurePrintPass), std::end(s.abSecurePrintPass), [](BYTE b) {
                return b == 0;
            })) << c.what;
        } else {
            // Refused, then cancelled: the stored password is the one from before.
            EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0) << c.what;
        }
        Close();
    }
}

// ---- Template 199 at print time ----

TEST_F(UserSettingTest, SecurePrintIdIsNeededOnlyWhenNothingElseAsksForIt)
{
    struct Case {
        const char* what;
        LONG popupModel;
        SHORT popupFlag;
        BYTE method;
        const char16_t* id;
        LONG fixMode;  // the model's "FixSecurePrint" mode
        SHORT fixFlag;
        BOOL needed;
    } cases[] = {
        {"secure print without an ID", 1, 0, 3, u"", 0, 0, TRUE},
        {"a model without the print-time dialog", 0, 0, 3, u"", 0, 0, FALSE},
        {"the printer shows the dialog itself", 1, 1, 3, u"", 0, 0, FALSE},
        {"an ID already set", 1, 0, 3, u"77", 0, 0, FALSE},
        {"normal print", 1, 0, 0, u"", 0, 0, FALSE},
        {"secure print forced by the device options", 1, 0, 0, u"", 1, 1, TRUE},
    };
    for (const Case& c : cases) {
        g_modelRecord->PopupUserSettingDlg = c.popupModel;
        g_modelRecord->FixSecurePrint = c.fixMode;
        DevOption devices = *Mdl_DefaultDevOption();
        devices.PopupUserSettingDlg = c.popupFlag;
        devices.FixSecurePrint = c.fixFlag;
        OEMDEV oem = Mdl_DefaultOEMDev();
        oem.nOutputMethod = c.method;
        std::memset(oem.szSecurePrintId, 0, sizeof oem.szSecurePrintId);
        std::copy_n(c.id, std::char_traits<char16_t>::length(c.id), oem.szSecurePrintId);
        EXPECT_EQ(Auth_NeedSecurePrintId(nullptr, &devices, &oem), c.needed) << c.what;
    }
}

TEST_F(UserSettingTest, PrintTimeDialogAsksThePasswordAgainAndStoresItEncrypted)
{
    struct Case {
        const char* what;
        LONG hardModel;
        SHORT hardFlag;
        int finish;
        int result;
        const char16_t* id;
        const char* password;
    } cases[] = {
        {"confirmed", 0, 0, IDOK, 1, u"1234", "90210777"},
        {"cancelled: the stored password stays cleared", 0, 0, IDCANCEL, 2, u"55", ""},
        {"hardening: the password is not taken", 1, 1, IDOK, 1, u"1234", ""},
    };
    for (const Case& c : cases) {
        g_modelRecord->HardSecurityMode = c.hardModel;
        DevOption devices = *Mdl_DefaultDevOption();
        devices.HardSecurityMode = c.hardFlag;
        OEMDEV oem = Mdl_DefaultOEMDev();
        oem.nOutputMethod = 3;
        std::copy_n(u"55", 3, oem.szSecurePrintId);
        Store(oem, "11112222");
        std::u16string shownId, shownPassword;
        bool passwordOn = false;
        int result = 0;
        Run([&] { result = Popup(oem, devices); },
            [&](HWND d) {
                shownId = Text(d, kSecureId);
                shownPassword = Text(d, kSecurePassword);
                passwordOn = Enabled(d, kSecurePassword);
                SetDlgItemTextW(d, kSecureId, u"1234");
                SetDlgItemTextW(d, kSecurePassword, u"90210777");
            },
            c.finish);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(shownId, u"55") << c.what;
        EXPECT_EQ(shownPassword, u"") << c.what;  // never the stored password
        EXPECT_EQ(passwordOn, c.hardFlag == 0) << c.what;
        EXPECT_EQ(std::u16string(oem.szSecurePrintId), c.id) << c.what;
        EXPECT_EQ(Decrypted(oem.abSecurePrintPass, sizeof oem.abSecurePrintPass, oem.nSecurePrintPassLen), c.password)
            << c.what;
        EXPECT_FALSE(HoldsText(&oem, sizeof oem, "11112222")) << c.what;
    }
}

TEST_F(UserSettingTest, DefaultClearsTheIdAndThePassword)
{
    DevOption devices = *Mdl_DefaultDevOption();
    OEMDEV oem = Mdl_DefaultOEMDev();
    oem.nOutputMethod = 3;
    std::copy_n(u"55", 3, oem.szSecurePrintId);
    int result = 0;
    Run([&] { result = Popup(oem, devices); },
        [&](HWND d) {
            SetDlgItemTextW(d, kSecurePassword, u"90210777");
            SendMessageW(d, WM_COMMAND, MAKEWPARAM(kDefault, BN_CLICKED), 0);
            EXPECT_EQ(Text(d, kSecureId), u"");
            EXPECT_EQ(Text(d, kSecurePassword), u"");
        },
        IDCANCEL);
    EXPECT_EQ(result, 2);
}

TEST_F(UserSettingTest, EmfSpoolingOnAnOldSystemRefusesOnlyForAConnection)
{
    // A local printer on such a system is asked as any other: the dialog shows, no warning.
    g_modelRecord->PopupUserSettingDlg = 1;
    g_modelRecord->EMFSpool = 1;
    platform::SystemVersion old{};
    old.major = 5;
    old.minor = 1;
    platform::SetSystemVersion(old);
    DevOption devices = *Mdl_DefaultDevOption();
    devices.EMFSpool = 1;
    devices.PopupUserSettingDlg = 0;
    OEMDEV oem = Mdl_DefaultOEMDev();
    oem.nOutputMethod = 3;
    HANDLE printer = Open();
    ASSERT_FALSE(Mdl_IsPrinterConnection(printer));
    PrintDialogRecord record{&oem, &devices, &printer};
    bool shown = false;
    int result = 0;
    Run([&] { result = Popup_UserSettingSecurityDlg(&record); }, [&](HWND) { shown = true; }, IDCANCEL);
    EXPECT_TRUE(shown);
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(boxes_.empty());
}

}  // namespace
