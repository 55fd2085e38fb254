// The overlay group of the Stamp/Composition page: the start-up check of the selected host form,
// the form list, the overlay mode and the two overlay combos, the device overlay rows with their
// summary, the command handlers, the leave check and the overlay part of Default.
#include <algorithm>
#include <cstring>
#include <string>

#include "auth/dvcx_connection.h"
#include "cst/cst_control_table.h"
#include "cst/cst_pass.h"
#include "cst/cst_display.h"
#include "form_registry.h"
#include "model.h"
#include "model/option_lists.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "docpages/page_stamp.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "text_format.h"
#include "ui/ui_common.h"
#include "ui/ui_modal.h"
#include "ui/ui_page_slots.h"
#include "win/advapi32.h"
#include "win/commctrl.h"
#include "win/kernel32.h"
#include "win/winspool.h"

namespace sc = sheet_context;

namespace stamp {

OverlayKind ModelOverlayKind()
{
    const ModelRecord* m = Ui_Model();
    if (!m) return OverlayKind::HostForm;
    switch (m->Overlay_DlgType) {
    case 0: return OverlayKind::DeviceForm;
    case 2: return OverlayKind::HostAndDevice;
    default: return OverlayKind::HostForm;
    }
}

namespace {

// The device overlay list must hold the whole answer of the request.
constexpr DWORD kMinOverlayListBuffer = 18403;
constexpr int kFormNameChars = 40;
constexpr int kWarningCaption = 7, kNoFormMessage = 295;

bool HostKind(OverlayKind kind) { return kind != OverlayKind::DeviceForm; }

FormList* Forms(const PageContext* context) { return Ui_WorkAreaField<FormList*>(context, sc::kWorkAreaFormList); }
DeviceFormList* DeviceForms(const PageContext* context)
{
    return Ui_WorkAreaField<DeviceFormList*>(context, sc::kWorkAreaDeviceFormList);
}

bool SameAsciiI(const char* a, const char* b, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const char x = (a[i] >= 'a' && a[i] <= 'z') ? static_cast<char>(a[i] - 32) : a[i];
        const char y = (b[i] >= 'a' && b[i] <= 'z') ? static_cast<char>(b[i] - 32) : b[i];
        if (x != y) return false;
        if (!x) return true;
    }
    return true;
}

// Compared without letter case; the texts may sit unaligned in the packed settings record.
bool SameTextI(const void* a, const void* b, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        WCHAR x, y;
        std::memcpy(&x, static_cast<const BYTE*>(a) + i * sizeof(WCHAR), sizeof x);
        std::memcpy(&y, static_cast<const BYTE*>(b) + i * sizeof(WCHAR), sizeof y);
        if (x >= u'a' && x <= u'z') x = static_cast<WCHAR>(x - 32);
        if (y >= u'a' && y <= u'z') y = static_cast<WCHAR>(y - 32);
        if (x != y) return false;
        if (!x) return true;
    }
    return true;
}

void AnsiToWide(const char* text, int maxChars, WCHAR* out, int capacity)
{
    std::memset(out, 0, capacity * sizeof(WCHAR));
    char cut[256] = {};
    for (int i = 0; i < maxChars && i < 255 && text[i]; ++i) cut[i] = text[i];
    MultiByteToWideChar(CP_ACP, 0, cut, -1, out, capacity - 1);
}

// ---- The stored entry of a host form ----

// The printer's name without leading backslashes; empty when it cannot be read.
std::u16string PrinterName(HANDLE printer)
{
    DWORD needed = 0;
    GetPrinterW(printer, 4, nullptr, 0, &needed);
    if (needed == 0) return {};
    std::string buffer(needed, '\0');
    if (!GetPrinterW(printer, 4, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed)) return {};
    const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    if (!info->pPrinterName) return {};
    const WCHAR* name = info->pPrinterName;
    while (*name == u'\\') ++name;
    return name;
}

