// The Media Type Setting dialogs opened the way a person opens them: the Configure page's
// "Media Type Setting..." button, offered first to QELMAR_D's dialog hook by a small host page.
// Each case scripts the dialog and reads the tray media records it leaves in the sheet's
// DevOption. QELMAR_U beside QELMAR_D is the real one, or a stand-in whose constraint engine
// refuses the control a test names.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "compiler.h"
#include "device_fixture.h"
#include "dialog_picture.h"
#include "gdi32/surface_dc.h"
#include "sandbox_fixture.h"
#include "sheet_context.h"
#include "win/commctrl.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/ui_control.h"
#include "win/user32.h"
#include "window_picture.h"

namespace media_type_test {

namespace fs = std::filesystem;
using Hook = LRESULT (*)(int, HWND, UINT, WPARAM, LPARAM, int*);

Hook g_hook = nullptr;
int g_hookHandled = 0;

// The Configure page as the pages of QELMAR_U run it: every message goes to the hook first.
INT_PTR CALLBACK HostPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) SetWindowLongPtrW(page, DWLP_USER, lParam);
    int handled = 0;
    const LRESULT result = g_hook ? g_hook(156, page, message, wParam, lParam, &handled) : 0;
    if (message == WM_COMMAND && LOWORD(wParam) == 1847) g_hookHandled = handled;
    if (handled) return static_cast<INT_PTR>(result);
    return message == WM_INITDIALOG;
}

enum class UiLibrary { Real, StandIn, None };

// Turns off a feature switch of the compiled model data: the "Enable" value of the pair whose key
// field is `key` (any occurrence of the key followed by "Enable" within the pair's 64 bytes).
bool SwitchOff(const fs::path& file, const std::string& key)
{
    std::ifstream in(file, std::ios::binary);
    std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    for (size_t at = data.find(key + '\0'); at != std::string::npos; at = data.find(key + '\0', at + 1)) {
        const size_t value = data.find("Enable", at);
        if (value == std::string::npos || value - at >= 64) continue;
        data.replace(value, 6, std::string("None\0\0", 6));
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << data;
        return static_cast<bool>(out);
    }
    return false;
}

// A sheet whose user may change the settings. The constraint engine QELMAR_U makes for a sheet at
// its first evaluation is released at the test's end, while QELMAR_U is still loaded, as the
// printer interface releases it when a sheet closes.
class MediaSheet : public device_testing::RuleSheet {
public:
    MediaSheet()
    {
        LONG permission = 1;
        std::memcpy(Sheet() + sheet_context::kPermission, &permission, sizeof permission);
        Open().push_back(this);
    }
    ~MediaSheet()
    {
        ReleaseEngine();
        std::erase(Open(), this);
    }
    void ReleaseEngine()
    {
        sheet_context::ReleaseOwnedObject(Sheet() + sheet_context::kPageWorkArea,
                                          sheet_context::kWorkAreaConstraintEngine);
    }
    static std::vector<MediaSheet*>& Open()
    {
        static std::vector<MediaSheet*> open;
        return open;
    }
    BYTE* Sheet() { return reinterpret_cast<BYTE*>(Context()->lParam); }
    PROPSHEETPAGEW* Page() { return const_cast<PROPSHEETPAGEW*>(Context()); }
};

