// The overlay information dialog opened from the Stamp/Composition page's button: importing a
// form file (a path already listed only selects it), the header data of the selected form,
// deleting the only form, Cancel after an import, and the device-form template without the
// computer's controls.
#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cst/cst_display.h"
#include "model.h"
#include "page_fixture.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "docpages/page_stamp.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "shipped_data.h"
#include "win/advapi32.h"
#include "win/commctrl.h"
#include "win/commdlg.h"
#include "win/gdi32.h"
#include "win/platform_control.h"
#include "win/prsht.h"
#include "win/user32_paint.h"
#include "win/wstr.h"
#include "window_picture.h"

namespace {

using cst_test::Sheet;
using spool_test::kDriver;
using spool_test::kPrinter;
using namespace stamp;
namespace fs = std::filesystem;

enum : int {
    kList = 1326,
    kImport = 1277,
    kManage = 1143,
    kDelete = 1278,
    kTool = 1210,
    kInfo = 1436,
    kPages = 1272,
    kPlacement = 1275,
    kDefaultButton = 1032,
};

// A form file header as a job that records a form writes it: "ZLF1", version 2, its size, the
// ANSI name at 16, paper width and length (0.1 mm) at 80 and 84, colour kind at 88, orientation
// at 90, resolution at 92.
std::vector<char> FormFile(const std::string& name, LONG width, LONG length, WORD colour, WORD orientation, WORD dpi)
{
    std::vector<char> bytes(224, 0);
    std::memcpy(bytes.data(), "ZLF1", 4);
    bytes[4] = 2;
    bytes[6] = static_cast<char>(224);
    std::memcpy(bytes.data() + 16, name.data(), name.size());
    std::memcpy(bytes.data() + 80, &width, 4);
    std::memcpy(bytes.data() + 84, &length, 4);
    std::memcpy(bytes.data() + 88, &colour, 2);
    std::memcpy(bytes.data() + 90, &orientation, 2);
    std::memcpy(bytes.data() + 92, &dpi, 2);
    return bytes;
}

// A list control as it paints itself (background, then its rows).
using ListPicture = test_support::WindowPicture;

class OverlayDialogTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        Install(proc_test::DriverFolder{});
        fs::create_directories(fs::path(sandbox_) / "drive_c" / "forms");
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            return IDYES;
        });
    }
    void TearDown() override
    {
        platform::SetMessageBoxScript({});
        platform::SetModalScript({});
        Ovl_SetFormListFile(nullptr);
        PageTest::TearDown();
    }
    std::u16string Write(const std::string& name, const std::vector<char>& bytes)
    {
        std::ofstream(fs::path(sandbox_) / "drive_c" / "forms" / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        const std::string path = "C:\\forms\\" + name;
        return std::u16string(path.begin(), path.end());
    }
    HKEY Key()
    {
        const std::u16string path =
            u"Software\\" + std::u16string(Ui_TextSettings().vendorWord) + u"\\" + kDriver + u"\\" + kPrinter;
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        return key;
    }
    void Store(const std::vector<std::u16string>& values)
    {
        HKEY key = Key();
        for (size_t i = 0; i < values.size(); ++i) {
            const std::u16string name = u"Form" + std::u16string(1, static_cast<char16_t>(u'1' + i));
            RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(values[i].c_str()),
                           static_cast<DWORD>((values[i].size() + 1) * 2));
        }
        const DWORD count = static_cast<DWORD>(values.size());
        RegSetValueExW(key, u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count);
        RegCloseKey(key);
    }
    DWORD StoredCount()
    {
        HKEY key = Key();
        DWORD type = 0, count = 0, size = sizeof count;
        RegQueryValueExW(key, u"FormCount", nullptr, &type, reinterpret_cast<BYTE*>(&count), &size);
        RegCloseKey(key);
        return count;
    }
    HWND OpenSheet()
    {
        Sheet& sheet = sheets_.emplace_back();
        HANDLE printer = Open();
        std::memcpy(sheet.bytes.data() + sheet_context::kPrinter, &printer, sizeof printer);
        sheet_ = &sheet;
        return OpenPage(204, Prc_DocWOProc, sheet);
    }
    void Click(HWND window, int id) { SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    void ChooseRow(HWND dialog, int comboId, int index)
    {
        SendDlgItemMessageW(dialog, comboId, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(comboId, CBN_SELENDOK),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, comboId)));
    }
    // Opens the dialog with the page's button, lets `act` work in it and presses `finish`; a
    // file dialog opened meanwhile gets `importPath` typed and OK. Whether the dialog opened.
    bool Run(HWND page, const std::function<void(HWND)>& act, int finish)
    {
        bool acted = false;
        platform::SetModalScript([&](HWND dialog, int depth) {
            if (depth > 1) {
                WCHAR folder[MAX_PATH] = {};
                SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
                fileDialogFolder_ = folder;
                SetDlgItemTextW(dialog, edt1, importPath_.c_str());
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
                return true;
            }
            if (acted) return false;
            acted = true;
            act(dialog);
            Click(dialog, finish);
            return true;
        });
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(kOverlayInfo, BN_CLICKED), 0);
        platform::SetModalScript({});
        return acted;
    }
    LRESULT Count(HWND dialog) { return SendDlgItemMessageW(dialog, kList, LB_GETCOUNT, 0, 0); }
    LRESULT Selected(HWND dialog) { return SendDlgItemMessageW(dialog, kList, LB_GETCURSEL, 0, 0); }
    std::u16string Info(HWND dialog)
    {
        WCHAR text[1000] = {};
        GetDlgItemTextW(dialog, kInfo, text, 1000);
        return text;
    }
    OEMDEV& Oem() { return sheet_->oem(); }

    std::deque<Sheet> sheets_;
    Sheet* sheet_ = nullptr;
    std::vector<platform::MessageBoxRecord> boxes_;
    std::u16string importPath_;
    std::u16string fileDialogFolder_;  // where the last file dialog started
};

TEST_F(OverlayDialogTest, ImportingAListedPathOnlySelectsItAndANewFileIsAddedStoredAndDescribed)
{
    const std::u16string first = Write("first.zlf", FormFile("Letterhead", 2100, 2970, 1, 2, 600));
    const std::u16string second = Write("second.zlf", FormFile("Invoice", 1234, 5678, 2, 1, 1200));
    Store({first});
    HWND page = OpenSheet();
    ASSERT_NE(page, nullptr);
    Oem().nFormListPos = 0;

    // The same path in other letters: no second item.
    importPath_ = u"c:\\FORMS\\FIRST.ZLF";
    ASSERT_TRUE(Run(
        page,
        [&](HWND dialog) {
            ASSERT_EQ(Count(dialog), 1);
            EXPECT_EQ(IsWindowVisible(GetDlgItem(dialog, kManage)), FALSE);
            Click(dialog, kImport);
            EXPECT_EQ(Count(dialog), 1);
            EXPECT_EQ(Selected(dialog), 0);
            // Every line of the header data: the labels of the shipped data, a tab, the value.
            EXPECT_EQ(Info(dialog),
                      u"Overlay Name:\tLetterhead\r\nFile Name:\tfirst.zlf\r\nFolder:\tC:\\forms\r\n\r\n"
                      u"Paper Size:\tA4 (210 x 297 mm)\r\nOrientation:\tLandscape\r\nColor:\tGrayscale\r\n"
                      u"Resolution:\t600 dpi\r\n");

            importPath_ = second;
            Click(dialog, kImport);
            ASSERT_EQ(Count(dialog), 2);
            EXPECT_EQ(Selected(dialog), 1);
            EXPECT_EQ(Oem().nFormListPos, 1);
            WCHAR item[300] = {};
            SendDlgItemMessageW(dialog, kList, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(item));
            EXPECT_EQ(std::u16string(item), u"second.zlf (Invoice)");
            // A size no paper of the model has: the user-defined paper's name.
            EXPECT_NE(Info(dialog).find(u"Color:\tColor\r\nResolution:\t1200 dpi"), std::u16string::npos);
            EXPECT_NE(Info(dialog).find(u"Orientation:\tPortrait"), std::u16string::npos);
        },
        IDOK));
    EXPECT_EQ(StoredCount(), 2u);
    EXPECT_EQ(Oem().nFormListPos, 1);
    EXPECT_EQ(SendDlgItemMessageW(page, kFormList, LB_GETCOUNT, 0, 0), 2);
}

