// Copy protection: the string list and the background pattern list with the strings registered on
// the device merged into them, the combo helpers every copy-protection dialog uses, and the simple
// copy-protection dialog (198: the string and the background pattern).
// The device's answer is outside input: its count is capped at the eight entries the record holds,
// each name is read from at most its 43 bytes, invalid UTF-8 becomes the replacement character and
// a name is cut to 31 characters without splitting a character.
#include <cstring>
#include <vector>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "model.h"
#include "model/option_lists.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "stamps/page_stamp_dialogs.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "text_format.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "win/commctrl.h"

using namespace stamp_dialogs;

namespace {

constexpr size_t kSlotOffset = offsetof(NupListItem, extra);  // u8 device slot, then u8 on device
constexpr int kDeviceNameChars = 31;

// The string list: its names come from "CPE_String", or for the simple dialog's models from
// "CPE_StringTYPE3_op", which also orders the rows and keeps those it lists.
NupListItem* StringRows() { return static_cast<NupListItem*>(List("CPE_StringTYPE3_op")); }
NupListItem* PatternRows() { return static_cast<NupListItem*>(List("CPE_CP_Pattern")); }

bool DeviceSlot(const NupListItem& row) { return reinterpret_cast<const BYTE*>(&row)[kSlotOffset] != 0; }
bool OnDevice(const NupListItem& row) { return reinterpret_cast<const BYTE*>(&row)[kSlotOffset + 1] != 0; }
void SetOnDevice(NupListItem& row, bool on) { reinterpret_cast<BYTE*>(&row)[kSlotOffset + 1] = on ? 1 : 0; }

// The names and on-device flags of the string list as loaded.
struct PristineRow {
    WCHAR name[kOptionNameChars];
    bool onDevice;
};
std::vector<PristineRow>& Pristine()
{
    static std::vector<PristineRow> pristine;
    return pristine;
}

// UTF-8 of at most `size` bytes (up to a NUL) into UTF-16, at most `maxUnits` units, never
// splitting a character; invalid sequences become U+FFFD.
void DecodeName(const char* text, size_t size, WCHAR* out, size_t maxUnits)
{
    size_t length = 0;
    while (length < size && text[length]) ++length;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t at = 0, units = 0;
    while (at < length) {
        unsigned long code = 0xFFFD;
        size_t used = 1;
        const unsigned char lead = bytes[at];
        size_t extra = lead < 0x80             ? 0
                       : (lead & 0xE0) == 0xC0 ? 1
                       : (lead & 0xF0) == 0xE0 ? 2
                       : (lead & 0xF8) == 0xF0 ? 3
                                               : 9;
        if (extra == 0) {
            code = lead;
        } else if (extra <= 3 && at + extra < length + 1 && at + extra <= length) {
            unsigned long value = lead & (0x3F >> extra);
            bool valid = true;
            for (size_t k = 1; k <= extra; ++k) {
                if (at + k >= length || (bytes[at + k] & 0xC0) != 0x80) {
                    valid = false;
                    break;
                }
                value = value << 6 | (bytes[at + k] & 0x3F);
            }
            static const unsigned long kMin[] = {0, 0x80, 0x800, 0x10000};
            if (valid && value >= kMin[extra] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
                code = value;
                used = extra + 1;
            }
        }
        const size_t need = code >= 0x10000 ? 2 : 1;
        if (units + need > maxUnits) break;
        if (need == 2) {
            out[units++] = static_cast<WCHAR>(0xD800 + ((code - 0x10000) >> 10));
            out[units++] = static_cast<WCHAR>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out[units++] = static_cast<WCHAR>(code);
        }
        at += used;
    }
    out[units] = 0;
}

void FillCombo(HWND dialog, int combo, NupListItem* rows)
{
    HWND box = GetDlgItem(dialog, combo);
    if (!box) return;
    SendMessageW(box, CB_RESETCONTENT, 0, 0);
    for (NupListItem* row = rows; row && row->item.key[0]; ++row) {
        WCHAR text[kOptionNameChars + 2] = {};
        if (DeviceSlot(*row) && OnDevice(*row)) {
            if (!row->item.name[0]) continue;  // the device holds it without a name
            Txt_Format(text, std::size(text), u"*%s", {TextFormatArg::Text(row->item.name)});
        } else {
            std::memcpy(text, row->item.name, sizeof row->item.name);
        }
        const LRESULT at = SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        if (at >= 0) SendMessageW(box, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(row));
    }
}

const NupListItem* SelectedRow(HWND dialog, int combo)
{
    return reinterpret_cast<const NupListItem*>(Page_SelectedComboRecord(dialog, combo));
}

void SelectRow(HWND dialog, int combo, bool deviceSlot, LONG id)
{
    HWND box = GetDlgItem(dialog, combo);
    if (!box) return;
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    const LRESULT count = SendMessageW(box, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT data = SendMessageW(box, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        if (data == CB_ERR || !data) continue;
        const auto* row = reinterpret_cast<const NupListItem*>(data);
        if (DeviceSlot(*row) == deviceSlot && row->item.id == id) {
            SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}

}  // namespace

void Stamp_KeepLoadedStrings()
{
    std::vector<PristineRow>& pristine = Pristine();
    pristine.clear();
    for (NupListItem* row = StringRows(); row && row->item.key[0]; ++row) {
        PristineRow kept{};
        std::memcpy(kept.name, row->item.name, sizeof kept.name);
        kept.onDevice = OnDevice(*row);
        pristine.push_back(kept);
    }
}

void Stamp_MergeDeviceStamps(const DeviceStampList* answer)
{
    NupListItem* rows = StringRows();
    if (!rows) return;
    const std::vector<PristineRow>& pristine = Pristine();
    size_t index = 0;
    for (NupListItem* row = rows; row->item.key[0] && index < pristine.size(); ++row, ++index) {
        std::memcpy(row->item.name, pristine[index].name, sizeof row->item.name);
        SetOnDevice(*row, pristine[index].onDevice);
    }
    if (!answer) return;
    SHORT count = 0;
    std::memcpy(&count, answer->bytes, sizeof count);
    const int entries = count < 0 ? 0 : count > kDeviceStampEntries ? kDeviceStampEntries : count;
    for (int e = 0; e < entries; ++e) {
        const BYTE* entry = answer->bytes + 4 + 48 * e;
        LONG number = 0;
        std::memcpy(&number, entry, sizeof number);
        if (!entry[4] || number < 1) continue;
        LONG slot = 0;
        for (NupListItem* row = rows; row->item.key[0]; ++row) {
            if (!DeviceSlot(*row) || ++slot != number) continue;
            SetOnDevice(*row, true);
            WCHAR name[kDeviceNameChars + 1] = {};
            DecodeName(reinterpret_cast<const char*>(entry + 5), 43, name, kDeviceNameChars);
            std::memset(row->item.name, 0, sizeof row->item.name);
            std::memcpy(row->item.name, name, sizeof name);
            break;
        }
    }
}

std::u16string Stamp_SummaryRowName(bool patterns, bool registered, LONG id)
{
    // The wanted row is the first of its kind with the id; a row the device holds without a name
    // hands the decision to the row after it.
    const NupListItem* row = patterns ? PatternRows() : StringRows();
    for (; row && row->item.key[0]; ++row)
        if ((patterns || DeviceSlot(*row) == registered) && LONG{row->item.id} == id) break;
    for (; row && row->item.key[0]; ++row) {
        WCHAR name[kOptionNameChars] = {};
        std::memcpy(name, row->item.name, sizeof name);
        name[kOptionNameChars - 1] = 0;
        if (!(DeviceSlot(*row) && OnDevice(*row))) return name;
        if (name[0]) return u"*" + std::u16string(name);
    }
    return {};
}

void Stamp_FillStringCombo(HWND dialog, PageContext*) { FillCombo(dialog, kStringCombo, StringRows()); }
void Stamp_FillPatternCombo(HWND dialog, PageContext*) { FillCombo(dialog, kPatternCombo, PatternRows()); }

void Stamp_SelectString(HWND dialog, PageContext* context)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    if (s->nStampType == 1) SelectRow(dialog, kStringCombo, true, s->nRecordStamp);
    else SelectRow(dialog, kStringCombo, false, s->nFixedStamp);
}

void Stamp_SelectPattern(HWND dialog, PageContext* context)
{
    if (const OEMDEV* s = Mdl_GetOEMDev(context)) SelectRow(dialog, kPatternCombo, true, s->nBackPattern);
}

BOOL Stamp_StoreString(HWND dialog, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    const NupListItem* row = SelectedRow(dialog, kStringCombo);
    if (!s || !row) return FALSE;
    if (DeviceSlot(*row)) {
        s->nRecordStamp = static_cast<BYTE>(row->item.id);
        s->nStampType = 1;
    } else {
        s->nFixedStamp = static_cast<BYTE>(row->item.id);
        s->nStampType = 0;
    }
    return TRUE;
}

BOOL Stamp_StorePattern(HWND dialog, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    const NupListItem* row = SelectedRow(dialog, kPatternCombo);
    if (!s || !row) return FALSE;
    if (DeviceSlot(*row)) s->nBackPattern = static_cast<BYTE>(row->item.id);
    return TRUE;
}

// ---- The simple copy-protection dialog (198) ----

namespace {

constexpr int kSimpleNumber = 198;
constexpr int kStringLabel = 2367, kPatternLabel = 2154, kDefault = 1032, kHelp = 9;
const DWORD kSimpleHelp[] = {2367, 4731, 2129, 4731, 2154, 4920, 2155, 4920, 1032, 9510, 1069, kNoHelp, 0, 0};
const int kSimpleNoRights[] = {kStringLabel, kStringCombo, kPatternLabel, kPatternCombo, kDefault};

void Lock(HWND dialog, PageContext* context) { Page_DisableWithoutRights(dialog, context, kSimpleNoRights); }

BOOL DrawComboText(const DRAWITEMSTRUCT* item)
{
    if (item->itemID != static_cast<UINT>(-1) && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        Ui_FillItemBackground(item);
        WCHAR text[kOptionNameChars + 2] = {};
        if (SendMessageW(item->hwndItem, CB_GETLBTEXTLEN, item->itemID, 0) < static_cast<LRESULT>(std::size(text)))
            SendMessageW(item->hwndItem, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
        Mdl_DrawIconTextItem(item, 0, text);
    }
    if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
        Ui_DrawItemFocus(item);
    return TRUE;
}

bool SimpleCommand(HWND dialog, PageContext* context, WORD id, WORD code)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    if (code == CBN_SELENDOK && (id == kStringCombo || id == kPatternCombo)) {
        const BYTE type = s.nStampType, fixed = s.nFixedStamp, record = s.nRecordStamp, pattern = s.nBackPattern;
        if (id == kStringCombo) Stamp_StoreString(dialog, context);
        else Stamp_StorePattern(dialog, context);
        if (Cst_IsRefused(DoConstraints(0, dialog, nullptr, id, -1))) {
            s.nStampType = type;
            s.nFixedStamp = fixed;
            s.nRecordStamp = record;
            s.nBackPattern = pattern;
            if (id == kStringCombo) Stamp_SelectString(dialog, context);
            else Stamp_SelectPattern(dialog, context);
        }
        Lock(dialog, context);
        return true;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
    case IDOK:
        Stamp_StoreString(dialog, context);
        Stamp_StorePattern(dialog, context);
        EndDialog(dialog, IDOK);
        return true;
    case IDCANCEL:
        if (const OEMDEV* backup = Mdl_GetOEMDevBackup(context)) s = *backup;
        EndDialog(dialog, IDCANCEL);
        return true;
    case kDefault:
        Mdl_FocusDlgItem(dialog, kDefault);
        if (const OEMDEV* d = Mdl_GetDefaultOEMDev(context)) {
            s.nStampType = d->nStampType;
            s.nFixedStamp = d->nFixedStamp;
            s.nRecordStamp = d->nRecordStamp;
            s.nBackPattern = d->nBackPattern;
        }
        Stamp_SelectString(dialog, context);
        Stamp_SelectPattern(dialog, context);
        DoConstraints(0, dialog, nullptr, 0, -1);
        Cst_DispHint(dialog, context, kSimpleNumber, 1);
        Lock(dialog, context);
        return true;
    case kHelp: Mdl_ShowHelp(dialog, HELP_CONTEXT, 4700); return true;
    default: return false;
    }
}

}  // namespace

INT_PTR CALLBACK Stamp_CopyProtectSimpleProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(kSimpleNumber, dialog, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(dialog, message, wParam, lParam);
    PageContext* context =
        message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : Mdl_GetPageContext(dialog);
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        OEMDEV* settings = Mdl_GetOEMDev(context);
        if (!settings) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        Ui_ShowDialogTexts(dialog, "Dlg_CopyProtectEdit", 1);
        Cst_StoreStopIconRect(dialog, Cst_StopIcons());
        if (OEMDEV* backup = Mdl_GetOEMDevBackup(context)) *backup = *settings;
        Stamp_FillStringCombo(dialog, context);
        Stamp_FillPatternCombo(dialog, context);
        DoConstraints(0, dialog, nullptr, 0, -1);
        Cst_DispHint(dialog, context, kSimpleNumber, 1);
        Stamp_SelectString(dialog, context);
        Stamp_SelectPattern(dialog, context);
        Lock(dialog, context);
        return TRUE;
    }
    case WM_MEASUREITEM:
        if (auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam); item && item->CtlType == ODT_COMBOBOX) {
            item->itemHeight = 16;
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item ||
            (item->CtlID != static_cast<UINT>(kStringCombo) && item->CtlID != static_cast<UINT>(kPatternCombo)))
            return FALSE;
        return DrawComboText(item);
    }
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kSimpleHelp));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kSimpleHelp));
        return TRUE;
    case WM_COMMAND:
        if (!Mdl_GetOEMDev(context)) return FALSE;
        return SimpleCommand(dialog, context, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    default: return FALSE;
    }
}
