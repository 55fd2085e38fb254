// The paper group of the Basics page: document and output size from the sheet's paper lists, the
// user-defined sizes behind them, the input tray, the media type and the entry paper; and the
// paper geometry written into the settings when a size is read and when the sheet is applied.
#include <algorithm>
#include <cstddef>

#include "cst/cst_pass.h"
#include "cst/cst_display.h"
#include "cst/cst_work_area.h"
#include "dialog_helpers.h"
#include "model.h"
#include "model/paper_lookup.h"
#include "model/sheet_helpers.h"
#include "docpages/page_basics.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "detail/paper_media_common.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "ui/ui_common.h"
#include "ui/ui_modal.h"
#include "preview/preview_overrides.h"

namespace sc = sheet_context;

// The last item of the document-size combo carries the model's paper record where the others
// carry a list entry: both are read through the option-item head they start with.
static_assert(offsetof(PaperSizeItem, id) == offsetof(OptionListItem, id) &&
              offsetof(PaperSizeItem, flagged) == offsetof(OptionListItem, flagged) &&
              offsetof(PaperSizeItem, icon) == offsetof(OptionListItem, icon) &&
              offsetof(PaperSizeItem, name) == offsetof(OptionListItem, name));

namespace basics {
namespace {

constexpr LONG kFirstDevicePaperId = kFirstUserPaperId, kLastDevicePaperId = kLastUserPaperId;

// Dereferences the record without a test, so the handlers here need a context that already has its
// settings.
OEMDEV& Settings(PageContext* context) { return *Mdl_GetOEMDev(context); }

// The index of the list entry of `id`; -1 when the list has none.
int FindEntry(PageContext* context, bool output, LONG id)
{
    // The index counts within the list of the side asked for, so it is good only for calls with
    // the same `output` value.
    const int count = Page_PaperCount(context, output);
    for (int i = 0; i < count; ++i)
        if (const OptionListItem* item = Page_PaperItem(context, output, i); item && item->id == id) return i;
    return -1;
}

// The item data is a pointer to the list entry, not a copy. CB_ERR is -1 and not zero, so it is
// filtered here, and callers can then test for null alone.
const OptionListItem* ItemOf(HWND combo, LRESULT index)
{
    const LRESULT data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    return data == CB_ERR ? nullptr : reinterpret_cast<const OptionListItem*>(data);
}

const OptionListItem* SelectedItem(HWND page, int comboId)
{
    HWND combo = GetDlgItem(page, comboId);
    const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    return index == CB_ERR ? nullptr : ItemOf(combo, index);
}

// The combo keeps the pointer itself, so the entry must outlive the item. The data goes to the
// index CB_ADDSTRING returned, because a sorted combo may not append at the end; a negative index
// is CB_ERR or CB_ERRSPACE and gets no data.
void AddItem(HWND combo, const OptionListItem* item)
{
    const LRESULT index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item->name));
    if (index >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item));
}

void AddSizes(HWND combo, PageContext* context, bool output)
{
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    const int count = Page_PaperCount(context, output);
    // The custom entry is held back in the first pass and added after it. With five entries and
    // the custom one at index 2, the combo shows entries 0, 1, 3, 4 and then 2.
    int custom = -1;
    for (int i = 0; i < count; ++i) {
        const OptionListItem* item = Page_PaperItem(context, output, i);
        if (!item) continue;
        if (item->id == kCustomPaperId) {
            custom = i;
            continue;
        }
        AddItem(combo, item);
    }
    if (custom < 0) return;
    // The custom size is always the last item.
    if (output) {
        AddItem(combo, Page_PaperItem(context, output, custom));
        return;
    }
    // The list starts with the model's papers in table order: the custom entry's place is the
    // model record's place.
    const ModelRecord* model = Ui_Model();
    PaperSizeItem* table = model ? model->PaperSizeTable : nullptr;
    // Walks up to the record with the empty key instead of indexing straight away, so an index
    // beyond the table adds no item.
    for (int i = 0; table && table[i].key[0]; ++i)
        if (i == custom) {
            // This item points at the model record and not at the list entry. Code that needs the
            // entry's own flag or icon must look it up again by id, as SizeChanged and
            // DrawPaperItem do.
            AddItem(combo, reinterpret_cast<const OptionListItem*>(&table[i]));
            return;
        }
}

// The paper sizes of the input (or output) paper combo, its dropped list wide enough for the
// longest name.
void FillSizes(HWND page, PageContext* context, bool output)
{
    HWND combo = GetDlgItem(page, output ? kOutPaperSize : kPaperSize);
    if (!combo) return;
    AddSizes(combo, context, output);
    // The width is fitted after the fill because it depends on the names now in the list.
    Ui_FitDroppedWidth(combo);
}

