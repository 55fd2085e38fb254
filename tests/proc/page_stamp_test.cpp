// The Stamp/Composition page driven through its procedure on templates 204 and 104: the watermark
// list and check box (switching off keeps the chosen watermark, a record gone from its list falls
// back to the first), the header/footer or numbering group by the model, the start-up form check,
// the leave refusal in host-form printing without a form, the device overlay rows and the summary
// that stands in for the form list, and the font list and preview that two page windows of one
// sheet share until the last one closes.
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "model.h"
#include "page_fixture.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "docpages/page_stamp.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "ui/ui_watermarks.h"
#include "win/commctrl.h"
#include "win/prsht.h"
#include "win/user32_paint.h"

namespace {

using cst_test::Sheet;
using namespace stamp;
namespace sc = sheet_context;

// Fixture that opens the page through its dialog procedure and records its side effects. Every
// message box is answered with IDOK and kept in boxes_; every PSM_CHANGED that reaches frame_ adds
// one to notices_. Both also pick up what happens while a page opens, so a test clears them just
// before the action it measures.
class StampTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        Install(proc_test::DriverFolder{});  // the shipped data and rules
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            return IDOK;
        });
        // Without a frame, or for a PSM_CHANGED to some other window, nothing is counted; a test
        // that creates a frame of its own therefore gets no count from it.
        platform::SetMessageObserver([this](const platform::MessageEvent& e) {
            if (e.message == PSM_CHANGED && frame_ && e.window == frame_) ++notices_;
        });
    }
    void TearDown() override
    {
        // The observer captures this fixture, so it goes first; messages sent while the base class
        // tears down are no longer counted.
        platform::SetMessageObserver({});
        PageTest::TearDown();
    }
    // Template 204 is the default; the device overlay test passes 104 to run the same procedure on
    // the other template.
    HWND Open(Sheet& sheet, WORD templateId = 204) { return OpenPage(templateId, Prc_DocWOProc, sheet); }
    // Returns a reference that stays valid when further sheets are added, because a deque does not
    // move its elements on emplace_back. The sheets live as long as the fixture, so a page still
    // open at the end of a test body keeps its sheet.
    Sheet& NewSheet() { return sheets_.emplace_back(); }
    // CheckDlgButton changes the box without telling the parent, so the BN_CLICKED must be sent by
    // hand or the page would not react.
    void Click(HWND page, int id, bool checked)
    {
        CheckDlgButton(page, id, checked ? BST_CHECKED : BST_UNCHECKED);
        Command(page, id, BN_CLICKED);
    }
    // As with the check box, LB_SETCURSEL sends no LBN_SELCHANGE by itself; leaving out the
    // Command moves the selection behind the page's back, which one test does on purpose.
    void ChooseListItem(HWND page, int id, int index)
    {
        SendDlgItemMessageW(page, id, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        Command(page, id, LBN_SELCHANGE);
    }
    // Writes exactly sizeof(T) bytes at a byte offset, by memcpy because the slot need not be
    // aligned. T must have the slot's width: name it when the argument's type would be wrong, as
    // in SetField<FormList*>(sheet, offset, nullptr), where deduction would give nullptr_t.
    template <typename T>
    static void SetField(Sheet& sheet, size_t offset, T value)
    {
        std::memcpy(sheet.workArea() + offset, &value, sizeof value);
    }
    std::deque<Sheet> sheets_;
    std::vector<platform::MessageBoxRecord> boxes_;
    int notices_ = 0;
};

// Reads the control's own WS_VISIBLE style instead of calling IsWindowVisible, which would also
// demand visible parents. A control missing from the template counts as not shown, so a false
// result alone does not prove that it exists.
bool Shown(HWND page, int id)
{
    HWND control = GetDlgItem(page, id);
    return control && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE);
}

// A text of a record that may sit unaligned in the packed settings.
std::u16string Text(const void* text)
{
    std::u16string out;
    // The loop has no length limit: the text must end in a zero WCHAR.
    for (const BYTE* at = static_cast<const BYTE*>(text);; at += sizeof(WCHAR)) {
        WCHAR c;
        std::memcpy(&c, at, sizeof c);
        if (!c) return out;
        out += c;
    }
}

std::u16string ItemText(HWND page, int id)
{
    // Holds 299 characters and the terminator; a longer text would come back cut.
    WCHAR buffer[300] = {};
    GetDlgItemTextW(page, id, buffer, 300);
    return buffer;
}

