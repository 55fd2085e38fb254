// The custom paper dialog.
#include "printer/custom_paper_dialog.h"

#include <cstring>
#include <string>
#include <vector>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "devmode/devmode_ops.h"
#include "devmode/doc_defaults.h"
#include "dialog_helpers.h"
#include "model/device_options.h"
#include "papers/paper_lists.h"
#include "port_address.h"
#include "printer/device_acquire.h"
#include "printer_facts.h"
#include "sheet_context.h"
#include "ui/ui_modal.h"
#include "proc/proc_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "text_format.h"
#include "ui/ui_common.h"
#include "ui/ui_edit_rules.h"
#include "win/commctrl.h"
#include "win/user32_listbox.h"
#include "win/advapi32.h"
#include "win/winspool.h"
#include "win/wstr.h"
#include "custom_paper_units.h"

namespace {

// Slot index of the optional device hook that OfferToHook calls. The device calls in
// ReadDevicePapers are found by slot name instead, so they do not depend on a fixed index.
constexpr int kSlotDlgProc = 13;
using DeviceDlgProc = LRESULT (*)(int pageKey, HWND, UINT, WPARAM, LPARAM, int* handled);
// The same key names this dialog to the device hook and to the hint display in UpdateControls.
constexpr int kDialogKey = 210;
constexpr int kList = 1547, kStop = 1548, kAdd = 1549, kDelete = 1550, kName = 1553, kWidth = 1555, kWidthSpin = 1556,
              kWidthRange = 1557, kLength = 1559, kLengthSpin = 1560, kLengthRange = 1561, kMm = 1240, kInch = 1241,
              kRefresh = 3147, kHelp = 9;
// The user limit decides when Add is refused. The entry limit bounds each walk over a
// CustomPaperData array here, user and device papers together.
constexpr int kMaxUserPapers = 9, kMaxEntries = 29;
constexpr int kNameChars = 16;
constexpr int kSizeColumn = 140;  // the list's tab stop, in dialog units
constexpr DWORD kHelpContext = 8090;
constexpr int kCaptionDriver = 1, kNameTaken = 240, kLengthBelowWidth = 220;
constexpr int kCaptionWarning = 7, kPapersNotStored = 156;

// The dialog's working state (one dialog at a time).
struct CustomPaperState {
    // Null unless a dialog is set up: Init fills it and WM_DESTROY clears it, and WM_COMMAND
    // ignores everything while it is null.
    PageContext* context = nullptr;
    CustomPaperData kept{};                // as read when the dialog opened: its forms go on OK
    CustomPaperData ownCopy{};             // the working copy when the sheet has no work area
    DeviceCustomPaperData deviceBackup{};  // put back on Cancel
    int selected = -1;                     // also the process-wide row the constraint engine reads
    // While set, changes of the edits come from the dialog itself and must not reach the entry.
    // Init and UnitClicked set it, and ShowSelected sets and always clears it.
    bool switchingUnit = false;
    bool spun = false;       // the up-down wrote the next text change itself
    HWND tooltip = nullptr;  // the dialog's tooltip window, handed to the constraint checks
} g_state;

// Null when there is no current model. The helpers below then report the features as absent, and
// other callers must test for it.
const ModelRecord* Model() { return Ui_Model(); }
bool Mfp() { return Model() && Model()->PaperSizeFigureMFP; }
bool DevicePapers() { return Model() && Model()->SetCustomPaper_Device; }

// Gives the bounds in 0.1 mm, whereas entries hold 0.001 mm, so callers scale by 100 before
// comparing. Each bound is chosen on its own: a rule with only a minimum still takes its maximum
// from the model, and without rule and model both are 0.
void Range(int editId, LONG* minimum, LONG* maximum)
{
    const EditRule* rule = Ui_FindEditRule(editId);
    const ModelRecord* model = Model();
    const bool width = editId == kWidth;
    *minimum = rule && rule->minValue != kEditNoBound
                   ? rule->minValue
                   : (model ? (width ? model->UserPaper_WidthMin : model->UserPaper_LengthMin) : 0);
    *maximum = rule && rule->maxValue != kEditNoBound
                   ? rule->maxValue
                   : (model ? (width ? model->UserPaper_WidthMax : model->UserPaper_LengthMax) : 0);
}

// Picks the unit the edits and up-downs count in: 1 is whole mm, 2 is 0.1 mm, 3 is 0.01 inch and 4
// is 0.001 inch. The MFP models get the finer step, so 210 mm is 210 in code 1 and 2100 in code 2.
int DisplayCode(int unit) { return unit == 1 ? (Mfp() ? 4 : 3) : (Mfp() ? 2 : 1); }

// The paper code alone tells a device paper from a user paper, and only on models that support
// them. On other models an entry with code 525 counts as a user paper and stays editable.
bool IsDevicePaper(const CustomPaperEntry& entry)
{
    return DevicePapers() && entry.paperCode >= 521 && entry.paperCode <= 541;
}

// Each row's item data is a heap entry that the row owns. A missing row and a row without data
// both give null, so callers test just one case.
CustomPaperEntry* RowEntry(HWND dialog, int row)
{
    const LRESULT data = SendDlgItemMessageW(dialog, kList, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
    return data == LB_ERR || data == 0 ? nullptr : reinterpret_cast<CustomPaperEntry*>(data);
}
int RowCount(HWND dialog) { return static_cast<int>(SendDlgItemMessageW(dialog, kList, LB_GETCOUNT, 0, 0)); }
CustomPaperEntry* Selected(HWND dialog) { return g_state.selected >= 0 ? RowEntry(dialog, g_state.selected) : nullptr; }

// The selected row, kept where the constraint engine reads the selected paper's size as well.
void SelectRow(int row)
{
    // Any negative row becomes -1, the value for no selection. The list box itself is not touched,
    // so callers that pick a row in code also send LB_SETCURSEL.
    g_state.selected = row < 0 ? -1 : row;
    Ui_SetSelectedUserPaperRow(g_state.selected);
}

// The working copy of "CustomPaperData": the sheet's, whose user-paper count the hints read.
CustomPaperData& WorkingCopy()
{
    // The reference may point into the sheet's work area, so writes through it are seen there at
    // once, before OK is pressed.
    CustomPaperData* sheet = Prn_SheetCustomPaperData(Mdl_GetPageWorkArea(g_state.context));
    return sheet ? *sheet : g_state.ownCopy;
}

int UserRowCount(HWND dialog)
{
    int users = 0;
    for (int r = 0; r < RowCount(dialog); ++r)
        if (const CustomPaperEntry* e = RowEntry(dialog, r); e && !IsDevicePaper(*e)) ++users;
    return users;
}

// A list box has no message to change a row's text, so the row is deleted and inserted again at
// the same index. The entry pointer is read first and attached to the new row; the entry itself is
// neither copied nor freed, so pointers held by callers stay valid.
void WriteRow(HWND dialog, int row)
{
    const CustomPaperEntry* entry = RowEntry(dialog, row);
    if (!entry) return;
    WCHAR text[260];
    Prn_CustomPaperRowText(*entry, Mfp(), text);
    // Deleting the selected row clears the list's selection, so it is noted here and restored at
    // the end. LB_SETCURSEL sends no LBN_SELCHANGE, so this does not start the leave checks.
    const bool wasSelected = SendDlgItemMessageW(dialog, kList, LB_GETCURSEL, 0, 0) == row;
    SendDlgItemMessageW(dialog, kList, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
    SendDlgItemMessageW(dialog, kList, LB_INSERTSTRING, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageW(dialog, kList, LB_SETITEMDATA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(entry));
    if (wasSelected) SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

// The row gets its own copy of the entry, so the caller's data may change or go away afterwards.
// An index of -1 appends.
void AddRow(HWND dialog, int at, const CustomPaperEntry& entry)
{
    auto* copy = new CustomPaperEntry(entry);
    WCHAR text[260];
    Prn_CustomPaperRowText(*copy, Mfp(), text);
    const LRESULT row =
        SendDlgItemMessageW(dialog, kList, LB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    // LB_ERR and LB_ERRSPACE are both negative. No row took the copy, so it is freed here; Add
    // notices the failure because the row count has not grown.
    if (row < 0) {
        delete copy;
        return;
    }
    SendDlgItemMessageW(dialog, kList, LB_SETITEMDATA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(copy));
}

void FreeRows(HWND dialog)
{
    // The entries must go before the reset, since the list box drops the item data without freeing
    // what it points to.
    for (int r = 0; r < RowCount(dialog); ++r) delete RowEntry(dialog, r);
    SendDlgItemMessageW(dialog, kList, LB_RESETCONTENT, 0, 0);
}

// The working copy from the rows: user papers first, then device papers, at most 29.
CustomPaperData DataFromRows(HWND dialog)
{
    CustomPaperData data{};
    int n = 0;
    // Two passes over the rows put the groups in order: pass 0 takes user papers, pass 1 device
    // papers. Store and FillList rely on this order, because the first `count` entries must be
    // exactly the user papers.
    for (int pass = 0; pass < 2; ++pass)
        for (int r = 0; r < RowCount(dialog) && n < kMaxEntries; ++r) {
            const CustomPaperEntry* e = RowEntry(dialog, r);
            if (!e || IsDevicePaper(*e) != (pass == 1)) continue;
            data.entry[n++] = *e;
            if (pass == 0) ++data.count;
            else ++data.deviceCount;
        }
    return data;
}

void ShowLength(HWND dialog, int editId, int spinId, const CustomPaperEntry* entry)
{
    // With no entry the edit is emptied and the up-down keeps its last position.
    if (!entry) {
        SetDlgItemTextW(dialog, editId, u"");
        return;
    }
    LONG minimum = 0, maximum = 0;
    Range(editId, &minimum, &maximum);
    const int code = DisplayCode(entry->flag);
    const LONG shown =
        Prn_CustomPaperShownValue(editId == kWidth ? entry->width : entry->length, code, minimum, maximum);
    WCHAR text[32] = {};
    switch (code) {
    case 1: Txt_Format(text, 32, u"%d", {TextFormatArg::Number(shown)}); break;
    case 2:
        // The position counts tenths here: 2105 is written as 210.5.
        Txt_Format(text, 32, u"%d.%d", {TextFormatArg::Number(shown / 10), TextFormatArg::Number(shown % 10)});
        break;
    case 3: Ui_FormatHundredths(shown, text, 32); break;
    default: Ui_FormatThousandths(shown, text, 32); break;
    }
    // The up-down counts in the display unit and writes nothing into the edit: the text is ours.
    SendDlgItemMessageW(dialog, spinId, UDM_SETPOS32, 0, shown);
    SetDlgItemTextW(dialog, editId, text);
}

// `withHint`: the hint follows the new state (the opening shows its own hint afterwards).
void UpdateControls(HWND dialog, bool withHint = true)
{
    // Steps run from general to specific, and later ones override earlier ones: first whether a
    // row is selected, then whether it is a device paper, then the empty name, and last the right
    // to change settings.
    const CustomPaperEntry* entry = Selected(dialog);
    const bool device = entry && IsDevicePaper(*entry);
    for (int id : {1552, kName, 1554, kWidth, 1558, kLength, kWidthSpin, kLengthSpin, kMm, kInch, 1409})
        EnableWindow(GetDlgItem(dialog, id), entry ? TRUE : FALSE);
    // Device papers stay enabled but read-only, so their name and size can still be read and
    // copied.
    for (int id : {kName, kWidth, kLength}) SendDlgItemMessageW(dialog, id, EM_SETREADONLY, device ? TRUE : FALSE, 0);
    if (device)
        for (int id : {kWidthSpin, kLengthSpin, kMm, kInch}) EnableWindow(GetDlgItem(dialog, id), FALSE);
    // Device rows do not use up the user limit: with 9 user papers Add is greyed whatever the
    // number of device rows, and with 8 it is still allowed.
    const int users = DevicePapers() ? UserRowCount(dialog) : RowCount(dialog);
    const bool canAdd = users < kMaxUserPapers;
    EnableWindow(GetDlgItem(dialog, kAdd), canAdd ? TRUE : FALSE);
    EnableWindow(GetDlgItem(dialog, kDelete), RowCount(dialog) > 0 && entry && !device ? TRUE : FALSE);
    ShowWindow(GetDlgItem(dialog, kStop), canAdd ? SW_HIDE : SW_SHOW);
    // An entry without a name blocks OK, the list and Add, so the user must name it, delete it or
    // cancel. The other branch leaves Add alone, because its state was already set from the row
    // count above.
    if (entry && GetWindowTextLengthW(GetDlgItem(dialog, kName)) == 0)
        for (int id : {kAdd, kList, 1546, IDOK, kRefresh}) EnableWindow(GetDlgItem(dialog, id), FALSE);
    else
        for (int id : {kList, 1546, IDOK, kRefresh}) EnableWindow(GetDlgItem(dialog, id), TRUE);
    // This must stay last, since the steps above may have enabled the same controls. The list is
    // left out, so papers can still be looked through without the right to change them.
    if (!Mdl_CanChangeDevSettings(g_state.context))
        for (int id : {kAdd, kDelete, kName, kWidth, kLength, kWidthSpin, kLengthSpin, kMm, kInch, kRefresh})
            EnableWindow(GetDlgItem(dialog, id), FALSE);
    // The hint asks for a name while the selected paper has none.
    if (withHint) Cst_DispHint(dialog, g_state.context, kDialogKey, FALSE);
}

// Brings every control in line with the selected row. The unit comes first, since both the ranges
// and the texts are written in it; without a selection the locale decides.
void ShowSelected(HWND dialog, bool withHint = true)
{
    const CustomPaperEntry* entry = Selected(dialog);
    const int unit = entry ? entry->flag : (Mdl_IsInchLocale() ? 1 : 0);
    CheckRadioButton(dialog, kMm, kInch, unit == 1 ? kInch : kMm);
    const int code = DisplayCode(unit);
    Ui_ShowEditRange(dialog, nullptr, kWidth, kWidthSpin, kWidthRange, 2, code);
    Ui_ShowEditRange(dialog, nullptr, kLength, kLengthSpin, kLengthRange, 2, code);
    g_state.switchingUnit = true;  // the texts set here are not typed values
    SetDlgItemTextW(dialog, kName, entry ? entry->name : u"");
    ShowLength(dialog, kWidth, kWidthSpin, entry);
    ShowLength(dialog, kLength, kLengthSpin, entry);
    // Cleared before the controls are updated, and without regard to its former value. This call
    // is also what ends the quiet phase that Init begins.
    g_state.switchingUnit = false;
    UpdateControls(dialog, withHint);
}

void FillList(HWND dialog, const CustomPaperData& data)
{
    FreeRows(dialog);
    // Device entries follow the user entries in the array, so leaving their count out of the total
    // drops them on models that do not support them.
    const int total = std::min(kMaxEntries, data.count + (DevicePapers() ? data.deviceCount : 0));
    for (int i = 0; i < total; ++i) AddRow(dialog, -1, data.entry[i]);
    SelectRow(RowCount(dialog) > 0 ? 0 : -1);
    if (g_state.selected >= 0) SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, 0, 0);
}

// The name of a spooler form of the printer that is not one of the printer's former custom papers.
bool IsOtherForm(const std::u16string& name)
{
    // Former custom papers are left out because Store deletes their forms before it adds the new
    // ones. Without that, keeping a paper's own name would count as a clash.
    HANDLE printer = Mdl_GetPrinterHandle(g_state.context);
    DWORD needed = 0, count = 0;
    // The first call only asks for the size. If nothing is needed, or the second call fails, the
    // name counts as free.
    EnumFormsW(printer, 1, nullptr, 0, &needed, &count);
    if (needed == 0) return false;
    std::vector<BYTE> buffer(needed);
    if (!EnumFormsW(printer, 1, buffer.data(), needed, &needed, &count)) return false;
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
    for (DWORD f = 0; f < count; ++f) {
        if (!forms[f].pName || !wstr::EqualI(wstr::View(forms[f].pName), name)) continue;
        bool former = false;
        for (int k = 0; k < g_state.kept.count && k < kMaxEntries; ++k)
            if (wstr::EqualI(wstr::View(g_state.kept.entry[k].name), name)) former = true;
        if (!former) return true;
    }
    return false;
}

// Looks for the name, ignoring case, in the model's two paper tables, the other user rows and at
// last the spooler's forms. The tables end at an item with an empty key.
bool NameTaken(HWND dialog, const std::u16string& name)
{
    const ModelRecord* model = Model();
    // A model paper is shown under its name and, in the preview, its other name.
    for (const PaperSizeItem* p = model ? model->PaperSizeTable : nullptr; p && p->key[0]; ++p)
        if (wstr::EqualI(wstr::View(p->name), name) || wstr::EqualI(wstr::View(p->altName), name)) return true;
    for (const OutPaperSizeItem* p = model ? model->OutPaperSizeTable : nullptr; p && p->key[0]; ++p)
        if (wstr::EqualI(wstr::View(p->name), name) || wstr::EqualI(wstr::View(p->altName), name)) return true;
    for (int r = 0; r < RowCount(dialog); ++r) {
        const CustomPaperEntry* e = RowEntry(dialog, r);
        // The selected row is skipped, as it already holds the typed name and would match itself.
        // Device papers may share a name with a user paper.
        if (r == g_state.selected || !e || IsDevicePaper(*e)) continue;
        if (wstr::EqualI(wstr::View(e->name), name)) return true;
    }
    return IsOtherForm(name);
}

// The checks of leaving the selected entry; FALSE keeps the user on it.
bool LeaveEntry(HWND dialog)
{
    // No selection and device papers pass unchecked, since the user cannot edit either.
    const CustomPaperEntry* entry = Selected(dialog);
    if (!entry || IsDevicePaper(*entry)) return true;
    WCHAR name[32] = {};
    GetDlgItemTextW(dialog, kName, name, 32);
    const std::u16string text(wstr::View(name));
    // When a list click leads here, the list box has already moved to the new row. Its selection
    // is put back so that it agrees with g_state.selected again.
    auto stay = [dialog](int focus) {
        SetFocus(GetDlgItem(dialog, focus));
        SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(g_state.selected), 0);
        return false;
    };
    // An empty name and a taken name give the same message.
    if (text.empty() || NameTaken(dialog, text)) {
        Ui_MsgBoxStr(dialog, kCaptionDriver, kNameTaken, 0, MB_ICONWARNING | MB_OK, name, nullptr);
        return stay(kName);
    }
    // Equal sides pass; only a length below the width is refused. The sizes come from the entry,
    // which SizeTyped keeps up to date with each change of the text.
    if (Model() && Model()->Paper_L_LargerThan_W && entry->length < entry->width) {
        // The message table is addressed by character offset: message number times its slot.
        Mdl_ShowWarningMessage(dialog, kCaptionDriver * kMessageChars, kLengthBelowWidth * kMessageChars, nullptr);
        return stay(kWidth);
    }
    // The limits are checked in the entry's own unit, the one its texts are shown in.
    const int code = DisplayCode(entry->flag);
    if (!Ui_CheckEditOnLeave(dialog, g_state.context, kName, 0, 0, 0, kNameChars)) return stay(kName);
    if (!Ui_CheckEditOnLeave(dialog, g_state.context, kWidth, 1, 2, code, 0)) return stay(kWidth);
    if (!Ui_CheckEditOnLeave(dialog, g_state.context, kLength, 1, 2, code, 0)) return stay(kLength);
    return true;
}

// Turns the text of a size edit into 0.001 mm, stores it in the selected entry and rewrites its
// row. An empty edit counts as 0, and no limit is enforced here: half-typed numbers must be let
// through, and LeaveEntry does the checking.
void StoreTyped(HWND dialog, int editId)
{
    CustomPaperEntry* entry = Selected(dialog);
    if (!entry || g_state.switchingUnit || IsDevicePaper(*entry)) return;
    WCHAR text[260] = {};
    GetDlgItemTextW(dialog, editId, text, 260);
    LONG minimum = 0, maximum = 0;
    Range(editId, &minimum, &maximum);
    const LONG value = Prn_CustomPaperTypedValue(text[0] ? text : u"0", DisplayCode(entry->flag), minimum, maximum);
    // The imageable area keeps its margins: its far edge moves with the size.
    if (editId == kWidth) {
        // The far edge must be computed before the width is overwritten. With width 210000 and
        // right edge 205000, typing 200 mm gives 200000 + 205000 - 210000 = 195000, so the margin
        // of 5 mm stays.
        entry->margins[2] = value + entry->margins[2] - entry->width;
        entry->width = value;
    } else {
        entry->margins[3] = value + entry->margins[3] - entry->length;
        entry->length = value;
    }
    WriteRow(dialog, g_state.selected);
}

// The new unit is put into the entry first, so that the constraint check runs with it in place. If
// the check ends in a refusal or a warning the old unit returns, and ShowSelected then sets the
// radio buttons back from the entry.
void UnitClicked(HWND dialog, int id)
{
    CustomPaperEntry* entry = Selected(dialog);
    if (!entry) return;
    g_state.switchingUnit = true;
    const SHORT before = entry->flag;
    entry->flag = IsDlgButtonChecked(dialog, kMm) == BST_CHECKED ? 0 : 1;
    const int result = DoConstraints(0, dialog, g_state.tooltip, static_cast<WORD>(id), -1);
    if (result == kConstraintQuestionNo || result == kConstraintWarned) entry->flag = before;
    g_state.switchingUnit = false;
    WriteRow(dialog, g_state.selected);
    ShowSelected(dialog);
}

// Adds a nameless entry behind the last user row and selects it. Its size is that of the selected
// paper, which may be a device paper, or the model's default when nothing is selected.
void Add(HWND dialog)
{
    if (!LeaveEntry(dialog)) return;
    if ((DevicePapers() ? UserRowCount(dialog) : RowCount(dialog)) >= kMaxUserPapers) return;
    CustomPaperEntry entry{};
    if (const CustomPaperEntry* from = Selected(dialog)) {
        entry = *from;
    } else {
        const OEMDEV& defaults = Mdl_DefaultOEMDev();
        const LONG width = defaults.sizInUserDefPaperMM.cx, length = defaults.sizInUserDefPaperMM.cy;
        const PaperSizeItem* user = Model() ? Mdl_FindItemByKey(Model()->PaperSizeTable, "UserPaper") : nullptr;
        const LONG* m = user ? user->margins : nullptr;
        // The defaults are in 0.1 mm and entries in 0.001 mm, so 2100 becomes 210000.
        entry.width = width * 100;
        entry.length = length * 100;
        entry.margins[0] = (m ? m[0] : 0) * 100;
        entry.margins[1] = (m ? m[1] : 0) * 100;
        // The model gives the right and bottom margins as distances from the edge, while the entry
        // holds positions. A width of 2100 with a right margin of 42 gives (2100 - 42) * 100 =
        // 205800.
        entry.margins[2] = (width - (m ? m[2] : 0)) * 100;
        entry.margins[3] = (length - (m ? m[3] : 0)) * 100;
        entry.flag = Mdl_IsInchLocale() ? 1 : 0;
    }
    // A copied name would clash with its source. Empty, it makes UpdateControls hold the user here
    // until a name is typed.
    std::memset(entry.name, 0, sizeof entry.name);
    // Takes the lowest free code. Fewer than 9 user rows exist at this point, so one of the nine
    // codes 512 to 520 is free and the new paper never lands in the device range that starts at
    // 521.
    for (SHORT code = 512; code <= 541; ++code) {
        bool used = false;
        for (int r = 0; r < RowCount(dialog); ++r)
            if (const CustomPaperEntry* e = RowEntry(dialog, r); e && e->paperCode == code) used = true;
        if (!used) {
            entry.paperCode = code;
            break;
        }
    }
    // User rows stand before device rows, so their count is the index of the new row. When there
    // are no device rows behind it, the row is appended.
    const int at = UserRowCount(dialog);
    AddRow(dialog, at == RowCount(dialog) ? -1 : at, entry);
    if (UserRowCount(dialog) == at) return;  // no memory for the row
    SelectRow(at);
    SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    // Only the count is updated, for the rules and hints that read it. The entries are rebuilt
    // from the rows by DataFromRows when needed.
    WorkingCopy().count = static_cast<SHORT>(UserRowCount(dialog));
    // The rules show the stop icon (and its tip) that tells why Add greys once the list is full.
    DoConstraints(0, dialog, g_state.tooltip, 0, -1);
    ShowSelected(dialog);
    SetFocus(GetDlgItem(dialog, kName));
}

// Removes the selected user paper after a question; device papers cannot be deleted. The spooler's
// forms are not touched until OK.
void Delete(HWND dialog)
{
    CustomPaperEntry* entry = Selected(dialog);
    if (!entry || IsDevicePaper(*entry)) return;
    WCHAR name[32] = {};
    GetDlgItemTextW(dialog, kName, name, 32);
    if (Ui_MsgBoxStr(dialog, 5, 6, 330, MB_ICONQUESTION | MB_YESNO, name, nullptr) != IDYES) return;
    // The row still holds the freed pointer until the next line removes it, so nothing may read
    // the rows in between.
    delete entry;
    SendDlgItemMessageW(dialog, kList, LB_DELETESTRING, static_cast<WPARAM>(g_state.selected), 0);
    const int rows = RowCount(dialog);
    // The selection stays at the same index, which is now the next paper, or moves to the new last
    // row. Deleting row 2 of 0 to 2 leaves two rows and selects row 1.
    SelectRow(rows == 0 ? -1 : (g_state.selected < rows ? g_state.selected : rows - 1));
    // The rebuild comes before the constraint check, so that the check meets the lowered count.
    WorkingCopy() = DataFromRows(dialog);
    if (g_state.selected >= 0)
        SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(g_state.selected), 0);
    DoConstraints(0, dialog, g_state.tooltip, 0, -1);
    ShowSelected(dialog);
    SetFocus(GetDlgItem(dialog, rows ? kList : kAdd));
}

// Writes the list; only a written list replaces the spooler's forms.
bool Store(HWND dialog)
{
    HANDLE printer = Mdl_GetPrinterHandle(g_state.context);
    CustomPaperData& data = WorkingCopy();
    data = DataFromRows(dialog);
    WCHAR value[] = u"CustomPaperData";
    // The whole structure is stored as one binary value, so its memory layout is the stored
    // format. This comes before any form is deleted: on failure the old value and the old forms
    // still match.
    if (SetPrinterDataW(printer, value, REG_BINARY, reinterpret_cast<BYTE*>(&data), sizeof data) != ERROR_SUCCESS)
        return false;
    // The forms to delete come from the copy read at opening, not from the rows. This way the
    // forms of papers renamed or deleted in the dialog go as well.
    for (int k = 0; k < g_state.kept.count && k < kMaxEntries; ++k) {
        WCHAR name[20];
        std::memcpy(name, g_state.kept.entry[k].name, sizeof name);
        // Ends the name even if all 20 characters of the entry are in use.
        name[19] = 0;
        DWORD needed = 0;
        // Asked without a buffer, an existing form normally fails with ERROR_INSUFFICIENT_BUFFER,
        // so that error means the form is there.
        const BOOL found = GetFormW(printer, name, 1, nullptr, 0, &needed);
        if (found || GetLastError() == ERROR_INSUFFICIENT_BUFFER || GetLastError() == 0) DeleteFormW(printer, name);
    }
    ModelRecord* model = const_cast<ModelRecord*>(Model());
    // Updates the shared model record in place, and must run before the loop below reads
    // PrintableWidth.
    if (model) Mdl_ApplyMachinePrintableWidth(model, Mdl_GetDevOption(g_state.context), g_deviceOptionTable);
    // The first `count` entries are the user papers, so device papers get no spooler form. Names
    // are free again by now, because the former forms were deleted first.
    for (int k = 0; k < data.count; ++k) {
        CustomPaperEntry& e = data.entry[k];
        WCHAR name[20];
        std::memcpy(name, e.name, sizeof name);
        name[19] = 0;
        FORM_INFO_1W form{};
        form.Flags = FORM_USER;
        form.pName = name;
        // Spooler forms are measured in 0.001 mm like the entries, so the sizes pass through
        // unscaled.
        form.Size = {e.width, e.length};
        form.ImageableArea = {e.margins[0], e.margins[1], e.margins[2], e.margins[3]};
        // PrintableWidth is in 0.1 mm. With 2970 and a paper 305000 wide, 297000 is less than
        // 305000, so the imageable area runs from 0 to 297000 instead of using the entry's
        // margins.
        if (model && model->CustomPaperType == 3 && model->PrintableWidth * 100 < e.width) {
            form.ImageableArea.left = 0;
            form.ImageableArea.right = model->PrintableWidth * 100;
        }
        AddFormW(printer, 1, reinterpret_cast<BYTE*>(&form));
    }
    // Writes the device block that ReadDevicePapers may have replaced in memory; until here Cancel
    // can still restore it.
    if (DevicePapers()) Mdl_WriteDeviceCustomPaperData(printer);
    return true;
}

// The number a display unit shows, as the up-down holds it.
void WriteSpinText(HWND dialog, int editId, LONG position)
{
    const bool inch = IsDlgButtonChecked(dialog, kInch) == BST_CHECKED;
    WCHAR text[32] = {};
    if (!inch && !Mfp()) Txt_Format(text, 32, u"%d", {TextFormatArg::Number(position)});
    else if (!inch)
        Txt_Format(text, 32, u"%d.%d", {TextFormatArg::Number(position / 10), TextFormatArg::Number(position % 10)});
    else if (Mfp()) Ui_FormatThousandths(position, text, 32);
    else Ui_FormatHundredths(position, text, 32);
    SetDlgItemTextW(dialog, editId, text);
}

// Runs before the up-down moves. It works out the position the control is about to take and writes
// that as text; the control then applies the step itself, as WM_NOTIFY returns FALSE.
void Spin(HWND dialog, const NMUPDOWN* change)
{
    const int spinId = static_cast<int>(change->hdr.idFrom);
    const int editId = spinId == kWidthSpin ? kWidth : kLength;
    int low = 0, high = 0;
    SendDlgItemMessageW(dialog, spinId, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                        reinterpret_cast<LPARAM>(&high));
    // An up-down may have its range set with the upper end below the lower one, and the clamp
    // needs them in order.
    if (low > high) std::swap(low, high);
    // The sum is made in 64 bits, so a large step cannot overflow before it is clamped.
    const long long next = static_cast<long long>(change->iPos) + change->iDelta;
    const LONG position = static_cast<LONG>(next < low ? low : (next > high ? high : next));
    // Must be set before the text is written, because SetDlgItemTextW reports the change during
    // the call and SizeTyped then reads the flag.
    g_state.spun = true;
    WriteSpinText(dialog, editId, position);
}

// A typed width or length: checked while typing, the up-down follows, the entry takes it.
void SizeTyped(HWND dialog, int editId)
{
    // The check below may rewrite the text, which reports a change of its own.
    static bool checking = false;
    if (g_state.switchingUnit || checking) return;
    checking = true;
    const bool inch = IsDlgButtonChecked(dialog, kInch) == BST_CHECKED;
    const int code = inch ? (Mfp() ? 4 : 3) : (Mfp() ? 2 : 1);
    Ui_CheckEditRangeOnChange(dialog, g_state.context, editId, 1, 2, code);
    WCHAR text[260] = {};
    // Read after the check, so a text the check has rewritten is the one that counts.
    GetDlgItemTextW(dialog, editId, text, 260);
    LONG position = 0;
    // The hundredths are cut down to the up-down's unit: 210.5 parses to 21050, which is position
    // 2105 in 0.1 mm or 210 in whole mm.
    if (!inch) position = Ui_ParseHundredths(text) / (Mfp() ? 10 : 100);
    else position = Mfp() ? Ui_ParseThousandths(text) : Ui_ParseHundredths(text);
    // The up-down follows the typed number; it leaves the text, and the caret in it, as typed.
    if (g_state.spun) g_state.spun = false;
    else SendDlgItemMessageW(dialog, editId == kWidth ? kWidthSpin : kLengthSpin, UDM_SETPOS32, 0, position);
    checking = false;
    StoreTyped(dialog, editId);
}

// The rules on the size of the entry of the last selected row, in 0.1 mm; FALSE keeps the user on it.
bool CheckSize(HWND dialog, bool userPapersOnly)
{
    CustomPaperEntry* entry = Selected(dialog);
    if (!entry || (userPapersOnly && IsDevicePaper(*entry))) return true;
    // The exact sizes are saved, as the entry itself holds 0.1 mm values while the rules run.
    // Every way out below must bring it back to 0.001 mm.
    const LONG width = entry->width, length = entry->length;
    entry->width = CustomPaperTenths(width);
    entry->length = CustomPaperTenths(length);
    const int result = DoConstraints(0, dialog, g_state.tooltip, kLength, -1);
    // On a refusal the exact size returns and both the focus and the list selection go back to
    // this entry. Every other result lets the user move on.
    if (result == kConstraintQuestionNo) {
        entry->width = width;
        entry->length = length;
        SetFocus(GetDlgItem(dialog, kWidth));
        SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(g_state.selected), 0);
        return false;
    }
    // A size the rules left alone keeps its thousandths.
    entry->width = entry->width == CustomPaperTenths(width) ? width : entry->width * 100;
    entry->length = entry->length == CustomPaperTenths(length) ? length : entry->length * 100;
    WriteRow(dialog, g_state.selected);
    return true;
}

// "Get from Printer": the device's custom papers replace the device rows.
void ReadDevicePapers(HWND dialog)
{
    // The rows are rebuilt at the end, so the selected entry must be valid first. On a failed
    // query the function returns before the rows or the device block have changed.
    if (!LeaveEntry(dialog)) return;
    PageContext* context = g_state.context;
    const ModelRecord* model = Model();
    Mdl_RefreshDeviceAddress(nullptr, context);
    WCHAR printerName[MAX_PATH] = {};
    Mdl_GetPrinterName(Mdl_GetPrinterHandle(context), printerName, MAX_PATH);
    char address[64] = {};
    using InfoCall = BOOL (*)(LPCSTR, int*, int, void*, int, AcquireTrayItem*);
    using PapersCall = BOOL (*)(LPCSTR, int*, DeviceCustomPaper*);
    InfoCall ask = nullptr;
    PapersCall papersOf = nullptr;
    // The device calls are optional and are looked up by name. A missing one stays null and is
    // reported like a device that does not answer.
    for (int i = 0; i < kDeviceSlotCount; ++i) {
        if (std::strcmp(Mdl_DeviceSlotName(i), "DDProc_GetPrinterInfo_MIB") == 0)
            ask = reinterpret_cast<InfoCall>(Mdl_DeviceSlot(i));
        if (std::strcmp(Mdl_DeviceSlotName(i), "DDProc_InfinitePaperStatus") == 0)
            papersOf = reinterpret_cast<PapersCall>(Mdl_DeviceSlot(i));
    }
    int modelOk = 0;
    // The first query asks only whether the model fits, so that an unsuitable device is reported
    // before the longer list of trays is requested.
    if (Prn_QueryDeviceAddress(0, Mdl_DeviceLibrary(), printerName, Mdl_GetDevOption(context), nullptr, address) != 0 ||
        !ask || !ask(address, &modelOk, 0, nullptr, 0, nullptr)) {
        Ui_MsgBoxNum(dialog, 7, kMsgNoAnswer, 0, MB_OK | MB_ICONWARNING, 0, 0);
        return;
    }
    if (!modelOk) {
        Ui_MsgBoxNum(dialog, 7, kMsgUnsupportedModel, 0, MB_OK | MB_ICONWARNING, 0, 0);
        return;
    }
    std::vector<AcquireTrayItem> trays;
    for (const InTrayItem* t = model ? model->InTrayTable : nullptr; t && t->key[0]; ++t) {
        if (t->id == 7) continue;
        AcquireTrayItem item{};
        // The item starts zeroed and at most 31 characters are copied.
        std::memcpy(item.trayKey, t->key, strnlen(t->key, 31));
        trays.push_back(item);
    }
    DeviceCustomPaper papers[kDeviceCustomPapers] = {};
    // Goes in as the room in the array.
    int count = kDeviceCustomPapers;
    WaitCursor cursor;
    Ui_InitWaitCursor(&cursor);
    cursor.Show();
    // The order matters: the papers are asked for only after the tray query has succeeded and if
    // the device offers that call.
    const bool answered = ask(address, nullptr, 0, nullptr, static_cast<int>(trays.size()), trays.data()) && papersOf &&
                          papersOf(address, &count, papers);
    cursor.Hide();
    if (!answered) {
        Ui_MsgBoxNum(dialog, 7, kMsgNoAnswer, 0, MB_OK | MB_ICONWARNING, 0, 0);
        return;
    }
    // Replaces the shared device block in memory. Cancel undoes this from deviceBackup, and Store
    // writes the block to the printer.
    Mdl_BuildDeviceCustomPaperData(papers);
    for (size_t j = 0; j < trays.size(); ++j) {
        char name[129] = {};
        // The extra zeroed byte ends a name that fills all 128 bytes. Tray numbers start at 1 and
        // count the trays gathered above, so skipped trays take no number.
        std::memcpy(name, trays[j].customPaperName, 128);
        Mdl_AddDeviceCustomPaperTray(static_cast<int>(j + 1), name);
    }
    CustomPaperData& data = WorkingCopy();
    // Rebuilt from the rows before merging, so edits made since the opening are not lost when
    // FillList replaces every row.
    data = DataFromRows(dialog);
    Prn_MergeDeviceCustomPapers(&data, Mdl_DeviceCustomPaperData());
    FillList(dialog, data);
    ShowSelected(dialog);
}

// The hook sees each message first, WM_INITDIALOG included. Its result is used only if it sets
// `handled`; otherwise the dialog treats the message as usual.
bool OfferToHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto hook = reinterpret_cast<DeviceDlgProc>(Mdl_DeviceSlot(kSlotDlgProc));
    if (!hook) return false;
    int handled = 0;
    *result = hook(kDialogKey, dialog, message, wParam, lParam, &handled);
    return handled != 0;
}

void Init(HWND dialog, PageContext* context)
{
    // Everything from an earlier dialog is dropped here, so the context and the flags must be set
    // after this line.
    g_state = CustomPaperState{};
    g_state.context = context;
    // Until the selected paper is shown, the texts the dialog sets (its own, the up-downs' buddies)
    // are not typed values.
    g_state.switchingUnit = true;
    Ui_ShowDialogTexts(dialog, "Dlg_CustomPaper");
    Cst_CreateStopIconTooltips(dialog);
    g_state.tooltip = Cst_CreateTooltipWindow(dialog);
    Cst_StoreStopIconRect(dialog, Cst_StopIcons());
    CustomPaperData& data = WorkingCopy();
    Prn_ReadCustomPaperData(Mdl_GetPrinterHandle(context), &data);
    // Taken before device papers are merged in, so it describes only what the printer had stored.
    // Store and IsOtherForm depend on that.
    g_state.kept = data;
    // The size text of every row starts at one column, whatever the length of the name.
    const int sizeColumn = kSizeColumn;
    SendDlgItemMessageW(dialog, kList, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&sizeColumn));
    Ui_LimitEditText(dialog, nullptr, kName, kNameChars);
    SendDlgItemMessageW(dialog, kWidthSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kWidth)), 0);
    SendDlgItemMessageW(dialog, kLengthSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kLength)), 0);
    if (DevicePapers()) {
        if (const DeviceCustomPaperData* block = Mdl_DeviceCustomPaperData()) {
            // The backup must precede any use of the refresh button, since a refresh overwrites
            // the shared block.
            g_state.deviceBackup = *block;
            Prn_MergeDeviceCustomPapers(&data, block);
        }
    } else {
        ShowWindow(GetDlgItem(dialog, kRefresh), SW_HIDE);
    }
    FillList(dialog, data);
    // The opening's hint (how many papers may be registered) stands in the hint area as the
    // template placed it; the name hint of the later changes would put that area away first.
    ShowSelected(dialog, false);
    DoConstraints(0, dialog, g_state.tooltip, 0, -1);
    Cst_DispHint(dialog, context, 2225, FALSE);
}

}  // namespace