// Serves tables of different record types: each record starts with the option-item head, `stride`
// is the size of the whole record, and an empty key ends the table. A null table just leaves the
// combo empty.
void FillTable(HWND combo, const BYTE* first, size_t stride)
{
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const BYTE* r = first; r && reinterpret_cast<const OptionListItem*>(r)->key[0]; r += stride)
        AddItem(combo, reinterpret_cast<const OptionListItem*>(r));
}

// The size of a server form or device custom paper into sizServerPaper.
void RefreshServerPaper(PageContext* context, const OptionListItem* item, bool output)
{
    // A server form takes its size from the document or output list, a device custom paper from
    // Page_CustomPaperExtent. Any other id, or a failed lookup, leaves sizServerPaper as it was.
    OEMDEV& settings = Settings(context);
    const LONG id = item->id;
    LONG width = 0, length = 0;
    bool found = false;
    // The form bit is tested first, so an id that carries it never reaches the range test below.
    if (id & kServerFormBit) {
        found = Page_PaperExtent(context, output, FindEntry(context, output, id), &width, &length);
    } else if (id >= kFirstDevicePaperId && id <= kLastDevicePaperId) {
        const ModelRecord* model = Ui_Model();
        found = Page_CustomPaperExtent(context, id, model && model->SetCustomPaper_Device, &width, &length);
    }
    if (!found) return;
    settings.sizServerPaper.cx = static_cast<SHORT>(width);
    settings.sizServerPaper.cy = static_cast<SHORT>(length);
}

// Selects the item of `id`; FALSE when no item carries it.
bool SelectSize(HWND page, PageContext* context, int comboId, LONG id)
{
    // When nothing matches, the combo's selection stays as it was, and the caller decides on a
    // fallback.
    HWND combo = GetDlgItem(page, comboId);
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const OptionListItem* item = ItemOf(combo, i);
        if (!item || item->id != id) continue;
        // CB_SETCURSEL sends no notification to the page, so selecting from here does not start
        // SizeChanged again.
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        // sizServerPaper describes the document paper, so a selection in the output combo must not
        // overwrite it.
        if (comboId == kPaperSize) RefreshServerPaper(context, item, false);
        return true;
    }
    return false;
}

void SelectSizes(HWND page, PageContext* context)
{
    OEMDEV& settings = Settings(context);
    const OEMDEV* defaults = Mdl_GetDefaultOEMDev(context);
    // An id that the combo no longer offers is replaced by the default one in the settings as
    // well, so the settings and the combo agree. Merely showing the page can therefore change the
    // stored size.
    if (!SelectSize(page, context, kPaperSize, settings.nPaperSize) && defaults) {
        settings.nPaperSize = defaults->nPaperSize;
        SelectSize(page, context, kPaperSize, settings.nPaperSize);
    }
    if (!SelectSize(page, context, kOutPaperSize, settings.nOutPaperSize) && defaults) {
        settings.nOutPaperSize = defaults->nOutPaperSize;
        SelectSize(page, context, kOutPaperSize, settings.nOutPaperSize);
    }
}

void SelectById(HWND page, int comboId, LONG id)
{
    HWND combo = GetDlgItem(page, comboId);
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    LRESULT found = CB_ERR;
    for (LRESULT i = 0; i < count && found == CB_ERR; ++i)
        if (const OptionListItem* item = ItemOf(combo, i); item && item->id == id) found = i;
    // With no match this sends -1, which clears the selection, whereas SelectSize leaves the old
    // one standing.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
}

bool PerTrayMedia()
{
    // True when the media type belongs to the input tray: nMediaType then mirrors nPaperType2 of
    // the current tray's PTInfoEach slot. StoreTrayMediaType writes the slot and TakeTrayMediaType
    // reads it back.
    const ModelRecord* model = Ui_Model();
    return model && !model->MediaTypeDetail && model->PaperSourceTraySetting;
}

void TakeTrayMediaType(PageContext* context)
{
    OEMDEV& settings = Settings(context);
    // Slots 0 to 9 are accepted. A tray with a higher index has no slot here, and the media type
    // stays unchanged.
    const BYTE index = Mdl_GetTrayInfoIndex(nullptr, settings.nDefaultSource, &settings);
    if (index <= 9) settings.nMediaType = settings.PTInfoEach[index].nPaperType2;
}

void Notices(HWND page, PageContext* context) { Page_SendNotices(page, context); }

void SetFlags(PageContext* context, LONG set, LONG clear)
{
    BYTE* area = Mdl_GetPageWorkArea(context);
    if (!area) return;
    // Clearing comes before setting, so a bit named in both masks ends up set.
    cst_work_area::Write(area, cst_work_area::kFlags,
                         (cst_work_area::Read(area, cst_work_area::kFlags) & ~clear) | set);
}

