// Asking for an overlay form file: the folder the dialog starts in per printer, the form name a
// new file gets, the name shown for a selected version-2 form, and the question before a file is
// overwritten.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "form_file_request.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_texts.h"
#include "proc_fixture.h"
#include "win/advapi32.h"
#include "win/commdlg.h"
#include "win/ui_control.h"
#include "win/user32.h"

namespace {

using proc_test::DriverFolder;
using spool_test::kDriver;
using spool_test::kPrinter;
namespace fs = std::filesystem;

class FormFileTest : public proc_test::ProcTest {
protected:
    void SetUp() override
    {
        ProcTest::SetUp();
        Install(DriverFolder{});
        fs::create_directories(fs::path(sandbox_) / "drive_c" / "forms");
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            return IDYES;
        });
    }
    void TearDown() override
    {
        platform::SetModalScript({});
        platform::SetMessageBoxScript({});
        Ovl_SetFormListFile(nullptr);
        ProcTest::TearDown();
    }
    FormFileRequest Request(LONG import, const char16_t* printer = kPrinter)
    {
        FormFileRequest request{};
        request.import = import;
        request.vendor = Ui_TextSettings().vendorWord;
        request.printerName = printer;
        request.driverName = kDriver;
        return request;
    }
    // The hook's child dialog: the window under the file dialog that holds the name field.
    static HWND Hook(HWND dialog)
    {
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (GetDlgItem(child, 1281)) return child;
        return nullptr;
    }
    // Plays `act` on the file dialog, records its folder, then presses OK.
    BOOL Ask(FormFileRequest& request, const std::function<void(HWND)>& act)
    {
        bool acted = false;
        platform::SetModalScript([&](HWND dialog, int depth) {
            if (depth > 1) return false;  // a question box answers through the message-box script
            if (acted) return false;
            acted = true;
            WCHAR folder[MAX_PATH] = {};
            SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
            startFolder_ = folder;
            act(dialog);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
            return true;
        });
        const BOOL result = GetFormFileName(&request);
        platform::SetModalScript({});
        return result;
    }
    std::vector<platform::MessageBoxRecord> boxes_;
    std::u16string startFolder_;
};

std::u16string Lower(std::u16string text)
{
    for (char16_t& c : text) c = static_cast<char16_t>(c < 128 ? std::tolower(c) : c);
    return text;
}

TEST_F(FormFileTest, ANewFileGetsItsTypedNameAndItsFolderIsWhereThePrinterStartsNextTime)
{
    FormFileRequest request = Request(0);
    ASSERT_TRUE(Ask(request, [](HWND dialog) {
        SetDlgItemTextW(dialog, edt1, u"C:\\forms\\letter");
        SetDlgItemTextW(Hook(dialog), 1281, u"Letterhead");
    }));
    EXPECT_EQ(Lower(startFolder_).substr(0, 3), u"c:\\");  // nothing stored: the Windows drive's root
    EXPECT_EQ(Lower(request.path), u"c:\\forms\\letter.zlf");
    EXPECT_EQ(std::u16string(request.formName), u"Letterhead");

    FormFileRequest again = Request(0);
    ASSERT_TRUE(Ask(again, [](HWND dialog) { SetDlgItemTextW(dialog, edt1, u"memo"); }));
    EXPECT_EQ(Lower(startFolder_), u"c:\\forms");
    EXPECT_EQ(Lower(again.path), u"c:\\forms\\memo.zlf");

    // Another printer keeps its own folder.
    FormFileRequest other = Request(0, u"Other Printer");
    Ask(other, [](HWND dialog) { SetDlgItemTextW(dialog, edt1, u"C:\\x.zlf"); });
    EXPECT_EQ(Lower(startFolder_).size(), 3u);
}

// The folder last used is kept where the printer's form lists are: under the user's key of the
// printer, or in the printer's section of the profile file that keeps the lists.
TEST_F(FormFileTest, TheStartingFolderIsKeptWhereTheFormListsAre)
{
    const std::u16string ini = u"C:\\forms\\lists.ini";
    struct Case {
        const char* name;
        const char16_t* listFile;
        const char16_t* printer;  // each case a printer of its own, with nothing stored yet
    };
    const Case cases[] = {{"registry", nullptr, u"Keyed Printer"}, {"profile file", ini.c_str(), u"Filed Printer"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ovl_SetFormListFile(c.listFile);
        FormFileRequest request = Request(0, c.printer);
        ASSERT_TRUE(Ask(request, [](HWND dialog) { SetDlgItemTextW(dialog, edt1, u"C:\\forms\\letter"); }));
        EXPECT_EQ(Lower(startFolder_).size(), 3u);  // nothing stored: the Windows drive's root

        WCHAR inFile[300] = {};
        GetPrivateProfileStringW(c.printer, u"FormInitialDir", u"", inFile, 300, ini.c_str());
        WCHAR inKey[300] = {};
        const std::u16string path =
            u"Software\\" + std::u16string(Ui_TextSettings().vendorWord) + u"\\" + kDriver + u"\\" + c.printer;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
            DWORD type = 0, size = sizeof inKey - 2;
            RegQueryValueExW(key, u"FormInitialDir", nullptr, &type, reinterpret_cast<BYTE*>(inKey), &size);
            RegCloseKey(key);
        }
        EXPECT_EQ(Lower(c.listFile ? inFile : inKey), u"c:\\forms\\");
        EXPECT_EQ(std::u16string(c.listFile ? inKey : inFile), u"");

        FormFileRequest again = Request(0, c.printer);
        ASSERT_TRUE(Ask(again, [](HWND dialog) { SetDlgItemTextW(dialog, edt1, u"memo"); }));
        EXPECT_EQ(Lower(startFolder_), u"c:\\forms");
    }
}

