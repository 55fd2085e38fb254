// The skeleton of the document pages: the routing of one message, the common start, leave check
// and apply, the page windows' own state and the change cycle. What a page shows and reads is in
// its own file.
#include "pagekit/page_skeleton.h"

#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "cst/cst_display.h"
#include "cst/cst_engine.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "model.h"
#include "model/sheet_helpers.h"
#include "pagekit/page_services.h"
#include "preview/preview.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_modal.h"
#include "ui/ui_page_slots.h"
#include "preview/preview_overrides.h"
#include "ui/ui_tab_tips.h"
#include "xpd/xpd_file.h"
#include "win/commctrl.h"
#include "win/prsht.h"

namespace sc = sheet_context;

namespace {

// Slots of the device library's exports the skeleton calls.
constexpr int kSlotDrawLogoImage = 10;
constexpr int kSlotDlgProc = 13;
using DeviceDlgProc = LRESULT (*)(int pageKey, HWND, UINT, WPARAM, LPARAM, int* handled);
using DrawLogoImageProc = BOOL (*)(HDC, HWND, RECT*, int);

struct PageWindowState {
    HWND tooltip = nullptr;
    bool refilling = false;
    bool starting = false;
    std::map<int, bool> enterToggles;
};

std::map<HWND, PageWindowState>& States()
{
    static std::map<HWND, PageWindowState> states;
    return states;
}

PageWindowState& State(HWND page) { return States()[page]; }

void ForgetState(HWND page)
{
    auto& states = States();
    auto found = states.find(page);
    if (found == states.end()) return;
    if (found->second.tooltip && IsWindow(found->second.tooltip)) DestroyWindow(found->second.tooltip);
    states.erase(found);
}

std::function<void(PageStep, UINT)>& Observer()
{
    static std::function<void(PageStep, UINT)> observer;
    return observer;
}

void Report(PageStep step, UINT message)
{
    if (Observer()) Observer()(step, message);
}

void PreviewStep(const DocPageDescriptor& d, HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    Report(PageStep::Preview, message);
    Ui_PreviewMsgHandler(d.key, page, message, wParam, lParam);
}

void PaperListStep(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    Report(PageStep::PaperLists, message);
    if (message == WM_DESTROY) Prn_FreePaperLists(page, lParam);
    else if (message == WM_INITDIALOG)
        Prn_BuildPaperLists(page, wParam, lParam, reinterpret_cast<PageContext*>(lParam));
}

// The common start of every page, then the page's own.
LRESULT InitDialog(const DocPageDescriptor& d, HWND page, PageContext* context)
{
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    // The constraint rules name the dialogs that show a control by their template: a page the
    // sheet made without an id of its own takes its template's.
    if (GetWindowLongPtrW(page, GWLP_ID) == 0) SetWindowLongPtrW(page, GWLP_ID, d.templateId);
    Ui_ShowDialogTexts(page, d.textTable);
    Ui_MyTabRegisterPage(page, context, d.key);
    if (!Ui_IsInMyTab(context)) {
        Cst_CreateStopIconTooltips(page);
        PageWindowState& state = State(page);
        if (state.tooltip && IsWindow(state.tooltip)) DestroyWindow(state.tooltip);
        state.tooltip = Cst_CreateTooltipWindow(page);
        Cst_StoreStopIconRect(page, Cst_StopIcons());
    }
    Cst_DispHint(page, context, d.key, 1);
    if (!d.init) return 0;
    State(page).starting = true;
    const LRESULT result = d.init(page, context);
    State(page).starting = false;
    return result;
}

LRESULT KillActive(const DocPageDescriptor& d, HWND page, PageContext* context)
{
    if (d.validates) Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaValidating, 1);
    BOOL keepPage = FALSE;
    for (const PageReadBack* r = d.readBacks; r && r->read; ++r) {
        const LONG shown = r->control ? r->control : r->focusControl;
        if (shown && !GetDlgItem(page, shown)) continue;
        if (r->read(page, context)) continue;
        if (r->focusControl && d.validates)
            if (HWND control = GetDlgItem(page, r->focusControl); control && GetFocus() != control)
                SendMessageW(page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
        if (!d.validates) continue;  // a page without validation reads back what it can
        Ui_SetPageMsgResult(page, context);
        keepPage = TRUE;
        break;
    }
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaValidating, 0);
    Ui_EndComboSubclass(context, page);
    return keepPage;
}