// Converts 0.001 mm to the display unit. Inch values at the minimum round up and at the maximum
// round down, so the shown number lies within the limits: a minimum of 900 (90 mm) shows as 355
// hundredths, since 354 would be 89.9 mm. Between the limits, 215900 gives 850.
LONG Prn_CustomPaperShownValue(LONG v, int code, LONG minimum, LONG maximum)
{
    switch (code) {
    case 4:
        if (v <= minimum * 100) return (minimum * 1000 + 253) / 254;
        if (v < maximum * 100) return (v * 10 + 127) / 254;
        return maximum * 1000 / 254;
    case 3:
        if (v <= minimum * 100) return (minimum * 100 + 253) / 254;
        if (v < maximum * 100) return (v + 127) / 254;
        return maximum * 100 / 254;
    case 2: return (v + 50) / 100;
    default: return (v + 500) / 1000;
    }
}

// The way back from text to 0.001 mm: 8.5 inch is 850 * 254 = 215900, the same for 8500
// thousandths. A typed value is not clamped to the limits here.
LONG Prn_CustomPaperTypedValue(const WCHAR* text, int code, LONG minimum, LONG maximum)
{
    switch (code) {
    case 4: return (Ui_ParseThousandths(text) * 254 + 5) / 10;
    case 3: return Ui_ParseHundredths(text) * 254;
    case 2: return (Ui_ParseHundredths(text) / 10) * 100;
    default: {
        LONG n = 0;
        for (const WCHAR* c = text; *c >= u'0' && *c <= u'9' && n < 1000000; ++c) n = n * 10 + (*c - u'0');
        // A limit that is no whole mm cannot be typed exactly, so its rounded number stands for
        // it. With a minimum of 1484, typing 148 would mean 1480 and fall short, so 148400 is
        // returned; a maximum of 4318 accepts 432 as 431800.
        if (n == (minimum + 5) / 10 && n * 10 < minimum) return minimum * 100;
        if (n == (maximum + 5) / 10 && n * 10 > maximum) return maximum * 100;
        return n * 1000;
    }
    }
}

