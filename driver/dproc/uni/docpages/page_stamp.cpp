// The frame of the Stamp/Composition page: its descriptor and procedure, the start (the sheet's
// watermark state, hidden controls, device overlay rows), the activation refresh, the watermark
// list, the stamp, header/footer and numbering controls with their dialogs, Default, the enable
// state and the drawing of its items. The overlay group is in page_stamp_overlay.cpp.
#include "docpages/page_stamp.h"

#include <cstdio>
#include <cstddef>
#include <cstring>

#include "auth/device_header_footers.h"
#include "auth/dvcx_connection.h"
#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "easyset/easyset_selector.h"
#include "model.h"
#include "model/sheet_helpers.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "preview/preview.h"
#include "preview/preview_pane.h"
#include "printer_facts.h"
#include "proc/proc_dlmanager.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "text_format.h"
#include "ui/ui_common.h"
#include "ui/ui_modal.h"
#include "ui/ui_page_slots.h"
#include "ui/ui_watermarks.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/kernel32.h"
#include "win/prsht.h"
#include "win/user32_paint.h"

namespace sc = sheet_context;

namespace stamp {
namespace {

constexpr WORD kClicked = BN_CLICKED;
constexpr int kMediaTypeCombo = 1003;
constexpr int kHeaderFooterPresets = 20;
// The device header/footer buffer must hold the whole answer of the request.
constexpr DWORD kMinHeaderFooterBuffer = 20003;
// Pictures of the watermark list: a 16 x 16 icon, the printer-wide row over the user's row.
constexpr int kWatermarkIconPicture = 482, kWatermarkIconMask = 483;
constexpr int kDownloadManagerMessage = 241, kDownloadManagerCaption = 244;

// These are the four combo boxes whose rows the page paints itself: each has a case in DrawItem,
// so a combo added here needs one there as well. The pair of zeros ends the table.
const PageMeasureRow kMeasure[] = {
    {kOverlayPages, 16}, {kFormLayering, 16}, {kHeaderFooterPreset, 16}, {kOverlayMode, 16}, {0, 0}};

// {control, help id}; kNoHelp: none.
// clang-format off
const DWORD kHelpIds[] = {
    page_frame::kFrame, kNoHelp, kPreview, kNoHelp, kIconPanel, kNoHelp, page_frame::kTopRule, kNoHelp,
    page_frame::kColumnRule, kNoHelp, page_frame::kBottomRule, kNoHelp, kHintIcon, kNoHelp, kHintText, kNoHelp,
    kEasySetLabel, 9570, kEasySetCombo, 9570, kEasySetSave, 9580, kEasySetEdit, 9590, kWatermark, 5010,
    kWatermarkList, 5010, kWatermarkEdit, 5350, kWatermarkTransparent, 5030, kWatermarkFirstPageOnly, 5040,
    kWatermarkRepeat, 5050, kHeaderFooter, 5360, kHeaderFooterPreset, 5360, kHeaderFooterSetting, 5362,
    kCopyProtect, 5370, kCopyProtectIcon, 5370, kCopyProtectSetting, 5372, kDateTime, 5390, kPageNumber, 5392,
    kDateTimeSetting, 5394, kOverlay, 5380, kOverlayIcon, 4020, kFormList, 4020, kCreateForm, 4050,
    kOverlayModeLabel, 5381, kOverlayMode, 5381, kOverlayInfo, 4080, kDownloadManager, 4080, kDevOverlayInfo, 5382,
    kOverlayPagesLabel, 4030, kOverlayPages, 4030, kFormLayeringLabel, 4040, kFormLayering, 4040,
    kPrinterInfoButton, 9520, kViewButton, 11000, kDefault, 9510, kNumbering, 5410, kNumberingSetting, 5411,
    kDefaultPaperType, 9800, 0, 0,
};
// clang-format on
static_assert(sizeof(kHelpIds) / sizeof(DWORD) % 2 == 0);

// Disabled when the user may not change document settings.
const int kNoRightsList[] = {
    kPreview,         kIconPanel,   kViewButton,       kEasySetLabel,         kEasySetCombo,
    kEasySetSave,     kEasySetEdit, kFormList,         kOverlayPages,         kFormLayering,
    kCreateForm,      kOverlay,     kOverlayModeLabel, kOverlayMode,          kDevOverlaySummary,
    kDefault,         kWatermark,   kWatermarkList,    kWatermarkTransparent, kWatermarkFirstPageOnly,
    kWatermarkRepeat, kDateTime,    kPageNumber,       kHeaderFooter,         kHeaderFooterPreset,
    kCopyProtect,     kNumbering,
};

// Stop icons drawn whatever the model, and those drawn only with the feature they mark.
const int kStopIcons[] = {
    kOverlayIcon, kPageNumberIcon, kWatermarkIcon3, kWatermarkIcon1, kWatermarkIcon2, kCreateFormIcon, kOverlayModeIcon,
};

bool On(LONG modelSwitch) { return modelSwitch != 0; }

const ModelRecord* Model() { return Ui_Model(); }

// FALSE also while no model record is available. Page_EnableWOControls asks this before it touches
// the numbering settings button.
bool IsNumberModel()
{
    const ModelRecord* m = Model();
    return m && On(m->HeaderFooterNumberIsNumber);
}

// The enable state of a control normally goes through here, so that controls hidden by Init are
// handled by Mdl_EnableIfVisible. Places that must force a control off, whatever was decided
// before, call EnableWindow with FALSE directly.
void Enable(HWND page, int id, BOOL enable) { Mdl_EnableIfVisible(GetDlgItem(page, id), enable); }

void RepaintIcons(HWND page)
{
    // The panel is only marked for repainting, background included; the drawing follows with its
    // next paint message. A template without the panel is accepted.
    if (HWND icons = GetDlgItem(page, kIconPanel)) InvalidateRect(icons, nullptr, TRUE);
}

void UpdatePreview(HWND page, PageContext* context)
{
    // The preview is fed from WmkInfo in the sheet's settings, not from the list's selection, so
    // WmkInfo has to be up to date before this is called.
    if (const OEMDEV* s = Mdl_GetOEMDev(context)) Wm_SetPreviewFromRecord(Ui_GetWatermarkPreview(context), &s->WmkInfo);
    RepaintIcons(page);
}

// ---- Header/footer presets (combo 2116) ----

// The twenty presets of the description data, named after the device's entries once its list was
// read (Prn_LoadDeviceHeaderFooters).
void FillHeaderFooterPresets(HWND page)
{
    // The combo is emptied first, which also drops its selection. A caller that refills it must
    // call SelectHeaderFooterPreset afterwards, as SetActive and FetchDevHeaderFooters do.
    HWND combo = GetDlgItem(page, kHeaderFooterPreset);
    if (!combo) return;
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    OptionListItemByte* presets = Prn_HeaderFooterPresets();
    // The first preset with an empty key ends the list, so twenty is an upper limit and not a
    // fixed count: with keys in rows 0 to 4 and none in row 5, five rows are inserted.
    for (int i = 0; presets && i < kHeaderFooterPresets && presets[i].item.key[0]; ++i) {
        // The rows are packed: the name is copied to an aligned buffer before it is handed on.
        WCHAR name[kOptionNameChars] = {};
        std::memcpy(name, presets[i].item.name, sizeof name);
        // The copy may fill the whole buffer, so the last character is given up for the
        // terminator.
        name[kOptionNameChars - 1] = 0;
        // CB_INSERTSTRING with an explicit index keeps the order of the presets, because it does
        // not sort as CB_ADDSTRING can.
        const LRESULT at = SendMessageW(combo, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(name));
        // The item data points into the preset table itself, not at a copy. The table must outlive
        // the rows, and both SelectHeaderFooterPreset and ChoosePreset read the id through this
        // pointer.
        if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, at, reinterpret_cast<LPARAM>(&presets[i].item));
    }
}

void SelectHeaderFooterPreset(HWND page, SHORT value)
{
    HWND combo = GetDlgItem(page, kHeaderFooterPreset);
    if (!combo) return;
    // Rows are found by the id behind their item data and not by position, since the stored
    // setting is a device id and not an index. CB_GETCOUNT gives -1 on failure, which skips the
    // loop.
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto data = SendMessageW(combo, CB_GETITEMDATA, i, 0);
        if (data == CB_ERR || !data) continue;
        // The rows are packed (145 bytes each): the id is copied out rather than read in place.
        decltype(OptionListItem::id) id{};
        std::memcpy(&id, reinterpret_cast<const BYTE*>(data) + offsetof(OptionListItem, id), sizeof id);
        if (id == value) {
            SendMessageW(combo, CB_SETCURSEL, i, 0);
            return;
        }
    }
    // No row carries this id, for instance because the device's list replaced the presets. The
    // selection is cleared and the setting itself is left as it was.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// ---- Watermark list (1280) ----

const WatermarkOrderEntry* ListEntry(HWND page, LONG position)
{
    // The range check comes before LB_GETITEMDATA, so a stored position past the end gives null
    // instead of a list box error value. A missing list and a row without data give null too.
    HWND list = GetDlgItem(page, kWatermarkList);
    if (!list || position < 0 || position >= SendMessageW(list, LB_GETCOUNT, 0, 0)) return nullptr;
    const auto data = SendMessageW(list, LB_GETITEMDATA, position, 0);
    return data == LB_ERR || !data ? nullptr : reinterpret_cast<const WatermarkOrderEntry*>(data);
}

}  // namespace