TEST_F(StampTest, UncheckingWatermarkKeepsTheChosenOneAndCheckingTakesTheListsSelection)
{
    Sheet& sheet = NewSheet();
    OEMDEV& s = sheet.oem();
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    const SheetWatermarks lists = Ui_GetSheetWatermarks(&sheet.page);
    // Items 1 and 2 are used below, so three entries are the least the test can work with. It also
    // relies on the shipped order naming shared record i at position i for them.
    ASSERT_GE(lists.orderCount, 3);
    EXPECT_EQ(SendDlgItemMessageW(page, kWatermarkList, LB_GETCOUNT, 0, 0), lists.orderCount);

    Click(page, kWatermark, true);
    ChooseListItem(page, kWatermarkList, 2);
    EXPECT_EQ(s.bWmk, 1);
    EXPECT_EQ(s.wWmkListPos, 2);
    EXPECT_EQ(Text(s.WmkInfo.szWmkTitle), Text(lists.shared[2].szWmkTitle));

    Click(page, kWatermark, false);
    EXPECT_EQ(s.bWmk, 0);
    // The position and the record both survive the switch-off; only the flag is cleared and the
    // list disabled.
    EXPECT_EQ(s.wWmkListPos, 2);
    EXPECT_EQ(Text(s.WmkInfo.szWmkStr), Text(lists.shared[2].szWmkStr));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kWatermarkList)));

    // Another item chosen while the box is off; checking it again takes that one.
    SendDlgItemMessageW(page, kWatermarkList, LB_SETCURSEL, 1, 0);
    // The selection moved to 1 without an LBN_SELCHANGE, so the settings still say 2 here. The
    // expected 1 can come only from reading the list box when the box is checked.
    Click(page, kWatermark, true);
    EXPECT_EQ(s.wWmkListPos, 1);
    EXPECT_EQ(Text(s.WmkInfo.szWmkTitle), Text(lists.shared[1].szWmkTitle));
    // The preview draws what the settings hold.
    ASSERT_NE(Ui_GetWatermarkPreview(&sheet.page), nullptr);
    EXPECT_EQ(Text(Ui_GetWatermarkPreview(&sheet.page)->record.szWmkStr), Text(lists.shared[1].szWmkStr));
}

// The chosen watermark of a list switched off is drawn as the list draws it: selected and disabled.
// Its grey text sits on a greyed selection it can be read on, not on the live highlight.
TEST_F(StampTest, TheChosenWatermarkOfAListSwitchedOffIsReadable)
{
    // The page is first brought into the real state (item 1 chosen, then the box cleared); after
    // that one WM_DRAWITEM for that item is drawn into a bitmap and its pixels are examined.
    Sheet& sheet = NewSheet();
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    Click(page, kWatermark, true);
    ChooseListItem(page, kWatermarkList, 1);
    Click(page, kWatermark, false);
    HWND list = GetDlgItem(page, kWatermarkList);
    ASSERT_FALSE(IsWindowEnabled(list));

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // One row of 160 x 16 pixels at 32 bits, so that GetPixel gives back the system colours
    // unrounded and they can be compared for equality.
    HBITMAP target = CreateBitmap(160, 16, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTBOX;
    item.CtlID = static_cast<UINT>(kWatermarkList);
    item.itemID = 1;
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = ODS_SELECTED | ODS_DISABLED;
    item.hwndItem = list;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 160, 16};
    // The item data is taken from the list itself, as the system does for a real WM_DRAWITEM, so
    // the drawing code finds the same value it would find on screen.
    item.itemData = static_cast<ULONG_PTR>(SendMessageW(list, LB_GETITEMDATA, 1, 0));
    SendMessageW(page, WM_DRAWITEM, static_cast<WPARAM>(kWatermarkList), reinterpret_cast<LPARAM>(&item));
    // A point two pixels from the right edge, where a short name does not reach: it shows the fill
    // of the selection and not the text.
    const COLORREF background = GetPixel(dc, 158, 1);
    int grey = 0;
    // Counts pixels of exactly the grey text colour, leaving out the 24 leftmost columns so that
    // nothing drawn there passes for the name. Blended edge pixels do not count, hence the low
    // threshold of 10 below.
    for (int y = 0; y < 16; ++y)
        for (int x = 24; x < 160; ++x) grey += GetPixel(dc, x, y) == GetSysColor(COLOR_GRAYTEXT);
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);

    EXPECT_NE(background, GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(background, GetSysColor(COLOR_INACTIVECAPTION));
    EXPECT_GT(grey, 10) << "the name in grey";
}

