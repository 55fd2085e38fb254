// The Initialize page driven through its procedure on template 161, with its three dialogs run
// from its buttons: the access number's leave check, the enable state of the setting buttons, the
// passwords that reach the settings only encrypted on an encrypting model (and nothing at all when
// they cannot be; plain_password_test.cpp has the model that keeps them plain), the
// user name cut to 80 characters, the user type shown by the radios, the e-mail dialog's refusals
// and Cancel, which puts the settings back as they were, and Default without a change notice.
#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "key_store.h"
#include "page_fixture.h"
#include "docpages/page_initialize.h"
#include "password.h"
#include "ui/ui_edit_rules.h"
#include "win/prsht.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace {

using cst_test::Sheet;
using namespace initialize;

// The tests play the user: they open the page, fill controls, send button commands and then
// inspect the sheet's settings. The page's dialogs are modal, so they cannot be driven after the
// button command; RunDialog hands the work to a script that runs while the dialog is open. Storing
// a password needs cipher keys, so SetUp copies a key file into the sandbox and loads it before a
// page opens, and TearDown drops the keys again. The message box script collects refusals for the
// tests to count.
bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != 0; }

// True when `bytes` hold `text` anywhere (as single bytes or as UTF-16).
bool Holds(const BYTE* bytes, size_t size, const std::string& text)
{
    // Widening one character at a time is right for ASCII text, which is what the tests search
    // for.
    const std::u16string wide(text.begin(), text.end());
    const auto* begin = bytes;
    const auto* end = bytes + size;
    const auto* wideBytes = reinterpret_cast<const BYTE*>(wide.data());
    // std::search returns the end when nothing matches. The wide form is compared byte by byte
    // too, so UTF-16 text is found even at an odd offset.
    return std::search(begin, end, text.begin(), text.end()) != end ||
           std::search(begin, end, wideBytes, wideBytes + wide.size() * 2) != end;
}

// Decryption works in the buffer it is given, so the stored bytes are copied first and the
// settings stay untouched. The capacity may not exceed the 81 bytes of the buffer. The returned
// count, not a terminator, sets the length of the result.
std::string Decrypted(const BYTE* stored, size_t capacity, SHORT length)
{
    char buffer[81] = {};
    std::memcpy(buffer, stored, capacity);
    const uint32_t n =
        Auth_DecryptPassword(nullptr, buffer, static_cast<uint32_t>(length), static_cast<int32_t>(capacity));
    return std::string(buffer, n);
}

class InitializeTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        Install(proc_test::DriverFolder{});
        // The key file the installation keeps beside the libraries.
        std::filesystem::copy_file(std::filesystem::path(testing_support::DriverDirectory()) / "QELMAR_K.DAT",
                                   std::filesystem::path(sandbox_) / "drive_c" / folderName_ / "QELMAR_K.DAT",
                                   std::filesystem::copy_options::overwrite_existing);
        // The key file must be in place before this call. A failed assertion in SetUp keeps the
        // test body from running, so no password test goes on without keys.
        ASSERT_TRUE(UseKeys());
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The script holds a pointer to this fixture and may not outlast it. The keys are dropped
        // so that the next test starts without those loaded here.
        platform::SetMessageBoxScript({});
        platform::SetModalScript({});
        Auth_ForgetCipherKeys();
        PageTest::TearDown();
    }
    // Uses the path as the program sees it: the sandbox's drive_c folder, where SetUp put the
    // copy, is drive C: here. It is called again later to bring the keys back after a test has
    // taken them away.
    BOOL UseKeys()
    {
        const std::string path = "C:\\" + folderName_ + "\\QELMAR_K.DAT";
        return Auth_UseCipherKeyFile(std::u16string(path.begin(), path.end()).c_str());
    }
    HWND Open(Sheet& sheet) { return OpenPage(161, Prc_DocInitializeProc, sheet); }
    Sheet& NewSheet() { return sheets_.emplace_back(); }
    // Sends only the command and leaves a check box as it is, so a test that switches one sets its
    // state beforehand.
    void Click(HWND window, int id) { SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // Opens the dialog behind `button`, lets `act` fill it, then presses `finish` (OK or Cancel).
    // The dialog's result, or 0 when it stayed open.
    INT_PTR RunDialog(HWND page, int button, const std::function<void(HWND)>& act, int finish)
    {
        // Stays 0 when the button opens no dialog at all, so a caller expecting IDOK notices that
        // too.
        INT_PTR result = 0;
        bool acted = false;
        platform::SetModalScript([&](HWND dialog, int) {
            // The script is called again while the dialog is still open. If OK was refused, this
            // second call replaces the result with 0 and ends the dialog as cancelled: an empty
            // address with notification on goes this way.
            if (acted) {  // still open after the finish: cancel it
                result = 0;
                return false;
            }
            acted = true;
            act(dialog);
            // Noted before the click, on the assumption that the dialog will close. Only a second
            // call of the script takes it back.
            result = finish;
            Click(dialog, finish);
            return true;
        });
        // The command returns only after the modal dialog has ended, so the result is final on the
        // next line. The script is then removed because it refers to locals of this function.
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        platform::SetModalScript({});
        return result;
    }
    std::deque<Sheet> sheets_;
    std::vector<platform::MessageBoxRecord> boxes_;
};

