// The Other page: its descriptor and procedure, the rows hidden or moved by the model, activation,
// the leave check of the e-mail address, apply, the change handlers, Default, the enable state,
// the drawing of its pictures and the shortened labels inside My Tab.
#include "docpages/page_other.h"

#include <cstring>
#include <string>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "devmode/user_registry.h"
#include "dialog_helpers.h"
#include "easyset/easyset_selector.h"
#include "model.h"
#include "docpages/page_initialize.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "preview/preview.h"
#include "preview/preview_pane.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "ui/ui_common.h"
#include "ui/ui_modal.h"
#include "ui/ui_page_slots.h"
#include "win/gdi32.h"
#include "win/kernel32.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace sc = sheet_context;

BOOL Page_IsExplorerFileName(LPCWSTR path)
{
    if (!path) return FALSE;
    std::u16string_view text = wstr::View(path);
    const size_t slash = text.find_last_of(u"\\/:");
    const std::u16string_view name = slash == std::u16string_view::npos ? text : text.substr(slash + 1);
    const size_t dot = name.find_last_of(u'.');
    if (dot == std::u16string_view::npos) return FALSE;
    return wstr::EqualI(name.substr(0, dot), u"explorer") && wstr::EqualI(name.substr(dot), u".exe");
}

BOOL Page_IsExplorerProcess()
{
    WCHAR path[520] = {};
    if (GetModuleFileNameW(nullptr, path, 520) == 0) return FALSE;
    return Page_IsExplorerFileName(path);
}

BOOL Page_IsValidMailAddress(LPCWSTR text)
{
    if (!text || !text[0]) return TRUE;
    if (!Page_IsSafeAddressText(text)) return FALSE;
    char ansi[130] = {};
    const int length = WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, 129, nullptr, nullptr);
    if (length <= 0) return TRUE;
    int ats = 0;
    const int bytes = static_cast<int>(strnlen(ansi, 129));
    for (int i = 0; i < bytes; ++i) {
        const BYTE c = static_cast<BYTE>(ansi[i]);
        if (IsDBCSLeadByte(c)) return FALSE;
        if (c != '@') continue;
        if (i == 0 || i == bytes - 1) return FALSE;
        ++ats;
    }
    return ats == 1;
}

namespace other {
namespace {

constexpr WORD kClicked = BN_CLICKED;

// clang-format off
const DWORD kHelpIds[] = {
    page_frame::kFrame, kNoHelp, kPreview, kNoHelp, kIconPanel, kNoHelp, page_frame::kTopRule, kNoHelp,
    page_frame::kColumnRule, kNoHelp, page_frame::kBottomRule, kNoHelp, kHintIcon, kNoHelp, kHintText, kNoHelp,
    kEasySetLabel, 9570, kEasySetCombo, 9570, kEasySetSave, 9580, kEasySetEdit, 9590, kVersion, 9230, kExcelJob, 9210,
    kExcelJobIcon, 9210, kPresentationJob, 9220, kPresentationJobIcon, 9220, kEmailNotifyIcon, 13060,
    kEmailNotify, 13060, kEmailAddress, 1330, kRectOutMode, 9240, kRectOutModeIcon, 9240, kTwoColor, 9250,
    kTwoColorIcon, 9250, kPrinterInfoButton, 9520, kDefault, 9510, kViewButton, 11000, 0, 0,
};
// clang-format on

// Disabled when the user may not change document settings.
const int kNoRightsList[] = {
    kPreview,  kIconPanel,       kViewButton,  kEasySetLabel, kEasySetCombo, kEasySetSave, kEasySetEdit,
    kExcelJob, kPresentationJob, kEmailNotify, kEmailAddress, kRectOutMode,  kTwoColor,    kDefault,
};
// Check boxes whose labels are shortened inside My Tab.
const int kShortenedLabels[] = {kExcelJob, kPresentationJob, kEmailNotify, kRectOutMode, kTwoColor};
const int kStopIcons[] = {kPresentationJobIcon, kExcelJobIcon, kEmailNotifyIcon, kRectOutModeIcon, kTwoColorIcon};

bool EmailModel() { return Ui_Model() && Ui_Model()->EmailNotify != 0; }

LONG ExcelJobCtrl(const PageContext* context) { return Ui_WorkAreaField<LONG>(context, sc::kWorkAreaExcelJobCtrl); }
void SetExcelJobCtrl(const PageContext* context, LONG value)
{
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaExcelJobCtrl, value);
}

bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

void ShowAddress(HWND page, const OEMDEV& s)
{
    if (Page_Exists(page, kEmailAddress)) SetDlgItemTextW(page, kEmailAddress, s.szEmailAddress);
}

// The edit's text (at most 128 characters) into the settings' address.
void ReadAddress(HWND page, OEMDEV& s)
{
    WCHAR text[kAddressChars + 1] = {};
    GetDlgItemTextW(page, kEmailAddress, text, kAddressChars + 1);
    std::memset(s.szEmailAddress, 0, sizeof s.szEmailAddress);
    wstr::Copy(s.szEmailAddress, kAddressChars + 1, text);
}

// ---- Start ----

// Moves `control` up by `distance` pixels, in the page's client coordinates.
void MoveUp(HWND page, int control, LONG distance)
{
    HWND window = GetDlgItem(page, control);
    if (!window) return;
    RECT r;
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    MoveWindow(window, r.left, r.top - distance, r.right - r.left, r.bottom - r.top, TRUE);
}

LONG Top(HWND page, int control)
{
    RECT r{};
    if (HWND window = GetDlgItem(page, control)) GetWindowRect(window, &r);
    return r.top;
}

void ShortenLabels(HWND page)
{
    HDC dc = GetDC(page);
    if (!dc) return;
    for (int id : kShortenedLabels) {
        HWND box = GetDlgItem(page, id);
        if (!box) continue;
        RECT r;
        GetClientRect(box, &r);
        const int width = (r.right - r.left) - (r.bottom - r.top);
        WCHAR text[48] = {};
        GetWindowTextW(box, text, 48);
        const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0));
        const HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
        const std::u16string label(text);
        const std::u16string shortened = ShortenLabel(label, width, [dc](const std::u16string& t) {
            SIZE size{};
            GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &size);
            return static_cast<int>(size.cx);
        });
        if (old) SelectObject(dc, old);
        if (shortened != label) SetWindowTextW(box, shortened.c_str());
    }
    ReleaseDC(page, dc);
}

