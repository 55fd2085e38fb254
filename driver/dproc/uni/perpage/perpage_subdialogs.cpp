// The small sub-dialogs of the per-page dialog: the name of the current list (138), and the
// document's punch (139) and staple (153) positions, which entries use when they switch punching
// or stapling on without a position of their own. They work on the per-page dialog's working
// copies and on the document record, and put back what they changed on Cancel.
#include <cstdio>
#include <cstring>
#include <string>

#include "cst/cst_control_table.h"
#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_perpage.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "model/model_record.h"
#include "model/option_lists.h"
#include "pagekit/page_skeleton.h"
#include "perpage/perpage_dialog.h"
#include "pagekit/perpage_lists.h"
#include "proc/proc_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_edit_rules.h"
#include "ui/ui_fit_check.h"

namespace {

constexpr int kNameEdit = 1626;
constexpr int kDefault = 1032;
constexpr int kHelp = 9;
constexpr int kHintIcon = 1015;
constexpr int kNameChars = 16;
constexpr int kNameCheckChars = 18;

void LoadTexts(HWND dialog, const char* table) { Ui_ShowDialogTexts(dialog, table); }

InterSheetList* CurrentList()
{
    const LONG index = Ui_PerPageEditState().listShown;
    return index >= 0 && index < kInterSheetLists ? Ui_PerPageEditState().lists[index] : nullptr;
}

std::u16string Name(const WCHAR* text, size_t limit)
{
    size_t n = 0;
    while (n < limit && text[n]) ++n;
    return std::u16string(text, n);
}

// ---- List name (138) ----

const DWORD kNameHelpIds[] = {1623, 3400, 1626, 3400, 1032, 9510, 0, 0};
InterSheetList g_nameKept{};  // the list header as the dialog found it

void ShowName(HWND dialog)
{
    const InterSheetList* list = CurrentList();
    SetDlgItemTextW(dialog, kNameEdit, list ? Name(list->name, 17).c_str() : u"");
}

BOOL NameOk(HWND dialog, PageContext* context)
{
    InterSheetList* list = CurrentList();
    if (!Ui_CheckEditOnLeave(dialog, context, kNameEdit, 0, 0, 0, kNameCheckChars)) return TRUE;
    WCHAR typed[64] = {};
    GetDlgItemTextW(dialog, kNameEdit, typed, 64);
    const std::u16string name = Name(typed, kNameChars);
    if (name.empty()) {
        Ui_MsgBoxNum(dialog, 1, 3, 130, MB_ICONWARNING, 0, 0);
        SetFocus(GetDlgItem(dialog, kNameEdit));
        return TRUE;
    }
    for (int i = 0; i < kInterSheetLists; ++i) {
        const InterSheetList* other = Ui_PerPageEditState().lists[i];
        if (!other || other == list || Name(other->name, 17) != name) continue;
        Ui_MsgBoxStr(dialog, 1, 4, 170, MB_ICONWARNING, name.c_str(), nullptr);
        SetFocus(GetDlgItem(dialog, kNameEdit));
        return TRUE;
    }
    if (list) {
        std::memset(list->name, 0, sizeof list->name);
        std::memcpy(list->name, name.data(), name.size() * sizeof(WCHAR));
    }
    EndDialog(dialog, IDOK);
    return TRUE;
}

void NameDefault(HWND dialog, PageContext* context)
{
    InterSheetList* list = CurrentList();
    const OEMDEV* document = Mdl_GetOEMDev(context);
    const LONG number = document ? document->CoverMFP.nPerPageList : 0;
    std::u16string name;
    void* rows = Mdl_FindOutsideList("PerPageSetting");
    if (void* row = rows ? Mdl_FindListRecordById(rows, number) : nullptr) {
        WCHAR shown[48] = {};
        Mdl_GetListRecordName(row, shown);
        name = Name(shown, kNameChars);
    } else {
        char text[32];
        std::snprintf(text, sizeof text, "List %ld", static_cast<long>(number));
        name.assign(text, text + std::strlen(text));
    }
    if (list) {
        std::memset(list->name, 0, sizeof list->name);
        std::memcpy(list->name, name.data(), std::min<size_t>(name.size(), kNameChars) * sizeof(WCHAR));
    }
    DoConstraints(0, dialog, nullptr, 0, -1);
    Cst_DispHint(dialog, context, 138, 0);
    ShowName(dialog);
    SetFocus(GetDlgItem(dialog, kDefault));
}

// Help: the text-fit check of the dialog's texts while it is switched on, else the dialog's topic.
void NameHelp(HWND dialog, const PageContext* context)
{
    const int report = Ui_GetClipTestMode(Mdl_GetPrinterHandle(context));
    if (!report) {
        Mdl_ShowHelp(dialog, HELP_CONTEXT, 3410);
        return;
    }
    Ui_ClipTestBanner(u"Per Page List Name Dialog", 1);
    Ui_ClipTestControl(dialog, 1623, kFitStatic, report);
    for (int id : {IDOK, IDCANCEL, kDefault, kHelp}) Ui_ClipTestControl(dialog, id, kFitButton, report);
    Ui_ClipTestBanner(u"Per Page List Name Dialog", 0);
}

// ---- Punch (139) and staple (153) ----

struct PositionKind {
    int number;
    const char16_t* title;  // the banner of the text-fit check
    const char* table;
    int label;
    int combo;
    BYTE OEMDEV::*field;
    FinishingOptionItem* ModelRecord::*values;
    DWORD help;
    const DWORD* helpIds;
    bool defaultTakesFirst;  // a default value the table lacks selects and stores its first item
};
const DWORD kPunchHelpIds[] = {1628, 3510, 1050, 3510, 1032, 9510, 0, 0};
const DWORD kStapleHelpIds[] = {1838, 3710, 1047, 3710, 1032, 9510, 0, 0};
const PositionKind kPunch = {139,
                             u"Punch Setting Dialog",
                             "Dlg_PerPagePunch",
                             1628,
                             1050,
                             &OEMDEV::nPunchNum,
                             &ModelRecord::HolePunchTable,
                             3500,
                             kPunchHelpIds,
                             true};
const PositionKind kStaple = {153,
                              u"Staple Setting Dialog",
                              "Dlg_PerPageStaple",
                              1838,
                              1047,
                              &OEMDEV::nStapleMode,
                              &ModelRecord::StapleTable,
                              3700,
                              kStapleHelpIds,
                              false};

// The model record is packed: its table pointer is copied out, not loaded in place.
void* Values(const PositionKind& kind)
{
    if (!Ui_Model()) return nullptr;
    void* table = nullptr;
    std::memcpy(&table, &(Ui_Model()->*kind.values), sizeof table);
    return table;
}

// Selects the item of the document's value; false when the table has none.
bool SelectValue(HWND dialog, const PositionKind& kind, PageContext* context)
{
    OEMDEV* document = Mdl_GetOEMDev(context);
    if (!document) return false;
    if (kind.number == 139) Ui_AdjustPunchNum(document);
    else Ui_AdjustStapleMode(context);
    HWND combo = GetDlgItem(dialog, kind.combo);
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        if (data && data != CB_ERR && Mdl_ListRecordId(reinterpret_cast<void*>(data)) == document->*kind.field) {
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return true;
        }
    }
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    return false;
}