// The number must have exactly four digits and be at least 2. So "123" is refused although its
// value is in range, " 123" has four characters but only three digits, and "0001" has the right
// form but too small a value. An empty field is accepted.
TEST_F(InitializeTest, TheAccessNumberIsFourDigitsFrom0002To9999)
{
    const struct {
        const char16_t* typed;
        bool accepted;
    } cases[] = {
        {u"0001", false}, {u"0002", true}, {u"9999", true},  {u"123", false},
        {u"12ab", false}, {u"", true},     {u"0000", false}, {u" 123", false},
    };
    for (const auto& c : cases) {
        Sheet& sheet = NewSheet();
        // Account track is on because the access number edit is enabled only along with that
        // switch.
        sheet.oem().bAccountTrackOn = 1;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        SetDlgItemTextW(page, kAccessNumber, c.typed);
        // Tells the page of the new text before it is asked to leave.
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(kAccessNumber, EN_CHANGE), 0);
        boxes_.clear();
        EXPECT_EQ(Notify(page, PSN_KILLACTIVE) == 0, c.accepted) << wstr::ToUtf8(c.typed);
        // Checked for refused text as well: the leave check keeps the user on the page but does
        // not undo what was typed.
        EXPECT_EQ(std::string(sheet.oem().szAccessNumber), wstr::ToUtf8(c.typed)) << "stored as typed";
        ASSERT_EQ(boxes_.size(), c.accepted ? 0u : 1u) << wstr::ToUtf8(c.typed);
        if (!c.accepted) {
            EXPECT_NE(boxes_[0].text.find(u"from 2 to 9999"), std::u16string::npos) << wstr::ToUtf8(boxes_[0].text);
        }
        Close();
    }
}

// Each switch goes on and then off, so both directions are seen whatever state it had at first.
// Account track is the one switch with two followers, its setting button and the access number.
TEST_F(InitializeTest, EachSwitchEnablesItsSettingButton)
{
    Sheet& sheet = NewSheet();
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    const struct {
        int box;
        std::vector<int> follows;
        // A pointer to the member lets one loop check a different setting for each row.
        BYTE OEMDEV::*field;
    } rows[] = {
        {kUserAuth, {kUserAuthSetting}, &OEMDEV::bUserAuthentication},
        {kAccountTrack, {kAccountTrackSetting, kAccessNumber}, &OEMDEV::bAccountTrackOn},
        {kEmailNotify, {kEmailSetting}, &OEMDEV::bEmailNotify},
    };
    for (const auto& row : rows) {
        for (bool on : {true, false}) {
            CheckDlgButton(page, row.box, on ? BST_CHECKED : BST_UNCHECKED);
            Click(page, row.box);
            EXPECT_EQ(sheet.oem().*row.field, on ? 1 : 0) << row.box;
            for (int id : row.follows) {
                // A control that is not visible is left out, as its enable state does not matter
                // to the user.
                if (IsWindowVisible(GetDlgItem(page, id))) {
                    EXPECT_EQ(Enabled(page, id), on) << id;
                }
            }
        }
    }
}

