// The combo-box pre-filter and the two combo tooltips. Both tooltips are tracking tooltips placed
// by this code; neither lets the tooltip control find its tools by itself.
#include "ui/ui_combo_tips.h"

#include <cstring>
#include <map>

#include "dialog_helpers.h"
#include "printer_facts.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "ui/ui_common.h"
#include "cst/cst_control_table.h"
#include "cst/cst_stop_texts.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace sc = sheet_context;

namespace {

constexpr UINT kTipTimerMs = 100;
constexpr int kDoubleSidesCombo = 1286;
constexpr int kPerPageSettingCombo = 1610;
constexpr int kEntryPaperSettingKind = 10;
constexpr int kEntryPaperCombos[] = {3014, 3017, 3020, 3023, 3026, 3029};

ComboDropState g_drop{nullptr, 0, nullptr, nullptr, -1, 0, nullptr, -1};

constexpr PrintSideRow kPrintSides[] = {
    {"Simplex", 1, 1}, {"Duplex", 2, 2}, {"Booklet", 3, 3}, {"Booklet_Noreduction", 4, 4}, {"", 0, 0},
};

bool IsComboBox(HWND window)
{
    WCHAR name[256] = {};
    GetClassNameW(window, name, 256);
    return wstr::EqualI(wstr::View(name), u"COMBOBOX");
}

// Platform NT with a major version of `atMost` or less.
bool IsOldNt(DWORD atMost)
{
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version)) return false;
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion <= atMost;
}

bool IsNt5OrLater()
{
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version)) return false;
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion > 4;
}

// Sum of the item heights from `first` up to, not including, `last`.
int ItemHeights(HWND combo, int first, int last)
{
    int sum = 0;
    for (int i = first; i < last; ++i)
        sum += static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0));
    return sum;
}

void HideItemTip()
{
    if (g_drop.itemTip) DestroyWindow(g_drop.itemTip);
    g_drop.itemTip = nullptr;
}

void StopTipTimer()
{
    if (g_drop.timer) KillTimer(g_drop.timerWindow, g_drop.timer);
    g_drop.timer = 0;
    g_drop.timerWindow = nullptr;
}

TTTOOLINFOW ToolOf(HWND window, LPWSTR text)
{
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = window;
    tool.uId = 0;
    tool.lpszText = text;
    return tool;
}

void TrackTool(HWND tip, HWND window, BOOL on)
{
    TTTOOLINFOW tool = ToolOf(window, nullptr);
    SendMessageW(tip, TTM_TRACKACTIVATE, on, reinterpret_cast<LPARAM>(&tool));
}

HWND CreateTip(HWND owner, HINSTANCE instance)
{
    return CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, instance, nullptr);
}

void BreakLines(WCHAR* text)
{
    for (WCHAR* p = text; p && p[0] && p[1]; ++p)
        if (p[0] == u'\\' && p[1] == u'n') {
            p[0] = u' ';
            p[1] = u'\n';
        }
}

}  // namespace

const PrintSideRow* Ui_PrintSideTable() { return kPrintSides; }
const ComboDropState& Ui_ComboDropState() { return g_drop; }

namespace {
EntryPaperTipHook g_entryPaperTip = nullptr;
}  // namespace

int& Ui_PerPageSettingKind()
{
    static int kind = 0;
    return kind;
}

void Ui_SetEntryPaperTipHook(EntryPaperTipHook hook) { g_entryPaperTip = hook; }
void Ui_ResetComboDropState()
{
    HideItemTip();
    StopTipTimer();
    g_drop = {nullptr, 0, nullptr, nullptr, -1, 0, nullptr, -1};
}