TEST_F(StampTest, AChoiceWhoseRecordVanishedFallsBackToTheFirstWatermark)
{
    Sheet& sheet = NewSheet();
    OEMDEV& s = sheet.oem();
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    Click(page, kWatermark, true);
    // Starting from 1 makes the three outcomes distinct: 1 would mean the choice was ignored, 2
    // that the vanished record was accepted, 0 that the page fell back.
    ChooseListItem(page, kWatermarkList, 1);
    ASSERT_EQ(s.wWmkListPos, 1);
    const SheetWatermarks lists = Ui_GetSheetWatermarks(&sheet.page);
    ASSERT_GE(lists.sharedCount, 3);
    // Changes the key in the sheet's live record through the returned pointer, while the order
    // entry made earlier keeps the old key; the lookup for position 2 then finds no match.
    lists.shared[2].szKey[0] = 'x';  // entry 2 names a record the list no longer has
    notices_ = 0;
    ChooseListItem(page, kWatermarkList, 2);
    EXPECT_EQ(s.wWmkListPos, 0);
    EXPECT_EQ(Text(s.WmkInfo.szWmkTitle), Text(lists.shared[0].szWmkTitle));
    // The list box must follow the fallback too, or it would show item 2 while the settings hold
    // the first watermark.
    EXPECT_EQ(SendDlgItemMessageW(page, kWatermarkList, LB_GETCURSEL, 0, 0), 0);
    EXPECT_GT(notices_, 0);
}

TEST_F(StampTest, TheModelShowsEitherTheHeaderFooterOrTheNumberingGroup)
{
    ModelRecord& model = *g_modelRecord;
    // The model record is global to the process, so both flags are kept here and written back
    // after the loop.
    const LONG headerFooter = model.HeaderFooterNumberIsHeaderFooter, number = model.HeaderFooterNumberIsNumber;
    for (bool numbering : {false, true}) {
        SCOPED_TRACE(numbering ? "Number" : "HeaderFooter");
        model.HeaderFooterNumberIsHeaderFooter = numbering ? 0 : 1;
        model.HeaderFooterNumberIsNumber = numbering ? 1 : 0;
        Sheet& sheet = NewSheet();
        // With numbering switched on in the settings, the enabled state of its button checked
        // below depends on the model alone.
        sheet.oem().bNumbering = 1;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        for (int id : {kHeaderFooter, kHeaderFooterPreset, kHeaderFooterSetting, kHeaderFooterIcon})
            EXPECT_EQ(Shown(page, id), !numbering) << id;
        for (int id : {kNumbering, kNumberingSetting, kNumberingIcon}) EXPECT_EQ(Shown(page, id), numbering) << id;
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, kNumberingSetting)) != 0, numbering);
        // Stop icon 2340 is drawn only for numbering, 2194 only for header/footer.
        for (int icon : {kNumberingIcon, kHeaderFooterIcon}) {
            DRAWITEMSTRUCT item{};
            item.CtlType = ODT_BUTTON;
            item.CtlID = static_cast<UINT>(icon);
            item.hwndItem = GetDlgItem(page, icon);
            item.hDC = GetDC(page);
            item.itemAction = ODA_DRAWENTIRE;
            // Calls the descriptor's handler directly because its return value tells whether the
            // icon was drawn; a nonzero result counts as drawn.
            const bool drawn = Descriptor().drawItem(page, &sheet.page, &item) != 0;
            ReleaseDC(page, item.hDC);
            // Drawn is expected when "this is the numbering icon" equals "the model numbers". For
            // a header/footer model the numbering icon gives true == false, not drawn, and the
            // header/footer icon false == false, drawn.
            EXPECT_EQ(drawn, (icon == kNumberingIcon) == numbering) << icon;
        }
        // The next round changes the model flags, so its page has to be opened afresh.
        Close();
    }
    model.HeaderFooterNumberIsHeaderFooter = headerFooter;
    model.HeaderFooterNumberIsNumber = number;
}

