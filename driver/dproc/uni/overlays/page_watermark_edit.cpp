// The watermark edit dialog (template 111): the sheet's printer-wide and own watermarks in one
// list in display order, with adding, deleting, moving and sharing of entries, every field of the
// current one, and its preview. The working settings follow every edit; the sheet's lists are
// replaced only at OK, and Cancel puts the settings taken at the start back.
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "model/model_items.h"
#include "model/option_lists.h"
#include "model/setting_domains.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "printer_facts.h"
#include "proc/proc_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_rights.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_edit_rules.h"
#include "ui/ui_fit_check.h"
#include "ui/ui_watermark_store.h"
#include "ui/ui_watermarks.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/kernel32.h"
#include "win/user32_paint.h"

namespace {

constexpr int kDialogNumber = 111;
// These are the ids of the template's controls. kHelpIds repeats them as plain numbers while
// kReadOnly and kEntryControls use the names, so a changed id has to be changed in the help table
// as well.
enum Control : int {
    kListGroup = 1450,
    kList = 1681,
    kUp = 1679,
    kDown = 1680,
    kNameLabel = 1682,
    kName = 1677,
    kTextLabel = 1683,
    kText = 1678,
    kNewAdd = 1602,
    kDelete = 1684,
    kPreview = 1693,
    kVerticalIcon = 1439,
    kHorizontalIcon = 1440,
    kVertical = 1696,
    kVerticalTop = 1698,
    kVerticalBottom = 1699,
    kHorizontal = 1697,
    kHorizontalLeft = 1700,
    kHorizontalRight = 1701,
    kPositionGroup = 1441,
    kXLabel = 1442,
    kX = 1443,
    kXUpDown = 1444,
    kXUnit = 1445,
    kYLabel = 1446,
    kY = 1447,
    kYUpDown = 1448,
    kYUnit = 1449,
    kCenter = 1342,
    kAngleLabel = 1383,
    kAngle = 1344,
    kAngleUpDown = 1346,
    kAngleUnit = 1384,
    kFontLabel = 1685,
    kFont = 1350,
    kStyleLabel = 1686,
    kStyle = 1352,
    kColourLabel = 1687,
    kColour = 1351,
    kSizeLabel = 1688,
    kSize = 1689,
    kSizeUpDown = 1349,
    kSizeUnit = 1690,
    kFrameLabel = 1691,
    kFrame = 1692,
    kDensityLabel = 1385,
    kDensitySample = 1451,
    kLight = 1694,
    kDensity = 1675,
    kThick = 1695,
    kSharing = 1581,
    kTransparent = 1056,
    kFirstPage = 1054,
    kRepeat = 1234,
    kDefault = 1032,
    kHelpButton = 9,
};
// Runs SelectionChange as a click in the list does, but without the test in Command that the
// list's selection differs from the settings' position.
constexpr UINT kSelectionMessage = WM_USER + 512;
// The information balloons beside the two position sliders (image over mask, from the image
// library) and their "ToolChipStr" texts.
constexpr WORD kVerticalBalloon = 405, kVerticalBalloonMask = 406;
constexpr WORD kHorizontalBalloon = 200, kHorizontalBalloonMask = 201;
constexpr int kVerticalTipText = 180, kHorizontalTipText = 181;
constexpr LPARAM kDensityTicks = 32;
// One below the 31 characters that remain when CheckName, TitleOf and ShowFields cut a title at
// index 31, so a typed name passes through them whole.
constexpr LONG kMaxTitleChars = 30;
// The limit for the watermark's text, set on the edit at Init, applied again at every change and
// checked once more at OK.
constexpr int kDefaultTextChars = 128;

// clang-format off
const DWORD kHelpIds[] = {
    1450, 5250, 1681, 5250, 1679, 5250, 1680, 5250, 1682, 5110, 1677, 5110, 1683, 5120, 1678, 5120, 1602, 5260,
    1684, 5270, 1439, 5190, 1696, 5190, 1698, 5190, 1699, 5190, 1440, 5190, 1697, 5190, 1701, 5190, 1700, 5190,
    1441, 5200, 1442, 5210, 1443, 5210, 1444, 5210, 1445, 5210, 1446, 5220, 1447, 5220, 1448, 5220, 1449, 5220,
    1342, 5230, 1383, 5160, 1344, 5160, 1346, 5160, 1384, 5160, 1685, 5130, 1350, 5130, 1686, 5150, 1352, 5150,
    1687, 5170, 1351, 5170, 1688, 5140, 1689, 5140, 1349, 5140, 1690, 5140, 1691, 5180, 1692, 5180, 1385, 5280,
    1451, 5280, 1694, 5280, 1675, 5280, 1695, 5280, 1581, 5240, 1056, 5030, 1054, 5040, 1234, 5050, 1693, kNoHelp,
    1069, kNoHelp, 1032, 9510, 0, 0,
};
// clang-format on

// The controls a user without the right to change document settings only looks at.
const int kReadOnly[] = {kListGroup,       kList,           kUp,          kDown,
                         kNameLabel,       kName,           kTextLabel,   kText,
                         kNewAdd,          kDelete,         kFontLabel,   kFont,
                         kStyleLabel,      kStyle,          kColourLabel, kColour,
                         kDensity,         kSizeLabel,      kSize,        kSizeUpDown,
                         kSizeUnit,        kAngleLabel,     kAngle,       kAngleUpDown,
                         kAngleUnit,       kFrameLabel,     kFrame,       kVertical,
                         kVerticalTop,     kVerticalBottom, kHorizontal,  kHorizontalLeft,
                         kHorizontalRight, kPositionGroup,  kXLabel,      kX,
                         kXUpDown,         kXUnit,          kYLabel,      kY,
                         kYUpDown,         kYUnit,          kCenter,      kDensityLabel,
                         kLight,           kThick,          kSharing,     kTransparent,
                         kFirstPage,       kRepeat,         kDefault};
// The controls of the current entry, enabled only while it may be edited.
const int kEntryControls[] = {kNameLabel,
                              kName,
                              kTextLabel,
                              kText,
                              kDelete,
                              kFontLabel,
                              kFont,
                              kStyleLabel,
                              kStyle,
                              kColourLabel,
                              kColour,
                              kDensityLabel,
                              kDensitySample,
                              kLight,
                              kDensity,
                              kThick,
                              kSizeLabel,
                              kSize,
                              kSizeUpDown,
                              kSizeUnit,
                              kFrameLabel,
                              kFrame,
                              kSharing,
                              kTransparent,
                              kFirstPage,
                              kRepeat,
                              kVertical,
                              kVerticalTop,
                              kVerticalBottom,
                              kHorizontal,
                              kHorizontalLeft,
                              kHorizontalRight,
                              kPositionGroup,
                              kXLabel,
                              kX,
                              kXUpDown,
                              kXUnit,
                              kYLabel,
                              kY,
                              kYUpDown,
                              kYUnit,
                              kCenter,
                              kAngleLabel,
                              kAngle,
                              kAngleUpDown,
                              kAngleUnit,
                              kDefault};

// One entry of the list: which list it belongs to and its watermark.
struct WatermarkListItem {
    // Nonzero for a printer-wide entry, 0 for one of the user's own. For the current entry it
    // follows DialogState::kind, and at OK it decides which of the sheet's two lists takes the
    // record.
    LONG shared;
    // The watermark as last stored. For the current entry the newest edits are in the settings'
    // WmkInfo until CommitAndSelect copies them here, so code that reads this record directly can
    // see older values.
    WatermarkInfo record;
};

// What the dialog remembers for its window beside the settings. An instance comes into being at
// the first State call for the window and goes away in Destroy.
struct DialogState {
    // Handed to DoConstraints by every Check, unlike the other two, which belong to the balloon
    // icons beside the sliders.
    HWND tooltip = nullptr;
    HWND verticalTip = nullptr;
    HWND horizontalTip = nullptr;
    LONG kind = 0;  // 1: the current watermark is a printer-wide one, 2: the user's own
    // True just while NewAdd calls ShowCurrent. It makes ShowCurrent take the new entry's record
    // even if that has no title yet.
    bool adding = false;
};
std::map<HWND, DialogState>& States()
{
    static std::map<HWND, DialogState> states;
    return states;
}
// Inserts an empty state when the window has none, so a call after Destroy would leave a stray
// entry behind. The reference stays valid while other windows come and go, because a std::map does
// not move its elements; Init and Sharing hold on to it across other calls.
DialogState& State(HWND dialog) { return States()[dialog]; }

PageContext* ContextOf(HWND dialog) { return Mdl_GetPageContext(dialog); }

// Runs the constraints for one control. Callers pass the control that changed, or 0 after the
// whole record was set or replaced, as Init, Delete and Default do. Where a change can be taken
// back, the result goes to Cst_IsRefused and the caller restores the old value itself.
int Check(HWND dialog, int id) { return DoConstraints(0, dialog, State(dialog).tooltip, static_cast<WORD>(id), -1); }

void Hint(HWND dialog) { Cst_DispHint(dialog, ContextOf(dialog), kDialogNumber, 1); }

HWND List(HWND dialog) { return GetDlgItem(dialog, kList); }
LONG ItemCount(HWND dialog) { return static_cast<LONG>(SendMessageW(List(dialog), LB_GETCOUNT, 0, 0)); }
WatermarkListItem* ItemAt(HWND dialog, LONG index)
{
    // The item data is the pointer that FillList or NewAdd attached. An index outside the list
    // gives LB_ERR and a row without memory gives 0; both come back as null, so callers test the
    // result.
    const LRESULT data = SendMessageW(List(dialog), LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    return data == LB_ERR ? nullptr : reinterpret_cast<WatermarkListItem*>(data);
}
// Gives -1 (LB_ERR) when no row is selected. The list box moves its selection before it reports a
// click, so during a selection change this is the new row while wWmkListPos still names the old
// one.
LONG Selected(HWND dialog) { return static_cast<LONG>(SendMessageW(List(dialog), LB_GETCURSEL, 0, 0)); }

std::u16string TitleOf(const WatermarkInfo& record)
{
    // The buffer is zeroed and longer than the copied field, so the text is terminated even if the
    // field itself is full.
    WCHAR title[33] = {};
    std::memcpy(title, record.szWmkTitle, sizeof record.szWmkTitle);
    title[31] = 0;
    return title;
}

void CopyText(void* field, size_t units, const WCHAR* text)
{
    // The whole field is cleared first because ShowCurrent and FieldChange compare records with
    // memcmp: the tail of a longer earlier text would count as a difference. At most units - 1
    // characters are copied, so "DRAFT" in a field of 32 units becomes 5 characters and 27 zeros,
    // and a text of 40 characters is cut to 31.
    std::memset(field, 0, units * sizeof(WCHAR));
    size_t length = 0;
    while (length + 1 < units && text[length]) ++length;
    std::memcpy(field, text, length * sizeof(WCHAR));
}
// Works on real arrays only: with a pointer, sizeof would give the size of the pointer and the
// text would be cut to a few characters.
#define COPY_TEXT(field, text) CopyText((field), sizeof(field) / sizeof(WCHAR), (text))

// The user may change the printer-wide list: an administrator, not in the preferences of a
// connection to another computer's printer.
bool MayAdminister(const PageContext* context)
{
    const HANDLE printer = Mdl_GetPrinterHandle(context);
    WCHAR name[MAX_PATH] = {};
    // Without the printer's name the right cannot be asked for, so the answer is no.
    if (!Mdl_GetPrinterName(printer, name, MAX_PATH)) return false;
    if (Mdl_IsDocumentPropertiesMode(context) && Mdl_IsPrinterConnection(printer)) return false;
    return Ui_CanAdministerPrinter(name) != FALSE;
}

// Passes the settings' watermark to the preview and asks for a repaint of the preview and the
// density sample. The painting itself happens later, when the paint messages arrive, so a caller
// may still set the density slider after this call, as AfterEntryChange does through ShowFields.
void RefillPreview(HWND dialog)
{
    const PageContext* context = ContextOf(dialog);
    if (const OEMDEV* s = Mdl_GetOEMDev(context)) Wm_SetPreviewFromRecord(Ui_GetWatermarkPreview(context), &s->WmkInfo);
    InvalidateRect(GetDlgItem(dialog, kPreview), nullptr, FALSE);
    InvalidateRect(GetDlgItem(dialog, kDensitySample), nullptr, FALSE);
}

// The slider runs opposite to the colour: density 255 is black (0x000000) and 0 is white
// (0xFFFFFF). Only the low byte is read, since the dialog writes the same value to all three
// colour bytes: 0xBFBFBF gives 255 - 191 = 64.
LONG Density(const WatermarkInfo& mark) { return 255 - static_cast<LONG>(mark.crColor & 0xFF); }

// Settings hold an option's id, not its row, so the row is found through the OptionListItem that
// FillRows attached to it.
void SelectComboRow(HWND dialog, int id, LONG value)
{
    HWND combo = GetDlgItem(dialog, id);
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        if (data != CB_ERR && data && reinterpret_cast<const OptionListItem*>(data)->id == value) {
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
    // An id without a row leaves nothing selected instead of showing a wrong option. SelectedRowId
    // then fails, and ReadControls stops at this list until the user picks a row.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// The counterpart of SelectComboRow: gives the id behind the selected row. With no selection it
// returns false and leaves the value untouched.
bool SelectedRowId(HWND dialog, int id, LONG* value)
{
    HWND combo = GetDlgItem(dialog, id);
    const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (at < 0) return false;
    const auto data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
    if (data == CB_ERR || !data) return false;
    *value = reinterpret_cast<const OptionListItem*>(data)->id;
    return true;
}

void FillRows(HWND dialog, int id, const char* feature)
{
    HWND combo = GetDlgItem(dialog, id);
    auto* rows = static_cast<OptionListItem*>(Mdl_FindFeatureList(feature));
    if (!combo || !rows) return;
    // A row with an empty key ends the table. The combo keeps pointers into the table rather than
    // copies, and DrawItem reads the name and icon through them, so the table has to outlive the
    // dialog.
    for (int i = 0; rows[i].key[0]; ++i) {
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rows[i].name));
        if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&rows[i]));
    }
}