LRESULT Ui_DlgCommonProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        HWND first = GetWindow(dialog, GW_CHILD);
        for (HWND child = first; child;) {
            if (IsComboBox(child) && (GetWindowLongW(child, GWL_STYLE) & 3))
                SendMessageW(child, CB_SETEXTENDEDUI, TRUE, 0);
            child = GetWindow(child, GW_HWNDNEXT);
            if (child == first) break;
        }
        return 0;
    }
    if (message != WM_COMMAND) return 0;
    // A command of another window's control (My Tab hands its panel's commands to the page as
    // well) is that window's: its own procedure brings it here with the window it belongs to.
    if (HWND control = reinterpret_cast<HWND>(lParam); control && GetParent(control) != dialog) return 0;
    const int id = LOWORD(wParam);
    switch (HIWORD(wParam)) {
    case CBN_SELCHANGE: Ui_FollowComboSelection(dialog, id); break;
    case CBN_DROPDOWN:
        StopTipTimer();
        g_drop.droppedCombo = GetDlgItem(dialog, id);
        // The timer is known by the id it was set with: setting it again on the same window (a
        // notice that reaches this handler twice) answers no id of its own.
        if (SetTimer(dialog, static_cast<UINT_PTR>(id), kTipTimerMs, Ui_ComboTipTimerProc)) {
            g_drop.timer = static_cast<UINT_PTR>(id);
            g_drop.timerWindow = dialog;
        }
        break;
    case CBN_CLOSEUP:
        g_drop.droppedCombo = nullptr;
        HideItemTip();
        StopTipTimer();
        break;
    default: break;
    }
    Ui_KeepComboSelection(dialog, wParam, lParam);
    return 0;
}

void Ui_KeepComboSelection(HWND dialog, WPARAM wParam, LPARAM lParam)
{
    HWND control = reinterpret_cast<HWND>(lParam);
    if (control && IsComboBox(control)) {
        if (!SendMessageW(control, CB_GETEXTENDEDUI, 0, 0)) return;
        switch (HIWORD(wParam)) {
        case CBN_DROPDOWN:
            g_drop.savedSelection = static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0));
            g_drop.openComboId = LOWORD(wParam);
            g_drop.openCombo = control;
            break;
        case CBN_SELENDCANCEL:
            // Posted: the list sets its own selection after this notification.
            if (g_drop.savedSelection >= 0)
                PostMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(g_drop.savedSelection), 0);
            g_drop.savedSelection = -1;
            break;
        case CBN_SELENDOK: g_drop.savedSelection = -1; break;
        case CBN_CLOSEUP:
            g_drop.openComboId = 0;
            g_drop.openCombo = nullptr;
            break;
        default: break;
        }
        return;
    }
    // A menu, an accelerator or another control interrupted the open list.
    if (g_drop.openComboId == 0 || g_drop.openComboId == LOWORD(wParam) || g_drop.savedSelection == -1) return;
    const int saved = g_drop.savedSelection;
    HWND combo = g_drop.openCombo ? g_drop.openCombo : GetDlgItem(dialog, g_drop.openComboId);
    g_drop.openComboId = 0;
    g_drop.openCombo = nullptr;
    g_drop.savedSelection = -1;
    if (IsOldNt(4)) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(saved), 0);
}

void Ui_FollowComboSelection(HWND dialog, int id)
{
    HWND combo = GetDlgItem(dialog, id);
    if (!combo || !SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) || IsNt5OrLater()) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    const int selection = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    const int top = static_cast<int>(SendMessageW(combo, CB_GETTOPINDEX, 0, 0));
    if (top < 0) return;
    const int sum = ItemHeights(combo, top, selection);
    LONG base = 0;
    if (HWND list = FindWindowW(u"ComboLBox", nullptr)) {
        RECT box{};
        GetWindowRect(list, &box);
        if (cursor.x < box.left || cursor.x > box.right || cursor.y < box.top || cursor.y > box.bottom) return;
        base = box.top;
    } else {
        RECT box{};
        GetWindowRect(combo, &box);
        base = box.bottom;
    }
    const int height = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(selection), 0));
    SetCursorPos(cursor.x, base + sum + height / 4);
}