LRESULT Help(const DocPageDescriptor& d, HWND page, PageContext* context)
{
    if (d.fitCheck && d.fitCheck(page, context)) return TRUE;
    Mdl_ShowHelp(page, HELP_CONTEXT, d.helpContext);
    return TRUE;
}

LRESULT Notify(const DocPageDescriptor& d, HWND page, PageContext* context, const NMHDR* header)
{
    if (!header) return 0;
    switch (header->code) {
    case PSN_SETACTIVE: return d.setActive ? d.setActive(page, context) : 0;
    case PSN_KILLACTIVE: return KillActive(d, page, context);
    case PSN_APPLY:
        if (d.apply) d.apply(page, context);
        Mdl_CallApplyNow(context, nullptr, 6);
        return 0;
    case PSN_HELP: return Help(d, page, context);
    default: return d.notify ? d.notify(page, context, header) : 0;
    }
}

LRESULT Paint(const DocPageDescriptor& d, HWND page)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(page, &paint);
    if (auto draw = reinterpret_cast<DrawLogoImageProc>(Mdl_DeviceSlot(kSlotDrawLogoImage))) {
        RECT client;
        GetClientRect(page, &client);
        draw(dc, page, &client, d.logoKind);
    }
    EndPaint(page, &paint);
    return TRUE;
}

LRESULT MeasureItem(const DocPageDescriptor& d, MEASUREITEMSTRUCT* item)
{
    if (!item || d.measureScope == MeasureScope::None) return 0;
    if (d.measureScope == MeasureScope::ComboBoxes && item->CtlType != ODT_COMBOBOX) return 0;
    for (const PageMeasureRow* row = d.measure; row && row->controlId; ++row)
        if (static_cast<UINT>(row->controlId) == item->CtlID) {
            item->itemHeight = static_cast<UINT>(row->itemHeight);
            return TRUE;
        }
    return 0;
}

void ResubclassCombos(const DocPageDescriptor& d, HWND page, PageContext* context)
{
    if (!d.tipCombos) return;
    int count = 0;
    while (d.tipCombos[count]) ++count;
    Ui_BeginComboSubclass(context, page, count);
    for (int i = 0; i < count; ++i) Ui_SubclassCombo(context, page, d.tipCombos[i]);
}

// Steps 5 to 7: the pre-filter, the once-per-sheet checks and the page's own switch.
LRESULT OwnSwitch(const DocPageDescriptor& d, HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (d.commonPreFilter) {
        Report(PageStep::PreFilter, message);
        Ui_DlgCommonProc(page, message, wParam, lParam);
    }
    if (message == WM_INITDIALOG && d.initChecks) {
        Report(PageStep::InitChecks, message);
        Prn_RunPageInitChecks(page, reinterpret_cast<PageContext*>(lParam));
    }
    Report(PageStep::Page, message);

    PageContext* context = message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : Mdl_GetPageContext(page);
    switch (message) {
    case WM_INITDIALOG: return InitDialog(d, page, context);
    case WM_DESTROY:
        Ui_MyTabUnregisterPage(page, context, d.key);
        if (d.tipCombos) Ui_EndComboSubclass(context, page);  // a sheet closed without leaving the page
        if (d.destroy) d.destroy(page, context);
        ForgetState(page);
        return 0;
    case WM_PAINT: return Paint(d, page);
    case WM_DRAWITEM:
        return d.drawItem ? d.drawItem(page, context, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) : FALSE;
    case WM_MEASUREITEM: return MeasureItem(d, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
    case WM_NOTIFY: return Notify(d, page, context, reinterpret_cast<const NMHDR*>(lParam));
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(d.helpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        if (d.contextMenu ? !d.contextMenu(page, reinterpret_cast<HWND>(wParam), lParam)
                          : !Ui_MyTabPageContextMenu(page, d.key, reinterpret_cast<HWND>(wParam), lParam))
            Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(d.helpIds));
        return TRUE;
    case WM_COMMAND:
        if (!Mdl_GetOEMDev(context) || !d.command) return 0;
        return d.command(page, context, static_cast<DWORD>(wParam), lParam);
    default:
        if (message == kPageResubclassCombos && d.tipCombos) {
            ResubclassCombos(d, page, context);
            return TRUE;
        }
        return 0;
    }
}

}  // namespace

