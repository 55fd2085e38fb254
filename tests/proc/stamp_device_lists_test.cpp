// The Stamp/Composition page asking the device for its lists through the device-API stand-in
// beside QELMAR_U, on the shipped data: the device's header/footer names in the preset combo, the
// device overlay rows, and the sheet's copy of the middle-server answers after a list request.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "auth/auth_cache.h"
#include "auth/auth_settings.h"
#include "auth/device_header_footers.h"
#include "auth/dvcx_connection.h"
#include "model.h"
#include "page_fixture.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "docpages/page_stamp.h"
#include "proc/proc_state.h"
#include "shipped_data.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace {

namespace fs = std::filesystem;
using cst_test::Sheet;
namespace sc = sheet_context;

constexpr int kHeaderFooter = 1202, kPresetCombo = 2116, kOverlayMode = 3104;
constexpr int kStampTemplate = 204, kStampTemplateWithDeviceOverlays = 104;

std::u16string ComboText(HWND page, int combo, int index)
{
    WCHAR text[80] = {};
    SendDlgItemMessageW(page, combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return std::u16string(wstr::View(text));
}

class StampDeviceListsTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        scenario_ = (fs::path(sandbox_) / "scenario.txt").string();
        setenv("QELMAR_O_SCENARIO", scenario_.c_str(), 1);
        setenv("QELMAR_O_LOG", (fs::path(sandbox_) / "device.log").string().c_str(), 1);
        platform::SetMessageBoxScript([](const platform::MessageBoxRecord&) { return IDOK; });
    }
    void TearDown() override
    {
        platform::SetMessageBoxScript({});
        unsetenv("QELMAR_O_SCENARIO");
        unsetenv("QELMAR_O_LOG");
        PageTest::TearDown();
    }
    // The shipped data, the middle-server login switch as given (null: the shipped value).
    void InstallModel(const char* middleServer = nullptr)
    {
        proc_test::DriverFolder folder;
        if (middleServer)
            folder.dataSource = testing_support::ShippedDescriptionWithSwitch(QELMAR_XPD_SOURCE_DIR,
                                                                              "InterimAuthenticSetting", middleServer);
        Install(folder);
        fs::copy_file(fs::path(QELMAR_O_STAND_IN_DIR) / "qelmar_o_all" / "QELMAR_O.DLL",
                      fs::path(sandbox_) / "drive_c" / folderName_ / "QELMAR_O.DLL",
                      fs::copy_options::overwrite_existing);
        printer_ = Open();
    }
    void Scenario(const std::string& text) { std::ofstream(scenario_) << "[*]\npublic_ok = 1\n" << text; }
    // A sheet with automatic acquisition and the two list buffers QELMAR_C gives a sheet.
    Sheet& NewSheet()
    {
        Sheet& sheet = sheets_.emplace_back();
        std::memcpy(sheet.bytes.data() + sc::kPrinter, &printer_, sizeof printer_);
        sheet.devOption().AutoAcquisition = 1;
        auto& headerFooter = buffers_.emplace_back(DVCX_Sizeof_HeaderFooter());
        auto& overlay = buffers_.emplace_back(DVCX_Sizeof_OverlayList());
        BYTE* pointers[] = {headerFooter.data(), overlay.data()};
        const DWORD sizes[] = {static_cast<DWORD>(headerFooter.size()), static_cast<DWORD>(overlay.size())};
        std::memcpy(sheet.workArea() + sc::kWorkAreaHeaderFooterList, &pointers[0], sizeof pointers[0]);
        std::memcpy(sheet.workArea() + sc::kWorkAreaHeaderFooterListSize, &sizes[0], sizeof sizes[0]);
        std::memcpy(sheet.workArea() + sc::kWorkAreaOverlayList, &pointers[1], sizeof pointers[1]);
        std::memcpy(sheet.workArea() + sc::kWorkAreaOverlayListSize, &sizes[1], sizeof sizes[1]);
        return sheet;
    }
    static LONG WorkAreaLong(Sheet& sheet, size_t offset)
    {
        LONG value = 0;
        std::memcpy(&value, sheet.workArea() + offset, sizeof value);
        return value;
    }
    // The header/footer check box turned on, as the user clicks it.
    void TurnHeaderFooterOn(HWND page)
    {
        SendDlgItemMessageW(page, kHeaderFooter, BM_SETCHECK, BST_CHECKED, 0);
        Command(page, kHeaderFooter, BN_CLICKED);
    }

    std::string scenario_;
    HANDLE printer_ = nullptr;
    std::deque<Sheet> sheets_;
    std::deque<std::vector<BYTE>> buffers_;
};

// ---- The header/footer presets ----

struct PresetCase {
    const char* what;
    const char* scenario;
    bool received;
    const char16_t* names[4];  // rows 1 to 4 of the combo
    int marked[4];             // the byte behind each preset row
    LONG noPresets;
};