LRESULT Init(HWND page, PageContext* context)
{
    const OEMDEV* settings = Mdl_GetOEMDev(context);
    const bool inMyTab = Ui_IsInMyTab(context) != 0;
    Page_DisableWithoutRights(page, context, kNoRightsList);
    const auto hidePairIfUnsupported = [&](int box, int icon) {
        if (Ui_IsControlSupported(context, box)) return;
        Mdl_ShowDlgItem(page, box, FALSE);
        Mdl_ShowDlgItem(page, icon, FALSE);
    };
    hidePairIfUnsupported(kExcelJob, kExcelJobIcon);
    hidePairIfUnsupported(kPresentationJob, kPresentationJobIcon);
    if (Page_Exists(page, kEntryPaperName))
        Mdl_ShowDlgItem(page, kEntryPaperName, Ui_Model() && Ui_Model()->EntryPaperName != 0);
    hidePairIfUnsupported(kRectOutMode, kRectOutModeIcon);
    hidePairIfUnsupported(kTwoColor, kTwoColorIcon);
    if (!inMyTab && !EmailModel()) {
        // The rows below the e-mail row close its gap.
        const LONG iconDistance = Top(page, kRectOutModeIcon) - Top(page, kEmailNotifyIcon);
        const LONG boxDistance = Top(page, kRectOutMode) - Top(page, kEmailNotify);
        for (int id : {kRectOutModeIcon, kTwoColorIcon}) MoveUp(page, id, iconDistance);
        for (int id : {kRectOutMode, kTwoColor}) MoveUp(page, id, boxDistance);
    }
    for (int id : {kEmailNotify, kEmailAddress, kEmailNotifyIcon})
        Mdl_ShowDlgItem(page, id, Ui_IsControlSupported(context, id));
    if (EmailModel() && settings) {
        Page_SetEmailNotifyCheck(page, context);
        SendDlgItemMessageW(page, kEmailAddress, EM_LIMITTEXT, kAddressChars, 0);
        ShowAddress(page, *settings);
    }
    if (!inMyTab) Cst_StoreStopIconRect(page, Cst_StopIcons());  // the moved icons' places
    else ShortenLabels(page);
    return 0;
}

// ---- Activation and leaving ----