LRESULT Page_Route(const DocPageDescriptor& d, HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Steps 1 to 3 see every message, also those the hook takes over. The page record is the
    // window's from the start, so that its lists are freed also when the hook took the start.
    if (message == WM_INITDIALOG && lParam) SetWindowLongPtrW(page, DWLP_USER, lParam);
    // The page's steps read and change the constraint engine's state (locks, per-page edits) also
    // outside a constraint pass: they work on the engine of the page's own sheet.
    CstSheetScope served(page);
    if (message == WM_INITDIALOG) {
        Report(PageStep::TabTips, message);
        Ui_InitSheetTabTips(page);
    }
    Report(PageStep::EasySet, message);
    Es_EasySetComboProc(page, message, wParam, lParam);
    if (d.order == PageStepOrder::PreviewFirst) {
        PreviewStep(d, page, message, wParam, lParam);
        PaperListStep(page, message, wParam, lParam);
    } else {
        PaperListStep(page, message, wParam, lParam);
        PreviewStep(d, page, message, wParam, lParam);
    }
    if (auto hook = reinterpret_cast<DeviceDlgProc>(Mdl_DeviceSlot(kSlotDlgProc))) {
        Report(PageStep::Hook, message);
        int handled = 0;
        const LRESULT result = hook(d.key, page, message, wParam, lParam, &handled);
        if (handled) {
            if (message == WM_DESTROY) ForgetState(page);
            return result;
        }
    }
    return OwnSwitch(d, page, message, wParam, lParam);
}

void Page_SetStepObserver(std::function<void(PageStep, UINT)> observer) { Observer() = std::move(observer); }

HWND Page_Tooltip(HWND page)
{
    auto found = States().find(page);
    return found == States().end() ? nullptr : found->second.tooltip;
}

// ---- What every page repeats ----

bool Page_Exists(HWND page, int id) { return GetDlgItem(page, id) != nullptr; }

bool Page_Shown(HWND page, int id)
{
    HWND control = GetDlgItem(page, id);
    return control && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE);
}

const WCHAR* Page_RowText(const char* table, const char* key)
{
    for (const DlgDispStringRow* row = Ui_DlgTextTable(table); row && row->key[0]; ++row)
        if (Xpd_NameEquals(row->key, key)) return row->text;
    return nullptr;
}

