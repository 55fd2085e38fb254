// The overlay information dialog (template 119 for form files on the computer, 195 for forms
// kept on the device): the sheet's form list with import, delete and the device-form management,
// the header data of the selected form file, and the pages and placement the form prints on.
// Import and Delete change the sheet's list and its store at once; the print choices follow the
// working settings and Cancel puts the ones taken at the start back.
#include <cstring>
#include <string>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "form_file_request.h"
#include "model/model_items.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "overlays/stamp_overlay.h"
#include "printer_facts.h"
#include "proc/proc_dlmanager.h"
#include "proc/proc_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_rights.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "text_format.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_modal.h"
#include "win/gdi32.h"
#include "win/kernel32.h"
#include "win/prsht.h"

namespace sc = sheet_context;
using stamp::OverlayKind;

namespace {

enum Control : int {
    kSelectGroup = 2122,
    kList = 1326,
    kImport = 1277,
    kManage = 1143,
    kDelete = 1278,
    kDownloadManager = 1210,
    kStopIcon1 = 1197,
    kStopIcon2 = 1192,
    kInfoLabel = 1435,
    kInfo = 1436,
    kPrintGroup = 2123,
    kPagesLabel = 1271,
    kPages = 1272,
    kPlacementLabel = 1274,
    kPlacement = 1275,
    kDefault = 1032,
    kHelpButton = 9,
};
constexpr int kHostTemplate = 119, kDeviceTemplate = 195;
constexpr int kManageTemplate = 127, kManageTemplate2 = 194;
constexpr int kDeleteCaption = 5, kDeleteText = 6, kDeleteQuestion = 310;
constexpr int kToolCaption = 8, kToolMessage = 410;
constexpr int kFormNameChars = 64;

// clang-format off
const DWORD kHelpIds[] = {
    2122, 4052, 1326, 4052, 2123, 4022, 1435, 4100, 1436, 4100, 1278, 4070, 1277, 4060, 1271, 4030, 1272, 4030,
    1274, 4040, 1275, 4040, 1143, 4142, 1210, 4144, 1032, 4130, 1069, kNoHelp, 0, 0,
};
// clang-format on

// The dialog is modal, one at a time.
HWND g_tooltip = nullptr;

bool HostKind() { return stamp::ModelOverlayKind() != OverlayKind::DeviceForm; }
int TemplateNumber() { return HostKind() ? kHostTemplate : kDeviceTemplate; }
// Null until WM_INITDIALOG kept it (controls notify while the dialog is being made).
PageContext* ContextOf(HWND dialog) { return reinterpret_cast<PageContext*>(GetWindowLongPtrW(dialog, DWLP_USER)); }
FormList* Forms(const PageContext* c) { return Ui_WorkAreaField<FormList*>(c, sc::kWorkAreaFormList); }
DeviceFormList* DeviceForms(const PageContext* c)
{
    return Ui_WorkAreaField<DeviceFormList*>(c, sc::kWorkAreaDeviceFormList);
}
void* Current(const PageContext* c) { return Ui_WorkAreaField<void*>(c, sc::kWorkAreaCurrentForm); }
void SetCurrent(const PageContext* c, void* form) { Ui_SetWorkAreaField(c, sc::kWorkAreaCurrentForm, form); }
void SetListChanged(const PageContext* c, LONG changed)
{
    Ui_SetWorkAreaField(c, sc::kWorkAreaFormListChanged, changed);
}

void Announce(HWND dialog, PageContext* context)
{
    SendMessageW(GetParent(dialog), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog), 0);
    Es_MarkSettingsUntitled(dialog, Mdl_GetOEMDev(context));
}

void Repaint(HWND dialog) { InvalidateRect(dialog, nullptr, TRUE); }

// ---- Texts of a form file ----

const WCHAR* FileNameOf(const WCHAR* path)
{
    const WCHAR* file = path;
    for (const WCHAR* c = path; *c; ++c)
        if (*c == u'\\' || *c == u'/') file = c + 1;
    return file;
}

// The header's ANSI form name, or the UTF-16 one of a version-2 header when that is empty.
std::u16string FormNameOf(const OverlayFormHeader& header)
{
    WCHAR name[kFormNameChars + 1] = {};
    if (header.description[0]) {
        char cut[kFormNameChars + 1] = {};
        std::memcpy(cut, header.description, kFormNameChars);
        MultiByteToWideChar(CP_ACP, 0, cut, -1, name, kFormNameChars);
    } else {
        std::memcpy(name, header.descriptionW, kFormNameChars * sizeof(WCHAR));
    }
    name[kFormNameChars] = 0;
    return name;
}