// Every field control from the current watermark; the change notices this sends are ignored.
bool g_showing = false;
void ShowFields(HWND dialog)
{
    const OEMDEV* s = Mdl_GetOEMDev(ContextOf(dialog));
    if (!s) return;
    const WatermarkInfo& m = s->WmkInfo;
    // Setting an edit's text sends EN_CHANGE at once, inside the call. Without this flag
    // TextChange would answer each of these with its own reads and writes while half of the fields
    // still show the previous entry. Any new exit between here and the end has to clear the flag,
    // or typing would no longer reach the settings.
    g_showing = true;
    WCHAR title[33] = {}, text[130] = {}, face[33] = {};
    std::memcpy(title, m.szWmkTitle, sizeof m.szWmkTitle);
    std::memcpy(text, m.szWmkStr, sizeof m.szWmkStr);
    std::memcpy(face, m.szFontName, sizeof m.szFontName);
    title[31] = text[128] = face[31] = 0;
    SetDlgItemTextW(dialog, kName, title);
    SetDlgItemTextW(dialog, kText, text);
    // A font that is not in the list gives -1 here, and CB_SETCURSEL with -1 clears the selection.
    // ReadControls then keeps the font name that the record already has.
    const LRESULT at =
        SendDlgItemMessageW(dialog, kFont, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(face));
    SendDlgItemMessageW(dialog, kFont, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    SelectComboRow(dialog, kStyle, m.nStyle);
    SelectComboRow(dialog, kFrame, m.wFrame);
    SetDlgItemInt(dialog, kSize, m.wSize, FALSE);
    SetDlgItemInt(dialog, kAngle, static_cast<UINT>(m.nAngle), TRUE);
    SetDlgItemInt(dialog, kX, static_cast<UINT>(m.ptWmkPos.x), TRUE);
    SetDlgItemInt(dialog, kY, static_cast<UINT>(m.ptWmkPos.y), TRUE);
    SendDlgItemMessageW(dialog, kHorizontal, TBM_SETPOS, TRUE, m.ptWmkPos.x);
    // The vertical slider holds the negated y, because a vertical trackbar has its lowest value at
    // the top while a larger y is to be shown higher up: y = 30 puts the slider at -30. Scroll,
    // TextChange and the up-down notice use the same sign.
    SendDlgItemMessageW(dialog, kVertical, TBM_SETPOS, TRUE, -m.ptWmkPos.y);
    SendDlgItemMessageW(dialog, kDensity, TBM_SETPOS, TRUE, Density(m));
    CheckDlgButton(dialog, kTransparent, m.bBkGrnd ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kFirstPage, m.bFstPg ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kRepeat, m.bMultiStamp ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kSharing, State(dialog).kind == 1 ? BST_CHECKED : BST_UNCHECKED);
    g_showing = false;
}

void Enable(HWND dialog, int id, bool on) { Mdl_EnableIfVisible(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

// Decides which controls are enabled, from the two list counts, the kind of the current entry and
// the user's rights. The order matters: later steps override earlier ones, first the general
// enabling, then the rules of single buttons, then the blanket disabling for an entry that may not
// be edited and for a user without the right to change settings.
void UpdateControls(HWND dialog)
{
    const PageContext* context = ContextOf(dialog);
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    LONG shared = 0, own = 0;
    const LONG count = ItemCount(dialog);
    for (LONG i = 0; i < count; ++i)
        if (const WatermarkListItem* item = ItemAt(dialog, i)) ++(item->shared ? shared : own);
    const bool administer = MayAdminister(context);
    const bool any = count > 0;
    const bool currentShared = State(dialog).kind == 1;
    // A printer-wide entry with a key is a built-in one. It can be neither deleted nor made the
    // user's own, whatever the rights of the user.
    const bool builtIn = currentShared && s->WmkInfo.szKey[0] != 0;
    const bool editable = any && (!currentShared || administer);
    if (editable)
        for (int id : kEntryControls) Enable(dialog, id, true);
    // The box can be switched only if the other list has room: a shared entry needs a free place
    // among the user's own, an own entry a free place among the shared ones.
    Enable(dialog, kSharing,
           any && administer &&
               ((currentShared && !builtIn && own < kSheetUserWatermarks) ||
                (!currentShared && shared < kSheetSharedWatermarks)));
    // A new entry needs room in a list that the user may write to, so a user who is no
    // administrator depends on the own list alone.
    Enable(dialog, kNewAdd, own < kSheetUserWatermarks || (administer && shared < kSheetSharedWatermarks));
    Enable(dialog, kDelete, any && (!currentShared || (administer && !builtIn)));
    Enable(dialog, kUp, s->wWmkListPos != 0);
    // With three entries at position 2 this is 3 < 3, so the last entry cannot move down. In an
    // empty list it is 1 < 0, which disables the button too.
    Enable(dialog, kDown, s->wWmkListPos + 1 < shared + own);
    for (int id : {kTransparent, kFirstPage, kRepeat, kDefault}) Enable(dialog, id, any);
    if (!editable)
        for (int id : kEntryControls) EnableWindow(GetDlgItem(dialog, id), FALSE);
    if (!Mdl_CanChangeDocSettings(context))
        for (int id : kReadOnly) EnableWindow(GetDlgItem(dialog, id), FALSE);
    // A disabled control that keeps the focus would swallow the keyboard. Focus moves on to the
    // next control, but from the Down button back to the previous one.
    HWND focus = GetFocus();
    if (focus && GetParent(focus) == dialog && !IsWindowEnabled(focus))
        SendMessageW(dialog, WM_NEXTDLGCTL, GetDlgCtrlID(focus) == kDown ? 1 : 0, FALSE);
}

// Selects and takes the entry at the settings' position.
void ShowCurrent(HWND dialog)
{
    PageContext* context = ContextOf(dialog);
    OEMDEV* s = Mdl_GetOEMDev(context);
    const LONG count = ItemCount(dialog);
    if (s && count > 0) {
        // The stored position can point past the end of the list, for instance 5 with three
        // entries. It then becomes 0, and as this changes the settings without the user doing
        // anything, the sheet is marked as changed.
        if (s->wWmkListPos >= count) {
            s->wWmkListPos = 0;
            SendMessageW(GetParent(dialog), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog), 0);
            Es_MarkSettingsUntitled(dialog, s);
        }
        // The entry's record replaces the working one only if it differs and has a title. FillList
        // leaves a zeroed record for an entry whose watermark was not found, and copying that
        // would wipe the settings. The adding flag lets the untitled record of a new entry
        // through.
        if (WatermarkListItem* item = ItemAt(dialog, s->wWmkListPos)) {
            if (std::memcmp(&item->record, &s->WmkInfo, sizeof item->record) != 0 &&
                (State(dialog).adding || item->record.szWmkTitle[0]))
                s->WmkInfo = item->record;
            State(dialog).kind = item->shared ? 1 : 2;
        }
        // LB_SETCURSEL sends no LBN_SELCHANGE, so this does not lead back into SelectionChange. It
        // also returns the highlight to the old row after a refused click.
        SendMessageW(List(dialog), LB_SETCURSEL, s->wWmkListPos, 0);
    }
    UpdateControls(dialog);
}

// Builds the list in display order and gives each row its own copy of the watermark. From here on
// the dialog works on these copies, and the sheet's lists stay as they were until Ok rebuilds
// them. The copies belong to the rows and are freed by Delete or Destroy.
void FillList(HWND dialog)
{
    const SheetWatermarks lists = Ui_GetSheetWatermarks(ContextOf(dialog));
    HWND list = List(dialog);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (LONG i = 0; i < lists.orderCount; ++i) {
        const WatermarkOrderEntry& entry = lists.order[i];
        WCHAR name[33] = {};
        std::memcpy(name, entry.name, sizeof entry.name);
        name[31] = 0;
        const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        auto* item = static_cast<WatermarkListItem*>(LocalAlloc(LPTR, sizeof(WatermarkListItem)));
        if (at < 0 || !item) {
            if (item) LocalFree(item);
            continue;
        }
        // LPTR memory starts zeroed, so if the order entry names a watermark that is not found,
        // the record stays empty and ShowCurrent passes over it.
        item->shared = entry.shared ? 1 : 0;
        if (const WatermarkInfo* found = Ui_FindOrderedWatermark(ContextOf(dialog), &entry)) item->record = *found;
        SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(item));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

// The name typed: not empty and no other entry's; it becomes the current title.
bool CheckName(HWND dialog)
{
    OEMDEV* s = Mdl_GetOEMDev(ContextOf(dialog));
    WCHAR name[64] = {};
    GetDlgItemTextW(dialog, kName, name, 64);
    name[31] = 0;
    if (!name[0]) {
        Ui_MsgBoxNum(dialog, 1, 3, 140, MB_ICONWARNING, 0, 0);
        return false;
    }
    const LONG count = ItemCount(dialog);
    for (LONG i = 0; i < count; ++i) {
        // The current entry is skipped by the settings' position and not by the list's selection:
        // while the user changes rows the selection is already on the new row, but the name still
        // belongs to the old one.
        if (i == s->wWmkListPos) continue;
        const WatermarkListItem* item = ItemAt(dialog, i);
        // Both names are cut to 31 characters before the comparison, which is exact, so "Draft"
        // and "DRAFT" count as different names.
        if (item && TitleOf(item->record) == std::u16string(name)) {
            Ui_MsgBoxStr(dialog, 1, 4, 180, MB_ICONWARNING, name, nullptr);
            return false;
        }
    }
    COPY_TEXT(s->WmkInfo.szWmkTitle, name);
    return true;
}

// Used where the value has to be valid. Both ends of the range are allowed; an empty or
// non-numeric field clears ok and is treated like a number out of range. On failure the value is
// untouched, the message names the two limits and the focus goes to the field.
bool ReadNumber(HWND dialog, int id, LONG low, LONG high, int second, LONG* value)
{
    BOOL ok = FALSE;
    const int read = static_cast<int>(GetDlgItemInt(dialog, id, &ok, TRUE));
    if (ok && read >= low && read <= high) {
        *value = read;
        return true;
    }
    Ui_MsgBoxNum(dialog, 1, 2, second, MB_ICONWARNING, low, high);
    SetFocus(GetDlgItem(dialog, id));
    return false;
}

// Reads every control into the current watermark; at the first bad field its message is shown
// and the focus goes there.
bool ReadControls(HWND dialog)
{
    // Each field is stored as soon as it has passed, so after a failure the ones before the bad
    // field are already in the settings. CommitAndSelect stores the record in its entry before it
    // calls this, and its callers then bring that state back through ShowCurrent.
    OEMDEV* s = Mdl_GetOEMDev(ContextOf(dialog));
    WatermarkInfo& m = s->WmkInfo;
    if (!CheckName(dialog)) {
        SetFocus(GetDlgItem(dialog, kName));
        return false;
    }
    WCHAR text[130] = {};
    GetDlgItemTextW(dialog, kText, text, 129);
    if (!text[0]) {
        Ui_MsgBoxNum(dialog, 1, 3, 141, MB_ICONWARNING, 0, 0);
        SetFocus(GetDlgItem(dialog, kText));
        return false;
    }
    COPY_TEXT(m.szWmkStr, text);
    const LRESULT font = SendDlgItemMessageW(dialog, kFont, CB_GETCURSEL, 0, 0);
    if (font >= 0) {
        WCHAR face[80] = {};
        // CB_GETLBTEXT takes no buffer size, so the length is asked for first. The name is then
        // cut to 31 characters, the longest face name a LOGFONT can hold.
        if (SendDlgItemMessageW(dialog, kFont, CB_GETLBTEXTLEN, static_cast<WPARAM>(font), 0) < 80)
            SendDlgItemMessageW(dialog, kFont, CB_GETLBTEXT, static_cast<WPARAM>(font), reinterpret_cast<LPARAM>(face));
        face[31] = 0;
        COPY_TEXT(m.szFontName, face);
    }
    LONG value = 0;
    if (!ReadNumber(dialog, kSize, kWatermarkSizeRange.low, kWatermarkSizeRange.high, 70, &value)) return false;
    m.wSize = static_cast<WORD>(value);
    if (!SelectedRowId(dialog, kStyle, &value)) {
        SetFocus(GetDlgItem(dialog, kStyle));
        return false;
    }
    m.nStyle = static_cast<SHORT>(value);
    if (!ReadNumber(dialog, kAngle, kWatermarkAngleRange.low, kWatermarkAngleRange.high, 71, &value)) return false;
    m.nAngle = static_cast<SHORT>(value);
    const LONG density = static_cast<LONG>(SendDlgItemMessageW(dialog, kDensity, TBM_GETPOS, 0, 0));
    // Multiplying by 0x010101 puts the same byte into red, green and blue: density 64 gives 191 =
    // 0xBF and so the grey 0xBFBFBF.
    m.crColor = static_cast<DWORD>(255 - std::clamp<LONG>(density, 0, 255)) * 0x010101u;
    if (!SelectedRowId(dialog, kFrame, &value)) {
        SetFocus(GetDlgItem(dialog, kFrame));
        return false;
    }
    m.wFrame = static_cast<WORD>(value);
    if (!ReadNumber(dialog, kX, kWatermarkPositionRange.low, kWatermarkPositionRange.high, 72, &value)) return false;
    m.ptWmkPos.x = value;
    if (!ReadNumber(dialog, kY, kWatermarkPositionRange.low, kWatermarkPositionRange.high, 72, &value)) return false;
    m.ptWmkPos.y = value;
    const bool sharing = IsDlgButtonChecked(dialog, kSharing) == BST_CHECKED;
    // The kind and the entry's own flag are set together, since UpdateControls reads the kind of
    // the current entry while the counts read the flag of each row.
    State(dialog).kind = sharing ? 1 : 2;
    if (WatermarkListItem* item = ItemAt(dialog, s->wWmkListPos)) item->shared = sharing ? 1 : 0;
    m.bBkGrnd = IsDlgButtonChecked(dialog, kTransparent) == BST_CHECKED;
    m.bFstPg = IsDlgButtonChecked(dialog, kFirstPage) == BST_CHECKED;
    m.bMultiStamp = IsDlgButtonChecked(dialog, kRepeat) == BST_CHECKED;
    return true;
}

// Stores the current watermark into its entry and takes the selected one.
bool CommitAndSelect(HWND dialog)
{
    // An empty list has nothing to store, so callers such as NewAdd and Ok may go on.
    if (ItemCount(dialog) == 0) return true;
    const LONG selected = Selected(dialog);
    if (selected < 0) return false;
    OEMDEV* s = Mdl_GetOEMDev(ContextOf(dialog));
    if (!CheckName(dialog)) {
        SetFocus(GetDlgItem(dialog, kName));
        return false;
    }
    // Stored once before the controls are read. If ReadControls then fails halfway, the callers
    // return to this entry with ShowCurrent, which copies the entry back over the settings; thanks
    // to this store it finds the edits made so far.
    if (WatermarkListItem* item = ItemAt(dialog, s->wWmkListPos)) {
        item->record = s->WmkInfo;
        item->shared = State(dialog).kind == 1;
    }
    if (!ReadControls(dialog)) return false;
    if (WatermarkListItem* item = ItemAt(dialog, s->wWmkListPos)) {
        item->record = s->WmkInfo;
        item->shared = State(dialog).kind == 1;
    }
    // Loads the row that the list has selected. With the position at 0 and a click on row 2,
    // record 0 has just been stored, the settings take record 2 and the position becomes 2. When
    // the call comes from NewAdd or Ok, the row is usually the same one and is simply read back.
    if (WatermarkListItem* item = ItemAt(dialog, selected)) {
        s->WmkInfo = item->record;
        s->wWmkListPos = static_cast<WORD>(selected);
        State(dialog).kind = item->shared ? 1 : 2;
    }
    return true;
}

void AfterEntryChange(HWND dialog)
{
    Hint(dialog);
    RefillPreview(dialog);
    ShowFields(dialog);
    UpdateControls(dialog);
}

void SelectionChange(HWND dialog)
{
    OEMDEV* s = Mdl_GetOEMDev(ContextOf(dialog));
    const WORD kept = s->wWmkListPos;
    // On bad input the old row is selected again, but the fields are not refilled, so what the
    // user typed stays there to be corrected.
    if (!CommitAndSelect(dialog)) {
        ShowCurrent(dialog);
        return;
    }
    // The left entry is already stored at this point. Going back means resetting the position and
    // letting ShowCurrent take that entry from the list again.
    if (Cst_IsRefused(Check(dialog, kList))) {
        s->wWmkListPos = kept;
        ShowCurrent(dialog);
    }
    AfterEntryChange(dialog);
}

// Stores the current entry, appends a new one made from the template and puts the cursor into its
// name. It relies on UpdateControls enabling the button only while a list has room; here that is
// not tested again for the user's own list.
void NewAdd(HWND dialog)
{
    PageContext* context = ContextOf(dialog);
    OEMDEV* s = Mdl_GetOEMDev(context);
    const WORD kept = s->wWmkListPos;
    if (!CommitAndSelect(dialog)) {
        ShowCurrent(dialog);
        return;
    }
    if (Cst_IsRefused(Check(dialog, kList))) {
        s->wWmkListPos = kept;
        ShowCurrent(dialog);
    }
    Hint(dialog);
    auto* item = static_cast<WatermarkListItem*>(LocalAlloc(LPTR, sizeof(WatermarkListItem)));
    if (!item) return;
    LONG shared = 0;
    for (LONG i = 0; i < ItemCount(dialog); ++i)
        if (const WatermarkListItem* other = ItemAt(dialog, i); other && other->shared) ++shared;
    // An administrator gets a printer-wide entry as long as that list has room. Everyone else, and
    // an administrator whose shared list is full, gets an entry of their own.
    item->shared = MayAdminister(context) && shared < kSheetSharedWatermarks ? 1 : 0;
    item->record = Ui_NewWatermarkTemplate();
    // The row starts without text; TextChange fills it in as the user types the name.
    const LRESULT at = SendMessageW(List(dialog), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u""));
    if (at < 0) {
        LocalFree(item);
        return;
    }
    SendMessageW(List(dialog), LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(item));
    s->wWmkListPos = static_cast<WORD>(at);
    State(dialog).adding = true;
    ShowCurrent(dialog);
    State(dialog).adding = false;
    AfterEntryChange(dialog);
    // Posted, so that the focus moves after the button has finished handling its click. With TRUE
    // as last argument the message takes the window handle of the control to go to.
    PostMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kName)), TRUE);
    Check(dialog, kList);
}