// The stored path of form `number` (from 1): from the list's INI file (the printer's section) when
// the list is kept in one, else from the user's key of the printer; empty when unread.
std::u16string StoredFormEntry(const PageContext* context, const FormList& list, int number)
{
    const HANDLE printer = Mdl_GetPrinterHandle(context);
    const std::u16string valueName = Frm_ValueName(static_cast<DWORD>(number));
    if (list.iniMode) {
        WCHAR file[261] = {};
        std::memcpy(file, list.iniPath, sizeof list.iniPath);
        file[260] = 0;
        if (!file[0]) return {};
        WCHAR value[261] = {};
        GetPrivateProfileStringW(PrinterName(printer).c_str(), valueName.c_str(), u"", value, 261, file);
        return value;
    }
    const std::u16string path = std::u16string(u"Software\\") + Ui_TextSettings().vendorWord + u"\\" +
                                Ui_GetDriverNameOfPrinter(printer) + u"\\" + PrinterName(printer);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    WCHAR value[261] = {};
    DWORD type = 0, size = 520;
    const bool read = RegQueryValueExW(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
                          ERROR_SUCCESS &&
                      type == REG_SZ;
    RegCloseKey(key);
    return read ? std::u16string(value) : std::u16string();
}

// ---- Lists of option rows (1272, 1275, 3104) ----

// The option list of a feature with display names (in the index or outside it); null when none.
OptionListItem* NamedList(const char* feature)
{
    void* list = Mdl_FindFeatureList(feature);
    if (!list) list = Mdl_FindOutsideList(feature);
    return list && Mdl_ListRecordSize(list) == static_cast<int>(sizeof(OptionListItem))
               ? static_cast<OptionListItem*>(list)
               : nullptr;
}

OptionListItem* Rows(int comboId)
{
    switch (comboId) {
    case kOverlayPages: return NamedList("Ovl_Pages");
    case kFormLayering: return NamedList("Ovl_Placement");
    case kOverlayMode: return NamedList("Overlay_Switch");
    default: return nullptr;
    }
}

void FillRows(HWND page, int comboId)
{
    HWND combo = GetDlgItem(page, comboId);
    OptionListItem* rows = Rows(comboId);
    if (!combo || !rows) return;
    SendMessageW(combo, WM_SETREDRAW, FALSE, 0);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (int i = 0; rows[i].key[0]; ++i) {
        const LRESULT at = SendMessageW(combo, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(rows[i].name));
        if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, at, reinterpret_cast<LPARAM>(&rows[i]));
    }
    SendMessageW(combo, WM_SETREDRAW, TRUE, 0);
}

