// The change handlers of the Layout page: each control runs the page's change cycle with the
// rules that follow it; the poster question of the N-up check box; the chapter list while it is
// typed and when the page is left; the detail dialogs and the default paper type.
#include <cstring>
#include <string>
#include <vector>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "model.h"
#include "model/model_values.h"
#include "oemdev_values.h"
#include "docpages/page_layout.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_modal.h"
#include "ui/ui_page_slots.h"
#include "win/commctrl.h"
#include "win/kernel32.h"

namespace sc = sheet_context;

namespace layout {
namespace {

constexpr int kMediaTypeCombo = 1003;
constexpr unsigned kLargestPage = 9999;
// The ANSI form of the chapter list: its bytes, with the terminator.
constexpr int kChapterBytes = 512;

OEMDEV& Settings(PageContext* context) { return *Mdl_GetOEMDev(context); }

// The check that the other settings of the page still agree, after a control's own check.
void PageCheck(HWND page, PageContext* context)
{
    Page_CheckConstraints(page);
    Cst_DispHint(page, context, kPageKey, 1);
    // The constraint pass enables every control its rules no longer hold back; the page's own
    // rules (the N-up list follows "Pages per Sheet", ...) are applied again over it.
    Page_EnableLayoutControls(page, context);
}

void RefillLayoutModes(HWND page, PageContext* context)
{
    FillLayoutModes(page, context);
    Page_SelectComboItem(page, kLayoutMode, Settings(context).nLayoutMode);
}

void RefillBindingEdges(HWND page, PageContext* context)
{
    FillBindingEdges(page, context);
    SelectBindingEdge(page, context);
}

void RefitZoom(OEMDEV& s)
{
    if (!s.bScaleAuto) return;
    const LONG fit = Ui_CalcFitZoom(&s);
    if (fit > 0) s.nScale = static_cast<SHORT>(fit);
}

// ---- Check boxes ----

LRESULT ChangeCheck(HWND page, PageContext* context, const CheckRow& row)
{
    OEMDEV& s = Settings(context);
    const PageCheckRow& c = row.check;
    SettingChange change{static_cast<WORD>(c.control), {row.setting}, {}, {}, {}, {}};
    change.read = [&](HWND p, PageContext*) { return Page_ReadCheck(p, c.control, s.*c.field); };
    change.reselect = [&](HWND p, PageContext*) { Page_SetCheck(p, c.control, s.*c.field); };
    change.pictureControl = kPreview;
    Page_ChangeSetting(Descriptor(), page, context, change);
    return TRUE;
}

// The question before a poster layout is switched on over a manual zoom; false: the user keeps
// N-up off.
bool AskPoster(PageContext* context)
{
    constexpr int kPosterOverManualZoomText = 74;
    return Page_AskChangeQuestion(GetActiveWindow(), context, kPosterOverManualZoomText);
}

LRESULT ChangeNup(HWND page, PageContext* context)
{
    OEMDEV& s = Settings(context);
    SettingChange change{kNup, {PAGE_OEM_FIELD(bNup), PAGE_OEM_FIELD(nNup)}, {PAGE_OEM_FIELD(bNup)}, {}, {}, {}};
    change.read = [&](HWND p, PageContext* c) {
        const BYTE before = s.bNup;
        Page_ReadCheck(p, kNup, s.bNup);
        const ModelRecord* model = Ui_Model();
        // Only a printer set to show constraint messages asks; without the question the poster
        // stays as chosen and the constraint check decides.
        const DevOption* option = Mdl_GetDevOption(c);
        const bool asks = option && option->DisplayConstMsg;
        if (asks && s.bNup && !s.bScaleAuto && IsPosterNupValue(s.nNup) && model && model->Poster) {
            if (AskPoster(c)) {
                s.nNup = 1;
                Page_SelectComboItem(p, kNupList, s.nNup);
            } else {
                s.bNup = before;
                Page_SetCheck(p, kNup, s.bNup);
            }
        }
        return TRUE;
    };
    change.reselect = [&](HWND p, PageContext*) {
        Page_SetCheck(p, kNup, s.bNup);
        Page_SelectComboItem(p, kNupList, s.nNup);
    };
    change.beforeNotices = [&](HWND p, PageContext* c) {
        Ui_AdjustSheetBinding(c);
        RefillBindingEdges(p, c);
        Ui_AdjustPageLayout(&s);
        Ui_AdjustLayoutMode(&s);
        RefillLayoutModes(p, c);
    };
    change.pictureControl = kPreview;
    Page_ChangeSetting(Descriptor(), page, context, change);
    return TRUE;
}

LRESULT ChangeNupList(HWND page, PageContext* context)
{
    OEMDEV& s = Settings(context);
    const BYTE before = s.nNup;
    SettingChange change{kNupList,
                         {PAGE_OEM_FIELD(nNup), PAGE_OEM_FIELD(byPosterPages), PAGE_OEM_FIELD(nPageLayout)},
                         {PAGE_OEM_FIELD(nNup), PAGE_OEM_FIELD(nPageLayout)},
                         {},
                         {},
                         {}};
    change.read = [&](HWND p, PageContext*) {
        const LONG id = SelectedId(p, kNupList);
        if (id < 0) return FALSE;
        s.nNup = static_cast<BYTE>(id);
        s.byPosterPages = IsPosterNupValue(id) ? static_cast<BYTE>(id - 5) : 1;
        Ui_AdjustPageLayout(&s);
        return TRUE;
    };
    change.reselect = [&](HWND p, PageContext*) { Page_SelectComboItem(p, kNupList, s.nNup); };
    change.beforeNotices = [&](HWND p, PageContext* c) {
        Ui_AdjustSheetBinding(c);
        Ui_AdjustPageLayout(&s);
        Ui_AdjustLayoutMode(&s);
        RefillLayoutModes(p, c);
    };
    change.pictureControl = kPreview;
    const ChangeOutcome outcome = Page_ChangeSetting(Descriptor(), page, context, change);
    if (s.bNup && IsPosterNupValue(s.nNup) && outcome.changed && s.nNup != before)
        Page_SetLastNupBeforePoster(context, before);
    FillBindingEdges(page, context);
    Ui_AdjustSheetBinding(context);
    SelectBindingEdge(page, context);
    return TRUE;
}

LRESULT ChangeCombination(HWND page, PageContext* context)
{
    OEMDEV& s = Settings(context);
    SettingChange change{
        kCombination, {PAGE_OEM_FIELD(bLayout), PAGE_OEM_FIELD(nScale)}, {PAGE_OEM_FIELD(bLayout)}, {}, {}, {}};
    change.read = [&](HWND p, PageContext*) {
        Page_ReadCheck(p, kCombination, s.bLayout);
        RefitZoom(s);
        return TRUE;
    };
    change.reselect = [&](HWND p, PageContext*) { Page_SetCheck(p, kCombination, s.bLayout); };
    change.beforeNotices = [&](HWND p, PageContext* c) {
        Ui_AdjustLayoutMode(&s);
        RefillLayoutModes(p, c);
        Ui_AdjustStapleMode(c);
        Ui_AdjustPunchNum(&s);
    };
    change.pictureControl = kPreview;
    if (!Page_ChangeSetting(Descriptor(), page, context, change).refused) PageCheck(page, context);
    return TRUE;
}

LRESULT ChangeLayoutMode(HWND page, PageContext* context)
{
    OEMDEV& s = Settings(context);
    SettingChange change{kLayoutMode, {PAGE_OEM_FIELD(nLayoutMode)}, {PAGE_OEM_FIELD(nLayoutMode)}, {}, {}, {}};
    change.read = [&](HWND p, PageContext*) {
        const LONG id = SelectedId(p, kLayoutMode);
        if (id < 0) return FALSE;
        s.nLayoutMode = static_cast<BYTE>(id);
        return TRUE;
    };
    change.reselect = [&](HWND p, PageContext*) { Page_SelectComboItem(p, kLayoutMode, s.nLayoutMode); };
    change.pictureControl = kPreview;
    Page_ChangeSetting(Descriptor(), page, context, change);
    return TRUE;
}

LRESULT ChangeDuplex(HWND page, PageContext* context)
{
    OEMDEV& s = Settings(context);
    SettingChange change{kDuplex,
                         {PAGE_OEM_FIELD(nDuplex), PAGE_OEM_FIELD(nScale), PAGE_DM_FIELD(dmDuplex)},
                         {PAGE_OEM_FIELD(nDuplex)},
                         {},
                         {},
                         {}};
    change.read = [&](HWND p, PageContext* c) {
        const LONG id = SelectedId(p, kDuplex);
        if (id < 0) return FALSE;
        s.nDuplex = static_cast<BYTE>(id);
        MirrorDuplex(c);
        return TRUE;
    };
    change.reselect = [&](HWND p, PageContext*) { Page_SelectComboItem(p, kDuplex, s.nDuplex); };
    change.beforeNotices = [&](HWND p, PageContext* c) {
        Ui_AdjustSheetBinding(c);
        RefillBindingEdges(p, c);
        Ui_AdjustPageLayout(&s);
        Ui_AdjustBookletOrder(&s);
        Ui_AdjustLayoutMode(&s);
        RefillLayoutModes(p, c);
    };
    change.pictureControl = kPreview;
    const ChangeOutcome outcome = Page_ChangeSetting(Descriptor(), page, context, change);
    const ModelRecord* model = Ui_Model();
    if (BookletByDriver(s) && model && model->FCoverPrint == kModelSwitchDriver &&
        model->BCoverPrint == kModelSwitchDriver && s.bFrontCover)
        s.nBackCoverTray = s.nFrontCoverTray;
    if (!outcome.refused) PageCheck(page, context);
    return TRUE;
}

LRESULT ChangeBindingEdge(HWND page, PageContext* context)
{
    OEMDEV& s = Settings(context);
    SettingChange change{kBindingEdge, {PAGE_OEM_FIELD(nBinding)}, {PAGE_OEM_FIELD(nBinding)}, {}, {}, {}};
    change.read = [&](HWND p, PageContext*) {
        const LONG id = SelectedId(p, kBindingEdge);
        if (id < 0) return FALSE;
        s.nBinding = static_cast<BYTE>(id);
        return TRUE;
    };
    change.reselect = [&](HWND p, PageContext*) { Page_SelectComboItem(p, kBindingEdge, s.nBinding); };
    change.beforeNotices = [&](HWND, PageContext* c) {
        Ui_AdjustStapleMode(c);
        Ui_AdjustPunchNum(&s);
    };
    change.pictureControl = kPreview;
    Page_ChangeSetting(Descriptor(), page, context, change);
    return TRUE;
}

// Adhesive binding and tab image shift move the finishing positions: their pictures follow the
// control's own check.
LRESULT ChangeFinishingCheck(HWND page, PageContext* context, int id, bool pageCheck)
{
    OEMDEV& s = Settings(context);
    const bool adhesive = id == kAdhesive;
    SettingChange adhesiveChange{
        kAdhesive, {PAGE_OEM_FIELD(bMusenToji), PAGE_OEM_FIELD(nScale), PAGE_DM_FIELD(dmDuplex)}, {}, {}, {}, {}};
    adhesiveChange.read = [&](HWND p, PageContext* c) {
        Page_ReadCheck(p, kAdhesive, s.bMusenToji);
        MirrorDuplex(c);
        return TRUE;
    };
    adhesiveChange.reselect = [&](HWND p, PageContext*) { Page_SetCheck(p, kAdhesive, s.bMusenToji); };
    SettingChange tabChange{kTabImageShift, {PAGE_OEM_FIELD(bTABImageShift)}, {}, {}, {}, {}};
    tabChange.read = [&](HWND p, PageContext*) { return Page_ReadCheck(p, kTabImageShift, s.bTABImageShift); };
    tabChange.reselect = [&](HWND p, PageContext*) { Page_SetCheck(p, kTabImageShift, s.bTABImageShift); };
    SettingChange& change = adhesive ? adhesiveChange : tabChange;
    change.pictureControl = kPreview;
    const ChangeOutcome outcome = Page_ChangeSetting(Descriptor(), page, context, change);
    if (!outcome.read || outcome.refused) return TRUE;
    Page_SetFinishPosPictures(page, context);
    if (pageCheck) PageCheck(page, context);
    return TRUE;
}

// ---- The chapter list while it is typed ----

LRESULT ChapterTyped(HWND page, PageContext* context)
{
    if (Page_IsStarting(page) || Page_IsRefilling(page)) return TRUE;
    HWND edit = GetDlgItem(page, kChapterPages);
    if (!edit) return TRUE;
    WCHAR typed[kChapterChars] = {};
    GetWindowTextW(edit, typed, kChapterChars);
    std::u16string text(typed);
    if (CutChapterText(text, CP_ACP) && !text.empty()) {
        DWORD start = 0, end = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        SetWindowTextW(edit, text.c_str());
        SendMessageW(edit, EM_SETSEL, start, end);
    }
    WCHAR stored[kChapterChars];
    Mdl_GetWideField(Settings(context).szChapterPage, kChapterChars, stored);
    if (text != std::u16string(stored)) Page_SendNotices(page, context);
    return TRUE;
}

// ---- Detail dialogs ----

void AfterDialog(HWND page, PageContext* context)
{
    Page_EnableLayoutControls(page, context);
    Page_Repaint(page, kPreview);
}

LRESULT RunDialog(HWND page, PageContext* context, int templateId, DLGPROC procedure)
{
    if (Page_RunDetailDialog(page, context, templateId, procedure) == IDOK) AfterDialog(page, context);
    return TRUE;
}

LRESULT TabImageShiftDialog(HWND page, PageContext* context)
{
    const INT_PTR result = MyDialogBox(Ui_DialogLibrary(), page, kTabImageShiftDialog, Dlg_TabImageShiftProc,
                                       reinterpret_cast<LPARAM>(context));
    if (result == IDOK) {
        Page_SendNotices(page, context);
        AfterDialog(page, context);
    }
    return TRUE;
}

LRESULT NupStyleDialog(HWND page, PageContext* context)
{
    Mdl_SetSubDialogOpen(context, 1);
    const INT_PTR result =
        MyDialogBox(Ui_DialogLibrary(), page, kNupStyleDialog, Dlg_NupStyleProc, reinterpret_cast<LPARAM>(context));
    Mdl_SetSubDialogOpen(context, 0);
    Cst_CreateStopIconTooltips(page);
    if (result == IDOK) {
        Page_LayoutSetActive(page, context);
        Page_SelectComboItem(page, kNupList, Settings(context).nNup);
        ChangeNupList(page, context);
        FillBindingEdges(page, context);
        Ui_AdjustSheetBinding(context);
        SelectBindingEdge(page, context);
        Page_SendNotices(page, context);
    } else {
        Page_SelectComboItem(page, kNupList, Settings(context).nNup);
        Page_CheckConstraints(page);
    }
    AfterDialog(page, context);
    return TRUE;
}

LRESULT DefaultPaperType(HWND page, PageContext* context)
{
    if (!Page_RunDefaultPaperDialog(page, context, kMediaTypeCombo)) return TRUE;
    Page_LayoutSetActive(page, context);
    Page_EnableLayoutControls(page, context);
    return TRUE;
}

}  // namespace

bool CutChapterText(std::u16string& text, UINT codePage)
{
    const int bytes =
        WideCharToMultiByte(codePage, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (bytes < kChapterBytes) return false;
    std::vector<char> ansi(static_cast<size_t>(bytes));
    WideCharToMultiByte(codePage, 0, text.c_str(), static_cast<int>(text.size()), ansi.data(), bytes, nullptr, nullptr);
    // Whole characters up to 511 bytes: a double-byte character that would reach past them goes.
    int cut = 0;
    while (cut < bytes) {
        const int width = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(ansi[cut])) ? 2 : 1;
        if (cut + width > kChapterBytes - 1) break;
        cut += width;
    }
    const int units = MultiByteToWideChar(codePage, 0, ansi.data(), cut, nullptr, 0);
    std::u16string back(static_cast<size_t>(units), u'\0');
    MultiByteToWideChar(codePage, 0, ansi.data(), cut, back.data(), units);
    text = back;
    return true;
}

BOOL CheckChapterPages(HWND page, PageContext* context)
{
    WCHAR text[kChapterChars] = {};
    GetDlgItemTextW(page, kChapterPages, text, kChapterChars);
    if (!text[0]) {
        Ui_MsgBoxNum(page, 1, 3, 120, MB_ICONWARNING, 0, 0);
        return FALSE;
    }
    const int limit = ChapterMaxPages();
    Dlg_SetPageRangeLimits(kLargestPage, static_cast<unsigned>(limit));
    WCHAR* overlap = nullptr;
    const int result = Dlg_NormalizePageRange(text, &overlap);
    BOOL accepted = FALSE;
    switch (result) {
    case kPageRangeOverlap: Ui_MsgBoxStr(page, 1, 230, 0, MB_ICONWARNING, overlap, nullptr); break;
    case kPageRangeAboveMaximum: Ui_MsgBoxNum(page, 1, 231, 0, MB_ICONWARNING, 0, 0); break;
    case kPageRangeLeadingZero:
    case kPageRangeEmptyNumber:
    case kPageRangeBadCharacter:
    case kPageRangeBadComma:
    case kPageRangeTwoHyphens: Ui_MsgBoxNum(page, 1, 232, 0, MB_ICONWARNING, 0, 0); break;
    case kPageRangeTooManyPages:
        Ui_MsgBoxNum(page, 1, 234, 0, MB_ICONWARNING, Ui_PageListMessageTakesNumber() ? limit : 0, 0);
        break;
    default:
        SetDlgItemTextW(page, kChapterPages, text);
        accepted = TRUE;
        break;
    }
    if (overlap) GlobalFree(overlap);
    return accepted;
}

LRESULT Command(HWND page, PageContext* context, DWORD key, LPARAM)
{
    if (HIWORD(key) == BN_CLICKED)
        for (const CheckRow& row : kCheckRows)
            if (row.plain && row.check.control == LOWORD(key)) return ChangeCheck(page, context, row);
    switch (key) {
    case Page_Key(BN_CLICKED, kNup): return ChangeNup(page, context);
    case Page_Key(CBN_SELENDOK, kNupList): return ChangeNupList(page, context);
    case Page_Key(BN_CLICKED, kCombination): return ChangeCombination(page, context);
    case Page_Key(CBN_SELENDOK, kLayoutMode): return ChangeLayoutMode(page, context);
    case Page_Key(CBN_SELENDOK, kDuplex): return ChangeDuplex(page, context);
    case Page_Key(CBN_CLOSEUP, kDuplex): Ui_DestroyComboTip(context); return TRUE;
    case Page_Key(CBN_SELENDOK, kBindingEdge): return ChangeBindingEdge(page, context);
    case Page_Key(BN_CLICKED, kAdhesive): return ChangeFinishingCheck(page, context, kAdhesive, true);
    case Page_Key(BN_CLICKED, kTabImageShift): return ChangeFinishingCheck(page, context, kTabImageShift, false);
    case Page_Key(EN_UPDATE, kChapterPages): return ChapterTyped(page, context);
    case Page_Key(BN_CLICKED, kNupStyle): return NupStyleDialog(page, context);
    case Page_Key(BN_CLICKED, kMarginSetting):
        return RunDialog(page, context, kBindingMarginDialog, Dlg_BindingMarginProc);
    case Page_Key(BN_CLICKED, kShiftSetting): return RunDialog(page, context, kImageShiftDialog, Dlg_ImageShiftProc);
    case Page_Key(BN_CLICKED, kBooklet): return RunDialog(page, context, kBookletDialog, Dlg_BookletSettingProc);
    case Page_Key(BN_CLICKED, kPrintPosition):
        return RunDialog(page, context, kPrintPositionDialog, Dlg_PrintPositionProc);
    case Page_Key(BN_CLICKED, kTabShiftSetting): return TabImageShiftDialog(page, context);
    case Page_Key(BN_CLICKED, kDefaultPaperType): return DefaultPaperType(page, context);
    case Page_Key(BN_CLICKED, kDefault): return RestoreDefaults(page, context);
    default: return FALSE;
    }
}

}  // namespace layout