// The size fields of one side: the id and the two user sizes.
struct SizeSide {
    bool output;
    int comboId;
};

// A snapshot of one side, taken before a change so that a refused one can be undone. The id alone
// would not do, since the user-size dialog can change the measurements while the id stays custom.
struct KeptSize {
    SHORT id;
    SizeI16 millimetres;
    SizeI32 inches;
};

KeptSize Keep(const OEMDEV& s, bool output)
{
    return output ? KeptSize{s.nOutPaperSize, s.sizOutUserDefPaperMM, s.sizOutUserDefPaperIN}
                  : KeptSize{s.nPaperSize, s.sizInUserDefPaperMM, s.sizInUserDefPaperIN};
}

// Puts back the three settings fields and nothing else; the caller must bring the combo selection
// and the derived geometry back in line itself.
void Restore(OEMDEV& s, bool output, const KeptSize& kept)
{
    if (output) {
        s.nOutPaperSize = kept.id;
        s.sizOutUserDefPaperMM = kept.millimetres;
        s.sizOutUserDefPaperIN = kept.inches;
    } else {
        s.nPaperSize = kept.id;
        s.sizInUserDefPaperMM = kept.millimetres;
        s.sizInUserDefPaperIN = kept.inches;
    }
}

// SizeChanged calls this before it alters the fields, and each of its return paths goes through
// Ui_ReleasePreviewValues. A new early return there needs the same release.
void OverrideForPreview(PageContext* context, bool output)
{
    if (output) {
        UI_PREVIEW_OVERRIDE(context, nOutPaperSize);
        UI_PREVIEW_OVERRIDE(context, sizOutUserDefPaperMM);
        UI_PREVIEW_OVERRIDE(context, sizOutUserDefPaperIN);
    } else {
        UI_PREVIEW_OVERRIDE(context, nPaperSize);
        UI_PREVIEW_OVERRIDE(context, sizInUserDefPaperMM);
        UI_PREVIEW_OVERRIDE(context, sizInUserDefPaperIN);
    }
}

void FitInches(PageContext* context, bool output)
{
    OEMDEV& s = Settings(context);
    const ModelRecord* model = Ui_Model();
    if (!model) return;
    // `k` is the number of stored units per inch: thousandths for models with PaperSizeFigureMFP,
    // hundredths for the others.
    const LONG k = model->PaperSizeFigureMFP ? 1000 : 100;
    FitUserSizeInInches(output ? s.sizOutUserDefPaperMM : s.sizInUserDefPaperMM,
                        output ? &s.sizOutUserDefPaperIN : &s.sizInUserDefPaperIN, k, model->UserPaper_WidthMin,
                        model->UserPaper_WidthMax, model->UserPaper_LengthMin, model->UserPaper_LengthMax);
}

