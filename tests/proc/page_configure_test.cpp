// The Configure page of the printer sheet: the option list and its values against the constraint
// engine, the tray media list, the encryption key edit and the device web page address.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "papers/tray_media_list.h"
#include "printer/page_configure.h"
#include "sheet_context.h"
#include "win/commctrl.h"
#include "cipher/key_store.h"
#include "cipher/password.h"
#include "sandbox_fixture.h"
#include "win/platform_control.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace {

using cst_test::Sheet;

constexpr int kOptionList = 1078, kValueCombo = 1081, kKeyEdit = 2188, kWebPage = 1103;

// A rule that asks before the punch kit goes with the paper feed unit installed.
constexpr const char* kPunchKitQuestion = R"(
rule restriction {
  target "OpPunchKit"
  value "OpPunchKit" = "DisOpPunchKit"
  when "OpInTrayUnit" = "OpInTrayUnit2"
  message 73
}
)";

class ConfigureTest : public page_test::PageTest {
protected:
    HWND Open(Sheet& sheet) { return OpenPage(207, Prc_PrnDeviceOptionProc, sheet); }
    static LONG OptionId(const char* key)
    {
        for (const DeviceOptionEntry* o = g_deviceOptionTable; o && o->key[0]; ++o)
            if (std::strcmp(o->key, key) == 0) return o->id;
        return -1;
    }
    static LONG ValueIndex(const char* option, const char* value)
    {
        for (const DeviceOptionEntry* o = g_deviceOptionTable; o && o->key[0]; ++o)
            if (std::strcmp(o->key, option) == 0)
                for (int i = 0; o->values[i].key[0]; ++i)
                    if (std::strcmp(o->values[i].key, value) == 0) return i;
        return -1;
    }
    // Selects the option's row, then its value as a person would.
    void Choose(HWND page, const char* option, const char* value)
    {
        const LONG id = OptionId(option);
        const LRESULT rows = SendDlgItemMessageW(page, kOptionList, LB_GETCOUNT, 0, 0);
        for (LRESULT r = 0; r < rows; ++r)
            if (SendDlgItemMessageW(page, kOptionList, LB_GETITEMDATA, static_cast<WPARAM>(r), 0) == id) {
                SendDlgItemMessageW(page, kOptionList, LB_SETCURSEL, static_cast<WPARAM>(r), 0);
                Command(page, kOptionList, LBN_SELCHANGE);
            }
        SendDlgItemMessageW(page, kValueCombo, CB_SETCURSEL, static_cast<WPARAM>(ValueIndex(option, value)), 0);
        Command(page, kValueCombo, CBN_SELENDOK);
    }
};

TEST_F(ConfigureTest, TheListShowsEveryOptionWithChoicesAndItsValue)
{
    LoadRules("");
    Sheet sheet(true);
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    int withChoices = 0;
    for (const DeviceOptionEntry* o = g_deviceOptionTable; o && o->key[0]; ++o)
        if (Mdl_CountItems(o->values) > 1) ++withChoices;
    ASSERT_GT(withChoices, 5);
    EXPECT_EQ(SendDlgItemMessageW(page, kOptionList, LB_GETCOUNT, 0, 0), withChoices);
    WCHAR text[160] = {};
    SendDlgItemMessageW(page, kOptionList, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::u16string(wstr::View(text)), u"Paper Feed Unit\tNone");
    Close();
}

TEST_F(ConfigureTest, AnAcceptedValueIsStoredAndARefusedOneRestoresTheWholeRecord)
{
    const struct {
        const char* what;
        int answer;
        bool kept;
    } cases[] = {{"accepted", IDYES, true}, {"refused", IDNO, false}};
    for (const auto& c : cases) {
        LoadRules(kPunchKitQuestion);
        Sheet sheet(true);
        sheet.devOption().Option[OptionId("OpPunchKit")] = ValueIndex("OpPunchKit", "OpPunchKit1");
        sheet.devOption().DisplayConstMsg = 1;  // the question is asked
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        const DevOption before = sheet.devOption();
        platform::SetMessageBoxScript([&](const platform::MessageBoxRecord&) { return c.answer; });
        Choose(page, "OpInTrayUnit", "OpInTrayUnit2");
        platform::SetMessageBoxScript(nullptr);
        if (c.kept) {
            EXPECT_EQ(sheet.devOption().Option[OptionId("OpInTrayUnit")], ValueIndex("OpInTrayUnit", "OpInTrayUnit2"))
                << c.what;
            EXPECT_EQ(sheet.devOption().Option[OptionId("OpPunchKit")], ValueIndex("OpPunchKit", "DisOpPunchKit"))
                << c.what;
        } else {
            EXPECT_EQ(std::memcmp(&before, &sheet.devOption(), sizeof before), 0) << "the whole record is as before";
            EXPECT_EQ(SendDlgItemMessageW(page, kValueCombo, CB_GETCURSEL, 0, 0),
                      ValueIndex("OpInTrayUnit", "DisOpInTrayUnit"));
        }
        Close();
    }
}

