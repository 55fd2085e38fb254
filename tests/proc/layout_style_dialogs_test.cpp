// The Layout page's N-up style (template 116) and booklet style (134) dialogs, each opened from
// the page's button: the items offered by the model and the document's orientation, the controls
// shown for posters and real N-up, what OK stores and Cancel puts back, a refused N-up never
// reaching the preview, and the pictures of the combo items.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "model.h"
#include "page_fixture.h"
#include "detail/layout_style_dialogs.h"
#include "docpages/page_layout.h"
#include "preview/preview_overrides.h"
#include "proc/proc_state.h"
#include "win/commctrl.h"
#include "win/ui_control.h"

namespace {

using cst_test::Sheet;

constexpr int kNupCombo = 1025, kPasteMargin = 1580, kOrderLabel = 1404, kOrderCombo = 1405, kBorder = 1837,
              kBorderKind = 1578;
constexpr int kDirection = 1590, kBookletBorder = 1406;

// The option id of a combo item (its record read bytewise: the model's records lie packed).
LONG ItemId(LRESULT data)
{
    if (!data || data == CB_ERR) return -1;
    OptionRecordHead head{};
    std::memcpy(&head, reinterpret_cast<const void*>(data), sizeof head);
    return head.id;
}

std::vector<LONG> Items(HWND dialog, int combo)
{
    std::vector<LONG> ids;
    const LRESULT count = SendDlgItemMessageW(dialog, combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) ids.push_back(ItemId(SendDlgItemMessageW(dialog, combo, CB_GETITEMDATA, i, 0)));
    return ids;
}

LONG Selected(HWND dialog, int combo)
{
    const LRESULT at = SendDlgItemMessageW(dialog, combo, CB_GETCURSEL, 0, 0);
    return at < 0 ? -1 : ItemId(SendDlgItemMessageW(dialog, combo, CB_GETITEMDATA, at, 0));
}

bool Shown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != 0; }

// Picks the item with option id `id` as the user does; false when the combo has none.
bool Choose(HWND dialog, int combo, LONG id)
{
    const LRESULT count = SendDlgItemMessageW(dialog, combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (ItemId(SendDlgItemMessageW(dialog, combo, CB_GETITEMDATA, i, 0)) != id) continue;
        SendDlgItemMessageW(dialog, combo, CB_SETCURSEL, i, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(combo, CBN_SELENDOK),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, combo)));
        return true;
    }
    return false;
}

void Click(HWND dialog, int id, bool check)
{
    CheckDlgButton(dialog, id, check ? BST_CHECKED : BST_UNCHECKED);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Sets a model switch for one case and puts it back.
class ModelSwitch {
public:
    ModelSwitch(LONG ModelRecord::*field, LONG value) : field_(field), kept_(g_modelRecord->*field)
    {
        g_modelRecord->*field = value;
    }
    ~ModelSwitch() { g_modelRecord->*field_ = kept_; }

private:
    LONG ModelRecord::*field_;
    LONG kept_;
};

class StyleDialogsTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            if (onBox_) onBox_();
            return answer_;
        });
    }
    void TearDown() override
    {
        platform::SetModalScript({});
        PageTest::TearDown();
    }
    // Opens the Layout page on `sheet` and the dialog from `button`; `act` sees the open dialog,
    // then `finish` is pressed. The dialog's result, or 0 when it stayed open.
    INT_PTR Run(Sheet& sheet, int button, const std::function<void(HWND)>& act, int finish)
    {
        HWND page = OpenPage(201, Prc_DocPaper2Proc, sheet);
        EXPECT_NE(page, nullptr);
        if (!page) return -1;
        INT_PTR result = 0;
        bool acted = false;
        platform::SetModalScript([&](HWND dialog, int) {
            if (acted) {
                result = 0;
                return false;
            }
            acted = true;
            act(dialog);
            result = finish;
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(finish, BN_CLICKED), 0);
            return true;
        });
        Command(page, button, BN_CLICKED);
        platform::SetModalScript({});
        Close();
        return result;
    }
    std::vector<platform::MessageBoxRecord> boxes_;
    std::function<void()> onBox_;
    int answer_ = IDYES;
};