// Turning header/footer on asks the device once for the sheet; each registered entry ("On") names
// its preset and marks it, an entry not registered leaves the data's name, and a device that names
// fewer presets than the one before leaves none of the earlier device's names behind. A failed
// request names nothing; an empty list sets the sheet's flag that the device offers no presets.
TEST_F(StampDeviceListsTest, DeviceHeaderFooterNamesBecomeThePresetRows)
{
    InstallModel();
    const PresetCase cases[] = {
        {"the request fails",
         "hf_result = 2\n",
         false,
         {u"Header/Footer 1", u"Header/Footer 2", u"Header/Footer 3", u"Header/Footer 4"},
         {0, 0, 0, 0},
         0},
        {"entries 1 and 3 registered",
         "hf_count = 3\nhf_off = 2\n",
         true,
         {u"Device HF 1", u"Header/Footer 2", u"Device HF 3", u"Header/Footer 4"},
         {1, 0, 1, 0},
         0},
        {"a device naming one",
         "hf_count = 1\n",
         true,
         {u"Device HF 1", u"Header/Footer 2", u"Header/Footer 3", u"Header/Footer 4"},
         {1, 0, 0, 0},
         0},
        {"a device naming none",
         "hf_count = 0\n",
         true,
         {u"Header/Footer 1", u"Header/Footer 2", u"Header/Footer 3", u"Header/Footer 4"},
         {0, 0, 0, 0},
         1},
    };
    for (const PresetCase& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario(c.scenario);
        Sheet& sheet = NewSheet();
        sheet.oem().bHeadFooter = 0;
        sheet.oem().nHFE_DevSetting = 3;
        HWND page = OpenPage(kStampTemplate, Prc_DocWOProc, sheet);
        ASSERT_NE(page, nullptr);
        TurnHeaderFooterOn(page);
        EXPECT_EQ(sheet.oem().bHeadFooter, 1);
        EXPECT_EQ(WorkAreaLong(sheet, sc::kWorkAreaHeaderFooterListReceived) != 0, c.received);
        EXPECT_EQ(WorkAreaLong(sheet, sc::kWorkAreaHeaderFooterNoPresets), c.noPresets);
        ASSERT_EQ(SendDlgItemMessageW(page, kPresetCombo, CB_GETCOUNT, 0, 0), 20);
        EXPECT_EQ(ComboText(page, kPresetCombo, 19), u"Header/Footer 20");
        EXPECT_EQ(SendDlgItemMessageW(page, kPresetCombo, CB_GETCURSEL, 0, 0), 2) << "preset 3 stays chosen";
        const OptionListItemByte* presets = Prn_HeaderFooterPresets();
        ASSERT_NE(presets, nullptr);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(ComboText(page, kPresetCombo, i), c.names[i]) << "row " << i + 1;
            EXPECT_EQ(int{presets[i].extra}, c.marked[i]) << "row " << i + 1;
            const auto data = SendDlgItemMessageW(page, kPresetCombo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
            LONG id = 0;  // the rows are packed: the id is copied out
            std::memcpy(&id, reinterpret_cast<const BYTE*>(data) + offsetof(OptionListItem, id), sizeof id);
            EXPECT_EQ(id, i + 1) << "row " << i + 1;
        }
        // The page made again shows the same rows.
        Close();
        page = OpenPage(kStampTemplate, Prc_DocWOProc, sheet);
        ASSERT_NE(page, nullptr);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(ComboText(page, kPresetCombo, i), c.names[i]) << "again, row " << i + 1;
        Close();
    }
}

// ---- The device overlay rows ----

// Choosing the device's overlays asks the device once for its overlay list; each form it holds
// fills the row of its number with "*" before its name, and the other rows keep their own names.
TEST_F(StampDeviceListsTest, DeviceOverlayNamesFillTheirRows)
{
    InstallModel();
    Scenario("overlay_count = 3\n");
    Sheet& sheet = NewSheet();
    sheet.oem().nOverlay_Switch_op = 0;
    HWND page = OpenPage(kStampTemplateWithDeviceOverlays, Prc_DocWOProc, sheet);
    ASSERT_NE(page, nullptr);
    HWND mode = GetDlgItem(page, kOverlayMode);
    ASSERT_NE(mode, nullptr);
    LRESULT device = CB_ERR;
    for (LRESULT i = 0; i < SendMessageW(mode, CB_GETCOUNT, 0, 0); ++i) {
        const auto data = SendMessageW(mode, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        if (data != CB_ERR && data && reinterpret_cast<const OptionListItem*>(data)->id == 3) device = i;
    }
    ASSERT_NE(device, CB_ERR) << "the mode that prints the device's overlays";
    SendMessageW(mode, CB_SETCURSEL, static_cast<WPARAM>(device), 0);
    Command(page, kOverlayMode, CBN_SELENDOK);
    ASSERT_EQ(sheet.oem().nOverlay_Switch_op, 3);
    EXPECT_NE(WorkAreaLong(sheet, sc::kWorkAreaOverlayListReceived), 0);
    const stamp::DevOverlayRow* rows = stamp::DevOverlayRows(&sheet.page);
    ASSERT_NE(rows, nullptr);
    const char16_t* names[] = {u"*Form 1", u"*Form 2", u"*Form 3"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].present, 1) << i;
        EXPECT_EQ(std::u16string(wstr::View(rows[i].name)), names[i]) << i;
    }
    EXPECT_EQ(rows[3].present, 0);
    EXPECT_NE(std::u16string(wstr::View(rows[3].name)).substr(0, 1), u"*");
    EXPECT_FALSE(std::u16string(wstr::View(rows[3].name)).empty());
    Close();
}

