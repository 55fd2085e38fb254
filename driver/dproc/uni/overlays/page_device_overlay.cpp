// The printer-stored overlays of a job: the device overlay dialog (template 3108) chooses the
// overlay of the front and of the back with colour, density and placement, and the pages; the
// device file list (template 3141) shows all hundred overlay numbers with what the device
// reported, sorts them by a column and remembers the order the user left them in.
#include <algorithm>
#include <cstring>
#include <string>

#include "cst/cst_control_table.h"
#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "devmode/devmode_ops.h"
#include "dialog_helpers.h"
#include "model/option_lists.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "overlays/stamp_overlay.h"
#include "printer_facts.h"
#include "proc/proc_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_rights.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "text_format.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_modal.h"
#include "win/advapi32.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/prsht.h"
#include "win/user32_paint.h"

namespace sc = sheet_context;
using stamp::DevOverlayRow;

namespace {

constexpr int kOverlayDialog = 3108, kFileListDialog = 3141;
constexpr int kOverlayCount = 100;
constexpr int kOrderBytes = kOverlayCount * 4;
constexpr BYTE kMinDensity = 20, kMaxDensity = 100;
constexpr int kWarningCaption = 7, kBothSidesOff = 296, kDensityRange = 96;

enum Control : int {
    kInfoGroup = 3109,
    kInfoList = 3110,
    kGetInfo = 3111,
    kFrontGroup = 3112,
    kBackGroup = 3113,
    kFrontPrint = 3114,
    kFrontNameLabel = 3115,
    kFrontName = 3116,
    kFrontFile = 3117,
    kFrontColorLabel = 3118,
    kFrontColor = 3119,
    kFrontDensityLabel = 3120,
    kFrontDensity = 3121,
    kFrontUpDown = 3122,
    kFrontRange = 3123,
    kFrontPlacementLabel = 3124,
    kFrontPlacement = 3125,
    kBackPrint = 3126,
    kBackNameLabel = 3127,
    kBackName = 3128,
    kBackFile = 3129,
    kBackColorLabel = 3130,
    kBackColor = 3131,
    kBackDensityLabel = 3132,
    kBackDensity = 3133,
    kBackUpDown = 3134,
    kBackRange = 3135,
    kBackPlacementLabel = 3136,
    kBackPlacement = 3137,
    kSameAsFront = 3138,
    kPagesLabel = 3139,
    kPages = 3140,
    kDefault = 1032,
    kHelpButton = 9,
    kListLabel = 3142,
    kFileList = 3143,
};

// clang-format off
const DWORD kOverlayHelpIds[] = {
    3109, 13310, 3110, 13310, 3111, 13320, 3114, 13330, 3112, 13330, 3115, 13340, 3116, 13340, 3117, 13350,
    3118, 13360, 3119, 13360, 3120, 13370, 3121, 13370, 3122, 13370, 3123, 13370, 3124, 13380, 3125, 13380,
    3126, 13400, 3113, 13400, 3127, 13410, 3128, 13410, 3129, 13420, 3130, 13430, 3131, 13430, 3132, 13440,
    3133, 13440, 3134, 13440, 3135, 13440, 3136, 13450, 3137, 13450, 3138, 13460, 3139, 13470, 3140, 13470, 1032, 9510,
    0, 0,
};
// clang-format on
const DWORD kFileListHelpIds[] = {3142, 13490, 3143, 13490, 0, 0};

// Null until WM_INITDIALOG kept it (controls notify while the dialog is being made).
PageContext* ContextOf(HWND dialog) { return reinterpret_cast<PageContext*>(GetWindowLongPtrW(dialog, DWLP_USER)); }
LONG Handover(const PageContext* c) { return Ui_WorkAreaField<LONG>(c, sc::kWorkAreaDevOverlayHandover); }
void SetHandover(const PageContext* c, LONG number) { Ui_SetWorkAreaField(c, sc::kWorkAreaDevOverlayHandover, number); }

std::u16string OverlayText(const char* key)
{
    WCHAR text[stamp::kDevOverlayTextChars];
    stamp::DevOverlayText(key, text);
    return text;
}

// The per-user key of the printer's stored display order.
std::u16string OrderKeyPath(const PageContext* context)
{
    const HANDLE printer = Mdl_GetPrinterHandle(context);
    WCHAR printerName[MAX_PATH] = {}, driverName[MAX_PATH] = {};
    Mdl_GetPrinterName(printer, printerName, MAX_PATH);
    Mdl_GetPrinterDriverName(printer, driverName, nullptr);
    const WCHAR* name = printerName;
    while (*name == u'\\') ++name;
    return std::u16string(u"Software\\") + Ui_TextSettings().vendorWord + u"\\" + driverName + u"\\" + name +
           u"\\DevOvlDevFile\\";
}

void DefaultOrder(int order[kOverlayCount])
{
    for (int i = 0; i < kOverlayCount; ++i) order[i] = i + 1;
}

// ---- The device overlay dialog (3108) ----

HWND g_tooltip = nullptr;

OptionListItem* Table(const char* feature)
{
    void* list = Mdl_FindFeatureList(feature);
    if (!list) list = Mdl_FindOutsideList(feature);
    return list && Mdl_ListRecordSize(list) == static_cast<int>(sizeof(OptionListItem))
               ? static_cast<OptionListItem*>(list)
               : nullptr;
}

struct ComboDef {
    int id;
    const char* feature;
};
constexpr ComboDef kCombos[] = {
    {kFrontName, "DevOvlSurfaceSelName"},
    {kFrontColor, "DevOvlSurfaceSelColor"},
    {kFrontPlacement, "DevOvlSurfaceSelPlacement"},
    {kBackName, "DevOvlBackSelName"},
    {kBackColor, "DevOvlBackSelColor"},
    {kBackPlacement, "DevOvlBackSelPlacement"},
    {kPages, "DevOvlPages"},
};

BYTE* FieldOf(OEMDEV& s, int comboId)
{
    DeviceOverlayInfo& d = s.DevOvlInfo;
    switch (comboId) {
    case kFrontName: return &d.DevOvlSurface.nDevOvlNo;
    case kFrontColor: return &d.DevOvlSurface.nDevOvlColor;
    case kFrontPlacement: return &d.DevOvlSurface.nDevOvlPlacement;
    case kBackName: return &d.DevOvlBack.nDevOvlNo;
    case kBackColor: return &d.DevOvlBack.nDevOvlColor;
    case kBackPlacement: return &d.DevOvlBack.nDevOvlPlacement;
    case kPages: return &d.nDevOvlPages;
    default: return nullptr;
    }
}

void SelectById(HWND dialog, int comboId, LONG value)
{
    HWND combo = GetDlgItem(dialog, comboId);
    const LRESULT count = combo ? SendMessageW(combo, CB_GETCOUNT, 0, 0) : 0;
    for (LRESULT i = 0; i < count; ++i) {
        const auto data = SendMessageW(combo, CB_GETITEMDATA, i, 0);
        if (data != CB_ERR && data && reinterpret_cast<const OptionListItem*>(data)->id == value) {
            SendMessageW(combo, CB_SETCURSEL, i, 0);
            return;
        }
    }
    if (combo) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

bool SelectedId(HWND dialog, int comboId, BYTE& value)
{
    HWND combo = GetDlgItem(dialog, comboId);
    const LRESULT at = combo ? SendMessageW(combo, CB_GETCURSEL, 0, 0) : CB_ERR;
    if (at < 0) return false;
    const auto data = SendMessageW(combo, CB_GETITEMDATA, at, 0);
    if (data == CB_ERR || !data) return false;
    value = static_cast<BYTE>(reinterpret_cast<const OptionListItem*>(data)->id);
    return true;
}

void FillNameCombo(HWND dialog, const PageContext* context, int comboId, const char* feature)
{
    HWND combo = GetDlgItem(dialog, comboId);
    OptionListItem* table = Table(feature);
    if (!combo || !table) return;
    int order[kOverlayCount];
    if (!Ovl_LoadDevFileOrder(context, order)) DefaultOrder(order);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    const DevOverlayRow* rows = stamp::DevOverlayRows(context);
    for (int number : order)
        for (OptionListItem* item = table; item->key[0]; ++item)
            if (item->id == number) {
                const WCHAR* text = rows ? rows[number - 1].name : item->name;
                const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
                if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, at, reinterpret_cast<LPARAM>(item));
                break;
            }
}

void FillCombo(HWND dialog, int comboId, const char* feature)
{
    HWND combo = GetDlgItem(dialog, comboId);
    OptionListItem* table = Table(feature);
    if (!combo || !table) return;
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (OptionListItem* item = table; item->key[0]; ++item) {
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item->name));
        if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, at, reinterpret_cast<LPARAM>(item));
    }
}