TEST_F(StampTest, TheStartUpCheckResetsTheSelectedFormThatIsNotThere)
{
    // The stored entry of the selected form cannot be read in either case; with no form at all the
    // overlay goes off, otherwise the first form is taken.
    struct Case {
        const char* name;
        bool withForm;
        BYTE overlay;
        SHORT position;
        BYTE mode;
    };
    // Both cases start with the overlay on, host-form printing and position 2. With no form the
    // result is overlay 0, position -1 and mode off; with a single form it is position 0, and the
    // overlay and mode stay as they were.
    const Case cases[] = {
        {"no registered form", false, 0, -1, kOverlayModeOff},
        {"one registered form", true, 1, 0, kOverlayModeHostPrint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormListNode node{};
        // 17 characters and the terminator.
        std::memcpy(node.path, u"C:\\Forms\\logo.zlf", 18 * sizeof(WCHAR));
        FormList forms{};
        forms.first = c.withForm ? &node : nullptr;
        Sheet& sheet = NewSheet();
        sheet.oem().bOverlay = 1;
        sheet.oem().nFormListPos = 2;
        sheet.oem().nOverlay_Switch_op = kOverlayModeHostPrint;
        // The list must be in the work area before the page opens, since the check under test runs
        // during start-up; the counter is reset before the opening for the same reason.
        SetField(sheet, sc::kWorkAreaFormList, &forms);
        notices_ = 0;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(sheet.oem().bOverlay, c.overlay);
        EXPECT_EQ(sheet.oem().nFormListPos, c.position);
        EXPECT_EQ(sheet.oem().nOverlay_Switch_op, c.mode);
        EXPECT_GT(notices_, 0);
        EXPECT_EQ(SendDlgItemMessageW(page, kFormList, LB_GETCOUNT, 0, 0), c.withForm ? 1 : 0);
        Close();
        // The list and its node are locals of this round, but the sheet lives on in sheets_. The
        // pointer is cleared once the page is closed, so that the sheet does not keep an address
        // that is no longer valid.
        SetField<FormList*>(sheet, sc::kWorkAreaFormList, nullptr);
    }
}

TEST_F(StampTest, LeavingInHostFormPrintingWithoutAFormIsRefusedWithItsMessage)
{
    WCHAR expected[kMessageBoxChars];
    // The expected text comes from the same message lookup by number, so the test holds in
    // whatever language the data gives; the assertion after it keeps an empty text from matching
    // an empty box.
    Ui_GetMessageStr(295, expected, kMessageBoxChars);
    ASSERT_NE(expected[0], 0);
    FormListNode node{};
    FormList forms{};
    forms.first = &node;
    struct Case {
        BYTE mode;
        FormList* list;
        bool refused;
    };
    // The first two cases differ only in the form list and so show that the mode alone does not
    // refuse. The last two show that a missing list matters in neither of the other modes tested.
    for (const Case& c : {Case{kOverlayModeHostPrint, nullptr, true}, Case{kOverlayModeHostPrint, &forms, false},
                          Case{kOverlayModeCreate, nullptr, false}, Case{kOverlayModeDevicePrint, nullptr, false}}) {
        SCOPED_TRACE(int(c.mode));
        Sheet& sheet = NewSheet();
        sheet.oem().nOverlay_Switch_op = c.mode;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        SetField(sheet, sc::kWorkAreaFormList, c.list);  // after the start, which checks a present list
        // Drops any box shown while the page opened, so that the count below belongs to the
        // attempt to leave.
        boxes_.clear();
        // A property sheet keeps the page active when the procedure returns TRUE and
        // DWLP_MSGRESULT is nonzero. Both are checked, since the return value alone would not hold
        // the page.
        EXPECT_EQ(Notify(page, PSN_KILLACTIVE) != 0, c.refused);
        EXPECT_EQ(GetWindowLongPtrW(page, DWLP_MSGRESULT) != 0, c.refused);
        ASSERT_EQ(boxes_.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_EQ(boxes_[0].text, std::u16string(expected));
            EXPECT_EQ(boxes_[0].type & MB_ICONWARNING, static_cast<UINT>(MB_ICONWARNING));
        }
        SetField<FormList*>(sheet, sc::kWorkAreaFormList, nullptr);
        Close();
    }
}

// A device overlay list as the device request writes it: overlay 5 "Logo" (A4, long edge first,
// black, 600 dpi, dated), overlay 7 with words the tables do not know and no date, and entries
// numbered 0 and 101 that are ignored; overlay 9 has a name that fills its whole field.
std::vector<BYTE> DeviceList()
{
    // The vector starts zeroed, so unused entries are not present and fields left unset read as
    // empty text. The list is only a view of these bytes: whoever stores the pointer must keep the
    // vector alive.
    std::vector<BYTE> bytes(sizeof(DeviceOverlayList));
    auto* list = reinterpret_cast<DeviceOverlayList*>(bytes.data());
    const auto put = [](DeviceOverlayEntry& e, BYTE number, const char* name, const char* paper,
                        const char* orientation, const char* color, SHORT year, const char* resolution) {
        e.number = number;
        e.present = 1;
        std::strcpy(e.name, name);
        std::strcpy(e.paper, paper);
        std::strcpy(e.orientation, orientation);
        std::strcpy(e.color, color);
        e.year = year;
        // Year 0 leaves month and day empty as well; such an entry must be reported with an
        // unknown date.
        if (year) std::strcpy(e.month, "7"), std::strcpy(e.day, "14");
        std::strcpy(e.resolution, resolution);
    };
    put(list->entries[0], 5, "Logo", "a4", "Lef", "Black", 2026, "Dpi600x600");
    put(list->entries[1], 7, "Stamp", "Letterish", "Sideways", "Gold", 0, "Dpi1200");
    put(list->entries[2], 0, "Zero", "A4", "Sef", "Black", 0, "Dpi600x600");
    put(list->entries[3], 101, "Beyond", "A4", "Sef", "Black", 0, "Dpi600x600");
    put(list->entries[4], 9, "", "A4", "Sef", "Black", 0, "Dpi600x600");
    // 26 capitals and 6 small letters make 32 bytes. They are copied after put() has run with an
    // empty name, because strcpy would write a 33rd byte, the terminator, past the field.
    std::memcpy(list->entries[4].name, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef", 32);  // fills the field, no NUL
    // Counts the entries numbered 0 and 101 too, so the reader has to reject them by number and
    // not by running out of entries.
    list->count = 5;
    return bytes;
}

TEST_F(StampTest, DeviceOverlayRowsMarkReportedOverlaysAndTheSummaryFollowsTheMode)
{
    ASSERT_EQ(ModelOverlayKind(), OverlayKind::HostAndDevice);
    std::vector<BYTE> buffer = DeviceList();
    Sheet& sheet = NewSheet();
    // Pointer, byte size and received flag are set together before the page opens, describing a
    // request that has been answered.
    SetField(sheet, sc::kWorkAreaOverlayList, buffer.data());
    SetField<DWORD>(sheet, sc::kWorkAreaOverlayListSize, static_cast<DWORD>(buffer.size()));
    SetField<LONG>(sheet, sc::kWorkAreaOverlayListReceived, 1);
    OEMDEV& s = sheet.oem();
    s.nOverlay_Switch_op = kOverlayModeDevicePrint;
    s.DevOvlInfo.bDevOvlSurfacePrint = 1;
    s.DevOvlInfo.DevOvlSurface.nDevOvlNo = 5;
    s.DevOvlInfo.bDevOvlBackPrint = 1;
    // Differs from the front's 5 on purpose. With the same-surface flag set, the summary must name
    // "*Logo" for the back as well; overlay 9's name there would mean the flag was ignored.
    s.DevOvlInfo.DevOvlBack.nDevOvlNo = 9;
    s.DevOvlInfo.bDevOvlSameSurface = 1;  // the back follows the front's number
    HWND page = Open(sheet, 104);
    ASSERT_NE(page, nullptr);

    const DevOverlayRow* rows = DevOverlayRows(&sheet.page);
    ASSERT_NE(rows, nullptr);
    struct Row {
        int number;
        const char16_t *name, *paper, *orientation, *color, *date, *resolution;
    };
    // Overlay 5 shows the translation of device words: "a4" matches whatever its case, "Lef"
    // becomes Landscape and "Dpi600x600" becomes "600 dpi". Overlay 7 shows that a present overlay
    // gets Unknown for words without a match, whereas an overlay not reported gets Off.
    const Row expected[] = {
        {5, u"*Logo", u"A4", u"Landscape", u"Black", u"2026/7/14", u"600 dpi"},
        {7, u"*Stamp", u"Unknown", u"Unknown", u"Unknown", u"Unknown", u"Unknown"},
        {1, u"Overlay 1", u"Off", u"Off", u"Off", u"Off", u"Off"},
        {100, u"Overlay 100", u"Off", u"Off", u"Off", u"Off", u"Off"},
    };
    for (const Row& r : expected) {
        SCOPED_TRACE(r.number);
        // Rows are indexed by overlay number less one: overlay 5 is rows[4], overlay 100 is
        // rows[99]. Numbers 0 and 101 would fall just outside, at -1 and 100, which is why the
        // rows for 1 and 100 are checked to be untouched.
        const DevOverlayRow& row = rows[r.number - 1];
        EXPECT_EQ(row.present != 0, r.name[0] == u'*');
        EXPECT_EQ(Text(row.name), r.name);
        EXPECT_EQ(Text(row.paper), r.paper);
        EXPECT_EQ(Text(row.orientation), r.orientation);
        EXPECT_EQ(Text(row.color), r.color);
        EXPECT_EQ(Text(row.date), r.date);
        EXPECT_EQ(Text(row.resolution), r.resolution);
    }

    EXPECT_EQ(Text(rows[8].name), u"*ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef");  // the whole 32-byte name

    // Device printing: the summary stands in the list's place and names both sides.
    EXPECT_TRUE(Shown(page, kDevOverlaySummary));
    EXPECT_FALSE(Shown(page, kFormList));
    EXPECT_EQ(ItemText(page, kDevOverlaySummary), u"Front:\r\n  *Logo\r\nBack:\r\n  *Logo");
    struct ModeCase {
        int index;  // row of the mode combo
        bool listShown;
        const char16_t* summary;
    };
    ASSERT_EQ(SendDlgItemMessageW(page, kOverlayMode, CB_GETCOUNT, 0, 0), 4);
    // The combo's row index is also the mode value stored in the settings, so one number serves
    // for the selection and the expected result. In mode Off the summary control still replaces
    // the list, but empty.
    for (const ModeCase& m : {ModeCase{kOverlayModeCreate, true, u""}, ModeCase{kOverlayModeHostPrint, true, u""},
                              ModeCase{kOverlayModeOff, false, u""}}) {
        SCOPED_TRACE(m.index);
        SendDlgItemMessageW(page, kOverlayMode, CB_SETCURSEL, static_cast<WPARAM>(m.index), 0);
        // CB_SETCURSEL does not notify the parent; this CBN_SELENDOK is what makes the page take
        // over the new mode.
        Command(page, kOverlayMode, CBN_SELENDOK);
        EXPECT_EQ(s.nOverlay_Switch_op, m.index);
        EXPECT_EQ(Shown(page, kFormList), m.listShown);
        EXPECT_EQ(Shown(page, kDevOverlaySummary), !m.listShown);
        EXPECT_EQ(ItemText(page, kDevOverlaySummary), m.summary);
    }
    // The back side printed on its own number, the front off.
    s.DevOvlInfo.bDevOvlSameSurface = 0;
    // The settings are changed directly, which the page cannot notice; the summary is composed
    // again when device printing is chosen below. With the same-surface flag off, the back now
    // uses its own number 7, "*Stamp".
    s.DevOvlInfo.bDevOvlSurfacePrint = 0;
    s.DevOvlInfo.DevOvlBack.nDevOvlNo = 7;
    SendDlgItemMessageW(page, kOverlayMode, CB_SETCURSEL, kOverlayModeDevicePrint, 0);
    Command(page, kOverlayMode, CBN_SELENDOK);
    EXPECT_EQ(ItemText(page, kDevOverlaySummary), u"Front:\r\n  Off\r\nBack:\r\n  *Stamp");
}

// The page the sheet shows (template 204) on a model with host and device overlays: the overlay
// mode chooses what the page offers; the device summary takes the form list's place while no host
// form is printed, and the overlay information button serves the printing modes.
TEST_F(StampTest, OnAHostAndDeviceModelTheSheetsPageOffersTheOverlayMode)
{
    ASSERT_EQ(ModelOverlayKind(), OverlayKind::HostAndDevice);
    Sheet& sheet = NewSheet();
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Shown(page, kOverlayModeLabel));
    EXPECT_FALSE(ItemText(page, kOverlayModeLabel).empty());
    EXPECT_TRUE(Shown(page, kOverlayMode));
    ASSERT_EQ(SendDlgItemMessageW(page, kOverlayMode, CB_GETCOUNT, 0, 0), 4);
    // Taken before any mode change: the summary must later cover exactly this rectangle.
    RECT listBox{};
    GetWindowRect(GetDlgItem(page, kFormList), &listBox);
    // The mode's label and combo stand clear of the watermark group and of the overlay's own
    // check boxes and list.
    for (int other : {1255, 1276, 1205, int{kFormList}}) {
        RECT a{}, b{}, overlap{};
        GetWindowRect(GetDlgItem(page, other), &b);
        for (int id : {int{kOverlayModeLabel}, int{kOverlayMode}}) {
            GetWindowRect(GetDlgItem(page, id), &a);
            RECT shown = a;
            // The combo's height can include its drop-down part, which covers other controls only
            // while open; measuring 14 pixels from the top leaves that part out.
            if (id == kOverlayMode) shown.bottom = shown.top + 14;  // the closed combo
            // IntersectRect returns zero for rectangles that merely touch, so adjoining controls
            // pass.
            EXPECT_FALSE(IntersectRect(&overlap, &shown, &b)) << id << " over " << other;
        }
    }
    // Shown and enabled are separate: creating a form shows the list but disables it, host
    // printing shows and enables it. The information button is enabled in the two printing modes,
    // whether or not the list is shown.
    const struct {
        BYTE mode;
        bool listShown, listEnabled, infoEnabled;
    } cases[] = {
        {kOverlayModeOff, false, false, false},
        {kOverlayModeCreate, true, false, false},
        {kOverlayModeHostPrint, true, true, true},
        {kOverlayModeDevicePrint, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        SendDlgItemMessageW(page, kOverlayMode, CB_SETCURSEL, c.mode, 0);
        Command(page, kOverlayMode, CBN_SELENDOK);
        EXPECT_EQ(sheet.oem().nOverlay_Switch_op, c.mode);
        EXPECT_EQ(Shown(page, kFormList), c.listShown);
        EXPECT_EQ(Shown(page, kDevOverlaySummary), !c.listShown);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, kFormList)) != 0, c.listEnabled);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, kDevOverlayInfo)) != 0, c.infoEnabled);
        if (!c.listShown) {
            RECT summary{};
            GetWindowRect(GetDlgItem(page, kDevOverlaySummary), &summary);
            EXPECT_TRUE(EqualRect(&summary, &listBox));
        }
    }
}

