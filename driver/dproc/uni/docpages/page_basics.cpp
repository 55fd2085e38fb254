// The frame of the Basics page: its descriptor and procedure, the start (ranges, hidden controls),
// the activation refresh, the leave check's order, Default, the enable state and the drawing of
// its pictures, icons and list items.
#include "docpages/page_basics.h"

#include <cstring>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "cst/cst_work_area.h"
#include "dialog_helpers.h"
#include "easyset/easyset_selector.h"
#include "model.h"
#include "model/device_options.h"
#include "oemdev_values.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "preview/preview.h"
#include "preview/preview_pane.h"
#include "printer_facts.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_page_slots.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/kernel32.h"
#include "win/user32_paint.h"

namespace sc = sheet_context;

namespace basics {
namespace {

// Binds a page of the settings sheet to the shared page frame: the window procedure passes its
// messages to Page_Route with a static descriptor that names the tables and functions used here. A
// refresh runs in a fixed order: the settings are corrected first, lists are filled, selections
// are made from the settings, and the enable state comes last. SetActive and Default both follow
// it. Commands are offered to the paper handler, then to the control handler, and only then
// checked for the Default button.
const PageMeasureRow kMeasure[] = {
    {kPaperSize, 16}, {kMedia, 16}, {kTray, 16}, {kOutPaperSize, 16}, {kEntryPaper, 16}, {kOutputMethod, 32}, {0, 0},
};

// {control, help id}; kNoHelp: none.
// clang-format off
const DWORD kHelpIds[] = {
    page_frame::kFrame, kNoHelp, kPreview, kNoHelp, kIconPanel, kNoHelp, page_frame::kTopRule, kNoHelp,
    page_frame::kColumnRule, kNoHelp, page_frame::kBottomRule, kNoHelp, kHintIcon, kNoHelp, kHintText, kNoHelp,
    kEasySetLabel, 9570, kEasySetCombo, 9570, kEasySetSave, 9580, kEasySetEdit, 9590, kOutputMethodIcon, 1110,
    kOutputMethodLabel, 1110, kOutputMethod, 1110, kUserSetting, 1130, kAuthentication, 1132,
    kAuthenticationIcon, 1132, kOrientationGroup, 1010, kOrientationPicture, 1010, kPortrait, 1020, kLandscape, 1030,
    kPaperLabel, 1040, kPaperSize, 1040, kOutPaperPicture, 1050, kOutPaperLabel, 1050, kOutPaperSize, 1050,
    kFullBleed, 1055, kZoomGroup, 1060, kZoomIcon, 1060, kZoomAuto, 1060, kZoomManual, 1060, kZoom, 1060,
    kZoomSpin, 1060, kZoomPercent, 1060, kCopiesLabel, 1090, kCopies, 1090, kCopiesSpin, 1090, kCopiesRange, 1090,
    kCollateIcon, 1100, kCollatePicture, 1100, kCollate, 1100, kJobOffsetPicture, 1140, kJobOffset, 1140,
    kJobOffsetIcon, 1140, kOffsetSetting, 1145, kMediaLabel, 1080, kMedia, 1080, kMediaInfoIcon, 1080, kTrayIcon, 1070,
    kTrayLabel, 1070, kTray, 1070, kEntryPaperIcon, 1075, kEntryPaperLabel, 1075, kEntryPaper, 1075,
    kPaperSettingAuto, 1160, kPaperSetting, 1150, kPaperOptionIcon, 1135, kPaperOption, 1135, kPaperOption2Icon, 1136,
    kPaperOption2, 1136, kPrinterInfoButton, 9520, kEntryNameSelect, 9810, kDefault, 9510, kViewButton, 11000,
    kDefaultPaperType, 9800, 0, 0,
};
// clang-format on
static_assert(sizeof(kHelpIds) / sizeof(DWORD) == 2 * 66 + 2);

// A closing 0 ends the list, so further combos go in front of it.
const LONG kTipCombos[] = {kOutputMethod, 0};

// The administrator-fixed settings of the sheet, copied out of the work area (where the list is
// not aligned for its numbers).
FixSettingList FixedSettings(PageContext* context)
{
    // The copy starts zeroed, so a work area without a stored list gives an all-zero list and not
    // uninitialised bytes.
    FixSettingList list{};
    if (const FixSettingList* stored = cst_work_area::FixSettings(Mdl_GetPageWorkArea(context)))
        std::memcpy(&list, stored, sizeof list);
    return list;
}

// Disabled when the user may not change document settings.
const int kNoRightsList[] = {
    kPreview,      kIconPanel,         kViewButton,   kEasySetLabel, kEasySetCombo,
    kEasySetSave,  kEasySetEdit,       kPaperLabel,   kPaperSize,    kOutPaperLabel,
    kOutPaperSize, kOrientationGroup,  kPortrait,     kLandscape,    kMediaLabel,
    kMedia,        kTrayLabel,         kTray,         kCopiesLabel,  kCopies,
    kCopiesSpin,   kCopiesRange,       kCollate,      kJobOffset,    kOffsetSetting,
    kZoomGroup,    kZoomAuto,          kZoomManual,   kZoom,         kZoomSpin,
    kZoomPercent,  kOutputMethodLabel, kOutputMethod, kDefault,
};

// DrawItem hands these ids to Page_DrawSharedItem; none of them has a case of its own there.
const int kStopIcons[] = {
    kTrayIcon,      kCollateIcon, kZoomIcon,           kOutputMethodIcon, kPaperOptionIcon, kPaperOption2Icon,
    kJobOffsetIcon, kCopiesIcon,  kAuthenticationIcon, kFullBleedIcon,    kEntryPaperIcon,
};

// The order of the rows is the order of the leave check, so the place of a new row matters. The
// row with a null function closes the table.
const PageReadBack kReadBacks[] = {
    {ReadPaperSize, kPaperSize},
    {ReadOutPaperSize, kOutPaperSize},
    {ReadZoomMode, 0, kZoomAuto},
    {ReadZoom, kZoom},
    {ReadOrientation, 0, kPortrait},
    {ReadMediaOnLeave, kMedia},
    {ReadTray, kTray},
    {ReadCopies, kCopies},
    {ReadCollate, 0, kCollate},
    {ReadOutputMethod, 0, kOutputMethod},
    {ReadPaperOption, 0, kPaperOption},
    {ReadFullBleed, 0, kFullBleed},
    {nullptr, 0},
};

void HideUnsupported(HWND page, PageContext* context)
{
    const ModelRecord* model = Ui_Model();
    // This helper can only hide. A control that an earlier step has hidden therefore stays hidden,
    // even when it counts as supported.
    const auto hideIfUnsupported = [&](int id) {
        if (!Ui_IsControlSupported(context, id)) Mdl_ShowDlgItem(page, id, FALSE);
    };
    // This one sets the state both ways, so it overrides whatever the control's visibility was
    // before.
    const auto showBySupport = [&](int id) { Mdl_ShowDlgItem(page, id, Ui_IsControlSupported(context, id)); };
    hideIfUnsupported(kPaperOption);
    hideIfUnsupported(kPaperOptionIcon);
    // The entry-paper controls must pass two tests, the model's flag here and the support check
    // below, and failing either one hides them.
    if (model && !model->EntryPaperName)
        for (int id : {kEntryNameSelect, kEntryPaperLabel, kEntryPaper}) Mdl_ShowDlgItem(page, id, FALSE);
    for (int id : {kEntryNameSelect, kEntryPaperLabel, kEntryPaper}) hideIfUnsupported(id);
    if (model && !model->DefMediaType_DocPaper1) Mdl_ShowDlgItem(page, kDefaultPaperType, FALSE);
    showBySupport(kMediaLabel);
    showBySupport(kMedia);
    for (int id : {kJobOffsetIcon, kJobOffsetPicture, kJobOffset}) hideIfUnsupported(id);
    showBySupport(kOffsetSetting);
    hideIfUnsupported(kMediaInfoIcon);
    showBySupport(kMediaInfoIcon);
    for (int id : {kAuthenticationIcon, kAuthentication, kOutputMethodIcon, kOutputMethodLabel, kOutputMethod,
                   kUserSetting, kCollateIcon, kCollatePicture, kCollate})
        hideIfUnsupported(id);
    // Without a model record both full-bleed controls are hidden, whereas the two model tests
    // above leave their controls alone in that case.
    const BOOL fullBleed = model && model->FullBleed;
    Mdl_ShowDlgItem(page, kFullBleed, fullBleed);
    Mdl_ShowDlgItem(page, kFullBleedIcon, fullBleed);
}

LRESULT Init(HWND page, PageContext* context)
{
    InitRanges(page, context);
    Page_DisableWithoutRights(page, context, kNoRightsList);
    HideUnsupported(page, context);
    // Count and table are cleared together, so they agree with each other until SetActive starts
    // the combo subclassing.
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaComboSubclassCount, 0);
    Ui_SetWorkAreaField<void*>(context, sc::kWorkAreaComboSubclassTable, nullptr);
    return 0;
}

// The six rules that bring settings in line with the spool mode and the orientation.
void RunDependentFixes(HWND page, PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    // The entries of a braced list are evaluated from left to right, so the six rules run in the
    // written order. All of them run even if an early one changes something; joining the calls
    // with || would stop at the first change.
    const bool changed[] = {
        Ui_AdjustNupForSpool(context) != 0, Ui_AdjustDuplexForSpool(context) != 0, Ui_AdjustSheetBinding(context) != 0,
        Ui_AdjustPageLayout(settings) != 0, Ui_AdjustBookletOrder(settings) != 0,  Ui_AdjustLayoutMode(settings) != 0,
    };
    // Each rule that changed something sends its own round of notices, so three changes give three
    // rounds.
    for (bool c : changed)
        if (c) Page_SendNotices(page, context);
}

LRESULT Default(HWND page, PageContext* context);

// The `handled` flag, not the result, decides whether the next handler is asked. The order counts:
// a command that PaperCommand takes never reaches ControlCommand or the test for the Default
// button.
LRESULT Command(HWND page, PageContext* context, DWORD key, LPARAM lParam)
{
    bool handled = false;
    LRESULT result = PaperCommand(page, context, key, lParam, &handled);
    if (handled) return result;
    result = ControlCommand(page, context, key, lParam, &handled);
    if (handled) return result;
    if (key == Page_Key(BN_CLICKED, kDefault)) return Default(page, context);
    return FALSE;
}

// A picture pair of QELMAR_R centred at the top of an owner-drawn button.
void DrawPicture(const DRAWITEMSTRUCT* item, WORD image, WORD mask)
{
    HMODULE resources = Ui_ResourceLibrary();
    if (!resources) return;
    HBITMAP imageBitmap = LoadBitmapW(resources, MAKEINTRESOURCEW(image));
    HBITMAP maskBitmap = LoadBitmapW(resources, MAKEINTRESOURCEW(mask));
    // Both halves are needed; if either fails to load, nothing is drawn and the one that did load
    // is still freed below.
    if (imageBitmap && maskBitmap) {
        const SIZE size = Ui_GetBitmapSize(imageBitmap);
        // For a button from 10 to 110 and a picture 60 wide this gives 10 + (100 - 60) / 2 = 30.
        const int x = item->rcItem.left + (item->rcItem.right - item->rcItem.left - size.cx) / 2;
        HDC memory = CreateCompatibleDC(item->hDC);
        HGDIOBJ old = SelectObject(memory, maskBitmap);
        // White mask pixels keep the button's surface and black ones clear it to black. The XOR
        // that follows then sets the image's own colours in the cleared area and changes nothing
        // where the image is black.
        BitBlt(item->hDC, x, item->rcItem.top, size.cx, size.cy, memory, 0, 0, SRCAND);
        SelectObject(memory, imageBitmap);
        BitBlt(item->hDC, x, item->rcItem.top, size.cx, size.cy, memory, 0, 0, SRCINVERT);
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    // The pair is loaded afresh for each drawing, so it has to be freed each time or every repaint
    // would use up two more bitmaps.
    if (imageBitmap) DeleteObject(imageBitmap);
    if (maskBitmap) DeleteObject(maskBitmap);
}

// The strip of an output method's picture by its option id.
int OutputMethodStrip(LONG id)
{
    using enum OutputMethodId;
    // Tested before the cast, so that an id outside one byte, such as 0x101, gets the general
    // strip and is not taken for one of the known methods.
    if (id < 0 || id > 0xFF) return 767;
    switch (static_cast<OutputMethodId>(id)) {
    case SecurePrint: return 769;
    case SaveBox: return 771;
    case SaveBoxAndPrint: return 773;
    case WaitMode: return 775;
    case ProofAndPrint: return 777;
    case TouchAndPrint: return 781;
    case ProofAndPrintFirstSheet: return 11141;
    case HoldPrint: return 11143;
    default: return 767;
    }
}

BOOL DrawOutputMethodItem(const DRAWITEMSTRUCT* item)
{
    // A combo without a selection asks for item -1; there is no record to read, so only the focus
    // is drawn.
    if (item->itemID == static_cast<UINT>(-1)) {
        Ui_DrawItemFocus(item);
        return TRUE;
    }
    const auto* record = reinterpret_cast<const OptionValueItemWide*>(item->itemData);
    // CB_ERR in the item data is not null, yet it is no record, so it is tested separately before
    // anything is read through the pointer.
    if (!record || record == reinterpret_cast<const OptionValueItemWide*>(CB_ERR)) return FALSE;
    if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        Ui_FillItemBackground(item);
        // The strip number and the one after it belong together: secure print gives 769 and so
        // also passes 770. The same holds for the pair 779 and 780, which is added only for a
        // flagged record; otherwise both are 0.
        const int strip = OutputMethodStrip(record->id);
        Mdl_DrawStripBitmapOverlayItem(item, strip, strip + 1, 0, record->name, record->flagged ? 779 : 0,
                                       record->flagged ? 780 : 0);
    }
    // The focus mark is drawn on a focus change, and again after a full repaint if the combo
    // itself holds the keyboard focus, because the repaint has covered the earlier mark.
    if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
        Ui_DrawItemFocus(item);
    return TRUE;
}

// The page's own pictures are handled first, then the items shared by the pages, and what neither
// takes goes to DrawPaperItem, whose result is returned.
BOOL DrawItem(HWND page, PageContext* context, const DRAWITEMSTRUCT* item)
{
    if (!item) return FALSE;
    const OEMDEV* settings = Mdl_GetOEMDev(context);
    switch (item->CtlID) {
    case kMediaInfoIcon: DrawPicture(item, 198, 199); return TRUE;
    case kOrientationPicture:
        // Orientation 2 selects its own pair; every other value, and a page without settings, gets
        // 192 and 193.
        if (settings && settings->nOrientation == 2) DrawPicture(item, 408, 409);
        else DrawPicture(item, 192, 193);
        return TRUE;
    case kOutPaperPicture: DrawPicture(item, 431, 432); return TRUE;
    case kCollatePicture:
        // Drawn from the settings and not from the check box, so whoever changes bCollate must
        // repaint this picture, as Default does.
        if (settings && settings->bCollate) DrawPicture(item, 194, 195);
        else DrawPicture(item, 196, 197);
        return TRUE;
    case kJobOffsetPicture:
        if (settings && settings->bJobOffset) DrawPicture(item, 6073, 6074);
        else DrawPicture(item, 6075, 6076);
        return TRUE;
    case kOutputMethod: return DrawOutputMethodItem(item);
    default: break;
    }
    if (Page_DrawSharedItem(page, context, kPageKey, kPreview, kStopIcons, item)) return TRUE;
    return DrawPaperItem(page, context, item);
}

// The window is not needed, since the geometry is worked out from the context alone.
void Apply(HWND, PageContext* context) { UpdatePaperGeometry(context); }

// ---- Default ----

LRESULT Default(HWND page, PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    const OEMDEV* defaults = Mdl_GetDefaultOEMDev(context);
    if (!settings || !defaults) return TRUE;
    Mdl_FocusDlgItem(page, kDefault);
    // A copy, so that the values taken stay the same while the helpers below change the page's
    // settings.
    const OEMDEV d = *defaults;
    // Kept because the fit calculation further down can change the zoom without `changed` being
    // set.
    const LONG scaleBefore = settings->nScale;
    // The settings of the controls the model shows (a hidden control keeps its field).
    const struct {
        int control;
        SettingField field;
    } shownRows[] = {
        {kFullBleed, PAGE_OEM_FIELD(nFullBleed)},       {kPaperSize, PAGE_OEM_FIELD(nPaperSize)},
        {kOutPaperSize, PAGE_OEM_FIELD(nOutPaperSize)}, {kTray, PAGE_OEM_FIELD(nDefaultSource)},
        {kMedia, PAGE_OEM_FIELD(nMediaType)},           {kPaperOption, PAGE_OEM_FIELD(bPaperOption1)},
    };
    bool changed = false;
    // The results are gathered with |=, so each visible row takes its default; a short-circuiting
    // || would stop at the first field that changed.
    for (const auto& row : shownRows)
        if (Page_Shown(page, row.control)) changed |= Page_TakeDefaultField(*settings, d, row.field);
    // The entry-paper reference is cleared, not taken from the default settings.
    if (Page_Shown(page, kEntryPaper) && Prn_ClearEntryPaperRef(&settings->TrayEntryNameSetInfo.InTaryEntryName))
        changed = true;
    // The units of the custom paper sizes are taken without a visibility test, unlike the fields
    // above.
    changed |= Page_TakeDefault(settings->byUnitInUserDefPaper, d.byUnitInUserDefPaper);
    changed |= Page_TakeDefault(settings->byUnitOutUserDefPaper, d.byUnitOutUserDefPaper);
    if (Page_Shown(page, kCopies)) {
        BOOL translated = FALSE;
        const UINT shown = GetDlgItemInt(page, kCopies, &translated, FALSE);
        // The number in the edit field is compared as well, because it can differ from the
        // settings. If settings and default are both 1 and the field shows 5, the first test
        // reports no change but 5 != 1 still restores the display. An empty field is caught by
        // `translated`.
        if (Page_TakeDefault(settings->nCopies, d.nCopies) || !translated || shown != settings->nCopies) {
            changed = true;
            ShowCopies(page, settings);
        }
    }
    // The visibility test comes first, so the field of a hidden control is not touched.
    if (Page_Shown(page, kCollate) && Page_TakeDefault(settings->bCollate, d.bCollate)) {
        changed = true;
        Page_Repaint(page, kCollatePicture);
    }
    if (Page_Shown(page, kJobOffset) && Page_TakeDefault(settings->bJobOffset, d.bJobOffset)) {
        changed = true;
        Page_Repaint(page, kJobOffsetPicture);
    }
    // Taken without a visibility test. A real change needs AdjustAfterOrientation before the
    // constraint check below, so that the check sees the settings that follow from the new
    // orientation.
    if (Page_TakeDefault(settings->nOrientation, d.nOrientation)) {
        changed = true;
        AdjustAfterOrientation(page, context);
    }
    if (Page_TakeDefault(settings->bScaleAuto, d.bScaleAuto)) changed = true;
    // With automatic zoom the default scale is not taken; the fit calculation below supplies the
    // value.
    if (!settings->bScaleAuto && Page_TakeDefault(settings->nScale, d.nScale)) changed = true;
    const DevOption* devOption = Mdl_GetDevOption(context);
    const FixSettingList fixed = FixedSettings(context);
    // The output method stays as it is while secure print is forced or the administrator has fixed
    // it. Page_TakeDefault writes the field, so it has to stand last in the chain, after every
    // test that can forbid it.
    if (Page_Shown(page, kOutputMethod) &&
        !Mdl_IsSecurePrintForced(Ui_Model(), devOption, g_deviceOptionTable, &fixed) &&
        !Mdl_IsFixedSetting(&fixed, "OutputMethod") && Page_TakeDefault(settings->nOutputMethod, d.nOutputMethod))
        changed = true;

    // Staple and punch are adjusted before the constraint check, binding and layout after it. With
    // nothing changed, the whole block can be left out.
    if (changed) {
        Ui_AdjustStapleMode(context);
        Ui_AdjustPunchNum(settings);
        Page_CheckConstraints(page);
        Ui_AdjustSheetBinding(context);
        Ui_AdjustPageLayout(settings);
        Prn_MarkEntryPaperAvailability(page, context, settings->nDefaultSource, kEntryPaper, settings->bPerfectBinding);
        Cst_DispHint(page, context, kPageKey, 1);
    }
    if (settings->bScaleAuto) {
        // Calculated after the adjustments, which may alter what the fit is based on. A result of
        // 0 or less is ignored and the scale stays.
        const LONG fit = Ui_CalcFitZoom(settings);
        if (fit > 0 && fit != settings->nScale) settings->nScale = static_cast<SHORT>(fit);
    }
    // The lists must be filled before an entry can be selected in them. This runs even when
    // nothing changed, so the controls show the settings again in any case.
    FillPaperControls(page, context, true);
    SelectPaperControls(page, context, true);
    SelectControls(page, context);
    // The scale is compared on its own: a fit that moved it from 100 to 71 sends the notices even
    // if no default value was taken.
    if (changed || settings->nScale != scaleBefore) {
        Page_SendDefaultNotices(page, context);
        if (MyTabRecord* record = Ui_GetMyTabRecord(page, context)) record->defaultChanged = 1;
    }
    EnableControls(page, context);
    Page_Repaint(page, 0);
    return TRUE;
}

}  // namespace