void SetListText(HWND dialog, int row, int column, const WCHAR* text)
{
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<WCHAR*>(text);
    SendDlgItemMessageW(dialog, kInfoList, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void ShowColumns(HWND dialog, const PageContext* context)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    const DevOverlayRow* rows = stamp::DevOverlayRows(context);
    if (!rows) return;
    const BYTE numbers[2] = {s->DevOvlInfo.DevOvlSurface.nDevOvlNo, s->DevOvlInfo.DevOvlBack.nDevOvlNo};
    for (int side = 0; side < 2; ++side) {
        if (numbers[side] < 1 || numbers[side] > kOverlayCount) continue;
        const DevOverlayRow& r = rows[numbers[side] - 1];
        const WCHAR* texts[] = {r.name, r.paper, r.orientation, r.color, r.resolution, r.date};
        for (int row = 0; row < 6; ++row) SetListText(dialog, row, side + 1, texts[row]);
    }
}

void ShowDensity(HWND dialog, int editId, BYTE value)
{
    WCHAR text[8];
    Txt_Format(text, 8, u"%d", {TextFormatArg::Number(value)});
    SetDlgItemTextW(dialog, editId, text);
}

void CopyFrontToBack(OEMDEV& s) { s.DevOvlInfo.DevOvlBack = s.DevOvlInfo.DevOvlSurface; }

void ShowBack(HWND dialog, const PageContext* context)
{
    const OEMDEV& s = *Mdl_GetOEMDev(context);
    for (int id : {kBackName, kBackColor, kBackPlacement}) SelectById(dialog, id, *FieldOf(const_cast<OEMDEV&>(s), id));
    ShowDensity(dialog, kBackDensity, s.DevOvlInfo.DevOvlBack.nDevOvlDensity);
    ShowColumns(dialog, context);
}

// ---- The information list (3110) ----

WNDPROC g_infoListProc = nullptr;

// The background below the header: the row labels on the button face, each side's column on the
// window colour while that side prints and on the button face while it does not, and the width
// right of the columns like the last one. Everything else is the list's own.
LRESULT CALLBACK InfoListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_ERASEBKGND || !wParam) return CallWindowProcW(g_infoListProc, list, message, wParam, lParam);
    HDC dc = reinterpret_cast<HDC>(wParam);
    HWND dialog = GetParent(list);
    RECT client{};
    GetClientRect(list, &client);
    LONG top = 0;
    if (HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
        header && IsWindowVisible(header)) {
        RECT box{};
        GetWindowRect(header, &box);
        top = box.bottom - box.top;
    }
    const bool prints[] = {IsDlgButtonChecked(dialog, kFrontPrint) == BST_CHECKED,
                           IsDlgButtonChecked(dialog, kBackPrint) == BST_CHECKED};
    LONG left = client.left;
    for (int column = 0; column < 3; ++column) {
        const LONG width = static_cast<LONG>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
        const RECT cell{left, top, column == 2 ? std::max(client.right, left + width) : left + width, client.bottom};
        const int colour = column > 0 && prints[column - 1] ? COLOR_WINDOW : COLOR_3DFACE;
        FillRect(dc, &cell, GetSysColorBrush(colour));
        left += width;
    }
    return 1;
}