TEST_F(OverlayDialogTest, CancelAfterAnImportKeepsTheListButPutsThePrintChoicesBack)
{
    const std::u16string first = Write("first.zlf", FormFile("One", 2100, 2970, 1, 1, 600));
    const std::u16string second = Write("second.zlf", FormFile("Two", 2100, 2970, 1, 1, 600));
    Store({first});
    HWND page = OpenSheet();
    ASSERT_NE(page, nullptr);
    Oem().nFormListPos = 0;
    Oem().nOverlay = 2;
    Oem().nFormLaying = 0;
    importPath_ = second;
    ASSERT_TRUE(Run(
        page,
        [&](HWND dialog) {
            ChooseRow(dialog, kPages, 1);      // "Ovl_FirstPage" 3
            ChooseRow(dialog, kPlacement, 1);  // "Ovl_Front" 1
            EXPECT_EQ(Oem().nOverlay, 3);
            EXPECT_EQ(Oem().nFormLaying, 1);
            Click(dialog, kImport);
        },
        IDCANCEL));
    EXPECT_EQ(StoredCount(), 2u);
    EXPECT_EQ(Oem().nFormListPos, 1);
    EXPECT_EQ(Oem().nOverlay, 2);
    EXPECT_EQ(Oem().nFormLaying, 0);
    EXPECT_EQ(SendDlgItemMessageW(page, kFormList, LB_GETCOUNT, 0, 0), 2);

    // Without an import Cancel puts everything back.
    ASSERT_TRUE(Run(
        page,
        [&](HWND dialog) {
            ChooseRow(dialog, kPages, 2);
            SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, 0, 0);
        },
        IDCANCEL));
    EXPECT_EQ(Oem().nOverlay, 2);
    EXPECT_EQ(Oem().nFormListPos, 1);
}

TEST_F(OverlayDialogTest, DeletingTheOnlyFormEmptiesTheInformationAndMovesTheFocusToImport)
{
    Store({Write("only.zlf", FormFile("Only", 2100, 2970, 1, 1, 600))});
    HWND page = OpenSheet();
    ASSERT_NE(page, nullptr);
    Oem().nFormListPos = 0;
    ASSERT_TRUE(Run(
        page,
        [&](HWND dialog) {
            ASSERT_EQ(Selected(dialog), 0);
            EXPECT_FALSE(Info(dialog).empty());
            Click(dialog, kDelete);
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_NE(boxes_[0].type & MB_YESNO, 0u);
            // The question says what happens: the entry leaves the list, the file stays.
            EXPECT_NE(boxes_[0].text.find(u"The form is taken off the list; its file is not deleted."),
                      std::u16string::npos);
            EXPECT_EQ(Count(dialog), 0);
            EXPECT_EQ(Info(dialog), u"");
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kImport));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kDelete)));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kPages)));
            EXPECT_EQ(Oem().nFormListPos, -1);
        },
        IDOK));
    EXPECT_EQ(StoredCount(), 0u);
    EXPECT_TRUE(fs::exists(fs::path(sandbox_) / "drive_c" / "forms" / "only.zlf"));
}

// The delete question names the form file and the form it holds and speaks of nothing else: the
// common question text followed by the overlay form's.
TEST_F(OverlayDialogTest, TheDeleteQuestionNamesTheFileAndTheForm)
{
    Store({Write("first.zlf", FormFile("Plan A", 2100, 2970, 1, 1, 600)),
           Write("second.zlf", FormFile("Plan B", 2100, 2970, 1, 1, 600))});
    HWND page = OpenSheet();
    ASSERT_NE(page, nullptr);
    Oem().nFormListPos = 0;
    ASSERT_TRUE(Run(
        page,
        [&](HWND dialog) {
            ASSERT_EQ(Selected(dialog), 0);
            Click(dialog, kDelete);
            ASSERT_EQ(boxes_.size(), 1u);
            const std::u16string& text = boxes_[0].text;
            EXPECT_NE(text.find(u"first.zlf"), std::u16string::npos) << "the file name with its extension";
            EXPECT_NE(text.find(u"Plan A"), std::u16string::npos) << "the form name";
            EXPECT_EQ(text.find(u"Plan B"), std::u16string::npos);
            for (const std::u16string* shown : {&text, static_cast<const std::u16string*>(&boxes_[0].caption)})
                EXPECT_EQ(shown->find(u"Easy Set"), std::u16string::npos) << "the question is about a form";
            EXPECT_EQ(Count(dialog), 1);
        },
        IDOK));
    EXPECT_EQ(StoredCount(), 1u);
}

// A print choice with the keyboard focus shows its item in the highlight colour with the focus
// frame around it, on both templates (host forms 119, device forms 195).
TEST_F(OverlayDialogTest, AFocusedPrintChoiceShowsItsItemOnTheHighlightWithTheFocusFrame)
{
    ModelRecord* model = const_cast<ModelRecord*>(Ui_Model());
    ASSERT_NE(model, nullptr);
    const ModelRecord saved = *model;
    Store({Write("only.zlf", FormFile("Only", 2100, 2970, 1, 1, 600))});
    struct Case {
        const char* what;
        LONG overlayType;
        std::vector<int> combos;
    };
    const Case cases[] = {{"host forms", saved.Overlay_DlgType, {kPages, kPlacement}}, {"device forms", 0, {kPages}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model->Overlay_DlgType = c.overlayType;
        if (c.overlayType == 0) Store({u"LOGO,Company logo,2"});
        HWND page = OpenSheet();
        ASSERT_NE(page, nullptr);
        Oem().nFormListPos = 0;
        ASSERT_TRUE(Run(
            page,
            [&](HWND dialog) {
                for (int id : c.combos) {
                    SCOPED_TRACE(id);
                    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(dialog, id)));
                    const test_support::FocusedComboField field =
                        test_support::LookAtFocusedCombo(GetDlgItem(dialog, id));
                    EXPECT_EQ(field.background, GetSysColor(COLOR_HIGHLIGHT));
                    EXPECT_GT(field.framePixels, 0);
                }
            },
            IDCANCEL));
        Close();
    }
    *model = saved;
}