LONG Read32(const BYTE* at)
{
    LONG value;
    std::memcpy(&value, at, sizeof value);
    return value;
}
WORD Read16(const BYTE* at)
{
    WORD value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The label of an information line: the dialog's text row of `key`, else the built-in text.
std::u16string Label(const char* key, const char16_t* builtIn)
{
    for (const DlgDispStringRow* row = Ui_DlgTextTable("Dlg_OverlayInfo"); row && row->key[0]; ++row)
        if (std::strncmp(row->key, key, sizeof row->key) == 0 && row->text[0]) return row->text;
    return builtIn;
}

struct InfoLabel {
    const char* key;
    const char16_t* builtIn;
};
constexpr InfoLabel kLabels[] = {
    {"OvlInfo_FormName", u"Overlay Name:"}, {"OvlInfo_FileName", u"File Name:"},      {"OvlInfo_Folder", u"Folder:"},
    {"OvlInfo_Paper", u"Paper Size:"},      {"OvlInfo_Orientation", u"Orientation:"}, {"OvlInfo_Color", u"Color:"},
    {"OvlInfo_Resolution", u"Resolution:"},
};

// The model's paper of the header's size (0.1 mm), else its user-defined paper, else empty.
std::u16string PaperName(LONG width, LONG length)
{
    const ModelRecord* m = Ui_Model();
    const PaperSizeItem* papers = m ? m->PaperSizeTable : nullptr;
    if (!papers) return {};
    for (const PaperSizeItem* p = papers; p->key[0]; ++p)
        if (p->width == width && p->length == length) return p->name;
    for (const PaperSizeItem* p = papers; p->key[0]; ++p)
        if (p->id == 256) return p->name;
    return {};
}

std::u16string InformationText(const FormListNode& node)
{
    OverlayFormHeader header{};
    if (!Ovl_ReadFormHeader(node.path, &header)) header = OverlayFormHeader{};
    const BYTE* block = header.block;
    const std::u16string path = node.path;
    const size_t slash = path.find_last_of(u"\\/");
    const std::u16string folder = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
    const WORD orientation = Read16(block + 90), colour = Read16(block + 88);
    WCHAR resolution[32];
    Txt_Format(resolution, 32, u"%u dpi", {TextFormatArg::Number(Read16(block + 92))});
    const std::u16string values[] = {
        FormNameOf(header),
        FileNameOf(node.path),
        folder,
        PaperName(Read32(block + 80), Read32(block + 84)),
        orientation == 1   ? u"Portrait"
        : orientation == 2 ? u"Landscape"
                           : u"",
        colour == 1   ? u"Grayscale"
        : colour == 2 ? u"Color"
                      : u"",
        resolution,
    };
    std::u16string text;
    for (size_t i = 0; i < std::size(kLabels); ++i) {
        text += Label(kLabels[i].key, kLabels[i].builtIn) + u"\t" + values[i] + u"\r\n";
        if (i == 2) text += u"\r\n";
    }
    return text;
}

void ShowInformation(HWND dialog, const PageContext* context)
{
    if (!HostKind()) return;
    SetDlgItemTextW(dialog, kInfo, u"");
    if (const auto* node = static_cast<const FormListNode*>(Current(context)))
        SetDlgItemTextW(dialog, kInfo, InformationText(*node).c_str());
}

// One tab stop after the widest label.
void SetInfoTabStop(HWND dialog)
{
    HWND edit = GetDlgItem(dialog, kInfo);
    if (!edit) return;
    HDC dc = GetDC(edit);
    LONG widest = 0;
    for (const InfoLabel& l : kLabels) {
        const std::u16string text = Label(l.key, l.builtIn);
        SIZE size{};
        if (dc && GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size) && size.cx > widest)
            widest = size.cx;
    }
    if (dc) ReleaseDC(edit, dc);
    const LONG base = LOWORD(GetDialogBaseUnits());
    DWORD stop = static_cast<DWORD>((base ? widest * 4 / base : 0) + 4);
    SendMessageW(edit, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
}

// ---- The list ----

void SelectCurrent(HWND dialog, const PageContext* context)
{
    const void* current = Current(context);
    const LRESULT count = SendDlgItemMessageW(dialog, kList, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (current && reinterpret_cast<void*>(SendDlgItemMessageW(dialog, kList, LB_GETITEMDATA, i, 0)) == current) {
            SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, i, 0);
            return;
        }
    SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void UpdateListControls(HWND dialog)
{
    const BOOL any = SendDlgItemMessageW(dialog, kList, LB_GETCOUNT, 0, 0) > 0;
    for (int id : {kSelectGroup, kList, kDelete, kPagesLabel, kPages, kPlacementLabel, kPlacement})
        if (HWND control = GetDlgItem(dialog, id)) Mdl_EnableIfVisible(control, any);
}

// ---- The print choices ----

void SelectRow(HWND dialog, int comboId, LONG value)
{
    HWND combo = GetDlgItem(dialog, comboId);
    if (!combo) return;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto data = SendMessageW(combo, CB_GETITEMDATA, i, 0);
        if (data != CB_ERR && data && reinterpret_cast<const OptionListItem*>(data)->id == value) {
            SendMessageW(combo, CB_SETCURSEL, i, 0);
            return;
        }
    }
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// The selected row's id; false without a selection.
bool SelectedRow(HWND dialog, int comboId, BYTE& value)
{
    HWND combo = GetDlgItem(dialog, comboId);
    const LRESULT at = combo ? SendMessageW(combo, CB_GETCURSEL, 0, 0) : CB_ERR;
    if (at < 0) return false;
    const auto data = SendMessageW(combo, CB_GETITEMDATA, at, 0);
    if (data == CB_ERR || !data) return false;
    value = static_cast<BYTE>(reinterpret_cast<const OptionListItem*>(data)->id);
    return true;
}

void ChangeRow(HWND dialog, PageContext* context, int comboId, BYTE OEMDEV::*field)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    const BYTE old = s->*field;
    BYTE value = old;
    if (!SelectedRow(dialog, comboId, value)) return;
    s->*field = value;
    const int result = DoConstraints(0, dialog, g_tooltip, static_cast<WORD>(comboId), -1);
    if (result == 100 || result == 101) {
        s->*field = old;
        SelectRow(dialog, comboId, old);
    } else if (s->*field != old) {
        Announce(dialog, context);
    }
    UpdateListControls(dialog);
    Repaint(dialog);
}

// ---- Commands ----

struct PrinterNames {
    WCHAR printer[MAX_PATH] = {};
    WCHAR driver[MAX_PATH] = {};
};
PrinterNames NamesOf(const PageContext* context)
{
    PrinterNames names;
    const HANDLE printer = Mdl_GetPrinterHandle(context);
    Mdl_GetPrinterName(printer, names.printer, MAX_PATH);
    Mdl_GetPrinterDriverName(printer, names.driver, nullptr);
    return names;
}

bool SamePathI(const WCHAR* a, const WCHAR* b)
{
    for (;; ++a, ++b) {
        const WCHAR x = (*a >= u'a' && *a <= u'z') ? static_cast<WCHAR>(*a - 32) : *a;
        const WCHAR y = (*b >= u'a' && *b <= u'z') ? static_cast<WCHAR>(*b - 32) : *b;
        if (x != y) return false;
        if (!x) return true;
    }
}

// Makes list item `index` the current form and the settings' form position.
void TakeItem(HWND dialog, PageContext* context, LRESULT index)
{
    SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    Mdl_GetOEMDev(context)->nFormListPos = static_cast<SHORT>(index);
    SetCurrent(context, reinterpret_cast<void*>(SendDlgItemMessageW(dialog, kList, LB_GETITEMDATA, index, 0)));
    ShowInformation(dialog, context);
}

void Import(HWND dialog, PageContext* context)
{
    FormList* forms = Forms(context);
    const PrinterNames names = NamesOf(context);
    FormFileRequest request{};
    const WCHAR* vendor = Ui_TextSettings().vendorWord;
    BYTE* bytes = reinterpret_cast<BYTE*>(&request);
    const LONG import = 1;
    const WCHAR* printer = names.printer;
    const WCHAR* driver = names.driver;
    std::memcpy(bytes + offsetof(FormFileRequest, import), &import, sizeof import);
    std::memcpy(bytes + offsetof(FormFileRequest, vendor), &vendor, sizeof vendor);
    std::memcpy(bytes + offsetof(FormFileRequest, printerName), &printer, sizeof printer);
    std::memcpy(bytes + offsetof(FormFileRequest, driverName), &driver, sizeof driver);
    std::memcpy(bytes + offsetof(FormFileRequest, owner), &dialog, sizeof dialog);
    const LRESULT selected = SendDlgItemMessageW(dialog, kList, LB_GETCURSEL, 0, 0);
    if (selected >= 0)
        if (const auto* node = reinterpret_cast<const FormListNode*>(
                SendDlgItemMessageW(dialog, kList, LB_GETITEMDATA, selected, 0))) {
            std::memcpy(request.path, node->path, sizeof request.path - sizeof(WCHAR));
            const std::u16string name = FormNameOf(node->header);
            std::memcpy(request.formName, name.c_str(), std::min<size_t>(name.size(), 63) * sizeof(WCHAR));
        }
    if (GetFormFileName(&request)) {
        SetListChanged(context, 1);
        WCHAR chosen[260];
        std::memcpy(chosen, bytes + offsetof(FormFileRequest, path), sizeof chosen);
        chosen[259] = 0;
        LRESULT found = -1;
        const LRESULT count = SendDlgItemMessageW(dialog, kList, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count && found < 0; ++i)
            if (const auto* node =
                    reinterpret_cast<const FormListNode*>(SendDlgItemMessageW(dialog, kList, LB_GETITEMDATA, i, 0));
                node && SamePathI(node->path, chosen))
                found = i;
        if (found >= 0) {
            TakeItem(dialog, context, found);
        } else if (forms && Ovl_AddFormFile(chosen, forms)) {
            stamp::FillFormList(dialog, context);
            TakeItem(dialog, context, SendDlgItemMessageW(dialog, kList, LB_GETCOUNT, 0, 0) - 1);
        }
        if (forms) Ovl_SaveFormList(forms);
    }
    Announce(dialog, context);
    UpdateListControls(dialog);
    Repaint(dialog);
}

void Delete(HWND dialog, PageContext* context)
{
    const LRESULT selected = SendDlgItemMessageW(dialog, kList, LB_GETCURSEL, 0, 0);
    if (selected < 0) return;
    void* item = reinterpret_cast<void*>(SendDlgItemMessageW(dialog, kList, LB_GETITEMDATA, selected, 0));
    if (!item) return;
    std::u16string file, name;
    if (HostKind()) {
        const auto* node = static_cast<const FormListNode*>(item);
        file = FileNameOf(node->path);
        name = FormNameOf(node->header);
    } else {
        const auto* entry = static_cast<const DeviceFormEntry*>(item);
        WCHAR wide[kFormNameChars + 1] = {};
        MultiByteToWideChar(CP_ACP, 0, entry->name, -1, wide, kFormNameChars);
        file = wide;
        std::memset(wide, 0, sizeof wide);
        MultiByteToWideChar(CP_ACP, 0, entry->comment, -1, wide, kFormNameChars);
        name = wide;
    }
    if (Ui_MsgBoxStr(dialog, kDeleteCaption, kDeleteText, kDeleteQuestion, MB_YESNO | MB_ICONQUESTION, file.c_str(),
                     name.c_str()) == IDNO)
        return;
    SetListChanged(context, 1);
    if (HostKind()) Ovl_RemoveFormNode(Forms(context), static_cast<FormListNode*>(item));
    else Ovl_RemoveDeviceForm(DeviceForms(context), static_cast<DeviceFormEntry*>(item));
    SendDlgItemMessageW(dialog, kList, LB_DELETESTRING, static_cast<WPARAM>(selected), 0);
    Ovl_SaveSheetFormList(context);
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (SendDlgItemMessageW(dialog, kList, LB_GETCOUNT, 0, 0) > 0) {
        SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, 0, 0);
        Mdl_FocusDlgItem(dialog, kList);
        SetCurrent(context, reinterpret_cast<void*>(SendDlgItemMessageW(dialog, kList, LB_GETITEMDATA, 0, 0)));
        ShowInformation(dialog, context);
    } else {
        if (HostKind()) {
            SetDlgItemTextW(dialog, kInfo, u"");
        } else {
            std::memset(s->szOvlFname_PS, 0, sizeof s->szOvlFname_PS);
            if (const OEMDEV* d = Mdl_GetDefaultOEMDev(context)) s->dwOvlSrcType = d->dwOvlSrcType;
        }
        Mdl_FocusDlgItem(dialog, HostKind() ? kImport : kManage);
        SetCurrent(context, nullptr);
    }
    s->nFormListPos = static_cast<SHORT>(SendDlgItemMessageW(dialog, kList, LB_GETCURSEL, 0, 0));
    Announce(dialog, context);
    UpdateListControls(dialog);
    Repaint(dialog);
}