// One row: its label and the two sides' texts in the window-text colour over the background,
// each clipped to its cell; a selected row is not marked.
void DrawInfoRow(const DRAWITEMSTRUCT* item)
{
    if (item->itemID == static_cast<UINT>(-1)) return;
    HWND list = item->hwndItem;
    HDC dc = item->hDC;
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    const int mode = SetBkMode(dc, TRANSPARENT);
    LONG left = item->rcItem.left;
    for (int column = 0; column < 3; ++column) {
        const LONG width = static_cast<LONG>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
        WCHAR text[stamp::kDevOverlayTextChars + 1] = {};
        LVITEMW cell{};
        cell.iSubItem = column;
        cell.pszText = text;
        cell.cchTextMax = stamp::kDevOverlayTextChars;
        SendMessageW(list, LVM_GETITEMTEXTW, item->itemID, reinterpret_cast<LPARAM>(&cell));
        RECT box{left + (column == 0 ? 1 : 3), item->rcItem.top + 2, left + width, item->rcItem.bottom};
        DrawTextW(dc, text, -1, &box, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        left += width;
    }
    SetBkMode(dc, mode);
}

void Allow(HWND dialog, int id, BOOL enable)
{
    Cst_EnableUnlessLocked(dialog, kOverlayDialog, id, Cst_ControlTable(), enable);
}

void UpdateControls(HWND dialog, const PageContext* context)
{
    const BOOL front = IsDlgButtonChecked(dialog, kFrontPrint) == BST_CHECKED;
    const BOOL back = IsDlgButtonChecked(dialog, kBackPrint) == BST_CHECKED;
    const BOOL same = IsDlgButtonChecked(dialog, kSameAsFront) == BST_CHECKED;
    for (int id : {kFrontNameLabel, kFrontName, kFrontFile, kFrontColorLabel, kFrontColor, kFrontDensityLabel,
                   kFrontDensity, kFrontUpDown, kFrontRange, kFrontPlacementLabel, kFrontPlacement})
        Allow(dialog, id, front);
    for (int id : {kBackNameLabel, kBackName, kBackFile, kBackColorLabel, kBackColor, kBackDensityLabel, kBackDensity,
                   kBackUpDown, kBackRange, kBackPlacementLabel, kBackPlacement})
        Allow(dialog, id, back && !same);
    Allow(dialog, kSameAsFront, back);
    Allow(dialog, kPagesLabel, front || back);
    Allow(dialog, kPages, front || back);
    // A side's column shows whether it prints.
    if (HWND list = GetDlgItem(dialog, kInfoList)) InvalidateRect(list, nullptr, TRUE);
    if (!Mdl_CanChangeDocSettings(context)) {
        for (int id = kInfoGroup; id <= kGetInfo; ++id)
            if (HWND c = GetDlgItem(dialog, id)) EnableWindow(c, FALSE);
        for (int id = kFrontPrint; id <= kPages; ++id)
            if (HWND c = GetDlgItem(dialog, id)) EnableWindow(c, FALSE);
        if (HWND c = GetDlgItem(dialog, kDefault)) EnableWindow(c, FALSE);
    }
    WCHAR printerName[MAX_PATH] = {};
    const HANDLE printer = Mdl_GetPrinterHandle(context);
    Mdl_GetPrinterName(printer, printerName, MAX_PATH);
    if (Mdl_IsMonoDriver(printer, printerName))
        for (int id : {kFrontColorLabel, kFrontColor, kBackColorLabel, kBackColor})
            if (HWND c = GetDlgItem(dialog, id)) EnableWindow(c, FALSE);
}

void CheckBoxChanged(HWND dialog, PageContext* context, int id)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    DeviceOverlayInfo& d = s.DevOvlInfo;
    BYTE& field = id == kFrontPrint  ? d.bDevOvlSurfacePrint
                  : id == kBackPrint ? d.bDevOvlBackPrint
                                     : d.bDevOvlSameSurface;
    const BYTE old = field;
    field = IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
    if (Cst_IsRefused(DoConstraints(0, dialog, g_tooltip, static_cast<WORD>(id), -1))) {
        field = old;
        CheckDlgButton(dialog, id, old ? BST_CHECKED : BST_UNCHECKED);
    }
    if (field != old) {
        if (id == kSameAsFront && field) {
            CopyFrontToBack(s);
            ShowBack(dialog, context);
        }
        SendMessageW(GetParent(dialog), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog), 0);
    }
    UpdateControls(dialog, context);
}