void Delete(HWND dialog)
{
    OEMDEV* s = Mdl_GetOEMDev(ContextOf(dialog));
    const LONG selected = Selected(dialog);
    if (selected < 0) return;
    WCHAR text[64] = {};
    SendMessageW(List(dialog), LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
    if (Ui_MsgBoxStr(dialog, 5, 6, 320, MB_YESNO | MB_ICONQUESTION, text, nullptr) == IDNO) return;
    // The list box does not free the memory behind a row, and after LB_DELETESTRING the pointer
    // could no longer be found, so it is freed first.
    if (WatermarkListItem* item = ItemAt(dialog, selected)) LocalFree(item);
    SendMessageW(List(dialog), LB_DELETESTRING, static_cast<WPARAM>(selected), 0);
    const LONG count = ItemCount(dialog);
    if (count == 0) {
        s->wWmkListPos = 0;
        s->WmkInfo = Ui_NewWatermarkTemplate();
    } else {
        // The entry that moves up into the gap becomes the current one, or the new last one if the
        // end was deleted. Of three entries, deleting index 0 leaves the position at 0, and
        // deleting index 2 gives min(2, 1) = 1.
        s->wWmkListPos = static_cast<WORD>(std::min(selected, count - 1));
        if (const WatermarkListItem* item = ItemAt(dialog, s->wWmkListPos)) {
            s->WmkInfo = item->record;
            State(dialog).kind = item->shared ? 1 : 2;
        }
        ShowCurrent(dialog);
    }
    RefillPreview(dialog);
    ShowFields(dialog);
    Check(dialog, 0);
    Hint(dialog);
    UpdateControls(dialog);
    Check(dialog, kList);
    // Deleting can disable the very button that was pressed, for example when the list is now
    // empty or a built-in entry became current. The keyboard then goes to the list.
    HWND focus = GetFocus();
    if (!focus || !IsWindowEnabled(focus)) SetFocus(List(dialog));
}

void Move(HWND dialog, int step)
{
    OEMDEV* s = Mdl_GetOEMDev(ContextOf(dialog));
    const LONG selected = Selected(dialog);
    const LONG target = selected + step;
    // Ends the move at either end of the list, and also when nothing is selected.
    if (selected < 0 || target < 0 || target >= ItemCount(dialog)) return;
    WCHAR text[64] = {};
    HWND list = List(dialog);
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
    const LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0);
    // The row is taken out and put in again with its text and the same pointer; the watermark
    // itself is neither copied nor freed. The target index fits in both directions because it
    // counts in the shortened list: moving A down in A, B, C leaves B, C, and inserting at 1 gives
    // B, A, C.
    SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(selected), 0);
    SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(target), reinterpret_cast<LPARAM>(text));
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(target), data);
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(target), 0);
    // The same watermark stays current, so only its position changes and WmkInfo needs no reload.
    s->wWmkListPos = static_cast<WORD>(target);
    UpdateControls(dialog);
}