// The N-up items by the model's "Poster" switch; the page order by the document's orientation and
// the N-up; posters show the paste-margin box instead of page order and border; OK stores the
// choice with its posters per side, Cancel puts everything back.
TEST_F(StyleDialogsTest, TheNupChoiceDecidesTheOffersAndOkStoresIt)
{
    LoadRules("");
    struct Case {
        const char* name;
        LONG poster;
        BYTE orientation, startNup;
        LONG choose;
        int finish;
        std::vector<LONG> nupItems, orderItems;
        bool pasteMargin;
        BYTE storedNup, storedPosters;
    } cases[] = {
        {"no posters offered", 0, 1, 2, 2, IDOK, {1, 2, 3, 4, 5}, {4, 5, 6, 7}, false, 2, 1},
        {"a poster over 3 x 3", 1, 1, 2, 8, IDOK, {1, 2, 3, 4, 5, 7, 8, 9}, {}, true, 8, 3},
        {"a poster over 4 x 4", 1, 2, 2, 9, IDOK, {1, 2, 3, 4, 5, 7, 8, 9}, {}, true, 9, 4},
        {"2-up of a landscape document", 1, 2, 2, 1, IDOK, {1, 2, 3, 4, 5, 7, 8, 9}, {2, 3}, false, 1, 1},
        {"2-up of a portrait document", 1, 1, 2, 1, IDOK, {1, 2, 3, 4, 5, 7, 8, 9}, {0, 1}, false, 1, 1},
        {"cancelled poster", 1, 1, 2, 7, IDCANCEL, {1, 2, 3, 4, 5, 7, 8, 9}, {}, true, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelSwitch poster(&ModelRecord::Poster, c.poster);
        Sheet sheet;
        sheet.oem().nOrientation = c.orientation;
        sheet.oem().bNup = 1;
        sheet.oem().nNup = c.startNup;
        sheet.oem().byPosterPages = 1;
        std::vector<LONG> nupItems, orderItems;
        bool pasteShown = false, orderShown = true, borderShown = true;
        const INT_PTR result = Run(
            sheet, layout::kNupStyle,
            [&](HWND d) {
                nupItems = Items(d, kNupCombo);
                ASSERT_TRUE(Choose(d, kNupCombo, c.choose));
                orderItems = Items(d, kOrderCombo);
                pasteShown = Shown(d, kPasteMargin);
                orderShown = Shown(d, kOrderLabel) && Shown(d, kOrderCombo);
                borderShown = Shown(d, kBorder) && Shown(d, kBorderKind);
            },
            c.finish);
        EXPECT_EQ(result, c.finish);
        EXPECT_EQ(nupItems, c.nupItems);
        if (!c.pasteMargin) {
            EXPECT_EQ(orderItems, c.orderItems);
        }
        EXPECT_EQ(pasteShown, c.pasteMargin);
        EXPECT_EQ(orderShown, !c.pasteMargin);
        EXPECT_EQ(borderShown, !c.pasteMargin);
        EXPECT_EQ(sheet.oem().nNup, c.storedNup);
        EXPECT_EQ(sheet.oem().byPosterPages, c.storedPosters);
        if (c.finish == IDOK && !c.pasteMargin) {  // the order follows the N-up
            bool inOrders = false;
            for (LONG id : c.orderItems) inOrders |= sheet.oem().nPageLayout == id;
            EXPECT_TRUE(inOrders) << "page order " << int(sheet.oem().nPageLayout) << " follows the N-up";
        }
    }
}

// Page order, border line with its kind, and the paste margins of posters are stored on OK; the
// border kind can be picked only while the border line is on.
TEST_F(StyleDialogsTest, OrderBorderAndPasteMarginsAreStored)
{
    LoadRules("");
    const ModelSwitch poster(&ModelRecord::Poster, 1);
    Sheet sheet;
    sheet.oem().nOrientation = 1;
    sheet.oem().bNup = 1;
    sheet.oem().nNup = 2;  // 4-up
    sheet.oem().nPageLayout = 4;
    sheet.oem().bNupBorder_ui = 0;
    sheet.oem().bPageBorder = 1;
    bool kindEnabledOff = true, kindEnabledOn = false;
    Run(
        sheet, layout::kNupStyle,
        [&](HWND d) {
            kindEnabledOff = IsWindowEnabled(GetDlgItem(d, kBorderKind)) != 0;
            ASSERT_TRUE(Choose(d, kOrderCombo, 7));
            Click(d, kBorder, true);
            kindEnabledOn = IsWindowEnabled(GetDlgItem(d, kBorderKind)) != 0;
            ASSERT_TRUE(Choose(d, kBorderKind, 2));
        },
        IDOK);
    EXPECT_FALSE(kindEnabledOff);
    EXPECT_TRUE(kindEnabledOn);
    EXPECT_EQ(sheet.oem().nPageLayout, 7);
    EXPECT_EQ(sheet.oem().bNupBorder_ui, 1);
    EXPECT_EQ(sheet.oem().bPageBorder, 2);

    Sheet posterSheet;
    posterSheet.oem().bNup = 1;
    posterSheet.oem().nNup = 7;
    posterSheet.oem().nPosterMarginLine = 0;
    Run(
        posterSheet, layout::kNupStyle, [&](HWND d) { Click(d, kPasteMargin, true); }, IDOK);
    EXPECT_EQ(posterSheet.oem().nPosterMarginLine, 1);
}

// A rule that asks before 4-up and is answered No: nNup, the page order and the combo stay as
// they were, and while the question is up the preview still draws the old layout.
TEST_F(StyleDialogsTest, ARefusedNupIsNeverPreviewed)
{
    LoadRules(R"(
rule restriction {
  target "BorderLine"
  value "BorderLine" = "BorderLineOFF"
  when "Nup" = "NupON" and "Nup_op" = "4up"
  message 707
  lock
}
)");
    Sheet sheet;
    sheet.oem().nOrientation = 1;
    sheet.oem().bNupBorder_ui = 1;
    sheet.oem().bNup = 1;
    sheet.oem().nNup = 1;  // 2-up
    sheet.oem().nPageLayout = 1;
    sheet.devOption().DisplayConstMsg = 1;
    answer_ = IDNO;
    BYTE previewedNup = 0, previewedOrder = 9;
    onBox_ = [&] {
        OEMDEV drawn = sheet.oem();
        Ui_ApplyPaperViewOverrides(&sheet.page, &drawn);
        previewedNup = drawn.nNup;
        previewedOrder = drawn.nPageLayout;
    };
    LONG shown = -1;
    Run(
        sheet, layout::kNupStyle,
        [&](HWND d) {
            Choose(d, kNupCombo, 2);
            shown = Selected(d, kNupCombo);
        },
        IDOK);
    ASSERT_FALSE(boxes_.empty()) << "the rule asks";
    EXPECT_EQ(previewedNup, 1) << "the preview draws the old N-up while the rules ask";
    EXPECT_EQ(previewedOrder, 1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(sheet.oem().nNup, 1);
    EXPECT_EQ(sheet.oem().nPageLayout, 1);
    EXPECT_EQ(sheet.oem().bNupBorder_ui, 1);
    EXPECT_FALSE(Ui_IsPreviewValueHeld(&sheet.page, PaperViewSlot::NupCount));
}

// The booklet directions follow the document's orientation (a portrait value on a landscape
// document is brought to a landscape one on opening); OK stores direction and border, Cancel puts
// both back.
TEST_F(StyleDialogsTest, TheBookletDirectionsFollowTheOrientation)
{
    LoadRules("");
    struct Case {
        const char* name;
        BYTE orientation, start;
        LONG choose;
        bool border;
        int finish;
        std::vector<LONG> items;
        BYTE storedOrder, storedBorder;
    } cases[] = {
        {"portrait, right", 1, 1, 2, true, IDOK, {1, 2}, 2, 1},
        {"landscape, bottom", 2, 3, 4, false, IDOK, {3, 4}, 4, 0},
        {"cancelled", 1, 1, 2, true, IDCANCEL, {1, 2}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet sheet;
        sheet.oem().nOrientation = c.orientation;
        sheet.oem().nBookletOrder = c.start;
        sheet.oem().bBookletBorder = 0;
        std::vector<LONG> items;
        Run(
            sheet, layout::kBooklet,
            [&](HWND d) {
                items = Items(d, kDirection);
                ASSERT_TRUE(Choose(d, kDirection, c.choose));
                Click(d, kBookletBorder, c.border);
            },
            c.finish);
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(sheet.oem().nBookletOrder, c.storedOrder);
        EXPECT_EQ(sheet.oem().bBookletBorder, c.storedBorder);
    }

    Sheet landscape;
    landscape.oem().nOrientation = 2;
    landscape.oem().nBookletOrder = 1;
    LONG shown = -1;
    Run(
        landscape, layout::kBooklet, [&](HWND d) { shown = Selected(d, kDirection); }, IDOK);
    EXPECT_TRUE(shown == 3 || shown == 4) << shown;
    EXPECT_TRUE(landscape.oem().nBookletOrder == 3 || landscape.oem().nBookletOrder == 4);
}

// The picture of each combo item, by the document and the item.
TEST_F(StyleDialogsTest, ComboItemPictures)
{
    LoadRules("");
    struct Case {
        const char* name;
        BYTE orientation, nup, duplex;
        int combo;
        LONG id;
        bool posterPictures;
        int picture;
    } cases[] = {
        {"border frame, portrait 4-up sheet", 1, 2, 1, 1578, 1, false, 0},
        {"border line, landscape 4-up sheet", 2, 2, 1, 1578, 2, false, 3},
        {"border frame, portrait 2-up turns the sheet", 1, 1, 1, 1578, 1, false, 1},
        {"2-up item, portrait", 1, 1, 1, 1025, 1, false, 2},
        {"16-up item, landscape", 2, 1, 1, 1025, 5, false, 11},
        {"3 x 3 poster with poster pictures", 1, 1, 1, 1025, 8, true, 24},
        {"3 x 3 poster without", 1, 1, 1, 1025, 8, false, 18},
        {"right to left, portrait 2-up", 1, 1, 1, 1405, 1, false, 3},
        {"bottom to top, landscape 2-up", 2, 1, 1, 1405, 3, false, 2},
        {"upper left in columns, portrait 4-up", 1, 2, 1, 1405, 5, false, 8},
        {"upper left in columns, portrait 6-up", 1, 3, 1, 1405, 5, false, 9},
        {"page order without N-up: background only", 1, 7, 1, 1405, 0, false, -1},
        {"booklet direction", 2, 1, 3, 1590, 4, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OEMDEV s = Mdl_DefaultOEMDev();
        s.nOrientation = c.orientation;
        s.bNup = 1;
        s.nNup = c.nup;
        s.nDuplex = c.duplex;
        EXPECT_EQ(Dlg_NupStyleItemPicture(s, c.combo, c.id, c.posterPictures), c.picture);
    }
}

}  // namespace