// The display order into the list, each entry as its item's data.
void FillWatermarkList(HWND page, PageContext* context)
{
    HWND list = GetDlgItem(page, kWatermarkList);
    if (!list) return;
    // Redrawing is off while the rows are replaced, so the list does not flicker through its empty
    // and partly filled states. The early return above comes before this line, so redrawing is
    // switched on again on each path that switches it off.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    const SheetWatermarks lists = Ui_GetSheetWatermarks(context);
    for (LONG i = 0; i < lists.orderCount; ++i) {
        // The buffer is zeroed and holds 33 characters, so the name is terminated as long as the
        // entry's name field has at most 32.
        WCHAR name[33] = {};
        std::memcpy(name, lists.order[i].name, sizeof lists.order[i].name);
        const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        // The row refers to the entry inside the sheet's order array. When that array is rebuilt
        // the list has to be filled again before its item data is used, which is why the edit
        // dialog's OK is followed by a refill.
        if (at >= 0) SendMessageW(list, LB_SETITEMDATA, at, reinterpret_cast<LPARAM>(&lists.order[i]));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

// The record the item at `position` names; FALSE outside the list or when it names no record.
BOOL GetListWatermark(HWND page, PageContext* context, LONG position, WatermarkInfo* out)
{
    // The order entry only names a record, so the record is looked up at each call and copied out.
    // When the lookup fails, `out` stays untouched and callers must not read it.
    const WatermarkInfo* found = Ui_FindOrderedWatermark(context, ListEntry(page, position));
    if (!found) return FALSE;
    *out = *found;
    return TRUE;
}

// The selected item's record into WmkInfo and its position; TRUE without the list.
BOOL TakeListWatermark(HWND page, PageContext* context)
{
    HWND list = GetDlgItem(page, kWatermarkList);
    OEMDEV* s = Mdl_GetOEMDev(context);
    // Having no list counts as success, so ChooseWatermark does not start its recovery for a
    // control that does not exist.
    if (!list || !s) return TRUE;
    const LRESULT selection = SendMessageW(list, LB_GETCURSEL, 0, 0);
    WatermarkInfo record;
    // LB_GETCURSEL gives -1 when nothing is selected, which ends here with FALSE. Neither WmkInfo
    // nor the position has been written at that point, so the two settings change together or not
    // at all.
    if (selection < 0 || !GetListWatermark(page, context, static_cast<LONG>(selection), &record)) return FALSE;
    s->WmkInfo = record;
    s->wWmkListPos = static_cast<WORD>(selection);
    return TRUE;
}

// A position past the list becomes 0; WmkInfo follows the record at the position when its name
// or text differs; each change is announced.
void SelectListWatermark(HWND page, PageContext* context)
{
    HWND list = GetDlgItem(page, kWatermarkList);
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!list || !s) return;
    // The row count decides whether the stored position still fits: with 5 rows, position 4 stays
    // and position 5 becomes 0. Position 0 is accepted even for an empty list, so no change is
    // announced for it.
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    if (s->wWmkListPos != 0 && s->wWmkListPos >= count) {
        s->wWmkListPos = 0;
        Page_SendNotices(page, context);
    }
    // Title and text are compared as whole fixed-size fields. `record` is filled only when
    // GetListWatermark succeeds, so that call has to stay first in the condition.
    WatermarkInfo record;
    if (GetListWatermark(page, context, s->wWmkListPos, &record) &&
        (std::memcmp(record.szWmkTitle, s->WmkInfo.szWmkTitle, sizeof record.szWmkTitle) != 0 ||
         std::memcmp(record.szWmkStr, s->WmkInfo.szWmkStr, sizeof record.szWmkStr) != 0)) {
        s->WmkInfo = record;
        Page_SendNotices(page, context);
    }
    // Runs after the position and the record have settled, and whether or not something changed.
    // The caller must have filled the list already, because both steps above read its rows.
    Page_EnableWOControls(page, context);
    SendMessageW(list, LB_SETCURSEL, s->wWmkListPos, 0);
}

DevOverlayRow* DevOverlayRows(const PageContext* context)
{
    // The pointer lives in the sheet's work area, so the stamp pages of one sheet share the same
    // rows. Init allocates them, and Destroy frees them when the last page is gone. It is null
    // before that and afterwards.
    return Ui_WorkAreaField<DevOverlayRow*>(context, sc::kWorkAreaDevOverlayRows);
}

namespace {

// ---- Start, activation, end ----

LRESULT Init(HWND page, PageContext* context)
{
    const auto hideIfUnsupported = [&](int id) {
        if (!Ui_IsControlSupported(context, id)) Mdl_ShowDlgItem(page, id, FALSE);
    };
    // These two icons are hidden ahead of the loading below; the loop further down covers them
    // again with the other stamp controls.
    hideIfUnsupported(kCopyProtectIcon);
    hideIfUnsupported(kHeaderFooterIcon);
    HDC dc = GetDC(page);
    // Pairs with Ui_DetachStampPage in Destroy, where the number of remaining stamp pages decides
    // when the shared lists are freed. The device context is needed for this call only and is
    // released right after it.
    Ui_AttachStampPage(context, dc);
    if (dc) ReleaseDC(page, dc);
    // A second stamp page of the same sheet finds the rows in place and keeps them. Without a work
    // area nothing is allocated, as there would be nowhere to keep the pointer. The empty braces
    // zero the rows.
    if (!DevOverlayRows(context) && Mdl_GetPageWorkArea(context))
        Ui_SetWorkAreaField(context, sc::kWorkAreaDevOverlayRows, new DevOverlayRow[kDevOverlayRows]{});
    Ui_LoadSheetWatermarks(context);
    Ovl_LoadSheetFormList(context);
    // Runs after the sheet's form list is loaded, so the selected form is checked against the
    // current forms.
    CheckSelectedForm(page, context);
    for (int id : {kCopyProtect, kCopyProtectIcon, kCopyProtectSetting, kDateTime, kDateTimeIcon, kPageNumber,
                   kPageNumberIcon, kDateTimeSetting, kHeaderFooter, kHeaderFooterIcon, kHeaderFooterPreset,
                   kHeaderFooterSetting, kNumbering, kNumberingIcon, kNumberingSetting})
        hideIfUnsupported(id);
    HideOverlayControls(page, context);
    const ModelRecord* model = Model();
    // The default paper type button needs its own test, because a switch of the model record
    // governs it. Without a model record it is hidden.
    if (!model || !On(model->DefMediaType_WaterMark)) Mdl_ShowDlgItem(page, kDefaultPaperType, FALSE);
    hideIfUnsupported(kDownloadManager);
    // The rows may have been filled by another page of this sheet, so they are cleared first and
    // then filled again only if the device's overlay list has already been received.
    ResetDevOverlayRows(context);
    if (Ui_WorkAreaField<LONG>(context, sc::kWorkAreaOverlayListReceived)) FillDevOverlayRows(context);
    return 0;
}

void Destroy(HWND, PageContext* context)
{
    // This page has to be detached before the count is read. While another stamp page remains, the
    // shared rows and lists must stay, because that page's list box items point into them.
    Ui_DetachStampPage(context);
    if (Ui_StampPageCount(context) > 0) return;
    delete[] DevOverlayRows(context);
    // The field is cleared after the delete, so that a later Init sees null and allocates new rows
    // instead of reusing the freed ones.
    Ui_SetWorkAreaField<DevOverlayRow*>(context, sc::kWorkAreaDevOverlayRows, nullptr);
    Ui_FreeSheetWatermarks(context);
    Ovl_FreeSheetFormList(context);
}

// The sheet's watermark lists are stored when the settings are applied.
void Apply(HWND, PageContext* context)
{
    Ui_SaveSheetWatermarks(context);
    Ovl_SaveSheetFormList(context);
}

// The page geometry of the watermark preview, portrait as the paper is, swapped for landscape.
void UpdatePreviewPage(PageContext* context)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    WatermarkPreview* preview = Ui_GetWatermarkPreview(context);
    if (!s || !preview) return;
    LONG size[2] = {}, margins[4] = {};
    Ui_GetPaperExtent(s, s->nPaperSize, FALSE, size, margins);
    // Orientation 1 is portrait and passes the paper's extent as it is. Any other value swaps it:
    // an extent of 2100 by 2970 is handed on as 2970 by 2100.
    if (s->nOrientation == 1) Wm_SetPreviewPage(preview, size[0], size[1]);
    else Wm_SetPreviewPage(preview, size[1], size[0]);
    Wm_SetPreviewFromRecord(preview, &s->WmkInfo);
}

// Brings the controls in line with the settings, which other pages may have changed meanwhile.
// Each list or combo is filled before its selection is set, since the selection is found through
// the rows. DefaultPaperType calls this as well to reload the page.
LRESULT SetActive(HWND page, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return 0;
    Page_FocusTabControl(page);
    // With a My Tab page in the sheet, one shared call does the refresh. Otherwise the steps are
    // done here: the constraints are checked before and after the spool adjustments, because those
    // may change the pages-per-sheet and duplex settings that the first check saw.
    if (Ui_HasMyTabPage(page)) {
        Ui_RefreshPageOnActivate(page, context, kPageKey, TRUE, TRUE, 3);
    } else {
        Page_CheckConstraints(page);
        Cst_DispHint(page, context, kPageKey, 1);
        if (Ui_AdjustNupForSpool(context)) Page_SendNotices(page, context);
        if (Ui_AdjustDuplexForSpool(context)) Page_SendNotices(page, context);
        Page_CheckConstraints(page);
        Cst_DispHint(page, context, kPageKey, 1);
    }
    UpdatePreviewPage(context);
    // The list must be filled before SelectListWatermark, which compares the stored position with
    // the row count and replaces WmkInfo from the row it finds.
    FillWatermarkList(page, context);
    Page_SetCheck(page, kWatermark, s->bWmk);
    SelectListWatermark(page, context);
    Page_SetCheck(page, kHeaderFooter, s->bHeadFooter);
    Page_SetCheck(page, kCopyProtect, s->bCopyProtect);
    Page_SetCheck(page, kNumbering, s->bNumbering);
    FillFormList(page, context);
    SelectFormList(page, context);
    // The mode combo gets its rows only where the model offers both host and device overlays, as
    // there is no choice of mode elsewhere.
    if (ModelOverlayKind() == OverlayKind::HostAndDevice) FillOverlayModeCombo(page);
    FillOverlayCombos(page);
    FillHeaderFooterPresets(page);
    SelectOverlayControls(page, *s);
    Page_SetCheck(page, kDateTime, s->DateTimePageNo.bDateTime);
    Page_SetCheck(page, kPageNumber, s->DateTimePageNo.bPageNo);
    SelectHeaderFooterPreset(page, s->nHFE_DevSetting);
    // Comes after the selections, because those can still correct the settings from which the
    // enable state is worked out.
    Page_EnableWOControls(page, context);
    ShowDevOverlaySummary(page, context);
    return 0;
}

// The leave check: only the overlay's (its own message; nothing to read back).
BOOL LeaveCheck(HWND page, PageContext* context) { return !CheckOverlayOnLeave(page, context); }
// LeaveCheck turns the result round: a TRUE from CheckOverlayOnLeave becomes FALSE here. The row
// with the null function ends the table.
const PageReadBack kReadBacks[] = {{LeaveCheck, 0}, {nullptr, 0}};

// ---- Changes ----

// The change cycle of a check box; `after` runs when the value changed, before the notices.
ChangeOutcome ChangeCheck(HWND page, PageContext* context, int control, BYTE& field, SettingField setting,
                          std::function<void(HWND, PageContext*)> after = {})
{
    // The two callbacks hold `field` and `control` by reference, so the change must be finished
    // before this function returns. `field` has to be the live setting and not a copy: reading the
    // box writes to it, and reselecting shows its current value.
    SettingChange change{static_cast<WORD>(control), {setting}, {}, {}, {}, {}};
    change.read = [&](HWND p, PageContext*) { return Page_ReadCheck(p, control, field); };
    change.reselect = [&](HWND p, PageContext*) { Page_SetCheck(p, control, field); };
    change.beforeNotices = std::move(after);
    return Page_ChangeSetting(Descriptor(), page, context, change);
}

LRESULT ChangeWatermark(HWND page, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    // All three settings are named because switching on can change each of them: the check box
    // writes bWmk, and TakeListWatermark writes the position and the record.
    SettingChange change{
        kWatermark, {PAGE_OEM_FIELD(bWmk), PAGE_OEM_FIELD(wWmkListPos), PAGE_OEM_FIELD(WmkInfo)}, {}, {}, {}, {}};
    // Switching off keeps the chosen watermark; switching on takes the list's selection.
    change.read = [&](HWND p, PageContext* c) {
        // An unchanged box stops here, so the list is not consulted for nothing. When the switch
        // goes on, a list without a selection leaves the earlier position and record in place.
        if (!Page_ReadCheck(p, kWatermark, s->bWmk)) return FALSE;
        if (s->bWmk) TakeListWatermark(p, c);
        return TRUE;
    };
    change.reselect = [&](HWND p, PageContext*) { Page_SetCheck(p, kWatermark, s->bWmk); };
    change.beforeNotices = [](HWND p, PageContext* c) { UpdatePreview(p, c); };
    Page_ChangeSetting(Descriptor(), page, context, change);
    return TRUE;
}

LRESULT ChooseWatermark(HWND page, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    // The position is kept before TakeListWatermark overwrites it. It serves twice: to go back
    // when a constraint turns the choice down, and to tell at the end whether there is something
    // to announce.
    const WORD kept = s->wWmkListPos;
    if (!TakeListWatermark(page, context)) {
        // The entry names a record that is gone: start again from the list's first watermark.
        FillWatermarkList(page, context);
        // The position is set before SelectListWatermark, which selects row 0 in the refilled
        // list. The second TakeListWatermark then finds a selection and copies its record.
        s->wWmkListPos = 0;
        SelectListWatermark(page, context);
        TakeListWatermark(page, context);
    }
    const int result = DoConstraints(0, page, Page_Tooltip(page), kWatermarkList, -1);
    // Example: position 2 was in use and the user picks 5. If the question is answered with No, 2
    // is stored again and SelectListWatermark brings back the record and the selection of row 2.
    // As the position then equals the kept one, the notice below is skipped.
    if (result == kConstraintQuestionNo || result == kConstraintWarned) {
        s->wWmkListPos = kept;
        SelectListWatermark(page, context);
    }
    Cst_DispHint(page, context, kPageKey, 1);
    if (s->wWmkListPos != kept) Page_SendNotices(page, context);
    UpdatePreview(page, context);
    if (s->bWmk) Page_Repaint(page, kPreview);
    Page_EnableWOControls(page, context);
    return TRUE;
}

LRESULT EditWatermarks(HWND page, PageContext* context)
{
    // The mark is set only while the modal dialog runs and must be cleared on each way out of it,
    // so it is taken back before the result is looked at.
    Mdl_SetSubDialogOpen(context, 1);
    const INT_PTR result =
        MyDialogBox(Ui_DialogLibrary(), page, kWatermarkDialog, Wm_EditDlgProc, reinterpret_cast<LPARAM>(context));
    Mdl_SetSubDialogOpen(context, 0);
    if (result != IDOK) return TRUE;
    // The rows still refer to the order entries from before the dialog, so the list is filled anew
    // before a row is looked up. SelectListWatermark then corrects a position that has fallen off
    // the end and takes over a changed title or text.
    FillWatermarkList(page, context);
    SelectListWatermark(page, context);
    DoConstraints(0, page, Page_Tooltip(page), kWatermarkEdit, -1);
    Page_EnableWOControls(page, context);
    UpdatePreview(page, context);
    Page_Repaint(page, kPreview);
    Page_SendNotices(page, context);
    Page_EnableWOControls(page, context);
    return TRUE;
}

// The device's header/footer presets, asked for once per sheet; FALSE when the request failed or
// the sheet has no buffer that holds the answer.
BOOL FetchDevHeaderFooters(HWND page, PageContext* context, int* errorShown)
{
    auto* buffer = Ui_WorkAreaField<BYTE*>(context, sc::kWorkAreaHeaderFooterList);
    const DWORD size = Ui_WorkAreaField<DWORD>(context, sc::kWorkAreaHeaderFooterListSize);
    // The comparison excludes the limit itself, so the buffer must have at least 20004 bytes. A
    // missing or smaller one ends here before the device is contacted.
    if (!buffer || size <= kMinHeaderFooterBuffer) return FALSE;
    // The address in the work area is refreshed first and copied afterwards. The copy leaves out
    // the last byte, which stays zero and terminates the string.
    Mdl_RefreshDeviceAddress(nullptr, context);
    char address[kDeviceAddressBytes] = {};
    std::memcpy(address, Mdl_GetPageWorkArea(context) + sc::kWorkAreaDeviceAddress, sizeof address - 1);
    DWORD needed = 0;
    if (!DVCX_Request_HeaderFooter(TRUE, page, Mdl_GetPrinterHandle(context), Mdl_GetOEMDev(context), address,
                                   Auth_IsMiddleServerAuth(context), size, buffer, &needed,
                                   Mdl_GetPageWorkArea(context), errorShown))
        return FALSE;
    // Marked only after a successful answer. A failed request leaves the flag at 0, so
    // ChangeHeaderFooter asks again the next time the box is switched on.
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaHeaderFooterListReceived, 1);
    Prn_LoadDeviceHeaderFooters(page, context);
    // The combo holds copies of the names: it shows the device's names from now on.
    FillHeaderFooterPresets(page);
    // Filling the combo dropped its selection, so the row of the stored id is selected again among
    // the new names.
    if (const OEMDEV* s = Mdl_GetOEMDev(context)) SelectHeaderFooterPreset(page, s->nHFE_DevSetting);
    return TRUE;
}

