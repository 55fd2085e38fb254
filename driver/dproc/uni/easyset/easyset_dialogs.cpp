// The Easy Set dialogs opened from the group of the document pages: Save (167) turns the sheet's
// settings into a new set; the icon picker (1903) offers the icons the model's finishing allows.
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"

#include "devmode/user_registry.h"
#include "dialog_helpers.h"
#include "easyset/easyset_lists.h"
#include "easyset/easyset_selector.h"
#include "printer_facts.h"
#include "proc/proc_messages.h"
#include "proc/proc_rights.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_edit_rules.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace {

constexpr int kNameLabel = 1900, kName = 1901, kIconOn = 1902, kIcon = 1903, kSharing = 1904;
constexpr int kCommentLabel = 1905, kComment = 1906, kHelpButton = 9, kSharingStop = 1995;
constexpr int kNameChars = 30, kCommentChars = 255;
constexpr int kSharedLimit = 30;
constexpr int kDefaultIcon = 56;
// clang-format off
const DWORD kSaveHelpIds[] = {
    kNameLabel, 9600, kName, 9600, kIconOn, 9630, kIcon, 9630, kSharing, 9620, kCommentLabel, 9610, kComment, 9610,
    0, 0,
};
// clang-format on

const PageContext* ContextOf(HWND dialog)
{
    return reinterpret_cast<const PageContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

bool MayAdminister(const PageContext* context)
{
    WCHAR printer[MAX_PATH] = {};
    Mdl_GetPrinterName(Mdl_GetPrinterHandle(context), printer, MAX_PATH);
    return Ui_CanAdministerPrinter(printer) != FALSE;
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// The tooltip window of each open Save dialog's stop icons.
std::map<HWND, HWND>& SaveTooltips()
{
    static std::map<HWND, HWND> tooltips;
    return tooltips;
}

void SaveInit(HWND dialog, const PageContext* context)
{
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    Ui_ShowDialogTexts(dialog, "Dlg_SaveEasySet");
    // The stop icon beside Sharing and the hint show what the rules restrict.
    Cst_CreateStopIconTooltips(dialog);
    HWND tooltip = Cst_CreateTooltipWindow(dialog);
    SaveTooltips()[dialog] = tooltip;
    Cst_StoreStopIconRect(dialog, Cst_StopIcons());
    DoConstraints(0, dialog, tooltip, 0, -1);
    Cst_DispHint(dialog, const_cast<PageContext*>(context), kEasySetSaveTemplate, FALSE);
    Ui_LimitEditText(dialog, nullptr, kName, kNameChars);
    Ui_LimitEditText(dialog, nullptr, kComment, kCommentChars);

    // Sharing: an administrator chooses while both kinds have room; a full private store makes
    // the set shared, a full shared store (or no rights) makes it private.
    const EasySetList* list = Es_SheetList(context);
    int shared = 0, own = 0;
    Es_CountSets(list, &shared, &own);
    const bool administrator = MayAdminister(context);
    bool share = false, choose = false;
    if (administrator && (!list || (shared < kSharedLimit && own < kEasySetMaxPrivate))) share = choose = true;
    else if (administrator && shared < kSharedLimit) share = true;
    CheckDlgButton(dialog, kSharing, share ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(dialog, kSharing), choose ? TRUE : FALSE);

    const int icons = Es_GetEasySetIconCount();
    if (icons > 0) {
        Es_FillIconCombo(dialog);
        const int index = icons >= kDefaultIcon + 1 ? Es_IconComboIndex(kDefaultIcon) : 0;
        SendDlgItemMessageW(dialog, kIcon, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        CheckDlgButton(dialog, kIconOn, BST_CHECKED);
    } else {
        EnableWindow(GetDlgItem(dialog, kIconOn), FALSE);
        EnableWindow(GetDlgItem(dialog, kIcon), FALSE);
    }
    if (!Checked(dialog, kIconOn)) EnableWindow(GetDlgItem(dialog, kIcon), FALSE);
}

void FocusOn(HWND dialog, int id)
{
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, id)), TRUE);
}