// The new choice is written to the settings first and tested afterwards, because DoConstraints
// judges the settings as they stand. The old values are therefore kept up front and restored when
// the check refuses the choice.
LRESULT SizeChanged(HWND page, PageContext* context, bool output)
{
    OEMDEV& s = Settings(context);
    const int comboId = output ? kOutPaperSize : kPaperSize;
    // Must come before anything below writes the size, or the rollback would restore the new
    // values.
    const KeptSize kept = Keep(s, output);
    OverrideForPreview(context, output);
    Ui_SetWorkAreaField<SHORT>(context, output ? sc::kWorkAreaPreviousOutPaperSize : sc::kWorkAreaPreviousPaperSize,
                               kept.id);
    const OptionListItem* item = SelectedItem(page, comboId);
    if (!item) {
        Ui_ReleasePreviewValues(context);
        return TRUE;
    }
    const LONG id = item->id;
    bool confirmedDialog = false;
    bool checked = false;
    if (id == kCustomPaperId) {
        // The selected item may be the model's record, so the `flagged` state is taken from the
        // list entry.
        const OptionListItem* entry = Page_PaperItem(context, output, FindEntry(context, output, kCustomPaperId));
        (output ? s.nOutPaperSize : s.nPaperSize) = static_cast<SHORT>(id);
        bool skip = false;
        // A flagged custom entry is checked before its dialog opens, with the custom id already
        // stored. If that warns, the old size returns and the user is not asked for measurements.
        if (entry && entry->flagged &&
            DoConstraints(0, page, Page_Tooltip(page), static_cast<WORD>(comboId), -1) == kConstraintWarned) {
            Restore(s, output, kept);
            SelectSize(page, context, comboId, kept.id);
            skip = true;
        } else if (Page_SkipEnterRepeat(page, comboId)) {
            skip = true;
        }
        if (!skip) {
            // The same dialog serves both sides. kFlagCustomOutputSize is up only while it runs
            // for the output size, and is taken down after it closes, whichever button closed it.
            SetFlags(context, output ? kFlagCustomOutputSize : 0,
                     output ? 0 : (kFlagCustomOutputSize | kFlagCustomSizeOther));
            if (Page_RunDetailDialog(page, context, kUserPaperDialog, Dlg_UserPaperProc) == IDOK) {
                confirmedDialog = true;
            } else {
                // Undoes the custom id stored before the dialog, along with both user sizes.
                Restore(s, output, kept);
                SelectSize(page, context, comboId, kept.id);
            }
            SetFlags(context, 0, kFlagCustomOutputSize);
        }
        // A cancelled or skipped dialog leaves no new measurements to test, so the check below
        // runs only after a confirmed one.
        checked = !confirmedDialog;
        if (confirmedDialog) (output ? ReadOutPaperSize : ReadPaperSize)(page, context);
    } else {
        // Picking the same document size again ends here. The custom size is handled in the other
        // branch, so picking it again can reopen its dialog.
        if (!output && id == kept.id) {
            Ui_ReleasePreviewValues(context);
            return TRUE;
        }
        (output ? ReadOutPaperSize : ReadPaperSize)(page, context);
    }
    if (!checked) {
        if (output && s.bScaleAuto) ShowFitZoom(page, context);
        const int result = DoConstraints(0, page, Page_Tooltip(page), static_cast<WORD>(comboId), -1);
        if (result == kConstraintQuestionNo || result == kConstraintWarned) {
            // The read functions have already written geometry for the refused size, so it is
            // computed again from the restored fields. After a confirmed dialog the whole page is
            // refreshed; otherwise reselecting the old item is enough.
            Restore(s, output, kept);
            UpdatePaperGeometry(context);
            if (confirmedDialog) Refresh(page, context);
            else SelectSize(page, context, comboId, kept.id);
        } else if (result == kConstraintAccepted && confirmedDialog) {
            // The inch values are brought within the model's limits once the new measurements have
            // been accepted.
            FitInches(context, output);
        }
    }
    Ui_ReleasePreviewValues(context);
    Cst_DispHint(page, context, kPageKey, 1);
    // The binding edge follows the printed paper, the output size as much as the document size:
    // the staple and punch positions follow it after either changed.
    if ((output ? s.nOutPaperSize : s.nPaperSize) != kept.id || confirmedDialog) {
        // A confirmed dialog counts even when the id is unchanged: going from one custom size to
        // another keeps kCustomPaperId but alters the paper. The notices below depend on the id
        // alone.
        Ui_AdjustStapleMode(context);
        Ui_AdjustPunchNum(&s);
        if ((output ? s.nOutPaperSize : s.nPaperSize) != kept.id) Notices(page, context);
    }
    if (!output && s.bScaleAuto) ShowFitZoom(page, context);
    EnableControls(page, context);
    Page_Repaint(page, 0);
    return TRUE;
}

// Changing the tray can change the media type too, so both are settled before the constraints are
// checked and both may have to go back.
LRESULT TrayChanged(HWND page, PageContext* context)
{
    OEMDEV& s = Settings(context);
    const SHORT trayBefore = s.nDefaultSource, mediaBefore = s.nMediaType;
    UI_PREVIEW_OVERRIDE(context, nDefaultSource);
    ReadTray(page, context);
    // Taken before a possible rollback and not updated by it, so the media step near the end also
    // runs when the old tray has been restored.
    const bool trayChanged = s.nDefaultSource != trayBefore;
    if (PerTrayMedia() && s.nDefaultSource != kAutoTrayId) {
        // Done ahead of DoConstraints so that the check sees the new tray together with its own
        // media type.
        TakeTrayMediaType(context);
        Prn_SelectMediaTypeCombo(page, context, kMedia);
    }
    const int result = DoConstraints(0, page, Page_Tooltip(page), kTray, -1);
    if (result == kConstraintQuestionNo || result == kConstraintWarned) {
        s.nDefaultSource = trayBefore;
        if (DEVMODEW* dm = Mdl_GetCmnDMode(context)) dm->dmDefaultSource = trayBefore;
        const ModelRecord* model = Ui_Model();
        // The automatic tray is excluded from the slot lookup below, so its media type is put back
        // from the saved value. For another tray the old type comes from that tray's slot near the
        // end.
        if (model && model->PaperSourceTraySetting && trayBefore == kAutoTrayId) s.nMediaType = mediaBefore;
        SelectById(page, kTray, s.nDefaultSource);
    }
    Prn_MarkEntryPaperAvailability(page, context, s.nDefaultSource, kEntryPaper, s.bPerfectBinding);
    Ui_ReleasePreviewValues(context);
    Cst_DispHint(page, context, kPageKey, 1);
    // Compared after the rollback, so a refused change sends no notices.
    if (s.nDefaultSource != trayBefore) Notices(page, context);
    if (PerTrayMedia() && trayChanged) {
        Prn_SelectMediaTypeCombo(page, context, kMedia);
        if (s.nDefaultSource != kAutoTrayId) TakeTrayMediaType(context);
    }
    EnableControls(page, context);
    Page_Repaint(page, 0);
    return TRUE;
}