// A form list kept in an INI file: the page's start-up check reads the selected form's entry
// ("Form%d", numbered from 1) from the printer's section of that file, not from the user's key.
TEST_F(OverlayDialogTest, TheStartUpCheckReadsTheSelectedFormFromAListKeptInAnIniFile)
{
    const std::u16string first = Write("a.zlf", FormFile("A", 2100, 2970, 1, 1, 600));
    const std::u16string second = Write("b.zlf", FormFile("B", 2100, 2970, 1, 1, 600));
    const std::u16string ini = u"C:\\forms\\lists.ini";
    struct Case {
        const char* name;
        const char16_t* entry;  // the value of "Form2"; nullptr: none
        SHORT position;
    };
    const Case cases[] = {
        {"the entry names a form", second.c_str(), 1},
        {"the entry names a file that is gone", u"C:\\forms\\gone.zlf", 0},
        {"no entry", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritePrivateProfileStringW(kPrinter, u"Form2", c.entry, ini.c_str());
        FormListNode a{}, b{};
        std::memcpy(a.path, first.c_str(), (first.size() + 1) * sizeof(WCHAR));
        std::memcpy(b.path, second.c_str(), (second.size() + 1) * sizeof(WCHAR));
        a.next = &b;
        b.prev = &a;
        FormList forms{};
        forms.iniMode = 1;
        std::memcpy(forms.iniPath, ini.c_str(), (ini.size() + 1) * sizeof(WCHAR));
        forms.first = &a;
        forms.last = &b;
        Sheet& sheet = sheets_.emplace_back();
        HANDLE printer = Open();
        std::memcpy(sheet.bytes.data() + sheet_context::kPrinter, &printer, sizeof printer);
        FormList* held = &forms;
        std::memcpy(sheet.workArea() + sheet_context::kWorkAreaFormList, &held, sizeof held);
        sheet.oem().bOverlay = 1;
        sheet.oem().nFormListPos = 1;
        sheet.oem().nOverlay_Switch_op = kOverlayModeHostPrint;
        ASSERT_NE(OpenPage(204, Prc_DocWOProc, sheet), nullptr);
        EXPECT_EQ(sheet.oem().nFormListPos, c.position);
        EXPECT_EQ(sheet.oem().bOverlay, 1);
        Close();
        held = nullptr;
        std::memcpy(sheet.workArea() + sheet_context::kWorkAreaFormList, &held, sizeof held);
    }
}

// Form lists kept in a profile file: the page lists the forms of the printer's section, an import
// through the overlay dialog is stored there (numbered from 1, the entry of a file that is gone
// left out), and the file dialog starts in the folder kept in that section and keeps the one
// chosen there. The user's key of the printer is not written.
TEST_F(OverlayDialogTest, AFormListKeptInAProfileFileIsReadAndWrittenThere)
{
    const std::u16string ini = u"C:\\forms\\lists.ini";
    const std::u16string first = Write("first.zlf", FormFile("One", 2100, 2970, 1, 1, 600));
    fs::create_directories(fs::path(sandbox_) / "drive_c" / "forms" / "starting");
    fs::create_directories(fs::path(sandbox_) / "drive_c" / "forms" / "other");
    const std::vector<char> bytes = FormFile("Two", 2100, 2970, 1, 1, 600);
    std::ofstream(fs::path(sandbox_) / "drive_c" / "forms" / "other" / "second.zlf", std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const std::u16string second = u"C:\\forms\\other\\second.zlf";
    WritePrivateProfileStringW(kPrinter, u"FormCount", u"2", ini.c_str());
    WritePrivateProfileStringW(kPrinter, u"Form1", u"C:\\forms\\gone.zlf", ini.c_str());
    WritePrivateProfileStringW(kPrinter, u"Form2", first.c_str(), ini.c_str());
    WritePrivateProfileStringW(kPrinter, u"FormInitialDir", u"C:\\forms\\starting\\", ini.c_str());
    Ovl_SetFormListFile(ini.c_str());

    HWND page = OpenSheet();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(SendDlgItemMessageW(page, kFormList, LB_GETCOUNT, 0, 0), 1);
    Oem().nFormListPos = 0;
    importPath_ = second;
    ASSERT_TRUE(Run(
        page,
        [&](HWND dialog) {
            // A selected form would propose its own folder.
            SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
            Click(dialog, kImport);
            EXPECT_EQ(Count(dialog), 2);
        },
        IDOK));
    const auto lower = [](std::u16string text) {
        for (char16_t& c : text) c = static_cast<char16_t>(c < 128 ? std::tolower(c) : c);
        return text;
    };
    EXPECT_EQ(lower(fileDialogFolder_), u"c:\\forms\\starting");
    const auto value = [&](const char16_t* key) {
        WCHAR text[300] = {};
        GetPrivateProfileStringW(kPrinter, key, u"", text, 300, ini.c_str());
        return std::u16string(text);
    };
    EXPECT_EQ(value(u"FormCount"), u"2");
    EXPECT_EQ(value(u"Form1"), first);
    EXPECT_EQ(lower(value(u"Form2")), lower(second));
    EXPECT_EQ(lower(value(u"FormInitialDir")), u"c:\\forms\\other\\");
    EXPECT_EQ(StoredCount(), 0u);
    HKEY key = Key();
    DWORD type = 0, size = 0;
    EXPECT_NE(RegQueryValueExW(key, u"FormInitialDir", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    RegCloseKey(key);
}

// With the lists kept in a profile file, a deletion in the dialog and the sheet's apply store the
// sheet's list in the printer's section of that file.
TEST_F(OverlayDialogTest, DeleteAndApplyStoreAFormListKeptInAProfileFile)
{
    const std::u16string ini = u"C:\\forms\\lists.ini";
    const std::u16string first = Write("first.zlf", FormFile("One", 2100, 2970, 1, 1, 600));
    const std::u16string second = Write("second.zlf", FormFile("Two", 2100, 2970, 1, 1, 600));
    WritePrivateProfileStringW(kPrinter, u"FormCount", u"2", ini.c_str());
    WritePrivateProfileStringW(kPrinter, u"Form1", first.c_str(), ini.c_str());
    WritePrivateProfileStringW(kPrinter, u"Form2", second.c_str(), ini.c_str());
    Ovl_SetFormListFile(ini.c_str());
    const auto value = [&](const char16_t* key) {
        WCHAR text[300] = {};
        GetPrivateProfileStringW(kPrinter, key, u"", text, 300, ini.c_str());
        return std::u16string(text);
    };
    HWND page = OpenSheet();
    ASSERT_NE(page, nullptr);
    Oem().nFormListPos = 0;
    ASSERT_TRUE(Run(
        page,
        [&](HWND dialog) {
            ASSERT_EQ(Count(dialog), 2);
            SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, 0, 0);
            Click(dialog, kDelete);
            EXPECT_EQ(Count(dialog), 1);
        },
        IDOK));
    EXPECT_EQ(value(u"FormCount"), u"1");
    EXPECT_EQ(value(u"Form1"), second);
    EXPECT_EQ(value(u"Form2"), u"");

    // Written over behind the sheet's back: the apply stores the sheet's list again.
    WritePrivateProfileStringW(kPrinter, u"FormCount", u"2", ini.c_str());
    WritePrivateProfileStringW(kPrinter, u"Form1", first.c_str(), ini.c_str());
    WritePrivateProfileStringW(kPrinter, u"Form2", first.c_str(), ini.c_str());
    Notify(page, PSN_APPLY);
    EXPECT_EQ(value(u"FormCount"), u"1");
    EXPECT_EQ(value(u"Form1"), second);
    EXPECT_EQ(StoredCount(), 0u);
}

// The device-form template: no import, placement or information; OK needs no placement, and the
// download tool's button follows the model's switch.
TEST_F(OverlayDialogTest, TheDeviceFormTemplateListsRegisteredFormsAndNeedsNoPlacement)
{
    ModelRecord* model = const_cast<ModelRecord*>(Ui_Model());
    ASSERT_NE(model, nullptr);
    const ModelRecord saved = *model;
    model->Overlay_DlgType = 0;
    HKEY key = Key();
    const std::u16string value = u"LOGO,Company logo,2";
    RegSetValueExW(key, u"Form1", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * 2));
    const DWORD one = 1;
    RegSetValueExW(key, u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    RegCloseKey(key);
    for (LONG tool : {0, 1}) {
        SCOPED_TRACE(tool);
        model->PrinterOverlay_DLMgr = tool;
        HWND page = OpenSheet();
        ASSERT_NE(page, nullptr);
        Oem().nFormListPos = 0;
        Oem().nFormLaying = 7;
        ASSERT_TRUE(Run(
            page,
            [&](HWND dialog) {
                EXPECT_EQ(GetDlgItem(dialog, kImport), nullptr);
                EXPECT_EQ(GetDlgItem(dialog, kPlacement), nullptr);
                EXPECT_EQ(IsWindowVisible(GetDlgItem(dialog, kTool)) != FALSE, tool == 1);
                ASSERT_EQ(Count(dialog), 1);
                WCHAR item[300] = {};
                SendDlgItemMessageW(dialog, kList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(item));
                EXPECT_EQ(std::u16string(item), u"LOGO (Company logo) Printer");
                ChooseRow(dialog, kPages, 3);  // "Ovl_OddPage" 5
            },
            IDOK));
        EXPECT_EQ(Oem().nOverlay, 5);
        EXPECT_EQ(Oem().nFormLaying, 7);
        EXPECT_EQ(Oem().nFormListPos, 0);
        Close();
    }
    *model = saved;
}

// The management dialog of the device forms, opened from the device-form template's button.
class ManageFormsTest : public OverlayDialogTest {
protected:
    enum : int { kAvailable = 1563, kDriverList = 1568, kNew = 1569, kFile = 1572, kForm = 1574, kLocation = 1619 };
    void SetUp() override
    {
        OverlayDialogTest::SetUp();
        model_ = const_cast<ModelRecord*>(Ui_Model());
        ASSERT_NE(model_, nullptr);
        saved_ = *model_;
        model_->Overlay_DlgType = 0;
    }
    void TearDown() override
    {
        if (model_) *model_ = saved_;
        OverlayDialogTest::TearDown();
    }
    // Installs the shipped description data with the management dialog's template switch set to
    // `type` ("TYPE1" or "TYPE2"); `model_` is the new model record, null when none was loaded.
    void InstallWithManagementTemplate(const char* type)
    {
        proc_test::DriverFolder folder;
        folder.dataSource =
            testing_support::ShippedDescriptionWithSwitch(QELMAR_XPD_SOURCE_DIR, "PrinterOverlay_MgrType", type);
        Install(folder);
        model_ = const_cast<ModelRecord*>(Ui_Model());
        if (!model_) return;
        saved_ = *model_;
        model_->Overlay_DlgType = 0;
    }
    std::u16string StoredValue(int number)
    {
        HKEY key = Key();
        const std::u16string name = u"Form" + std::u16string(1, static_cast<char16_t>(u'0' + number));
        WCHAR value[300] = {};
        DWORD type = 0, size = sizeof value - 2;
        RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
        RegCloseKey(key);
        return value;
    }
    void Type(HWND dialog, int id, const char16_t* text)
    {
        SetDlgItemTextW(dialog, id, text);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, EN_UPDATE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    std::u16string Field(HWND dialog, int id)
    {
        WCHAR text[300] = {};
        GetDlgItemTextW(dialog, id, text, 300);
        return text;
    }
    // Where control `id` stands in the dialog's client area (all 0 when put away).
    static RECT Place(HWND dialog, int id)
    {
        RECT box{};
        GetWindowRect(GetDlgItem(dialog, id), &box);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
        return box;
    }
    // Opens 195 from the page, then 127 from its button; `act` works in 127, which ends with
    // `finish`; 195 ends with OK.
    bool RunManage(const std::function<void(HWND)>& act, int finish, const std::function<void()>& before = {})
    {
        HWND page = OpenSheet();
        if (!page) return false;
        bool acted = false;
        platform::SetModalScript([&](HWND dialog, int depth) {
            if (depth == 1) {
                if (before) before();
                Click(dialog, 1143);
                Click(dialog, IDOK);
                return true;
            }
            if (acted) return false;
            acted = true;
            act(dialog);
            Click(dialog, finish);
            return true;
        });
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(kOverlayInfo, BN_CLICKED), 0);
        platform::SetModalScript({});
        return acted;
    }
    ModelRecord* model_ = nullptr;
    ModelRecord saved_{};
};

TEST_F(ManageFormsTest, ANewEntryNeedsAUniqueNameAndIsStoredSoThatItReadsBackTheSame)
{
    ASSERT_TRUE(RunManage(
        [&](HWND dialog) {
            EXPECT_EQ(GetDlgItem(dialog, kAvailable) != nullptr, true);
            Click(dialog, kNew);
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));  // no file name yet
            // Commas would split the stored value: both fields refuse them.
            Type(dialog, kFile, u"LO,GO");
            Type(dialog, kForm, u"Company, Inc");
            EXPECT_EQ(Field(dialog, kFile), u"LOGO");
            EXPECT_EQ(Field(dialog, kForm), u"Company Inc");
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
            // A second entry of the same name and location is refused until its location differs.
            Click(dialog, kNew);
            Type(dialog, kFile, u"logo");
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
            SendDlgItemMessageW(dialog, kLocation, CB_SETCURSEL, 1, 0);  // "Printer", id 2
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kLocation, CBN_SELENDOK),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, kLocation)));
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        },
        IDOK));
    EXPECT_EQ(StoredCount(), 2u);
    EXPECT_EQ(StoredValue(1), u"LOGO,Company Inc,1");
    EXPECT_EQ(StoredValue(2), u"logo,,2");
    // What was stored opens as the same two entries.
    DeviceFormList* list = Ovl_OpenDeviceFormList(kPrinter, kDriver);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->first, nullptr);
    EXPECT_STREQ(list->first->comment, "Company Inc");
    ASSERT_NE(list->first->next, nullptr);
    EXPECT_EQ(list->first->next->formNumber, 2);
    Ovl_CloseDeviceFormList(list);
}

