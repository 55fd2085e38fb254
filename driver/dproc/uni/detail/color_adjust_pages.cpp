// The colour child pages 147 (matching type, brightness, contrast, chroma), 148 (cyan, magenta,
// yellow, black), 149 (gray compensation, screen, smoothing) and 162 (what figures follow), and the
// refresh of the host that shows them. One frame serves the four: a page is a table of slider rows
// (slider, edit, spin, range labels) and combo rows, each bound to a field of the active set.
#include "detail/color_adjust_pages.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cst/cst_control_table.h"
#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "model.h"
#include "model/option_lists.h"
#include "detail/color_preview.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_dlmanager.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "ui/ui_common.h"
#include "win/commctrl.h"
#include "win/prsht.h"
#include "win/wstr.h"

namespace {

// The two ends serve the trackbar and spin ranges, the check of typed text and the range warning.
// SetUpSlider writes the range labels as the literals "-9" and "+9", so a new range has to be
// entered there too. Values are stored in int8_t fields.
constexpr int kMinimum = -9, kMaximum = 9;
constexpr int kDefault = 1032;
// Host controls.
constexpr int kObjectList = 1739, kAllObjects = 1740, kPerObject = 1741, kManageProfiles = 1528,
              kDownloadManager = 1393, kTabs = 1877, kFrame = 1890;
// Slots of the page table, in its order {147, 189, 148, 149, 162}.
enum Slot { kMatchingSlot = 0, kProfilesSlot = 1, kBalanceSlot = 2, kOthersSlot = 3, kFigureSlot = 4 };

// True when the model record offers colour adjustment and its type is 2. Without a model record
// the answer is false, and SetOf then has no set for object 2.
bool TypeTwoModel()
{
    const ModelRecord* m = Ui_Model();
    return m && m->Dlg_ColorAdjust && m->Dlg_ColorAdjustType == 2;
}

using SetField = int8_t* (*)(OEMDEV&, const ColorAdjustSetView&);

// One slider with its edit, spin and two range labels, all showing the same number. The edit is
// the authority: EditChanged and Store read the number from its text, while the spin and the
// trackbar follow.
struct SliderRow {
    int slider, edit, spin, minLabel, maxLabel;
    // Called again for each access instead of keeping a pointer, because the field moves when the
    // mode or the chosen object changes. It can return null when the active view lacks the set.
    SetField field;
    int message;  // "MessageStr" text naming the field in the range warning
    int preview;  // the sample picture that follows the row (0: none)
};

// One combo box, the name of the feature list that fills it, and the field that receives the item
// id of the chosen record.
struct ComboRow {
    int combo;
    const char* list;
    SetField field;
};

// The constant description of one page. Route and its helpers take their behaviour from it, apart
// from a few cases that test the page number directly: 147, 148, 149 and 162.
struct PageKind {
    int number;
    Slot slot;
    // When true, WM_INITDIALOG writes the page window into its slot of the host's table. When
    // false, Route leaves that slot alone.
    bool recordsOwnWindow;
    // When true, the constraints are run over the page once during WM_INITDIALOG.
    bool checksAtStart;
    std::vector<SliderRow> sliders;
    std::vector<ComboRow> combos;
    std::vector<int> stopIcons;
    // Controls handed to Page_DisableWithoutRights when the user may not change document settings.
    std::vector<int> noRights;
    // Pairs of control id and help id, closed by a 0, 0 pair as WinHelp requires. The raw data
    // pointer is passed on without a length, so the closing pair must stay last.
    std::vector<DWORD> helpIds;
};

// This accessor and those below return null when the view has no such set; callers test for that
// before they read or write.
int8_t* Brightness(OEMDEV&, const ColorAdjustSetView& v) { return v.match ? &v.match->nBrightness : nullptr; }
int8_t* Contrast(OEMDEV&, const ColorAdjustSetView& v) { return v.match ? &v.match->nContrast : nullptr; }
int8_t* Chroma(OEMDEV&, const ColorAdjustSetView& v) { return v.match ? &v.match->nSaturation : nullptr; }
// The cast gives nType the same int8_t* shape as the other fields so that it fits a combo row.
// Reads and writes through it touch a single byte.
int8_t* MatchType(OEMDEV&, const ColorAdjustSetView& v)
{
    return v.match ? reinterpret_cast<int8_t*>(&v.match->nType) : nullptr;
}
int8_t* Cyan(OEMDEV&, const ColorAdjustSetView& v) { return v.balance ? &v.balance->nCyan : nullptr; }
int8_t* Magenta(OEMDEV&, const ColorAdjustSetView& v) { return v.balance ? &v.balance->nMagenta : nullptr; }
int8_t* Yellow(OEMDEV&, const ColorAdjustSetView& v) { return v.balance ? &v.balance->nYellow : nullptr; }
int8_t* Black(OEMDEV&, const ColorAdjustSetView& v) { return v.balance ? &v.balance->nBlack : nullptr; }
int8_t* PureBlack(OEMDEV&, const ColorAdjustSetView& v) { return v.others ? &v.others->nPureBlack : nullptr; }
int8_t* Screen(OEMDEV&, const ColorAdjustSetView& v) { return v.others ? &v.others->nScreen : nullptr; }
int8_t* Smoothing(OEMDEV&, const ColorAdjustSetView& v) { return v.others ? &v.others->nSmoothing : nullptr; }
// MatchBalance and ScreenSmooth live in EachEtc, outside the three sets of a view. They ignore the
// view and are never null, which is why Default can call them with an empty one.
int8_t* MatchBalance(OEMDEV& s, const ColorAdjustSetView&) { return &s.ColorAdjustMFP.EachEtc.nMatchBalance; }
int8_t* ScreenSmooth(OEMDEV& s, const ColorAdjustSetView&) { return &s.ColorAdjustMFP.EachEtc.nScreenSmooth; }

// Built on the first call and kept for the life of the module, so the reference stays valid. The
// order of the slider rows matters: DrawItem uses the row's index to choose the sample pictures
// and the argument that carries the value.
const PageKind& Matching()
{
    static const PageKind kind{147,
                               kMatchingSlot,
                               true,
                               true,
                               {{1733, 1453, 1454, 1456, 1457, Brightness, 80, 2024},
                                {1734, 1459, 1460, 1462, 1463, Contrast, 81, 2025},
                                {1472, 1478, 1479, 1474, 1476, Chroma, 82, 2026}},
                               {{1744, "ColAdj_ColorMatchType", MatchType}},
                               {2281, 2231, 2232, 2233},
                               {1742, 1744, 1452, 1733, 1456, 1457, 1453, 1454, 1458, 1734,    1462,
                                1463, 1459, 1460, 1470, 1472, 1474, 1476, 1478, 1479, kDefault},
                               {1742, 6180, 1744, 6180, 1452, 6190, 1733, 6190,     1453, 6190, 1454, 6190, 1456,
                                6190, 1457, 6190, 2024, 6190, 1458, 6310, 1734,     6310, 1459, 6310, 1460, 6310,
                                1462, 6310, 1463, 6310, 2025, 6310, 1470, 6320,     1472, 6320, 1478, 6320, 1479,
                                6320, 1474, 6320, 1476, 6320, 2026, 6320, kDefault, 9510, 0,    0}};
    return kind;
}

// The page has sliders but no combos, and preview 0 in each row, so no sample picture is redrawn
// when a value changes. Its window is not entered in the slot table by Route.
const PageKind& Balance()
{
    static const PageKind kind{
        148,
        kBalanceSlot,
        false,
        false,
        {{1755, 1756, 1757, 1774, 1775, Cyan, 85, 0},
         {1760, 1761, 1762, 1764, 1765, Magenta, 84, 0},
         {1767, 1771, 1772, 1768, 1770, Yellow, 83, 0},
         {1483, 1487, 1488, 1484, 1485, Black, 86, 0}},
        {},
        {2226},
        {1754, 1778, 1755, 1756, 1757, 1774, 1775, 1759, 1593, 1760, 1761, 1762, 1764, 1765,    1766,
         1596, 1767, 1771, 1772, 1768, 1770, 1481, 1598, 1483, 1487, 1488, 1484, 1485, kDefault},
        {1754, 6220, 1778, 6220, 1755, 6220, 1756, 6220, 1757, 6220, 1774, 6220,     1775, 6220, 1759,
         6230, 1593, 6230, 1760, 6230, 1761, 6230, 1762, 6230, 1764, 6230, 1765,     6230, 1766, 6240,
         1596, 6240, 1767, 6240, 1771, 6240, 1772, 6240, 1768, 6240, 1770, 6240,     1481, 6250, 1598,
         6250, 1483, 6250, 1487, 6250, 1488, 6250, 1484, 6250, 1485, 6250, kDefault, 9510, 0,    0}};
    return kind;
}

// With no slider rows, CheckEdits succeeds at once here and Store deals with the combos alone.
const PageKind& Others()
{
    static const PageKind kind{
        149,
        kOthersSlot,
        true,
        true,
        {},
        {{1777, "ColAdj_PureBlack", PureBlack}, {1748, "ColAdj_Screen", Screen}, {1752, "ColAdj_Smoothing", Smoothing}},
        {2282, 2221},
        {1776, 1777, 1746, 1748, 1750, 1752, kDefault},
        {1776, 6260, 1777, 6260, 1746, 6270, 1748, 6270, 1750, 6280, 1752, 6280, kDefault, 9510, 0, 0}};
    return kind;
}

// Both combos are bound to EachEtc, so their values do not depend on the mode or on the object
// being edited.
const PageKind& Figure()
{
    static const PageKind kind{
        162,
        kFigureSlot,
        true,
        true,
        {},
        {{1887, "ColAdj_MatchBalance", MatchBalance}, {1889, "ColAdj_ScreenSmooth", ScreenSmooth}},
        {},
        {1883, 1885, 1887, 1889, kDefault},
        {1883, 6290, 1887, 6290, 1885, 6300, 1889, 6300, kDefault, 9510, 0, 0}};
    return kind;
}

// Null until WM_INITDIALOG has stored the context, so messages that reach the dialog earlier get
// FALSE from Route.
PageContext* ContextOf(HWND page) { return reinterpret_cast<PageContext*>(GetWindowLongPtrW(page, DWLP_USER)); }

// One entry per lParam value of a page context. A std::map keeps references to its entries valid
// while others are added, so a slots reference holds until Dlg_ForgetColorAdjustHost erases that
// entry.
std::map<LPARAM, ColorAdjustHostSlots>& AllSlots()
{
    static std::map<LPARAM, ColorAdjustHostSlots> slots;
    return slots;
}

// The set of the object `type` (0 text, 1 photo, 2 figure on a type-2 model) or of all objects.
ColorAdjustSetView SetOf(OEMDEV& s, int mode, int type)
{
    ColorAdjustment& a = s.ColorAdjustMFP;
    // Mode 0 means one set for all objects, so `type` plays no part.
    if (mode == 0) return {&a.MatchAll, &a.BalanceAll, &a.OthersAll};
    // An empty view holds three null pointers. The accessors that use the view then return null
    // and the rows bound to them are skipped, or shown without a selection if they are combos.
    if (mode != 1) return {};
    if (type == 0) return {&a.EachText.Match, &a.EachText.Balance, &a.EachText.Others};
    if (type == 1) return {&a.EachPhoto.Match, &a.EachPhoto.Balance, &a.EachPhoto.Others};
    if (type == 2 && TypeTwoModel()) return {&a.EachEtcType2.Match, &a.EachEtcType2.Balance, &a.EachEtcType2.Others};
    return {};
}

// A dialog procedure returns its answer to SendMessage through DWLP_MSGRESULT. The value counts if
// the procedure then returns TRUE, so callers do both.
void Result(HWND page, LONG_PTR value) { SetWindowLongPtrW(page, DWLP_MSGRESULT, value); }

// ---- Slider rows ----

bool TypedValue(HWND page, const SliderRow& row, int& value)
{
    WCHAR text[8] = {};
    GetDlgItemTextW(page, row.edit, text, 8);
    const std::string ascii = wstr::ToUtf8(text);
    // Skips a leading minus. Empty text and a lone "-" both leave `at` at the end and are refused;
    // a plus sign fails the digit test.
    size_t at = !ascii.empty() && ascii[0] == '-' ? 1 : 0;
    // Three characters at most, so the sum below cannot overflow. "-9" gives -9 and "007" gives 7,
    // while "12" passes the digit test and then fails the range check. `value` is left untouched
    // on each failure.
    if (at == ascii.size() || ascii.size() > 3) return false;
    int number = 0;
    for (; at < ascii.size(); ++at) {
        if (ascii[at] < '0' || ascii[at] > '9') return false;
        number = number * 10 + (ascii[at] - '0');
    }
    if (ascii[0] == '-') number = -number;
    if (number < kMinimum || number > kMaximum) return false;
    value = number;
    return true;
}

// Setting the edit text raises EN_CHANGE, which leads back into EditChanged. As the number shown
// comes from the field itself, EditChanged finds no difference and the settings are not marked as
// changed.
void ShowSlider(HWND page, const SliderRow& row, int value)
{
    SendDlgItemMessageW(page, row.spin, UDM_SETPOS32, 0, value);
    const std::u16string text = wstr::FromAscii(std::to_string(value));
    SetDlgItemTextW(page, row.edit, text.c_str());
    SendDlgItemMessageW(page, row.slider, TBM_SETPOS, TRUE, value);
}

void SetUpSlider(HWND page, const SliderRow& row)
{
    SendDlgItemMessageW(page, row.edit, EM_LIMITTEXT, static_cast<WPARAM>(Ui_MaxDigits(kMinimum, kMaximum)), 0);
    SendDlgItemMessageW(page, row.spin, UDM_SETRANGE32, static_cast<WPARAM>(kMinimum), kMaximum);
    // The lower end is set without a redraw and the upper end with one, so the trackbar is
    // repainted once for the new range.
    SendDlgItemMessageW(page, row.slider, TBM_SETRANGEMIN, FALSE, kMinimum);
    SendDlgItemMessageW(page, row.slider, TBM_SETRANGEMAX, TRUE, kMaximum);
    SendDlgItemMessageW(page, row.slider, TBM_SETTICFREQ, 1, 0);
    SendDlgItemMessageW(page, row.slider, TBM_SETPAGESIZE, 0, 1);
    SendDlgItemMessageW(page, row.slider, TBM_SETLINESIZE, 0, 1);
    SetDlgItemTextW(page, row.minLabel, u"-9");
    SetDlgItemTextW(page, row.maxLabel, u"+9");
    // A single acceleration entry, step 1 from second 0, keeps the spin moving by one however long
    // the arrow is held.
    UDACCEL step{0, 1};
    SendDlgItemMessageW(page, row.spin, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&step));
}