LRESULT ChangeHeaderFooter(HWND page, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    SettingChange change{kHeaderFooter, {PAGE_OEM_FIELD(bHeadFooter)}, {}, {}, {}, {}};
    change.read = [&](HWND p, PageContext*) { return Page_ReadCheck(p, kHeaderFooter, s->bHeadFooter); };
    change.reselect = [&](HWND p, PageContext*) { Page_SetCheck(p, kHeaderFooter, s->bHeadFooter); };
    // Runs before the notices, so the device's names are in the combo by the time the change is
    // announced. `s` is captured by value, as a pointer to the live settings.
    change.beforeNotices = [s](HWND p, PageContext* c) {
        const DevOption* option = Mdl_GetDevOption(c);
        // The device is asked only when the box has just gone on, the device options allow
        // automatic acquisition and no list has been received yet. Switching off therefore causes
        // no request.
        if (s->bHeadFooter && option && option->AutoAcquisition &&
            !Ui_WorkAreaField<LONG>(c, sc::kWorkAreaHeaderFooterListReceived)) {
            WaitCursor cursor;
            Ui_InitWaitCursor(&cursor);
            cursor.Show();
            int errorShown = 0;
            // The result is not needed here: after a failure the presets already in the combo
            // stay, and the cursor is restored either way.
            FetchDevHeaderFooters(p, c, &errorShown);
            cursor.Hide();
        }
        UpdatePreview(p, c);
    };
    Page_ChangeSetting(Descriptor(), page, context, change);
    return TRUE;
}