// Selects the first row whose id is `value`; no selection when none has it.
void SelectComboById(HWND page, int comboId, LONG value)
{
    HWND combo = GetDlgItem(page, comboId);
    if (!combo) return;
    if (comboId == kOverlayMode && ModelOverlayKind() != OverlayKind::HostAndDevice) return;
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

// The selected row's id; FALSE (field unchanged) without a selection.
BOOL ReadComboId(HWND page, int comboId, BYTE& field)
{
    HWND combo = GetDlgItem(page, comboId);
    const LRESULT at = combo ? SendMessageW(combo, CB_GETCURSEL, 0, 0) : CB_ERR;
    if (at < 0) return FALSE;
    const auto data = SendMessageW(combo, CB_GETITEMDATA, at, 0);
    if (data == CB_ERR || !data) return FALSE;
    field = static_cast<BYTE>(reinterpret_cast<const OptionListItem*>(data)->id);
    return TRUE;
}

// ---- Device overlay texts ----

struct KeywordText {
    const char* keyword;
    const char* key;
};
constexpr KeywordText kPapers[] = {
    {"A3", "DevOvlDVCX_A3"},
    {"B4", "DevOvlDVCX_B4"},
    {"A4", "DevOvlDVCX_A4"},
    {"B5", "DevOvlDVCX_B5"},
    {"A5", "DevOvlDVCX_A5"},
    {"B6", "DevOvlDVCX_B6"},
    {"A6", "DevOvlDVCX_A6"},
    {"Fls1", "DevOvlDVCX_8x13"},
    {"Fls2", "DevOvlDVCX_8qtr13"},
    {"Fls3", "DevOvlDVCX_8half13"},
    {"Fls4", "DevOvlDVCX_220330mm"},
    {"Fls5", "DevOvlDVCX_8half13half"},
    {"Fls6", "DevOvlDVCX_8hq13qtr"},
    {"In11x17", "DevOvlDVCX_11x17inch"},
    {"In8_1_2x14", "DevOvlDVCX_8half14"},
    {"In8_1_2x11", "DevOvlDVCX_8half11"},
    {"In7_1_4x10_1_2", "DevOvlDVCX_7qtr10half"},
    {"In5_1_2x8_1_2", "DevOvlDVCX_5half8half"},
    {"JapanesePostCard", "DevOvlDVCX_JpnPostcard"},
    {"PostCard4x6", "DevOvlDVCX_4x6Postcard"},
    {"8K_3", "DevOvlDVCX_8K"},
    {"16K_3", "DevOvlDVCX_16K"},
    {"PhotoE", "DevOvlDVCX_E_Size"},
    {"PhotoL", "DevOvlDVCX_L_Sise"},
    {"9x13", "DevOvlDVCX_9cm13cm"},
    {"10x15", "DevOvlDVCX_10cm15cm"},
    {"13x18", "DevOvlDVCX_13cm18cm"},
    {"In4x6", "DevOvlDVCX_4x6inch"},
    {"In3x5", "DevOvlDVCX_3x5inch"},
    {"In225x325", "DevOvlDVCX__2qtr13qtr1"},
    {"Custom", "DevOvlDVCX_UserPaper"},
    {"Unknown", "DevOvl_Unknown"},
    {"Unidentified", "DevOvl_Unknown"},
};
constexpr KeywordText kOrientations[] = {
    {"Sef", "DevOvlDVCX_Portrait"}, {"Lef", "DevOvlDVCX_Landscape"}, {"Unidentified", "DevOvl_Unknown"}};
constexpr KeywordText kColors[] = {
    {"Black", "DevOvlDVCX_Black"}, {"FullColor", "DevOvlDVCX_FullColor"}, {"Unidentified", "DevOvl_Unknown"}};
constexpr KeywordText kResolutions[] = {{"Dpi600x600", "DevOvlDVCX_600dpi"}, {"Unidentified", "DevOvl_Unknown"}};

template <size_t N>
void KeywordDisplay(const KeywordText (&table)[N], const char* keyword, size_t keywordChars, WCHAR* out)
{
    char cut[33] = {};
    for (size_t i = 0; i < keywordChars && i < 32 && keyword[i]; ++i) cut[i] = keyword[i];
    for (const KeywordText& row : table)
        if (SameAsciiI(row.keyword, cut, 33)) return DevOverlayText(row.key, out);
    DevOverlayText("DevOvl_Unknown", out);
}

void DefaultRowName(int index, WCHAR* out)
{
    char key[32];
    std::snprintf(key, sizeof key, "DevOvlDevSetting%02d", index + 1);
    DevOverlayText(key, out);
}

void CopyText(WCHAR* out, const WCHAR* text)
{
    std::memset(out, 0, kDevOverlayTextChars * sizeof(WCHAR));
    for (int i = 0; i < kDevOverlayTextChars - 1 && text[i]; ++i) out[i] = text[i];
}

// ---- Changes ----

LRESULT ChangeOverlay(HWND page, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    SettingChange change{kOverlay,
                         {PAGE_OEM_FIELD(bOverlay), PAGE_OEM_FIELD(nFormListPos), PAGE_OEM_FIELD(szOvlFname_PS),
                          PAGE_OEM_FIELD(dwOvlSrcType)},
                         {},
                         {},
                         {},
                         {}};
    change.read = [&](HWND p, PageContext* c) {
        const BYTE was = s->bOverlay;
        if (!Page_ReadCheck(p, kOverlay, s->bOverlay)) return FALSE;
        if (!was && s->bOverlay && !FormListEmpty(c)) {
            if (s->nFormListPos == -1) {
                s->nFormListPos = 0;
                SendDlgItemMessageW(p, kFormList, LB_SETCURSEL, 0, 0);
            }
            TakeFormSelection(p, c);
        }
        return TRUE;
    };
    change.reselect = [&](HWND p, PageContext*) {
        Page_SetCheck(p, kOverlay, s->bOverlay);
        SendDlgItemMessageW(p, kFormList, LB_SETCURSEL, static_cast<WPARAM>(s->nFormListPos), 0);
    };
    change.pictureControl = kPreview;
    Page_ChangeSetting(Descriptor(), page, context, change);
    return TRUE;
}

LRESULT ChooseForm(HWND page, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    SettingChange change{
        kFormList, {PAGE_OEM_FIELD(nFormListPos), PAGE_OEM_FIELD(dwOvlSrcType), PAGE_OEM_FIELD(szOvlFname_PS)},
        {},        {},
        {},        {}};
    change.read = [](HWND p, PageContext* c) { return TakeFormSelection(p, c); };
    change.reselect = [&](HWND p, PageContext*) {
        SendDlgItemMessageW(p, kFormList, LB_SETCURSEL, static_cast<WPARAM>(s->nFormListPos), 0);
    };
    change.pictureControl = kPreview;
    Page_ChangeSetting(Descriptor(), page, context, change);
    return TRUE;
}

LRESULT ChangeCombo(HWND page, PageContext* context, int comboId, BYTE& field, SettingField setting)
{
    SettingChange change{static_cast<WORD>(comboId), {setting}, {}, {}, {}, {}};
    change.read = [&](HWND p, PageContext*) { return ReadComboId(p, comboId, field); };
    change.reselect = [&](HWND p, PageContext*) { SelectComboById(p, comboId, field); };
    change.pictureControl = kPreview;
    Page_ChangeSetting(Descriptor(), page, context, change);
    return TRUE;
}

LRESULT ChangeOverlayMode(HWND page, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    SettingChange change{kOverlayMode, {PAGE_OEM_FIELD(nOverlay_Switch_op)}, {}, {}, {}, {}};
    change.read = [&](HWND p, PageContext*) { return ReadComboId(p, kOverlayMode, s->nOverlay_Switch_op); };
    change.reselect = [&](HWND p, PageContext*) { SelectComboById(p, kOverlayMode, s->nOverlay_Switch_op); };
    change.beforeNotices = [s](HWND p, PageContext* c) {
        const DevOption* option = Mdl_GetDevOption(c);
        if (s->nOverlay_Switch_op == kOverlayModeDevicePrint && ModelOverlayKind() == OverlayKind::HostAndDevice &&
            option && option->AutoAcquisition && !Ui_WorkAreaField<LONG>(c, sc::kWorkAreaOverlayListReceived)) {
            WaitCursor cursor;
            Ui_InitWaitCursor(&cursor);
            cursor.Show();
            int errorShown = 0;
            FetchDevOverlayList(p, c, &errorShown);
            cursor.Hide();
        }
    };
    change.pictureControl = kPreview;
    Page_ChangeSetting(Descriptor(), page, context, change);
    ShowDevOverlaySummary(page, context);
    return TRUE;
}

LRESULT OverlayInformation(HWND page, PageContext* context)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    const OverlayKind kind = ModelOverlayKind();
    if (kind == OverlayKind::HostAndDevice && s->nOverlay_Switch_op == kOverlayModeDevicePrint) {
        if (MyDialogBox(Ui_DialogLibrary(), page, kDeviceOverlayDialog, Ovl_DeviceOverlayDlgProc,
                        reinterpret_cast<LPARAM>(context)) == IDOK)
            ShowDevOverlaySummary(page, context);
        return TRUE;
    }
    void* current = nullptr;
    HWND list = GetDlgItem(page, kFormList);
    const LRESULT selection = list ? SendMessageW(list, LB_GETCURSEL, 0, 0) : LB_ERR;
    const auto data = selection >= 0 ? SendMessageW(list, LB_GETITEMDATA, selection, 0) : 0;
    if (data && data != LB_ERR) current = reinterpret_cast<void*>(data);
    else if (HostKind(kind)) current = Forms(context) ? Forms(context)->first : nullptr;
    else current = DeviceForms(context) ? DeviceForms(context)->first : nullptr;
    Ui_SetWorkAreaField(context, sc::kWorkAreaCurrentForm, current);
    Mdl_SetSubDialogOpen(context, 1);
    const INT_PTR result = MyDialogBox(Ui_DialogLibrary(), page, HostKind(kind) ? kHostFormDialog : kDeviceFormDialog,
                                       Ovl_SettingsDlgProc, reinterpret_cast<LPARAM>(context));
    Mdl_SetSubDialogOpen(context, 0);
    if (result != IDOK) return TRUE;
    FillFormList(page, context);
    if (FormListEmpty(context)) {
        Page_SetCheck(page, kOverlay, 0);
        if (OEMDEV* w = Mdl_GetOEMDev(context)) Page_ReadCheck(page, kOverlay, w->bOverlay);
    }
    SelectFormList(page, context);
    if (HostKind(kind)) Page_EnableWOControls(page, context);
    else TakeFormSelection(page, context);
    Page_CheckConstraints(page);
    Cst_DispHint(page, context, kPageKey, 1);
    Page_SendNotices(page, context);
    Page_EnableWOControls(page, context);
    return TRUE;
}

}  // namespace