TEST_F(InitializeTest, PasswordsReachTheSettingsOnlyEncrypted)
{
    Sheet& sheet = NewSheet();
    // Both switches are set before the page opens, because the setting buttons follow them and a
    // disabled button could not be used.
    sheet.oem().bUserAuthentication = 1;
    sheet.oem().bAccountTrackOn = 1;
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(RunDialog(
                  page, kUserAuthSetting,
                  [](HWND d) {
                      // Checking one radio button by CheckDlgButton does not clear its neighbour,
                      // so both are set. The click notice then follows, as the user's choice of a
                      // recorded user would send it.
                      CheckDlgButton(d, kPublicUser, BST_UNCHECKED);
                      CheckDlgButton(d, kRecordedUser, BST_CHECKED);
                      SendMessageW(d, WM_COMMAND, MAKEWPARAM(kRecordedUser, BN_CLICKED), 0);
                      SetDlgItemTextW(d, kUserName, u"alice");
                      SetDlgItemTextW(d, kUserPassword, u"Sesame-1234");
                  },
                  IDOK),
              IDOK);
    EXPECT_EQ(RunDialog(
                  page, kAccountTrackSetting,
                  [](HWND d) {
                      SetDlgItemTextW(d, kDepartmentName, u"Sales");
                      SetDlgItemTextW(d, kDepartmentPassword, u"90210777");
                  },
                  IDOK),
              IDOK);
    const OEMDEV& s = sheet.oem();
    EXPECT_EQ(s.bNamedUser, 1);
    EXPECT_EQ(std::u16string(s.szUserName), u"alice");
    EXPECT_EQ(std::u16string(s.szDepartmentName), u"Sales");
    // With a length of 0 there would be nothing to decrypt, so the test stops here instead of
    // comparing empty text.
    ASSERT_GT(s.nUserPassLen, 0);
    ASSERT_GT(s.nDepartmentPassLen, 0);
    EXPECT_EQ(Decrypted(s.abUserPass, sizeof s.abUserPass, s.nUserPassLen), "Sesame-1234");
    EXPECT_EQ(Decrypted(s.abDepartmentPass, sizeof s.abDepartmentPass, s.nDepartmentPassLen), "90210777");
    // Neither the settings, nor their backup, nor any byte of the sheet holds them in clear.
    for (const char* secret : {"Sesame-1234", "90210777"}) {
        EXPECT_FALSE(Holds(reinterpret_cast<const BYTE*>(sheet.block.get()), sizeof(DModeBlock), secret)) << secret;
        EXPECT_FALSE(Holds(sheet.bytes.data(), sheet.bytes.size(), secret)) << secret;
    }
    // Shown again, the dialog's password-style edit stands for the stored password, never shows it.
    std::u16string shown;
    // Cancelled after looking, so this second visit is there only to read what the edit shows.
    RunDialog(
        page, kUserAuthSetting,
        [&](HWND d) {
            WCHAR text[81] = {};
            GetDlgItemTextW(d, kUserPassword, text, 81);
            shown = text;
            EXPECT_NE(GetWindowLongW(GetDlgItem(d, kUserPassword), GWL_STYLE) & ES_PASSWORD, 0);
        },
        IDCANCEL);
    // Something must be shown, so that the user can see that a password is set.
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(shown.find(u"Sesame-1234"), std::u16string::npos);
}