class MediaTypeDialogTest : public testing_support::SandboxTest {
protected:
    // A driver folder whose model has the feature values given, with QELMAR_U as asked.
    void Install(const std::vector<testing_support::FeatureValueChange>& changes, UiLibrary ui,
                 const std::vector<std::string>& switchedOff = {}, const std::vector<uint8_t>& data = {})
    {
        const fs::path copy = fs::path(sandbox_) / "driver";
        ASSERT_TRUE(testing_support::CopyDriverWithFeatureValues(copy.string(), changes));
        if (!data.empty())
            std::ofstream(copy / "QELMAR_D.XPD", std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        for (const std::string& key : switchedOff) ASSERT_TRUE(SwitchOff(copy / "QELMAR_D.XPD", key)) << key;
        if (ui == UiLibrary::None) fs::remove(copy / "QELMAR_U.DLL");
        if (ui == UiLibrary::StandIn)
            fs::copy_file(fs::path(QELMAR_UI_STAND_IN_DIR) / "QELMAR_U.DLL", copy / "QELMAR_U.DLL",
                          fs::copy_options::overwrite_existing);
        platform::MountDirectory(platform::kPrinterDriverDirectory, copy.string());
        device_ = Load(u"QELMAR_D.DLL");
        ASSERT_NE(device_, nullptr);
        g_hook = GetProcAddressAs<Hook>(device_, "DDProc_DlgProc");
        templates_ = Load(u"QELMAR_S.DLL");
        ASSERT_NE(templates_, nullptr);
        // The host keeps QELMAR_U for the sheet's life, as the printer interface does.
        if (ui != UiLibrary::None) uiLibrary_ = Load(u"QELMAR_U.DLL");
    }

    void TearDown() override
    {
        platform::SetModalScript({});
        if (host_) DestroyWindow(host_);
        for (MediaSheet* sheet : MediaSheet::Open()) sheet->ReleaseEngine();
        for (HMODULE module : loaded_) FreeLibrary(module);
        g_hook = nullptr;
        SandboxTest::TearDown();
    }

    HMODULE Load(const char16_t* name)
    {
        HMODULE module = LoadLibraryW((std::u16string(platform::kPrinterDriverDirectory) + u"\\" + name).c_str());
        if (module) loaded_.push_back(module);
        return module;
    }

    void Refuse(int control, int answer)
    {
        GetProcAddressAs<void (*)(int, int)>(uiLibrary_, "StandIn_Answer")(control, answer);
    }

    // Presses "Media Type Setting..." on a host page of `sheet`; `script` acts in the dialog that
    // opens (the number of dialogs opened is returned).
    int PressMediaTypeButton(MediaSheet& sheet, const std::function<void(HWND)>& script, WPARAM command = 1847,
                             bool withContext = true)
    {
        host_ = CreateDialogParamW(templates_, MAKEINTRESOURCEW(156), nullptr, HostPageProc,
                                   withContext ? reinterpret_cast<LPARAM>(sheet.Page()) : 0);
        int opened = 0;
        platform::SetModalScript([&](HWND dialog, int depth) {
            if (depth != 1) return false;
            ++opened;
            script(dialog);
            return true;
        });
        g_hookHandled = -1;
        SendMessageW(host_, WM_COMMAND, command, 0);
        platform::SetModalScript({});
        DestroyWindow(host_);
        host_ = nullptr;
        return opened;
    }

    HMODULE device_ = nullptr;
    HMODULE templates_ = nullptr;
    HMODULE uiLibrary_ = nullptr;
    HWND host_ = nullptr;
    std::vector<HMODULE> loaded_;
};

// ---- Acting in the dialog as a person does ----
void PickTray(HWND dialog, int row)
{
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendDlgItemMessageW(dialog, 1844, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendDlgItemMessageW(dialog, 1844, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

// Chooses the value keyed `key` in drop-down list `id`; false when the list has no such value.
bool Choose(HWND dialog, int id, const char* key)
{
    HWND list = GetDlgItem(dialog, id);
    const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto* item =
            reinterpret_cast<const OptionListItem*>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        if (!item || std::strcmp(item->key, key) != 0) continue;
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(list));
        return true;
    }
    return false;
}

void Press(HWND dialog, int id)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::u16string ListText(HWND dialog, int id, int index)
{
    WCHAR text[260] = {};
    SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

int IndexOfKey(HWND dialog, int id, const char* key)
{
    const LRESULT count = SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto* item = reinterpret_cast<const OptionListItem*>(
            SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        if (item && std::strcmp(item->key, key) == 0) return static_cast<int>(i);
    }
    return -1;
}

std::u16string CellText(HWND dialog, int row, int column)
{
    WCHAR text[260] = {};
    LVITEMW cell{};
    cell.iSubItem = column;
    cell.pszText = text;
    cell.cchTextMax = 260;
    SendDlgItemMessageW(dialog, 1844, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
    return text;
}

struct Expected {
    const char* trayKey;
    LONG trayId;
    SHORT mediaType, weight, color;
    BYTE punch;
};

// The values of the shipped data: media "Thick1" 259, weight "Weight50_61" 259, colour "Blue"
// 262, pre-punched "Punch_ON" 1; the second tray is "InTray2" (id 258), the automatic tray
// never being listed.
TEST_F(MediaTypeDialogTest, EachKindStoresTheFieldsItsTemplateOffersIntoTheChosenTray)
{
    const struct Case {
        const char* kind;
        bool weight, color, punch;  // the lists the template has
    } cases[] = {{"TYPE1", true, true, true}, {"TYPE2", false, true, true}, {"TYPE3", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Install({{"Dlg_MediaType", "TYPE2", c.kind}}, UiLibrary::Real);
        MediaSheet sheet;
        const int a4 = device_testing::ShippedPaperId("A4");
        ASSERT_NE(a4, 0);
        const int opened = PressMediaTypeButton(sheet, [&](HWND dialog) {
            EXPECT_EQ(GetDlgItem(dialog, 1086) != nullptr, c.weight);
            EXPECT_EQ(GetDlgItem(dialog, 1091) != nullptr, c.color);
            PickTray(dialog, 1);
            EXPECT_TRUE(Choose(dialog, 1860, "A4"));
            EXPECT_TRUE(Choose(dialog, 1003, "Thick1"));
            if (c.weight) {
                EXPECT_TRUE(Choose(dialog, 1086, "Weight50_61"));
            }
            if (c.color) {
                EXPECT_TRUE(Choose(dialog, 1091, "Blue"));
            }
            if (c.punch) {
                EXPECT_TRUE(Choose(dialog, 1094, "Punch_ON"));
            }
            // The dialog as a person sees it, for looking at.
            platform::RunUntilIdle();
            if (auto picture = qeldialog::ShownWindowPicture(dialog))
                platform::gdi::WriteSurfacePng(*picture, std::string(QELMAR_DEVICE_PICTURE_DIR) + "/media-type-" +
                                                             c.kind + ".png");
            Press(dialog, IDOK);
        });
        ASSERT_EQ(opened, 1);
        // The command leaves the page to refill its own list.
        EXPECT_EQ(g_hookHandled, 0);
        const TrayMediaSetting& tray = sheet.devOption().TrayMedia[1];
        EXPECT_STREQ(tray.trayKey, "InTray2");
        EXPECT_EQ(tray.trayId, 258);
        EXPECT_EQ(tray.paperId, a4);
        EXPECT_EQ(sheet.devOption().abNoEntryName[1], 1);
        EXPECT_EQ(tray.mediaTypeId, 259);
        EXPECT_EQ(tray.weightId, c.weight ? 259 : 0);
        EXPECT_EQ(tray.colorId, c.color ? 262 : 0);
        EXPECT_EQ(tray.prePunchedId, c.punch ? 1 : 0);
        // The other trays are bound to the model's trays in order and keep their media.
        EXPECT_STREQ(sheet.devOption().TrayMedia[0].trayKey, "InTray1");
        EXPECT_EQ(sheet.devOption().TrayMedia[0].paperId, 0);
        EXPECT_STREQ(sheet.devOption().TrayMedia[7].trayKey, "InTrayManual");
        TearDown();
        SetUp();
    }
}

TEST_F(MediaTypeDialogTest, CancelAndARefusedSizeGiveBackTheSizeAndItsFlagTogether)
{
    const struct Case {
        const char* what;
        const char* kind;
        int refusal;  // the constraint engine's answer to the size change (0: accepted)
        bool cancel;
    } cases[] = {
        {"TYPE1 cancel", "TYPE1", 0, true},          {"TYPE2 cancel", "TYPE2", 0, true},
        {"TYPE3 cancel", "TYPE3", 0, true},          {"TYPE1 refused 101", "TYPE1", 101, false},
        {"TYPE2 refused 100", "TYPE2", 100, false},  {"TYPE3 refused 101", "TYPE3", 101, false},
        {"TYPE2 answered 199", "TYPE2", 199, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Install({{"Dlg_MediaType", "TYPE2", c.kind}}, UiLibrary::StandIn);
        Refuse(1860, c.refusal);
        MediaSheet sheet;
        const int letter = device_testing::ShippedPaperId("Letter");
        const int a4 = device_testing::ShippedPaperId("A4");
        sheet.devOption().TrayMedia[2].paperId = static_cast<SHORT>(letter);
        sheet.devOption().TrayMedia[2].mediaTypeId = 256;
        sheet.devOption().abNoEntryName[2] = 0;
        std::u16string shownAfter;
        PressMediaTypeButton(sheet, [&](HWND dialog) {
            PickTray(dialog, 2);
            EXPECT_TRUE(Choose(dialog, 1860, "A4"));
            EXPECT_TRUE(Choose(dialog, 1003, "Thick2"));
            shownAfter =
                ListText(dialog, 1860, static_cast<int>(SendDlgItemMessageW(dialog, 1860, CB_GETCURSEL, 0, 0)));
            Press(dialog, c.cancel ? IDCANCEL : IDOK);
        });
        const TrayMediaSetting& tray = sheet.devOption().TrayMedia[2];
        const bool sizeKept = c.cancel || c.refusal == 100 || c.refusal == 101;
        EXPECT_EQ(tray.paperId, sizeKept ? letter : a4);
        EXPECT_EQ(sheet.devOption().abNoEntryName[2], sizeKept ? 0 : 1);
        // Only the size was refused: the media type stays unless the dialog was cancelled.
        EXPECT_EQ(tray.mediaTypeId, c.cancel ? 256 : 261);
        TearDown();
        SetUp();
    }
}

TEST_F(MediaTypeDialogTest, ChangingTheDeviceWeightUnitRewritesTheWeightTextsButNoWeight)
{
    Install({{"Dlg_MediaType", "TYPE2", "TYPE1"}}, UiLibrary::Real);
    MediaSheet sheet;
    sheet.devOption().TrayMedia[0].weightId = 259;  // "Weight50_61"
    std::u16string listBefore, listAfter, cellBefore, cellAfter, meaning;
    PressMediaTypeButton(sheet, [&](HWND dialog) {
        const int weight = IndexOfKey(dialog, 1086, "Weight50_61");
        listBefore = ListText(dialog, 1086, weight);
        cellBefore = CellText(dialog, 0, 4);
        EXPECT_TRUE(Choose(dialog, 3190, "WeightUnit_Lb_Bondx500"));
        listAfter = ListText(dialog, 1086, weight);
        cellAfter = CellText(dialog, 0, 4);
        WCHAR text[64] = {};
        GetDlgItemTextW(dialog, 3191, text, 64);
        meaning = text;
        Press(dialog, IDOK);
    });
    EXPECT_EQ(listBefore, u"50-61 g/m\u00B2");
    EXPECT_EQ(cellBefore, u"50-61 g/m\u00B2");
    EXPECT_EQ(listAfter, u"13-16 lb Bond");
    EXPECT_EQ(cellAfter, u"13-16 lb Bond");
    EXPECT_EQ(meaning, u"Weights in lb per 500 sheets of bond");
    EXPECT_EQ(sheet.devOption().WeightUnitDev, 5);
    EXPECT_EQ(sheet.devOption().TrayMedia[0].weightId, 259);
}

// Every drop-down list of the full template, the device weight unit included, shows its chosen
// value in the highlight colour with the focus frame around it while it has the keyboard focus.
TEST_F(MediaTypeDialogTest, AFocusedListShowsItsValueOnTheHighlightWithTheFocusFrame)
{
    Install({{"Dlg_MediaType", "TYPE2", "TYPE1"}}, UiLibrary::Real);
    MediaSheet sheet;
    PressMediaTypeButton(sheet, [&](HWND dialog) {
        for (int id : {1860, 1862, 1003, 1086, 1091, 1094, 3190}) {
            SCOPED_TRACE(id);
            HWND list = GetDlgItem(dialog, id);
            ASSERT_TRUE(IsWindowEnabled(list));
            if (SendMessageW(list, CB_GETCURSEL, 0, 0) < 0) {
                SendMessageW(list, CB_SETCURSEL, 0, 0);
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(list));
            }
            ASSERT_GE(SendMessageW(list, CB_GETCURSEL, 0, 0), 0);
            const test_support::FocusedComboField field = test_support::LookAtFocusedCombo(list);
            EXPECT_EQ(field.background, GetSysColor(COLOR_HIGHLIGHT));
            EXPECT_GT(field.framePixels, 0);
        }
        Press(dialog, IDCANCEL);
    });
}

TEST_F(MediaTypeDialogTest, AModelWithoutWeightColourAndPunchingHidesThosePairsAndColumns)
{
    Install({{"Dlg_MediaType", "TYPE2", "TYPE1"}}, UiLibrary::Real, {"MediaWeight", "MediaColor", "MediaPrePunched"});
    MediaSheet sheet;
    PressMediaTypeButton(sheet, [&](HWND dialog) {
        for (int id : {1084, 1086, 1089, 1091, 1097, 1094}) {
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, id))) << id;
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
        }
        HWND list = GetDlgItem(dialog, 1844);
        HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
        EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 4);  // Tray, Size, Orientation, Type
        int widths = 0;
        for (int column = 0; column < 4; ++column)
            widths += static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
        RECT client{};
        GetClientRect(list, &client);
        EXPECT_LT(widths, client.right - client.left);  // "Type" is not the stretched last column
        Press(dialog, IDOK);
    });
}

TEST_F(MediaTypeDialogTest, AcquiredDeviceMediaDisableTheFieldListsOfTheFullTemplateOnly)
{
    for (const char* kind : {"TYPE1", "TYPE2", "TYPE3"}) {
        SCOPED_TRACE(kind);
        Install({{"Dlg_MediaType", "TYPE2", kind}}, UiLibrary::Real);
        MediaSheet sheet;
        sheet.devOption().AutoAcquisition = 1;
        LONG acquired = 1;
        std::memcpy(sheet.Sheet() + sheet_context::kPageWorkArea + sheet_context::kWorkAreaDeviceInfoAcquired,
                    &acquired, sizeof acquired);
        const bool full = std::strcmp(kind, "TYPE1") == 0;
        PressMediaTypeButton(sheet, [&](HWND dialog) {
            for (int id : {1860, 1862, 1003}) EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, id)) != 0, !full) << id;
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1844)));
            if (full) {
                EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 3190)));
            }
            Press(dialog, IDOK);
        });
        TearDown();
        SetUp();
    }
}