void Manage(HWND dialog, PageContext* context)
{
    const ModelRecord* m = Ui_Model();
    const int number = m && m->PrinterOverlay_MgrType == 2 ? kManageTemplate2 : kManageTemplate;
    if (MyDialogBox(Ui_DialogLibrary(), dialog, number, Ovl_ManageFormsDlgProc, reinterpret_cast<LPARAM>(context)) !=
        IDOK)
        return;
    stamp::FillFormList(dialog, context);
    SelectCurrent(dialog, context);
    SelectRow(dialog, kPages, Mdl_GetOEMDev(context)->nOverlay);
    if (DeviceFormList* forms = DeviceForms(context)) Ovl_SaveDeviceFormList(forms);
    Announce(dialog, context);
    UpdateListControls(dialog);
    Repaint(dialog);
}

void DownloadManager(HWND dialog)
{
    if (!Ui_StartDLManager()) {
        WCHAR text[kMessageBoxChars], caption[kMessageBoxChars];
        Ui_GetMessageStr(kToolMessage, text, kMessageBoxChars);
        Ui_GetMessageStr(kToolCaption, caption, kMessageBoxChars);
        MessageBoxW(dialog, text, caption, MB_ICONWARNING);
    }
    Repaint(dialog);
}

void Default(HWND dialog, PageContext* context)
{
    Mdl_FocusDlgItem(dialog, kDefault);
    OEMDEV* s = Mdl_GetOEMDev(context);
    const OEMDEV* d = Mdl_GetDefaultOEMDev(context);
    if (!d) return;
    const bool changed = s->nOverlay != d->nOverlay || s->nFormLaying != d->nFormLaying;
    s->nOverlay = d->nOverlay;
    s->nFormLaying = d->nFormLaying;
    SelectRow(dialog, kPages, s->nOverlay);
    SelectRow(dialog, kPlacement, s->nFormLaying);
    UpdateListControls(dialog);
    if (changed) Announce(dialog, context);
    Repaint(dialog);
}