void Sharing(HWND dialog)
{
    OEMDEV* s = Mdl_GetOEMDev(ContextOf(dialog));
    DialogState& state = State(dialog);
    const LONG kept = state.kind;
    WatermarkListItem* item = ItemAt(dialog, s->wWmkListPos);
    const bool on = IsDlgButtonChecked(dialog, kSharing) == BST_CHECKED;
    state.kind = on ? 1 : 2;
    // Set before the check, so that Wm_CountSharedItems and Wm_CountPrivateItems already count the
    // entry on its new side. After a refusal the kind, the flag and the check box all go back
    // together.
    if (item) item->shared = on ? 1 : 0;
    if (Cst_IsRefused(Check(dialog, kSharing))) {
        state.kind = kept;
        if (item) item->shared = kept == 1;
        CheckDlgButton(dialog, kSharing, kept == 1 ? BST_CHECKED : BST_UNCHECKED);
    }
    Hint(dialog);
    // DrawListItem chooses the row's picture by the shared flag, so the list has to be painted
    // again.
    InvalidateRect(List(dialog), nullptr, FALSE);
    UpdateControls(dialog);
}

void Default(HWND dialog)
{
    OEMDEV* s = Mdl_GetOEMDev(ContextOf(dialog));
    SetFocus(GetDlgItem(dialog, kDefault));
    // Starts from the template but keeps the name and text now in the edits, so for an ordinary
    // entry the button resets just the look and the position.
    WatermarkInfo mark = Ui_NewWatermarkTemplate();
    WCHAR title[32] = {}, text[129] = {};
    GetDlgItemTextW(dialog, kName, title, 32);
    GetDlgItemTextW(dialog, kText, text, 129);
    COPY_TEXT(mark.szWmkTitle, title);
    COPY_TEXT(mark.szWmkStr, text);
    // A built-in entry goes back to its own row of the default table instead, found by its key
    // regardless of case. This replaces the whole record, name and text included. The key is
    // copied into a longer zeroed buffer so that it is terminated for the comparison.
    if (State(dialog).kind == 1 && s->WmkInfo.szKey[0]) {
        const WatermarkInfo* table = Ui_DefaultWatermarks();
        char key[33] = {};
        std::memcpy(key, s->WmkInfo.szKey, 32);
        for (int i = 0; i < kDefaultWatermarkCount; ++i)
            if (table[i].szKey[0] && lstrcmpiA(table[i].szKey, key) == 0) {
                mark = table[i];
                break;
            }
    }
    s->WmkInfo = mark;
    Check(dialog, 0);
    AfterEntryChange(dialog);
}