TEST_F(StampTest, TwoPageWindowsOfASheetShareTheFontListAndPreviewUntilTheLastCloses)
{
    // Either window may close first (the page or its copy in My Tab); what the other reads stays.
    for (bool firstClosesFirst : {true, false}) {
        SCOPED_TRACE(firstClosesFirst ? "first closes first" : "second closes first");
        Sheet& sheet = NewSheet();
        HWND frame = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        // Both windows get the same sheet page as their parameter, which is what makes them share
        // one set of data; the frame is only their common parent.
        const auto open = [&] {
            return CreateDialogParamW(Ui_DialogLibrary(), MAKEINTRESOURCEW(204), frame, Prc_DocWOProc,
                                      reinterpret_cast<LPARAM>(&sheet.page));
        };
        HWND first = open();
        HWND second = open();
        ASSERT_TRUE(first && second);
        EXPECT_EQ(Ui_StampPageCount(&sheet.page), 2);
        // The address is kept to compare after one window has closed: an equal pointer shows that
        // the list was neither freed nor built again.
        const FontNameList* fonts = Ui_GetFontNameList(&sheet.page);
        ASSERT_NE(fonts, nullptr);
        ASSERT_NE(Ui_GetWatermarkPreview(&sheet.page), nullptr);
        const int faces = fonts->Count();
        EXPECT_GT(faces, 0);
        for (const FontNameList::Node* n = fonts->First(); n; n = n->next)
            EXPECT_TRUE(n->name[0] != u'@' && n->name[0] != u'$' && n->name[0] != u'&');
        // Each window has a tooltip of its own.
        EXPECT_NE(Page_Tooltip(first), nullptr);
        // Tooltips are not shared, so closing one window must leave the other's in place.
        EXPECT_NE(Page_Tooltip(first), Page_Tooltip(second));

        // One page is destroyed on its own, since destroying the frame would end both at once and
        // skip the state with a single window left.
        DestroyWindow(firstClosesFirst ? first : second);
        HWND remaining = firstClosesFirst ? second : first;
        EXPECT_EQ(Ui_StampPageCount(&sheet.page), 1);
        ASSERT_EQ(Ui_GetFontNameList(&sheet.page), fonts);
        EXPECT_EQ(fonts->Count(), faces);  // read after the other window's end: not freed
        EXPECT_NE(Page_Tooltip(remaining), nullptr);
        // The remaining window must still work and not merely hold its data: a click has to bring
        // the shared preview up to the current settings.
        Click(remaining, kWatermark, true);
        EXPECT_EQ(Text(Ui_GetWatermarkPreview(&sheet.page)->record.szWmkStr), Text(sheet.oem().WmkInfo.szWmkStr));

        DestroyWindow(remaining);
        // At zero windows every shared item is gone: the font list, the preview, the overlay rows
        // and the watermark lists all read as null.
        EXPECT_EQ(Ui_StampPageCount(&sheet.page), 0);
        EXPECT_EQ(Ui_GetFontNameList(&sheet.page), nullptr);
        EXPECT_EQ(Ui_GetWatermarkPreview(&sheet.page), nullptr);
        EXPECT_EQ(DevOverlayRows(&sheet.page), nullptr);
        EXPECT_EQ(Ui_GetSheetWatermarks(&sheet.page).order, nullptr);
        DestroyWindow(frame);
    }
}