void PositionInit(HWND dialog, const PositionKind& kind, PageContext* context)
{
    LoadTexts(dialog, kind.table);
    Cst_CreateStopIconTooltips(dialog);
    Cst_StoreStopIconRect(dialog, Cst_StopIcons());
    void* values = Values(kind);
    for (int i = 0; values && i < Mdl_ListCount(values); ++i)
        Cst_SetItemMark(static_cast<BYTE*>(Mdl_ListRecordAt(values, i)), 0);
    DoConstraints(0, dialog, nullptr, 0, -1);
    Page_SetFinishPosPictures(dialog, context);
    Cst_DispHint(dialog, context, kind.number, 0);
    HWND combo = GetDlgItem(dialog, kind.combo);
    for (int i = 0; values && i < Mdl_ListCount(values); ++i) {
        void* record = Mdl_ListRecordAt(values, i);
        WCHAR name[48] = {};
        Mdl_GetListRecordName(record, name);
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(record));
    }
    SelectValue(dialog, kind, context);
    OEMDEV* document = Mdl_GetOEMDev(context);
    if (OEMDEV* backup = Mdl_GetOEMDevBackup(context); document && backup) *backup = *document;
    if (!Mdl_CanChangeDocSettings(context))
        for (int id : {kind.label, kind.combo, kDefault}) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

void PositionChosen(HWND dialog, const PositionKind& kind, PageContext* context)
{
    OEMDEV* document = Mdl_GetOEMDev(context);
    HWND combo = GetDlgItem(dialog, kind.combo);
    const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    const auto data = at < 0 ? 0 : SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
    if (!document || !data || data == CB_ERR) return;
    const BYTE old = document->*kind.field;
    document->*kind.field = static_cast<BYTE>(Mdl_ListRecordId(reinterpret_cast<void*>(data)));
    const int result = DoConstraints(0, dialog, nullptr, static_cast<WORD>(kind.combo), -1);
    Page_SetFinishPosPictures(dialog, context);
    if (result == kConstraintQuestionNo || result == kConstraintWarned) {
        document->*kind.field = old;
        SelectValue(dialog, kind, context);
    }
    Cst_DispHint(dialog, context, kind.number, 0);
    if (kind.number == 153 && document->*kind.field != old) Es_MarkSettingsUntitled(dialog, document);
}