void Ui_ComboTipTimerProc(HWND dialog, UINT, UINT_PTR, DWORD)
{
    HWND combo = g_drop.droppedCombo;
    if (!combo) return;
    const int highlighted = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    bool moved = highlighted != g_drop.lastHighlighted;
    g_drop.lastHighlighted = highlighted;
    if (highlighted < 0) return HideItemTip();

    const int id = GetDlgCtrlID(combo);
    // The item's option id: the data of most combos is the option's record, of a few the id.
    const LRESULT itemData = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(highlighted), 0);
    const LONG data = static_cast<LONG>(itemData);
    LONG value = data;
    Cst_ItemDataId(itemData, &value);
    if (id == kDoubleSidesCombo) {
        value = -1;
        for (const PrintSideRow* row = kPrintSides; row->key[0]; ++row)
            if (row->code == data) {
                value = row->value;
                break;
            }
    }
    WCHAR* text = nullptr;
    for (ComboItemTip* tip = Ui_ComboItemTips(); tip; tip = tip->next)
        if (tip->controlId == id && tip->itemValue == value) {
            text = tip->text;
            BreakLines(text);
            break;
        }

    WCHAR paperTip[256];
    bool entryPaper = id == kPerPageSettingCombo;
    for (int paperCombo : kEntryPaperCombos) entryPaper = entryPaper || id == paperCombo;
    if (entryPaper) {
        if (id == kPerPageSettingCombo && Ui_PerPageSettingKind() != kEntryPaperSettingKind) return HideItemTip();
        if (highlighted < static_cast<int>(SendMessageW(combo, CB_GETTOPINDEX, 0, 0))) return HideItemTip();
        std::memset(paperTip, 0, sizeof paperTip);
        text = g_entryPaperTip && g_entryPaperTip(dialog, id, highlighted, paperTip, 256) ? paperTip : nullptr;
    }
    if (!text || !text[0]) return HideItemTip();

    LONG x = 0, y = 0;
    if (HWND list = FindWindowW(u"ComboLBox", nullptr)) {
        RECT box{};
        GetWindowRect(list, &box);
        x = box.right;
        y = box.top;
    } else {
        RECT box{};
        GetWindowRect(combo, &box);
        x = box.right;
        y = box.bottom;
    }
    y += ItemHeights(combo, static_cast<int>(SendMessageW(combo, CB_GETTOPINDEX, 0, 0)), highlighted);

    if (!g_drop.itemTip) {
        InitCommonControls();
        g_drop.itemTip = CreateTip(dialog, Ui_OwnModule());
        if (!g_drop.itemTip) return;  // tried again at the next tick
        SendMessageW(g_drop.itemTip, TTM_SETMAXTIPWIDTH, 0, 1024);
        TTTOOLINFOW tool = ToolOf(dialog, text);
        SendMessageW(g_drop.itemTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        TrackTool(g_drop.itemTip, dialog, FALSE);
        moved = false;
    }
    if (moved) {
        TrackTool(g_drop.itemTip, dialog, FALSE);
        TTTOOLINFOW tool = ToolOf(dialog, text);
        SendMessageW(g_drop.itemTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    SendMessageW(g_drop.itemTip, TTM_TRACKPOSITION, 0, MAKELPARAM(x, y));
    TrackTool(g_drop.itemTip, dialog, TRUE);
}

// ---- The fit tip ----

namespace {

ComboSubclassEntry* Table(const PageContext* context)
{
    return Ui_WorkAreaField<ComboSubclassEntry*>(context, sc::kWorkAreaComboSubclassTable);
}

// The procedure each combo had when this one was put over it, kept until the combo gets it back
// or is destroyed: a table that ended while another procedure lay over this one no longer
// tells it, and the combo's messages still go through whatever lies beneath.
std::map<HWND, WNDPROC>& ProceduresBeneath()
{
    static std::map<HWND, WNDPROC> procedures;
    return procedures;
}

// The procedure a subclassed combo hands its messages to: its table entry's; where no entry holds
// it any more (its table ended while another procedure lay over this one), the one it had before;
// failing both, the combo box's own.
WNDPROC PreviousProcedure(const PageContext* context, HWND combo)
{
    const ComboSubclassEntry* table = Mdl_GetPageWorkArea(context) ? Table(context) : nullptr;
    for (const ComboSubclassEntry* entry = table; entry && entry->controlId != -1; ++entry)
        if (entry->previous && entry->combo == combo) return entry->previous;
    if (auto beneath = ProceduresBeneath().find(combo); beneath != ProceduresBeneath().end()) return beneath->second;
    WCHAR name[64] = {};
    WNDCLASSEXW own{};
    own.cbSize = sizeof own;
    if (GetClassNameW(combo, name, 64) && GetClassInfoExW(nullptr, name, &own) && own.lpfnWndProc &&
        own.lpfnWndProc != &Ui_ComboSubclassProc)
        return own.lpfnWndProc;
    return nullptr;
}

}  // namespace

BOOL Ui_BeginComboSubclass(const PageContext* context, HWND dialog, int count)
{
    if (!Mdl_GetPageWorkArea(context) || count < 0) return FALSE;
    // An earlier table is ended even when none of its combos were found (a copy on My Tab may lack
    // them): its count is then 0 but the table is still the sheet's to free.
    if (Ui_WorkAreaField<LONG>(context, sc::kWorkAreaComboSubclassCount) > 0 || Table(context))
        Ui_EndComboSubclass(context, dialog);
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaComboSubclassCount, 0);
    auto* table = static_cast<ComboSubclassEntry*>(
        GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, (static_cast<size_t>(count) + 1) * sizeof(ComboSubclassEntry)));
    Ui_SetWorkAreaField(context, sc::kWorkAreaComboSubclassTable, table);
    if (!table) return FALSE;
    table[count].controlId = -1;
    return TRUE;
}

