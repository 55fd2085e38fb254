// The colour child pages under a small host built here on template 146, as a Color Adjust dialog
// would hold them: the host fills the object list, makes the pages in table order, records its
// own window and page 148's, and asks the pages to reload and to store. Covered: the set each mode
// edits (without copying between sets), the figure object on a model without its own figure set,
// the range warning on storing, and Default on the figure page.
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "cst/cst_control_table.h"
#include "model.h"
#include "model/option_lists.h"
#include "page_fixture.h"
#include "detail/color_adjust_pages.h"
#include "proc/proc_state.h"
#include "win/commctrl.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace {

using cst_test::Sheet;

constexpr int kObjectList = 1739, kTabs = 1877, kFrame = 1890;

INT_PTR CALLBACK HostProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

class ColorAdjustPagesTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        Install(proc_test::DriverFolder{});
        model_ = *g_modelRecord;
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            return IDOK;
        });
    }
    void TearDown() override
    {
        platform::SetMessageBoxScript({});
        for (Sheet& sheet : sheets_) Dlg_ForgetColorAdjustHost(&sheet.page);
        if (host_) DestroyWindow(host_);
        if (g_modelRecord) *g_modelRecord = model_;
        PageTest::TearDown();
    }
    // The host with its pages, in the page table's order 147, (189), 148, 149, 162.
    void OpenHost(Sheet& sheet)
    {
        context_ = &sheet.page;
        host_ = CreateDialogParamW(Ui_DialogLibrary(), MAKEINTRESOURCEW(146), nullptr, HostProc, 0);
        ASSERT_NE(host_, nullptr);
        ShowWindow(host_, SW_SHOW);
        ColorAdjustHostSlots& slots = Dlg_ColorAdjustHostSlots(context_);
        slots.host = host_;
        void* objects = Mdl_FindFeatureList("ColAdj_EachObject_op");
        ASSERT_NE(objects, nullptr);
        for (int i = 0; BYTE* record = Cst_ItemAt(objects, i); ++i) {
            const LRESULT at =
                SendDlgItemMessageW(host_, kObjectList, LB_ADDSTRING, 0,
                                    reinterpret_cast<LPARAM>(reinterpret_cast<OptionListItem*>(record)->name));
            SendDlgItemMessageW(host_, kObjectList, LB_SETITEMDATA, static_cast<WPARAM>(at),
                                reinterpret_cast<LPARAM>(record));
        }
        const struct {
            int id;
            DLGPROC procedure;
        } pages[] = {{147, Dlg_ColorMatchingPageProc},
                     {189, Dlg_ColorProfilesPageProc},
                     {148, Dlg_ColorBalancePageProc},
                     {149, Dlg_ColorOthersPageProc},
                     {162, Dlg_FigureMatchingPageProc}};
        for (const auto& p : pages) {
            HWND page = CreateDialogParamW(Ui_DialogLibrary(), MAKEINTRESOURCEW(p.id), host_, p.procedure,
                                           reinterpret_cast<LPARAM>(context_));
            ASSERT_NE(page, nullptr) << p.id;
            pages_[p.id] = page;
        }
        slots.pages[2] = pages_[148];
        for (const auto& p : pages) SendMessageW(pages_[p.id], kColorAdjustReload, 0, 0);
    }
    // The host's choice of mode and object, then the pages reload.
    void Choose(int mode, int object)
    {
        OEMDEV& s = *Mdl_GetOEMDev(context_);
        s.ColorAdjustMFP.nMatchSettings = static_cast<BYTE>(mode);
        s.ColorAdjustMFP.nMatchType = static_cast<BYTE>(object);
        SendDlgItemMessageW(host_, kObjectList, LB_SETCURSEL, static_cast<WPARAM>(object), 0);
        for (int id : {147, 189, 148, 149, 162}) SendMessageW(pages_[id], kColorAdjustReload, 0, 0);
        Dlg_RefreshColorAdjustHost(host_, context_);
    }
    void Type(int page, int edit, const char16_t* text)
    {
        HWND window = pages_[page];
        SetDlgItemTextW(window, edit, text);
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(edit, EN_CHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, edit)));
    }
    void Pick(int page, int combo, int index)
    {
        HWND window = pages_[page];
        SendDlgItemMessageW(window, combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(combo, CBN_SELENDOK),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, combo)));
    }
    LRESULT Store(int page)
    {
        SendMessageW(pages_[page], kColorAdjustStore, 0, 0);
        return GetWindowLongPtrW(pages_[page], DWLP_MSGRESULT);
    }
    Sheet& NewSheet() { return sheets_.emplace_back(); }

    ModelRecord model_{};
    std::deque<Sheet> sheets_;
    PageContext* context_ = nullptr;
    HWND host_ = nullptr;
    std::map<int, HWND> pages_;
    std::vector<platform::MessageBoxRecord> boxes_;
};