TEST_F(ConfigureTest, TheTrayListHasOneRowPerInputTrayAndTheColumnsOfTheModel)
{
    LoadRules("");
    Sheet sheet(true);
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    HWND list = GetDlgItem(page, kTrayMediaList);
    // The model's input trays without the automatic one: trays 1 to 6, LCT and the bypass.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 8);
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    // "Dlg_MediaType" TYPE2 with colour and punching: no weight column.
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 6);
    EXPECT_EQ(std::string(sheet.devOption().TrayMedia[0].trayKey), "InTray1");
    EXPECT_EQ(sheet.devOption().TrayMedia[0].trayId, 257);
    EXPECT_EQ(std::string(sheet.devOption().TrayMedia[7].trayKey), "InTrayManual");
    const struct {
        const char* key;
        BOOL editable;
    } columns[] = {{"MediaTypeList_Size", FALSE},   {"MediaTypeList_Orient", FALSE}, {"MediaTypeList_Type", TRUE},
                   {"MediaTypeList_Weight", FALSE}, {"MediaTypeList_Color", TRUE},   {"MediaTypeList_Hole", TRUE}};
    for (const auto& c : columns) EXPECT_EQ(Dlg_IsMediaColumnEditable(c.key), c.editable) << c.key;
    Close();
}

TEST_F(ConfigureTest, TheKeyEditHidesTheKeyAndStaysEmptyForAUserWhoMayNotChangeIt)
{
    for (LONG permission : {1, 0}) {
        LoadRules("");
        // The key file the installation keeps beside the libraries.
        std::filesystem::copy_file(std::filesystem::path(testing_support::DriverDirectory()) / "QELMAR_K.DAT",
                                   std::filesystem::path(sandbox_) / "drive_c" / folderName_ / "QELMAR_K.DAT",
                                   std::filesystem::copy_options::overwrite_existing);
        const std::string path = "C:\\" + folderName_ + "\\QELMAR_K.DAT";
        ASSERT_TRUE(Auth_UseCipherKeyFile(std::u16string(path.begin(), path.end()).c_str()));
        Sheet sheet(true);
        std::memcpy(sheet.bytes.data() + sheet_context::kPermission, &permission, sizeof permission);
        char key[73] = "Secret12";
        const int32_t length = Auth_EncryptPassword(nullptr, key, sizeof key);
        ASSERT_GT(length, 0);
        std::memcpy(sheet.devOption().abDeviceKey, key, sizeof key);
        sheet.devOption().nDeviceKeyLen = static_cast<SHORT>(length);
        sheet.devOption().EncryptionKey = 1;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(GetWindowLongW(GetDlgItem(page, kKeyEdit), GWL_STYLE) & ES_PASSWORD);
        WCHAR shown[32] = {};
        GetDlgItemTextW(page, kKeyEdit, shown, 32);
        EXPECT_EQ(std::u16string(wstr::View(shown)), permission ? u"Secret12" : u"") << permission;
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, kKeyEdit)) != FALSE, permission == 1) << permission;
        Close();
        Auth_ForgetCipherKeys();
    }
}

TEST_F(ConfigureTest, TheWebPageOpensOnlyForALiteralOrAHostNameAsOneArgument)
{
    const struct {
        const char* address;
        const char16_t* opened;  // null: nothing opens
    } cases[] = {
        {"192.0.2.7", u"http://192.0.2.7/"},
        {"printer-3.example.test", u"http://printer-3.example.test/"},
        {"fe80::1%4", u"http://[fe80::1]/"},
        {"2001:db8::17", u"http://[2001:db8::17]/"},
        {"", nullptr},
        {"host/evil", nullptr},
        {"user@host", nullptr},
        {"two words", nullptr},
        {"quote\"d", nullptr},
        {"-flag", nullptr},
        {"fe80::1%4 x", nullptr},
        {"fe80::1%eth0", u"http://[fe80::1]/"},
        {"[::1]", nullptr},
    };
    LoadRules("");
    for (const auto& c : cases) {
        Sheet sheet(true);
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        std::memset(sheet.workArea() + sheet_context::kWorkAreaDeviceAddress, 0, 64);
        std::memcpy(sheet.workArea() + sheet_context::kWorkAreaDeviceAddress, c.address, std::strlen(c.address));
        platform::TakeHelpCalls();
        Command(page, kWebPage, BN_CLICKED);
        std::vector<platform::HelpCall> opened;
        for (const auto& call : platform::TakeHelpCalls())
            if (call.kind == platform::HelpCall::Kind::ShellExecute) opened.push_back(call);
        if (c.opened) {
            ASSERT_EQ(opened.size(), 1u) << c.address;
            EXPECT_EQ(opened[0].file, c.opened) << c.address;
            EXPECT_TRUE(opened[0].parameters.empty()) << c.address;
        } else {
            EXPECT_TRUE(opened.empty()) << c.address;
        }
        Close();
    }
}

}  // namespace