void ShowSettings(HWND page, PageContext* context, const OEMDEV& s)
{
    Page_SetCheck(page, kPresentationJob, s.bPPTRmvWhiteBkg != 0);
    Page_SetCheck(page, kRectOutMode, s.bRectOutMode != 0);
    Page_SetCheck(page, kTwoColor, s.b2ColorGradation != 0);
    Page_SetCheck(page, kExcelJob, ExcelJobCtrl(context) != 0);
    Page_SetEmailNotifyCheck(page, context);
    ShowAddress(page, s);
}

LRESULT SetActive(HWND page, PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    if (!settings) return 0;
    Page_FocusTabControl(page);
    if (Ui_HasMyTabPage(page)) {
        Ui_RefreshPageOnActivate(page, context, kPageKey, TRUE, FALSE, 3);
    } else {
        Page_CheckConstraints(page);
        Cst_DispHint(page, context, kPageKey, 1);
        if (Ui_AdjustNupForSpool(context)) Page_SendNotices(page, context);
        if (Ui_AdjustDuplexForSpool(context)) Page_SendNotices(page, context);
    }
    ShowSettings(page, context, *settings);
    Page_EnableOtherControls(page, context);
    return 0;
}

// The e-mail flag and address; FALSE (with a message) keeps the user on the page.
BOOL ReadEmail(HWND page, PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    if (!settings || !Page_Exists(page, kEmailNotify)) return TRUE;
    Page_GetEmailNotifyCheck(page, context);
    if (Page_Exists(page, kEmailAddress)) ReadAddress(page, *settings);
    const bool empty = settings->szEmailAddress[0] == 0;
    if ((!settings->bEmailNotify || !empty) && Page_IsValidMailAddress(settings->szEmailAddress)) return TRUE;
    if (!empty) Ui_MsgBoxNum(page, 1, 221, 0, MB_ICONWARNING, 0, 0);
    else Ui_MsgBoxNum(page, 1, 3, 110, MB_ICONWARNING, 0, 0);
    return FALSE;
}

const PageReadBack kReadBacks[] = {{ReadEmail, kEmailAddress}, {nullptr, 0}};

void Apply(HWND, PageContext* context)
{
    Mdl_WriteExcelJobCtrl(Mdl_GetPrinterHandle(context), ExcelJobCtrl(context), Ui_TextSettings().vendorWord);
}

// ---- Changes ----

void Finish(HWND page, PageContext* context)
{
    Page_EnableOtherControls(page, context);
    Page_Repaint(page, kPreview);
}

// A switch of the settings through the change cycle, both notices on a change.
LRESULT ChangeSwitch(HWND page, PageContext* context, int id, SettingField field,
                     const std::function<void(OEMDEV&, bool)>& write, const std::function<bool(const OEMDEV&)>& read)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    SettingChange change{static_cast<WORD>(id), {field}, {}, {}, {}, {}};
    change.read = [&](HWND p, PageContext*) {
        write(*s, Checked(p, id));
        return TRUE;
    };
    change.reselect = [&](HWND p, PageContext*) { Page_SetCheck(p, id, read(*s)); };
    change.pictureControl = kPreview;
    Page_ChangeSetting(Descriptor(), page, context, change);
    return TRUE;
}

LRESULT ChangeExcelJob(HWND page, PageContext* context)
{
    const LONG old = ExcelJobCtrl(context);
    const LONG now = Checked(page, kExcelJob) ? 1 : 0;
    SetExcelJobCtrl(context, now);
    if (now != old) Ui_NotifyPageChanged(page, context);
    Finish(page, context);
    return TRUE;
}

// The e-mail flag: checked, refused on 100 and 101; only the settings-changed notice.
LRESULT ChangeEmailNotify(HWND page, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    const BYTE old = s->bEmailNotify;
    Page_GetEmailNotifyCheck(page, context);
    const int result = DoConstraints(0, page, Page_Tooltip(page), kEmailNotify, -1);
    if (result == kConstraintQuestionNo || result == kConstraintWarned) {
        s->bEmailNotify = old;
        Page_SetEmailNotifyCheck(page, context);
    }
    Cst_DispHint(page, context, kPageKey, 1);
    if (s->bEmailNotify != old) Ui_NotifyPageChanged(page, context);
    Finish(page, context);
    return TRUE;
}