// The hint area of the management dialog follows the new entry's file name: it asks for what the
// name lacks while OK cannot be pressed, and goes away once the name is valid and OK can. Both
// templates behave alike: 127, and 194 of description data whose model has "PrinterOverlay_MgrType"
// TYPE2 (the driver's list only).
TEST_F(ManageFormsTest, TheHintAreaGoesAwayOnceTheNewEntrysNameIsValid)
{
    const struct {
        LONG naming;  // "PrinterOverlay_FileName": 2 asks for 8.3 names
        const char16_t* name;
        const char16_t* hint;  // empty: the hint area is put away
    } steps[] = {
        {1, u"", u"Enter a file name."}, {1, u"FORM1.ZLF", u""},
        {1, u"", u"Enter a file name."}, {2, u"LONGFORMNAME.ZLF", u"The file name must be a short (8.3) name."},
        {2, u"FORM1.ZLF", u""},          {1, u"LONGFORMNAME.ZLF", u""},
    };
    for (const char* type : {"TYPE1", "TYPE2"}) {
        SCOPED_TRACE(type);
        InstallWithManagementTemplate(type);
        ASSERT_NE(model_, nullptr);
        const bool driverListOnly = std::string(type) == "TYPE2";
        ASSERT_TRUE(RunManage(
            [&](HWND dialog) {
                EXPECT_EQ(GetDlgItem(dialog, kAvailable) == nullptr, driverListOnly) << "the template of the type";
                Click(dialog, kNew);
                const RECT placed = Place(dialog, kHintTextControl);
                ASSERT_GT(placed.right - placed.left, 0);
                for (const auto& step : steps) {
                    SCOPED_TRACE(wstr::ToUtf8(step.name) + " naming " + std::to_string(step.naming));
                    model_->PrinterOverlay_FileName = step.naming;
                    Type(dialog, kFile, step.name);
                    const bool hint = step.hint[0] != 0;
                    EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE, !hint);
                    const RECT text = Place(dialog, kHintTextControl), icon = Place(dialog, kHintIconControl);
                    EXPECT_EQ(text.right > text.left, hint);
                    EXPECT_EQ(icon.right > icon.left, hint);
                    if (hint) {
                        EXPECT_EQ(text.left, placed.left);
                        EXPECT_EQ(text.top, placed.top);
                        EXPECT_EQ(Field(dialog, kHintTextControl), step.hint);
                    }
                }
            },
            IDCANCEL));
        Close();
    }
}