LONG Page_FieldValue(const OEMDEV& settings, const SettingField& field)
{
    const BYTE* at = reinterpret_cast<const BYTE*>(&settings) + field.offset;
    if (field.size == 1) return *at;
    SHORT value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void Page_SetFieldValue(OEMDEV& settings, const SettingField& field, LONG value)
{
    BYTE* at = reinterpret_cast<BYTE*>(&settings) + field.offset;
    if (field.size == 1) {
        *at = static_cast<BYTE>(value);
        return;
    }
    const SHORT narrow = static_cast<SHORT>(value);
    std::memcpy(at, &narrow, sizeof narrow);
}

bool Page_AskChangeQuestion(HWND owner, const PageContext* context, int secondText)
{
    const DevOption* devOption = Mdl_GetDevOption(context);
    if (!devOption || !devOption->DisplayConstMsg) return true;
    WCHAR caption[kMessageChars], text[2 * kMessageChars], second[kMessageChars];
    Ui_GetMessageText(MessageTable::Change, 0, caption, kMessageChars);
    Ui_GetMessageText(MessageTable::Change, 1, text, kMessageChars);
    Ui_GetMessageText(MessageTable::Change, secondText, second, kMessageChars);
    size_t length = 0;
    while (text[length]) ++length;
    for (size_t i = 0; second[i] && length + 1 < 2 * kMessageChars; ++i) text[length++] = second[i];
    text[length] = 0;
    Cst_ConvertNewlineEscapes(text);
    return MessageBoxW(owner, text, caption, MB_ICONQUESTION | MB_YESNO) != IDNO;
}

void Page_FillCombo(HWND page, int comboId, const void* items)
{
    HWND combo = GetDlgItem(page, comboId);
    if (!combo) return;
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (int i = 0; BYTE* record = Cst_ItemAt(const_cast<void*>(items), i); ++i) {
        const auto* head = reinterpret_cast<const OptionListItem*>(record);
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(head->name));
        if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(record));
    }
}

bool Page_TakeDefaultField(OEMDEV& settings, const OEMDEV& defaults, const SettingField& field)
{
    BYTE* at = reinterpret_cast<BYTE*>(&settings) + field.offset;
    const BYTE* value = reinterpret_cast<const BYTE*>(&defaults) + field.offset;
    if (std::memcmp(at, value, field.size) == 0) return false;
    std::memcpy(at, value, field.size);
    return true;
}

bool Page_DefaultCheck(HWND page, OEMDEV& settings, const OEMDEV& defaults, const PageCheckRow& row)
{
    if (!Page_Exists(page, row.control) || !Page_TakeDefault(settings.*row.field, defaults.*row.field)) return false;
    Page_SetCheck(page, row.control, settings.*row.field);
    return true;
}

void Page_AnnounceDefault(HWND page, PageContext* context, LONG pageKey, const std::function<void()>& afterCheck)
{
    Page_CheckConstraints(page);
    if (afterCheck) afterCheck();
    Cst_DispHint(page, context, pageKey, 1);
    Page_SendDefaultNotices(page, context);
    if (MyTabRecord* record = Ui_GetMyTabRecord(page, context)) record->defaultChanged = 1;
}

int Page_CheckConstraints(HWND page) { return DoConstraints(0, page, Page_Tooltip(page), 0, -1); }

bool Page_IsRefilling(HWND page)
{
    auto found = States().find(page);
    return found != States().end() && found->second.refilling;
}

bool Page_IsStarting(HWND page)
{
    auto found = States().find(page);
    return found != States().end() && found->second.starting;
}

void Page_SetRefilling(HWND page, bool refilling) { State(page).refilling = refilling; }

bool Page_SkipEnterRepeat(HWND page, int comboId)
{
    if (GetKeyState(VK_RETURN) >= 0) return false;
    bool& toggle = State(page).enterToggles[comboId];
    const bool skip = toggle;
    toggle = !toggle;
    return skip;
}

size_t Page_StateCount() { return States().size(); }

LONG Page_LastNupBeforePoster(const PageContext* context)
{
    return Ui_WorkAreaField<LONG>(context, sc::kWorkAreaLastNupBeforePoster) - 1;
}

void Page_SetLastNupBeforePoster(const PageContext* context, LONG nup)
{
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaLastNupBeforePoster, nup < 0 ? 0 : nup + 1);
}

bool Page_IsValidating(const PageContext* context)
{
    return Ui_WorkAreaField<LONG>(context, sc::kWorkAreaValidating) != 0;
}

// ---- The change cycle ----