LRESULT ChoosePreset(HWND page, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    SettingChange change{kHeaderFooterPreset, {PAGE_OEM_FIELD(nHFE_DevSetting)}, {}, {}, {}, {}};
    change.read = [&](HWND p, PageContext*) {
        HWND combo = GetDlgItem(p, kHeaderFooterPreset);
        const LRESULT at = combo ? SendMessageW(combo, CB_GETCURSEL, 0, 0) : CB_ERR;
        // CB_GETCURSEL gives -1 without a selection, and then no item data is requested. Zero
        // stands for no row, and the setting is left as it is.
        const auto data = at >= 0 ? SendMessageW(combo, CB_GETITEMDATA, at, 0) : 0;
        if (data == CB_ERR || !data) return TRUE;  // nothing selected: unchanged
        // The rows are packed (145 bytes each): the id is copied out rather than read in place.
        s->nHFE_DevSetting = static_cast<SHORT>(Mdl_ListRecordId(reinterpret_cast<const void*>(data)));
        return TRUE;
    };
    change.reselect = [&](HWND p, PageContext*) { SelectHeaderFooterPreset(p, s->nHFE_DevSetting); };
    Page_ChangeSetting(Descriptor(), page, context, change);
    return TRUE;
}

// A stamp detail dialog; OK runs `accepted` before the notices and the enable state.
LRESULT StampDialog(HWND page, PageContext* context, int templateId, DLGPROC procedure,
                    const std::function<void()>& accepted, bool repaint)
{
    // Only OK reaches `accepted` and the enable state. `accepted` may be empty, as it is for copy
    // protection and numbering, and comes first because it puts the page's controls in step with
    // the values set in the dialog.
    if (Page_RunDetailDialog(page, context, templateId, procedure) == IDOK) {
        if (accepted) accepted();
        Page_EnableWOControls(page, context);
    }
    // Depends on the caller's flag only, so the preview is repainted after Cancel too.
    if (repaint) Page_Repaint(page, kPreview);
    return TRUE;
}