void SaveOnOk(HWND dialog, const PageContext* context)
{
    if (!Ui_CheckEditOnLeave(dialog, context, kName, 0, 0, 0, kNameChars)) return;
    if (!Ui_CheckEditOnLeave(dialog, context, kComment, 0, 0, 0, kCommentChars)) return;
    EasySetList* list = Es_SheetList(context);
    OEMDEV* working = Mdl_GetOEMDev(context);
    if (!list || !working) return;
    const bool shared = Checked(dialog, kSharing);
    WCHAR name[32] = {};
    GetDlgItemTextW(dialog, kName, name, 32);
    if (!name[0]) {
        Ui_MsgBoxNum(dialog, 1, 3, 100, MB_ICONWARNING, 0, 0);
        FocusOn(dialog, kName);
        return;
    }
    if (Es_FindSet(list, name, shared ? 0 : 1)) {
        Ui_MsgBoxStr(dialog, 1, 4, 160, MB_ICONWARNING, name, nullptr);
        FocusOn(dialog, kName);
        return;
    }
    WCHAR comment[256] = {};
    GetDlgItemTextW(dialog, kComment, comment, 256);
    const bool iconOn = Checked(dialog, kIconOn);
    WORD iconNumber = 0;
    if (iconOn) {
        const LRESULT selected = SendDlgItemMessageW(dialog, kIcon, CB_GETCURSEL, 0, 0);
        if (selected < 0) {
            FocusOn(dialog, kIcon);
            return;
        }
        WCHAR text[16] = {};
        SendDlgItemMessageW(dialog, kIcon, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
        iconNumber = static_cast<WORD>(std::atoi(wstr::ToUtf8(text).c_str()));
    }
    const HANDLE printer = Mdl_GetPrinterHandle(context);
    const BYTE flags[8] = {};
    EasySetRecord* record =
        Es_BuildEasySetRecord(name, comment, flags, 0, iconOn ? 1 : 0, iconNumber, printer, working, context);
    if (!record) return;
    if (!Es_AppendSet(list, record, shared ? 0 : 1)) {
        LocalFree(record);
        return;
    }
    WCHAR printerName[MAX_PATH] = {}, driverName[MAX_PATH] = {};
    Mdl_GetPrinterName(printer, printerName, MAX_PATH);
    Mdl_GetPrinterDriverName(printer, driverName, nullptr);
    const BOOL stored = shared ? Es_SaveSharedSetsByName(list, printerName)
                               : Es_SavePrivateSets(list, Mdl_VendorWord(), printerName, driverName);
    if (!stored) {
        // The store was written back as it was: the set leaves the list again and the user is told,
        // so that no set seems saved that is not.
        if (record->prev) record->prev->next = nullptr;
        list->last = record->prev;
        if (list->first == record) list->first = nullptr;
        LocalFree(record);
        Ui_MsgBoxNum(dialog, 1, kSetsNotStoredMessage, 0, MB_ICONWARNING, 0, 0);
        return;
    }
    list->current = record;
    Es_SaveOrder(list, Mdl_VendorWord(), printerName, driverName);
    EndDialog(dialog, IDOK);
}

}  // namespace

BOOL Es_IsIconAvailable(int icon)
{
    const ModelRecord* model = Ui_Model();
    const bool staple = model && model->Staple != 0, punch = model && model->HolePunch != 0;
    if (icon == 6 || icon == 7 || (icon >= 32 && icon <= 43)) return staple ? TRUE : FALSE;
    if ((icon >= 3 && icon <= 5) || (icon >= 44 && icon <= 55)) return punch ? TRUE : FALSE;
    return TRUE;
}

int Es_IconComboIndex(int icon)
{
    const int count = Es_GetEasySetIconCount();
    if (count <= 0) return -1;
    if (icon < 0 || icon >= count || !Es_IsIconAvailable(icon)) return count - 1;
    int index = 0;
    for (int i = 0; i < icon; ++i) index += Es_IsIconAvailable(i) ? 1 : 0;
    return index;
}