// The hint of the management dialog says what is so on both templates: with a form registered, to
// select one; once the last one is removed, that none is registered, while OK can be pressed (there
// is no entry to correct).
TEST_F(ManageFormsTest, TheHintSaysWhetherAFormIsRegistered)
{
    for (const char* type : {"TYPE1", "TYPE2"}) {
        SCOPED_TRACE(type);
        InstallWithManagementTemplate(type);
        ASSERT_NE(model_, nullptr);
        HKEY key = Key();
        const std::u16string value = u"LOGO,Company logo,1";
        RegSetValueExW(key, u"Form1", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * 2));
        const DWORD one = 1;
        RegSetValueExW(key, u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
        RegCloseKey(key);
        // The hint as shown: its text while the hint area has room, else empty.
        const auto shown = [&](HWND dialog) {
            const RECT text = Place(dialog, kHintTextControl);
            return text.right > text.left ? Field(dialog, kHintTextControl) : std::u16string();
        };
        std::vector<std::u16string> hints;
        bool okAfterRemoval = false;
        ASSERT_TRUE(RunManage(
            [&](HWND dialog) {
                hints.push_back(shown(dialog));
                LVITEMW row{};
                row.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
                row.state = LVIS_SELECTED | LVIS_FOCUSED;
                SendDlgItemMessageW(dialog, kDriverList, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&row));
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1566, BN_CLICKED), 0);  // Remove
                ASSERT_EQ(SendDlgItemMessageW(dialog, kDriverList, LVM_GETITEMCOUNT, 0, 0), 0);
                hints.push_back(shown(dialog));
                okAfterRemoval = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE;
            },
            IDCANCEL));
        EXPECT_EQ(hints,
                  (std::vector<std::u16string>{u"Select an overlay form.", u"No overlay form has been registered."}));
        EXPECT_TRUE(okAfterRemoval);
        Close();
    }
}

// The labels, buttons and group of both templates (127, and 194 of "PrinterOverlay_MgrType" TYPE2,
// which lacks the available list and its buttons) show the texts the description data gives them.
TEST_F(ManageFormsTest, EveryLabelAndButtonShowsItsTextFromTheDescriptionData)
{
    const struct {
        int id;
        const char* key;
        bool inBothTemplates;
    } controls[] = {
        {1562, "OvlForm_Available", false}, {1564, "OvlForm_Add", false},     {1565, "OvlForm_AddAll", false},
        {1566, "OvlForm_Remove", true},     {1567, "OvlForm_DrvList", true},  {1569, "OvlForm_New", true},
        {1570, "OvlForm_Edit", true},       {1571, "OvlForm_FileName", true}, {1573, "OvlForm_FormName", true},
        {1617, "OvlForm_Location", true},
    };
    for (const char* type : {"TYPE1", "TYPE2"}) {
        SCOPED_TRACE(type);
        bool switched = false;
        int texts = 0;
        proc_test::DriverFolder folder;
        // Each text of the dialog's entry becomes its key in brackets.
        folder.dataSource = testing_support::ShippedDescriptionEdited(QELMAR_XPD_SOURCE_DIR, [&](std::string& line) {
            for (const auto& control : controls) {
                const std::string item = "  item \"" + std::string(control.key) + "\" \"";
                if (line.rfind(item, 0) != 0) continue;
                line = item + "[" + control.key + "]\"";
                ++texts;
            }
            return testing_support::EditSwitch(line, "PrinterOverlay_MgrType", type, switched);
        });
        ASSERT_TRUE(switched);
        ASSERT_EQ(texts, static_cast<int>(std::size(controls))) << "the shipped data has a text for every control";
        Install(folder);
        model_ = const_cast<ModelRecord*>(Ui_Model());
        ASSERT_NE(model_, nullptr);
        saved_ = *model_;
        model_->Overlay_DlgType = 0;
        const bool full = std::string(type) == "TYPE1";
        ASSERT_TRUE(RunManage(
            [&](HWND dialog) {
                for (const auto& control : controls) {
                    SCOPED_TRACE(control.key);
                    if (!full && !control.inBothTemplates) {
                        EXPECT_EQ(GetDlgItem(dialog, control.id), nullptr);
                        continue;
                    }
                    EXPECT_EQ(Field(dialog, control.id), u"[" + wstr::FromUtf8(control.key) + u"]");
                }
            },
            IDCANCEL));
        Close();
    }
}

// Cancel changes nothing: the registered entries stay as stored, and the form location of the
// settings, which the dialog starts from the shipped default, goes back to what it was.
TEST_F(ManageFormsTest, CancelKeepsTheRegisteredEntriesAndTheLocationSetting)
{
    HKEY key = Key();
    const std::u16string value = u"LOGO,Company logo,2";
    RegSetValueExW(key, u"Form1", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * 2));
    const DWORD one = 1;
    RegSetValueExW(key, u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    RegCloseKey(key);
    DWORD before = 0;
    ASSERT_TRUE(RunManage(
        [&](HWND dialog) {
            before = Oem().dwOvlSrcType;
            ASSERT_EQ(SendDlgItemMessageW(dialog, kDriverList, LVM_GETITEMCOUNT, 0, 0), 1);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1566, BN_CLICKED), 0);  // nothing selected: nothing removed
            Click(dialog, kNew);
            Type(dialog, kFile, u"OTHER");
        },
        IDCANCEL, [&] { Oem().dwOvlSrcType = 2; }));
    EXPECT_EQ(before, 1u);  // the shipped default location, "OvlForm_Local"
    EXPECT_EQ(Oem().dwOvlSrcType, 2u) << "as it was before the dialog opened";
    EXPECT_EQ(StoredCount(), 1u);
    EXPECT_EQ(StoredValue(1), u"LOGO,Company logo,2");
}

// Every row of the available list and each registered row whose form the device reported carry
// the device's picture at their left edge; a registered row the device did not report has none.
// Rows are 16 pixels high.
TEST_F(ManageFormsTest, FormsTheDeviceReportedCarryTheDevicePicture)
{
    Store({u"LOGO,Company logo,1", u"MEMO,,1"});
    // What the device query leaves in the sheet's list when the device reports LOGO and STAMP.
    const auto reported = [&] {
        DeviceFormList* forms = nullptr;
        std::memcpy(&forms, sheet_->workArea() + sheet_context::kWorkAreaDeviceFormList, sizeof forms);
        ASSERT_NE(forms, nullptr);
        ASSERT_NE(Ovl_FindDeviceForm(forms, "LOGO", 1), nullptr);
        Ovl_FindDeviceForm(forms, "LOGO", 1)->onDevice = 1;
        DeviceFormEntry* stamp = Ovl_AddDeviceForm(forms, "STAMP", 1);
        ASSERT_NE(stamp, nullptr);
        stamp->onDevice = 1;
    };
    struct Case {
        int list;
        const char16_t* file;
        bool marked;
    };
    const Case cases[] = {{kAvailable, u"STAMP", true}, {kDriverList, u"LOGO", true}, {kDriverList, u"MEMO", false}};
    ASSERT_TRUE(RunManage(
        [&](HWND dialog) {
            for (const Case& c : cases) {
                SCOPED_TRACE(wstr::ToUtf8(c.file));
                HWND list = GetDlgItem(dialog, c.list);
                ASSERT_NE(list, nullptr);
                LRESULT row = -1;
                for (LRESULT i = 0; i < SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); ++i) {
                    WCHAR text[64] = {};
                    LVITEMW item{};
                    item.pszText = text;
                    item.cchTextMax = 64;
                    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
                    if (std::u16string(text) == c.file) row = i;
                }
                ASSERT_GE(row, 0);
                RECT bounds{};
                bounds.left = LVIR_BOUNDS;
                ASSERT_TRUE(
                    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds)));
                EXPECT_EQ(bounds.bottom - bounds.top, 16);
                const bool selected = (SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) &
                                       LVIS_SELECTED) != 0;
                const ListPicture picture(list);
                // The picture's place inside the row (the row's edges may carry the focus frame).
                const RECT mark{bounds.left + 1, bounds.top + 1, bounds.left + 15, bounds.bottom - 1};
                const int differing = picture.Differing(mark, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
                if (c.marked) EXPECT_GT(differing, 20);
                else EXPECT_EQ(differing, 0);
            }
        },
        IDCANCEL, reported));
}