// Builds a row as name, tab and size; the tab leads to the list's tab stop. The size uses the
// entry's own unit, so rows in mm and in inches can stand side by side.
void Prn_CustomPaperRowText(const CustomPaperEntry& entry, bool mfp, WCHAR out[260])
{
    WCHAR name[20];
    std::memcpy(name, entry.name, sizeof name);
    name[19] = 0;
    const auto I = [](LONG v) { return TextFormatArg::Number(v); };
    if (entry.flag != 1) {
        if (!mfp) {
            Txt_Format(out, 260, u"%s\t(%d x %dmm)",
                       {TextFormatArg::Text(name), I((entry.width + 500) / 1000), I((entry.length + 500) / 1000)});
        } else {
            const LONG w = CustomPaperTenths(entry.width), l = CustomPaperTenths(entry.length);
            Txt_Format(out, 260, u"%s\t(%d.%01d x %d.%01dmm)",
                       {TextFormatArg::Text(name), I(w / 10), I(w % 10), I(l / 10), I(l % 10)});
        }
        return;
    }
    LONG wMin = 0, wMax = 0, lMin = 0, lMax = 0;
    Range(kWidth, &wMin, &wMax);
    Range(kLength, &lMin, &lMax);
    const LONG scale = mfp ? 1000 : 100;
    auto inch = [scale, mfp](LONG v, LONG minimum, LONG maximum) {
        LONG shown = mfp ? (v * 10 + 127) / 254 : (v + 127) / 254;
        // Follows the limits of Prn_CustomPaperShownValue, so that row and edit agree. With a
        // minimum of 900, an entry of 90000 rounds to 354 and is raised to 355. Zero stays zero,
        // so an emptied edit does not show as the minimum.
        if (shown > 0) {
            const LONG low = (minimum * scale + 253) / 254, high = maximum * scale / 254;
            if (shown < low) shown = low;
            if (shown > high) shown = high;
        }
        return shown;
    };
    const LONG w = inch(entry.width, wMin, wMax), l = inch(entry.length, lMin, lMax);
    if (mfp)
        Txt_Format(out, 260, u"%s\t(%d.%03d x %d.%03dinch)",
                   {TextFormatArg::Text(name), I(w / 1000), I(w % 1000), I(l / 1000), I(l % 1000)});
    else
        Txt_Format(out, 260, u"%s\t(%d.%02d x %d.%02dinch)",
                   {TextFormatArg::Text(name), I(w / 100), I(w % 100), I(l / 100), I(l % 100)});
}

