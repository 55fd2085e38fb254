// A model whose description data keeps passwords plain ("Encryption" neither "AES" nor "DES"):
// the shipped data with that one line changed. Every dialog that takes a password stores the text
// as typed, with its length beside it, and closes as with an encrypting model.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "auth/secure_print_dialog.h"
#include "auth/user_auth_dialog.h"
#include "docpages/page_basics.h"
#include "docpages/page_initialize.h"
#include "key_store.h"
#include "page_fixture.h"
#include "password.h"
#include "shipped_data.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace {

namespace fs = std::filesystem;
using cst_test::Sheet;

// The Initialize and Basics dialogs use the same ids for the user and department fields, so the
// test below can fill either kind with one typing routine.
constexpr int kUserName = 1874, kUserPassword = 2028, kDepartmentName = 1870, kDepartmentPassword = 2029;
constexpr int kSecureId = 1424, kSecurePassword = 2027;
constexpr int kUserDialogButton = 1867, kDepartmentDialogButton = 1220;  // Initialize page
constexpr int kAuthButton = 2170, kUserSettingButton = 1285;             // Basics page

// Each test runs against an installed model whose settings and key file live in the sandbox.
// Encryption mode, cipher keys, environment variable and the two dialog scripts outlive a test
// object, so SetUp puts them in place and TearDown takes them back.
class PlainPasswordTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // Must come before Install, which switches the mode to plain. It also precedes the first
        // ASSERT: Google Test runs TearDown even after a fatal failure in SetUp, and TearDown
        // writes this value back.
        kept_ = Auth_UiEncryption();
        bool edited = false;
        proc_test::DriverFolder folder;
        folder.dataSource = testing_support::ShippedDescriptionEdited(QELMAR_XPD_SOURCE_DIR, [&](std::string& line) {
            const size_t at = line.find("\"Encryption\" = \"");
            if (at == std::string::npos) return true;
            // Keeps whatever stands before the key and replaces the rest of the line, so an
            // indented "Encryption" = "AES" becomes "Encryption" = "None" with the same indent.
            line = line.substr(0, at) + "\"Encryption\" = \"None\"";
            edited = true;
            return true;
        });
        ASSERT_TRUE(edited) << "the shipped data names its encryption";
        scenario_ = (fs::path(sandbox_) / "scenario.txt").string();
        setenv("QELMAR_O_SCENARIO", scenario_.c_str(), 1);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Install runs.
        std::ofstream(scenario_) << "[*]\nauth = Device\naccount = AccountPassword\n";
        Install(folder);
        ASSERT_EQ(Auth_UiEncryption().mode, kUiEncryptionPlain) << "the model keeps passwords plain";
        const fs::path installed = fs::path(sandbox_) / "drive_c" / folderName_;
        // Without overwrite_existing, copy_file reports an error when the target already exists.
        // The copies follow Install because they go into the folder it sets up.
        fs::copy_file(fs::path(QELMAR_O_STAND_IN_DIR) / "qelmar_o_all" / "QELMAR_O.DLL", installed / "QELMAR_O.DLL",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(fs::path(testing_support::DriverDirectory()) / "QELMAR_K.DAT", installed / "QELMAR_K.DAT",
                      fs::copy_options::overwrite_existing);
        // The same folder as `installed`, written as the driver sees it: drive_c in the sandbox
        // stands for C:. The conversion below widens char by char, which holds for ASCII names
        // only.
        const std::string keys = "C:\\" + folderName_ + "\\QELMAR_K.DAT";
        ASSERT_TRUE(Auth_UseCipherKeyFile(std::u16string(keys.begin(), keys.end()).c_str()));
        printer_ = Open();
        // Answers each message box with OK, so an unexpected one cannot stall the run, and records
        // it for the test to report.
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The message box script captures this fixture, so it has to go before the object does.
        platform::SetModalScript({});
        platform::SetMessageBoxScript({});
        unsetenv("QELMAR_O_SCENARIO");
        Auth_ForgetCipherKeys();
        // The setting is the process's: the next test finds the one from before.
        UiEncryptionItem items[3] = {{"Encryption", ""}, {"EncKeyID", ""}, {"ModelID", ""}};
        // The mode goes back through the same text form the description data uses; a mode that is
        // neither AES nor DES is written as "None".
        std::strcpy(items[0].value, kept_.mode == kUiEncryptionAes   ? "AES"
                                    : kept_.mode == kUiEncryptionDes ? "DES"
                                                                     : "None");
        std::snprintf(items[1].value, sizeof items[1].value, "%d", kept_.encKeyId);
        std::snprintf(items[2].value, sizeof items[2].value, "%d", kept_.modelId);
        Auth_ReadUiEncryption(items, 3);
        PageTest::TearDown();
    }
    Sheet& NewSheet()
    {
        Sheet& sheet = sheets_.emplace_back();
        // The context is a raw byte block, so the handle is copied in at its offset.
        std::memcpy(sheet.bytes.data() + sheet_context::kPrinter, &printer_, sizeof printer_);
        return sheet;
    }
    // Runs what `open` shows: the first dialog has `type` applied, then OK pressed; whether OK
    // closed it (a dialog left open is cancelled).
    bool TypeAndConfirm(const std::function<void()>& open, const std::function<void(HWND)>& type)
    {
        // Counts the calls of the script and so tells the outcomes apart: 0 means no dialog
        // appeared, 1 that OK closed it, 2 that it was still open afterwards and the false return
        // cancelled it. Only 1 counts as success.
        int idles = 0;
        platform::SetModalScript([&](HWND dialog, int) {
            if (idles++ > 0) return false;
            type(dialog);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        });
        open();
        // The script refers to locals of this function and must not stay installed after it
        // returns.
        platform::SetModalScript({});
        return idles == 1;
    }
    // A page of the sheet and one of its buttons pressed.
    std::function<void()> FromPage(Sheet& sheet, WORD templateId, DLGPROC procedure, int button)
    {
        // The sheet is held by reference and must outlive the returned function. A failed ASSERT
        // leaves only this lambda; no dialog is then shown and TypeAndConfirm returns false.
        return [this, &sheet, templateId, procedure, button] {
            HWND page = OpenPage(templateId, procedure, sheet);
            ASSERT_NE(page, nullptr);
            Command(page, button, BN_CLICKED);
            Close();
        };
    }

    UiEncryptionSetting kept_{};
    std::string scenario_;
    HANDLE printer_ = nullptr;
    // A deque, because emplace_back leaves references to earlier sheets valid; a vector could move
    // them.
    std::deque<Sheet> sheets_;
    std::vector<platform::MessageBoxRecord> boxes_;
};