LRESULT MediaChanged(HWND page, PageContext* context)
{
    // Hands over the two fields that hold the media type, a function that reads the combo and one
    // that sets the combo from the settings.
    Page_ChangeSetting(Descriptor(), page, context,
                       {kMedia,
                        {PAGE_OEM_FIELD(nMediaType), PAGE_DM_FIELD(dmMediaType)},
                        {},
                        [](HWND p, PageContext* c) {
                            ReadMedia(p, c);
                            return TRUE;
                        },
                        [](HWND p, PageContext* c) { Prn_SelectMediaTypeCombo(p, c, kMedia); },
                        nullptr,
                        0});
    return TRUE;
}

LRESULT EntryPaperChanged(HWND page, PageContext* context)
{
    OEMDEV& s = Settings(context);
    // This is an alias into the settings, so reading the combo changes them directly; the copy
    // below is what makes the rollback possible.
    EntryPaperRef& reference = s.TrayEntryNameSetInfo.InTaryEntryName;
    const EntryPaperRef kept = reference;
    // The entry paper belongs to a tray, so the current tray is filled in along with the selected
    // name.
    reference.nValueTray = s.nDefaultSource;
    if (!Prn_GetEntryPaperComboSel(page, kEntryPaper, &reference)) return FALSE;
    const int result = DoConstraints(0, page, Page_Tooltip(page), kEntryPaper, -1);
    if (result == kConstraintQuestionNo || result == kConstraintWarned) {
        reference = kept;
        Prn_SelectEntryPaperCombo(page, kEntryPaper, &reference);
    }
    // After a rollback the index equals the kept one, so a refused choice does not mark the sheet
    // as changed. PSM_CHANGED enables the property sheet's Apply button.
    if (reference.nEntryNameIndex != kept.nEntryNameIndex) {
        SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
        Es_MarkSettingsUntitled(page, &s);
    }
    EnableControls(page, context);
    Page_Repaint(page, 0);
    return TRUE;
}

LRESULT EntryNameSelect(HWND page, PageContext* context)
{
    OEMDEV& s = Settings(context);
    EntryPaperRef& reference = s.TrayEntryNameSetInfo.InTaryEntryName;
    reference.nValueTray = s.nDefaultSource;
    // Brings the settings up to date with the combo before the dialog, which receives the same
    // context.
    Prn_GetEntryPaperComboSel(page, kEntryPaper, &reference);
    const INT_PTR result = MyDialogBox(Ui_DialogLibrary(), page, kEntryNameSelectDialog, Dlg_EntryNameSelectProc,
                                       reinterpret_cast<LPARAM>(context));
    // On cancel just the entry-paper combo is rebuilt, filled before selecting because only an
    // item in the list can be selected. Any other result refreshes the whole page.
    if (result == IDCANCEL) {
        Prn_MarkEntryPaperAvailability(page, context, s.nDefaultSource, kEntryPaper, s.bPerfectBinding);
        Prn_FillEntryPaperCombo(page, context, kEntryPaper);
        Prn_SelectEntryPaperCombo(page, kEntryPaper, &reference);
    } else {
        Refresh(page, context);
    }
    return TRUE;
}

LRESULT DefaultPaperType(HWND page, PageContext* context)
{
    OEMDEV& s = Settings(context);
    // Writes the current media type into its tray slot first. Otherwise TakeTrayMediaType, after
    // an OK, could bring back an older value from that slot.
    StoreTrayMediaType(&s);
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaAutoTrayForDefaultPaper, s.nDefaultSource == kAutoTrayId);
    if (Ui_ShowDefaultPaperDlg(page, context) == IDOK) {
        const ModelRecord* model = Ui_Model();
        if (model && !model->MediaTypeDetail) {
            Prn_SelectMediaTypeCombo(page, context, kMedia);
            if (s.nDefaultSource != kAutoTrayId) TakeTrayMediaType(context);
        }
        Notices(page, context);
    }
    Refresh(page, context);
    return TRUE;
}

// The media of each input tray (dialog 130) or of the automatic tray (dialog 164).
constexpr int kPaperSettingDialog = 130, kPaperSettingAutoDialog = 164;