LRESULT CopyProtectDialog(HWND page, PageContext* context)
{
    // Without a model record the editor is chosen. The template and its procedure must be chosen
    // by the same test, since each procedure serves the controls of its own template. The simple
    // dialog does not repaint the preview.
    const ModelRecord* model = Model();
    // The third type gets the simple dialog (the string and the pattern), every other the editor.
    const bool simple = model && model->CopyProtect_DlgType == 3;
    return StampDialog(page, context, simple ? kCopyProtectSimpleDialog : kCopyProtectDialog,
                       simple ? Stamp_CopyProtectSimpleProc : Stamp_CopyProtectEditProc, {}, !simple);
}

LRESULT DateTimeDialog(HWND page, PageContext* context)
{
    const ModelRecord* model = Model();
    // A missing model record counts as type 1 here. The two types differ in the template only; the
    // same procedure serves both.
    const bool type1 = !model || model->DateTimePage_DlgType == 1;
    const OEMDEV* s = Mdl_GetOEMDev(context);
    return StampDialog(
        page, context, type1 ? kDateTimeDialog1 : kDateTimeDialog, Stamp_DateTimePageEditProc,
        [&] {
            // OK can change both switches in the dialog, so both boxes are set again from the
            // settings. The settings button depends on them too, hence the new enable state.
            Page_SetCheck(page, kDateTime, s->DateTimePageNo.bDateTime);
            Page_SetCheck(page, kPageNumber, s->DateTimePageNo.bPageNo);
            Page_EnableWOControls(page, context);
        },
        true);
}

LRESULT DefaultPaperType(HWND page, PageContext* context)
{
    if (!Page_RunDefaultPaperDialog(page, context, kMediaTypeCombo)) return TRUE;
    // The accepted dialog may have changed settings shown on this page, so the page is reloaded as
    // it is on activation. A declined dialog leaves everything as it is.
    SetActive(page, context);
    Page_EnableWOControls(page, context);
    return TRUE;
}

LRESULT DownloadManager(HWND page)
{
    if (!Ui_StartDLManager()) {
        WCHAR text[kMessageBoxChars], caption[kMessageBoxChars];
        Ui_GetMessageStr(kDownloadManagerMessage, text, kMessageBoxChars);
        Ui_GetMessageStr(kDownloadManagerCaption, caption, kMessageBoxChars);
        MessageBoxW(page, text, caption, MB_ICONWARNING);
    }
    Page_Repaint(page, 0);
    return TRUE;
}