TEST_F(StampTest, DefaultRestoresChangedBuiltInWatermarksForTheSheetOnly)
{
    Sheet& sheet = NewSheet();
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    const SheetWatermarks lists = Ui_GetSheetWatermarks(&sheet.page);
    ASSERT_GE(lists.sharedCount, 1);
    // A copy, not a reference, so the expected text cannot change along with anything the test or
    // the button does afterwards.
    const WatermarkInfo builtIn = Ui_DefaultWatermarks()[0];
    std::memcpy(lists.shared[0].szWmkStr, u"CHANGED", 8 * sizeof(WCHAR));
    // A second change outside the watermarks: the button must also bring ordinary settings back to
    // the model's defaults.
    sheet.oem().bHeadFooter = 1;
    notices_ = 0;
    Command(page, kDefault, BN_CLICKED);
    // The lists are fetched again, so the check holds whether the button rewrites the records in
    // place or puts new arrays in their stead.
    EXPECT_EQ(Text(Ui_GetSheetWatermarks(&sheet.page).shared[0].szWmkStr), Text(builtIn.szWmkStr));
    EXPECT_EQ(sheet.oem().bHeadFooter, Mdl_GetDefaultOEMDev(&sheet.page)->bHeadFooter);
    EXPECT_GT(notices_, 0);
}