LRESULT MediaDialog(HWND page, PageContext* context, int templateId, DLGPROC procedure)
{
    const ModelRecord* model = Ui_Model();
    // Without the detailed media button the document's media type is the one set for its tray.
    if (Page_RunDetailDialog(page, context, templateId, procedure) == IDOK && model && !model->MediaTypeDetail &&
        Settings(context).nDefaultSource != kAutoTrayId)
        TakeTrayMediaType(context);
    // Runs after a cancel as well, so the page is drawn from the settings however the dialog
    // ended.
    Refresh(page, context);
    return TRUE;
}

}  // namespace

// Must run before SelectPaperControls, which finds its selections by searching the items added
// here.
void FillPaperControls(HWND page, PageContext* context, bool withEntryPaper)
{
    FillSizes(page, context, false);
    FillSizes(page, context, true);
    const ModelRecord* model = Ui_Model();
    if (HWND tray = GetDlgItem(page, kTray))
        FillTable(tray, reinterpret_cast<const BYTE*>(model ? model->InTrayTable : nullptr), sizeof(InTrayItem));
    if (HWND media = GetDlgItem(page, kMedia))
        FillTable(media, reinterpret_cast<const BYTE*>(model ? model->MediaTypeTable : nullptr),
                  sizeof(OptionValueItem));
    if (withEntryPaper) Prn_FillEntryPaperCombo(page, context, kEntryPaper);
}

void SelectPaperControls(HWND page, PageContext* context, bool withEntryPaper)
{
    OEMDEV& s = Settings(context);
    // Goes first among the selections and may replace a size id in the settings with the default
    // one.
    SelectSizes(page, context);
    SelectById(page, kTray, s.nDefaultSource);
    SelectById(page, kMedia, s.nMediaType);
    Prn_SelectMediaTypeCombo(page, context, kMedia);
    if (withEntryPaper) Prn_SelectEntryPaperCombo(page, kEntryPaper, &s.TrayEntryNameSetInfo.InTaryEntryName);
}

// FALSE means there is no paper list at all. A combo without a selection returns TRUE and leaves
// the settings untouched.
BOOL ReadPaperSize(HWND page, PageContext* context)
{
    if (Page_PaperCount(context, false) == 0) return FALSE;
    const OptionListItem* item = SelectedItem(page, kPaperSize);
    if (!item) return TRUE;
    OEMDEV& s = Settings(context);
    s.nPaperSize = static_cast<SHORT>(item->id);
    if (DEVMODEW* dm = Mdl_GetCmnDMode(context)) {
        dm->dmPaperSize = static_cast<SHORT>(item->id);
        if (item->id == kCustomPaperId) {
            dm->dmPaperLength = s.sizInUserDefPaperMM.cy;
            dm->dmPaperWidth = s.sizInUserDefPaperMM.cx;
            // For the custom size the length and width fields are declared valid next to the paper
            // id. For any other size their bits are cleared, so that the id alone names the paper.
            dm->dmFields |= DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
        } else {
            // These zeros last only until UpdatePaperGeometry below writes the real paper size
            // into the same members; the cleared field bits stay cleared.
            dm->dmPaperLength = 0;
            dm->dmPaperWidth = 0;
            dm->dmFields = (dm->dmFields | DM_PAPERSIZE) & ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
        }
    }
    // Comes before the geometry update so that the settings already match the new id when extents
    // are computed from them.
    RefreshServerPaper(context, item, false);
    UpdatePaperGeometry(context);
    return TRUE;
}

BOOL ReadOutPaperSize(HWND page, PageContext* context)
{
    if (const OptionListItem* item = SelectedItem(page, kOutPaperSize)) {
        // DEVMODE has no member for a separate output size, so the choice lives in the driver's
        // own settings alone.
        Settings(context).nOutPaperSize = static_cast<SHORT>(item->id);
        UpdatePaperGeometry(context);
    }
    return TRUE;
}

BOOL ReadTray(HWND page, PageContext* context)
{
    if (const OptionListItem* item = SelectedItem(page, kTray)) {
        // The tray is held in both the driver's settings and DEVMODE; whoever changes one must
        // change the other, as the rollback in TrayChanged does.
        Settings(context).nDefaultSource = static_cast<SHORT>(item->id);
        if (DEVMODEW* dm = Mdl_GetCmnDMode(context)) dm->dmDefaultSource = static_cast<SHORT>(item->id);
    }
    return TRUE;
}

BOOL ReadMedia(HWND page, PageContext* context)
{
    const ModelRecord* model = Ui_Model();
    // With the detailed media setting the combo is not the source of the media type, so nothing is
    // read and the call still succeeds.
    if (model && model->MediaTypeDetail) return TRUE;
    const OptionListItem* item = SelectedItem(page, kMedia);
    if (!item) return FALSE;
    OEMDEV& s = Settings(context);
    s.nMediaType = static_cast<SHORT>(item->id);
    if (DEVMODEW* dm = Mdl_GetCmnDMode(context)) dm->dmMediaType = static_cast<DWORD>(item->id);
    // Must follow the assignment to nMediaType, since the tray slot is filled from that field.
    StoreTrayMediaType(&s);
    return TRUE;
}