// Follow-up to an edited slider value: the property sheet learns that the page is dirty, the
// settings are marked as untitled, and the host is refreshed since the new state may alter what it
// shows.
void AfterChange(HWND page, PageContext* context)
{
    SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
    Es_MarkSettingsUntitled(page, Mdl_GetOEMDev(context));
    Dlg_RefreshColorAdjustHost(GetParent(page), context);
}

// Takes an edit's text into the active set. It runs for typing, for spin steps that alter the
// text, and for slider moves by way of WM_HSCROLL.
void EditChanged(HWND page, PageContext* context, const SliderRow& row)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    WCHAR text[8] = {};
    GetDlgItemTextW(page, row.edit, text, 8);
    // The text is filtered in the control first; TypedValue below then reads the edit again, not
    // this local copy.
    Ui_FilterNumericText(page, row.edit, text, TRUE, FALSE);
    int value = 0;
    int8_t* field = row.field(*s, Dlg_ActiveColorSet(*s));
    // Half-typed text such as "-" or an empty edit leaves the field at its last good value. No
    // warning appears while typing; CheckEdits reports it when the page is stored.
    if (!field || !TypedValue(page, row, value)) return;
    // Compared before the store, as afterwards the two would be equal. This test also ends the
    // chain of notifications when the program itself writes the text.
    const bool changed = *field != value;
    *field = static_cast<int8_t>(value);
    SendDlgItemMessageW(page, row.slider, TBM_SETPOS, TRUE, value);
    if (row.preview) InvalidateRect(GetDlgItem(page, row.preview), nullptr, TRUE);
    if (changed) AfterChange(page, context);
}