BOOL UnlessLocked(int controlId)
{
    const int row = Cst_FindRowByControl(static_cast<WORD>(controlId));
    const FeatureControlRow* table = Cst_ControlTable();
    return !(row >= 0 && table && table[row].locked);
}

bool FormListEmpty(const PageContext* context)
{
    if (HostKind(ModelOverlayKind())) {
        const FormList* forms = Forms(context);
        return !forms || !forms->first;
    }
    const DeviceFormList* forms = DeviceForms(context);
    for (const DeviceFormEntry* e = forms ? forms->first : nullptr; e; e = e->next)
        if (e->registered) return false;
    return true;
}

void DevOverlayText(const char* key, WCHAR* out)
{
    std::memset(out, 0, kDevOverlayTextChars * sizeof(WCHAR));
    for (const DlgDispStringRow* row = Ui_DlgTextTable("Dlg_DevOverlayInfo"); row && row->key[0]; ++row)
        if (SameAsciiI(row->key, key, sizeof row->key)) {
            CopyText(out, row->text);
            return;
        }
}

// ---- Start ----

void CheckSelectedForm(HWND page, PageContext* context)
{
    FormList* forms = Forms(context);
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!HostKind(ModelOverlayKind()) || !forms || !s) return;
    const std::u16string entry = StoredFormEntry(context, *forms, s->nFormListPos + 1);
    OverlayFormHeader header{};
    const bool valid = !entry.empty() && Ovl_ReadFormHeader(entry.c_str(), &header);
    if (!valid) {
        const OEMDEV before = *s;
        if (!forms->first) {
            s->bOverlay = 0;
            s->nFormListPos = -1;
            if (s->nOverlay_Switch_op == kOverlayModeHostPrint) s->nOverlay_Switch_op = kOverlayModeOff;
        } else {
            s->nFormListPos = 0;
        }
        if (std::memcmp(&before, s, sizeof before) != 0) Page_SendNotices(page, context);
    }
    Ovl_SaveFormList(forms);
}