LRESULT Default(HWND page, PageContext* context);

LRESULT Command(HWND page, PageContext* context, DWORD key, LPARAM)
{
    bool handled = false;
    // The overlay group sees each command first. Only `handled` tells whether it took the command;
    // its result alone does not, since FALSE can be a valid answer.
    const LRESULT result = OverlayCommand(page, context, key, &handled);
    if (handled) return result;
    OEMDEV* s = Mdl_GetOEMDev(context);
    // The notification code is in the high word and the control id in the low word: the key
    // 0x00090844 is code 9, CBN_SELENDOK, from control 2116, the preset combo.
    const WORD code = HIWORD(key);
    const WORD id = LOWORD(key);
    // The list and the combo report choices with their own codes, so they are tested before the
    // line that turns away whatever is not a click.
    if (id == kWatermarkList && code == LBN_SELCHANGE) return ChooseWatermark(page, context);
    if (id == kHeaderFooterPreset && code == CBN_SELENDOK) return ChoosePreset(page, context);
    if (code != kClicked) return FALSE;
    switch (id) {
    case kWatermark: return ChangeWatermark(page, context);
    case kWatermarkEdit: return EditWatermarks(page, context);
    case kCopyProtect:
        // UpdatePreview is handed on to run once the value has changed, so the preview and the
        // stop icons follow the copy protection. The boxes below pass nothing there.
        ChangeCheck(page, context, kCopyProtect, s->bCopyProtect, PAGE_OEM_FIELD(bCopyProtect), UpdatePreview);
        return TRUE;
    case kCopyProtectSetting: return CopyProtectDialog(page, context);
    case kDateTime:
        // The date and page number boxes write different members but name the same setting,
        // because both belong to DateTimePageNo.
        ChangeCheck(page, context, kDateTime, s->DateTimePageNo.bDateTime, PAGE_OEM_FIELD(DateTimePageNo));
        return TRUE;
    case kPageNumber:
        ChangeCheck(page, context, kPageNumber, s->DateTimePageNo.bPageNo, PAGE_OEM_FIELD(DateTimePageNo));
        return TRUE;
    case kDateTimeSetting: return DateTimeDialog(page, context);
    case kHeaderFooter: return ChangeHeaderFooter(page, context);
    case kHeaderFooterSetting:
        return StampDialog(
            page, context, kHeaderFooterDialog, Stamp_HeaderFooterDlgProc,
            [&] { SelectHeaderFooterPreset(page, s->nHFE_DevSetting); }, true);
    case kNumbering: ChangeCheck(page, context, kNumbering, s->bNumbering, PAGE_OEM_FIELD(bNumbering)); return TRUE;
    case kNumberingSetting: return StampDialog(page, context, kNumberingDialog, Stamp_NumberingDlgProc, {}, true);
    case kDefault: return Default(page, context);
    case kDefaultPaperType: return DefaultPaperType(page, context);
    case kDownloadManager: return DownloadManager(page);
    // Clicks on these three ids count as handled although nothing is done for them.
    // Page_EnableWOControls switches them together with the watermark edit button.
    case 1054:
    case 1056:
    case 1234: return TRUE;
    default: return FALSE;
    }
}

// ---- Default ----

// The sheet's copies of changed built-in watermarks become the built-in ones again (nothing is
// stored); the display order follows them.
void RestoreBuiltInWatermarks(HWND page, PageContext* context)
{
    HWND list = GetDlgItem(page, kWatermarkList);
    if (!list) return;
    const SheetWatermarks lists = Ui_GetSheetWatermarks(context);
    const WatermarkInfo* builtIn = Ui_DefaultWatermarks();
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto data = SendMessageW(list, LB_GETITEMDATA, i, 0);
        auto* entry = data == LB_ERR ? nullptr : reinterpret_cast<WatermarkOrderEntry*>(data);
        // Only rows of the shared set are considered; the user's own watermarks stay as they are
        // when Default is pressed.
        if (!entry || !entry->shared) continue;
        for (LONG r = 0; r < lists.sharedCount; ++r) {
            WatermarkInfo& record = lists.shared[r];
            if (!Ui_WatermarkOrderMatches(entry, &record)) continue;
            // A record without a key cannot be matched to a built-in one, so it keeps its contents
            // and the search for this row ends.
            if (!record.szKey[0]) break;
            for (int b = 0; b < kDefaultWatermarkCount; ++b)
                if (builtIn[b].szKey[0] && lstrcmpiA(builtIn[b].szKey, record.szKey) == 0) {
                    record = builtIn[b];
                    // The order entry identifies its record, so it is rebuilt from the restored
                    // one; with the old contents the two might no longer match. It is changed in
                    // place, so the row's pointer stays valid, but the row text is a copy and
                    // needs the refill that Default does next.
                    Ui_MakeWatermarkOrderEntry(entry, &record, entry->shared);
                    break;
                }
            break;
        }
    }
}

LRESULT Default(HWND page, PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    const OEMDEV* defaults = Mdl_GetDefaultOEMDev(context);
    if (!settings || !defaults) return TRUE;
    Mdl_FocusDlgItem(page, kDefault);
    // The defaults are copied, so the values compared and taken below stay the same whatever the
    // calls in between do.
    const OEMDEV d = *defaults;
    OEMDEV& s = *settings;
    bool changed = Page_TakeDefault(s.bWmk, d.bWmk);
    // The default record comes along only when the position differs. With equal positions,
    // SelectListWatermark below compares WmkInfo with the restored list and corrects it.
    if (s.wWmkListPos != d.wWmkListPos) {
        s.wWmkListPos = d.wWmkListPos;
        Page_TakeDefault(s.WmkInfo, d.WmkInfo);
        changed = true;
    }
    // Results are gathered with |= and not with ||, which would skip the remaining calls once
    // something had changed and leave those settings without their defaults.
    changed |= Page_TakeDefault(s.bHeadFooter, d.bHeadFooter);
    changed |= Page_TakeDefault(s.bNumbering, d.bNumbering);
    changed |= Page_TakeDefault(s.nHFE_DevSetting, d.nHFE_DevSetting);
    changed |= Page_TakeDefault(s.bCopyProtect, d.bCopyProtect);
    // Must run while the list still has its rows, because it finds the order entries through their
    // item data. The refill then shows the restored names, and the selection comes last.
    RestoreBuiltInWatermarks(page, context);
    FillWatermarkList(page, context);
    Page_SetCheck(page, kWatermark, s.bWmk);
    SelectListWatermark(page, context);
    Page_SetCheck(page, kHeaderFooter, s.bHeadFooter);
    Page_SetCheck(page, kCopyProtect, s.bCopyProtect);
    Page_SetCheck(page, kNumbering, s.bNumbering);
    SelectHeaderFooterPreset(page, s.nHFE_DevSetting);
    changed |= DefaultOverlay(page, context, d);
    changed |= Page_TakeDefault(s.DateTimePageNo.bDateTime, d.DateTimePageNo.bDateTime);
    changed |= Page_TakeDefault(s.DateTimePageNo.bPageNo, d.DateTimePageNo.bPageNo);
    Page_SetCheck(page, kDateTime, s.DateTimePageNo.bDateTime);
    Page_SetCheck(page, kPageNumber, s.DateTimePageNo.bPageNo);
    // Announced once for the whole group, after the overlay, date and page number settings have
    // been taken as well.
    if (changed) Page_AnnounceDefault(page, context, kPageKey);
    Page_EnableWOControls(page, context);
    Page_Repaint(page, kPreview);
    // Within My Tab the preview is loaded again only if something changed; outside it, this
    // happens at each press.
    if (!Ui_IsInMyTab(context) || changed) UpdatePreview(page, context);
    return TRUE;
}