void ComboChanged(HWND dialog, PageContext* context, int id)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    BYTE* field = FieldOf(s, id);
    if (!field) return;
    const BYTE old = *field;
    BYTE value = old;
    if (!SelectedId(dialog, id, value)) return;
    *field = value;
    if (Cst_IsRefused(DoConstraints(0, dialog, g_tooltip, static_cast<WORD>(id), -1))) {
        *field = old;
        SelectById(dialog, id, old);
    }
    if (*field != old) {
        if ((id == kFrontName || id == kFrontColor || id == kFrontPlacement) && s.DevOvlInfo.bDevOvlSameSurface) {
            CopyFrontToBack(s);
            const int twin = id == kFrontName ? kBackName : id == kFrontColor ? kBackColor : kBackPlacement;
            SelectById(dialog, twin, *FieldOf(s, twin));
        }
        Es_MarkSettingsUntitled(dialog, &s);
        if (id == kFrontName || id == kBackName) ShowColumns(dialog, context);
    }
    UpdateControls(dialog, context);
}

// The number typed in a density edit; -1 when it is not one from 20 to 100.
int TypedDensity(HWND dialog, int editId)
{
    WCHAR text[65] = {};
    GetDlgItemTextW(dialog, editId, text, 65);
    if (!text[0]) return -1;
    int value = 0;
    for (const WCHAR* c = text; *c; ++c) {
        if (*c < u'0' || *c > u'9') return -1;
        value = value * 10 + (*c - u'0');
        if (value > 1000) return -1;
    }
    return value >= kMinDensity && value <= kMaxDensity ? value : -1;
}

void DensityChanged(HWND dialog, PageContext* context, int id)
{
    WCHAR text[65] = {};
    GetDlgItemTextW(dialog, id, text, 65);
    Ui_FilterNumericText(dialog, id, text, FALSE, FALSE);
    OEMDEV& s = *Mdl_GetOEMDev(context);
    if (id == kFrontDensity) {
        const int value = TypedDensity(dialog, id);
        if (value > 0) s.DevOvlInfo.DevOvlSurface.nDevOvlDensity = static_cast<BYTE>(value);
        if (s.DevOvlInfo.bDevOvlSameSurface) {
            GetDlgItemTextW(dialog, id, text, 65);
            SetDlgItemTextW(dialog, kBackDensity, text);
        }
    }
    UpdateControls(dialog, context);
}

void PickFromList(HWND dialog, PageContext* context, bool front)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    DeviceOverlaySide& side = front ? s.DevOvlInfo.DevOvlSurface : s.DevOvlInfo.DevOvlBack;
    SetHandover(context, side.nDevOvlNo);
    if (MyDialogBox(Ui_DialogLibrary(), dialog, kFileListDialog, Ovl_DevFileListDlgProc,
                    reinterpret_cast<LPARAM>(context)) != IDOK)
        return;
    side.nDevOvlNo = static_cast<BYTE>(Handover(context));
    if (front && s.DevOvlInfo.bDevOvlSameSurface) CopyFrontToBack(s);
    FillNameCombo(dialog, context, kFrontName, "DevOvlSurfaceSelName");
    FillNameCombo(dialog, context, kBackName, "DevOvlBackSelName");
    SelectById(dialog, kFrontName, s.DevOvlInfo.DevOvlSurface.nDevOvlNo);
    SelectById(dialog, kBackName, s.DevOvlInfo.DevOvlBack.nDevOvlNo);
    ShowColumns(dialog, context);
    Es_MarkSettingsUntitled(dialog, &s);
    UpdateControls(dialog, context);
}

void ShowAll(HWND dialog, PageContext* context)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    const DeviceOverlayInfo& d = s.DevOvlInfo;
    ShowColumns(dialog, context);
    ShowDensity(dialog, kFrontDensity, d.DevOvlSurface.nDevOvlDensity);
    ShowDensity(dialog, kBackDensity, d.DevOvlBack.nDevOvlDensity);
    CheckDlgButton(dialog, kFrontPrint, d.bDevOvlSurfacePrint ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kBackPrint, d.bDevOvlBackPrint ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kSameAsFront, d.bDevOvlSameSurface ? BST_CHECKED : BST_UNCHECKED);
    for (const ComboDef& c : kCombos) SelectById(dialog, c.id, *FieldOf(s, c.id));
}

void Default(HWND dialog, PageContext* context)
{
    Mdl_FocusDlgItem(dialog, kDefault);
    OEMDEV& s = *Mdl_GetOEMDev(context);
    if (const OEMDEV* d = Mdl_GetDefaultOEMDev(context)) s.DevOvlInfo = d->DevOvlInfo;
    if (s.DevOvlInfo.bDevOvlSameSurface) CopyFrontToBack(s);
    ShowAll(dialog, context);
    DoConstraints(0, dialog, g_tooltip, 0, -1);
    UpdateControls(dialog, context);
}

// Stops OK at `id`: the focus goes there and the message result says the dialog stays.
void StopAt(HWND dialog, int id)
{
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, id)), TRUE);
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
}

// The density of one side at OK; false when OK stops.
bool TakeDensity(HWND dialog, int editId, bool printing, BYTE& density)
{
    const int value = TypedDensity(dialog, editId);
    if (value > 0) {
        density = static_cast<BYTE>(value);
        return true;
    }
    if (printing) {
        WCHAR range[kMessageBoxChars] = {};
        Ui_GetMessageStr(kDensityRange, range, kMessageBoxChars);
        if (range[0]) Ui_MsgBoxNum(dialog, 1, 2, kDensityRange, MB_ICONWARNING, kMinDensity, kMaxDensity);
        StopAt(dialog, editId);
        return false;
    }
    density = std::clamp<BYTE>(density, kMinDensity, kMaxDensity);
    return true;
}

