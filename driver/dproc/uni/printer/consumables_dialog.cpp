// The consumables dialog.
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_sheet_queries.h"
#include "printer/printer_dialogs.h"
#include "printer_facts.h"
#include "proc/proc_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "text_format.h"
#include "ui/ui_common.h"
#include "ui/ui_modal.h"
#include "win/commctrl.h"
#include "win/wstr.h"

namespace {

constexpr int kSlotDlgProc = 13;
using DeviceDlgProc = LRESULT (*)(int pageKey, HWND, UINT, WPARAM, LPARAM, int* handled);
constexpr int kRows = 12, kRefresh = 1782, kOrder = 1783;
constexpr int32_t kNotAsked = 3;  // a consumable's kind when the model does not report it
constexpr DWORD kHelpContext = 15200;
// "MessageStr": the caption of warnings, and the web shop that could not be opened (its address
// follows).
constexpr int kWarningCaption = 7, kMsgWebShopNotOpened = 411;
// Opened when the description data names no web shop.
constexpr char kDefaultWebShop[] = "https://www.varden-tessora.example/consumables/";

#pragma pack(push, 1)
struct ConsumableRequestItem {
    char name[32];
    int32_t kind;  // 0 not read, 1 percent, 2 state, 3 not asked on this model
    int32_t value;
    COLORREF colour;
};
struct ConsumableTableRow {
    char name[32];
    int32_t kind;
    int32_t subItem;  // shown indented under its group
    int32_t stateFlag;
    char suffix[32];
    COLORREF colour;
};
#pragma pack(pop)
static_assert(sizeof(ConsumableRequestItem) == 44);

using IsModelOkCall = BOOL (*)(const void*);
using MrkSupRequestCall = BOOL (*)(LPCSTR, int, ConsumableRequestItem*);
using ItemListCall = const ConsumableTableRow* (*)();

template <typename Function>
Function Bound(const char* name)
{
    for (int i = 0; i < kDeviceSlotCount; ++i)
        if (std::strcmp(Mdl_DeviceSlotName(i), name) == 0) return reinterpret_cast<Function>(Mdl_DeviceSlot(i));
    return nullptr;
}

int Label(int row) { return 1780 + 4 * row; }
int Status(int row) { return 1781 + 4 * row; }
int Bar(int row) { return 1782 + 4 * row; }
int Percent(int row) { return 1783 + 4 * row; }

void Show(HWND dialog, int id, bool shown) { ShowWindow(GetDlgItem(dialog, id), shown ? SW_SHOW : SW_HIDE); }

// The text of a row of the dialog's table by its key (empty when missing).
std::u16string TableText(const char* key)
{
    const DlgDispStringRow* table = Ui_DlgTextTable("Dlg_Consumables");
    for (int r = 0; table && table[r].ids[0] != 0; ++r)
        if (std::strncmp(table[r].key, key, sizeof table[r].key) == 0) {
            WCHAR text[48];
            std::memcpy(text, table[r].text, sizeof text);
            text[47] = 0;
            return std::u16string(wstr::View(text));
        }
    return {};
}

// Indents the labels of the consumables QELMAR_D lists as parts of a group, and hides the rows it
// lists as not asked on this model: they stay away whether the printer answers or not.
void ArrangeRows(HWND dialog)
{
    const auto list = Bound<ItemListCall>("GET_MrkSupItemList");
    const ConsumableTableRow* rows = list ? list() : nullptr;
    for (int i = 0; rows && rows[i].kind != 999 && rows[i].name[0] && i < 64; ++i) {
        for (int k = 1; k <= kRows; ++k) {
            char name[16];
            std::snprintf(name, sizeof name, "Consumable%d", k);
            if (std::strncmp(rows[i].name, name, sizeof rows[i].name) != 0) continue;
            if (rows[i].kind == kNotAsked) Show(dialog, Label(k), false);
            const std::u16string text = TableText(name);
            if (rows[i].subItem && !text.empty()) SetDlgItemTextW(dialog, Label(k), (u"    " + text).c_str());
        }
    }
}

// A row's name as the dialog shows it: a row listed as part of a group carries the group's
// label after its own ("Cyan (Toner)"), the group being the nearest row above it that is none.
std::u16string SupplyName(int row)
{
    const auto list = Bound<ItemListCall>("GET_MrkSupItemList");
    const ConsumableTableRow* rows = list ? list() : nullptr;
    char name[16];
    std::snprintf(name, sizeof name, "Consumable%d", row);
    std::u16string group, own = TableText(name);
    for (int i = 0; rows && rows[i].kind != 999 && rows[i].name[0] && i < 64; ++i) {
        const std::string key(rows[i].name, strnlen(rows[i].name, sizeof rows[i].name));
        if (key == name) return rows[i].subItem && !group.empty() ? own + u" (" + group + u")" : own;
        if (!rows[i].subItem) group = TableText(key.c_str());
    }
    return own;
}

// The replace lines of each open dialog, as its last answer from the printer gave them.
std::mutex& ReplaceLock()
{
    static std::mutex lock;
    return lock;
}
std::map<HWND, std::vector<std::u16string>>& ReplaceLines()
{
    static std::map<HWND, std::vector<std::u16string>> lines;
    return lines;
}

// The hint line of each supply that needs replacing: a toner at 0 percent or reported empty, a
// waste box reported full; the data's texts take the row's name. Texts the data lacks say nothing.
// The hint area shows them (Cst_DispHint).
void KeepReplaceHints(HWND dialog, const ConsumableRequestItem* items)
{
    constexpr int kEmptyHint = 160, kFullHint = 161;
    constexpr int32_t kStateEmpty = 1, kStateFull = 4;
    std::vector<std::u16string> lines;
    for (int k = 1; k <= kRows; ++k) {
        const ConsumableRequestItem& item = items[k - 1];
        const bool empty = (item.kind == 1 && item.value == 0) || (item.kind == 2 && item.value == kStateEmpty);
        const bool full = item.kind == 2 && item.value == kStateFull;
        if (!empty && !full) continue;
        WCHAR format[kMessageChars] = {};
        if (!Ui_GetMessageText(MessageTable::Hint, empty ? kEmptyHint : kFullHint, format, kMessageChars)) continue;
        const std::u16string name = SupplyName(k);
        WCHAR line[kMessageChars] = {};
        Txt_Format(line, kMessageChars, format, {TextFormatArg::Text(name.c_str())});
        lines.push_back(line);
    }
    std::lock_guard<std::mutex> hold(ReplaceLock());
    std::erase_if(ReplaceLines(), [](const auto& kept) { return !IsWindow(kept.first); });
    ReplaceLines()[dialog] = std::move(lines);
}

bool OfferToHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto hook = reinterpret_cast<DeviceDlgProc>(Mdl_DeviceSlot(kSlotDlgProc));
    if (!hook) return false;
    int handled = 0;
    *result = hook(kConsumablesDialog, dialog, message, wParam, lParam, &handled);
    return handled != 0;
}