LRESULT ChangeAddress(HWND page, PageContext* context)
{
    HWND edit = GetDlgItem(page, kEmailAddress);
    if (!edit) return TRUE;
    if (Page_FitAddressToAnsiBytes(edit)) Ui_NotifyPageChanged(page, context);
    ReadAddress(page, *Mdl_GetOEMDev(context));
    Finish(page, context);
    return TRUE;
}

LRESULT Version(HWND page, PageContext* context)
{
    Mdl_SetSubDialogOpen(context, 1);
    MyDialogBox(Ui_DialogLibrary(), page, kVersionDialog, Page_VersionDlgProc, reinterpret_cast<LPARAM>(context));
    Mdl_SetSubDialogOpen(context, 0);
    Finish(page, context);
    return TRUE;
}

// The default of the Excel job control: the printer's "DefaultExcelJobCtrl", else the model's.
LONG DefaultExcelJobCtrl(PageContext* context)
{
    DWORD type = 0, value = 0, needed = 0;
    WCHAR name[] = u"DefaultExcelJobCtrl";
    if (GetPrinterDataW(Mdl_GetPrinterHandle(context), name, &type, reinterpret_cast<LPBYTE>(&value), sizeof value,
                        &needed) == ERROR_SUCCESS &&
        needed == sizeof value)
        return value != 0 ? 1 : 0;
    return Ui_Model() ? Ui_Model()->DefaultExcelJobCtrl : 0;
}

LRESULT Default(HWND page, PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    const OEMDEV* defaults = Mdl_GetDefaultOEMDev(context);
    if (!settings || !defaults) return TRUE;
    Mdl_FocusDlgItem(page, kDefault);
    OEMDEV& s = *settings;
    const OEMDEV& d = *defaults;
    bool settingsChanged = false, changed = false;
    if (Page_Exists(page, kPresentationJob) && s.bPPTRmvWhiteBkg != d.bPPTRmvWhiteBkg) {
        s.bPPTRmvWhiteBkg = d.bPPTRmvWhiteBkg;
        Page_SetCheck(page, kPresentationJob, s.bPPTRmvWhiteBkg != 0);
        settingsChanged = true;
    }
    if (Page_Exists(page, kRectOutMode) && s.bRectOutMode != d.bRectOutMode) {
        s.bRectOutMode = d.bRectOutMode;
        Page_SetCheck(page, kRectOutMode, s.bRectOutMode != 0);
        settingsChanged = true;
    }
    if (s.b2ColorGradation != d.b2ColorGradation) {
        s.b2ColorGradation = d.b2ColorGradation;
        Page_SetCheck(page, kTwoColor, s.b2ColorGradation != 0);
        settingsChanged = true;
    }
    changed = settingsChanged;
    if (Page_IsExplorerProcess() && Page_Exists(page, kExcelJob)) {
        const LONG excel = DefaultExcelJobCtrl(context);
        if (excel != ExcelJobCtrl(context)) {
            SetExcelJobCtrl(context, excel);
            Page_SetCheck(page, kExcelJob, excel != 0);
            changed = true;
        }
    }
    if (Page_Exists(page, kEmailNotify) && s.bEmailNotify != d.bEmailNotify) {
        s.bEmailNotify = d.bEmailNotify;
        Page_SetEmailNotifyCheck(page, context);
        changed = true;
    }
    if (Page_Exists(page, kEmailAddress)) {
        WCHAR shown[kAddressChars + 1] = {};
        GetDlgItemTextW(page, kEmailAddress, shown, kAddressChars + 1);
        if (!wstr::EqualI(wstr::View(shown), wstr::View(d.szEmailAddress))) {
            std::memcpy(s.szEmailAddress, d.szEmailAddress, sizeof s.szEmailAddress);
            ShowAddress(page, s);
            changed = true;
        }
    }
    if (changed) {
        Page_CheckConstraints(page);
        Cst_DispHint(page, context, kPageKey, 1);
        Ui_NotifyPageChanged(page, context);
        if (MyTabRecord* record = Ui_GetMyTabRecord(page, context)) record->defaultChanged = 1;
        if (settingsChanged) Es_ShowSetOfSettings(page, settings);
    }
    Finish(page, context);
    return TRUE;
}

