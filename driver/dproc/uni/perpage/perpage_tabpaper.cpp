// The "Index Paper Setting" dialog (templates 140 with one tab set, 209 with two): the tab paper,
// the number of tabs, the spaces above and below, the gap between tabs and the caption offset of
// the current per-page list's tab sets. It writes straight into the per-page dialog's working copy
// and puts both sets back on Cancel. Also the up-down step shared by the per-page dialogs.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_perpage.h"
#include "dialog_helpers.h"
#include "model/model_items.h"
#include "model/model_record.h"
#include "model/option_lists.h"
#include "perpage/perpage_dialog.h"
#include "pagekit/perpage_lists.h"
#include "perpage/perpage_tabdraw.h"
#include "preview/preview.h"
#include "proc/proc_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_fit_check.h"
#include "win/commctrl.h"
#include "win/user32_paint.h"

namespace {

constexpr int kTabSets = 2499, kListName = 1631, kPaper = 1000, kTabCount = 1002;
constexpr int kAbove = 1645, kAboveUpDown = 1646, kAboveRange = 1647;
constexpr int kBelow = 1650, kBelowUpDown = 1651, kBelowRange = 1652;
constexpr int kGapLabel = 1653, kGap = 1654, kGapUpDown = 1659, kGapRange = 1655;
constexpr int kTextPosition = 1656, kTextUpDown = 1658, kTextRange = 1660;
constexpr int kDefault = 1032, kHelp = 9, kHintIcon = 1015;
constexpr LONG kSpaceMax = 50, kTextMin = -10, kTextMax = 10;
constexpr int kIconItemMargin = 20;  // an owner-drawn item's icon column before its text

// clang-format off
const DWORD kHelpIds[] = {
    2498, 3799, 2499, 3799, 3144, 3800, 1631, 3800, 1633, 3810, 1635, 3820, 1637, 3830, 1000, 3830, 1638, 3840,
    1002, 3840, 1639, 3850, 1642, 3860, 1645, 3860, 1646, 3860, 1647, 3860, 1648, 3870, 1650, 3870, 1651, 3870,
    1652, 3870, 1653, 3880, 1654, 3880, 1659, 3880, 1655, 3880, 1657, 3890, 1656, 3890, 1658, 3890, 1660, 3890,
    1015, kNoHelp, 1069, kNoHelp, 1032, 9510, 0, 0,
};
// clang-format on

struct TabDialog {
    HWND dialog = nullptr;
    PageContext* context = nullptr;
    int set = 0;  // the edited tab set: 0 or 1
    TabPaper kept[2] = {};
    bool spinning = false;                           // the up-down control wrote the last value
    bool quiet = false;                              // the edits' notices are the dialog's own set-up
    struct TabPaperPreviewState* preview = nullptr;  // from the dialog's start to OK or Cancel
};
TabDialog g;

std::u16string Wide(const char* text) { return std::u16string(text, text + std::strlen(text)); }

InterSheetList* List()
{
    const LONG index = Ui_PerPageEditState().listShown;
    return index >= 0 && index < kInterSheetLists ? Ui_PerPageEditState().lists[index] : nullptr;
}
TabPaper* Set()
{
    InterSheetList* list = List();
    return list ? (g.set == 1 ? &list->tab2 : &list->tab1) : nullptr;
}
bool TwoSets() { return GetDlgItem(g.dialog, kTabSets) != nullptr; }
TabPaperSizeItem* Papers() { return Ui_Model() ? Ui_Model()->TabPaperPaperSizeTable : nullptr; }

// ---- The preview of control 1633 ----

constexpr int kPreview = 1633;
constexpr int kPreviewTextChars = 32, kLabelSlots = 5;
// The texts of the preview: the four measure captions (top space, bottom space, gap, text
// position), the number of tabs and the tab labels of the slots.
struct TabPaperPreviewState {
    WCHAR captions[4][kPreviewTextChars];
    LONG tabCount;
    WCHAR labels[kLabelSlots][kPreviewTextChars];
};
enum Caption { kTopSpace, kBottomSpace, kGapCaption, kTextPositionCaption };
// The schematic tab sheets of the image library by the number of tabs (1 to 5, then more), all
// over one mask.
constexpr WORD kTabSheetPictures[] = {11140, 463, 466, 467, 468, 464};
constexpr WORD kTabSheetMask = 465;

void FreePreviewState()
{
    if (g.preview) GlobalFree(g.preview);
    g.preview = nullptr;
}

void CopyText(WCHAR (&field)[kPreviewTextChars], const std::u16string& text)
{
    std::fill(std::begin(field), std::end(field), 0);
    std::copy_n(text.begin(), std::min<size_t>(text.size(), kPreviewTextChars - 1), field);
}

// The captions from the dialog's texts and the labels of the slots for `count` tabs: one "i/n"
// a tab up to five tabs; for more, tabs 1, 2, n - 1 and n, the third slot left for the omission.
void FillPreviewState(TabPaperPreviewState& state, LONG count)
{
    std::memset(&state, 0, sizeof state);
    int c = 0;
    for (const ColumnTitleRow* row = Ui_ColumnTitles(ColumnTable::TabPaperView); row && row->key[0] && c < 4;
         ++row, ++c)
        CopyText(state.captions[c], std::u16string(row->title, std::find(row->title, std::end(row->title), 0)));
    state.tabCount = count;
    auto label = [&](int slot, LONG tab) {
        CopyText(state.labels[slot], Wide((std::to_string(tab) + "/" + std::to_string(count)).c_str()));
    };
    if (count <= kLabelSlots) {
        for (LONG i = 1; i <= count; ++i) label(static_cast<int>(i - 1), i);
    } else {
        label(0, 1);
        label(1, 2);
        label(3, count - 1);
        label(4, count);
    }
}

// The space after each label slot, by the number of tabs.
int SlotStep(LONG count) { return count == 2 ? 50 : count == 3 ? 30 : count == 4 ? 22 : 18; }
// Where the gap caption stands, by the number of tabs (none for one tab).
int GapCaptionTop(LONG count) { return count == 2 ? 70 : count == 3 ? 55 : count == 4 ? 49 : 45; }

int TextWidth(HDC dc, const WCHAR* text)
{
    SIZE size{};
    GetTextExtentPoint32W(dc, text, static_cast<int>(std::find(text, text + kPreviewTextChars, 0) - text), &size);
    return size.cx;
}

void DrawPreviewTexts(HDC dc, const RECT& inset, const TabPaperPreviewState& state)
{
    auto put = [&](int x, int y, const WCHAR* text) {
        const int length = static_cast<int>(std::find(text, text + kPreviewTextChars, 0) - text);
        ExtTextOutW(dc, x, y, ETO_CLIPPED, &inset, text, static_cast<UINT>(length), nullptr);
    };
    const LONG n = state.tabCount;
    WCHAR first[kPreviewTextChars] = {};
    CopyText(first, Wide(("1/" + std::to_string(n)).c_str()));
    int y = inset.top + 35;
    int shiftedX = inset.left + 55;
    for (int slot = 0; slot < kLabelSlots && slot < std::max<LONG>(n, 1); ++slot) {
        int x = inset.left + 55;
        // Two-digit labels end where "1/n" ends: from slot 4 above ten tabs, at slot 5 for ten.
        if (n > 10 && slot == 3) shiftedX = x - (TextWidth(dc, state.labels[slot]) - TextWidth(dc, first));
        if ((n > 10 && slot >= 3) || (n == 10 && slot == 4))
            x = n == 10 ? x - (TextWidth(dc, state.labels[slot]) - TextWidth(dc, first)) : shiftedX;
        if (state.labels[slot][0]) put(x, y, state.labels[slot]);
        y += SlotStep(n);
    }
    // A measure caption stands right of its measure; one too long for the room up to the
    // picture's edge goes on over the lines below, broken between its words, rather than over the
    // measures or past the edge.
    auto caption = [&](int x, int y, const WCHAR* text) {
        RECT room{x, y, inset.right - 2, inset.bottom};
        const int length = static_cast<int>(std::find(text, text + kPreviewTextChars, 0) - text);
        DrawTextW(dc, text, length, &room, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
    };
    caption(120, 20, state.captions[kTopSpace]);
    if (n > 1) caption(120, GapCaptionTop(n), state.captions[kGapCaption]);
    caption(120, 116, state.captions[kBottomSpace]);
    caption(75, 150, state.captions[kTextPositionCaption]);
}

// The schematic tab sheet of the edited set with its tab labels and measure captions, composed
// off-screen and copied to the control at once.
void DrawTabPaperPreview(const DRAWITEMSTRUCT* item)
{
    const ItemCanvas canvas(item);
    HDC dc = canvas.dc();
    if (!dc) return;
    const int width = canvas.width(), height = canvas.height();
    const RECT whole = {0, 0, width, height};
    const RECT inset = {2, 2, width - 2, height - 2};
    FillRect(dc, &whole, GetSysColorBrush(COLOR_BTNFACE));
    FillRect(dc, &inset, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const TabPaper* tab = Set();
    const LONG count = tab ? std::clamp<LONG>(LONG{tab->nNumberOfTab}, 1, 15) : 1;
    Dlg_DrawLibraryPicture(dc, inset.left, inset.top, kTabSheetPictures[std::min<LONG>(count, 6) - 1], kTabSheetMask);
    if (g.preview) {
        FillPreviewState(*g.preview, count);
        LOGFONTW font{};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
        font.lfWeight = FW_BOLD;
        HDC screen = GetDC(nullptr);
        font.lfHeight = -(9 * GetDeviceCaps(screen, LOGPIXELSY) + 36) / 72;
        ReleaseDC(nullptr, screen);
        HFONT bold = CreateFontIndirectW(&font);
        HGDIOBJ oldFont = bold ? SelectObject(dc, bold) : nullptr;
        const int mode = SetBkMode(dc, TRANSPARENT);
        const COLORREF colour = SetTextColor(dc, RGB(0, 0, 0));
        DrawPreviewTexts(dc, inset, *g.preview);
        SetTextColor(dc, colour);
        SetBkMode(dc, mode);
        if (oldFont) SelectObject(dc, oldFont);
        if (bold) DeleteObject(bold);
    }
    Ui_DrawSunkenFrame(dc, &whole);
}

int DigitsOf(LONG low, LONG high)
{
    char a[16], b[16];
    return std::max(std::snprintf(a, sizeof a, "%ld", static_cast<long>(low)),
                    std::snprintf(b, sizeof b, "%ld", static_cast<long>(high)));
}

void SetRange(int edit, int upDown, int label, LONG low, LONG high)
{
    SendDlgItemMessageW(g.dialog, edit, EM_LIMITTEXT, static_cast<WPARAM>(DigitsOf(low, high)), 0);
    SendDlgItemMessageW(g.dialog, upDown, UDM_SETRANGE32, static_cast<WPARAM>(low), high);
    char text[48];
    std::snprintf(text, sizeof text, "mm [%ld...%ld]", static_cast<long>(low), static_cast<long>(high));
    SetDlgItemTextW(g.dialog, label, Wide(text).c_str());
}

void ShowNumber(int edit, int upDown, LONG value)
{
    SetDlgItemTextW(g.dialog, edit, Wide(std::to_string(value).c_str()).c_str());
    SendDlgItemMessageW(g.dialog, upDown, UDM_SETPOS32, 0, value);
}

void FillCombo(int id, void* list)
{
    HWND combo = GetDlgItem(g.dialog, id);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (int i = 0; list && i < Mdl_ListCount(list); ++i) {
        void* record = Mdl_ListRecordAt(list, i);
        WCHAR name[48] = {};
        Mdl_GetListRecordName(record, name);
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(record));
    }
    Ui_FitDroppedWidth(combo);
}

bool SelectById(int id, LONG value)
{
    HWND combo = GetDlgItem(g.dialog, id);
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        if (data && data != CB_ERR && Mdl_ListRecordId(reinterpret_cast<void*>(data)) == value) {
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return true;
        }
    }
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    return false;
}

LONG ChosenId(int id)
{
    const LRESULT at = SendDlgItemMessageW(g.dialog, id, CB_GETCURSEL, 0, 0);
    const auto data = at < 0 ? 0 : SendDlgItemMessageW(g.dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
    return data && data != CB_ERR ? Mdl_ListRecordId(reinterpret_cast<void*>(data)) : -1;
}

void SelectPaperAndCount()
{
    TabPaper* tab = Set();
    if (!tab) return;
    if (!SelectById(kPaper, tab->nPaperSize)) {
        const TabPaper fallback = Dlg_DefaultTabPaper();
        tab->nPaperSize = fallback.nPaperSize;
        tab->cx = fallback.cx;
        tab->cy = fallback.cy;
        tab->ofsHorzTab = fallback.ofsHorzTab;
        SelectById(kPaper, tab->nPaperSize);
    }
    SelectById(kTabCount, tab->nNumberOfTab);
}

void SetRanges()
{
    SetRange(kAbove, kAboveUpDown, kAboveRange, 0, kSpaceMax);
    SetRange(kBelow, kBelowUpDown, kBelowRange, 0, kSpaceMax);
    SetRange(kGap, kGapUpDown, kGapRange, 0, Dlg_GetMaxTabGap(g.context));
    SetRange(kTextPosition, kTextUpDown, kTextRange, kTextMin, kTextMax);
}

void ShowGap()
{
    if (const TabPaper* tab = Set())
        ShowNumber(kGap, kGapUpDown, std::clamp<LONG>(LONG{tab->nGap}, 0, Dlg_GetMaxTabGap(g.context)));
}

void ShowValues()
{
    const TabPaper* tab = Set();
    if (!tab) return;
    ShowNumber(kAbove, kAboveUpDown, tab->nSpaceAbove);
    ShowNumber(kBelow, kBelowUpDown, tab->nSpaceBelow);
    ShowGap();
    ShowNumber(kTextPosition, kTextUpDown, tab->nTextPosition);
}

// The field an edit stands for, with its range. The tab set is packed in its list: the field is
// written through its bytes.
void* FieldOf(int edit, LONG* low, LONG* high)
{
    TabPaper* tab = Set();
    if (!tab) return nullptr;
    *low = edit == kTextPosition ? kTextMin : 0;
    *high = edit == kTextPosition ? kTextMax : edit == kGap ? Dlg_GetMaxTabGap(g.context) : kSpaceMax;
    switch (edit) {
    case kAbove: return &tab->nSpaceAbove;
    case kBelow: return &tab->nSpaceBelow;
    case kGap: return &tab->nGap;
    case kTextPosition: return &tab->nTextPosition;
    default: return nullptr;
    }
}

bool ReadNumber(int edit, LONG* value)
{
    WCHAR text[261] = {};
    GetDlgItemTextW(g.dialog, edit, text, 261);
    Ui_FilterNumericText(g.dialog, edit, text, edit == kTextPosition, FALSE);
    GetDlgItemTextW(g.dialog, edit, text, 261);
    if (!text[0] || (text[0] == u'-' && !text[1])) return false;
    const bool negative = text[0] == u'-';
    long long number = 0;
    for (const WCHAR* c = text + (negative ? 1 : 0); *c; ++c) {
        if (*c < u'0' || *c > u'9') return false;
        if (number < 100000) number = number * 10 + (*c - u'0');
    }
    *value = static_cast<LONG>(negative ? -number : number);
    return true;
}

void ValueTyped(int edit)
{
    // The filter and the up-down control write the field back, which notifies again.
    static bool typing = false;
    if (typing || g.quiet) return;
    typing = true;
    struct Done {
        ~Done() { typing = false; }
    } done;
    LONG value = 0;
    if (!ReadNumber(edit, &value)) return;
    const int upDown = edit == kAbove   ? kAboveUpDown
                       : edit == kBelow ? kBelowUpDown
                       : edit == kGap   ? kGapUpDown
                                        : kTextUpDown;
    LONG low = 0, high = 0;
    void* field = FieldOf(edit, &low, &high);
    const bool inRange = value >= low && value <= high;
    // A number out of range stays typed as it is (the up-down control would write its limit over
    // it); OK names the range.
    if (g.spinning) g.spinning = false;
    else if (inRange) SendDlgItemMessageW(g.dialog, upDown, UDM_SETPOS32, 0, value);
    if (field && inRange) std::memcpy(field, &value, sizeof value);
}

void ApplyGapRule()
{
    const bool oneTab = ChosenId(kTabCount) == 1;
    for (int id : {kGapLabel, kGap, kGapRange, kGapUpDown})
        Mdl_EnableIfVisible(GetDlgItem(g.dialog, id), oneTab ? FALSE : TRUE);
    if (oneTab) {
        ShowNumber(kGap, kGapUpDown, 0);
        if (TabPaper* tab = Set()) tab->nGap = 0;
    } else {
        ShowGap();
        ValueTyped(kGap);
    }
}

void ShowListName()
{
    if (TwoSets()) return;
    std::u16string text;
    if (const DlgDispStringRow* rows = Ui_DlgTextTable("Dlg_TabPaperSettings"))
        for (const DlgDispStringRow* row = rows; row->key[0]; ++row)
            if (std::strcmp(row->key, "TabPaperListName") == 0) text = row->text;
    if (const InterSheetList* list = List()) {
        size_t n = 0;
        while (n < 16 && list->name[n]) ++n;
        text += u"  " + std::u16string(list->name, n);
    }
    SetDlgItemTextW(g.dialog, kListName, text.c_str());
}

void ShowAll()
{
    SelectPaperAndCount();
    SetRanges();
    ShowValues();
}

void Init(HWND dialog, PageContext* context)
{
    g = TabDialog{};
    g.dialog = dialog;
    g.context = context;
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    Ui_ShowDialogTexts(dialog, "Dlg_TabPaperSettings");
    FillCombo(kPaper, Papers());
    void* counts = Mdl_FindOutsideList("TabPaperNumofTab");
    FillCombo(kTabCount, counts ? counts : Mdl_FindFeatureList("TabPaperNumofTab"));
    SelectPaperAndCount();
    if (TwoSets()) {
        HWND sets = GetDlgItem(dialog, kTabSets);
        void* kinds = Mdl_FindOutsideList("TabIndexType");
        if (!kinds) kinds = Mdl_FindFeatureList("TabIndexType");
        for (int i = 0; kinds && i < Mdl_ListCount(kinds); ++i) {
            void* record = Mdl_ListRecordAt(kinds, i);
            WCHAR name[48] = {};
            Mdl_GetListRecordName(record, name);
            const LRESULT at = SendMessageW(sets, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
            SendMessageW(sets, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(record));
        }
        SendMessageW(sets, LB_SETCURSEL, 0, 0);
    }
    // Joining an up-down control to its edit writes the control's position into the edit; the
    // sets' values are shown after.
    g.quiet = true;
    for (auto [upDown, edit] :
         {std::pair{kAboveUpDown, kAbove}, {kBelowUpDown, kBelow}, {kGapUpDown, kGap}, {kTextUpDown, kTextPosition}}) {
        SendDlgItemMessageW(dialog, upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dialog, edit)), 0);
        SendDlgItemMessageW(dialog, upDown, UDM_SETBASE, 10, 0);
    }
    g.quiet = false;
    SetRanges();
    ShowValues();
    ShowListName();
    g.preview =
        static_cast<TabPaperPreviewState*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(TabPaperPreviewState)));
    if (!Mdl_CanChangeDocSettings(context))
        for (int id : {2499, 1631, 1635, 1637, 1000, 1638, 1002, 1639, 1642, 1645, 1646, 1647, 1648,
                       1650, 1651, 1652, 1653, 1654, 1659, 1655, 1657, 1656, 1658, 1660, 1032})
            EnableWindow(GetDlgItem(dialog, id), FALSE);
    if (const InterSheetList* list = List()) {
        g.kept[0] = list->tab1;
        g.kept[1] = list->tab2;
    }
    ApplyGapRule();
    // Cancel puts back the sets as the dialog shows them now (paper replaced, gap limited).
    if (const InterSheetList* list = List()) {
        g.kept[0] = list->tab1;
        g.kept[1] = list->tab2;
    }
}