// The hint area: it says the levels could not be read while no row shows one, else which supplies
// need replacing.
void ShowHint(HWND dialog, PageContext* context) { Cst_DispHint(dialog, context, kConsumablesDialog, FALSE); }

void Init(HWND dialog, PageContext* context)
{
    Ui_ShowDialogTexts(dialog, "Dlg_Consumables");
    ArrangeRows(dialog);
    // Until the device answers, each row shows its label only.
    for (int k = 1; k <= kRows; ++k)
        for (int id : {Status(k), Bar(k), Percent(k)}) Show(dialog, id, false);
    Prn_RefreshConsumables(dialog, context);
    DoConstraints(0, dialog, nullptr, 0, -1);
    ShowHint(dialog, context);
    if (!Ui_TextSettings().webShopSwitch) {
        SetWindowPos(GetDlgItem(dialog, kOrder), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
        EnableWindow(GetDlgItem(dialog, kOrder), FALSE);
    }
}

// Opens the web shop; an address the shell cannot open is told with the address, for the person
// to open it otherwise.
void Order(HWND dialog)
{
    const char* address = Ui_TextSettings().webShopAddress[0] ? Ui_TextSettings().webShopAddress : kDefaultWebShop;
    WCHAR url[260];
    if (Prn_WebShopUrl(address, url) && Mdl_ShellOpen(dialog, url)) return;
    const std::u16string shown = wstr::FromAscii(address);
    Ui_MsgBoxStr(dialog, kWarningCaption, kMsgWebShopNotOpened, 0, MB_OK | MB_ICONWARNING, shown.c_str(), nullptr);
}

}  // namespace

BOOL Prn_WebShopUrl(const char* address, WCHAR out[260])
{
    out[0] = 0;
    if (!address) return FALSE;
    const std::string text(address, strnlen(address, 255));
    const auto startsWithI = [&text](const char* prefix) {
        const size_t n = std::strlen(prefix);
        if (text.size() <= n) return false;
        for (size_t i = 0; i < n; ++i)
            if (wstr::LowerAscii(text[i]) != prefix[i]) return false;
        return true;
    };
    if (!startsWithI("http://") && !startsWithI("https://")) return FALSE;
    // One argument to the shell: no blanks, quotes or control characters.
    for (unsigned char c : text)
        if (c <= ' ' || c == '"' || c >= 0x7F) return FALSE;
    return MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, out, 260) > 0 ? TRUE : FALSE;
}