// Opening asks the device at the printer's address for its forms (set 1). A form registered under
// its name in another case and at the location its storage keyword names stays in the driver's
// list with its own form name, now known to be on the device, so its file name cannot be edited; a
// form whose storage keyword names no location takes the location new entries start in and waits
// in the available list with the device's description. The name columns fit their widest text.
TEST_F(ManageFormsTest, TheDeviceIsAskedForItsFormsWhenTheDialogOpens)
{
    proc_test::DriverFolder folder;
    folder.device = proc_test::DeviceLibrary::ScriptedRules;
    Install(folder);
    model_ = const_cast<ModelRecord*>(Ui_Model());
    ASSERT_NE(model_, nullptr);
    saved_ = *model_;
    model_->Overlay_DlgType = 0;
    platform::SetPortTransceiverValue(u"IP_192.0.2.10", u"IPAddress", u"192.0.2.10");
    const auto add = reinterpret_cast<void (*)(const char*, const char*, const char*)>(
        GetProcAddress(Mdl_DeviceLibrary(), "StandIn_AddOverlayForm"));
    const auto asked =
        reinterpret_cast<int (*)(char*, int*, int*)>(GetProcAddress(Mdl_DeviceLibrary(), "StandIn_OverlayRequest"));
    ASSERT_NE(add, nullptr);
    ASSERT_NE(asked, nullptr);
    add(nullptr, nullptr, nullptr);
    add("Logo on the printer", "logo", "OvlForm_Device");  // the location "Printer", id 2
    add("Stamp form", "STAMP", "OvlForm_HDD");             // no location has this keyword
    Store({u"LOGO,Company logo,2"});
    using Row = std::vector<std::u16string>;
    const auto rows = [](HWND list) {
        std::vector<Row> out;
        for (LRESULT i = 0; i < SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); ++i) {
            Row row;
            for (int column = 0; column < 3; ++column) {
                WCHAR text[64] = {};
                LVITEMW item{};
                item.iSubItem = column;
                item.pszText = text;
                item.cchTextMax = 64;
                SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
                row.push_back(text);
            }
            out.push_back(row);
        }
        return out;
    };
    const auto width = [](HWND list, const char16_t* text) {
        return static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text)));
    };
    ASSERT_TRUE(RunManage(
        [&](HWND dialog) {
            HWND available = GetDlgItem(dialog, kAvailable), driver = GetDlgItem(dialog, kDriverList);
            EXPECT_EQ(rows(available), (std::vector<Row>{{u"STAMP", u"Stamp form", u"This Computer"}}));
            EXPECT_EQ(rows(driver), (std::vector<Row>{{u"LOGO", u"Company logo", u"Printer"}}));
            HWND header = reinterpret_cast<HWND>(SendMessageW(available, LVM_GETHEADER, 0, 0));
            const int margin = static_cast<int>(SendMessageW(header, HDM_GETBITMAPMARGIN, 0, 0));
            EXPECT_EQ(SendMessageW(available, LVM_GETCOLUMNWIDTH, 0, 0),
                      std::max(50, width(available, u"STAMP") + 16 + margin));
            EXPECT_EQ(SendMessageW(available, LVM_GETCOLUMNWIDTH, 1, 0),
                      std::max(50, width(available, u"Stamp form") + margin));
            // The location rows are 16 pixels high, the selection field too.
            EXPECT_EQ(SendDlgItemMessageW(dialog, kLocation, CB_GETITEMHEIGHT, 0, 0), 16);
            EXPECT_EQ(SendDlgItemMessageW(dialog, kLocation, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 16);
            // The registered form the device holds: its file name is the device's.
            LVITEMW state{};
            state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(driver, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kFile)));
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kForm)));
            SendMessageW(available, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
            Click(dialog, 1564);  // "Add Sel =>"
        },
        IDOK));
    char address[64] = {};
    int set = -1, frees = 0;
    EXPECT_EQ(asked(address, &set, &frees), 1);
    EXPECT_STREQ(address, "192.0.2.10");
    EXPECT_EQ(set, 1);
    EXPECT_EQ(frees, 1);
    EXPECT_EQ(StoredCount(), 2u);
    EXPECT_EQ(StoredValue(1), u"LOGO,Company logo,2");
    EXPECT_EQ(StoredValue(2), u"STAMP,Stamp form,1");
    DeviceFormList* forms = nullptr;
    std::memcpy(&forms, sheet_->workArea() + sheet_context::kWorkAreaDeviceFormList, sizeof forms);
    ASSERT_NE(forms, nullptr);
    for (const char* name : {"LOGO", "STAMP"}) {
        SCOPED_TRACE(name);
        const DeviceFormEntry* entry = Ovl_FindDeviceForm(forms, name, std::string(name) == "LOGO" ? 2 : 1);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->onDevice, 1);
        EXPECT_EQ(entry->registered, 1);
    }
}

// The printer overlay dialog, opened from the page's button in printer-overlay mode, and the
// printer's overlay list it opens for each side.
class DeviceOverlayTest : public OverlayDialogTest {
protected:
    enum : int {
        kFrontPrint = 3114,
        kFrontName = 3116,
        kFrontList = 3117,
        kFrontColor = 3119,
        kFrontDensity = 3121,
        kFrontPlacement = 3125,
        kBackPrint = 3126,
        kBackName = 3128,
        kBackColor = 3131,
        kBackDensity = 3133,
        kBackPlacement = 3137,
        kSame = 3138,
        kPagesCombo = 3140,
        kFileList = 3143,
        kInfoList = 3110,
    };
    HWND OpenOverlayPage()
    {
        HWND page = OpenSheet();
        if (page) Oem().nOverlay_Switch_op = kOverlayModeDevicePrint;
        return page;
    }
    // Plays `act` in 3108 (then presses `finish` unless `act` ended it); `list` plays in 3141.
    bool RunDevice(HWND page, const std::function<void(HWND)>& act, int finish,
                   const std::function<void(HWND)>& list = {})
    {
        bool acted = false;
        platform::SetModalScript([&](HWND dialog, int depth) {
            if (depth > 1) {
                if (list) list(dialog);
                return true;
            }
            if (acted) return false;
            acted = true;
            act(dialog);
            if (IsWindow(dialog)) Click(dialog, finish);
            return true;
        });
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(kOverlayInfo, BN_CLICKED), 0);
        platform::SetModalScript({});
        return acted;
    }
    void Check(HWND dialog, int id, bool on)
    {
        CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
        Click(dialog, id);
    }
    void TypeDensity(HWND dialog, int id, const char16_t* text)
    {
        SetDlgItemTextW(dialog, id, text);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    std::u16string ComboText(HWND dialog, int id, int index)
    {
        WCHAR text[100] = {};
        SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
        return text;
    }
    std::u16string Cell(HWND list, int row, int column)
    {
        WCHAR text[100] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 100;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return text;
    }
    void ClickColumn(HWND dialog, int column)
    {
        NMLISTVIEW click{};
        click.hdr.hwndFrom = GetDlgItem(dialog, kFileList);
        click.hdr.idFrom = kFileList;
        click.hdr.code = LVN_COLUMNCLICK;
        click.iItem = -1;
        click.iSubItem = column;
        SendMessageW(dialog, WM_NOTIFY, kFileList, reinterpret_cast<LPARAM>(&click));
    }
    void StoreOrder(const std::vector<int32_t>& numbers)
    {
        const std::u16string path = u"Software\\" + std::u16string(Ui_TextSettings().vendorWord) + u"\\" + kDriver +
                                    u"\\" + kPrinter + u"\\DevOvlDevFile\\";
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        RegSetValueExW(key, u"Order", 0, REG_BINARY, reinterpret_cast<const BYTE*>(numbers.data()),
                       static_cast<DWORD>(numbers.size() * 4));
        RegCloseKey(key);
    }
};