void HideOverlayControls(HWND page, PageContext* context)
{
    const auto hideIfUnsupported = [&](int id) {
        if (!Ui_IsControlSupported(context, id)) Mdl_ShowDlgItem(page, id, FALSE);
    };
    const ModelRecord* m = Ui_Model();
    if (ModelOverlayKind() == OverlayKind::HostAndDevice && m && m->Overlay) {
        for (int id : {kDevOverlaySummary, kCreateFormIcon, kCreateForm, kOverlayIcon, kOverlay, kDevOverlayInfo})
            hideIfUnsupported(id);
        Mdl_ShowDlgItem(page, kDevOverlayInfo, Ui_IsControlSupported(context, kDevOverlayInfo));
        hideIfUnsupported(kOverlayInfo);
    } else {
        for (int id : {kOverlayModeIcon, kOverlayModeLabel, kOverlayMode, kDevOverlaySummary, kCreateForm, kOverlayIcon,
                       kOverlay, kDevOverlayInfo, kOverlayInfo})
            hideIfUnsupported(id);
        hideIfUnsupported(kFormList);
    }
}

// ---- The form list (1326) ----

void FillFormList(HWND page, PageContext* context)
{
    HWND list = GetDlgItem(page, kFormList);
    if (!list) return;
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    const auto add = [&](const WCHAR* text, void* data) {
        const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        if (at >= 0) SendMessageW(list, LB_SETITEMDATA, at, reinterpret_cast<LPARAM>(data));
    };
    WCHAR text[400];
    if (HostKind(ModelOverlayKind())) {
        for (FormListNode* node = Forms(context) ? Forms(context)->first : nullptr; node; node = node->next) {
            const WCHAR* file = node->path;
            for (const WCHAR* c = node->path; *c; ++c)
                if (*c == u'\\' || *c == u'/') file = c + 1;
            WCHAR description[65] = {};
            if (node->header.description[0]) AnsiToWide(node->header.description, 64, description, 65);
            else std::memcpy(description, node->header.descriptionW, sizeof description - sizeof(WCHAR));
            if (description[0])
                Txt_Format(text, 400, u"%s (%s)", {TextFormatArg::Text(file), TextFormatArg::Text(description)});
            else Txt_Format(text, 400, u"%s", {TextFormatArg::Text(file)});
            add(text, node);
        }
    } else {
        const ModelRecord* m = Ui_Model();
        for (DeviceFormEntry* e = DeviceForms(context) ? DeviceForms(context)->first : nullptr; e; e = e->next) {
            if (!e->registered) continue;
            WCHAR name[kFormNameChars + 1], comment[65], location[kOptionNameChars] = {};
            AnsiToWide(e->name, kFormNameChars, name, kFormNameChars + 1);
            AnsiToWide(e->comment, 64, comment, 65);
            for (int i = 0; m && m->OvlForm_LocationTable && m->OvlForm_LocationTable[i].key[0]; ++i)
                if (m->OvlForm_LocationTable[i].id == e->formNumber)
                    std::memcpy(location, m->OvlForm_LocationTable[i].name, sizeof location - sizeof(WCHAR));
            if (comment[0])
                Txt_Format(text, 400, u"%s (%s) %s",
                           {TextFormatArg::Text(name), TextFormatArg::Text(comment), TextFormatArg::Text(location)});
            else Txt_Format(text, 400, u"%s %s", {TextFormatArg::Text(name), TextFormatArg::Text(location)});
            add(text, e);
        }
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

void SelectFormList(HWND page, PageContext* context)
{
    HWND list = GetDlgItem(page, kFormList);
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!list || !s) return;
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    if (s->nFormListPos >= count) {
        s->nFormListPos = count == 0 ? -1 : 0;
        Page_SendNotices(page, context);
        Page_EnableWOControls(page, context);
        Page_Repaint(page, kPreview);
    }
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(s->nFormListPos), 0);
}

BOOL TakeFormSelection(HWND page, PageContext* context)
{
    HWND list = GetDlgItem(page, kFormList);
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!list || !s) return TRUE;
    const LRESULT selection = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (selection < 0) return FALSE;
    s->nFormListPos = static_cast<SHORT>(selection);
    if (HostKind(ModelOverlayKind())) return TRUE;
    const auto data = SendMessageW(list, LB_GETITEMDATA, selection, 0);
    if (data && data != LB_ERR) {
        const auto* entry = reinterpret_cast<const DeviceFormEntry*>(data);
        WCHAR name[kFormNameChars + 1];
        AnsiToWide(entry->name, kFormNameChars, name, kFormNameChars + 1);
        std::memcpy(s->szOvlFname_PS, name, sizeof name);
        s->dwOvlSrcType = static_cast<DWORD>(entry->formNumber);
    } else {
        std::memset(s->szOvlFname_PS, 0, sizeof s->szOvlFname_PS);
        if (const OEMDEV* d = Mdl_GetDefaultOEMDev(context)) s->dwOvlSrcType = d->dwOvlSrcType;
    }
    return TRUE;
}