const DocPageDescriptor& Descriptor()
{
    // Built at the first call and kept until the program ends, so the reference stays valid. The
    // named initialisers have to follow the order of the struct's members, which limits where a
    // new one can go.
    static const DocPageDescriptor descriptor{
        .key = kPageKey,
        .templateId = 200,
        .logoKind = 1,
        .helpContext = 1000,
        .order = PageStepOrder::PreviewFirst,
        .measureScope = MeasureScope::ComboBoxes,
        .measure = kMeasure,
        .helpIds = kHelpIds,
        .textTable = "Property_1",
        .tipCombos = kTipCombos,
        .readBacks = kReadBacks,
        .init = Init,
        .setActive = SetActive,
        .apply = Apply,
        .command = Command,
        .drawItem = DrawItem,
        .enable = EnableControls,
    };
    return descriptor;
}

LRESULT SetActive(HWND page, PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    if (!settings) return 0;
    // Marks the page as refilling until the lists and selections are done. The only early return
    // lies before this line; one added between here and the matching call would leave the mark
    // set.
    Page_SetRefilling(page, true);
    Page_FocusTabControl(page);
    // Without the My Tab page this function runs the constraint check, the hint and the dependent
    // fixes itself. With it, Ui_RefreshPageOnActivate takes the place of the first steps and the
    // dependent fixes are left out.
    const bool withMyTab = Ui_HasMyTabPage(page) != 0;
    if (!withMyTab) {
        Page_CheckConstraints(page);
        Prn_MarkEntryPaperAvailability(page, context, settings->nDefaultSource, kEntryPaper, settings->bPerfectBinding);
        Cst_DispHint(page, context, kPageKey, 1);
        StoreTrayMediaType(settings);
    } else {
        Ui_RefreshPageOnActivate(page, context, kPageKey, TRUE, FALSE, 0x3F);
        // The entry papers are marked, listed and selected on every sheet: without them the
        // combo would show nothing, not even "None", until the entry-paper dialog had run.
        Prn_MarkEntryPaperAvailability(page, context, settings->nDefaultSource, kEntryPaper, settings->bPerfectBinding);
    }
    FillPaperControls(page, context, true);
    FillOutputMethods(page);
    SelectPaperControls(page, context, true);
    SelectControls(page, context);
    if (!withMyTab) RunDependentFixes(page, context);
    // Comes after the dependent fixes, because they can change settings that the enable state is
    // read from.
    EnableControls(page, context);
    Page_SetRefilling(page, false);
    Ui_BeginComboSubclass(context, page, 1);
    // The output method list is subclassed only after it has been filled and selected, so the
    // refill runs on the plain combo.
    Ui_SubclassCombo(context, page, kOutputMethod);
    return 0;
}