BOOL ReadMediaOnLeave(HWND page, PageContext* context)
{
    const ModelRecord* model = Ui_Model();
    // With the detailed setting the media type is derived from the tray data instead: from
    // PTInfoAuto for the automatic tray, otherwise from the tray's slot. A tray without a slot
    // gives FALSE and keeps the old type.
    if (!model || !model->MediaTypeDetail) return ReadMedia(page, context);
    OEMDEV& s = Settings(context);
    if (s.nDefaultSource == kAutoTrayId) {
        s.nMediaType = s.PTInfoAuto.nPaperType2;
        return TRUE;
    }
    const BYTE index = Mdl_GetTrayInfoIndex(nullptr, s.nDefaultSource, &s);
    if (index > 9) return FALSE;
    s.nMediaType = s.PTInfoEach[index].nPaperType2;
    return TRUE;
}

// Accepts null, and does nothing unless media types are kept per tray, so callers need not test
// either.
void StoreTrayMediaType(OEMDEV* settings)
{
    if (!settings || !PerTrayMedia()) return;
    const BYTE index = Mdl_GetTrayInfoIndex(nullptr, settings->nDefaultSource, settings);
    if (index <= 9) settings->PTInfoEach[index].nPaperType2 = settings->nMediaType;
}

// Derives sizPaper, the margins and sizOutPaper from the two size ids, then copies the document
// size to DEVMODE. It has to run after each change of either id or of the user sizes.
void UpdatePaperGeometry(PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (Page_PaperCount(context, false) == 0 || Page_PaperCount(context, true) == 0 || !s) return;
    LONG size[2], margins[4];
    // The document size comes first because the output size may be copied from it below. If the
    // lookup fails, the previous size and margins remain.
    if (Ui_GetPaperExtent(s, s->nPaperSize, FALSE, size, margins)) {
        s->sizPaper.cx = static_cast<SHORT>(size[0]);
        s->sizPaper.cy = static_cast<SHORT>(size[1]);
        s->rcMargin.left = static_cast<SHORT>(margins[0]);
        s->rcMargin.top = static_cast<SHORT>(margins[1]);
        s->rcMargin.right = static_cast<SHORT>(margins[2]);
        s->rcMargin.bottom = static_cast<SHORT>(margins[3]);
    }
    const SHORT outputId = s->nOutPaperSize;
    if (outputId == kOutputSameAsPaper || outputId == kOutputSameAsPaper + 1) {
        s->sizOutPaper = s->sizPaper;
    } else {
        // An output id may be relative to the document paper, so it is resolved to an actual paper
        // first. The original id is still needed below to recognise kOutputPaperTwice.
        const SHORT resolved = Mdl_ResolveOutputPaperId(Ui_Model(), s->nPaperSize, outputId);
        if ((resolved & kServerFormBit) || (resolved >= kFirstUserPaperId && resolved <= kLastUserPaperId)) {
            LONG width = 0, length = 0;
            // If the output list has no extent for this paper, sizOutPaper keeps its earlier
            // value; the fallback to the document size belongs to the other branch.
            if (Page_PaperExtent(context, true, FindEntry(context, true, resolved), &width, &length)) {
                if (outputId != kOutputPaperTwice) {
                    s->sizOutPaper.cx = static_cast<SHORT>(width);
                    s->sizOutPaper.cy = static_cast<SHORT>(length);
                } else {
                    // Two pages side by side on one sheet, turned.
                    s->sizOutPaper.cx = static_cast<SHORT>(length);
                    // A page of 2100 by 2970 gives a sheet of 2970 by 4200: the page length
                    // becomes the width, and twice the page width becomes the length.
                    s->sizOutPaper.cy = static_cast<SHORT>(2 * width);
                }
            }
        } else {
            LONG out[2];
            if (Mdl_GetOutputPaperSize(nullptr, s, out)) {
                s->sizOutPaper.cx = static_cast<SHORT>(out[0]);
                s->sizOutPaper.cy = static_cast<SHORT>(out[1]);
            } else {
                s->sizOutPaper = s->sizPaper;
            }
        }
    }
    if (DEVMODEW* dm = Mdl_GetCmnDMode(context)) {
        dm->dmPaperLength = s->sizPaper.cy;
        dm->dmPaperWidth = s->sizPaper.cx;
    }
}