void FillOverlayModeCombo(HWND page)
{
    if (ModelOverlayKind() == OverlayKind::HostAndDevice) FillRows(page, kOverlayMode);
}

void FillOverlayCombos(HWND page)
{
    FillRows(page, kOverlayPages);
    FillRows(page, kFormLayering);
}

void SelectOverlayControls(HWND page, const OEMDEV& s)
{
    SelectComboById(page, kOverlayPages, s.nOverlay);
    SelectComboById(page, kFormLayering, s.nFormLaying);
    SelectComboById(page, kOverlayMode, s.nOverlay_Switch_op);
    Page_SetCheck(page, kOverlay, s.bOverlay);
    Page_SetCheck(page, kCreateForm, s.bCreateForm);
}

// ---- Device overlay rows and summary ----

void ResetDevOverlayRows(PageContext* context)
{
    DevOverlayRow* rows = DevOverlayRows(context);
    if (!rows) return;
    WCHAR unknown[kDevOverlayTextChars];
    DevOverlayText("DevOvl_Unknown", unknown);
    for (int i = 0; i < kDevOverlayRows; ++i) {
        DevOverlayRow& row = rows[i];
        row = DevOverlayRow{};
        DefaultRowName(i, row.name);
        for (WCHAR* text : {row.paper, row.orientation, row.color, row.date, row.resolution}) CopyText(text, unknown);
    }
}

void FillDevOverlayRows(PageContext* context)
{
    DevOverlayRow* rows = DevOverlayRows(context);
    const auto* list = Ui_WorkAreaField<const DeviceOverlayList*>(context, sc::kWorkAreaOverlayList);
    const DWORD size = Ui_WorkAreaField<DWORD>(context, sc::kWorkAreaOverlayListSize);
    if (!rows || !list || size < sizeof(DeviceOverlayList)) return;
    const int count = list->count < 0 ? 0 : (list->count > kDevOverlayRows ? kDevOverlayRows : list->count);
    for (int i = 0; i < count; ++i) {
        const DeviceOverlayEntry& e = list->entries[i];
        if (e.number < 1 || e.number > kDevOverlayRows || !e.present) continue;
        DevOverlayRow& row = rows[e.number - 1];
        row.present = 1;
        char name[sizeof e.name + 1] = {};
        std::memcpy(name, e.name, sizeof e.name);
        WCHAR wide[sizeof e.name + 1] = {};
        MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, static_cast<int>(sizeof e.name + 1));
        wide[std::min<size_t>(kDevOverlayTextChars - 2, sizeof e.name)] = 0;  // "*" and at most 46 characters
        Txt_Format(row.name, kDevOverlayTextChars, u"*%s", {TextFormatArg::Text(wide)});
        KeywordDisplay(kPapers, e.paper, sizeof e.paper, row.paper);
        KeywordDisplay(kOrientations, e.orientation, sizeof e.orientation, row.orientation);
        KeywordDisplay(kColors, e.color, sizeof e.color, row.color);
        char month[sizeof e.month + 1] = {}, day[sizeof e.day + 1] = {};
        std::memcpy(month, e.month, sizeof e.month);
        std::memcpy(day, e.day, sizeof e.day);
        if (e.year != 0 && month[0] && day[0]) {
            WCHAR m[8] = {}, d[8] = {};
            MultiByteToWideChar(CP_ACP, 0, month, -1, m, 7);
            MultiByteToWideChar(CP_ACP, 0, day, -1, d, 7);
            Txt_Format(row.date, kDevOverlayTextChars, u"%d/%s/%s",
                       {TextFormatArg::Number(e.year), TextFormatArg::Text(m), TextFormatArg::Text(d)});
        } else {
            DevOverlayText("DevOvl_Unknown", row.date);
        }
        KeywordDisplay(kResolutions, e.resolution, sizeof e.resolution, row.resolution);
    }
    WCHAR off[kDevOverlayTextChars];
    DevOverlayText("DevOvl_OFF", off);
    for (int i = 0; i < kDevOverlayRows; ++i) {
        DevOverlayRow& row = rows[i];
        if (row.present) continue;
        DefaultRowName(i, row.name);
        for (WCHAR* text : {row.paper, row.orientation, row.color, row.date, row.resolution}) CopyText(text, off);
    }
}