BOOL Ui_SubclassCombo(const PageContext* context, HWND dialog, int controlId)
{
    ComboSubclassEntry* table = Table(context);
    if (!table) return FALSE;
    const LONG count = Ui_WorkAreaField<LONG>(context, sc::kWorkAreaComboSubclassCount);
    ComboSubclassEntry& entry = table[count];
    HWND combo = GetDlgItem(dialog, controlId);
    if (entry.controlId == -1 || !combo) return FALSE;
    entry.controlId = controlId;
    entry.combo = combo;
    // A combo subclassed twice keeps the entry that holds its own procedure; this one records none.
    entry.previous = Ui_SubclassWindow(combo, &Ui_ComboSubclassProc);
    if (entry.previous) ProceduresBeneath().insert_or_assign(combo, entry.previous);
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaComboSubclassCount, count + 1);
    return TRUE;
}

void Ui_EndComboSubclass(const PageContext* context, HWND /*dialog*/)
{
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaComboSubclassCount, 0);
    Ui_DestroyComboTip(context);
    ComboSubclassEntry* table = Table(context);
    if (!table) return;
    // Each combo gets its procedure back on the window that was subclassed, whichever dialog ends
    // the table (a dialog opened over a page ends the page's table when it begins its own). Where
    // another procedure was put over this one, it cannot be taken out from under it: the combo
    // then keeps this procedure, which hands its messages on to the combo's own.
    const auto own = reinterpret_cast<LONG_PTR>(&Ui_ComboSubclassProc);
    for (ComboSubclassEntry* entry = table; entry->controlId != -1; ++entry) {
        if (!entry->previous || !IsWindow(entry->combo)) continue;
        if (GetWindowLongPtrW(entry->combo, GWLP_WNDPROC) != own) continue;
        SetWindowLongPtrW(entry->combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(entry->previous));
        ProceduresBeneath().erase(entry->combo);
    }
    GlobalFree(table);
    Ui_SetWorkAreaField<ComboSubclassEntry*>(context, sc::kWorkAreaComboSubclassTable, nullptr);
}