void FitUserSizeInInches(const SizeI16& millimetres, SizeI32* inches, LONG k, LONG minWidth, LONG maxWidth,
                         LONG minLength, LONG maxLength)
{
    if (!inches) return;
    // Sizes are in tenths of a millimetre, 254 to the inch. The lower limit rounds up and the
    // upper one down, so the inch range never exceeds the metric one. With k = 100, a minimum of
    // 1000 becomes 394 (exactly 393.7) and a maximum of 2970 becomes 1169 (exactly 1169.3).
    const auto lower = [k](LONG limit) { return (limit * k + 253) / 254; };
    const auto upper = [k](LONG limit) { return limit * k / 254; };
    // A value in thousandths already stored is kept when it gives back the same millimetres.
    const auto toInches = [k](LONG value, LONG stored) {
        // About four thousandths of an inch share one tenth of a millimetre, so converting afresh
        // could alter what was entered. For 2100, a stored 8267 converts back to 2100 and is kept,
        // though a new conversion gives 8268; a stored 8270 gives 2101 and is replaced.
        if (k == 1000 && (stored * 254 + 500) / 1000 == value) return stored;
        // Adding 127, half of 254, rounds to the nearest unit: 2100 with k = 100 gives 210127 /
        // 254 = 827.
        return (value * k + 127) / 254;
    };
    // If rounding leaves the low limit above the high one, the low limit wins.
    const auto clamp = [](LONG value, LONG low, LONG high) { return std::max(low, std::min(high, value)); };
    // Both stored values are read before either is overwritten, since `inches` is input and output
    // at once.
    const LONG width = toInches(millimetres.cx, inches->cx);
    const LONG length = toInches(millimetres.cy, inches->cy);
    inches->cx = clamp(width, lower(minWidth), upper(maxWidth));
    inches->cy = clamp(length, lower(minLength), upper(maxLength));
}

LRESULT PaperCommand(HWND page, PageContext* context, DWORD key, LPARAM, bool* handled)
{
    *handled = true;
    // CBN_SELENDOK also arrives when the current item is picked again, which is why SizeChanged
    // handles an unchanged id itself.
    switch (key) {
    case Page_Key(CBN_SELENDOK, kPaperSize): return SizeChanged(page, context, false);
    case Page_Key(CBN_SELENDOK, kOutPaperSize): return SizeChanged(page, context, true);
    case Page_Key(CBN_SELENDOK, kTray): return TrayChanged(page, context);
    case Page_Key(CBN_SELENDOK, kMedia): return MediaChanged(page, context);
    case Page_Key(CBN_SELENDOK, kEntryPaper): return EntryPaperChanged(page, context);
    case Page_Key(BN_CLICKED, kEntryNameSelect): return EntryNameSelect(page, context);
    case Page_Key(BN_CLICKED, kDefaultPaperType): return DefaultPaperType(page, context);
    case Page_Key(BN_CLICKED, kPaperSetting):
        return MediaDialog(page, context, kPaperSettingDialog, Dlg_PaperSettingProc);
    case Page_Key(BN_CLICKED, kPaperSettingAuto):
        return MediaDialog(page, context, kPaperSettingAutoDialog, Dlg_PaperSettingAutoProc);
    // Clearing `handled` tells the caller that the command does not belong to the paper group.
    default: *handled = false; return FALSE;
    }
}

// Returns FALSE for a control or item it does not draw, and TRUE once the item is dealt with.
BOOL DrawPaperItem(HWND page, PageContext* context, const DRAWITEMSTRUCT* item)
{
    const UINT id = item->CtlID;
    if (id == static_cast<UINT>(kEntryPaper)) return Prn_DrawEntryPaperItem(page, item);
    if (id != static_cast<UINT>(kPaperSize) && id != static_cast<UINT>(kOutPaperSize) &&
        id != static_cast<UINT>(kTray) && id != static_cast<UINT>(kMedia))
        return FALSE;
    // An item id of -1 stands for an empty combo, which has no entry to read and can show just the
    // focus.
    if (item->itemID == static_cast<UINT>(-1)) {
        Ui_DrawItemFocus(item);
        return TRUE;
    }
    const auto* option = reinterpret_cast<const OptionListItem*>(item->itemData);
    if (!option || item->itemData == static_cast<ULONG_PTR>(CB_ERR)) return FALSE;
    if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        Ui_FillItemBackground(item);
        int icon = option->flagged ? option->icon : 0;
        if (id == static_cast<UINT>(kPaperSize)) {
            // The last item of this combo is the model's record, so the flag and icon are taken
            // from the list entry with the same id.
            const OptionListItem* entry = Page_PaperItem(context, false, FindEntry(context, false, option->id));
            icon = entry && entry->flagged ? entry->icon : 0;
        }
        Mdl_DrawIconTextItem(item, icon, option->name);
    }
    // Comes last because the background fill would cover a focus mark drawn earlier. The second
    // condition restores the mark when a focused item is repainted without a focus change.
    if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
        Ui_DrawItemFocus(item);
    return TRUE;
}

}  // namespace basics