void Ok(HWND dialog, PageContext* context)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    DeviceOverlayInfo& d = s.DevOvlInfo;
    if (d.bDevOvlSameSurface) CopyFrontToBack(s);
    const bool front = IsDlgButtonChecked(dialog, kFrontPrint) == BST_CHECKED;
    const bool back = IsDlgButtonChecked(dialog, kBackPrint) == BST_CHECKED;
    if (!front && !back) {
        WCHAR text[kMessageBoxChars], caption[kMessageBoxChars];
        Ui_GetMessageStr(kBothSidesOff, text, kMessageBoxChars);
        Ui_GetMessageStr(kWarningCaption, caption, kMessageBoxChars);
        MessageBoxW(dialog, text, caption, MB_ICONWARNING);
        return;
    }
    d.bDevOvlSurfacePrint = front;
    if (!SelectedId(dialog, kFrontName, d.DevOvlSurface.nDevOvlNo)) return StopAt(dialog, kFrontName);
    if (!SelectedId(dialog, kFrontColor, d.DevOvlSurface.nDevOvlColor)) return StopAt(dialog, kFrontColor);
    if (!TakeDensity(dialog, kFrontDensity, front, d.DevOvlSurface.nDevOvlDensity)) return;
    if (!SelectedId(dialog, kFrontPlacement, d.DevOvlSurface.nDevOvlPlacement)) return StopAt(dialog, kFrontPlacement);
    d.bDevOvlBackPrint = back;
    if (!SelectedId(dialog, kBackName, d.DevOvlBack.nDevOvlNo)) return StopAt(dialog, kBackName);
    if (!SelectedId(dialog, kBackColor, d.DevOvlBack.nDevOvlColor)) return StopAt(dialog, kBackColor);
    if (!TakeDensity(dialog, kBackDensity, back, d.DevOvlBack.nDevOvlDensity)) return;
    if (!SelectedId(dialog, kBackPlacement, d.DevOvlBack.nDevOvlPlacement)) return StopAt(dialog, kBackPlacement);
    d.bDevOvlSameSurface = IsDlgButtonChecked(dialog, kSameAsFront) == BST_CHECKED;
    if (!SelectedId(dialog, kPages, d.nDevOvlPages)) return StopAt(dialog, kPages);
    EndDialog(dialog, IDOK);
}

void InitOverlay(HWND dialog, PageContext* context)
{
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (OEMDEV* backup = Mdl_GetOEMDevBackup(context)) std::memcpy(backup, s, sizeof *backup);
    Ui_ShowDialogTexts(dialog, "Dlg_DevOverlayInfo");
    Cst_CreateStopIconTooltips(dialog);
    g_tooltip = Cst_CreateTooltipWindow(dialog);
    for (const auto& [edit, upDown] : {std::pair{kFrontDensity, kFrontUpDown}, std::pair{kBackDensity, kBackUpDown}}) {
        SendDlgItemMessageW(dialog, edit, EM_LIMITTEXT, Ui_MaxDigits(kMinDensity, kMaxDensity), 0);
        SendDlgItemMessageW(dialog, upDown, UDM_SETBASE, 10, 0);
        SendDlgItemMessageW(dialog, upDown, UDM_SETRANGE32, kMinDensity, kMaxDensity);
    }
    if (HWND list = GetDlgItem(dialog, kInfoList)) {
        if (WNDPROC previous = Ui_SubclassWindow(list, InfoListProc)) g_infoListProc = previous;
        if (HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)))
            SetWindowLongPtrW(header, GWL_STYLE, GetWindowLongPtrW(header, GWL_STYLE) & ~LONG_PTR(HDS_BUTTONS));
        RECT box{};
        GetWindowRect(list, &box);
        const int width = (box.right - box.left - 3) / 3;
        const std::u16string headings[] = {u"", OverlayText("DevOvlSurface"), OverlayText("DevOvlBack")};
        for (int column = 0; column < 3; ++column) {
            LVCOLUMNW col{};
            col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
            col.fmt = LVCFMT_CENTER;
            col.cx = width;
            col.pszText = const_cast<WCHAR*>(headings[column].c_str());
            col.iSubItem = column;
            SendMessageW(list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&col));
        }
        const char* const labels[] = {"DevOvlName",  "DevOvlPaper",      "DevOvlOrientation",
                                      "DevOvlColor", "DevOvlResolution", "DevOvlDate"};
        for (int row = 0; row < 6; ++row) {
            const std::u16string text = OverlayText(labels[row]);
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = row;
            item.pszText = const_cast<WCHAR*>(text.c_str());
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
    }
    FillNameCombo(dialog, context, kFrontName, "DevOvlSurfaceSelName");
    FillNameCombo(dialog, context, kBackName, "DevOvlBackSelName");
    for (const ComboDef& c : kCombos)
        if (c.id != kFrontName && c.id != kBackName) FillCombo(dialog, c.id, c.feature);
    ShowAll(dialog, context);
    DoConstraints(0, dialog, g_tooltip, 0, -1);
    UpdateControls(dialog, context);
    Mdl_ShowDlgItem(dialog, kGetInfo, FALSE);
    if (HWND button = GetDlgItem(dialog, kGetInfo)) EnableWindow(button, FALSE);
}