// The first edit that does not hold a number in range is reported; the focus goes to it.
bool CheckEdits(HWND page, const PageKind& kind)
{
    for (const SliderRow& row : kind.sliders) {
        int value = 0;
        if (TypedValue(page, row, value)) continue;
        Ui_MsgBoxNum(page, 1, 2, row.message, MB_ICONWARNING, kMinimum, kMaximum);
        // The box is closed before the focus moves, so the user lands in the edit to be corrected.
        Mdl_FocusDlgItem(page, row.edit);
        return false;
    }
    return true;
}

// ---- Combo rows ----

void FillCombo(HWND page, const ComboRow& row) { Page_FillCombo(page, row.combo, Mdl_FindFeatureList(row.list)); }

// Brings the controls in line with the active set. A combo without a field loses its selection,
// whereas a slider without one keeps what it showed.
void ShowValues(HWND page, const PageKind& kind, OEMDEV& s)
{
    const ColorAdjustSetView set = Dlg_ActiveColorSet(s);
    for (const SliderRow& row : kind.sliders)
        if (const int8_t* field = row.field(s, set)) ShowSlider(page, row, *field);
    for (const ComboRow& row : kind.combos) {
        const int8_t* field = row.field(s, set);
        if (field) Page_SelectComboItem(page, row.combo, *field);
        else SendDlgItemMessageW(page, row.combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
}

// Tries the chosen item: it is written to the field, the constraints are run, and a refusal puts
// the old value back in both field and combo.
void ComboChosen(HWND page, PageContext* context, const PageKind& kind, const ComboRow& row)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    int8_t* field = row.field(*s, Dlg_ActiveColorSet(*s));
    const BYTE* record = Page_SelectedComboRecord(page, row.combo);
    if (!field || !record) return;
    // On the matching page a new type is not accepted while an edit holds a bad number. The combo
    // returns to the stored type, and the focus is already on the faulty edit.
    if (kind.number == 147 && !CheckEdits(page, kind)) {
        Page_SelectComboItem(page, row.combo, *field);
        return;
    }
    const int8_t saved = *field;
    *field = static_cast<int8_t>(Cst_ItemId(record));
    // The rules on the matching type are bound to the all-objects field: it carries the chosen
    // type during the test and gets its own value back afterwards.
    int8_t& allType = reinterpret_cast<int8_t&>(s->ColorAdjustMFP.MatchAll.nType);
    const int8_t savedAll = allType;
    // Needed when a single object's type is being edited. If the all-objects type is 1 and the
    // user picks 3 for photos, MatchAll.nType reads 3 during the test and 1 again after it. In
    // mode 0 the field is MatchAll.nType itself, so there is nothing to lend.
    const bool borrowed = kind.number == 147 && field != &allType;
    if (borrowed) allType = *field;
    const ColorAdjustHostSlots& slots = Dlg_ColorAdjustHostSlots(context);
    // The window recorded for the slot is tested if there is one, otherwise the page that sent the
    // notification.
    HWND tested = slots.pages[kind.slot] ? slots.pages[kind.slot] : page;
    const bool refused = Cst_IsRefused(DoConstraints(0, tested, nullptr, static_cast<WORD>(row.combo), -1));
    // Restored before the refusal is handled, so both outcomes leave the all-objects type as it
    // was.
    if (borrowed) allType = savedAll;
    if (refused) {
        *field = saved;
        Page_SelectComboItem(page, row.combo, saved);
    }
    Cst_DispHint(page, context, kind.number, TRUE);
    // After a refusal, or when the same item was chosen again, the field equals `saved` and the
    // settings stay unmarked. The host is refreshed in either case.
    if (*field != saved) {
        SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
        Es_MarkSettingsUntitled(page, s);
    }
    Dlg_RefreshColorAdjustHost(GetParent(page), context);
}

// ---- Messages ----

void Reload(HWND page, const PageKind& kind, PageContext* context)
{
    Ui_ShowDialogTexts(page, "Dlg_ColorAdjust");
    Cst_DispHint(page, context, kind.number, TRUE);
    // Ranges and list contents must be in place before ShowValues runs. A trackbar clamps its
    // position to its current range, so a negative value would be lost, and an empty combo has no
    // item to select.
    for (const SliderRow& row : kind.sliders) SetUpSlider(page, row);
    for (const ComboRow& row : kind.combos) FillCombo(page, row);
    if (OEMDEV* s = Mdl_GetOEMDev(context)) ShowValues(page, kind, *s);
    // The smoothing controls start hidden. RefreshShownPage brings them back when the model, the
    // mode and the object allow it.
    if (kind.number == 149)
        for (int id : {1750, 1752, 2221}) Mdl_ShowDlgItem(page, id, FALSE);
}

// The answer to kColorAdjustStore: 0 when an edit is out of range, in which case nothing has been
// written, and 1 otherwise, also when there are no settings to write to. Rows without a field or a
// selected record are passed over.
LONG_PTR Store(HWND page, const PageKind& kind, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return 1;
    if (!CheckEdits(page, kind)) return 0;
    const ColorAdjustSetView set = Dlg_ActiveColorSet(*s);
    for (const ComboRow& row : kind.combos) {
        int8_t* field = row.field(*s, set);
        const BYTE* record = Page_SelectedComboRecord(page, row.combo);
        if (field && record) *field = static_cast<int8_t>(Cst_ItemId(record));
    }
    for (const SliderRow& row : kind.sliders) {
        int value = 0;
        if (int8_t* field = row.field(*s, set); field && TypedValue(page, row, value))
            *field = static_cast<int8_t>(value);
    }
    return 1;
}

// The object row selected in the host's list: its id, or -1 without a selection.
int SelectedObject(const ColorAdjustHostSlots& slots)
{
    if (!slots.host) return -1;
    const LRESULT at = SendDlgItemMessageW(slots.host, kObjectList, LB_GETCURSEL, 0, 0);
    if (at < 0) return -1;
    const LRESULT data = SendDlgItemMessageW(slots.host, kObjectList, LB_GETITEMDATA, static_cast<WPARAM>(at), 0);
    // A row without item data stands for itself: its index serves as the object id, so the third
    // row gives 2.
    if (data == LB_ERR || !data) return static_cast<int>(at);
    return static_cast<int>(Cst_ItemId(reinterpret_cast<const BYTE*>(data)));
}

// Puts this page's fields back to their defaults for the mode in force and the object selected in
// the host's list. Fields of the other pages, the mode and the object type are not reset.
void Default(HWND page, const PageKind& kind, PageContext* context)
{
    Mdl_FocusDlgItem(page, kDefault);
    OEMDEV* s = Mdl_GetOEMDev(context);
    OEMDEV* d = Mdl_GetDefaultOEMDev(context);
    if (!s || !d) return;
    const ColorAdjustHostSlots& slots = Dlg_ColorAdjustHostSlots(context);
    const int mode = s->ColorAdjustMFP.nMatchSettings;
    // In mode 0 the 0 is a mere placeholder, which SetOf ignores. In other modes -1 means no row
    // is selected, and then no field is reset.
    const int object = mode == 0 ? 0 : SelectedObject(slots);
    bool changed = false;
    // Copies one field and remembers whether anything really differed, so that resetting a page
    // already at its defaults does not mark the settings as changed.
    const auto take = [&](int8_t* to, const int8_t* from) {
        if (!to || !from) return;
        changed |= *to != *from;
        *to = *from;
    };
    if (kind.number == 162) {
        // The figure fields are reset in per-object mode with an object other than text (0) and
        // photo (1) selected.
        if (mode == 1 && object != 0 && object != 1 && object >= 0) {
            take(MatchBalance(*s, {}), MatchBalance(*d, {}));
            take(ScreenSmooth(*s, {}), ScreenSmooth(*d, {}));
        }
    } else if (object >= 0) {
        // Both views use the same mode and object, so a photo set, for example, gets the photo
        // defaults and not those for all objects.
        const ColorAdjustSetView to = SetOf(*s, mode, object), from = SetOf(*d, mode, object);
        for (const SliderRow& row : kind.sliders) take(row.field(*s, to), row.field(*d, from));
        for (const ComboRow& row : kind.combos) take(row.field(*s, to), row.field(*d, from));
    }
    if (slots.host) {
        CheckDlgButton(slots.host, kAllObjects, mode == 0 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(slots.host, kPerObject, mode == 1 ? BST_CHECKED : BST_UNCHECKED);
        HWND list = GetDlgItem(slots.host, kObjectList);
        const LRESULT rows = SendMessageW(list, LB_GETCOUNT, 0, 0);
        // Selects the row whose id is nMatchType, the object whose set ShowValues displays next.
        // LB_SETCURSEL sends no LBN_SELCHANGE, so this does not count as a choice by the user.
        for (LRESULT i = 0; i < rows; ++i) {
            const LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
            if (data != LB_ERR && data &&
                Cst_ItemId(reinterpret_cast<const BYTE*>(data)) == s->ColorAdjustMFP.nMatchType)
                SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        }
    }
    ShowValues(page, kind, *s);
    if (changed) {
        // Several fields may have changed together, so the constraints are run with control 0
        // instead of a particular combo, and the hints are renewed after them.
        DoConstraints(0, page, nullptr, 0, -1);
        Cst_DispHint(page, context, kind.number, TRUE);
        SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
        Es_MarkSettingsUntitled(page, s);
    }
    Dlg_RefreshColorAdjustHost(page, context);
    InvalidateRect(page, nullptr, TRUE);
}

// Finds the owner of the control by trying stop icons, sample pictures, colour swatches and combos
// in turn. FALSE means that the control belongs to none of them.
BOOL DrawItem(HWND page, const PageKind& kind, PageContext* context, const DRAWITEMSTRUCT* item)
{
    if (!item) return FALSE;
    const int id = static_cast<int>(item->CtlID);
    if (std::find(kind.stopIcons.begin(), kind.stopIcons.end(), id) != kind.stopIcons.end()) {
        Cst_ReqDrawStopInfoIcon(page, id, item, Cst_StopIcons());
        return TRUE;
    }
    for (const SliderRow& row : kind.sliders) {
        if (row.preview != id) continue;
        OEMDEV* s = Mdl_GetOEMDev(context);
        const ColorAdjustSetView set = s ? Dlg_ActiveColorSet(*s) : ColorAdjustSetView{};
        // Without settings or a matching set the sample is drawn with 0.
        const int value = set.match ? *row.field(*s, set) : 0;
        const int pictures[][2] = {{485, 486}, {489, 490}, {487, 488}};
        // The row's index, taken from its address; this works because a vector stores its elements
        // side by side. Contrast is row 1, so it gets pictures 489 and 490 and its value goes in
        // the second of the three value arguments, the others being 0.
        const size_t which = static_cast<size_t>(&row - kind.sliders.data());
        Dlg_DrawColorPreview(page, item, pictures[which][0], pictures[which][1], which == 0 ? value : 0,
                             which == 1 ? value : 0, which == 2 ? value : 0);
        return TRUE;
    }
    const struct {
        int control, bitmap;
    } swatches[] = {{1778, 457}, {1593, 459}, {1596, 461}, {1598, 455}};
    if (kind.number == 148)
        for (const auto& swatch : swatches)
            if (swatch.control == id) {
                Dlg_DrawPictureAtTop(item, swatch.bitmap);
                return TRUE;
            }
    for (const ComboRow& row : kind.combos) {
        if (row.combo != id) continue;
        // Item -1 is what an owner-drawn combo reports when it has no item to draw. It counts as
        // handled, with nothing painted.
        if (item->itemID == static_cast<UINT>(-1)) return TRUE;
        const auto* record = reinterpret_cast<const OptionListItem*>(item->itemData);
        if (record && item->itemData != static_cast<ULONG_PTR>(CB_ERR) &&
            (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
            // The background goes first, as it would cover the icon and the text. Pure focus
            // changes skip this block and reach only the focus drawing below.
            Ui_FillItemBackground(item);
            Mdl_DrawIconTextItem(item, record->flagged ? record->icon : 0, record->name);
        }
        if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
            Ui_DrawItemFocus(item);
        return TRUE;
    }
    return FALSE;
}

// The shared dialog procedure. WM_INITDIALOG stores the context and prepares the page; the
// controls are filled later, when kColorAdjustReload arrives, and kColorAdjustStore takes their
// contents back into the settings.
INT_PTR Route(const PageKind& kind, HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* context = reinterpret_cast<PageContext*>(lParam);
        SetWindowLongPtrW(page, DWLP_USER, lParam);
        if (!context) return TRUE;
        // Recorded before the constraints run further down, so the slot table already holds this
        // window by then.
        if (kind.recordsOwnWindow) Dlg_ColorAdjustHostSlots(context).pages[kind.slot] = page;
        Cst_StoreStopIconRect(page, Cst_StopIcons());
        for (int icon : kind.stopIcons) Cst_RecreateStopIconTooltip(page, icon);
        if (kind.checksAtStart) DoConstraints(0, page, nullptr, 0, -1);
        return TRUE;
    }
    PageContext* context = ContextOf(page);
    if (!context) return FALSE;  // answered only while the page has its context
    switch (message) {
    case kColorAdjustReload:
        Reload(page, kind, context);
        Result(page, TRUE);
        return TRUE;
    case kColorAdjustStore: Result(page, Store(page, kind, context)); return TRUE;
    case WM_HSCROLL:
        // The slider is recognised by its window handle, as WM_HSCROLL carries no control id.
        // Scroll messages from other controls get FALSE.
        for (const SliderRow& row : kind.sliders) {
            if (GetDlgItem(page, row.slider) != reinterpret_cast<HWND>(lParam)) continue;
            // EditChanged reads the edit, not the slider, so the new position has to reach the
            // edit by way of the spin before the call.
            SendDlgItemMessageW(page, row.spin, UDM_SETPOS32, 0,
                                SendDlgItemMessageW(page, row.slider, TBM_GETPOS, 0, 0));
            EditChanged(page, context, row);
            return TRUE;
        }
        return FALSE;
    case WM_MEASUREITEM:
        if (auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam); measure && measure->CtlType == ODT_COMBOBOX) {
            measure->itemHeight = 16;
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM: return DrawItem(page, kind, context, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP,
                         reinterpret_cast<ULONG_PTR>(kind.helpIds.data()));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU,
                     reinterpret_cast<ULONG_PTR>(kind.helpIds.data()));
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        if (id == kDefault && code == BN_CLICKED) {
            Default(page, kind, context);
            return TRUE;
        }
        // EN_CHANGE also arrives when the program sets the text, so ShowSlider passes through here
        // as well.
        if (code == EN_CHANGE)
            for (const SliderRow& row : kind.sliders)
                if (row.edit == id) {
                    EditChanged(page, context, row);
                    return TRUE;
                }
        if (code == CBN_SELENDOK)
            for (const ComboRow& row : kind.combos)
                if (row.combo == id) {
                    ComboChosen(page, context, kind, row);
                    return TRUE;
                }
        return FALSE;
    }
    default: return FALSE;
    }
}