// SetActive sets the enable state while the page is still marked as refilling; the second call
// repeats it once the mark is gone.
void Refresh(HWND page, PageContext* context)
{
    SetActive(page, context);
    EnableControls(page, context);
}

void EnableControls(HWND page, PageContext* context)
{
    const OEMDEV* settings = Mdl_GetOEMDev(context);
    const ModelRecord* model = Ui_Model();
    if (!settings) return;
    // The zoom number can be edited only while the zoom is not automatic.
    const BOOL manual = !settings->bScaleAuto;
    Mdl_EnableIfVisible(GetDlgItem(page, kZoom), manual);
    Mdl_EnableIfVisible(GetDlgItem(page, kZoomSpin), manual);
    Prn_EnableMediaTypeControls(page, context);
    Ui_EnablePrinterInfoButton(page, context);

    const DevOption* devOption = Mdl_GetDevOption(context);
    OSVERSIONINFOW version{};
    // GetVersionExW fails unless the structure's size is filled in first; the major version would
    // then stay 0 from the initialiser.
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExW(&version);
    bool authenticationOff = false;
    // Major version 6 starts with Windows Vista, so this concerns older systems only. There the
    // button is switched off when the model and the device options both have EMF spooling, the
    // printer is a connection, and one of the listed authentication or account modes is set.
    if (version.dwMajorVersion < 6 && model && model->EMFSpool && devOption && devOption->EMFSpool &&
        Mdl_IsPrinterConnection(Mdl_GetPrinterHandle(context))) {
        const DeviceOptionEntry* table = g_deviceOptionTable;
        authenticationOff =
            Mdl_IsDevOptionValue(devOption, table, "DevUserAuthentication", "DevUserAuthentic_Engin") ||
            Mdl_IsDevOptionValue(devOption, table, "DevUserAuthentication", "DevUserAuthentic_GeneralSV") ||
            Mdl_IsDevOptionValue(devOption, table, "DevUserAuthentication", "DevUserAuthentic_InterSV") ||
            Mdl_IsDevOptionValue(devOption, table, "DevAccountTrack", "DevAccountTrack_Ena");
    }
    if (authenticationOff) EnableWindow(GetDlgItem(page, kAuthentication), FALSE);
    else Mdl_EnableIfVisible(GetDlgItem(page, kAuthentication), TRUE);

    // Models with another JobRetention value skip this block, so the state of the output method
    // list is not changed here for them.
    if (model && model->JobRetention == 1) {
        const FixSettingList fixed = FixedSettings(context);
        // Forced secure print and a constraint lock work independently: either one is enough to
        // disable the list, but only the first sets the tip below.
        const BOOL forced = Mdl_IsSecurePrintForced(model, devOption, g_deviceOptionTable, &fixed);
        Mdl_EnableIfVisible(GetDlgItem(page, kOutputMethod),
                            !Cst_IsControlLocked(kPageKey, kOutputMethod, Cst_ControlTable()) && !forced);
        // The greyed list says that the printer's Secure Print Only decides it, and where that is set.
        constexpr int kSecurePrintOnlyTip = 699;
        Cst_SetGreyedTip(page, kOutputMethod, kSecurePrintOnlyTip, forced);
    }
    // Read from the check box and not from the settings, so the box must already show the current
    // value; SetActive and Default run SelectControls before they call this.
    if (model && model->OffsetSetting)
        Mdl_EnableIfVisible(GetDlgItem(page, kOffsetSetting), IsDlgButtonChecked(page, kJobOffset) == BST_CHECKED);
    Mdl_EnableIfVisible(GetDlgItem(page, kEntryNameSelect), TRUE);
    // Must stay last: the calls above enable zoom, output method and offset controls without
    // looking at the user's rights, and this takes that back for a user who may not change
    // settings.
    Page_DisableWithoutRights(page, context, kNoRightsList);
}

}  // namespace basics

INT_PTR CALLBACK Prc_DocPaper1Proc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Runs ahead of the routing for each message, so no page code starts before it has returned.
    Ui_EnsureAttachComplete();
    return Page_Route(basics::Descriptor(), page, message, wParam, lParam);
}