LRESULT OverlayCommand(HWND dialog, WORD id, WORD code)
{
    PageContext* context = ContextOf(dialog);
    if (!context) return FALSE;
    switch (id) {
    case kFrontPrint:
    case kBackPrint:
    case kSameAsFront:
        if (code == BN_CLICKED) CheckBoxChanged(dialog, context, id);
        return TRUE;
    case kFrontName:
    case kFrontColor:
    case kFrontPlacement:
    case kBackName:
    case kBackColor:
    case kBackPlacement:
    case kPages:
        if (code == CBN_SELENDOK) ComboChanged(dialog, context, id);
        return TRUE;
    case kFrontDensity:
    case kBackDensity:
        if (code == EN_CHANGE) DensityChanged(dialog, context, id);
        if (code == EN_KILLFOCUS && DoConstraints(0, dialog, nullptr, id, -1) == 100) {
            Mdl_FocusDlgItem(dialog, id);
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
        }
        return TRUE;
    case kFrontFile:
        if (code == BN_CLICKED) PickFromList(dialog, context, true);
        return TRUE;
    case kBackFile:
        if (code == BN_CLICKED) PickFromList(dialog, context, false);
        return TRUE;
    case kDefault:
        if (code == BN_CLICKED) Default(dialog, context);
        return TRUE;
    case IDOK: Ok(dialog, context); return TRUE;
    case IDCANCEL:
        if (const OEMDEV* backup = Mdl_GetOEMDevBackup(context))
            std::memcpy(Mdl_GetOEMDev(context), backup, sizeof(OEMDEV));
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    case kHelpButton: Mdl_ShowHelp(dialog, HELP_CONTEXT, 13300); return TRUE;
    default: return FALSE;
    }
}

const OptionListItem* ComboRow(const DRAWITEMSTRUCT* item)
{
    if (item->itemID == static_cast<UINT>(-1)) return nullptr;
    const auto data = SendMessageW(item->hwndItem, CB_GETITEMDATA, item->itemID, 0);
    return data == CB_ERR ? nullptr : reinterpret_cast<const OptionListItem*>(data);
}

// ---- The device file list (3141) ----

struct FileListState {
    int openPosition[kOverlayCount + 1];  // by overlay number: its row when the dialog opened
    int column = 0;
    int direction = 0;  // 0 unsorted, 1 ascending, 2 descending
    const DevOverlayRow* rows = nullptr;
    WNDPROC listProc = nullptr;  // the list's own procedure while the dialog subclasses it
};
FileListState g_list;

// The sort arrows of the header, from the image library: up (ascending) first, then down.
constexpr int kSortUpIcon = 1092, kSortDownIcon = 1091;

// Rows are drawn whole: the part of the list to repaint is widened to the list's full width
// before the list paints, so a row never shows two states side by side.
LRESULT CALLBACK FileListPaintProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) Ui_WidenUpdateToFullRows(list);
    return CallWindowProcW(g_list.listProc, list, message, wParam, lParam);
}

HWND HeaderOf(HWND list) { return list ? reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)) : nullptr; }

// The header's image list of the two sort arrows, replacing (and destroying) an earlier one.
void SetSortArrows(HWND list)
{
    HWND header = HeaderOf(list);
    if (!header) return;
    HIMAGELIST arrows = ImageList_Create(16, 16, ILC_MASK, 2, 0);
    if (arrows) {
        HINSTANCE images = GetImgResInst();
        for (int icon : {kSortUpIcon, kSortDownIcon}) {
            auto* picture =
                static_cast<HICON>(LoadImageW(images, MAKEINTRESOURCEW(icon), IMAGE_ICON, 16, 16, LR_SHARED));
            if (picture) ImageList_AddIcon(arrows, picture);
        }
    }
    if (auto earlier =
            reinterpret_cast<HIMAGELIST>(SendMessageW(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(arrows))))
        ImageList_Destroy(earlier);
}

void EndFileList(HWND dialog)
{
    HWND list = GetDlgItem(dialog, kFileList);
    if (list && g_list.listProc) SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_list.listProc));
    g_list.listProc = nullptr;
    if (HWND header = HeaderOf(list))
        if (auto arrows = reinterpret_cast<HIMAGELIST>(SendMessageW(header, HDM_SETIMAGELIST, 0, 0)))
            ImageList_Destroy(arrows);
}

std::u16string NumberText(int number)
{
    WCHAR text[8];
    Txt_Format(text, 8, u"%4d", {TextFormatArg::Number(number)});
    return text;
}

std::u16string CellText(int number, int column)
{
    if (column == 0 || !g_list.rows || number < 1 || number > kOverlayCount) return NumberText(number);
    const DevOverlayRow& r = g_list.rows[number - 1];
    const WCHAR* texts[] = {r.name, r.paper, r.orientation, r.color, r.resolution, r.date};
    std::u16string text = texts[column - 1];
    if (text.size() > 128) text.resize(128);
    return text;
}

int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM)
{
    const int x = static_cast<int>(a), y = static_cast<int>(b);
    if (g_list.direction == 0) return g_list.openPosition[x] - g_list.openPosition[y];
    const int order = CellText(x, g_list.column).compare(CellText(y, g_list.column));
    if (order != 0) return g_list.direction == 1 ? order : -order;
    return CellText(x, 0).compare(CellText(y, 0));
}