// The bytes and length a password field holds.
struct Stored {
    // Points into the settings record rather than copying, so it is valid only as long as that
    // record.
    const BYTE* bytes;
    size_t capacity;
    SHORT length;
};

TEST_F(PlainPasswordTest, EveryPasswordDialogStoresTheTextAsTyped)
{
    struct Field {
        int edit;
        const char* typed;
        // A plain function pointer; the lambdas below convert to it because they capture nothing.
        // They take the record by reference, since the pointer they return would dangle with a
        // copy.
        Stored (*stored)(const OEMDEV&);
    };
    const auto user = [](const OEMDEV& o) { return Stored{o.abUserPass, sizeof o.abUserPass, o.nUserPassLen}; };
    const auto department = [](const OEMDEV& o) {
        return Stored{o.abDepartmentPass, sizeof o.abDepartmentPass, o.nDepartmentPassLen};
    };
    const auto secure = [](const OEMDEV& o) {
        return Stored{o.abSecurePrintPass, sizeof o.abSecurePrintPass, o.nSecurePrintPassLen};
    };
    struct Row {
        const char* dialog;
        std::vector<Field> fields;
        // Prepares the settings and opens the dialog on them.
        std::function<std::function<void()>(Sheet&, OEMDEV&)> open;
    };
    const Row rows[] = {
        {"user authentication of the Initialize page (158)",
         {{kUserPassword, "Sesame-1234", user}},
         [&](Sheet& sheet, OEMDEV& oem) {
             oem.bUserAuthentication = 1;
             oem.bNamedUser = 1;
             return FromPage(sheet, 161, Prc_DocInitializeProc, kUserDialogButton);
         }},
        {"department of the Initialize page (160)",
         {{kDepartmentPassword, "4711", department}},
         [&](Sheet& sheet, OEMDEV& oem) {
             oem.bAccountTrackOn = 1;
             return FromPage(sheet, 161, Prc_DocInitializeProc, kDepartmentDialogButton);
         }},
        {"authentication of the Basics page (2171)",
         {{kUserPassword, "NewUser2", user}, {kDepartmentPassword, "2222", department}},
         [&](Sheet& sheet, OEMDEV& oem) {
             oem.bNamedUser = 1;
             sheet.devOption().AutoAcquisition = 1;
             // This flag is stored in the work area at a byte offset, hence the copy from a LONG.
             // It is set before the page opens.
             const LONG loaded = 1;
             std::memcpy(sheet.workArea() + sheet_context::kWorkAreaAuthValuesLoaded, &loaded, sizeof loaded);
             return FromPage(sheet, 200, Prc_DocPaper1Proc, kAuthButton);
         }},
        {"user setting of the Basics page (132)",
         {{kSecurePassword, "90210777", secure}},
         [&](Sheet& sheet, OEMDEV& oem) {
             oem.nOutputMethod = 3;  // secure print
             return FromPage(sheet, 200, Prc_DocPaper1Proc, kUserSettingButton);
         }},
        {"secure print at print time (199)",
         {{kSecurePassword, "90210777", secure}},
         [&](Sheet& sheet, OEMDEV& oem) -> std::function<void()> {
             oem.nOutputMethod = 3;
             return [&oem, &sheet, this] {
                 // The record lives on the stack for the length of the call, and points at the
                 // row's own settings and the fixture's printer handle.
                 PrintDialogRecord record{&oem, &sheet.devOption(), &printer_};
                 Popup_UserSettingSecurityDlg(&record);
             };
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dialog);
        boxes_.clear();
        // A fresh sheet per row, so a password stored by one dialog cannot satisfy the check of
        // another.
        Sheet& sheet = NewSheet();
        OEMDEV& oem = sheet.oem();
        // Prepares the settings at once but shows nothing yet; the dialog appears when
        // TypeAndConfirm calls the result, after its script is installed.
        const std::function<void()> open = row.open(sheet, oem);
        const bool closed = TypeAndConfirm(open, [&](HWND dialog) {
            // The names and the ID the dialog asks for beside the passwords.
            for (const auto& [id, text] :
                 {std::pair{kUserName, u"bert"}, std::pair{kDepartmentName, u"dev"}, std::pair{kSecureId, u"1234"}})
                if (GetDlgItem(dialog, id)) SetDlgItemTextW(dialog, id, text);
            for (const Field& f : row.fields) {
                const std::string text = f.typed;
                SetDlgItemTextW(dialog, f.edit, std::u16string(text.begin(), text.end()).c_str());
            }
        });
        EXPECT_TRUE(closed) << "OK takes the passwords";
        EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : wstr::ToUtf8(boxes_[0].text));
        for (const Field& f : row.fields) {
            SCOPED_TRACE(f.typed);
            // Read only after the dialog has closed, so it shows what OK stored.
            const Stored s = f.stored(oem);
            const size_t n = std::strlen(f.typed);
            // The length excludes a terminator and the text takes one byte per character, though
            // it was typed as UTF-16: "4711" gives length 4, bytes 0 to 3 hold the digits, and
            // byte 4 up to the capacity must be zero.
            EXPECT_EQ(s.length, static_cast<SHORT>(n));
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.bytes), n), f.typed);
            EXPECT_TRUE(std::all_of(s.bytes + n, s.bytes + s.capacity, [](BYTE b) { return b == 0; }))
                << "nothing after the text";
        }
    }
}

}  // namespace