// The "Form Name" row follows the file-type row in its columns: the label where the file-type
// label is and as wide, the field where the file-type list is and as wide, the row directly below
// it rather than at the foot of an empty band.
TEST_F(FormFileTest, TheFormNameRowLinesUpUnderTheFileTypeRow)
{
    for (LONG import : {0, 1}) {
        SCOPED_TRACE(import);
        FormFileRequest request = Request(import);
        Ask(request, [](HWND dialog) {
            HWND hook = Hook(dialog);
            ASSERT_NE(hook, nullptr);
            auto rect = [dialog](HWND control) {
                RECT r{};
                GetWindowRect(control, &r);
                MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
                return r;
            };
            const RECT typeLabel = rect(GetDlgItem(dialog, stc2)), typeList = rect(GetDlgItem(dialog, cmb1));
            const RECT nameRow = rect(GetDlgItem(dialog, edt1));
            const RECT label = rect(GetDlgItem(hook, 1282)), edit = rect(GetDlgItem(hook, 1281));
            EXPECT_EQ(label.left, typeLabel.left);
            EXPECT_EQ(label.right, typeLabel.right);
            EXPECT_EQ(edit.left, typeList.left);
            EXPECT_EQ(edit.right, typeList.right);
            // Below the file-type row with no more than a row's room between, and the dialog
            // ends with no more than a row's room below it.
            const LONG pitch = typeList.top - nameRow.top;
            EXPECT_GE(edit.top, typeList.bottom);
            EXPECT_LE(edit.top - typeList.bottom, pitch);
            RECT client{};
            GetClientRect(dialog, &client);
            EXPECT_LE(client.bottom - edit.bottom, 2 * pitch);
            SetDlgItemTextW(dialog, edt1, u"C:\\forms\\row");
        });
    }
}

// Without an owner (a job recording a new form asks) the dialog is centred in the screen's work
// area and, once shown, is the foreground window without staying above the others; with an owner
// it is left where the dialog manager puts it.
TEST_F(FormFileTest, AnOwnerlessDialogIsCentredAndComesToTheFront)
{
    RECT area{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    HWND owner = CreateWindowExW(0, u"Static", u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                 nullptr);
    ASSERT_NE(owner, nullptr);
    for (HWND given : {static_cast<HWND>(nullptr), owner}) {
        SCOPED_TRACE(given ? "owned" : "ownerless");
        FormFileRequest request = Request(0);
        request.owner = given;
        Ask(request, [&](HWND dialog) {
            RECT window{};
            GetWindowRect(dialog, &window);
            const LONG centredLeft = area.left + (area.right - area.left - (window.right - window.left)) / 2;
            EXPECT_EQ(window.left == centredLeft, given == nullptr);
            EXPECT_EQ(GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
            if (!given) {
                EXPECT_EQ(GetForegroundWindow(), dialog);
            }
            SetDlgItemTextW(dialog, edt1, u"C:\\forms\\front");
        });
    }
    DestroyWindow(owner);
}

TEST_F(FormFileTest, WritingOverAnExistingFileAsksFirst)
{
    std::ofstream(fs::path(sandbox_) / "drive_c" / "forms" / "old.zlf") << "x";
    FormFileRequest request = Request(0);
    std::memcpy(request.path, u"C:\\forms\\old.zlf", 17 * sizeof(WCHAR));
    EXPECT_TRUE(Ask(request, [](HWND) {}));
    EXPECT_EQ(Lower(startFolder_), u"c:\\forms");  // the proposed file's folder
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].type & MB_YESNO, 0u);
}

TEST_F(FormFileTest, ImportingShowsTheUtf16NameOfAVersionTwoForm)
{
    std::vector<char> bytes(224, 0);
    std::memcpy(bytes.data(), "ZLF1", 4);
    bytes[4] = 2;
    bytes[6] = static_cast<char>(224);
    const std::u16string wide = u"Wide Form";
    std::memcpy(bytes.data() + 96, wide.data(), wide.size() * 2);
    std::ofstream(fs::path(sandbox_) / "drive_c" / "forms" / "wide.zlf", std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FormFileRequest request = Request(1);
    std::memcpy(request.path, u"C:\\forms\\wide.zlf", 18 * sizeof(WCHAR));
    std::u16string shown;
    EXPECT_TRUE(Ask(request, [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, lst1);
        const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            WCHAR text[MAX_PATH] = {};
            SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            if (Lower(text) != u"wide.zlf") continue;
            SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(lst1, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        }
        WCHAR name[64] = {};
        GetDlgItemTextW(Hook(dialog), 1281, name, 64);
        shown = name;
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(Hook(dialog), 1281)));
    }));
    EXPECT_EQ(shown, u"Wide Form");
    EXPECT_EQ(Lower(request.path), u"c:\\forms\\wide.zlf");
    EXPECT_EQ(GetFormFileName(nullptr), FALSE);
}

}  // namespace