void SetHeaderImage(HWND list, int column, int image)
{
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    if (!header) return;
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    SendMessageW(header, HDM_GETITEMW, column, reinterpret_cast<LPARAM>(&item));
    item.fmt &= ~(HDF_IMAGE | HDF_BITMAP_ON_RIGHT);
    if (image >= 0) {
        item.mask |= HDI_IMAGE;
        item.fmt |= HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
        item.iImage = image;
    }
    SendMessageW(header, HDM_SETITEMW, column, reinterpret_cast<LPARAM>(&item));
}

void SortBy(HWND dialog, int column)
{
    HWND list = GetDlgItem(dialog, kFileList);
    SetHeaderImage(list, g_list.column, -1);
    if (column == g_list.column) g_list.direction = (g_list.direction + 1) % 3;
    else {
        g_list.column = column;
        g_list.direction = 1;
    }
    if (g_list.direction != 0) SetHeaderImage(list, column, g_list.direction == 1 ? 0 : 1);
    else g_list.column = 0;
    SendMessageW(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&CompareRows));
    const LRESULT selected = SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    if (selected >= 0) SendMessageW(list, LVM_ENSUREVISIBLE, selected, FALSE);
}

void InitFileList(HWND dialog, PageContext* context)
{
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    DlgDispStringRow* own = Ui_DlgTextTable("Dlg_DevOvlDevFile");
    if (DlgDispStringRow* common = Ui_DlgTextTable("Property_0")) ReplaceDlgDispStringCmnItem(dialog, common);
    if (own) ReplaceDlgDispString(dialog, own);
    const WNDPROC listProc = g_list.listProc;
    g_list = FileListState{};
    HWND list = GetDlgItem(dialog, kFileList);
    g_list.listProc = listProc;
    if (WNDPROC previous = Ui_SubclassWindow(list, FileListPaintProc)) g_list.listProc = previous;
    struct Column {
        const char* key;
        int format;
        int width;
    };
    static constexpr Column kColumns[] = {
        {"DevOvlDevListNO", LVCFMT_CENTER, 35},   {"DevOvlDevListName", LVCFMT_LEFT, 100},
        {"DevOvlDevListPaper", LVCFMT_LEFT, 100}, {"DevOvlDevListOrientation", LVCFMT_LEFT, 100},
        {"DevOvlDevListColor", LVCFMT_LEFT, 80},  {"DevOvlDevListResolution", LVCFMT_LEFT, 80},
        {"DevOvlDevListDate", LVCFMT_LEFT, 100},
    };
    for (int c = 0; c < 7 && list; ++c) {
        std::u16string title;
        for (const DlgDispStringRow* row = own; row && row->key[0]; ++row)
            if (std::strncmp(row->key, kColumns[c].key, sizeof row->key) == 0) title = row->text;
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        col.fmt = kColumns[c].format;
        col.cx = kColumns[c].width;
        col.pszText = const_cast<WCHAR*>(title.c_str());
        col.iSubItem = c;
        SendMessageW(list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&col));
    }
    SetSortArrows(list);
    if (!Ui_WorkAreaField<LONG>(context, sc::kWorkAreaOverlayListReceived)) {
        // Asking the device takes a while: the wait cursor shows meanwhile.
        WaitCursor cursor;
        Ui_InitWaitCursor(&cursor);
        cursor.Show();
        int errorShown = 0;
        stamp::FetchDevOverlayList(dialog, context, &errorShown);
        cursor.Hide();
    }
    g_list.rows = stamp::DevOverlayRows(context);
    int order[kOverlayCount];
    if (!Ovl_LoadDevFileOrder(context, order)) DefaultOrder(order);
    const LONG handover = Handover(context);
    for (int i = 0; i < kOverlayCount && list; ++i) {
        const int number = order[i];
        const std::u16string first = NumberText(number);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = i;
        item.pszText = const_cast<WCHAR*>(first.c_str());
        item.lParam = number;
        const LRESULT row = SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        for (int c = 1; c < 7 && row >= 0; ++c) {
            const std::u16string text = CellText(number, c);
            LVITEMW sub{};
            sub.iSubItem = c;
            sub.pszText = const_cast<WCHAR*>(text.c_str());
            SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&sub));
        }
        g_list.openPosition[number] = i;
        if (number == handover && row >= 0) {
            LVITEMW state{};
            state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
            SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
        }
    }
    if (list) SendMessageW(list, LVM_SETCOLUMNWIDTH, 6, LVSCW_AUTOSIZE_USEHEADER);
    if (!Mdl_CanChangeDocSettings(context))
        for (int id : {kListLabel, kFileList})
            if (HWND c = GetDlgItem(dialog, id)) EnableWindow(c, FALSE);
}

// One row: highlighted when selected, each column's text clipped to its cell, the focus
// rectangle on the focused row of the focused list.
void DrawFileRow(const DRAWITEMSTRUCT* item)
{
    HWND list = item->hwndItem;
    HDC dc = item->hDC;
    if (item->itemID == static_cast<UINT>(-1)) {
        if (GetFocus() == list) DrawFocusRect(dc, &item->rcItem);
        return;
    }
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    RECT client{};
    GetClientRect(list, &client);
    RECT fill = item->rcItem;
    fill.left += 1;
    fill.right = client.right - 1;
    const COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &fill, brush);
    DeleteObject(brush);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const int mode = SetBkMode(dc, TRANSPARENT);
    const int number = static_cast<int>(item->itemData);
    int left = item->rcItem.left;
    for (int column = 0; column < 7; ++column) {
        const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
        RECT cell{left + (column == 0 ? 1 : 3), item->rcItem.top + 2, left + width, item->rcItem.bottom};
        const std::u16string text = CellText(number, column);
        DrawTextW(dc, text.c_str(), -1, &cell, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        left += width;
    }
    SetBkMode(dc, mode);
    if ((item->itemState & ODS_FOCUS) && GetFocus() == list) DrawFocusRect(dc, &item->rcItem);
}