TEST_F(MediaTypeDialogTest, TheHookOpensTheDialogOnlyForTheBareCommandOfAPageWithAContext)
{
    Install({}, UiLibrary::Real);
    MediaSheet sheet;
    EXPECT_EQ(PressMediaTypeButton(sheet, [](HWND dialog) { Press(dialog, IDCANCEL); }), 1);
    // A notification of the button, or a page without its context, opens nothing.
    EXPECT_EQ(PressMediaTypeButton(
                  sheet, [](HWND dialog) { Press(dialog, IDCANCEL); }, MAKEWPARAM(1847, 1)),
              0);
    EXPECT_EQ(PressMediaTypeButton(
                  sheet, [](HWND dialog) { Press(dialog, IDCANCEL); }, 1847, false),
              0);
    // Any other dialog number is passed through untouched.
    int handled = 7;
    EXPECT_EQ(g_hook(100, nullptr, WM_COMMAND, 1847, 0, &handled), 0);
    EXPECT_EQ(handled, 7);
}

TEST_F(MediaTypeDialogTest, WithoutQelmarUBesideItTheCommandOpensNothingAndChangesNothing)
{
    Install({}, UiLibrary::None);
    MediaSheet sheet;
    sheet.devOption().TrayMedia[0].paperId = 5;
    EXPECT_EQ(PressMediaTypeButton(sheet, [](HWND dialog) { Press(dialog, IDOK); }), 0);
    EXPECT_EQ(sheet.devOption().TrayMedia[0].paperId, 5);
    EXPECT_EQ(sheet.devOption().TrayMedia[0].trayKey[0], 0);
}