TEST_F(DeviceOverlayTest, BothSidesOffWarnsAndADensityOutOfRangeStopsOnlyASidePrinting)
{
    WCHAR bothOff[kMessageBoxChars];
    Ui_GetMessageStr(296, bothOff, kMessageBoxChars);
    ASSERT_NE(bothOff[0], 0);
    HWND page = OpenOverlayPage();
    ASSERT_NE(page, nullptr);
    DeviceOverlayInfo& d = Oem().DevOvlInfo;
    d.bDevOvlSurfacePrint = 0;
    d.bDevOvlBackPrint = 0;
    d.bDevOvlSameSurface = 0;
    d.DevOvlBack.nDevOvlDensity = 150;  // out of range: kept, clamped at OK
    ASSERT_TRUE(RunDevice(
        page,
        [&](HWND dialog) {
            Click(dialog, IDOK);
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_EQ(boxes_[0].text, std::u16string(bothOff));
            ASSERT_TRUE(IsWindow(dialog));  // stays open
            Check(dialog, kFrontPrint, true);
            // 19 and 101 with the front printing stop OK at the front density.
            for (const char16_t* typed : {u"19", u"101"}) {
                TypeDensity(dialog, kFrontDensity, typed);
                Click(dialog, IDOK);
                ASSERT_TRUE(IsWindow(dialog));
                EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kFrontDensity));
            }
            TypeDensity(dialog, kFrontDensity, u"55");
            TypeDensity(dialog, kBackDensity, u"19");  // the back does not print: ignored
        },
        IDOK));
    EXPECT_EQ(d.bDevOvlSurfacePrint, 1);
    EXPECT_EQ(d.DevOvlSurface.nDevOvlDensity, 55);
    EXPECT_EQ(d.DevOvlBack.nDevOvlDensity, 100);
}

// The information list's background: the row labels on the button face, and the front and back
// columns on the window colour while their side prints, on the button face while it does not;
// the width right of the columns follows the back's. Rows draw no background of their own.
TEST_F(DeviceOverlayTest, TheInformationListColoursTheColumnOfEachSideThatPrints)
{
    HWND page = OpenOverlayPage();
    ASSERT_NE(page, nullptr);
    struct Case {
        bool front, back;
    };
    const Case cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    const COLORREF window = GetSysColor(COLOR_WINDOW), face = GetSysColor(COLOR_3DFACE);
    ASSERT_NE(window, face);
    ASSERT_TRUE(RunDevice(
        page,
        [&](HWND dialog) {
            HWND list = GetDlgItem(dialog, kInfoList);
            ASSERT_NE(list, nullptr);
            RECT client{}, header{};
            GetClientRect(list, &client);
            GetWindowRect(reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)), &header);
            const int widths[] = {static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0)),
                                  static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0)),
                                  static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 2, 0))};
            ASSERT_LT(widths[0] + widths[1] + widths[2], client.right);
            // In the first row above its text, and in the bottom line of the list.
            const int lines[] = {header.bottom - header.top + 1, client.bottom - 1};
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << "front " << c.front << ", back " << c.back);
                Check(dialog, kFrontPrint, c.front);
                Check(dialog, kBackPrint, c.back);
                const ListPicture picture(list);
                for (int y : lines) {
                    EXPECT_EQ(picture.At(widths[0] - 2, y), face);
                    EXPECT_EQ(picture.At(widths[0] + widths[1] - 2, y), c.front ? window : face);
                    EXPECT_EQ(picture.At(widths[0] + widths[1] + widths[2] - 2, y), c.back ? window : face);
                    EXPECT_EQ(picture.At(client.right - 1, y), c.back ? window : face);
                }
            }
        },
        IDCANCEL));
}

TEST_F(DeviceOverlayTest, SameAsFrontFollowsTheFrontAndCancelRestoresEveryField)
{
    HWND page = OpenOverlayPage();
    ASSERT_NE(page, nullptr);
    DeviceOverlayInfo& d = Oem().DevOvlInfo;
    d.bDevOvlSurfacePrint = 1;
    d.bDevOvlBackPrint = 1;
    d.bDevOvlSameSurface = 0;
    d.DevOvlSurface = {4, 1, 60, 0};
    d.DevOvlBack = {9, 2, 70, 1};
    const DeviceOverlayInfo before = d;
    const auto choose = [&](HWND dialog, int id, LONG wanted) {
        const LRESULT count = SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i)
            if (reinterpret_cast<const OptionListItem*>(SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, i, 0))->id ==
                wanted) {
                SendDlgItemMessageW(dialog, id, CB_SETCURSEL, i, 0);
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK),
                             reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
            }
    };
    ASSERT_TRUE(RunDevice(
        page,
        [&](HWND dialog) {
            Check(dialog, kSame, true);
            EXPECT_EQ(d.DevOvlBack.nDevOvlNo, 4);
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kBackColor)));
            choose(dialog, kFrontColor, 7);  // "DevOvlSurfaceMagenta"
            choose(dialog, kFrontName, 12);
            EXPECT_EQ(d.DevOvlBack.nDevOvlColor, 7);
            EXPECT_EQ(d.DevOvlBack.nDevOvlNo, 12);
            TypeDensity(dialog, kFrontDensity, u"33");
            WCHAR back[8] = {};
            GetDlgItemTextW(dialog, kBackDensity, back, 8);
            EXPECT_EQ(std::u16string(back), u"33");
            Click(dialog, kFrontList);  // the list opens and is confirmed with the front's number selected
        },
        IDCANCEL, [&](HWND list) { Click(list, IDOK); }));
    EXPECT_EQ(std::memcmp(&d, &before, sizeof d), 0);

    ASSERT_TRUE(RunDevice(
        page,
        [&](HWND dialog) {
            Check(dialog, kSame, true);
            choose(dialog, kFrontPlacement, 2);
            TypeDensity(dialog, kFrontDensity, u"80");
        },
        IDOK));
    EXPECT_EQ(d.bDevOvlSameSurface, 1);
    EXPECT_EQ(d.DevOvlBack.nDevOvlNo, 4);
    EXPECT_EQ(d.DevOvlBack.nDevOvlPlacement, 2);
    EXPECT_EQ(d.DevOvlBack.nDevOvlDensity, 80);
}

// Every choice of the printer overlay dialog with the keyboard focus shows its item in the
// highlight colour with the focus frame around it (both sides printing, so all are enabled).
TEST_F(DeviceOverlayTest, AFocusedChoiceShowsItsItemOnTheHighlightWithTheFocusFrame)
{
    HWND page = OpenOverlayPage();
    ASSERT_NE(page, nullptr);
    DeviceOverlayInfo& d = Oem().DevOvlInfo;
    d.bDevOvlSurfacePrint = 1;
    d.bDevOvlBackPrint = 1;
    d.bDevOvlSameSurface = 0;
    d.DevOvlSurface = {4, 1, 60, 0};
    d.DevOvlBack = {5, 0, 60, 1};
    ASSERT_TRUE(RunDevice(
        page,
        [&](HWND dialog) {
            for (int id :
                 {kFrontName, kFrontColor, kFrontPlacement, kBackName, kBackColor, kBackPlacement, kPagesCombo}) {
                SCOPED_TRACE(id);
                ASSERT_TRUE(IsWindowEnabled(GetDlgItem(dialog, id)));
                ASSERT_GE(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0), 0);
                const test_support::FocusedComboField field = test_support::LookAtFocusedCombo(GetDlgItem(dialog, id));
                EXPECT_EQ(field.background, GetSysColor(COLOR_HIGHLIGHT));
                EXPECT_GT(field.framePixels, 0);
            }
        },
        IDCANCEL));
}