TEST_F(InitializeTest, APasswordThatCannotBeEncryptedLeavesNoBytes)
{
    const struct {
        const char* name;
        // Each case takes away what encryption needs and afterwards restores it, so the later case
        // and the final check start with the keys loaded.
        std::function<void()> breakIt;
        std::function<void()> mend;
    } cases[] = {
        {"no key tables", [] { Auth_UseCipherKeyFile(u"C:\\missing\\keys.txt"); }, [this] { UseKeys(); }},
        {"an empty password", [] {}, [] {}},
    };
    for (const auto& c : cases) {
        BYTE stored[81];
        // Old contents and a length of 16 make an early return visible: a function that simply
        // gave up would leave the 0x5A bytes behind and fail the two checks below.
        std::memset(stored, 0x5A, sizeof stored);  // a password stored before
        SHORT length = 16;
        c.breakIt();
        Page_StorePassword(nullptr, std::strcmp(c.name, "an empty password") == 0 ? u"" : u"Sesame-1234", 80, stored,
                           sizeof stored, &length);
        c.mend();
        EXPECT_EQ(length, 0) << c.name;
        // All 81 bytes must be zero, not just the first, so no tail of the earlier password
        // remains.
        EXPECT_EQ(std::count(stored, stored + sizeof stored, 0), static_cast<long>(sizeof stored)) << c.name;
    }
    BYTE stored[73] = {};
    SHORT length = 0;
    // Shows that the zero length above came from the broken conditions and not from storing as
    // such. As in the cases, the buffer has one byte more than the character limit, here 73 for
    // 72.
    Page_StorePassword(nullptr, u"90210777", 72, stored, sizeof stored, &length);
    EXPECT_GT(length, 0) << "the setting is back";
}

TEST_F(InitializeTest, AnEightyOneCharacterUserNameIsStoredAsEighty)
{
    Ui_FreeEditRules();  // the shipped rule allows fewer characters; the field's own limit is tested
    Sheet& sheet = NewSheet();
    sheet.oem().bUserAuthentication = 1;
    sheet.oem().bNamedUser = 1;
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    const std::u16string name(81, u'n');
    // SetDlgItemTextW is not held to an edit's typing limit, so all 81 characters can reach the
    // edit and the cut has to hold for text set by program as well.
    EXPECT_EQ(RunDialog(
                  page, kUserAuthSetting, [&](HWND d) { SetDlgItemTextW(d, kUserName, name.c_str()); }, IDOK),
              IDOK);
    EXPECT_EQ(std::u16string(sheet.oem().szUserName), std::u16string(80, u'n'));
    // The terminator sits right after the 80 characters, so the field needs room for 81 units.
    EXPECT_EQ(sheet.oem().szUserName[80], 0);
}

// An empty address is refused only while notification is on. A malformed one is refused in either
// case: the row with the trailing line break has notification off. A refused OK leaves the dialog
// open, which RunDialog reports as 0.
TEST_F(InitializeTest, TheEmailDialogRefusesAndCancelPutsTheSettingsBack)
{
    const struct {
        bool notify;
        const char16_t* typed;
        INT_PTR result;
        const char16_t* message;
    } cases[] = {
        {true, u"", 0, u"Nothing has been entered. \nEnter the e-mail address for the notification."},
        {true, u"\"boss\"@example.com", 0, u"The e-mail address is not valid."},
        {false, u"user@example.com\r\n", 0, u"The e-mail address is not valid."},
        {false, u"", IDOK, nullptr},
        {true, u"user@example.com", IDOK, nullptr},
    };
    for (const auto& c : cases) {
        Sheet& sheet = NewSheet();
        sheet.oem().bEmailNotify = c.notify ? 1 : 0;
        wstr::Copy(sheet.oem().szEmailAddress, 129, u"before@example.com");
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        boxes_.clear();
        EXPECT_EQ(RunDialog(
                      page, kEmailSetting, [&](HWND d) { SetDlgItemTextW(d, kEmailAddress, c.typed); }, IDOK),
                  c.result)
            << wstr::ToUtf8(c.typed);
        ASSERT_EQ(boxes_.size(), c.message ? 1u : 0u);
        if (c.message) {
            // Compares only the beginning of the message, so text after it does not matter.
            EXPECT_EQ(boxes_[0].text.rfind(c.message, 0), 0u);
        }
        // A refused address was cancelled by the script: the address from before is back.
        EXPECT_EQ(std::u16string(sheet.oem().szEmailAddress), c.result == IDOK ? c.typed : u"before@example.com");
        Close();
    }
}