void Es_FillIconCombo(HWND dialog)
{
    const int count = Es_GetEasySetIconCount();
    for (int icon = 0; icon < count; ++icon) {
        if (!Es_IsIconAvailable(icon)) continue;
        WCHAR text[8] = {};
        const std::u16string number = wstr::FromUtf8(std::to_string(1000 + icon).substr(1));
        wstr::Copy(text, 8, number);
        SendDlgItemMessageW(dialog, kIcon, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
}

void Es_DrawIconComboItem(HWND dialog, const DRAWITEMSTRUCT* item)
{
    if (!item) return;
    if (item->itemID == static_cast<UINT>(-1)) {
        Ui_DrawItemFocus(item);
        return;
    }
    if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        Ui_FillItemBackground(item);
        WCHAR text[16] = {};
        SendDlgItemMessageW(dialog, kIcon, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
        const int icon = std::atoi(wstr::ToUtf8(text).c_str());
        HBITMAP picture = LoadBitmapW(Ui_ResourceLibrary(), MAKEINTRESOURCEW(480));
        HBITMAP mask = LoadBitmapW(Ui_ResourceLibrary(), MAKEINTRESOURCEW(481));
        HDC memory = CreateCompatibleDC(item->hDC);
        if (memory && picture && mask) {
            const SIZE size = Ui_GetBitmapSize(picture);
            const int sx = size.cx > size.cy ? icon * 16 : 0, sy = size.cx > size.cy ? 0 : icon * 16;
            const int x = (item->rcItem.left + item->rcItem.right - 16) / 2;
            const int y = (item->rcItem.top + item->rcItem.bottom - 16) / 2;
            HGDIOBJ old = SelectObject(memory, mask);
            BitBlt(item->hDC, x, y, 16, 16, memory, sx, sy, SRCAND);
            SelectObject(memory, picture);
            BitBlt(item->hDC, x, y, 16, 16, memory, sx, sy, SRCINVERT);
            SelectObject(memory, old);
        }
        if (memory) DeleteDC(memory);
        if (picture) DeleteObject(picture);
        if (mask) DeleteObject(mask);
    }
    if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
        Ui_DrawItemFocus(item);
}

INT_PTR CALLBACK Es_SaveDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(kEasySetSaveTemplate, dialog, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(dialog, message, wParam, lParam);
    switch (message) {
    case WM_INITDIALOG: {
        const auto* context = reinterpret_cast<const PageContext*>(lParam);
        if (!Mdl_GetPageWorkArea(context)) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        SaveInit(dialog, context);
        return TRUE;
    }
    case WM_DRAWITEM:
        if (wParam == kIcon) Es_DrawIconComboItem(dialog, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        else if (wParam == kSharingStop)
            Cst_ReqDrawStopInfoIcon(dialog, kSharingStop, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam),
                                    Cst_StopIcons());
        return TRUE;
    case WM_DESTROY:
        if (auto found = SaveTooltips().find(dialog); found != SaveTooltips().end()) {
            if (found->second && IsWindow(found->second)) DestroyWindow(found->second);
            SaveTooltips().erase(found);
        }
        return FALSE;
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kSaveHelpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kSaveHelpIds));
        return TRUE;
    case WM_COMMAND: {
        const PageContext* context = ContextOf(dialog);
        if (!context) return FALSE;
        const int id = LOWORD(wParam);
        if (id == kIconOn) EnableWindow(GetDlgItem(dialog, kIcon), Checked(dialog, kIconOn) ? TRUE : FALSE);
        else if ((id == kName || id == kComment) && HIWORD(wParam) == EN_UPDATE)
            Ui_CheckEditOnChange(dialog, context, id, nullptr, nullptr, nullptr,
                                 id == kName ? kNameChars : kCommentChars);
        else if (id == IDCANCEL) EndDialog(dialog, IDCANCEL);
        else if (id == IDOK) SaveOnOk(dialog, context);
        else if (id == kHelpButton) Mdl_ShowHelp(dialog, HELP_CONTEXT, 9595);
        return TRUE;
    }
    default: return FALSE;
    }
}