BOOL FetchDevOverlayList(HWND page, PageContext* context, int* errorShown)
{
    ResetDevOverlayRows(context);
    auto* buffer = Ui_WorkAreaField<BYTE*>(context, sc::kWorkAreaOverlayList);
    const DWORD size = Ui_WorkAreaField<DWORD>(context, sc::kWorkAreaOverlayListSize);
    if (!buffer || size <= kMinOverlayListBuffer) return FALSE;
    Mdl_RefreshDeviceAddress(nullptr, context);
    char address[kDeviceAddressBytes] = {};
    std::memcpy(address, Mdl_GetPageWorkArea(context) + sc::kWorkAreaDeviceAddress, sizeof address - 1);
    DWORD needed = 0;
    if (!DVCX_Request_OverlayList(TRUE, page, Mdl_GetPrinterHandle(context), Mdl_GetOEMDev(context), address,
                                  Auth_IsMiddleServerAuth(context), size, buffer, &needed, Mdl_GetPageWorkArea(context),
                                  errorShown))
        return FALSE;
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaOverlayListReceived, 1);
    FillDevOverlayRows(context);
    return TRUE;
}

void ShowDevOverlaySummary(HWND page, PageContext* context)
{
    HWND summary = GetDlgItem(page, kDevOverlaySummary);
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!summary || !s || ModelOverlayKind() != OverlayKind::HostAndDevice) return;
    WCHAR text[260] = {};
    if (s->nOverlay_Switch_op == kOverlayModeDevicePrint) {
        const DevOverlayRow* rows = DevOverlayRows(context);
        const auto rowName = [&](int number, WCHAR* out) {
            std::memset(out, 0, kDevOverlayTextChars * sizeof(WCHAR));
            if (rows && number >= 1 && number <= kDevOverlayRows) CopyText(out, rows[number - 1].name);
        };
        const DeviceOverlayInfo& info = s->DevOvlInfo;
        WCHAR front[kDevOverlayTextChars], back[kDevOverlayTextChars], frontLabel[kDevOverlayTextChars],
            backLabel[kDevOverlayTextChars];
        if (info.bDevOvlSurfacePrint) rowName(info.DevOvlSurface.nDevOvlNo, front);
        else DevOverlayText("DevOvl_OFF", front);
        if (info.bDevOvlBackPrint)
            rowName(info.bDevOvlSameSurface ? info.DevOvlSurface.nDevOvlNo : info.DevOvlBack.nDevOvlNo, back);
        else DevOverlayText("DevOvl_OFF", back);
        DevOverlayText("DevOvlSurface", frontLabel);
        DevOverlayText("DevOvlBack", backLabel);
        Txt_Format(text, 260, u"%s\r\n  %s\r\n%s\r\n  %s",
                   {TextFormatArg::Text(frontLabel), TextFormatArg::Text(front), TextFormatArg::Text(backLabel),
                    TextFormatArg::Text(back)});
    }
    SetWindowTextW(summary, text);
}

// ---- Leaving, enable state, Default, commands ----

BOOL CheckOverlayOnLeave(HWND page, PageContext* context)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s || ModelOverlayKind() != OverlayKind::HostAndDevice || s->nOverlay_Switch_op != kOverlayModeHostPrint)
        return FALSE;
    const FormList* forms = Forms(context);
    if (forms && forms->first) return FALSE;
    WCHAR caption[kMessageBoxChars], text[kMessageBoxChars];
    Ui_GetMessageStr(kWarningCaption, caption, kMessageBoxChars);
    Ui_GetMessageStr(kNoFormMessage, text, kMessageBoxChars);
    MessageBoxW(page, text, caption, MB_ICONWARNING);
    Ui_SetPageMsgResult(page, context);
    return TRUE;
}

void EnableOverlayControls(HWND page, PageContext* context)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    if (ModelOverlayKind() != OverlayKind::HostAndDevice) {
        Mdl_EnableIfVisible(GetDlgItem(page, kFormList), s->bOverlay);
        return;
    }
    Mdl_EnableIfVisible(GetDlgItem(page, kOverlayMode), UnlessLocked(kOverlayMode));
    const BYTE mode = s->nOverlay_Switch_op;
    HWND list = GetDlgItem(page, kFormList);
    HWND summary = GetDlgItem(page, kDevOverlaySummary);
    if ((mode == kOverlayModeCreate || mode == kOverlayModeHostPrint) && Ui_IsControlSupported(context, kFormList)) {
        Mdl_ShowDlgItem(page, kDevOverlaySummary, FALSE);
        Mdl_ShowDlgItem(page, kFormList, TRUE);
    } else if ((mode == kOverlayModeOff || mode == kOverlayModeDevicePrint) &&
               Ui_IsControlSupported(context, kDevOverlaySummary) && list && summary) {
        RECT rect;
        GetWindowRect(list, &rect);
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
        Mdl_ShowDlgItem(page, kFormList, FALSE);
        Mdl_ShowDlgItem(page, kDevOverlaySummary, TRUE);
        MoveWindow(summary, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    }
    if (mode == kOverlayModeCreate || mode == kOverlayModeDevicePrint) EnableWindow(list, FALSE);
    else Mdl_EnableIfVisible(list, UnlessLocked(kFormList));
    if (mode == kOverlayModeDevicePrint) Mdl_EnableIfVisible(summary, UnlessLocked(kDevOverlaySummary));
    else EnableWindow(summary, FALSE);
    if (mode == kOverlayModeHostPrint || mode == kOverlayModeDevicePrint)
        Mdl_EnableIfVisible(GetDlgItem(page, kDevOverlayInfo), UnlessLocked(kDevOverlayInfo));
    else EnableWindow(GetDlgItem(page, kDevOverlayInfo), FALSE);
}

