// The Color Setting dialogs opened by a host the way a page would open them: QELMAR_U's modal
// dialog function with the sheet's context, every message offered first to QELMAR_D's dialog hook
// with the template number. QELMAR_U is a stand-in whose constraint engine answers what a test
// names for one control. Each case reads the private settings the dialog leaves in the sheet.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "dialog_picture.h"
#include "gdi32/surface_dc.h"
#include "sandbox_fixture.h"
#include "sheet_context.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/ui_control.h"
#include "win/user32.h"
#include "window_picture.h"

namespace color_setting_test {

namespace fs = std::filesystem;
using Hook = LRESULT (*)(int, HWND, UINT, WPARAM, LPARAM, int*);
using MyDialogBoxFn = INT_PTR (*)(HINSTANCE, HWND, int, DLGPROC, LPARAM);

Hook g_hook = nullptr;
int g_member = 0;

// The host's procedure: the hook first; what it leaves, the host ends as a plain dialog would.
INT_PTR CALLBACK HostProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    int handled = 0;
    const LRESULT result = g_hook(g_member, dialog, message, wParam, lParam, &handled);
    if (handled) return static_cast<INT_PTR>(result);
    return message == WM_INITDIALOG;
}

// The compiled model's pair `key` with value `from` gets `to` (padded with zeros).
bool ChangeFeature(const fs::path& file, const std::string& key, const std::string& from, const std::string& to)
{
    std::ifstream in(file, std::ios::binary);
    std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    for (size_t at = data.find(key + '\0'); at != std::string::npos; at = data.find(key + '\0', at + 1)) {
        const size_t value = data.find(from + '\0', at);
        if (value == std::string::npos || value - at >= 64) continue;
        std::string text = to;
        text.resize(from.size(), '\0');
        data.replace(value, from.size(), text);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << data;
        return static_cast<bool>(out);
    }
    return false;
}

class ColorSettingDialogTest : public testing_support::SandboxTest {
protected:
    void Install(const char* colorSetting = nullptr)
    {
        const fs::path copy = fs::path(sandbox_) / "driver";
        fs::copy(testing_support::DriverDirectory(), copy, fs::copy_options::recursive);
        fs::copy_file(fs::path(QELMAR_UI_STAND_IN_DIR) / "QELMAR_U.DLL", copy / "QELMAR_U.DLL",
                      fs::copy_options::overwrite_existing);
        if (colorSetting) {
            ASSERT_TRUE(ChangeFeature(copy / "QELMAR_D.XPD", "Dlg_ColorSetting", "TYPE2", colorSetting));
        }
        platform::MountDirectory(platform::kPrinterDriverDirectory, copy.string());
        for (const char16_t* name : {u"QELMAR_D.DLL", u"QELMAR_S.DLL", u"QELMAR_U.DLL"}) {
            HMODULE module = LoadLibraryW((std::u16string(platform::kPrinterDriverDirectory) + u"\\" + name).c_str());
            ASSERT_NE(module, nullptr);
            loaded_.push_back(module);
        }
        g_hook = GetProcAddressAs<Hook>(loaded_[0], "DDProc_DlgProc");
        // A sheet whose user may change the settings, with the defaults in their slot.
        LONG permission = 1;
        std::memcpy(Sheet() + sheet_context::kPermission, &permission, sizeof permission);
    }
    void TearDown() override
    {
        platform::SetModalScript({});
        for (auto it = loaded_.rbegin(); it != loaded_.rend(); ++it) FreeLibrary(*it);
        loaded_.clear();
        SandboxTest::TearDown();
    }
    BYTE* Sheet() { return reinterpret_cast<BYTE*>(sheet_.Context()->lParam); }
    OEMDEV& Defaults() { return *reinterpret_cast<OEMDEV*>(Sheet() + sheet_context::kDefaultRecord); }
    void Answer(int control, int answer)
    {
        GetProcAddressAs<void (*)(int, int)>(loaded_[2], "StandIn_Answer")(control, answer);
    }

    // Opens member `member` and plays `script` in it; the dialog's result.
    INT_PTR Open(int member, const std::function<void(HWND)>& script)
    {
        g_member = member;
        platform::SetModalScript([&](HWND dialog, int depth) {
            if (depth != 1) return false;
            script(dialog);
            return true;
        });
        auto myDialogBox = GetProcAddressAs<MyDialogBoxFn>(loaded_[2], "MyDialogBox");
        const INT_PTR result =
            myDialogBox(loaded_[1], nullptr, member, HostProc, reinterpret_cast<LPARAM>(sheet_.Context()));
        platform::SetModalScript({});
        return result;
    }

