// The overlay information dialog opened from the Stamp/Composition page's button: importing a
// form file (a path already listed only selects it), the header data of the selected form,
// deleting the only form, Cancel after an import, and the device-form template without the
// computer's controls.
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "model.h"
#include "page_fixture.h"
#include "pages/page_services.h"
#include "pages/page_stamp.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "win/advapi32.h"
#include "win/commdlg.h"
#include "win/prsht.h"

namespace {

using cst_test::Sheet;
using spool_test::kDriver;
using spool_test::kPrinter;
using namespace stamp;
namespace fs = std::filesystem;

enum : int {
    kList = 1326, kImport = 1277, kManage = 1143, kDelete = 1278, kTool = 1210, kInfo = 1436, kPages = 1272,
    kPlacement = 1275, kDefaultButton = 1032,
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
                SetDlgItemTextW(dialog, edt1, importPath_.c_str());
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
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
    ASSERT_TRUE(Run(page, [&](HWND dialog) {
        ASSERT_EQ(Count(dialog), 1);
        EXPECT_EQ(IsWindowVisible(GetDlgItem(dialog, kManage)), FALSE);
        Click(dialog, kImport);
        EXPECT_EQ(Count(dialog), 1);
        EXPECT_EQ(Selected(dialog), 0);
        // Every line of the header data: the labels of the shipped data, a tab, the value.
        EXPECT_EQ(Info(dialog), u"Overlay Name:\tLetterhead\r\nFile Name:\tfirst.zlf\r\nFolder:\tC:\\forms\r\n\r\n"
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
    }, IDOK));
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
    ASSERT_TRUE(Run(page, [&](HWND dialog) {
        ChooseRow(dialog, kPages, 1);      // "Ovl_FirstPage" 3
        ChooseRow(dialog, kPlacement, 1);  // "Ovl_Front" 1
        EXPECT_EQ(Oem().nOverlay, 3);
        EXPECT_EQ(Oem().nFormLaying, 1);
        Click(dialog, kImport);
    }, IDCANCEL));
    EXPECT_EQ(StoredCount(), 2u);
    EXPECT_EQ(Oem().nFormListPos, 1);
    EXPECT_EQ(Oem().nOverlay, 2);
    EXPECT_EQ(Oem().nFormLaying, 0);
    EXPECT_EQ(SendDlgItemMessageW(page, kFormList, LB_GETCOUNT, 0, 0), 2);

    // Without an import Cancel puts everything back.
    ASSERT_TRUE(Run(page, [&](HWND dialog) {
        ChooseRow(dialog, kPages, 2);
        SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, 0, 0);
    }, IDCANCEL));
    EXPECT_EQ(Oem().nOverlay, 2);
    EXPECT_EQ(Oem().nFormListPos, 1);
}

TEST_F(OverlayDialogTest, DeletingTheOnlyFormEmptiesTheInformationAndMovesTheFocusToImport)
{
    Store({Write("only.zlf", FormFile("Only", 2100, 2970, 1, 1, 600))});
    HWND page = OpenSheet();
    ASSERT_NE(page, nullptr);
    Oem().nFormListPos = 0;
    ASSERT_TRUE(Run(page, [&](HWND dialog) {
        ASSERT_EQ(Selected(dialog), 0);
        EXPECT_FALSE(Info(dialog).empty());
        Click(dialog, kDelete);
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_NE(boxes_[0].type & MB_YESNO, 0u);
        EXPECT_NE(boxes_[0].text.find(u"The overlay form will be deleted."), std::u16string::npos);
        EXPECT_EQ(Count(dialog), 0);
        EXPECT_EQ(Info(dialog), u"");
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kImport));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kDelete)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kPages)));
        EXPECT_EQ(Oem().nFormListPos, -1);
    }, IDOK));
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
        ASSERT_TRUE(Run(page, [&](HWND dialog) {
            EXPECT_EQ(GetDlgItem(dialog, kImport), nullptr);
            EXPECT_EQ(GetDlgItem(dialog, kPlacement), nullptr);
            EXPECT_EQ(IsWindowVisible(GetDlgItem(dialog, kTool)) != FALSE, tool == 1);
            ASSERT_EQ(Count(dialog), 1);
            WCHAR item[300] = {};
            SendDlgItemMessageW(dialog, kList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(item));
            EXPECT_EQ(std::u16string(item), u"LOGO (Company logo) Printer");
            ChooseRow(dialog, kPages, 3);  // "Ovl_OddPage" 5
        }, IDOK));
        EXPECT_EQ(Oem().nOverlay, 5);
        EXPECT_EQ(Oem().nFormLaying, 7);
        EXPECT_EQ(Oem().nFormListPos, 0);
        Close();
    }
    *model = saved;
}

}  // namespace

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
    // Opens 195 from the page, then 127 from its button; `act` works in 127, which ends with
    // `finish`; 195 ends with OK.
    bool RunManage(const std::function<void(HWND)>& act, int finish)
    {
        HWND page = OpenSheet();
        if (!page) return false;
        bool acted = false;
        platform::SetModalScript([&](HWND dialog, int depth) {
            if (depth == 1) {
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
    ASSERT_TRUE(RunManage([&](HWND dialog) {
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
    }, IDOK));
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

TEST_F(ManageFormsTest, CancelKeepsTheRegisteredEntriesButResetsTheLocationSetting)
{
    HKEY key = Key();
    const std::u16string value = u"LOGO,Company logo,2";
    RegSetValueExW(key, u"Form1", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * 2));
    const DWORD one = 1;
    RegSetValueExW(key, u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    RegCloseKey(key);
    DWORD before = 0;
    ASSERT_TRUE(RunManage([&](HWND dialog) {
        before = Oem().dwOvlSrcType;
        ASSERT_EQ(SendDlgItemMessageW(dialog, kDriverList, LVM_GETITEMCOUNT, 0, 0), 1);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1566, BN_CLICKED), 0);  // nothing selected: nothing removed
        Click(dialog, kNew);
        Type(dialog, kFile, u"OTHER");
    }, IDCANCEL));
    EXPECT_EQ(before, 1u);  // the shipped default location, "OvlForm_Local"
    EXPECT_EQ(StoredCount(), 1u);
    EXPECT_EQ(StoredValue(1), u"LOGO,Company logo,2");
}