namespace {

BYTE* FieldBase(PageContext* context, const SettingField& field)
{
    return field.devmode ? reinterpret_cast<BYTE*>(Mdl_GetCmnDMode(context))
                         : reinterpret_cast<BYTE*>(Mdl_GetOEMDev(context));
}

std::vector<BYTE> Keep(PageContext* context, std::initializer_list<SettingField> fields)
{
    std::vector<BYTE> kept;
    for (const SettingField& f : fields)
        if (const BYTE* base = FieldBase(context, f))
            kept.insert(kept.end(), base + f.offset, base + f.offset + f.size);
    return kept;
}

void Restore(PageContext* context, std::initializer_list<SettingField> fields, const std::vector<BYTE>& kept)
{
    size_t at = 0;
    for (const SettingField& f : fields)
        if (BYTE* base = FieldBase(context, f)) {
            std::memcpy(base + f.offset, kept.data() + at, f.size);
            at += f.size;
        }
}

}  // namespace

void Page_SendNotices(HWND page, PageContext* context)
{
    Ui_NotifyPageChanged(page, context);
    Es_MarkSettingsUntitled(page, Mdl_GetOEMDev(context));
}

void Page_SendDefaultNotices(HWND page, PageContext* context)
{
    Ui_NotifyPageChanged(page, context);
    Es_ShowSetOfSettings(page, Mdl_GetOEMDev(context));
}

void Page_Repaint(HWND page, int pictureControl)
{
    if (pictureControl)
        if (HWND picture = GetDlgItem(page, pictureControl)) InvalidateRect(picture, nullptr, TRUE);
    InvalidateRect(page, nullptr, TRUE);
}

ChangeOutcome Page_ChangeSetting(const DocPageDescriptor& d, HWND page, PageContext* context,
                                 const SettingChange& change)
{
    ChangeOutcome outcome;
    const std::vector<BYTE> kept = Keep(context, change.fields);
    for (const SettingField& f : change.previewFields)
        if (!f.devmode) Ui_HoldPreviewField(context, f.offset);
    if (!change.read || !change.read(page, context)) {
        Ui_ReleasePreviewValues(context);
        return outcome;
    }
    outcome.read = true;
    const int result = DoConstraints(0, page, Page_Tooltip(page), change.controlId, -1);
    if (result == kConstraintQuestionNo || result == kConstraintWarned) {
        Restore(context, change.fields, kept);
        if (change.reselect) change.reselect(page, context);
        outcome.refused = true;
    }
    Ui_ReleasePreviewValues(context);
    Cst_DispHint(page, context, d.key, 1);
    outcome.changed = Keep(context, change.fields) != kept;
    if (outcome.changed) {
        if (change.beforeNotices) change.beforeNotices(page, context);
        Page_SendNotices(page, context);
    }
    if (d.enable) d.enable(page, context);
    Page_Repaint(page, change.pictureControl);
    return outcome;
}

INT_PTR Page_RunDetailDialog(HWND page, PageContext* context, int templateId, DLGPROC procedure)
{
    Mdl_SetSubDialogOpen(context, 1);
    const INT_PTR result =
        MyDialogBox(Ui_DialogLibrary(), page, templateId, procedure, reinterpret_cast<LPARAM>(context));
    Mdl_SetSubDialogOpen(context, 0);
    if (result == IDOK) Page_SendNotices(page, context);
    return result;
}

void Page_BackUpSettings(PageContext* context)
{
    const OEMDEV* settings = Mdl_GetOEMDev(context);
    OEMDEV* backup = Mdl_GetOEMDevBackup(context);
    if (settings && backup) std::memcpy(backup, settings, sizeof *backup);
}

void Page_RestoreSettings(PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    const OEMDEV* backup = Mdl_GetOEMDevBackup(context);
    if (settings && backup) std::memcpy(settings, backup, sizeof *settings);
}

void Page_DialogHelp(UINT message, WPARAM wParam, LPARAM lParam, const DWORD* ids)
{
    if (message == WM_HELP) {
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(ids));
    } else {
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(ids));
    }
}