void PositionDefault(HWND dialog, const PositionKind& kind, PageContext* context)
{
    OEMDEV* document = Mdl_GetOEMDev(context);
    const OEMDEV* defaults = Mdl_GetDefaultOEMDev(context);
    if (!document || !defaults) return;
    document->*kind.field = defaults->*kind.field;
    SetFocus(GetDlgItem(dialog, kDefault));
    if (!SelectValue(dialog, kind, context) && kind.defaultTakesFirst) {
        const auto data = SendDlgItemMessageW(dialog, kind.combo, CB_GETITEMDATA, 0, 0);
        if (data && data != CB_ERR) {
            document->*kind.field = static_cast<BYTE>(Mdl_ListRecordId(reinterpret_cast<void*>(data)));
            SendDlgItemMessageW(dialog, kind.combo, CB_SETCURSEL, 0, 0);
        }
    }
    DoConstraints(0, dialog, nullptr, 0, -1);
    Page_SetFinishPosPictures(dialog, context);
    Cst_DispHint(dialog, context, kind.number, 0);
}

// Help: the text-fit check of the label, the value names and the buttons while it is switched on,
// else the dialog's topic.
void PositionHelp(HWND dialog, const PositionKind& kind, const PageContext* context)
{
    const int report = Ui_GetClipTestMode(Mdl_GetPrinterHandle(context));
    if (!report) {
        Mdl_ShowHelp(dialog, HELP_CONTEXT, kind.help);
        return;
    }
    Ui_ClipTestBanner(kind.title, 1);
    Ui_ClipTestControl(dialog, kind.label, kFitStatic, report);
    Ui_ClipTestComboItems(dialog, kind.combo, kind.title, 0, report);
    for (int id : {IDOK, IDCANCEL, kDefault, kHelp}) Ui_ClipTestControl(dialog, id, kFitButton, report);
    Ui_ClipTestBanner(kind.title, 0);
}

INT_PTR PositionProc(const PositionKind& kind, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(kind.number, dialog, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(dialog, message, wParam, lParam);
    PageContext* context =
        message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : Mdl_GetPageContext(dialog);
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        PositionInit(dialog, kind, context);
        return TRUE;
    case WM_MEASUREITEM:
        if (auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            measure && measure->CtlID == static_cast<UINT>(kind.combo)) {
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
        if (item->CtlID != static_cast<UINT>(kind.combo) || item->itemID == static_cast<UINT>(-1)) return FALSE;
        Ui_FillItemBackground(item);
        WCHAR text[kMessageBoxChars] = {};
        SendMessageW(item->hwndItem, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
        const auto* record = reinterpret_cast<const BYTE*>(item->itemData);
        const bool marked = record && item->itemData != static_cast<ULONG_PTR>(CB_ERR) && Cst_ItemMark(record);
        Mdl_DrawIconTextItem(item, marked ? 32515 : 0, text);
        if ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem) Ui_DrawItemFocus(item);
        return TRUE;
    }
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kind.helpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kind.helpIds));
        return TRUE;
    case WM_COMMAND: {
        const WORD id = LOWORD(wParam);
        if (id == static_cast<WORD>(kind.combo) && HIWORD(wParam) == CBN_SELENDOK)
            PositionChosen(dialog, kind, context);
        if (id == kDefault) PositionDefault(dialog, kind, context);
        if (id == kHelp) PositionHelp(dialog, kind, context);
        if (id == IDOK) EndDialog(dialog, IDOK);
        if (id == IDCANCEL) {
            OEMDEV* document = Mdl_GetOEMDev(context);
            if (const OEMDEV* backup = Mdl_GetOEMDevBackup(context); document && backup) *document = *backup;
            EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    }
    default: return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK Dlg_ListNameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(138, dialog, message, wParam, lParam, &hooked)) return hooked;
    PageContext* context =
        message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : Mdl_GetPageContext(dialog);
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        if (const InterSheetList* list = CurrentList()) std::memcpy(&g_nameKept, list, sizeof g_nameKept);
        LoadTexts(dialog, "Dlg_PerPageEditListName");
        Ui_LimitEditText(dialog, nullptr, kNameEdit, kNameChars);
        ShowName(dialog);
        return TRUE;
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kNameHelpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kNameHelpIds));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kNameEdit:
            if (HIWORD(wParam) == EN_UPDATE)
                Ui_CheckEditOnChange(dialog, context, kNameEdit, nullptr, nullptr, nullptr, kNameCheckChars);
            return TRUE;
        case IDOK: return NameOk(dialog, context);
        case IDCANCEL:
            if (InterSheetList* list = CurrentList()) {
                // The header as it was; the entries are the list's own.
                ISPerPage* pages = list->pages;
                const LONG count = list->pageCount;
                std::memcpy(list, &g_nameKept, sizeof *list);
                list->pages = pages;
                list->pageCount = count;
            }
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case kDefault: NameDefault(dialog, context); return TRUE;
        case kHelp: NameHelp(dialog, context); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

INT_PTR CALLBACK Dlg_PunchSettingDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PositionProc(kPunch, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK Dlg_StapleSettingDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PositionProc(kStaple, dialog, message, wParam, lParam);
}