// Each control edits the field of the active set: the all-objects set, or in per-object mode the
// chosen object's; no value is copied from one set to another.
TEST_F(ColorAdjustPagesTest, EachModeEditsItsOwnSetWithoutCopying)
{
    Sheet& sheet = NewSheet();
    OEMDEV& s = sheet.oem();
    std::memset(&s.ColorAdjustMFP, 0, sizeof s.ColorAdjustMFP);
    s.ColorAdjustMFP.EachPhoto.Match.nBrightness = 4;
    OpenHost(sheet);
    ColorAdjustment& a = s.ColorAdjustMFP;
    Choose(0, 0);
    Type(147, 1453, u"3");
    Type(148, 1756, u"-7");
    Pick(149, 1748, 2);  // "OT_ScreenReso", id 2
    EXPECT_EQ(a.MatchAll.nBrightness, 3);
    EXPECT_EQ(a.BalanceAll.nCyan, -7);
    EXPECT_EQ(a.OthersAll.nScreen, 2);

    Choose(1, 1);  // per object: photos
    WCHAR shown[8] = {};
    GetDlgItemTextW(pages_[147], 1453, shown, 8);
    EXPECT_EQ(std::u16string(shown), u"4") << "the photo set's own value";
    Type(147, 1453, u"-2");
    Type(148, 1756, u"5");
    Pick(149, 1748, 1);
    EXPECT_EQ(a.EachPhoto.Match.nBrightness, -2);
    EXPECT_EQ(a.EachPhoto.Balance.nCyan, 5);
    EXPECT_EQ(a.EachPhoto.Others.nScreen, 1);
    EXPECT_EQ(a.MatchAll.nBrightness, 3) << "the all-objects set stays";
    EXPECT_EQ(a.BalanceAll.nCyan, -7);
    EXPECT_EQ(a.OthersAll.nScreen, 2);
    EXPECT_EQ(a.EachText.Match.nBrightness, 0) << "nor is anything copied to the text set";
    EXPECT_EQ(a.EachText.Balance.nCyan, 0);
    EXPECT_EQ(SendDlgItemMessageW(pages_[147], 1733, TBM_GETPOS, 0, 0), -2) << "the slider follows";
}

// The figure object on a model whose adjustment is not of type 2 has no set of its own: the pages
// read and write nothing, and without profile settings the figure page replaces the tabs.
TEST_F(ColorAdjustPagesTest, TheFigureObjectWithoutItsOwnSetShowsTheFigurePage)
{
    g_modelRecord->Dlg_ColorAdjust = 1;
    g_modelRecord->Dlg_ColorAdjustType = 1;
    g_modelRecord->ColorAdjustIccProf = 0;
    Sheet& sheet = NewSheet();
    OEMDEV& s = sheet.oem();
    OpenHost(sheet);
    Choose(1, 2);
    const ColorAdjustment before = s.ColorAdjustMFP;
    Type(147, 1453, u"6");
    Type(148, 1487, u"-6");
    EXPECT_EQ(std::memcmp(&s.ColorAdjustMFP, &before, sizeof before), 0) << "nothing written";
    EXPECT_EQ(Store(147), 1);
    EXPECT_EQ(std::memcmp(&s.ColorAdjustMFP, &before, sizeof before), 0);
    EXPECT_TRUE(IsWindowVisible(pages_[162]));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(host_, kTabs)));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(host_, kFrame)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(host_, kFrame)));

    // Per object with the photo: back to the tabs, the figure page hidden.
    Choose(1, 1);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(host_, kTabs)));
    EXPECT_FALSE(IsWindowVisible(pages_[162]));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(host_, kObjectList)));
    Choose(0, 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(host_, kObjectList))) << "the object list only in per-object mode";
}