void Ok(HWND dialog, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    s->nFormListPos = static_cast<SHORT>(SendDlgItemMessageW(dialog, kList, LB_GETCURSEL, 0, 0));
    if (s->nFormListPos < 0) s->nFormListPos = -1;
    BYTE pages = s->nOverlay, placement = s->nFormLaying;
    if (!SelectedRow(dialog, kPages, pages)) return;
    if (HostKind() && !SelectedRow(dialog, kPlacement, placement)) return;
    s->nOverlay = pages;
    s->nFormLaying = placement;
    EndDialog(dialog, IDOK);
}

void Cancel(HWND dialog, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    const OEMDEV* backup = Mdl_GetOEMDevBackup(context);
    if (Ui_WorkAreaField<LONG>(context, sc::kWorkAreaFormListChanged)) {
        // The list was stored already: the page takes it over, only the print choices go back.
        if (backup) {
            s->nOverlay = backup->nOverlay;
            s->nFormLaying = backup->nFormLaying;
        }
        EndDialog(dialog, IDOK);
        return;
    }
    if (backup) std::memcpy(s, backup, sizeof *s);
    EndDialog(dialog, IDCANCEL);
}

LRESULT Command(HWND dialog, WORD id, WORD code)
{
    PageContext* context = ContextOf(dialog);
    if (!context) return FALSE;
    switch (id) {
    case kList:
        if (code == LBN_SELCHANGE) {
            const LRESULT at = SendDlgItemMessageW(dialog, kList, LB_GETCURSEL, 0, 0);
            if (at >= 0) {
                SetCurrent(context, reinterpret_cast<void*>(SendDlgItemMessageW(dialog, kList, LB_GETITEMDATA, at, 0)));
                ShowInformation(dialog, context);
            }
        }
        return TRUE;
    case kImport:
        if (code == BN_CLICKED) Import(dialog, context);
        return TRUE;
    case kDelete:
        if (code == BN_CLICKED) Delete(dialog, context);
        return TRUE;
    case kManage:
        if (code == BN_CLICKED) Manage(dialog, context);
        return TRUE;
    case kDownloadManager:
        if (code == BN_CLICKED) DownloadManager(dialog);
        return TRUE;
    case kPages:
        if (code == CBN_SELENDOK) ChangeRow(dialog, context, kPages, &OEMDEV::nOverlay);
        return TRUE;
    case kPlacement:
        if (code == CBN_SELENDOK) ChangeRow(dialog, context, kPlacement, &OEMDEV::nFormLaying);
        return TRUE;
    case kDefault:
        if (code == BN_CLICKED) Default(dialog, context);
        return TRUE;
    case IDOK: Ok(dialog, context); return TRUE;
    case IDCANCEL: Cancel(dialog, context); return TRUE;
    case kHelpButton: Mdl_ShowHelp(dialog, HELP_CONTEXT, 4010); return TRUE;
    default: return FALSE;
    }
}

