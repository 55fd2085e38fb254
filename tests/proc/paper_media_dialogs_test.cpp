// The media dialogs of the Basics page, each opened from its button: "Paper Setting" (130, per
// input tray), "Paper Settings - auto tray" (164) and "Default Paper Setting" (3151 with its tabs
// 3154 and 3155). Each case is a sequence of user actions with the stored media as the result;
// the dialog-open value and saved media the rules read while a dialog runs are checked too.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cst/cst_conditions.h"
#include "model.h"
#include "model/device_options.h"
#include "model/media_lists.h"
#include "page_fixture.h"
#include "docpages/page_basics.h"
#include "proc/proc_state.h"
#include "win/commctrl.h"
#include "win/ui_control.h"
#include "win/wstr.h"
#include "window_picture.h"

namespace {

using cst_test::Sheet;

constexpr int kPaperSettingButton = 1287, kAutoButton = 1898, kDefaultPaperButton = 3150;
constexpr int kTrayList = 1848, kDeviceList = 1844, kDeviceGroup = 1845, kDevStatusCopy = 1899;
constexpr int kTypeCombo = 1003, kWeightCombo = 1086, kColorCombo = 1091, kPunchCombo = 1094;
constexpr int kUnitCombo = 3186, kTabs = 3153;
constexpr SHORT kAuto = 7, kTray1 = 257, kTray2 = 258, kTray3 = 259;

LONG ItemId(LRESULT data)
{
    if (!data || data == CB_ERR) return -1;
    OptionRecordHead head{};
    std::memcpy(&head, reinterpret_cast<const void*>(data), sizeof head);
    return head.id;
}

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

std::u16string ComboText(HWND dialog, int combo, LONG id)
{
    const LRESULT count = SendDlgItemMessageW(dialog, combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (ItemId(SendDlgItemMessageW(dialog, combo, CB_GETITEMDATA, i, 0)) != id) continue;
        WCHAR text[64] = {};
        SendDlgItemMessageW(dialog, combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        return text;
    }
    return {};
}

int SelectedRow(HWND dialog)
{
    return static_cast<int>(
        SendDlgItemMessageW(dialog, kTrayList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// Selects a row as a click does; the list reports the change to the dialog.
void ClickRow(HWND dialog, int row)
{
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendDlgItemMessageW(dialog, kTrayList, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

std::u16string Cell(HWND dialog, int row, int cell)
{
    WCHAR text[64] = {};
    LVITEMW item{};
    item.iSubItem = cell;
    item.pszText = text;
    item.cchTextMax = 64;
    SendDlgItemMessageW(dialog, kTrayList, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

bool Shown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != 0; }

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

// Marks an input tray unusable for one case, as the rules do.
class MarkedTray {
public:
    explicit MarkedTray(SHORT id)
    {
        for (InTrayItem* tray = g_modelRecord->InTrayTable; tray && tray->key[0]; ++tray)
            if (tray->id == id) item_ = tray;
        if (item_) item_->flagged = 1;
    }
    ~MarkedTray()
    {
        if (item_) item_->flagged = 0;
    }

private:
    InTrayItem* item_ = nullptr;
};

class PaperMediaTest : public page_test::PageTest {
protected:
    void TearDown() override
    {
        platform::SetModalScript({});
        PageTest::TearDown();
    }
    // Opens the Basics page and the dialog from `button`; `act` sees the open dialog, then
    // `finish` is pressed. The dialog's result, or 0 when it stayed open.
    INT_PTR Run(Sheet& sheet, int button, const std::function<void(HWND)>& act, int finish)
    {
        HWND page = OpenPage(200, Prc_DocPaper1Proc, sheet);
        EXPECT_NE(page, nullptr);
        if (!page) return -1;
        INT_PTR result = 0;
        bool acted = false;
        platform::SetModalScript([&](HWND dialog, int) {
            if (acted) return false;
            acted = true;
            act(dialog);
            result = finish;
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(finish, BN_CLICKED), 0);
            return true;
        });
        Command(page, button, BN_CLICKED);
        platform::SetModalScript({});
        Close();
        return acted ? result : -1;
    }
};

// Dialog 130: the row it opens on, the source the rules see while it runs and keeps after it, the
// media stored for the chosen tray, and Cancel putting the whole record back.
TEST_F(PaperMediaTest, PaperSettingEditsTheMediaOfTheChosenTray)
{
    LoadRules("");
    const ModelSwitch allColumns(&ModelRecord::Dlg_MediaType, 1);
    struct Case {
        const char* name;
        SHORT source;
        SHORT marked;  // 0: none
        int clickRow;  // -1: none
        LONG type, weight;
        int finish;
        int openRow;
        SHORT sourceWhileOpen;
        SHORT storedType;  // of the clicked (or opening) row
    } cases[] = {
        {"automatic source, first tray unusable", kAuto, kTray1, -1, -1, -1, IDOK, 1, kTray2, -1},
        {"source tray 3", kTray3, 0, -1, -1, -1, IDOK, 2, kTray3, -1},
        {"media of tray 2", kTray1, 0, 1, 259, 0, IDOK, 0, kTray1, 259},
        {"cancelled", kTray1, 0, 1, 259, 0, IDCANCEL, 0, kTray1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MarkedTray marked(c.marked);
        Sheet sheet;
        sheet.oem().nDefaultSource = c.source;
        const OEMDEV before = sheet.oem();
        int openRow = -2;
        SHORT sourceWhileOpen = 0;
        LONG dialogOpen = -1;
        SHORT savedTray = 0;
        const INT_PTR result = Run(
            sheet, kPaperSettingButton,
            [&](HWND d) {
                openRow = SelectedRow(d);
                sourceWhileOpen = sheet.oem().nDefaultSource;
                dialogOpen = Ui_PaperDialogSavedMedia().dialogOpen;
                savedTray = Ui_PaperDialogSavedMedia().tray;
                if (c.clickRow >= 0) {
                    ClickRow(d, c.clickRow);
                    EXPECT_TRUE(Choose(d, kTypeCombo, c.type));
                }
            },
            c.finish);
        EXPECT_EQ(result, c.finish);
        EXPECT_EQ(openRow, c.openRow);
        EXPECT_EQ(sourceWhileOpen, c.sourceWhileOpen);
        EXPECT_EQ(dialogOpen, 2);
        EXPECT_EQ(savedTray, c.source);
        EXPECT_EQ(Ui_PaperDialogSavedMedia().dialogOpen, 0) << "closed";
        EXPECT_EQ(+sheet.oem().nDefaultSource, c.source) << "the document's source is kept";
        EXPECT_EQ(+sheet.oem().nMediaType, +before.nMediaType);
        if (c.storedType >= 0) {
            EXPECT_EQ(+sheet.oem().PTInfoEach[c.clickRow].nPaperType2, c.storedType);
        }
        if (c.finish == IDCANCEL) {
            EXPECT_EQ(std::memcmp(&sheet.oem(), &before, sizeof before), 0) << "Cancel restores the record";
        }
    }
}

// Without "Dlg_MediaType_DevStatus" the device's list and "DevStatus Copy" are gone and the
// dialog is shorter by the room they took.
TEST_F(PaperMediaTest, WithoutDeviceStatusTheDialogHasNoDeviceList)
{
    LoadRules("");
    int heights[2] = {};
    bool listShown[2] = {}, copyShown[2] = {};
    for (int withStatus = 0; withStatus < 2; ++withStatus) {
        const ModelSwitch status(&ModelRecord::Dlg_MediaType_DevStatus, withStatus);
        Sheet sheet;
        Run(
            sheet, kPaperSettingButton,
            [&](HWND d) {
                RECT frame{};
                GetWindowRect(d, &frame);
                heights[withStatus] = frame.bottom - frame.top;
                listShown[withStatus] = Shown(d, kDeviceList) && Shown(d, kDeviceGroup);
                copyShown[withStatus] = Shown(d, kDevStatusCopy);
            },
            IDCANCEL);
    }
    EXPECT_FALSE(listShown[0]);
    EXPECT_FALSE(copyShown[0]);
    EXPECT_TRUE(listShown[1]);
    EXPECT_TRUE(copyShown[1]);
    EXPECT_LT(heights[0], heights[1]);
}

// Dialog 164 edits the automatic tray's media; the rules see dialog-open value 1 meanwhile.
TEST_F(PaperMediaTest, AutoTraySettingEditsTheAutomaticTraysMedia)
{
    LoadRules("");
    const ModelSwitch allColumns(&ModelRecord::Dlg_MediaType, 1);
    for (int finish : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(finish);
        Sheet sheet;
        sheet.oem().nDefaultSource = kAuto;
        const OEMDEV before = sheet.oem();
        LONG dialogOpen = -1;
        Run(
            sheet, kAutoButton,
            [&](HWND d) {
                dialogOpen = Ui_PaperDialogSavedMedia().dialogOpen;
                EXPECT_TRUE(Choose(d, kTypeCombo, 261));
                EXPECT_TRUE(Choose(d, kColorCombo, ItemId(SendDlgItemMessageW(d, kColorCombo, CB_GETITEMDATA, 1, 0))));
            },
            finish);
        EXPECT_EQ(dialogOpen, 1);
        if (finish == IDOK) {
            EXPECT_EQ(+sheet.oem().PTInfoAuto.nPaperType2, 261);
        } else {
            EXPECT_EQ(std::memcmp(&sheet.oem(), &before, sizeof before), 0);
        }
    }
}

// The device's tray list (1844) names the size of a tray by the device custom paper that the
// device reports in that tray, unless the tray's paper is marked as having no name; then, and for
// a tray without custom paper, by the size's own name.
TEST_F(PaperMediaTest, TheDeviceListNamesTheCustomPaperHeldInATray)
{
    LoadRules("");
    const MediaListColumns* values = Ui_MediaListColumns();
    ASSERT_NE(values, nullptr);
    ASSERT_NE(values->sizes, nullptr);
    const OptionListItem& size = values->sizes[0];
    const std::u16string sizeName(wstr::View(size.name));
    ASSERT_FALSE(sizeName.empty());
    DeviceCustomPaper papers[20] = {};
    std::strcpy(papers[0].name, "Banner 1200");
    papers[0].displayOrder = 1;
    Mdl_BuildDeviceCustomPaperData(papers);
    ASSERT_TRUE(Mdl_AddDeviceCustomPaperTray(2, "Banner 1200"));  // the second input tray
    const struct {
        const char* what;
        SHORT noName;
        std::u16string second, third;  // the size cells of rows 1 and 2
    } cases[] = {
        {"the tray's paper has a name", 0, u"Banner 1200", sizeName},
        {"the tray's paper has no name", 1, sizeName, sizeName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet sheet;
        for (TrayMediaSetting& slot : sheet.devOption().TrayMedia) slot.paperId = static_cast<SHORT>(size.id);
        sheet.devOption().abNoEntryName[1] = c.noName;
        std::u16string cells[2];
        Run(
            sheet, kAutoButton,
            [&](HWND d) {
                for (int row : {1, 2}) {
                    WCHAR text[64] = {};
                    LVITEMW item{};
                    item.iSubItem = 1;
                    item.pszText = text;
                    item.cchTextMax = 64;
                    SendDlgItemMessageW(d, kDeviceList, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                        reinterpret_cast<LPARAM>(&item));
                    cells[row - 1] = text;
                }
            },
            IDCANCEL);
        EXPECT_EQ(cells[0], c.second);
        EXPECT_EQ(cells[1], c.third);
    }
    Mdl_BuildDeviceCustomPaperData(nullptr);
}

// The Default Paper dialog's tab pages (found through the tab control's items).
HWND TabPage(HWND dialog, int tab)
{
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    SendDlgItemMessageW(dialog, kTabs, TCM_GETITEMW, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&item));
    return reinterpret_cast<HWND>(item.lParam);
}

// Dialog 3151: the tab it opens on and the row of tab 0 by the source, the source and active tab
// the rules see, and Cancel after changes on both tabs restoring every media value.
TEST_F(PaperMediaTest, DefaultPaperOpensOnTheSourcesTabAndCancelRestores)
{
    LoadRules("");
    const ModelSwitch allColumns(&ModelRecord::Dlg_MediaType, 1);
    struct Case {
        const char* name;
        SHORT source, marked;
        int tab, row;
        SHORT sourceWhileOpen;
    } cases[] = {
        {"automatic source", kAuto, 0, 1, 0, kAuto},
        {"tray 2", kTray2, 0, 0, 1, kTray2},
        {"tray 2 unusable", kTray2, kTray2, 0, 2, kTray3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MarkedTray marked(c.marked);
        Sheet sheet;
        sheet.oem().nDefaultSource = c.source;
        const OEMDEV before = sheet.oem();
        int tab = -1, row = -2;
        SHORT sourceWhileOpen = 0, savedTray = 0;
        LONG activeTab = -1;
        const INT_PTR result = Run(
            sheet, kDefaultPaperButton,
            [&](HWND d) {
                tab = static_cast<int>(SendDlgItemMessageW(d, kTabs, TCM_GETCURSEL, 0, 0));
                activeTab = Ui_PaperDialogSavedMedia().dialogOpen;
                savedTray = Ui_PaperDialogSavedMedia().tray;
                row = SelectedRow(TabPage(d, 0));
                sourceWhileOpen = sheet.oem().nDefaultSource;
                HWND trays = TabPage(d, 0), automatic = TabPage(d, 1);
                ClickRow(trays, 3);
                EXPECT_TRUE(Choose(trays, kTypeCombo, 262));
                EXPECT_TRUE(Choose(automatic, kTypeCombo, 263));
            },
            IDCANCEL);
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(tab, c.tab);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(sourceWhileOpen, c.sourceWhileOpen);
        EXPECT_EQ(activeTab, c.tab == 0 ? 2 : 1) << "the rules see the tab shown";
        EXPECT_EQ(savedTray, c.source);
        EXPECT_EQ(Ui_PaperDialogSavedMedia().dialogOpen, 0) << "closed";
        EXPECT_EQ(std::memcmp(&sheet.oem(), &before, sizeof before), 0) << "Cancel restores every media value";
    }
}

// A tray change the rules refuse (the person answers No to their question) keeps the row it left;
// a report of the same click that reaches the dialog before the queue moves on is taken back
// unasked, as a list re-reports an interrupted click; the person's next click on a tray row is then
// the person's own: it is asked about and, answered Yes, taken. In the Paper Setting dialog (130)
// and on the trays' tab of Default Paper Setting (3151).
TEST_F(PaperMediaTest, TheClickAfterARefusedTrayChangeIsTaken)
{
    // Tray 2 holds one-sided media, which 2-sided printing cannot take: the rules ask first.
    LoadRules("rule restriction { target \"DoubleSides\" value \"DoubleSides\" = \"Simplex\"\n"
              "  when \"MediaType\" = \"SingleSided\" message 700 }\n");
    constexpr int kTray2Row = 1, kTray5Row = 4;
    const struct {
        const char* name;
        int button;
        bool tab;       // the rows are on the dialog's first tab
        bool reReport;  // the refused click is reported once more at once
    } cases[] = {
        {"Paper Setting", kPaperSettingButton, false, false},
        {"Paper Setting, the click re-reported", kPaperSettingButton, false, true},
        {"Default Paper Setting", kDefaultPaperButton, true, false},
        {"Default Paper Setting, the click re-reported", kDefaultPaperButton, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet sheet;
        sheet.oem().nDefaultSource = kTray1;
        sheet.oem().nDuplex = 2;
        sheet.oem().PTInfoEach[kTray2Row].nPaperType2 = 273;  // one side only
        int questions = 0;
        // No to the first question, yes to any after it.
        platform::SetMessageBoxScript(
            [&](const platform::MessageBoxRecord&) { return ++questions == 1 ? IDNO : IDYES; });
        std::vector<int> rows;  // the selected row after each click
        SHORT sourceWhileOpen = 0;
        Run(
            sheet, c.button,
            [&](HWND d) {
                HWND trays = c.tab ? TabPage(d, 0) : d;
                HWND list = GetDlgItem(trays, kTrayList);
                // A click in the middle of a row, as the mouse gives it.
                const auto click = [&](int row) {
                    RECT bounds{LVIR_BOUNDS, 0, 0, 0};
                    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
                    platform::ClickWindow(list, 40, (bounds.top + bounds.bottom) / 2);
                };
                click(kTray2Row);
                rows.push_back(SelectedRow(trays));
                if (c.reReport) {
                    // The list telling of the interrupted click once more, before the queue moves on.
                    ClickRow(trays, kTray2Row);
                    rows.push_back(SelectedRow(trays));
                }
                platform::RunUntilIdle();
                click(kTray5Row);
                rows.push_back(SelectedRow(trays));
                sourceWhileOpen = sheet.oem().nDefaultSource;
            },
            IDCANCEL);
        platform::SetMessageBoxScript({});
        EXPECT_EQ(questions, 2) << "the refused click and the next one are asked about, a re-report is not";
        EXPECT_EQ(rows, c.reReport ? (std::vector<int>{0, 0, kTray5Row}) : (std::vector<int>{0, kTray5Row}));
        EXPECT_EQ(sourceWhileOpen, kTray1 + kTray5Row) << "tray 5 is the source while the dialog is open";
    }
}

// The media the rules judge as the document's while the Default Paper dialog is open: on a model
// with entry papers those of the entry paper the document asks for, else the document's media
// type with the weight and punching of the tray (or of the automatic tray) that is the source.
TEST_F(PaperMediaTest, DefaultPaperGivesTheRulesTheChosenEntryPapersMedia)
{
    LoadRules("");
    const ModelSwitch entryPapers(&ModelRecord::EntryPaperName, 1);
    struct Case {
        const char* name;
        SHORT source;
        SHORT entry;  // 0: none chosen
        SHORT type, weight;
        BYTE punch;
    } cases[] = {
        {"tray 2 with an entry paper", kTray2, 3, 270, 6, 2},
        {"tray 2 without", kTray2, 0, 261, 4, 1},
        {"automatic tray with an entry paper", kAuto, 3, 270, 6, 2},
        {"automatic tray without", kAuto, 0, 261, 9, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet sheet;
        sheet.oem().nDefaultSource = c.source;
        sheet.oem().nMediaType = 261;
        sheet.oem().PTInfoEach[1].nPaperWeight = 4;
        sheet.oem().PTInfoEach[1].nPaperPrePunched = 1;
        sheet.oem().PTInfoAuto.nPaperWeight = 9;
        sheet.oem().PTInfoAuto.nPaperPrePunched = 3;
        TrayEntryName& entry = sheet.oem().TrayEntryNameSetInfo.InTaryEntryName;
        entry.nEntryNameIndex = c.entry;
        entry.nValueMediaType = 270;
        entry.nValueMediaWeight = 6;
        entry.nValueMediaPunch = 2;
        PaperDialogSavedMedia seen{};
        Run(
            sheet, kDefaultPaperButton, [&](HWND) { seen = Ui_PaperDialogSavedMedia(); }, IDCANCEL);
        EXPECT_EQ(seen.mediaType, c.type);
        EXPECT_EQ(seen.mediaWeight, c.weight);
        EXPECT_EQ(+seen.prePunched, +c.punch);
    }
}

// OK keeps the media of both tabs; a new weight unit rewrites the weight texts of the combo and
// the tray rows in that unit.
TEST_F(PaperMediaTest, DefaultPaperStoresBothTabsAndFollowsTheWeightUnit)
{
    LoadRules("");
    const ModelSwitch allColumns(&ModelRecord::Dlg_MediaType, 1);
    const ModelSwitch units(&ModelRecord::MediaType_WeightUnit, 1);
    Sheet sheet;
    sheet.oem().nDefaultSource = kTray1;
    sheet.oem().byWeightUnitDoc = 0;
    const MediaWeightItem* weight = g_modelRecord->MediaWeightTable;
    ASSERT_TRUE(weight && weight->key[0]);
    sheet.oem().PTInfoEach[0].nPaperWeight = static_cast<SHORT>(weight->id);
    LONG otherUnit = -1;
    for (const OptionListItem* unit = g_modelRecord->WeightUnitDocTable; unit && unit->key[0]; ++unit)
        if (unit->id != 0 && otherUnit < 0) otherUnit = unit->id;
    ASSERT_GE(otherUnit, 0);
    std::u16string comboBefore, comboAfter, cellAfter;
    Run(
        sheet, kDefaultPaperButton,
        [&](HWND d) {
            HWND trays = TabPage(d, 0), automatic = TabPage(d, 1);
            comboBefore = ComboText(trays, kWeightCombo, weight->id);
            EXPECT_TRUE(Choose(d, kUnitCombo, otherUnit));
            comboAfter = ComboText(trays, kWeightCombo, weight->id);
            cellAfter = Cell(trays, 0, 2);
            EXPECT_TRUE(Choose(trays, kTypeCombo, 262));
            EXPECT_TRUE(Choose(automatic, kPunchCombo,
                               ItemId(SendDlgItemMessageW(automatic, kPunchCombo, CB_GETITEMDATA, 1, 0))));
        },
        IDOK);
    const std::u16string expected(wstr::View(Mdl_GetMediaWeightText(weight, static_cast<int>(otherUnit))));
    EXPECT_EQ(comboAfter, expected);
    EXPECT_EQ(cellAfter, expected);
    EXPECT_EQ(+sheet.oem().byWeightUnitDoc, otherUnit);
    EXPECT_EQ(+sheet.oem().PTInfoEach[0].nPaperType2, 262);
    EXPECT_EQ(+sheet.oem().nDefaultSource, kTray1);
}

// The chosen item of a combo's dropped list as it is drawn: the colour behind most of it, and how
// many pixels inside its focus frame differ from that colour (its text and icon).
struct ChosenItemSeen {
    COLORREF background = 0;
    int drawnPixels = 0;
};

ChosenItemSeen LookAtChosenItem(HWND combo)
{
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
    const LRESULT chosen = SendMessageW(info.hwndList, LB_GETCURSEL, 0, 0);
    RECT item{};
    SendMessageW(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(&item));
    ChosenItemSeen seen;
    {
        const test_support::WindowPicture picture(info.hwndList);
        seen.background = test_support::ComboFieldBackground(picture, item);
        seen.drawnPixels =
            picture.Differing({item.left + 1, item.top + 1, item.right - 1, item.bottom - 1}, seen.background);
    }
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    return seen;
}

// In the dropped lists of the media combos (and of the weight unit) of the three dialogs, the
// chosen item stands on the highlight colour with its text showing over it.
TEST_F(PaperMediaTest, TheChosenItemOfADroppedMediaListStandsOnTheHighlight)
{
    LoadRules("");
    const ModelSwitch allColumns(&ModelRecord::Dlg_MediaType, 1);
    const ModelSwitch units(&ModelRecord::MediaType_WeightUnit, 1);
    const struct {
        const char* name;
        int button;
        int tab;  // -1: the dialog's own combos
        std::vector<int> combos;
    } cases[] = {
        {"Paper Setting", kPaperSettingButton, -1, {kTypeCombo, kWeightCombo, kColorCombo, kPunchCombo}},
        {"Paper Setting (Auto Tray)", kAutoButton, -1, {kTypeCombo, kWeightCombo, kColorCombo, kPunchCombo}},
        {"Default Paper Type, trays", kDefaultPaperButton, 0, {kTypeCombo, kWeightCombo, kColorCombo, kPunchCombo}},
        {"Default Paper Type, automatic tray",
         kDefaultPaperButton,
         1,
         {kTypeCombo, kWeightCombo, kColorCombo, kPunchCombo}},
        {"Default Paper Type, weight unit", kDefaultPaperButton, -1, {kUnitCombo}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet sheet;
        sheet.oem().nDefaultSource = c.tab == 1 ? kAuto : kTray1;
        int looked = 0;
        Run(
            sheet, c.button,
            [&](HWND d) {
                HWND dialog = c.tab < 0 ? d : TabPage(d, c.tab);
                for (int id : c.combos) {
                    SCOPED_TRACE(id);
                    HWND combo = GetDlgItem(dialog, id);
                    ASSERT_TRUE(IsWindowVisible(combo));
                    if (SendMessageW(combo, CB_GETCURSEL, 0, 0) < 0) SendMessageW(combo, CB_SETCURSEL, 0, 0);
                    const ChosenItemSeen seen = LookAtChosenItem(combo);
                    EXPECT_EQ(seen.background, GetSysColor(COLOR_HIGHLIGHT));
                    EXPECT_GT(seen.drawnPixels, 0);
                    ++looked;
                }
            },
            IDCANCEL);
        EXPECT_EQ(looked, static_cast<int>(c.combos.size()));
    }
}

}  // namespace