// Storing checks the edits in the page's order; the first bad one is reported with the range
// -9..+9 and nothing of that page is stored.
TEST_F(ColorAdjustPagesTest, StoringRefusesAValueOutOfRangeAndNamesTheField)
{
    Sheet& sheet = NewSheet();
    OEMDEV& s = sheet.oem();
    OpenHost(sheet);
    Choose(0, 0);
    const struct {
        int page, edit;
        const char16_t* text;
        const char16_t* named;  // the field's name in the warning
    } cases[] = {
        {147, 1459, u"12", u"Contrast"},
        {147, 1478, u"-", u"Chroma"},
        {148, 1771, u"x", u"Yellow"},
        {148, 1487, u"10", u"Black"},
    };
    for (const auto& c : cases) {
        SendMessageW(pages_[c.page], kColorAdjustReload, 0, 0);
        SetDlgItemTextW(pages_[c.page], c.edit, c.text);
        boxes_.clear();
        EXPECT_EQ(Store(c.page), 0) << wstr::ToUtf8(c.text);
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_NE(boxes_[0].text.find(u"-9"), std::u16string::npos) << wstr::ToUtf8(boxes_[0].text);
        EXPECT_NE(boxes_[0].text.find(c.named), std::u16string::npos) << wstr::ToUtf8(boxes_[0].text);
        EXPECT_EQ(GetFocus(), GetDlgItem(pages_[c.page], c.edit));
    }
    SendMessageW(pages_[147], kColorAdjustReload, 0, 0);
    SetDlgItemTextW(pages_[147], 1478, u"-9");
    boxes_.clear();
    EXPECT_EQ(Store(147), 1);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(s.ColorAdjustMFP.MatchAll.nSaturation, -9);
    EXPECT_EQ(Store(149), 1) << "the combo pages always accept";
}

// Default on the figure page takes its two fields only when a figure object is chosen.
TEST_F(ColorAdjustPagesTest, DefaultOnTheFigurePageNeedsTheFigureObject)
{
    Sheet& sheet = NewSheet();
    OEMDEV& s = sheet.oem();
    const OEMDEV defaults = s;
    s.ColorAdjustMFP.EachEtc.nMatchBalance =
        static_cast<int8_t>(defaults.ColorAdjustMFP.EachEtc.nMatchBalance == 3 ? 2 : 3);
    s.ColorAdjustMFP.EachEtc.nScreenSmooth =
        static_cast<int8_t>(defaults.ColorAdjustMFP.EachEtc.nScreenSmooth == 3 ? 2 : 3);
    const ColorAdjustEtc changed = s.ColorAdjustMFP.EachEtc;
    OpenHost(sheet);
    const struct {
        int mode, object;
        bool resets;
    } cases[] = {{1, 0, false}, {1, 1, false}, {0, 2, false}, {1, 2, true}};
    for (const auto& c : cases) {
        s.ColorAdjustMFP.EachEtc = changed;
        Choose(c.mode, c.object);
        SendMessageW(pages_[162], WM_COMMAND, MAKEWPARAM(1032, BN_CLICKED), 0);
        const ColorAdjustEtc& want = c.resets ? defaults.ColorAdjustMFP.EachEtc : changed;
        EXPECT_EQ(s.ColorAdjustMFP.EachEtc.nMatchBalance, want.nMatchBalance) << c.mode << "/" << c.object;
        EXPECT_EQ(s.ColorAdjustMFP.EachEtc.nScreenSmooth, want.nScreenSmooth) << c.mode << "/" << c.object;
    }
}

// ---- ICC profiles (189) ----

std::u16string Name(const WCHAR* field) { return std::u16string(field, wstr::LengthBounded(field, 41)); }