void Page_DisableWithoutRights(HWND page, const PageContext* context, std::span<const int> controls)
{
    if (Mdl_CanChangeDocSettings(context)) return;
    for (int id : controls) EnableWindow(GetDlgItem(page, id), FALSE);
}

void Page_FocusTabControl(HWND page)
{
    // A page is told it becomes active before the sheet shows it.
    const HWND focus = GetFocus();
    if (IsWindowVisible(page) && focus && IsChild(page, focus) && IsWindowVisible(focus)) return;
    HWND sheet = GetParent(page);
    if (HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)))
        PostMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tab), TRUE);
}

void Page_SetCheck(HWND page, int id, LONG value)
{
    if (GetDlgItem(page, id)) CheckDlgButton(page, id, value ? BST_CHECKED : BST_UNCHECKED);
}

BOOL Page_ReadCheck(HWND page, int id, BYTE& field)
{
    if (!GetDlgItem(page, id)) return FALSE;
    field = IsDlgButtonChecked(page, id) == BST_CHECKED ? 1 : 0;
    return TRUE;
}

bool Page_RunDefaultPaperDialog(HWND page, PageContext* context, int mediaTypeCombo)
{
    constexpr SHORT kAutoTray = 7;
    Ui_SetWorkAreaField<LONG>(context, sheet_context::kWorkAreaAutoTrayForDefaultPaper, 0);
    if (Ui_ShowDefaultPaperDlg(page, context) != IDOK) return false;
    OEMDEV* s = Mdl_GetOEMDev(context);
    const ModelRecord* model = Ui_Model();
    if (s && model && !model->MediaTypeDetail) {
        Prn_SelectMediaTypeCombo(page, context, mediaTypeCombo);
        const BYTE index = Mdl_GetTrayInfoIndex(nullptr, s->nDefaultSource, s);
        if (s->nDefaultSource != kAutoTray && index <= 9) s->nMediaType = s->PTInfoEach[index].nPaperType2;
    }
    Page_SendNotices(page, context);
    return true;
}

BOOL Page_DrawSharedItem(HWND page, PageContext* context, LONG pageKey, int previewId, std::span<const int> stopIcons,
                         const DRAWITEMSTRUCT* item)
{
    constexpr UINT kHintIcon = 1015, kIconPanel = 1123;
    if (item->CtlID == kHintIcon) {
        Cst_DrawHintIcon(item);
        return TRUE;
    }
    if (item->CtlID == kIconPanel) {
        Ui_DrawSettingIcons(item->hDC, &item->rcItem, page, Page_Tooltip(page));
        return TRUE;
    }
    if (item->CtlID == static_cast<UINT>(previewId)) {
        Ui_DrawPreview(pageKey, page, item->hDC, &item->rcItem, context, Mdl_IsSubDialogOpen(context) ? 0x10000 : 0);
        return TRUE;
    }
    for (int id : stopIcons)
        if (static_cast<UINT>(id) == item->CtlID) {
            Cst_ReqDrawStopInfoIcon(page, id, item, Cst_StopIcons());
            return TRUE;
        }
    return FALSE;
}

void Page_SelectComboItem(HWND page, int comboId, LONG value)
{
    HWND combo = GetDlgItem(page, comboId);
    if (!combo) return;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto data = SendMessageW(combo, CB_GETITEMDATA, i, 0);
        if (data == CB_ERR || !data) continue;
        if (Cst_ItemId(reinterpret_cast<const BYTE*>(data)) == value) {
            SendMessageW(combo, CB_SETCURSEL, i, 0);
            return;
        }
    }
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

const BYTE* Page_SelectedComboRecord(HWND page, int comboId)
{
    HWND combo = GetDlgItem(page, comboId);
    if (!combo) return nullptr;
    const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (at < 0) return nullptr;
    const auto data = SendMessageW(combo, CB_GETITEMDATA, at, 0);
    return data == CB_ERR || !data ? nullptr : reinterpret_cast<const BYTE*>(data);
}