void Init(HWND dialog, PageContext* context)
{
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (OEMDEV* backup = Mdl_GetOEMDevBackup(context)) std::memcpy(backup, s, sizeof *backup);
    Ui_ShowDialogTexts(dialog, "Dlg_OverlayInfo");
    Cst_CreateStopIconTooltips(dialog);
    g_tooltip = Cst_CreateTooltipWindow(dialog);
    Cst_StoreStopIconRect(dialog, Cst_StopIcons());
    SetListChanged(context, 0);
    if (HostKind()) {
        SetInfoTabStop(dialog);
        if (Forms(context)) stamp::CheckSelectedForm(dialog, context);
    }
    stamp::FillFormList(dialog, context);
    stamp::FillOverlayCombos(dialog);
    SelectCurrent(dialog, context);
    SelectRow(dialog, kPages, s->nOverlay);
    SelectRow(dialog, kPlacement, s->nFormLaying);
    if (!HostKind()) {
        if (HWND tool = GetDlgItem(dialog, kDownloadManager)) EnableWindow(tool, IsInstalledDLManager());
        DoConstraints(0, dialog, g_tooltip, 0, -1);
    }
    ShowInformation(dialog, context);
    UpdateListControls(dialog);
    if (!Mdl_CanChangeDocSettings(context))
        for (int id : {kSelectGroup, kList, kInfoLabel, kInfo, kDelete, kImport, kPrintGroup, kPagesLabel, kPages,
                       kPlacementLabel, kPlacement, kDefault})
            if (HWND control = GetDlgItem(dialog, id)) EnableWindow(control, FALSE);
    const ModelRecord* m = Ui_Model();
    if (!m || !m->PrinterOverlay_DLMgr) Mdl_ShowDlgItem(dialog, kDownloadManager, FALSE);
}