// ---- The sheet's middle-server answers after a list request ----

struct AnswerCase {
    const char* what;
    const char* middleServerSwitch;  // the model's switch; null: shipped ("Enable")
    const char* scenario;
    bool formCached;  // the form the device gives is stored already (renewal 5)
    LONG storedRenewal;
    LONG storedCount;
    DWORD resetFlag;
    LONG seenCount;  // the count the sheet's copy was read at
    bool reread;     // the sheet's copy is read again
    LONG seenAfter;
};

// A header/footer request whose connection took a new form (the count goes up) or reset the
// answers to the form's defaults ("ResetFlag" 0 to 1) reads the sheet's copy of the answers again
// with the stored count; a confirmed form with the count the sheet saw leaves the copy; a count
// other than the one the sheet saw is taken. A failed list request, or a model without middle-server
// login, reads nothing.
TEST_F(StampDeviceListsTest, AListRequestRefreshesTheSheetsAnswers)
{
    const char* kMiddleServer = "auth = MiddleServer\nrenewal = 5\nform_items = 3\nhf_count = 2\n";
    const AnswerCase cases[] = {
        {"a new form", nullptr, kMiddleServer, true, 1, 41, 1, 41, true, 42},
        {"answers reset to the defaults", nullptr, kMiddleServer, false, 5, 7, 0, 7, true, 7},
        {"the form confirmed", nullptr, kMiddleServer, true, 5, 41, 0, 41, false, 41},
        {"a count the sheet did not see", nullptr, kMiddleServer, true, 5, 41, 1, 40, true, 41},
        {"the list request fails", nullptr, "auth = MiddleServer\nrenewal = 5\nform_items = 3\nhf_result = 2\n", true,
         1, 41, 1, 41, false, 41},
        {"no middle-server login on the model", "Disable", kMiddleServer, true, 1, 41, 1, 41, false, 41},
    };
    std::string installed = "none";
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string wanted = c.middleServerSwitch ? c.middleServerSwitch : "";
        if (wanted != installed) {
            InstallModel(c.middleServerSwitch);
            installed = wanted;
        }
        Scenario(c.scenario);
        HKEY key = nullptr;
        ASSERT_TRUE(Auth_OpenMiddleServerKey(printer_, &key));
        for (const char16_t* name : {u"ControlInfo", u"RenewalFlag", u"UpdateCount", u"InterimUI", u"InterimUITmp"})
            RegDeleteValueW(key, name);
        RegCloseKey(key);
        if (c.formCached) {
            auto form = std::make_unique<MiddleServerSetting>();
            std::memset(form.get(), 0, sizeof *form);
            form->itemCount = 1;
            form->items[0].kind = kFormItemText;
            Auth_WriteControlInfo(printer_, 5, form.get());
        }
        Auth_WriteRenewalFlag(printer_, static_cast<DWORD>(c.storedRenewal));
        Auth_WriteUpdateCount(printer_, c.storedCount);
        Auth_WriteResetFlag(printer_, c.resetFlag);
        Auth_WriteUpdateFlag(printer_, 1);
        InterimUI stored{};
        stored.renewalFlag = 1234;
        Auth_WriteInterimUI(printer_, &stored);

        Sheet& sheet = NewSheet();
        sheet.oem().bHeadFooter = 0;
        HWND page = OpenPage(kStampTemplate, Prc_DocWOProc, sheet);
        ASSERT_NE(page, nullptr);
        // What the sheet read before, and the count it read it at.
        InterimUI copy{};
        copy.renewalFlag = 777;
        std::memcpy(sheet.workArea() + sc::kWorkAreaInterimAnswers, &copy, sizeof copy);
        std::memcpy(sheet.workArea() + sc::kWorkAreaInterimUpdateCount, &c.seenCount, sizeof c.seenCount);
        TurnHeaderFooterOn(page);

        InterimUI now{};
        ASSERT_TRUE(Auth_ReadInterimUI(printer_, &now));
        InterimUI sheetCopy{};
        std::memcpy(&sheetCopy, sheet.workArea() + sc::kWorkAreaInterimAnswers, sizeof sheetCopy);
        if (c.reread) {
            EXPECT_EQ(std::memcmp(&sheetCopy, &now, sizeof now), 0) << "the sheet holds the stored answers";
        } else {
            EXPECT_EQ(sheetCopy.renewalFlag, 777u) << "the sheet's copy is left";
        }
        EXPECT_EQ(WorkAreaLong(sheet, sc::kWorkAreaInterimUpdateCount), c.seenAfter);
        Close();
    }
}

}  // namespace