// ---- Drawing ----

// The 16 x 16 icon of a watermark row: the printer-wide picture or the user's, masked.
void DrawWatermarkIcon(HDC dc, int x, int y, bool shared)
{
    HBITMAP picture = LoadBitmapW(GetImgResInst(), MAKEINTRESOURCEW(kWatermarkIconPicture));
    HBITMAP mask = LoadBitmapW(GetImgResInst(), MAKEINTRESOURCEW(kWatermarkIconMask));
    if (picture && mask) {
        HDC memory = CreateCompatibleDC(dc);
        // Both bitmaps have the same layout, two icons one above the other: a shared watermark
        // uses the rows from 0 and a user's one those from 16.
        const int row = shared ? 0 : 16;
        HGDIOBJ old = SelectObject(memory, mask);
        // AND with the mask keeps the background where the mask is white and blackens it where it
        // is black. XOR then brings the picture into the black area, which leaves the background
        // alone as long as the picture is black outside the icon.
        BitBlt(dc, x, y, 16, 16, memory, 0, row, SRCAND);
        SelectObject(memory, picture);
        BitBlt(dc, x, y, 16, 16, memory, 0, row, SRCINVERT);
        // The old bitmap goes back in before the memory context is deleted, because a bitmap still
        // selected into a context cannot be deleted, and both are deleted below.
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    if (picture) DeleteObject(picture);
    if (mask) DeleteObject(mask);
}

BOOL DrawWatermarkItem(const DRAWITEMSTRUCT* item)
{
    // A pure focus change draws the focus mark alone. Going on would paint the row and its text
    // again.
    if (item->itemAction & ODA_FOCUS) {
        Ui_DrawItemFocus(item);
        return TRUE;
    }
    // An item id of -1 is what an owner-drawn list sends when it is empty, so there is no row
    // whose text or data could be read.
    if (!(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) || item->itemID == static_cast<UINT>(-1)) return TRUE;
    if ((item->itemState & (ODS_DISABLED | ODS_SELECTED)) == (ODS_DISABLED | ODS_SELECTED)) {
        // The chosen watermark of a list that is off: its grey text on the greyed selection, not
        // on the live highlight, where grey cannot be read.
        HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_INACTIVECAPTION));
        FillRect(item->hDC, &item->rcItem, brush);
        DeleteObject(brush);
    } else {
        Ui_FillItemBackground(item);
    }
    // Disabled is tested before selected, so the chosen row of a disabled list gets grey text to
    // go with the greyed selection filled above.
    const int colour = (item->itemState & ODS_DISABLED)   ? COLOR_GRAYTEXT
                       : (item->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHTTEXT
                                                          : COLOR_WINDOWTEXT;
    const COLORREF oldColour = SetTextColor(item->hDC, GetSysColor(colour));
    const int oldMode = SetBkMode(item->hDC, TRANSPARENT);
    WCHAR text[64] = {};
    // The length excludes the terminator, so 63 characters are the most that fit into the buffer.
    // A longer name is not fetched and the row is drawn without text.
    if (SendMessageW(item->hwndItem, LB_GETTEXTLEN, item->itemID, 0) < 64)
        SendMessageW(item->hwndItem, LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
    // Half the average character width of the system font. With a base unit of 8 the indent is 4:
    // the icon starts 4 pixels from the left edge and the text at 4 + 4 + 16 = 24.
    const int indent = LOWORD(GetDialogBaseUnits()) / 2;
    const RECT& r = item->rcItem;
    const auto* entry = reinterpret_cast<const WatermarkOrderEntry*>(item->itemData);
    const bool shared = entry && item->itemData != static_cast<ULONG_PTR>(LB_ERR) && entry->shared == 1;
    // The icon is centred in the row: with a height of 20 it starts 2 pixels below the top.
    DrawWatermarkIcon(item->hDC, r.left + indent, r.top + (r.bottom - r.top - 16) / 2, shared);
    RECT textRect{r.left + indent + indent + 16, r.top, r.right, r.bottom};
    DrawTextW(item->hDC, text, -1, &textRect, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    // The context belongs to the list box, so its text colour and background mode are put back
    // before returning.
    SetTextColor(item->hDC, oldColour);
    SetBkMode(item->hDC, oldMode);
    return TRUE;
}

BOOL DrawComboItem(const DRAWITEMSTRUCT* item)
{
    if (item->itemID != static_cast<UINT>(-1) && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        Ui_FillItemBackground(item);
        const auto* record = reinterpret_cast<const OptionListItem*>(item->itemData);
        // The row's record comes from the item data, which is CB_ERR if it could not be read. Only
        // a flagged record shows its icon; the others pass 0 and the name alone.
        if (record && item->itemData != static_cast<ULONG_PTR>(CB_ERR))
            Mdl_DrawIconTextItem(item, record->flagged ? record->icon : 0, record->name);
    }
    // The second case puts the focus mark back after a full redraw or a selection change has
    // painted over it, provided that this combo really has the focus.
    if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
        Ui_DrawItemFocus(item);
    return TRUE;
}

// Stop icons that mark a feature the model may lack.
bool FeatureIconShown(UINT id)
{
    // Without a model record none of these icons is drawn. The page's other stop icons are in
    // kStopIcons and are not tested here.
    const ModelRecord* m = Model();
    if (!m) return false;
    switch (id) {
    case kCopyProtectIcon: return On(m->CopyProtect);
    case kDateTimeIcon: return On(m->DateTimePage);
    case kHeaderFooterIcon: return On(m->HeaderFooterNumberIsHeaderFooter);
    case kNumberingIcon: return On(m->HeaderFooterNumberIsNumber);
    default: return false;
    }
}

BOOL DrawItem(HWND page, PageContext* context, const DRAWITEMSTRUCT* item)
{
    if (!item) return FALSE;
    switch (item->CtlID) {
    case kWatermarkList: return DrawWatermarkItem(item);
    case kOverlayPages:
    case kFormLayering:
    case kOverlayMode: return DrawComboItem(item);
    case kHeaderFooterPreset: return Auth_DrawMarkedComboItem(nullptr, item);
    case kCopyProtectIcon:
    case kDateTimeIcon:
    case kHeaderFooterIcon:
    case kNumberingIcon:
        // An icon of a feature the model lacks is reported as not drawn and is not passed on to
        // the shared drawing below.
        if (!FeatureIconShown(item->CtlID)) return FALSE;
        Cst_ReqDrawStopInfoIcon(page, static_cast<int>(item->CtlID), item, Cst_StopIcons());
        return TRUE;
    default: break;
    }
    if (Page_DrawSharedItem(page, context, kPageKey, kPreview, kStopIcons, item)) return TRUE;
    return FALSE;
}

}  // namespace

// ---- Enable state ----

const DocPageDescriptor& Descriptor()
{
    // Built on the first call and shared from then on, so the window procedure and the change
    // cycles refer to the same object. The tables it names are constants that last as long as the
    // module.
    static const DocPageDescriptor descriptor{
        .key = kPageKey,
        .templateId = 204,
        .logoKind = 4,
        .helpContext = 4000,
        .measureScope = MeasureScope::ComboBoxes,
        .measure = kMeasure,
        .helpIds = kHelpIds,
        .textTable = "Property_4",
        .readBacks = kReadBacks,
        .fitCheck = FitCheck,
        .init = Init,
        .setActive = SetActive,
        .apply = Apply,
        .command = Command,
        .drawItem = DrawItem,
        .destroy = Destroy,
        .enable = Page_EnableWOControls,
    };
    return descriptor;
}

}  // namespace stamp