TEST_F(DeviceOverlayTest, TheListSortsInACycleAndItsStoredOrderOrdersTheNames)
{
    HWND page = OpenOverlayPage();
    ASSERT_NE(page, nullptr);
    Oem().DevOvlInfo.bDevOvlSurfacePrint = 1;
    Oem().DevOvlInfo.DevOvlSurface.nDevOvlNo = 3;
    std::vector<std::u16string> firstRows;
    ASSERT_TRUE(RunDevice(
        page, [&](HWND dialog) { Click(dialog, kFrontList); }, IDOK,
        [&](HWND list) {
            HWND view = GetDlgItem(list, kFileList);
            ASSERT_EQ(SendMessageW(view, LVM_GETITEMCOUNT, 0, 0), 100);
            EXPECT_EQ(Cell(view, 0, 0), u"   1");
            EXPECT_EQ(SendMessageW(view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);  // overlay 3
            // The number column: ascending, descending, the opening order, ascending again.
            const std::u16string expected[] = {u"   1", u" 100", u"   1", u"   1"};
            for (const std::u16string& top : expected) {
                ClickColumn(list, 0);
                EXPECT_EQ(Cell(view, 0, 0), top);
            }
            EXPECT_EQ(Cell(view, 1, 0), u"   2");
            // Paper texts all equal ("Unknown" before the device answered): by number both ways.
            ClickColumn(list, 2);
            EXPECT_EQ(Cell(view, 0, 0), u"   1");
            ClickColumn(list, 2);
            EXPECT_EQ(Cell(view, 0, 0), u"   1");
            // Descending by number, then choose the overlay in the top row (number 100).
            ClickColumn(list, 0);
            ClickColumn(list, 0);
            ASSERT_EQ(Cell(view, 0, 0), u" 100");
            LVITEMW state{};
            state.stateMask = LVIS_SELECTED;
            SendMessageW(view, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
            state.state = LVIS_SELECTED;
            SendMessageW(view, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
            Click(list, IDOK);
        }));
    EXPECT_EQ(Oem().DevOvlInfo.DevOvlSurface.nDevOvlNo, 100);
    int order[100];
    ASSERT_TRUE(Ovl_LoadDevFileOrder(&sheet_->page, order));
    EXPECT_EQ(order[0], 100);
    EXPECT_EQ(order[99], 1);
    // The dialog lists the names in the stored order.
    ASSERT_TRUE(RunDevice(
        page,
        [&](HWND dialog) {
            EXPECT_EQ(ComboText(dialog, kFrontName, 0), u"Overlay 100");
            EXPECT_EQ(ComboText(dialog, kBackName, 99), u"Overlay 1");
        },
        IDCANCEL));
}

// 16 x 16 pixels of what `draw` paints over white.
std::vector<COLORREF> Pixels16(const std::function<void(HDC)>& draw)
{
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, 16, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 16, 16};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    draw(dc);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

// The printer's overlay list sorts with an arrow beside the sorted column's heading: the image
// library's up arrow (1092) ascending, its down arrow (1091) descending, none unsorted; and a row
// repaints across the list's whole width, however little of it was marked for painting.
TEST_F(DeviceOverlayTest, TheSortedColumnShowsItsArrowAndRowsRepaintWhole)
{
    HWND page = OpenOverlayPage();
    ASSERT_NE(page, nullptr);
    Oem().DevOvlInfo.bDevOvlSurfacePrint = 1;
    ASSERT_TRUE(RunDevice(
        page, [&](HWND dialog) { Click(dialog, kFrontList); }, IDCANCEL,
        [&](HWND list) {
            HWND view = GetDlgItem(list, kFileList);
            HWND header = reinterpret_cast<HWND>(SendMessageW(view, LVM_GETHEADER, 0, 0));
            ASSERT_NE(header, nullptr);
            auto arrows = reinterpret_cast<HIMAGELIST>(SendMessageW(header, HDM_GETIMAGELIST, 0, 0));
            ASSERT_NE(arrows, nullptr);
            ASSERT_EQ(ImageList_GetImageCount(arrows), 2);
            const int icons[] = {1092, 1091};
            for (int image = 0; image < 2; ++image) {
                SCOPED_TRACE(icons[image]);
                auto* icon = static_cast<HICON>(
                    LoadImageW(GetImgResInst(), MAKEINTRESOURCEW(icons[image]), IMAGE_ICON, 16, 16, LR_SHARED));
                ASSERT_NE(icon, nullptr);
                EXPECT_EQ(Pixels16([&](HDC dc) { ImageList_Draw(arrows, image, dc, 0, 0, ILD_NORMAL); }),
                          Pixels16([&](HDC dc) { DrawIconEx(dc, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL); }));
            }
            // Clicks on one column: ascending, descending, unsorted.
            const int expected[] = {0, 1, -1};
            for (int image : expected) {
                ClickColumn(list, 2);
                HDITEMW item{};
                item.mask = HDI_FORMAT | HDI_IMAGE;
                SendMessageW(header, HDM_GETITEMW, 2, reinterpret_cast<LPARAM>(&item));
                EXPECT_EQ((item.fmt & HDF_IMAGE) != 0, image >= 0) << image;
                if (image >= 0) {
                    EXPECT_NE(item.fmt & HDF_BITMAP_ON_RIGHT, 0) << image;
                    EXPECT_EQ(item.iImage, image);
                }
            }
            // The first row marked for painting over its first eight pixels only.
            platform::RunUntilIdle();
            RECT row{};
            row.left = LVIR_BOUNDS;
            ASSERT_TRUE(SendMessageW(view, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)));
            RECT client{};
            GetClientRect(view, &client);
            RECT clip{};
            bool drawn = false;
            platform::SetMessageObserver([&](const platform::MessageEvent& e) {
                if (e.window != list || e.message != WM_DRAWITEM) return;
                const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(e.lParam);
                if (item->CtlID != kFileList || item->itemID != 0) return;
                GetClipBox(item->hDC, &clip);
                drawn = true;
            });
            const RECT corner{row.left, row.top, row.left + 8, row.bottom};
            InvalidateRect(view, &corner, FALSE);
            platform::RunUntilIdle();
            platform::SetMessageObserver({});
            ASSERT_TRUE(drawn);
            EXPECT_LE(clip.left, client.left);
            EXPECT_GE(clip.right, client.right);
            Click(list, IDCANCEL);
        }));
}

TEST_F(DeviceOverlayTest, OnlyAWholePermutationIsUsedAsTheStoredOrder)
{
    HWND page = OpenOverlayPage();
    ASSERT_NE(page, nullptr);
    std::vector<int32_t> reversed(100);
    for (int i = 0; i < 100; ++i) reversed[i] = 100 - i;
    std::vector<int32_t> repeated = reversed;
    repeated[1] = 100;
    std::vector<int32_t> outOfRange = reversed;
    outOfRange[0] = 101;
    const std::vector<int32_t> shorter(reversed.begin(), reversed.end() - 1);
    struct Case {
        const char* name;
        std::vector<int32_t> stored;
        bool used;
    };
    const Case cases[] = {{"permutation", reversed, true},
                          {"repeated", repeated, false},
                          {"out of range", outOfRange, false},
                          {"399 bytes", shorter, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreOrder(c.stored);
        int order[100] = {};
        EXPECT_EQ(Ovl_LoadDevFileOrder(&sheet_->page, order) != FALSE, c.used);
        ASSERT_TRUE(RunDevice(
            page,
            [&](HWND dialog) {
                EXPECT_EQ(ComboText(dialog, kFrontName, 0), c.used ? u"Overlay 100" : u"Overlay 1");
                EXPECT_EQ(SendDlgItemMessageW(dialog, kFrontName, CB_GETCOUNT, 0, 0), 100);
            },
            IDCANCEL));
    }
}

}  // namespace