// A change of one field of the current watermark through `change`; a refused change is undone.
template <typename Change>
void FieldChange(HWND dialog, int id, Change change)
{
    // The change is made on the live settings first, because the constraints judge the settings as
    // they stand, and the saved copy brings the whole record back if they refuse. ShowFields then
    // returns the controls to the old values.
    OEMDEV* s = Mdl_GetOEMDev(ContextOf(dialog));
    const WatermarkInfo kept = s->WmkInfo;
    change(s->WmkInfo);
    if (Cst_IsRefused(Check(dialog, id))) {
        s->WmkInfo = kept;
        ShowFields(dialog);
    }
    Hint(dialog);
    // Only a real change of one of these three check boxes marks the sheet as changed here;
    // comparing with the saved copy leaves out refused changes.
    if (std::memcmp(&kept, &s->WmkInfo, sizeof kept) != 0 &&
        (id == kTransparent || id == kFirstPage || id == kRepeat)) {
        SendMessageW(GetParent(dialog), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog), 0);
        Es_MarkSettingsUntitled(dialog, s);
    }
    RefillPreview(dialog);
    UpdateControls(dialog);
}

// An integer of an edit within the range; false for anything else (a lone "-" included).
bool EditNumber(HWND dialog, int id, LONG low, LONG high, LONG* value)
{
    BOOL ok = FALSE;
    const int read = static_cast<int>(GetDlgItemInt(dialog, id, &ok, TRUE));
    // Unlike ReadNumber this stays silent, since it runs at every keystroke: while the user types
    // -45, the first "-" is no number yet, and the settings keep the last valid value until one is
    // complete.
    if (!ok || read < low || read > high) return false;
    *value = read;
    return true;
}

void FilterNumber(HWND dialog, int id)
{
    WCHAR text[16] = {};
    GetDlgItemTextW(dialog, id, text, 16);
    Ui_FilterNumericText(dialog, id, text, TRUE, FALSE);
}

void TextChange(HWND dialog, int id)
{
    // Ignores the notices that ShowFields causes by filling the edits itself.
    if (g_showing) return;
    OEMDEV* s = Mdl_GetOEMDev(ContextOf(dialog));
    WatermarkInfo& m = s->WmkInfo;
    LONG value = 0;
    switch (id) {
    case kName: {
        WCHAR name[64] = {}, shown[64] = {};
        GetDlgItemTextW(dialog, kName, name, 64);
        const LONG selected = Selected(dialog);
        if (selected < 0) return;
        SendMessageW(List(dialog), LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(shown));
        // Ends here if the row already shows this name, which spares the list a needless rebuild
        // of the row.
        if (std::u16string(name) == shown) return;
        HWND list = List(dialog);
        const LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0);
        SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        // A list box cannot change the text of a row, so the row is replaced at the same index and
        // gets its pointer and the selection back. Painting is off meanwhile so that the gap does
        // not show.
        SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(selected), 0);
        SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(name));
        SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(selected), data);
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
        SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        // Returns without touching the settings: the typed name enters the record in CheckName,
        // once it is known to be filled in and unique. So the preview needs no refresh either.
        return;
    }
    case kText: {
        Ui_CheckEditOnChange(dialog, ContextOf(dialog), kText, nullptr, nullptr, nullptr, kDefaultTextChars);
        WCHAR text[130] = {};
        GetDlgItemTextW(dialog, kText, text, 129);
        COPY_TEXT(m.szWmkStr, text);
        break;
    }
    case kAngle:
        FilterNumber(dialog, id);
        if (!EditNumber(dialog, id, kWatermarkAngleRange.low, kWatermarkAngleRange.high, &value)) return;
        m.nAngle = static_cast<SHORT>(value);
        break;
    case kSize:
        if (!EditNumber(dialog, id, kWatermarkSizeRange.low, kWatermarkSizeRange.high, &value)) return;
        m.wSize = static_cast<WORD>(value);
        break;
    case kX:
    case kY:
        FilterNumber(dialog, id);
        if (!EditNumber(dialog, id, kWatermarkPositionRange.low, kWatermarkPositionRange.high, &value)) return;
        // The slider follows the typed value. TBM_SETPOS sends no scroll message, so this does not
        // come back through Scroll.
        if (id == kX) {
            m.ptWmkPos.x = value;
            SendDlgItemMessageW(dialog, kHorizontal, TBM_SETPOS, TRUE, value);
        } else {
            m.ptWmkPos.y = value;
            SendDlgItemMessageW(dialog, kVertical, TBM_SETPOS, TRUE, -value);
        }
        break;
    default: return;
    }
    RefillPreview(dialog);
}