// Choosing the standard RGB profile for photos writes the photo group's id and the row's name and
// leaves the text and figure groups alone.
TEST_F(ColorAdjustPagesTest, ChoosingAnRgbSourceForPhotosWritesThePhotoGroupOnly)
{
    Sheet& sheet = NewSheet();
    OEMDEV& s = sheet.oem();
    s.nImageRGBColor = s.nCharRGBColor = s.nGraphicsRGBColor = 0;
    std::memset(&s.ImageRGBSc, 0, sizeof s.ImageRGBSc);
    OpenHost(sheet);
    Choose(1, 1);
    const ProfileRef text = s.CharRGBSc, figure = s.GraphRGBSc;
    const SHORT textId = s.nCharRGBColor, figureId = s.nGraphicsRGBColor;
    HWND page = pages_[189];
    int item = -1;
    const LRESULT count = SendDlgItemMessageW(page, 2268, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
        // The rows are packed in their list: each is copied out before it is read.
        const auto* row = reinterpret_cast<const BYTE*>(SendDlgItemMessageW(page, 2268, CB_GETITEMDATA, i, 0));
        OptionListItem copy{};
        if (row) std::memcpy(&copy, row, sizeof copy);
        if (row && std::string(copy.key) == "ColAdj_sRGB") item = i;
    }
    ASSERT_GE(item, 0);
    // The row is packed in its list: it is copied out before it is read.
    OptionListItem chosenRow{};
    std::memcpy(&chosenRow, reinterpret_cast<const BYTE*>(SendDlgItemMessageW(page, 2268, CB_GETITEMDATA, item, 0)),
                sizeof chosenRow);
    const OptionListItem* chosen = &chosenRow;
    Pick(189, 2268, item);
    EXPECT_EQ(s.nImageRGBColor, 1);
    EXPECT_EQ(Name(s.ImageRGBSc.szProfileName), std::u16string(chosen->name));
    EXPECT_EQ(s.nCharRGBColor, textId);
    EXPECT_EQ(s.nGraphicsRGBColor, figureId);
    EXPECT_EQ(std::memcmp(&s.CharRGBSc, &text, sizeof text), 0);
    EXPECT_EQ(std::memcmp(&s.GraphRGBSc, &figure, sizeof figure), 0);
}

// A stored id that no offered item carries is replaced by item 0 when the page shows it.
TEST_F(ColorAdjustPagesTest, AStaleProfileOrGrayIdIsReplacedByTheFirstItem)
{
    Sheet& sheet = NewSheet();
    OEMDEV& s = sheet.oem();
    s.nCharRGBColor = 99;  // no row carries it
    s.nSimCMYKGray = 77;
    s.ColorAdjustMFP.nMatchSettings = 1;
    s.ColorAdjustMFP.nMatchType = 0;
    OpenHost(sheet);
    HWND page = pages_[189];
    const auto first = [&](int combo) {
        return Cst_ItemId(reinterpret_cast<const BYTE*>(SendDlgItemMessageW(page, combo, CB_GETITEMDATA, 0, 0)));
    };
    EXPECT_EQ(SendDlgItemMessageW(page, 2268, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(s.nCharRGBColor, first(2268)) << "\"ColAdj_DeviceRGB\", id 0, in the built-in list";
    EXPECT_EQ(s.nSimCMYKGray, first(2276));
}

// In all-objects mode the page shows its first items, stores nothing and its controls are off.
TEST_F(ColorAdjustPagesTest, AllObjectsModeLetsNothingChangeOnTheProfilesPage)
{
    Sheet& sheet = NewSheet();
    OEMDEV& s = sheet.oem();
    OpenHost(sheet);
    Choose(0, 0);
    const OEMDEV before = s;
    Pick(189, 2268, 1);
    Pick(189, 2276, 1);
    EXPECT_EQ(std::memcmp(&s, &before, sizeof before), 0);
    for (int id : {2267, 2268, 2269, 2270, 2272, 2273, 2274, 2275, 2276, 1032})
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(pages_[189], id))) << id;
}

}  // namespace