// Works out the enable state afresh from the settings, the model, the printer connection and the
// rights. Later steps override earlier ones on purpose, so their order matters. It does nothing
// without settings, and it writes none, so it can be called after any change.
void Page_EnableWOControls(HWND page, PageContext* context)
{
    using namespace stamp;
    const OEMDEV* settings = Mdl_GetOEMDev(context);
    if (!settings) return;
    const OEMDEV& s = *settings;
    // A locked header/footer group is switched off as a whole, check box included. Otherwise the
    // combo and the settings button follow the check box.
    if (!UnlessLocked(kHeaderFooter)) {
        for (int id : {kHeaderFooter, kHeaderFooterPreset, kHeaderFooterSetting})
            EnableWindow(GetDlgItem(page, id), FALSE);
    } else {
        Enable(page, kHeaderFooterPreset, s.bHeadFooter);
        Enable(page, kHeaderFooterSetting, s.bHeadFooter);
    }
    Enable(page, kCopyProtectSetting, s.bCopyProtect);
    Ui_EnablePrinterInfoButton(page, context);
    if (HWND list = GetDlgItem(page, kWatermarkList)) EnableWindow(list, s.bWmk ? TRUE : FALSE);
    // The watermark edit button and the three further ids follow the watermark switch. Switching
    // off goes straight to EnableWindow, while switching on goes through the visibility test.
    for (int id : {int(kWatermarkEdit), 1056, 1054, 1234})
        if (s.bWmk) Enable(page, id, TRUE);
        else EnableWindow(GetDlgItem(page, id), FALSE);
    EnableOverlayControls(page, context);

    const ModelRecord* model = Model();
    const DevOption* option = Mdl_GetDevOption(context);
    const HANDLE printer = Mdl_GetPrinterHandle(context);
    const bool connection = Mdl_IsPrinterConnection(printer) != 0;
    const bool emfSpooling = model && On(model->EMFSpool) && option && option->EMFSpool;
    // Creating forms is ruled out only when three things meet: a system before NT 6, a printer
    // connection, and EMF spooling in both the model and the device options. If one is missing,
    // the button stays available.
    const bool createEnabled = !(!Mdl_IsNT6OrLater() && connection && emfSpooling);
    Enable(page, kCreateForm, createEnabled);
    bool overlayEnabled = true;
    // Applies to printer connections only. EMF spooling rules the overlay out on any system; from
    // NT 6 on, a watermark or tab paper between the pages does so too. With a local printer the
    // overlay stays available here.
    if (connection) {
        const bool tabPaper = s.CoverMFP.bUsePerPageSet && Mdl_InterSheetListUsesTabPaper(context);
        if (emfSpooling || (Mdl_IsNT6OrLater() && (s.bWmk || tabPaper))) overlayEnabled = false;
    }
    Enable(page, kOverlay, overlayEnabled);
    // Using an overlay and creating a form exclude each other, so each one that is on disables the
    // other's control. The overlay box also needs at least one form in the list.
    if (createEnabled && s.bOverlay) EnableWindow(GetDlgItem(page, kCreateForm), FALSE);
    if (overlayEnabled && (s.bCreateForm || FormListEmpty(context))) EnableWindow(GetDlgItem(page, kOverlay), FALSE);
    if (ModelOverlayKind() != OverlayKind::HostAndDevice) {
        // The form list is disabled only when the overlay is off and the list has forms in it; an
        // empty list stays enabled.
        if (s.bOverlay || FormListEmpty(context)) Enable(page, kFormList, TRUE);
        else EnableWindow(GetDlgItem(page, kFormList), FALSE);
        if (s.bCreateForm) EnableWindow(GetDlgItem(page, kOverlayInfo), FALSE);
        else Enable(page, kOverlayInfo, TRUE);
    }
    // The lock is tested again here, so this line does not bring back a button that was switched
    // off with the locked group above.
    Enable(page, kHeaderFooterSetting, s.bHeadFooter && UnlessLocked(kHeaderFooter));
    Enable(page, kCopyProtectSetting, s.bCopyProtect);
    Enable(page, kDateTimeSetting, s.DateTimePageNo.bDateTime || s.DateTimePageNo.bPageNo);
    if (IsNumberModel()) Enable(page, kNumberingSetting, s.bNumbering);
    // Has to stay last: it takes controls away from users without the right to change document
    // settings, and an Enable after it could give them back.
    Page_DisableWithoutRights(page, context, kNoRightsList);
}

INT_PTR CALLBACK Prc_DocWOProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Runs ahead of each message, so the routing and the handlers in the descriptor start only
    // after this call has returned.
    Ui_EnsureAttachComplete();
    return Page_Route(stamp::Descriptor(), page, message, wParam, lParam);
}