void ComboChange(HWND dialog, int id)
{
    // The new value is read inside the function passed to FieldChange, so a refusal by the
    // constraints also restores the former row in the list.
    FieldChange(dialog, id, [&](WatermarkInfo& m) {
        LONG value = 0;
        if (id == kFont) {
            const LRESULT at = SendDlgItemMessageW(dialog, kFont, CB_GETCURSEL, 0, 0);
            WCHAR face[80] = {};
            if (at >= 0 && SendDlgItemMessageW(dialog, kFont, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0) < 80)
                SendDlgItemMessageW(dialog, kFont, CB_GETLBTEXT, static_cast<WPARAM>(at),
                                    reinterpret_cast<LPARAM>(face));
            face[31] = 0;
            if (face[0]) COPY_TEXT(m.szFontName, face);
        } else if (id == kStyle && SelectedRowId(dialog, kStyle, &value)) {
            m.nStyle = static_cast<SHORT>(value);
        } else if (id == kFrame && SelectedRowId(dialog, kFrame, &value)) {
            m.wFrame = static_cast<WORD>(value);
        }
    });
}

// Checks and stores the current entry, rebuilds the sheet's lists from the rows and closes the
// dialog. If the text or a field is not valid it returns early, so the dialog stays open and the
// sheet's lists are untouched.
void Ok(HWND dialog)
{
    PageContext* context = ContextOf(dialog);
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!Ui_CheckEditOnLeave(dialog, context, kText, 0, 0, 0, kDefaultTextChars)) return;
    const WORD kept = s->wWmkListPos;
    if (!CommitAndSelect(dialog)) return;
    if (Cst_IsRefused(Check(dialog, kList))) {
        s->wWmkListPos = kept;
        ShowCurrent(dialog);
    }
    Hint(dialog);
    // The lists become the dialog's, also when every entry was deleted: what the user removed
    // stays removed.
    SheetWatermarks lists = Ui_OwnSheetWatermarks(context);
    // Counting starts at zero and every row is sorted in again: rows S1, U1, S2, with S for shared
    // and U for own, give the shared list S1, S2, the user's list U1 and the order S1, U1, S2.
    lists.sharedCount = lists.userCount = lists.orderCount = 0;
    const LONG count = lists.order ? ItemCount(dialog) : 0;  // no lists without a work area
    for (LONG i = 0; i < count; ++i) {
        const WatermarkListItem* item = ItemAt(dialog, i);
        if (!item || lists.orderCount >= kSheetWatermarkOrder) continue;
        if (item->shared) {
            if (lists.sharedCount >= kSheetSharedWatermarks) continue;
            lists.shared[lists.sharedCount++] = item->record;
        } else {
            if (lists.userCount >= kSheetUserWatermarks) continue;
            lists.user[lists.userCount++] = item->record;
        }
        // Written after the record has found a place in its list. A row skipped because its list
        // is full gets no order entry, so the order does not name a watermark that was not kept.
        Ui_MakeWatermarkOrderEntry(&lists.order[lists.orderCount++], &item->record, item->shared);
    }
    Ui_SetSheetWatermarks(context, lists);
    // The watermark as edited is the one that prints: the size warning of the stop icon on the
    // page (the resolution the Quality page chose) no longer applies.
    Ui_KeepQualityResolution(0, 0);
    EndDialog(dialog, IDOK);
}

// The order of the steps matters: the state and tooltip before the first Check, the backup before
// the settings are touched below, the rows and ranges before ShowFields puts values into the
// controls.
void Init(HWND dialog, PageContext* context)
{
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    Ui_ShowDialogTexts(dialog, "Dlg_Watermark");
    DialogState& state = State(dialog);
    Cst_CreateStopIconTooltips(dialog);
    state.tooltip = Cst_CreateTooltipWindow(dialog);
    state.verticalTip = Cst_CreateTooltipWindow(dialog);
    state.horizontalTip = Cst_CreateTooltipWindow(dialog);
    Cst_StoreStopIconRect(dialog, Cst_StopIcons());
    if (HWND icon = GetDlgItem(dialog, kVerticalIcon)) Cst_AddCtrlTooltip(icon, state.verticalTip, kVerticalTipText);
    if (HWND icon = GetDlgItem(dialog, kHorizontalIcon))
        Cst_AddCtrlTooltip(icon, state.horizontalTip, kHorizontalTipText);
    Check(dialog, 0);
    Hint(dialog);
    OEMDEV* s = Mdl_GetOEMDev(context);
    // This copy is what Cancel brings back. It is taken after the first constraint pass but before
    // an empty list replaces the watermark with the template and before ShowCurrent can reset the
    // position.
    if (OEMDEV* backup = Mdl_GetOEMDevBackup(context)) std::memcpy(backup, s, sizeof *backup);
    if (Ui_GetSheetWatermarks(context).orderCount == 0) s->WmkInfo = Ui_NewWatermarkTemplate();
    Wm_SetPreviewFromRecord(Ui_GetWatermarkPreview(context), &s->WmkInfo);
    // Colour is not chosen here: the dialog writes crColor as a grey from the density slider, so
    // the colour list is hidden and also disabled to keep it out of reach of the keyboard.
    for (int id : {kColourLabel, kColour}) {
        Mdl_ShowDlgItem(dialog, id, FALSE);
        EnableWindow(GetDlgItem(dialog, id), FALSE);
    }
    SendDlgItemMessageW(dialog, kName, EM_LIMITTEXT, kMaxTitleChars, 0);
    Ui_LimitEditText(dialog, nullptr, kText, kDefaultTextChars);
    FillList(dialog);
    if (const FontNameList* fonts = Ui_GetFontNameList(context))
        for (const FontNameList::Node* node = fonts->First(); node; node = node->next)
            SendDlgItemMessageW(dialog, kFont, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(node->font.lfFaceName));
    SendDlgItemMessageW(dialog, kSize, EM_LIMITTEXT, 3, 0);
    SendDlgItemMessageW(dialog, kSizeUpDown, UDM_SETRANGE32, kWatermarkSizeRange.low, kWatermarkSizeRange.high);
    FillRows(dialog, kStyle, "WM_Style");
    // Four characters leave room for a minus sign and three digits. The size, which is not
    // negative, gets three.
    SendDlgItemMessageW(dialog, kAngle, EM_LIMITTEXT, 4, 0);
    SendDlgItemMessageW(dialog, kAngleUpDown, UDM_SETRANGE32, static_cast<WPARAM>(kWatermarkAngleRange.low),
                        kWatermarkAngleRange.high);
    SendDlgItemMessageW(dialog, kDensity, TBM_SETRANGE, FALSE, MAKELPARAM(0, 255));
    SendDlgItemMessageW(dialog, kDensity, TBM_SETPAGESIZE, 0, 32);
    SendDlgItemMessageW(dialog, kDensity, TBM_SETTICFREQ, kDensityTicks, 0);
    FillRows(dialog, kFrame, "WM_Box");
    for (int id : {kX, kY}) SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, 4, 0);
    for (int id : {kXUpDown, kYUpDown})
        SendDlgItemMessageW(dialog, id, UDM_SETRANGE32, static_cast<WPARAM>(kWatermarkPositionRange.low),
                            kWatermarkPositionRange.high);
    // Both sliders take the same limits although the vertical one holds -y, so the position range
    // has to be symmetric around zero. A trackbar forces a position into its range, which is why
    // the limits are set before ShowFields sets the positions.
    for (int id : {kHorizontal, kVertical}) {
        SendDlgItemMessageW(dialog, id, TBM_SETRANGEMIN, FALSE, kWatermarkPositionRange.low);
        SendDlgItemMessageW(dialog, id, TBM_SETRANGEMAX, FALSE, kWatermarkPositionRange.high);
        SendDlgItemMessageW(dialog, id, TBM_SETPAGESIZE, 0, 10);
        SendDlgItemMessageW(dialog, id, TBM_SETLINESIZE, 0, 1);
    }
    ShowCurrent(dialog);
    ShowFields(dialog);
    if (!Mdl_CanChangeDocSettings(context))
        for (int id : kReadOnly) EnableWindow(GetDlgItem(dialog, id), FALSE);
    RefillPreview(dialog);
    UpdateControls(dialog);
    Check(dialog, kList);
    // The font list shows the whole name of a face wider than the list.
    Ui_BeginComboSubclass(context, dialog, 1);
    Ui_SubclassCombo(context, dialog, kFont);
}