BOOL Prn_RefreshConsumables(HWND dialog, PageContext* context)
{
    char address[64] = {};
    if (const BYTE* area = Mdl_GetPageWorkArea(context))
        std::memcpy(address, area + sheet_context::kWorkAreaDeviceAddress, 63);
    if (!address[0]) {
        // No address, or one that names no host: nothing can be asked, and the person is told so
        // as Get Device Information tells it.
        Ui_MsgBoxNoAnswer(dialog, address);
        return FALSE;
    }
    // The printer is asked on this thread, which waits for its answers (or their time-outs).
    WaitCursor cursor;
    Ui_InitWaitCursor(&cursor);
    cursor.Show();
    const auto modelOk = Bound<IsModelOkCall>("MIB_IsModelOK");
    if (!modelOk || !modelOk(address)) {
        cursor.Hide();
        WCHAR printer[MAX_PATH] = {};
        Mdl_GetPrinterName(Mdl_GetPrinterHandle(context), printer, MAX_PATH);
        MessageBoxW(dialog, u"Printer is not support.", printer, MB_OK | MB_ICONWARNING);
        return TRUE;
    }
    ConsumableRequestItem items[kRows] = {};
    for (int k = 0; k < kRows; ++k) std::snprintf(items[k].name, sizeof items[k].name, "Consumable%d", k + 1);
    const auto request = Bound<MrkSupRequestCall>("MIB_MrkSupRequest");
    if (!request) return FALSE;
    const BOOL answered = request(address, kRows, items);
    cursor.Hide();
    if (!answered) {
        // A printer that could not be asked (silent, unreachable, refusing) is named as Get Device
        // Information names it; the rows keep what they show.
        Ui_MsgBoxNoAnswer(dialog, address);
        return FALSE;
    }
    static constexpr const char* kStates[] = {"",           "ConsumEmpty", "ConsumNearEmpty", "ConsumNearFull",
                                              "ConsumFull", "ConsumReady", "ConsumUnknown",   "ConsumSomeRemaining"};
    // A device that no longer answers still gives a successful request, with every row it asks
    // not read: that answer says nothing about the levels, so the rows keep what they show.
    bool anyRead = false;
    for (const ConsumableRequestItem& item : items) anyRead = anyRead || item.kind == 1 || item.kind == 2;
    for (int k = 1; k <= kRows; ++k) {
        const ConsumableRequestItem& item = items[k - 1];
        if (item.kind == 0 && !anyRead) continue;
        switch (item.kind) {
        case 1: {
            Show(dialog, Status(k), false);
            Show(dialog, Bar(k), true);
            Show(dialog, Percent(k), true);
            const int level = item.value < 0 ? 0 : (item.value > 100 ? 100 : item.value);
            SendDlgItemMessageW(dialog, Bar(k), PBM_SETRANGE, 0, MAKELPARAM(0, 100));
            SendDlgItemMessageW(dialog, Bar(k), PBM_SETBARCOLOR, 0, static_cast<LPARAM>(item.colour));
            SendDlgItemMessageW(dialog, Bar(k), PBM_SETPOS, static_cast<WPARAM>(level), 0);
            WCHAR text[16];
            Txt_Format(text, 16, u"%d%%", {TextFormatArg::Number(item.value)});
            SetDlgItemTextW(dialog, Percent(k), text);
            break;
        }
        case 2: {
            const std::u16string state =
                item.value >= 1 && item.value < std::ssize(kStates) ? TableText(kStates[item.value]) : std::u16string();
            SetDlgItemTextW(dialog, Status(k), state.c_str());
            Show(dialog, Status(k), true);
            Show(dialog, Bar(k), false);
            Show(dialog, Percent(k), false);
            break;
        }
        case 0:
        case kNotAsked:
            for (int id : {Status(k), Bar(k), Percent(k)}) Show(dialog, id, false);
            Show(dialog, Label(k), item.kind == 0);
            break;
        default: break;
        }
    }
    KeepReplaceHints(dialog, items);
    return TRUE;
}

std::vector<std::u16string> Prn_ConsumablesReplaceLines(HWND dialog)
{
    std::lock_guard<std::mutex> hold(ReplaceLock());
    auto found = ReplaceLines().find(dialog);
    return found == ReplaceLines().end() ? std::vector<std::u16string>() : found->second;
}

BOOL Prn_ConsumablesShown(HWND dialog)
{
    // The rows' own state: the dialog may not be shown yet (its start asks the printer first).
    const auto shown = [dialog](int id) {
        return (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
    };
    for (int k = 1; k <= kRows; ++k)
        if (shown(Status(k)) || shown(Bar(k))) return TRUE;
    return FALSE;
}

INT_PTR CALLBACK Prn_ConsumablesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (OfferToHook(dialog, message, wParam, lParam, &hooked)) return hooked;
    PageContext* context =
        message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : Mdl_GetPageContext(dialog);
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        Init(dialog, context);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case kRefresh:
            Prn_RefreshConsumables(dialog, context);
            ShowHint(dialog, context);
            return TRUE;
        case kOrder: Order(dialog); return TRUE;
        default: return FALSE;
        }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item->CtlID != 1015) return FALSE;
        Cst_DrawHintIcon(item);
        return TRUE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: Mdl_ShowHelp(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
    default: return FALSE;
    }
}