// ---- The current-watermark bookkeeping ----

class SyncWatermarkTest : public StampTest {};

// No page is opened: the test installs lists of its own and calls the synchronising function
// directly. The order is Draft, Mine, Copy, Secret, so positions differ from the indexes in the
// shared array; shared[2], Secret, is at position 3.
TEST_F(SyncWatermarkTest, TheCurrentWatermarkFollowsTheListsAndItsPosition)
{
    Sheet& sheet = NewSheet();
    WatermarkInfo shared[3] = {};
    WatermarkInfo user[1] = {};
    const char16_t* const titles[] = {u"Draft", u"Copy", u"Secret"};
    for (int i = 0; i < 3; ++i) {
        std::snprintf(shared[i].szKey, 32, "WM_%03d", i + 1);
        const size_t bytes = (std::char_traits<char16_t>::length(titles[i]) + 1) * sizeof(WCHAR);
        std::memcpy(shared[i].szWmkTitle, titles[i], bytes);
        std::memcpy(shared[i].szWmkStr, titles[i], bytes);
        std::memcpy(shared[i].szFontName, u"Arial", 6 * sizeof(WCHAR));
        shared[i].wSize = 72;
    }
    // The user record equals "Copy" in all but key and title and stands before it in the order. A
    // comparison that left out the title would stop at position 1, where the second case expects
    // 2.
    user[0] = shared[1];
    user[0].szKey[0] = 0;
    std::memcpy(user[0].szWmkTitle, u"Mine", 5 * sizeof(WCHAR));
    WatermarkOrderEntry order[4];
    Ui_MakeWatermarkOrderEntry(&order[0], &shared[0], 1);
    Ui_MakeWatermarkOrderEntry(&order[1], &user[0], 0);
    Ui_MakeWatermarkOrderEntry(&order[2], &shared[1], 1);
    Ui_MakeWatermarkOrderEntry(&order[3], &shared[2], 1);
    SheetWatermarks lists;
    lists.orderCount = 4, lists.order = order;
    lists.sharedCount = 3, lists.shared = shared;
    lists.userCount = 1, lists.user = user;
    Ui_SetSheetWatermarks(&sheet.page, lists);

    struct Case {
        const char* name;
        BYTE on;
        WORD position;
        const WatermarkInfo* current;
        bool missingFace;  // the current record's face is not installed
        WORD expectedPosition;
        const char16_t* expectedTitle;
    };
    // While the watermark is on, an equal record decides: position 0 with Secret as current
    // becomes 3. While it is off, or when no record is equal, the position decides and the record
    // is taken from there. Position 9 in a list of four falls back to 0.
    const Case cases[] = {
        {"on: the equal record's entry", 1, 0, &shared[2], false, 3, u"Secret"},
        {"on: the flags do not count", 1, 0, &shared[1], false, 2, u"Copy"},
        {"on: a missing face still matches", 1, 0, &shared[2], true, 3, u"Secret"},
        {"off: the record at the position", 0, 1, &shared[2], false, 1, u"Mine"},
        {"on without an equal record: the position", 1, 3, nullptr, false, 3, u"Secret"},
        {"a position past the list: the first", 0, 9, &shared[2], false, 0, u"Draft"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OEMDEV& s = sheet.oem();
        s.bWmk = c.on;
        s.wWmkListPos = c.position;
        // Without a current record the settings hold an empty one titled "Gone", which equals no
        // entry in the lists.
        s.WmkInfo = c.current ? *c.current : WatermarkInfo{};
        if (!c.current) std::memcpy(s.WmkInfo.szWmkTitle, u"Gone", 5 * sizeof(WCHAR));
        // The list records have both flags at zero, so a match shows that the comparison leaves
        // them out.
        if (c.current) s.WmkInfo.bMultiStamp = 1, s.WmkInfo.bFstPg = 1;
        if (c.missingFace) std::memcpy(s.WmkInfo.szFontName, u"NoSuchFace", 11 * sizeof(WCHAR));
        Ui_SyncCurrentWatermark(&sheet.page, &s);
        EXPECT_EQ(s.wWmkListPos, c.expectedPosition);
        EXPECT_EQ(Text(s.WmkInfo.szWmkTitle), c.expectedTitle);
    }
    // Without lists nothing changes.
    Ui_SetSheetWatermarks(&sheet.page, SheetWatermarks{});
    OEMDEV& s = sheet.oem();
    s.wWmkListPos = 2;
    // Kept to compare the whole record byte by byte: without lists, neither the position nor any
    // part of the record may change, not even to the fallback at 0.
    const WatermarkInfo kept = s.WmkInfo;
    Ui_SyncCurrentWatermark(&sheet.page, &s);
    EXPECT_EQ(s.wWmkListPos, 2);
    EXPECT_EQ(std::memcmp(&kept, &s.WmkInfo, sizeof kept), 0);
}

}  // namespace