void Ui_DestroyComboTip(const PageContext* context)
{
    HWND tip = Ui_WorkAreaField<HWND>(context, sc::kWorkAreaComboFitTip);
    if (tip) DestroyWindow(tip);
    Ui_SetWorkAreaField<HWND>(context, sc::kWorkAreaComboFitTip, nullptr);
}

LRESULT CALLBACK Ui_ComboSubclassProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND parent = GetParent(combo);
    const PageContext* context = reinterpret_cast<const PageContext*>(GetWindowLongPtrW(parent, DWLP_USER));
    if (message == WM_CTLCOLORLISTBOX && Mdl_GetPageWorkArea(context)) {
        HWND tip = Ui_WorkAreaField<HWND>(context, sc::kWorkAreaComboFitTip);
        if (!tip) {
            tip = CreateTip(combo, nullptr);
            Ui_SetWorkAreaField(context, sc::kWorkAreaComboFitTip, tip);
            TTTOOLINFOW tool = ToolOf(combo, nullptr);
            if (tip) SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
        if (tip) Ui_ShowComboItemFitTip(combo, reinterpret_cast<HWND>(lParam), tip);
    }
    const WNDPROC previous = PreviousProcedure(context, combo);
    // A destroyed combo's handle may come back for another window.
    if (message == WM_NCDESTROY) ProceduresBeneath().erase(combo);
    return previous ? CallWindowProcW(previous, combo, message, wParam, lParam) : 0;
}

void Ui_ShowComboItemFitTip(HWND combo, HWND list, HWND tip)
{
    const int height = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    const int top = static_cast<int>(SendMessageW(combo, CB_GETTOPINDEX, 0, 0));
    const int selection = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    RECT listBox{}, comboBox{};
    GetWindowRect(list, &listBox);
    GetWindowRect(combo, &comboBox);
    const LONG x = comboBox.right;
    if (listBox.bottom > comboBox.bottom || listBox.top < comboBox.top) {
        const LONG y = listBox.top + height * (selection - top);
        if (y >= 0 && y >= listBox.top && y <= listBox.bottom - height) {
            TrackTool(tip, combo, FALSE);
            WCHAR text[256] = {};
            if (selection >= 0 && SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(selection), 0) < 256)
                SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(selection), reinterpret_cast<LPARAM>(text));
            if (Ui_ComboItemTextFits(combo, list, text)) return;
            SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(x, y));
            TTTOOLINFOW tool = ToolOf(combo, text);
            SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
            TrackTool(tip, combo, TRUE);
            return;
        }
    }
    TrackTool(tip, combo, FALSE);
}

BOOL Ui_ComboItemTextFits(HWND combo, HWND list, LPCWSTR text)
{
    HWND parent = GetParent(combo);
    const int id = GetDlgCtrlID(combo);
    if (!parent || !text || !text[0] || !id || !IsWindowVisible(GetDlgItem(parent, id))) return TRUE;
    int extra = 0;
    switch (id) {
    case 1053:
    case 1138:
    case 1286: extra = LOWORD(GetDialogBaseUnits()) + 32; break;
    case 1144:
    case 1179: extra = 20; break;
    case 1350: extra = 0; break;
    default: return TRUE;
    }
    const int scroll = (GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) ? 23 : 23 - GetSystemMetrics(SM_CXVSCROLL);
    HDC dc = GetDC(parent);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(combo, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE size{};
    GetTextExtentPoint32W(dc, text, static_cast<int>(wstr::Length(text)), &size);
    if (old) SelectObject(dc, old);
    ReleaseDC(parent, dc);
    RECT box{};
    GetWindowRect(list, &box);
    const int available = (box.right - box.left) - scroll - extra;
    int limit = static_cast<int>(available * 0.95);
    if (available - limit < 4) limit = available - 4;
    return size.cx <= limit;
}