// The shipped description data with four more trays after the eight of the model.
std::vector<uint8_t> DataWithTwelveTrays(const fs::path& folder)
{
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(QELMAR_XPD_SOURCE_DIR))
        fs::copy_file(entry.path(), folder / entry.path().filename(), fs::copy_options::overwrite_existing);
    std::ifstream in(folder / "trays.xpds");
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    const std::string manual = "device \"BYPASS\" }\n";
    const size_t at = text.find(manual);
    if (at == std::string::npos) return {};
    std::string more;
    for (int i = 1; i <= 4; ++i)
        more += "  item \"InTrayExtra" + std::to_string(i) + "\" { name IDS_TRAY_1 id " + std::to_string(300 + i) +
                " present 1 device \"EXTRA" + std::to_string(i) + "\" }\n";
    text.insert(at + manual.size(), more);
    std::ofstream(folder / "trays.xpds", std::ios::trunc) << text;
    xpdc::TokenStream tokens((folder / "QELMAR_D.xpds").string(), {});
    return xpdc::Compile(tokens).bytes;
}

TEST_F(MediaTypeDialogTest, AModelWithMoreThanTenTraysShowsTheFirstTen)
{
    const std::vector<uint8_t> data = DataWithTwelveTrays(fs::path(sandbox_) / "source");
    ASSERT_FALSE(data.empty());
    Install({}, UiLibrary::Real, {}, data);
    MediaSheet sheet;
    LRESULT rows = 0;
    PressMediaTypeButton(sheet, [&](HWND dialog) {
        rows = SendDlgItemMessageW(dialog, 1844, LVM_GETITEMCOUNT, 0, 0);
        PickTray(dialog, 9);
        EXPECT_TRUE(Choose(dialog, 1003, "Thick1"));
        Press(dialog, IDOK);
    });
    EXPECT_EQ(rows, 10);
    EXPECT_STREQ(sheet.devOption().TrayMedia[8].trayKey, "InTrayExtra1");
    EXPECT_STREQ(sheet.devOption().TrayMedia[9].trayKey, "InTrayExtra2");
    EXPECT_EQ(sheet.devOption().TrayMedia[9].trayId, 302);
    EXPECT_EQ(sheet.devOption().TrayMedia[9].mediaTypeId, 259);
}

// The direction icons come from QELMAR_R through QELMAR_U: two images with the real QELMAR_U,
// none when QELMAR_U gives no image library.
TEST_F(MediaTypeDialogTest, TheTrayListHasTheTwoDirectionIconsOnlyWhenQelmarUGivesTheImages)
{
    for (UiLibrary ui : {UiLibrary::Real, UiLibrary::StandIn}) {
        SCOPED_TRACE(ui == UiLibrary::Real ? "real" : "stand-in");
        Install({}, ui);
        MediaSheet sheet;
        int images = -1;
        PressMediaTypeButton(sheet, [&](HWND dialog) {
            auto list =
                reinterpret_cast<HIMAGELIST>(SendDlgItemMessageW(dialog, 1844, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
            images = list ? ImageList_GetImageCount(list) : 0;
            Press(dialog, IDOK);
        });
        EXPECT_EQ(images, ui == UiLibrary::Real ? 2 : 0);
        TearDown();
        SetUp();
    }
}

}  // namespace media_type_test