LRESULT Command(HWND page, PageContext* context, DWORD key, LPARAM)
{
    const WORD code = HIWORD(key);
    const WORD id = LOWORD(key);
    if (id == kEmailAddress && code == EN_UPDATE) return ChangeAddress(page, context);
    if (code != kClicked) return FALSE;
    switch (id) {
    case kExcelJob: return ChangeExcelJob(page, context);
    case kPresentationJob:
        return ChangeSwitch(
            page, context, id, PAGE_OEM_FIELD(bPPTRmvWhiteBkg),
            [](OEMDEV& s, bool on) { s.bPPTRmvWhiteBkg = on ? 1 : 0; },
            [](const OEMDEV& s) { return s.bPPTRmvWhiteBkg != 0; });
    case kEmailNotify: return ChangeEmailNotify(page, context);
    case kRectOutMode:
        return ChangeSwitch(
            page, context, id, PAGE_OEM_FIELD(bRectOutMode), [](OEMDEV& s, bool on) { s.bRectOutMode = on ? 1 : 0; },
            [](const OEMDEV& s) { return s.bRectOutMode != 0; });
    case kTwoColor:
        return ChangeSwitch(
            page, context, id, PAGE_OEM_FIELD(b2ColorGradation),
            [](OEMDEV& s, bool on) { s.b2ColorGradation = on ? 1 : 0; },
            [](const OEMDEV& s) { return s.b2ColorGradation != 0; });
    case kVersion: return Version(page, context);
    case kDefault: return Default(page, context);
    default: return FALSE;
    }
}

BOOL DrawItem(HWND page, PageContext* context, const DRAWITEMSTRUCT* item)
{
    if (!item) return FALSE;
    switch (item->CtlID) {
    default: break;
    }
    if (Page_DrawSharedItem(page, context, kPageKey, kPreview, kStopIcons, item)) return TRUE;
    return FALSE;
}

}  // namespace

std::u16string ShortenLabel(const std::u16string& label, int width,
                            const std::function<int(const std::u16string&)>& measure)
{
    std::u16string text = label.substr(0, 47);
    const size_t amp = text.find(u'&');
    const bool accelerator = amp != std::u16string::npos && amp + 1 < text.size();
    std::u16string tail;  // "(&X)" at the end of the label
    size_t considered = text.size();
    if (text.size() >= 4 && text[text.size() - 4] == u'(' && text[text.size() - 3] == u'&' && text.back() == u')') {
        tail = text.substr(text.size() - 4);
        considered -= 4;
    }
    std::u16string suffix = tail.empty() ? u"..." : u"..." + tail;
    const std::u16string source = text.substr(0, considered);
    const int ampWidth = accelerator ? measure(u"&") : 0;
    size_t cut = considered == 0 ? 0 : considered - 1;  // the text keeps the characters before it
    std::u16string current = text;
    while (cut > 0 && measure(current) - ampWidth > width) {
        if (accelerator && source[cut - 1] == u'&') --cut;  // never keep a lone "&" at the end
        const std::u16string kept = source.substr(0, cut);
        if (accelerator && kept.find(u'&') == std::u16string::npos) {
            suffix = u"...(&";
            suffix += text[amp + 1];
            suffix += u')';
        }
        current = kept + suffix;
        if (cut > 0) --cut;
    }
    return current;
}

const DocPageDescriptor& Descriptor()
{
    static const DocPageDescriptor descriptor{
        .key = kPageKey,
        .templateId = 206,
        .logoKind = 1,
        .helpContext = 9200,
        .order = PageStepOrder::PreviewFirst,
        .measureScope = MeasureScope::None,
        .helpIds = kHelpIds,
        .textTable = "Property_Other",
        .readBacks = kReadBacks,
        .init = Init,
        .setActive = SetActive,
        .apply = Apply,
        .command = Command,
        .drawItem = DrawItem,
        .enable = Page_EnableOtherControls,
    };
    return descriptor;
}

}  // namespace other

void Page_EnableOtherControls(HWND page, PageContext* context)
{
    using namespace other;
    Ui_EnablePrinterInfoButton(page, context);
    if (EmailModel()) Mdl_EnableIfVisible(GetDlgItem(page, kEmailAddress), Checked(page, kEmailNotify));
    Page_DisableWithoutRights(page, context, kNoRightsList);
    // The job-control boxes of the two office applications are never offered to the user.
    for (int id : {kExcelJob, kPresentationJob}) EnableWindow(GetDlgItem(page, id), FALSE);
}

INT_PTR CALLBACK Prc_DocOtherProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    Ui_EnsureAttachComplete();
    return Page_Route(other::Descriptor(), page, message, wParam, lParam);
}