const OptionListItem* RowOf(const DRAWITEMSTRUCT* item)
{
    if (item->itemID == static_cast<UINT>(-1)) return nullptr;
    const auto data = SendMessageW(item->hwndItem, CB_GETITEMDATA, item->itemID, 0);
    return data == CB_ERR ? nullptr : reinterpret_cast<const OptionListItem*>(data);
}

}  // namespace

INT_PTR CALLBACK Ovl_SettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(TemplateNumber(), dialog, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(dialog, message, wParam, lParam);
    switch (message) {
    case WM_INITDIALOG: {
        auto* context = reinterpret_cast<PageContext*>(lParam);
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
        if (!item) return FALSE;
        if (item->CtlID == kStopIcon1 || item->CtlID == kStopIcon2)
            return Cst_ReqDrawStopInfoIcon(dialog, static_cast<int>(item->CtlID), item, Cst_StopIcons());
        if (item->CtlID == kPages || item->CtlID == kPlacement) {
            Ovl_DrawComboItem(item, RowOf(item));
            return TRUE;
        }
        return FALSE;
    }
    case WM_MEASUREITEM:
        if (auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            item && (item->CtlID == kPages || item->CtlID == kPlacement)) {
            item->itemHeight = 16;
            return TRUE;
        }
        return FALSE;
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_DESTROY:
        if (g_tooltip) DestroyWindow(g_tooltip);
        g_tooltip = nullptr;
        return FALSE;
    default: return FALSE;
    }
}