TEST_F(InitializeTest, DefaultTakesTheAccessNumberAndSwitchesWithoutANotice)
{
    Sheet& sheet = NewSheet();
    // The fresh sheet's own settings serve as the expected values, so they are copied before
    // anything is changed.
    const OEMDEV defaults = sheet.oem();
    std::strcpy(sheet.oem().szAccessNumber, "4321");
    // Each switch is turned to the opposite of its default, so Default has real work to do for
    // both and a missing notice cannot be explained by nothing having changed.
    sheet.oem().bUserAuthentication = defaults.bUserAuthentication ? 0 : 1;
    sheet.oem().bAccountTrackOn = defaults.bAccountTrackOn ? 0 : 1;
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    size_t notices = 0;
    platform::SetMessageObserver([&](const platform::MessageEvent& e) {
        if (e.message == PSM_CHANGED && e.window == frame_) ++notices;
    });
    Click(page, kDefault);
    // Removed while the counter it refers to still exists.
    platform::SetMessageObserver({});
    EXPECT_EQ(notices, 0u);
    EXPECT_EQ(std::string(sheet.oem().szAccessNumber), std::string(defaults.szAccessNumber));
    EXPECT_EQ(sheet.oem().bUserAuthentication, defaults.bUserAuthentication);
    EXPECT_EQ(sheet.oem().bAccountTrackOn, defaults.bAccountTrackOn);
    WCHAR shown[8] = {};
    GetDlgItemTextW(page, kAccessNumber, shown, 8);
    EXPECT_EQ(wstr::ToUtf8(shown), std::string(defaults.szAccessNumber));
}

// Only type 0 disables the name and password edits. Type 2 checks neither radio button and leaves
// the edits enabled, and Cancel must hand it back unchanged instead of turning it into 0 or 1.
TEST_F(InitializeTest, TheUserTypeOfTheRecordSetsTheRadiosAndTheEdits)
{
    const struct {
        BYTE type;
        UINT publicUser, recordedUser;
        bool editsEnabled;
    } cases[] = {
        {0, BST_CHECKED, BST_UNCHECKED, false},
        {1, BST_UNCHECKED, BST_CHECKED, true},
        {2, BST_UNCHECKED, BST_UNCHECKED, true},  // neither button stands for it: both left alone
    };
    for (const auto& c : cases) {
        Sheet& sheet = NewSheet();
        sheet.oem().bUserAuthentication = 1;
        sheet.oem().bNamedUser = c.type;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        RunDialog(
            page, kUserAuthSetting,
            [&](HWND d) {
                // The controls exist only while the dialog is open, so the comparisons run inside
                // the script.
                EXPECT_EQ(IsDlgButtonChecked(d, kPublicUser), c.publicUser) << int(c.type);
                EXPECT_EQ(IsDlgButtonChecked(d, kRecordedUser), c.recordedUser) << int(c.type);
                EXPECT_EQ(Enabled(d, kUserName), c.editsEnabled) << int(c.type);
                EXPECT_EQ(Enabled(d, kUserPassword), c.editsEnabled) << int(c.type);
            },
            IDCANCEL);
        EXPECT_EQ(sheet.oem().bNamedUser, c.type) << "Cancel keeps the record";
        Close();
    }
}

}  // namespace