bool DefaultOverlay(HWND page, PageContext* context, const OEMDEV& d)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    const OverlayKind kind = ModelOverlayKind();
    bool changed = false;
    if (s.nOverlay_Switch_op != d.nOverlay_Switch_op) {
        s.nOverlay_Switch_op = d.nOverlay_Switch_op;
        if (kind == OverlayKind::HostAndDevice) changed = true;
    }
    if (s.bOverlay != d.bOverlay) s.bOverlay = d.bOverlay, changed = true;
    if (((kind == OverlayKind::HostForm && s.bOverlay) ||
         (kind == OverlayKind::HostAndDevice && s.nOverlay_Switch_op == kOverlayModeHostPrint)) &&
        s.nFormListPos != d.nFormListPos)
        s.nFormListPos = d.nFormListPos, changed = true;
    if (kind == OverlayKind::HostAndDevice) {
        SelectComboById(page, kOverlayMode, s.nOverlay_Switch_op);
        SelectFormList(page, context);
    } else if (kind == OverlayKind::HostForm) {
        if (s.nOverlay != d.nOverlay) s.nOverlay = d.nOverlay, changed = true;
        if (s.nFormLaying != d.nFormLaying) s.nFormLaying = d.nFormLaying, changed = true;
        if (s.bCreateForm != d.bCreateForm) s.bCreateForm = d.bCreateForm, changed = true;
        Page_SetCheck(page, kOverlay, s.bOverlay);
        SelectFormList(page, context);
        SelectComboById(page, kOverlayPages, s.nOverlay);
        SelectComboById(page, kFormLayering, s.nFormLaying);
        Page_SetCheck(page, kCreateForm, s.bCreateForm);
    } else {
        if (!SameTextI(s.szOvlFname_PS, d.szOvlFname_PS, kFormNameChars + 1)) {
            std::memset(s.szOvlFname_PS, 0, sizeof s.szOvlFname_PS);
            std::memcpy(s.szOvlFname_PS, d.szOvlFname_PS, kFormNameChars * sizeof(WCHAR));
            changed = true;
        }
        if (s.nOverlay != d.nOverlay) s.nOverlay = d.nOverlay, changed = true;
        Page_SetCheck(page, kOverlay, s.bOverlay);
        SelectFormList(page, context);
        SelectComboById(page, kOverlayPages, s.nOverlay);
    }
    return changed;
}

LRESULT OverlayCommand(HWND page, PageContext* context, DWORD key, bool* handled)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    const WORD code = HIWORD(key);
    const WORD id = LOWORD(key);
    *handled = true;
    if (code == BN_CLICKED) {
        switch (id) {
        case kOverlay: return ChangeOverlay(page, context);
        case kCreateForm: {
            SettingChange change{kCreateForm, {PAGE_OEM_FIELD(bCreateForm)}, {}, {}, {}, {}};
            change.read = [&](HWND p, PageContext*) { return Page_ReadCheck(p, kCreateForm, s->bCreateForm); };
            change.reselect = [&](HWND p, PageContext*) { Page_SetCheck(p, kCreateForm, s->bCreateForm); };
            change.pictureControl = kPreview;
            Page_ChangeSetting(Descriptor(), page, context, change);
            return TRUE;
        }
        case kOverlayInfo:
        case kDevOverlayInfo: return OverlayInformation(page, context);
        default: break;
        }
    }
    if (id == kFormList && code == LBN_SELCHANGE) return ChooseForm(page, context);
    if (code == CBN_SELENDOK) {
        switch (id) {
        case kOverlayPages: return ChangeCombo(page, context, kOverlayPages, s->nOverlay, PAGE_OEM_FIELD(nOverlay));
        case kFormLayering:
            return ChangeCombo(page, context, kFormLayering, s->nFormLaying, PAGE_OEM_FIELD(nFormLaying));
        case kOverlayMode: return ChangeOverlayMode(page, context);
        default: break;
        }
    }
    *handled = false;
    return FALSE;
}

}  // namespace stamp