void FileListOk(HWND dialog, PageContext* context)
{
    HWND list = GetDlgItem(dialog, kFileList);
    BYTE order[kOrderBytes] = {};
    const LRESULT count = list ? SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) : 0;
    for (LRESULT row = 0; row < count && row < kOverlayCount; ++row) {
        const LONG number = Ovl_RowOverlayNumber(list, static_cast<int>(row));
        std::memcpy(order + row * 4, &number, 4);
        if (SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED) SetHandover(context, number);
    }
    HKEY key = nullptr;
    if (count == kOverlayCount &&
        RegCreateKeyExW(HKEY_CURRENT_USER, OrderKeyPath(context).c_str(), 0, nullptr, 0,
                        KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        RegSetValueExW(key, u"Order", 0, REG_BINARY, order, kOrderBytes);
        RegCloseKey(key);
    }
    EndDialog(dialog, IDOK);
}

}  // namespace

BOOL Ovl_LoadDevFileOrder(const PageContext* context, int order[100])
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, OrderKeyPath(context).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    BYTE bytes[kOrderBytes + 4] = {};
    DWORD type = 0, size = sizeof bytes;
    const LONG read = RegQueryValueExW(key, u"Order", nullptr, &type, bytes, &size);
    RegCloseKey(key);
    // Only a whole permutation of 1 to 100 is an order; anything else would repeat or lose overlays.
    if (read != ERROR_SUCCESS || size != kOrderBytes) return FALSE;
    bool seen[kOverlayCount + 1] = {};
    int taken[kOverlayCount];
    for (int i = 0; i < kOverlayCount; ++i) {
        int32_t number;
        std::memcpy(&number, bytes + i * 4, 4);
        if (number < 1 || number > kOverlayCount || seen[number]) return FALSE;
        seen[number] = true;
        taken[i] = number;
    }
    std::memcpy(order, taken, sizeof taken);
    return TRUE;
}

int Ovl_RowOverlayNumber(HWND list, int row)
{
    WCHAR text[32] = {};
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = 31;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    int number = 0;
    for (const WCHAR* c = text; *c; ++c)
        if (*c >= u'0' && *c <= u'9') number = number * 10 + (*c - u'0');
    return number;
}

INT_PTR CALLBACK Ovl_DeviceOverlayDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(kOverlayDialog, dialog, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(dialog, message, wParam, lParam);
    switch (message) {
    case WM_INITDIALOG: {
        auto* context = reinterpret_cast<PageContext*>(lParam);
        if (!Mdl_GetOEMDev(context)) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        InitOverlay(dialog, context);
        return TRUE;
    }
    case WM_COMMAND: return OverlayCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_MEASUREITEM:
        if (auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            item && (item->CtlType == ODT_COMBOBOX || item->CtlID == kInfoList)) {
            item->itemHeight = 16;
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item && item->CtlType == ODT_LISTVIEW && item->CtlID == kInfoList) {
            DrawInfoRow(item);
            return TRUE;
        }
        if (!item || item->CtlType != ODT_COMBOBOX) return FALSE;
        const OptionListItem* row = ComboRow(item);
        // The name combos show the device's name of each overlay number (a "*" name for the
        // overlays the device holds), which is the item's text.
        WCHAR name[stamp::kDevOverlayTextChars] = {};
        const bool named = row && (item->CtlID == kFrontName || item->CtlID == kBackName);
        if (named) SendMessageW(item->hwndItem, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(name));
        Ovl_DrawComboItem(item, row, named ? name : nullptr);
        return TRUE;
    }
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP,
                         reinterpret_cast<ULONG_PTR>(kOverlayHelpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kOverlayHelpIds));
        return TRUE;
    case WM_DESTROY:
        if (g_tooltip) DestroyWindow(g_tooltip);
        g_tooltip = nullptr;
        if (HWND list = GetDlgItem(dialog, kInfoList); list && g_infoListProc)
            SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_infoListProc));
        g_infoListProc = nullptr;
        return FALSE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK Ovl_DevFileListDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(kFileListDialog, dialog, message, wParam, lParam, &hooked)) return hooked;
    switch (message) {
    case WM_INITDIALOG: {
        auto* context = reinterpret_cast<PageContext*>(lParam);
        if (!Mdl_GetOEMDev(context)) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        InitFileList(dialog, context);
        return TRUE;
    }
    case WM_COMMAND: {
        PageContext* context = ContextOf(dialog);
        if (!context) return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK: FileListOk(dialog, context); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case kHelpButton: Mdl_ShowHelp(dialog, HELP_CONTEXT, 13480); return TRUE;
        default: return FALSE;
        }
    }
    case WM_MEASUREITEM:
        if (auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam); item && item->CtlID == kFileList) {
            item->itemHeight = 16;
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM:
        if (const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam); item && item->CtlID == kFileList) {
            DrawFileRow(item);
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == kFileList && header->code == LVN_COLUMNCLICK)
            SortBy(dialog, reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
        return FALSE;
    }
    case WM_DESTROY: EndFileList(dialog); return FALSE;
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP,
                         reinterpret_cast<ULONG_PTR>(kFileListHelpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kFileListHelpIds));
        return TRUE;
    default: return FALSE;
    }
}