INT_PTR CALLBACK Prn_CustomPaperDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (OfferToHook(dialog, message, wParam, lParam, &hooked)) return hooked;
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        Init(dialog, reinterpret_cast<PageContext*>(lParam));
        return TRUE;
    case WM_COMMAND: {
        const WORD id = LOWORD(wParam), code = HIWORD(wParam);
        // The template's texts report changes before the dialog is set up.
        if (!g_state.context) return FALSE;
        switch (id) {
        case IDOK:
            // The checks run in this order and stop at the first refusal, so nothing is written
            // while the selected entry is invalid.
            if (!LeaveEntry(dialog) || !CheckSize(dialog, true)) return TRUE;
            if (!Store(dialog)) {
                // The printer's papers stay as they were; the dialog stays for another try.
                Ui_MsgBoxNum(dialog, kCaptionWarning, kPapersNotStored, 0, MB_ICONWARNING, 0, 0);
                return TRUE;
            }
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            // Refreshing replaces the device block shared outside this dialog, so closing it here
            // has to put the opening state back.
            if (DevicePapers())
                if (DeviceCustomPaperData* block = Mdl_DeviceCustomPaperData()) *block = g_state.deviceBackup;
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case kHelp: Mdl_ShowHelp(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
        case kMm:
        case kInch:
            if (code == BN_CLICKED) UnitClicked(dialog, id);
            return TRUE;
        case kAdd:
            // Add checks the entry again itself, but the size rules run only here. They have to
            // pass before a copy of the selected size is made.
            if (g_state.selected >= 0 && (!LeaveEntry(dialog) || !CheckSize(dialog, true))) return TRUE;
            Add(dialog);
            return TRUE;
        case kRefresh: ReadDevicePapers(dialog); return TRUE;
        case kDelete: Delete(dialog); return TRUE;
        case kList:
            if (code == LBN_SELCHANGE) {
                // The list has already moved, but g_state.selected is still the old row, so the
                // checks below apply to the entry being left. The new row is read first because a
                // refused check moves the list back.
                const int now = static_cast<int>(SendDlgItemMessageW(dialog, kList, LB_GETCURSEL, 0, 0));
                if (g_state.selected >= 0 && (!LeaveEntry(dialog) || !CheckSize(dialog, false))) return TRUE;
                SelectRow(now);
                ShowSelected(dialog);
            }
            return TRUE;
        case kName:
            // EN_UPDATE comes before the new text is drawn and EN_CHANGE after it, so the name is
            // checked first and stored second.
            if (code == EN_UPDATE)
                Ui_CheckEditOnChange(dialog, g_state.context, kName, nullptr, nullptr, nullptr, kNameChars);
            if (code == EN_CHANGE && !g_state.switchingUnit) {
                if (CustomPaperEntry* entry = Selected(dialog); entry && !IsDevicePaper(*entry)) {
                    WCHAR name[32] = {};
                    GetDlgItemTextW(dialog, kName, name, 32);
                    // Clearing the whole field removes the tail of a longer former name, which
                    // would otherwise be stored with the binary data.
                    std::memset(entry->name, 0, sizeof entry->name);
                    wstr::Copy(entry->name, 20, wstr::View(name));
                    WriteRow(dialog, g_state.selected);
                }
                // Each change of the name may switch between empty and named, which locks or frees
                // OK, the list and Add.
                UpdateControls(dialog);
            }
            return TRUE;
        case kWidth:
        case kLength:
            if (code == EN_CHANGE) {
                SizeTyped(dialog, id);
                // A size the dialog shows itself is no change: the state follows when it is done.
                if (!g_state.switchingUnit) UpdateControls(dialog);
            }
            return TRUE;
        default: return FALSE;
        }
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == UDN_DELTAPOS && (header->idFrom == kWidthSpin || header->idFrom == kLengthSpin))
            Spin(dialog, reinterpret_cast<const NMUPDOWN*>(lParam));
        // FALSE lets the up-down carry out the step that Spin has just written as text.
        return FALSE;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item->CtlID == 1015) {
            Cst_DrawHintIcon(item);
            return TRUE;
        }
        if (item->CtlID == kStop) {
            Cst_ReqDrawStopInfoIcon(dialog, kStop, item, Cst_StopIcons());
            return TRUE;
        }
        return FALSE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: Mdl_ShowHelp(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
    case WM_DESTROY:
        // The child windows still exist during WM_DESTROY, so the rows can be read and their
        // entries freed. Clearing the context and the process-wide row afterwards keeps later
        // messages and the constraint engine from using a closed dialog.
        FreeRows(dialog);
        g_state.context = nullptr;
        SelectRow(-1);
        return FALSE;
    default: return FALSE;
    }
}