void Repaint() { InvalidateRect(g.dialog, nullptr, FALSE); }

void PaperChosen()
{
    TabPaper* tab = Set();
    const auto at = SendDlgItemMessageW(g.dialog, kPaper, CB_GETCURSEL, 0, 0);
    const auto data = at < 0 ? 0 : SendDlgItemMessageW(g.dialog, kPaper, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
    if (!tab || !data || data == CB_ERR) return;
    const TabPaper old = *tab;
    const auto* item = reinterpret_cast<const TabPaperSizeItem*>(data);
    tab->nPaperSize = item->id;
    tab->cx = item->layout[0];
    tab->cy = item->layout[1];
    tab->ofsHorzTab = item->layout[2];
    if (Cst_IsRefused(DoConstraints(0, g.dialog, nullptr, kPaper, -1))) {
        tab->nPaperSize = old.nPaperSize;
        tab->cx = old.cx;
        tab->cy = old.cy;
        tab->ofsHorzTab = old.ofsHorzTab;
        SelectById(kPaper, tab->nPaperSize);
    }
    Cst_DispHint(g.dialog, g.context, 140, TRUE);
    SetRanges();
    ShowGap();
    Repaint();
}

void CountChosen()
{
    TabPaper* tab = Set();
    const LONG chosen = ChosenId(kTabCount);
    if (!tab || chosen < 1) return;
    const LONG old = tab->nNumberOfTab;
    tab->nNumberOfTab = chosen;
    if (Cst_IsRefused(DoConstraints(0, g.dialog, nullptr, kTabCount, -1))) {
        tab->nNumberOfTab = old;
        SelectById(kTabCount, old);
    }
    Cst_DispHint(g.dialog, g.context, 140, TRUE);
    SetRanges();
    ShowGap();
    ApplyGapRule();
    Repaint();
}

void SetChosen()
{
    const LRESULT at = SendDlgItemMessageW(g.dialog, kTabSets, LB_GETCURSEL, 0, 0);
    const auto data = at < 0 ? 0 : SendDlgItemMessageW(g.dialog, kTabSets, LB_GETITEMDATA, static_cast<WPARAM>(at), 0);
    if (data && data != LB_ERR) {
        const LONG id = Mdl_ListRecordId(reinterpret_cast<void*>(data));
        if (id != g.set && (id == 0 || id == 1)) {
            g.set = static_cast<int>(id);
            ShowAll();
        }
    }
    ApplyGapRule();
    Repaint();
}

void Defaults()
{
    SetFocus(GetDlgItem(g.dialog, kDefault));
    const TabPaper fallback = Dlg_DefaultTabPaper();
    InterSheetList* list = List();
    if (list && Papers() && Mdl_FindListRecordById(Papers(), fallback.nPaperSize)) list->tab1 = list->tab2 = fallback;
    DoConstraints(0, g.dialog, nullptr, 0, -1);
    if (TwoSets()) SendDlgItemMessageW(g.dialog, kTabSets, LB_SETCURSEL, static_cast<WPARAM>(g.set), 0);
    else ShowListName();
    ShowAll();
    ApplyGapRule();
    Repaint();
}

BOOL Ok()
{
    struct Check {
        int edit;
        int message;
        LONG low, high;
    } checks[] = {
        {kAbove, 60, 0, kSpaceMax},
        {kBelow, 61, 0, kSpaceMax},
        {kGap, 62, 0, Dlg_GetMaxTabGap(g.context)},
        {kTextPosition, 63, kTextMin, kTextMax},
    };
    for (const Check& c : checks) {
        LONG value = 0;
        if (ReadNumber(c.edit, &value) && value >= c.low && value <= c.high) continue;
        Ui_MsgBoxNum(g.dialog, 1, 2, c.message, MB_ICONWARNING, c.low, c.high);
        SetFocus(GetDlgItem(g.dialog, c.edit));
        return TRUE;
    }
    FreePreviewState();
    EndDialog(g.dialog, IDOK);
    return TRUE;
}

BOOL Cancel()
{
    if (InterSheetList* list = List()) {
        list->tab1 = g.kept[0];
        list->tab2 = g.kept[1];
    }
    FreePreviewState();
    EndDialog(g.dialog, IDCANCEL);
    return TRUE;
}

// Help: the text-fit check of the dialog's texts while it is switched on, else the dialog's topic.
void Help()
{
    const int report = Ui_GetClipTestMode(Mdl_GetPrinterHandle(g.context));
    if (!report) {
        Mdl_ShowHelp(g.dialog, HELP_CONTEXT, 3795);
        return;
    }
    Ui_ClipTestBanner(u"Tab Paper Settings Dialog", 1);
    for (int id : {kListName, 1635, 1637})
        Ui_ClipTestControl(g.dialog, id, id == kListName ? kFitOther : kFitStatic, report);
    Ui_ClipTestComboItems(g.dialog, kPaper, u"TabPaperPaperSize Combo", kIconItemMargin, report);
    Ui_ClipTestControl(g.dialog, 1638, kFitStatic, report);
    Ui_ClipTestComboItems(g.dialog, kTabCount, u"TabPaperNumofTab Combo", kIconItemMargin, report);
    Ui_ClipTestControl(g.dialog, 1639, kFitOther, report);
    for (int id :
         {1642, int(kAboveRange), 1648, int(kBelowRange), int(kGapLabel), int(kGapRange), 1657, int(kTextRange)})
        Ui_ClipTestControl(g.dialog, id, kFitStatic, report);
    for (int id : {IDOK, IDCANCEL, kDefault, kHelp}) Ui_ClipTestControl(g.dialog, id, kFitButton, report);
    Ui_ClipTestBanner(u"Tab Paper Settings Dialog", 0);
}

BOOL Command(WORD id, WORD code)
{
    switch (id) {
    case IDOK: return Ok();
    case IDCANCEL: return Cancel();
    case kHelp: Help(); return TRUE;
    case kDefault: Defaults(); return TRUE;
    case kPaper:
        if (code == CBN_SELENDOK) PaperChosen();
        return TRUE;
    case kTabCount:
        if (code == CBN_SELENDOK) CountChosen();
        return TRUE;
    case kTabSets:
        if (code == LBN_SELCHANGE) SetChosen();
        return TRUE;
    case kAbove:
    case kBelow:
    case kGap:
    case kTextPosition:
        if (code == EN_CHANGE) ValueTyped(id);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

LONG Dlg_GetMaxTabGap(const PageContext*)
{
    const TabPaper* tab = Set();
    if (!tab) return 20;
    const LONG tabs = tab->nNumberOfTab;
    if (tabs <= 9) return 20;
    const LONG step = std::min<LONG>(tabs, 15) - 9;  // 1 for ten tabs
    return (tab->nPaperSize == 1 ? 20 : 21) - step;
}

BOOL Dlg_ApplyUpDownDelta(HWND dialog, PageContext*, const NMUPDOWN* change)
{
    if (!change) return TRUE;
    HWND upDown = change->hdr.hwndFrom;
    HWND buddy = reinterpret_cast<HWND>(SendMessageW(upDown, UDM_GETBUDDY, 0, 0));
    LONG low = 0, high = 0;
    SendMessageW(upDown, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    if (low > high) std::swap(low, high);
    LONG value = change->iPos + change->iDelta;
    value = std::min(value, high);
    value = std::max(value, low);
    if (dialog == g.dialog) g.spinning = true;
    if (buddy) SetWindowTextW(buddy, Wide(std::to_string(value).c_str()).c_str());
    return TRUE;
}

INT_PTR CALLBACK Dlg_TabPaperDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(140, dialog, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(dialog, message, wParam, lParam);
    if (message != WM_INITDIALOG && dialog != g.dialog) return FALSE;
    switch (message) {
    case WM_INITDIALOG: Init(dialog, reinterpret_cast<PageContext*>(lParam)); return TRUE;
    case WM_DESTROY:
        FreePreviewState();
        g = TabDialog{};
        return FALSE;
    case WM_MEASUREITEM:
        if (auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            measure && (measure->CtlID == kPaper || measure->CtlID == kTabCount)) {
            measure->itemHeight = 16;
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item) return FALSE;
        if (item->CtlID == static_cast<UINT>(kHintIcon)) {
            Cst_DrawHintIcon(item);
            return TRUE;
        }
        if (item->CtlID == static_cast<UINT>(kPreview)) {
            DrawTabPaperPreview(item);
            return TRUE;
        }
        if ((item->CtlID != kPaper && item->CtlID != kTabCount) || item->itemID == static_cast<UINT>(-1)) return FALSE;
        Ui_FillItemBackground(item);
        WCHAR text[kMessageBoxChars] = {};
        SendMessageW(item->hwndItem, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
        const auto* record = reinterpret_cast<const BYTE*>(item->itemData);
        const bool marked = record && item->itemData != static_cast<ULONG_PTR>(CB_ERR) && Cst_ItemMark(record);
        Mdl_DrawIconTextItem(item, marked ? 32515 : 0, text);
        if ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem) Ui_DrawItemFocus(item);
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->code != UDN_DELTAPOS) return FALSE;
        Dlg_ApplyUpDownDelta(dialog, g.context, reinterpret_cast<const NMUPDOWN*>(lParam));
        return TRUE;
    }
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_COMMAND: return Command(LOWORD(wParam), HIWORD(wParam));
    default: return FALSE;
    }
}