// ---- Host refresh ----

void ShowAndEnable(HWND window, int id, bool show, bool enable)
{
    HWND control = GetDlgItem(window, id);
    if (!control) return;
    ShowWindow(control, show ? SW_SHOW : SW_HIDE);
    Mdl_EnableIfVisible(control, enable ? TRUE : FALSE);
}

void LockWithoutRights(HWND page, const PageKind& kind, PageContext* context)
{
    if (page && !Mdl_CanChangeDocSettings(context)) Page_DisableWithoutRights(page, context, kind.noRights);
}

void RefreshShownPage(HWND page, Slot slot, bool tabMode, PageContext* context, const OEMDEV& s,
                      const ColorAdjustHostSlots& slots)
{
    if (!page) return;
    ShowWindow(page, tabMode ? SW_SHOW : SW_HIDE);
    if (slot == kMatchingSlot || slot == kBalanceSlot) {
        const PageKind& kind = slot == kMatchingSlot ? Matching() : Balance();
        // Icon 2281 is left out: its visibility is not touched by this refresh.
        for (int icon : kind.stopIcons)
            if (icon != 2281) Mdl_ShowDlgItem(page, icon, tabMode ? TRUE : FALSE);
        LockWithoutRights(page, kind, context);
    } else if (slot == kOthersSlot) {
        if (tabMode) {
            const ModelRecord* m = Ui_Model();
            const int mode = s.ColorAdjustMFP.nMatchSettings, type = s.ColorAdjustMFP.nMatchType;
            // Smoothing shows if the model has it or all objects share one set. Otherwise it needs
            // an object other than text and photo on a model that is not type 2. With mode 1, type
            // 0 and no ColAdj_Smoothing it is hidden.
            const bool shown = (m && m->ColAdj_Smoothing) || mode == 0 || (!TypeTwoModel() && type != 0 && type != 1);
            const bool locked = Cst_IsControlLocked(0, 1752, Cst_ControlTable()) != 0;
            // In per-object mode the text row (0) disables smoothing even when the control is not
            // locked. A missing selection gives -1, which does not count as text.
            const bool enabled = mode == 1 ? SelectedObject(slots) != 0 && !locked : !locked;
            for (int id : {1750, 1752, 2221}) ShowAndEnable(page, id, shown, enabled);
        }
        // Must follow the loop above, which may enable 1750 and 1752 again; both are on the list
        // of controls to disable without rights.
        LockWithoutRights(page, Others(), context);
    }
}

}  // namespace