// Runs at WM_DESTROY, while the child windows still exist; later the list could no longer be asked
// for its pointers.
void Destroy(HWND dialog)
{
    const LONG count = ItemCount(dialog);
    for (LONG i = 0; i < count; ++i)
        if (WatermarkListItem* item = ItemAt(dialog, i)) LocalFree(item);
    auto found = States().find(dialog);
    if (found != States().end()) {
        for (HWND tip : {found->second.tooltip, found->second.verticalTip, found->second.horizontalTip})
            if (tip && IsWindow(tip)) DestroyWindow(tip);
        // Last, since the tooltips are read from this entry. Otherwise a later window that gets
        // the same handle would find the old state.
        States().erase(found);
    }
}

void DrawListItem(HWND dialog, const DRAWITEMSTRUCT* item)
{
    // An empty list box asks for item -1 when it gets the focus, and there is no row to paint.
    if (item->itemID == static_cast<UINT>(-1)) return;
    Ui_FillItemBackground(item);
    const auto* entry = reinterpret_cast<const WatermarkListItem*>(item->itemData);
    const LONG base = LOWORD(GetDialogBaseUnits());
    const RECT& box = item->rcItem;
    HBITMAP picture = LoadBitmapW(Ui_ResourceLibrary(), MAKEINTRESOURCEW(482));
    HBITMAP mask = LoadBitmapW(Ui_ResourceLibrary(), MAKEINTRESOURCEW(483));
    if (picture && mask) {
        HDC memory = CreateCompatibleDC(item->hDC);
        // The bitmap holds two cells of 16 pixels, one above the other: the upper one for shared
        // entries, the lower one for the user's own.
        const int cell = entry && entry->shared ? 0 : 16;
        const int top = box.top + (box.bottom - box.top - 16) / 2;
        // The usual two steps for a transparent picture: the AND with the mask blackens the shape
        // and keeps the background where the mask is white, then the XOR with the picture fills in
        // the shape.
        HGDIOBJ old = SelectObject(memory, mask);
        BitBlt(item->hDC, box.left + base / 2, top, 16, 16, memory, 0, cell, SRCAND);
        SelectObject(memory, picture);
        BitBlt(item->hDC, box.left + base / 2, top, 16, 16, memory, 0, cell, SRCINVERT);
        // The original bitmap goes back into the memory DC first, because a bitmap that is still
        // selected into a DC cannot be deleted.
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    if (picture) DeleteObject(picture);
    if (mask) DeleteObject(mask);
    WCHAR text[64] = {};
    SendMessageW(item->hwndItem, LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
    const int colour = (item->itemState & ODS_SELECTED)   ? COLOR_HIGHLIGHTTEXT
                       : (item->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                                          : COLOR_WINDOWTEXT;
    SetTextColor(item->hDC, GetSysColor(colour));
    const int mode = SetBkMode(item->hDC, TRANSPARENT);
    RECT label = box;
    // The picture has half a base unit of margin on each side. With a base of 8 it covers 4 to 20
    // from the left edge and the text starts at 24. Wm_ClipTestEditDlg reserves the same space.
    label.left += base + 16;
    DrawTextW(item->hDC, text, -1, &label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SetBkMode(item->hDC, mode);
    if (item->itemAction & ODA_FOCUS) Ui_DrawItemFocus(item);
    (void)dialog;
}

void DrawDensitySample(HWND dialog, const DRAWITEMSTRUCT* item)
{
    // Reads the slider and not the settings, with the same formula as ReadControls and Scroll, so
    // the sample matches the slider at the moment of painting.
    const LONG density = static_cast<LONG>(SendDlgItemMessageW(dialog, kDensity, TBM_GETPOS, 0, 0));
    const COLORREF grey = static_cast<COLORREF>(255 - std::clamp<LONG>(density, 0, 255)) * 0x010101u;
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HBRUSH brush = CreateSolidBrush(grey);
    HGDIOBJ oldPen = SelectObject(item->hDC, pen);
    HGDIOBJ oldBrush = SelectObject(item->hDC, brush);
    Rectangle(item->hDC, item->rcItem.left, item->rcItem.top, item->rcItem.right, item->rcItem.bottom);
    SelectObject(item->hDC, oldPen);
    SelectObject(item->hDC, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

BOOL DrawItem(HWND dialog, const DRAWITEMSTRUCT* item)
{
    PageContext* context = ContextOf(dialog);
    switch (item->CtlID) {
    case kList: DrawListItem(dialog, item); return TRUE;
    case kStyle:
    case kFrame: {
        Ui_FillItemBackground(item);
        // An item id of -1 means that nothing is selected: the field of the closed list is then
        // just background and focus.
        const auto* row =
            item->itemID == static_cast<UINT>(-1) ? nullptr : reinterpret_cast<const OptionListItem*>(item->itemData);
        if (row) Mdl_DrawIconTextItem(item, row->flagged ? row->icon : 0, row->name);
        if (item->itemState & ODS_FOCUS) Ui_DrawItemFocus(item);
        return TRUE;
    }
    case kDensitySample: DrawDensitySample(dialog, item); return TRUE;
    case kPreview: Wm_DrawPreview(item, Ui_GetWatermarkPreview(context), Mdl_GetOEMDev(context)); return TRUE;
    case kVerticalIcon:
    case kHorizontalIcon: {
        const bool vertical = item->CtlID == kVerticalIcon;
        // The information balloons use the painter of the stop icons, through an entry that exists
        // for this call and names just the image and its mask.
        StopIconEntry balloon{};
        balloon.imageBitmap = vertical ? kVerticalBalloon : kHorizontalBalloon;
        balloon.maskBitmap = vertical ? kVerticalBalloonMask : kHorizontalBalloonMask;
        Cst_PaintStopIcon(item, &balloon);
        return TRUE;
    }
    default: Cst_ReqDrawStopInfoIcon(dialog, static_cast<int>(item->CtlID), item, Cst_StopIcons()); return TRUE;
    }
}

// Carries a slider's position over to the up-down, the edit and the settings. Up-down controls
// send WM_VSCROLL to the dialog too; their ids match none of the three sliders, so they end in the
// last branch without effect.
void Scroll(HWND dialog, HWND bar)
{
    OEMDEV* s = Mdl_GetOEMDev(ContextOf(dialog));
    const int id = GetDlgCtrlID(bar);
    const LONG position = static_cast<LONG>(SendMessageW(bar, TBM_GETPOS, 0, 0));
    if (id == kHorizontal) {
        SendDlgItemMessageW(dialog, kXUpDown, UDM_SETPOS32, 0, position);
        SetDlgItemInt(dialog, kX, static_cast<UINT>(position), TRUE);
        s->WmkInfo.ptWmkPos.x = position;
    } else if (id == kVertical) {
        SendDlgItemMessageW(dialog, kYUpDown, UDM_SETPOS32, 0, -position);
        // A slider at -30 stands for y = 30. Setting the edit sends EN_CHANGE, and TextChange puts
        // the slider where it already is, so the exchange ends there.
        SetDlgItemInt(dialog, kY, static_cast<UINT>(-position), TRUE);
        s->WmkInfo.ptWmkPos.y = -position;
    } else if (id == kDensity) {
        s->WmkInfo.crColor = static_cast<DWORD>(255 - std::clamp<LONG>(position, 0, 255)) * 0x010101u;
    } else {
        return;
    }
    RefillPreview(dialog);
}

BOOL Command(HWND dialog, WORD id, WORD code)
{
    PageContext* context = ContextOf(dialog);
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return FALSE;
    switch (id) {
    case IDOK: Ok(dialog); return TRUE;
    case IDCANCEL:
        // Undoes every edit of the settings in one copy. The sheet's lists need nothing, since the
        // rows with the dialog's own copies are simply thrown away.
        if (const OEMDEV* backup = Mdl_GetOEMDevBackup(context)) std::memcpy(s, backup, sizeof *s);
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    case kHelpButton:
        // In the clip test mode the Help button starts the test, and help opens only if that mode
        // is off.
        if (!Wm_ClipTestEditDlg(dialog)) Mdl_ShowHelp(dialog, HELP_CONTEXT, 5000);
        return TRUE;
    case kList:
        // A click on the row that is already current changes nothing, so it does not trigger the
        // checks of the fields.
        if (code == LBN_SELCHANGE && Selected(dialog) != s->wWmkListPos) SelectionChange(dialog);
        return TRUE;
    case kNewAdd: NewAdd(dialog); return TRUE;
    case kDelete: Delete(dialog); return TRUE;
    case kUp: Move(dialog, -1); return TRUE;
    case kDown: Move(dialog, 1); return TRUE;
    case kSharing: Sharing(dialog); return TRUE;
    case kDefault: Default(dialog); return TRUE;
    case kCenter:
        // Writing the edits is enough: each sends EN_CHANGE, and TextChange then sets the
        // position, the slider and the preview.
        SetDlgItemInt(dialog, kX, 0, TRUE);
        SetDlgItemInt(dialog, kY, 0, TRUE);
        return TRUE;
    case kTransparent:
    case kFirstPage:
    case kRepeat:
        FieldChange(dialog, id, [&](WatermarkInfo& m) {
            const BYTE on = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
            (id == kTransparent ? m.bBkGrnd : id == kFirstPage ? m.bFstPg : m.bMultiStamp) = on;
        });
        return TRUE;
    case kFont:
    case kStyle:
    case kFrame:
        // CBN_SELENDOK comes when the user accepts a row, not when the open list is left with
        // Escape. The font tip goes at CBN_CLOSEUP, which follows in both cases.
        if (code == CBN_SELENDOK) ComboChange(dialog, id);
        if (code == CBN_CLOSEUP && id == kFont) Ui_DestroyComboTip(context);
        return TRUE;
    case kName:
    case kText:
    case kAngle:
    case kSize:
    case kX:
    case kY:
        if (code == EN_CHANGE) TextChange(dialog, id);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

// Counts from the rows as they are now, so entries added, deleted or switched in the open dialog
// are included although the sheet's lists do not change before OK.
LONG Wm_CountSharedItems(HWND dialog)
{
    LONG count = 0;
    for (LONG i = 0; i < ItemCount(dialog); ++i)
        if (const WatermarkListItem* item = ItemAt(dialog, i); item && item->shared) ++count;
    return count;
}

LONG Wm_CountPrivateItems(HWND dialog)
{
    LONG count = 0;
    for (LONG i = 0; i < ItemCount(dialog); ++i)
        if (const WatermarkListItem* item = ItemAt(dialog, i); item && !item->shared) ++count;
    return count;
}

BOOL Wm_ClipTestEditDlg(HWND dialog)
{
    const PageContext* context = ContextOf(dialog);
    const int report = context ? Ui_GetClipTestMode(Mdl_GetPrinterHandle(context)) : 0;
    // Returning FALSE tells the Help button that no test is running and that it should open the
    // help instead.
    if (!report) return FALSE;
    constexpr LPCWSTR kBanner = u"Edit Watermark Tab";
    Ui_ClipTestBanner(kBanner, 1);
    for (int id : {kListGroup, kPositionGroup}) Ui_ClipTestControl(dialog, id, kFitOther, report);
    // List items leave room for their 16-pixel picture and its margins.
    const int listMargin = (LOWORD(GetDialogBaseUnits()) & ~1) + 16;
    Ui_ClipTestListItems(dialog, kList, u"Watermark List", listMargin, report);
    for (int id : {int(kUp), int(kDown), int(kNewAdd), int(kDelete), int(kCenter), int(IDOK), int(IDCANCEL),
                   int(kDefault), int(kHelpButton)})
        Ui_ClipTestControl(dialog, id, kFitButton, report);
    for (int id :
         {kNameLabel,   kTextLabel, kVerticalTop, kVerticalBottom, kHorizontalLeft, kHorizontalRight, kXLabel,
          kXUnit,       kYLabel,    kYUnit,       kAngleLabel,     kAngleUnit,      kFontLabel,       kStyleLabel,
          kColourLabel, kSizeLabel, kSizeUnit,    kFrameLabel,     kDensityLabel,   kLight,           kThick})
        Ui_ClipTestControl(dialog, id, kFitStatic, report);
    const struct {
        int id;
        LPCWSTR label;
        int margin;  // the owner-drawn lists leave room for an item's icon
    } combos[] = {{kFont, u"WM_Font Combo", 0},
                  {kStyle, u"WM_Style Combo", 20},
                  {kColour, u"WM_Color Combo", 20},
                  {kFrame, u"WM_Box Combo", 20}};
    for (const auto& c : combos) Ui_ClipTestComboItems(dialog, c.id, c.label, c.margin, report);
    for (int id : {kSharing, kTransparent, kFirstPage, kRepeat}) Ui_ClipTestControl(dialog, id, kFitCheck, report);
    Ui_ClipTestBanner(kBanner, 0);
    return TRUE;
}

// Gives null for an index outside the list or a row without data; the shared flag is optional. The
// record still belongs to the row and is gone once that is deleted or the dialog closes, so the
// pointer is not to be kept. For the current entry it can lag behind the settings.
const WatermarkInfo* Wm_ListItem(HWND dialog, LONG index, LONG* shared)
{
    const WatermarkListItem* item = index >= 0 && index < ItemCount(dialog) ? ItemAt(dialog, index) : nullptr;
    if (!item) return nullptr;
    if (shared) *shared = item->shared;
    return &item->record;
}

INT_PTR CALLBACK Wm_EditDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    // The hook sees every message first, and whatever it handles does not reach the code below.
    if (Page_DeviceDialogHook(kDialogNumber, dialog, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(dialog, message, wParam, lParam);
    switch (message) {
    case WM_INITDIALOG: {
        auto* context = reinterpret_cast<PageContext*>(lParam);
        // Without settings there is nothing to edit, so the dialog closes before Init would use
        // them.
        if (!Mdl_GetOEMDev(context)) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        Init(dialog, context);
        return TRUE;
    }
    case WM_COMMAND: return Command(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        return item ? DrawItem(dialog, item) : FALSE;
    }
    // Owner-drawn combos ask for this while they are being created, before WM_INITDIALOG, so
    // nothing here may rely on the state or the page context.
    case WM_MEASUREITEM:
        if (auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            item && (item->CtlID == kColour || item->CtlID == kStyle || item->CtlID == kFrame)) {
            item->itemHeight = 16;
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->code == UDN_DELTAPOS) {
            const auto* delta = reinterpret_cast<const NMUPDOWN*>(lParam);
            // The notice comes before the up-down changes, so the new value is the old one plus
            // the step: 10 and a step of 1 put the x slider at 11 or the y slider at -11. Past the
            // end of the range the trackbar limits it by itself. FALSE lets the change go ahead.
            const LONG next = delta->iPos + delta->iDelta;
            if (header->idFrom == kXUpDown) SendDlgItemMessageW(dialog, kHorizontal, TBM_SETPOS, TRUE, next);
            if (header->idFrom == kYUpDown) SendDlgItemMessageW(dialog, kVertical, TBM_SETPOS, TRUE, -next);
        }
        return FALSE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: Scroll(dialog, reinterpret_cast<HWND>(lParam)); return TRUE;
    case kSelectionMessage: SelectionChange(dialog); return TRUE;
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_DESTROY:
        // The rows and the state are released first, then the subclassing of the font list that
        // Init began is ended.
        Destroy(dialog);
        Ui_EndComboSubclass(ContextOf(dialog), dialog);
        return FALSE;
    default: return FALSE;
    }
}