    device_testing::RuleSheet sheet_;
    std::vector<HMODULE> loaded_;
};

// Chooses the value whose item data is `data` in combo `id`, as a person does.
void Choose(HWND dialog, int id, LONG data)
{
    HWND combo = GetDlgItem(dialog, id);
    ASSERT_NE(combo, nullptr) << id;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) != data) continue;
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
        return;
    }
    ADD_FAILURE() << "no value " << data << " in " << id;
}

void Press(HWND dialog, int id)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

LONG Shown(HWND dialog, int id)
{
    const LRESULT at = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
    return at == CB_ERR
               ? -1
               : static_cast<LONG>(SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// Text gray treatment (combo 1334) from "Text_4Color" (0) to "Text_BlackOnly" (2): the answers
// 100 and 101 refuse the change, every other answer keeps it.
TEST_F(ColorSettingDialogTest, AChangeTheEngineRefusesKeepsTheOldValueInTheFieldAndTheList)
{
    Install();
    const struct {
        int answer;
        BYTE stored;
    } cases[] = {{101, 0}, {100, 0}, {199, 2}, {0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        sheet_.oem().ColorChar.nMkBlack = 0;
        Answer(1334, c.answer);
        LONG shown = -2;
        Open(123, [&](HWND dialog) {
            Choose(dialog, 1334, 2);
            shown = Shown(dialog, 1334);
            Press(dialog, IDOK);
        });
        EXPECT_EQ(sheet_.oem().ColorChar.nMkBlack, c.stored);
        EXPECT_EQ(shown, c.stored);
    }
}

TEST_F(ColorSettingDialogTest, CancelPutsBackTheWholeRecordAsItWasWhenTheDialogOpened)
{
    Install();
    for (size_t i = 0; i < sizeof(OEMDEV); ++i) reinterpret_cast<BYTE*>(&sheet_.oem())[i] = static_cast<BYTE>(i * 7);
    sheet_.oem().ColorChar.nMkBlack = 0;
    sheet_.oem().ColorImage.nScreen = 1;
    std::vector<BYTE> before(reinterpret_cast<BYTE*>(&sheet_.oem()),
                             reinterpret_cast<BYTE*>(&sheet_.oem()) + sizeof(OEMDEV));
    bool changed = false;
    const INT_PTR result = Open(2506, [&](HWND dialog) {
        Choose(dialog, 1334, 2);
        Choose(dialog, 1332, 2);
        Press(dialog, 2511);
        changed = sheet_.oem().ColorChar.nMkBlack == 2 && sheet_.oem().ColorImage.nScreen == 2;
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(changed);  // the changes went into the record while the dialog ran
    EXPECT_EQ(std::memcmp(before.data(), &sheet_.oem(), sizeof(OEMDEV)), 0);
    EXPECT_EQ(sizeof(OEMDEV), 8984u);
}

// "Same as settings for Text" copies the four text values into the Graphics fields.
TEST_F(ColorSettingDialogTest, SameAsTextCopiesTheTextSettingsToGraphicsAtOk)
{
    Install();
    OEMDEV& r = sheet_.oem();
    r.nColorGraphics = 1;
    r.nCharRGBColor = 1;
    r.ColorChar = {1, 2, 1, 0};  // matching, halftone, gray
    r.nGraphicsRGBColor = 0;
    r.ColorGraphics = {0, 0, 0, 0};
    Open(123, [&](HWND dialog) {
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1477), BST_CHECKED);
        Press(dialog, 1475);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(r.nColorGraphics, 0);
    EXPECT_EQ(r.nGraphicsRGBColor, 1);
    EXPECT_EQ(r.ColorGraphics.nColorChg, 1);
    EXPECT_EQ(r.ColorGraphics.nScreen, 2);
    EXPECT_EQ(r.ColorGraphics.nMkBlack, 1);
}

// Stored values the lists do not hold: the RGB sources show and store their first value (2506's
// graphics source too); colour matching shows no selection and keeps its value.
TEST_F(ColorSettingDialogTest, StaleValuesTakeTheFirstRgbSourceButLeaveOtherFieldsAlone)
{
    Install();
    OEMDEV& r = sheet_.oem();
    r.nGraphicsRGBColor = 77;
    r.nImageRGBColor = 78;
    r.ColorGraphics.nColorChg = 9;
    LONG matching = 0;
    Open(2506, [&](HWND dialog) {
        matching = Shown(dialog, 1516);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(r.nGraphicsRGBColor, 0);  // "Graph_DeviceRGB"
    EXPECT_EQ(r.nImageRGBColor, 0);     // "Img_DeviceRGB"
    EXPECT_EQ(matching, -1);
    EXPECT_EQ(r.ColorGraphics.nColorChg, 9);
}

TEST_F(ColorSettingDialogTest, ADropDownClosedWithoutAChoiceChangesNothing)
{
    Install();
    sheet_.oem().ColorImage.nColorChg = 1;
    Open(123, [&](HWND dialog) {
        HWND combo = GetDlgItem(dialog, 1354);
        SendMessageW(combo, CB_SETCURSEL, 3, 0);
        for (WORD code : {CBN_SELCHANGE, CBN_SELENDCANCEL, CBN_CLOSEUP})
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1354, code), reinterpret_cast<LPARAM>(combo));
        EXPECT_EQ(sheet_.oem().ColorImage.nColorChg, 1);
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(sheet_.oem().ColorImage.nColorChg, 1);
}

// Without the right to change settings member 123 disables its controls; variant A (models whose
// colour setting is "TYPE3") only its combo boxes, radio buttons and Default.
TEST_F(ColorSettingDialogTest, Member123DisablesAllOrOnlyItsSettingsByTheModelsVariant)
{
    for (const char* kind : {"TYPE2", "TYPE3"}) {
        SCOPED_TRACE(kind);
        Install(std::strcmp(kind, "TYPE2") == 0 ? nullptr : kind);
        LONG none = 0;
        std::memcpy(Sheet() + sheet_context::kPermission, &none, sizeof none);
        bool labelEnabled = true, comboEnabled = true, okEnabled = false;
        Open(123, [&](HWND dialog) {
            labelEnabled = IsWindowEnabled(GetDlgItem(dialog, 1506)) != 0;
            comboEnabled = IsWindowEnabled(GetDlgItem(dialog, 1353)) != 0;
            okEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != 0;
            Press(dialog, IDOK);
        });
        EXPECT_EQ(labelEnabled, std::strcmp(kind, "TYPE3") == 0);
        EXPECT_FALSE(comboEnabled);
        EXPECT_TRUE(okEnabled);
        TearDown();
        SetUp();
    }
}

// A user who may not change the settings finds every setting greyed: the owner-drawn combo
// shows its value on the button-face colour of a disabled item. Member 122 alone leaves the label
// of the text RGB source as it is.
TEST_F(ColorSettingDialogTest, WithoutTheRightToChangeTheListsAreGreyedAndOnlyMember122KeepsTheSourceLabel)
{
    const struct {
        int member;
        bool labelEnabled;
    } cases[] = {{122, true}, {124, false}, {128, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        Install();
        LONG none = 0;
        std::memcpy(Sheet() + sheet_context::kPermission, &none, sizeof none);
        bool labelEnabled = !c.labelEnabled, comboEnabled = true;
        COLORREF field = 0;
        Open(c.member, [&](HWND dialog) {
            labelEnabled = IsWindowEnabled(GetDlgItem(dialog, 1507)) != 0;
            HWND combo = GetDlgItem(dialog, 1509);
            comboEnabled = IsWindowEnabled(combo) != 0;
            const test_support::WindowPicture picture(combo);
            field = test_support::ComboFieldBackground(picture, test_support::ComboField(combo));
            Press(dialog, IDOK);
        });
        EXPECT_EQ(labelEnabled, c.labelEnabled);
        EXPECT_FALSE(comboEnabled);
        EXPECT_EQ(field, GetSysColor(COLOR_BTNFACE));
        TearDown();
        SetUp();
    }
}

// Default restores the member's fields from the sheet's defaults, and only those.
TEST_F(ColorSettingDialogTest, DefaultRestoresTheMembersFieldsFromTheSheetsDefaults)
{
    Install();
    Defaults().ColorChar.nScreen = 2;
    Defaults().nSimCMYKGray = 2;
    sheet_.oem().ColorChar.nScreen = 0;
    sheet_.oem().nSimCMYKGray = 1;
    Open(125, [&](HWND dialog) {
        Press(dialog, 1032);
        EXPECT_EQ(Shown(dialog, 1330), 2);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(sheet_.oem().ColorChar.nScreen, 2);
    EXPECT_EQ(sheet_.oem().nSimCMYKGray, 1);  // member 125 has no CMYK gray treatment

    // Member 2506 restores whole colour records and the graphics destination record, which it
    // shows no control for.
    Defaults().ColorGraphics.nDestProfile = 5;
    std::memcpy(Defaults().GraphDestSc.szProfileName, u"Dest", 10);
    sheet_.oem().ColorGraphics.nDestProfile = 0;
    std::memset(&sheet_.oem().GraphDestSc, 0, sizeof sheet_.oem().GraphDestSc);
    Open(2506, [&](HWND dialog) {
        Press(dialog, 1032);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(sheet_.oem().ColorGraphics.nDestProfile, 5);
    EXPECT_EQ(std::u16string(sheet_.oem().GraphDestSc.szProfileName), u"Dest");
    EXPECT_EQ(sheet_.oem().nSimCMYKGray, 1);
}

// Every member opens from its template and is drawn, for people to look at.
TEST_F(ColorSettingDialogTest, EveryMemberOpensAndIsDrawn)
{
    Install();
    for (int member : {122, 123, 124, 125, 128, 2505, 2506, 2507, 2508, 2529, 2530, 2589, 2590}) {
        SCOPED_TRACE(member);
        bool opened = false;
        const INT_PTR result = Open(member, [&](HWND dialog) {
            opened = true;
            platform::RunUntilIdle();
            if (auto picture = qeldialog::ShownWindowPicture(dialog))
                platform::gdi::WriteSurfacePng(*picture, std::string(QELMAR_DEVICE_PICTURE_DIR) + "/color-setting-" +
                                                             std::to_string(member) + ".png");
            Press(dialog, IDOK);
        });
        EXPECT_TRUE(opened);
        EXPECT_EQ(result, IDOK);
    }
}

}  // namespace color_setting_test

namespace color_setting_test {

// The sheet's printer-resident simulation profiles (kept by QELMAR_U in the sheet's work area: the
// three list pointers, then their three counts) are offered after the listed values with item data
// 128 plus their index. A stored mode the list no longer holds is found again by the profile's
// download name; a chosen one is stored whole.
TEST_F(ColorSettingDialogTest, ResidentSimulationProfilesAreOfferedFoundByNameAndStoredWhole)
{
    Install();
    ProfileRef resident[2] = {};
    const char16_t* names[2][2] = {{u"Press A", u"PRESSA.ICC"}, {u"Press B", u"PRESSB.ICC"}};
    for (int i = 0; i < 2; ++i) {
        std::memcpy(resident[i].szProfileName, names[i][0], std::char_traits<char16_t>::length(names[i][0]) * 2);
        std::memcpy(resident[i].szDownloadName, names[i][1], std::char_traits<char16_t>::length(names[i][1]) * 2);
        resident[i].dwSrcType = 1;
    }
    BYTE* area = Sheet() + sheet_context::kPageWorkArea;
    const ProfileRef* list = resident;
    const DWORD count = 2;
    // Slot 1 of each group is the simulation list.
    std::memcpy(area + sheet_context::kWorkAreaResidentProfiles + sizeof(void*), &list, sizeof list);
    std::memcpy(area + sheet_context::kWorkAreaResidentProfileCounts + sizeof(DWORD), &count, sizeof count);
    struct Cleared {
        BYTE* area;
        ~Cleared()
        {
            std::memset(area + sheet_context::kWorkAreaResidentProfiles + sizeof(void*), 0, sizeof(void*));
            std::memset(area + sheet_context::kWorkAreaResidentProfileCounts + sizeof(DWORD), 0, sizeof(DWORD));
        }
    } cleared{area};

    // Mode 130 names a third profile the sheet does not hold; the stored download name is the
    // second one's.
    sheet_.oem().nSimProfileMode = 130;
    std::memcpy(&sheet_.oem().SimProfile, &resident[1], sizeof resident[1]);
    LONG shownAtStart = -2;
    std::vector<LONG> offered;
    Open(122, [&](HWND dialog) {
        shownAtStart = Shown(dialog, 1524);
        HWND combo = GetDlgItem(dialog, 1524);
        for (LRESULT i = 0; i < SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i)
            offered.push_back(static_cast<LONG>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
        Choose(dialog, 1524, 128);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(shownAtStart, 129);
    ASSERT_GE(offered.size(), 2u);
    EXPECT_EQ(offered[offered.size() - 2], 128);
    EXPECT_EQ(offered.back(), 129) << "two resident profiles, no third";
    EXPECT_EQ(sheet_.oem().nSimProfileMode, 128);
    EXPECT_EQ(std::memcmp(&sheet_.oem().SimProfile, &resident[0], sizeof resident[0]), 0);
}

}  // namespace color_setting_test