// Creates an empty entry on first use, so the reference can always be bound. A null context uses
// key 0.
ColorAdjustHostSlots& Dlg_ColorAdjustHostSlots(const PageContext* context)
{
    return AllSlots()[context ? context->lParam : 0];
}

void Dlg_ForgetColorAdjustHost(const PageContext* context) { AllSlots().erase(context ? context->lParam : 0); }

// The view points into `settings`: writing through it changes them directly, and it must not
// outlive them. Fetch it again after the mode or the object type changes.
ColorAdjustSetView Dlg_ActiveColorSet(OEMDEV& settings)
{
    return SetOf(settings, settings.ColorAdjustMFP.nMatchSettings, settings.ColorAdjustMFP.nMatchType);
}

// Brings host and pages in line with the mode, object and model. The window argument is ignored,
// since the host comes from the slot table; callers may therefore pass either a page or its
// parent.
void Dlg_RefreshColorAdjustHost(HWND, PageContext* context)
{
    const OEMDEV* settings = Mdl_GetOEMDev(context);
    const ColorAdjustHostSlots& slots = Dlg_ColorAdjustHostSlots(context);
    HWND host = slots.host;
    const ModelRecord* m = Ui_Model();
    if (!settings || !host || !m) return;
    const OEMDEV& s = *settings;
    const int mode = s.ColorAdjustMFP.nMatchSettings, type = s.ColorAdjustMFP.nMatchType;
    Mdl_EnableIfVisible(GetDlgItem(host, kObjectList), mode == 1 ? TRUE : FALSE);
    const bool icc = m->ColorAdjustIccProf != 0;
    Mdl_ShowDlgItem(host, kManageProfiles, icc ? TRUE : FALSE);
    Mdl_ShowDlgItem(host, kDownloadManager, icc ? TRUE : FALSE);
    if (icc) {
        EnableWindow(GetDlgItem(host, kDownloadManager), IsInstalledDLManager());
        // The model's own flags come after the general ICC decision and can only hide a button
        // that was just shown.
        if (!m->ColAdj_MngProf) Mdl_ShowDlgItem(host, kManageProfiles, FALSE);
        if (!m->ColAdj_DLMgr) Mdl_ShowDlgItem(host, kDownloadManager, FALSE);
    }
    // False in one case: no ICC support, not a type-2 model, per-object mode and object 2. The
    // tabs then give way to the frame and the figure page.
    const bool tabMode = icc || TypeTwoModel() || mode != 1 || type != 2;
    HWND figure = slots.pages[kFigureSlot];
    Mdl_ShowDlgItem(host, kTabs, tabMode ? TRUE : FALSE);
    Mdl_ShowDlgItem(host, kFrame, tabMode ? FALSE : TRUE);
    EnableWindow(GetDlgItem(host, kFrame), FALSE);
    if (figure) {
        if (!tabMode) ShowWindow(figure, SW_SHOW);
        else if (!icc) ShowWindow(figure, SW_HIDE);
        LockWithoutRights(figure, Figure(), const_cast<PageContext*>(context));
    }
    // Tab 1 is balance and tab 2 is the others page; any other index falls back to matching. Of
    // these three pages the current one alone is refreshed, so a change of tab needs a new call.
    const Slot current = slots.currentTab == 1 ? kBalanceSlot : slots.currentTab == 2 ? kOthersSlot : kMatchingSlot;
    RefreshShownPage(slots.pages[current], current, tabMode, context, s, slots);
    Dlg_RefreshColorProfilesPage(slots.pages[kProfilesSlot], context, tabMode);
}

// The four procedures differ only in the PageKind they pass to Route; the window itself does not
// record which kind it is.
INT_PTR CALLBACK Dlg_ColorMatchingPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Route(Matching(), page, message, wParam, lParam);
}
INT_PTR CALLBACK Dlg_ColorBalancePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Route(Balance(), page, message, wParam, lParam);
}
INT_PTR CALLBACK Dlg_ColorOthersPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Route(Others(), page, message, wParam, lParam);
}
INT_PTR CALLBACK Dlg_FigureMatchingPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Route(Figure(), page, message, wParam, lParam);
}
