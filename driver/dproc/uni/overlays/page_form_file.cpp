// Asking the user for an overlay form file: an existing one to import, or a new one that a job
// records into, in the system's open or save dialog with a "Form Name:" part below it. The dialog
// starts in the folder last used for the printer and remembers the one chosen.
#include <cstring>
#include <string>
#include <utility>

#include "form_file_request.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "win/advapi32.h"
#include "win/commdlg.h"
#include "win/kernel32.h"
#include "win/user32.h"

namespace {

constexpr int kFormTemplate = 108;
constexpr int kNameLabel = 1282, kNameEdit = 1281;
constexpr int kNameChars = 31;
const DWORD kCreateHelpIds[] = {1282, 4180, 1281, 4180, 0, 0};
const DWORD kImportHelpIds[] = {1282, 4170, 1281, 4170, 0, 0};

// The request's fields, copied out of the packed record (its pointers are not 8-byte aligned).
struct RequestView {
    LONG import;
    const WCHAR* vendor;
    const WCHAR* printerName;
    const WCHAR* driverName;
    HWND owner;
};
RequestView Read(const FormFileRequest* request)
{
    RequestView view{};
    const BYTE* bytes = reinterpret_cast<const BYTE*>(request);
    std::memcpy(&view.import, bytes + offsetof(FormFileRequest, import), sizeof view.import);
    std::memcpy(&view.vendor, bytes + offsetof(FormFileRequest, vendor), sizeof view.vendor);
    std::memcpy(&view.printerName, bytes + offsetof(FormFileRequest, printerName), sizeof view.printerName);
    std::memcpy(&view.driverName, bytes + offsetof(FormFileRequest, driverName), sizeof view.driverName);
    std::memcpy(&view.owner, bytes + offsetof(FormFileRequest, owner), sizeof view.owner);
    return view;
}

// The printer's name without leading backslashes: the last part of its key, and its section when
// the form lists are kept in a profile file.
std::u16string Section(const WCHAR* printerName)
{
    const WCHAR* printer = printerName ? printerName : u"";
    while (*printer == u'\\') ++printer;
    return printer;
}

std::u16string KeyPath(const WCHAR* vendor, const WCHAR* printerName, const WCHAR* driverName)
{
    return std::u16string(u"Software\\") + (vendor ? vendor : u"") + u"\\" + (driverName ? driverName : u"") + u"\\" +
           Section(printerName);
}

constexpr char16_t kInitialDirName[] = u"FormInitialDir";
constexpr size_t kInitialDirChars = 258;  // in a profile file

// The drive and folder of a path, with its final backslash.
std::u16string FolderOf(const WCHAR* path)
{
    const std::u16string text(path);
    const size_t slash = text.find_last_of(u"\\/");
    return slash == std::u16string::npos ? std::u16string() : text.substr(0, slash + 1);
}

struct HookData {
    FormFileRequest* request;
    LONG import;
    bool ownerless;  // no owner window: the dialog starts topmost and centred on the screen
};

// A control's rectangle in the client coordinates of `window`.
RECT RectIn(HWND window, HWND control)
{
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The "Form Name" row takes the columns of the dialog's file-type row: the label the place and
// width of the file-type label, the field those of the file-type list. Each keeps its height and
// its place in the row.
void LineUpFormName(HWND hook)
{
    HWND dialog = GetParent(hook);
    HWND typeLabel = GetDlgItem(dialog, stc2), typeList = GetDlgItem(dialog, cmb1);
    HWND label = GetDlgItem(hook, kNameLabel), edit = GetDlgItem(hook, kNameEdit);
    if (!typeLabel || !typeList || !label || !edit) return;
    for (const auto& [control, model] : {std::pair{label, typeLabel}, std::pair{edit, typeList}}) {
        const RECT column = RectIn(hook, model), own = RectIn(hook, control);
        SetWindowPos(control, nullptr, column.left, own.top, column.right - column.left, own.bottom - own.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// An ownerless dialog stays above the other windows while it builds and sits in the middle of
// the screen's work area.
void CentreOnTop(HWND dialog)
{
    RECT area{}, window{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) return;
    GetWindowRect(dialog, &window);
    const LONG width = window.right - window.left, height = window.bottom - window.top;
    SetWindowPos(dialog, HWND_TOPMOST, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace

void Ovl_ReadFormInitialDir(LPCWSTR vendor, LPCWSTR printerName, LPCWSTR driverName, WCHAR out[260])
{
    if (!out) return;
    std::memset(out, 0, 260 * sizeof(WCHAR));
    WCHAR file[260] = {};
    HKEY key = nullptr;
    if (Ovl_GetFormListFile(file)) {
        GetPrivateProfileStringW(Section(printerName).c_str(), kInitialDirName, u"", out, kInitialDirChars + 1, file);
        out[kInitialDirChars] = 0;
    } else if (RegOpenKeyExW(HKEY_CURRENT_USER, KeyPath(vendor, printerName, driverName).c_str(), 0, KEY_READ, &key) ==
               ERROR_SUCCESS) {
        DWORD type = 0, size = 518;
        if (RegQueryValueExW(key, kInitialDirName, nullptr, &type, reinterpret_cast<BYTE*>(out), &size) !=
                ERROR_SUCCESS ||
            type != REG_SZ)
            std::memset(out, 0, 260 * sizeof(WCHAR));
        out[259] = 0;
        RegCloseKey(key);
    }
    if (out[0]) return;
    WCHAR windows[MAX_PATH] = {};
    if (GetWindowsDirectoryW(windows, MAX_PATH) >= 3) std::memcpy(out, windows, 3 * sizeof(WCHAR));
}

void Ovl_WriteFormInitialDir(LPCWSTR vendor, LPCWSTR printerName, LPCWSTR driverName, LPCWSTR folder)
{
    if (!folder) return;
    WCHAR file[260] = {};
    if (Ovl_GetFormListFile(file)) {
        size_t length = 0;
        while (length < kInitialDirChars && folder[length]) ++length;
        const std::u16string text(folder, length);
        WritePrivateProfileStringW(Section(printerName).c_str(), kInitialDirName, text.c_str(), file);
        return;
    }
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, KeyPath(vendor, printerName, driverName).c_str(), 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    size_t length = 0;
    while (length < 259 && folder[length]) ++length;
    std::u16string text(folder, length);
    RegSetValueExW(key, kInitialDirName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
}

UINT_PTR CALLBACK Ovl_FormFileHookProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* data = reinterpret_cast<HookData*>(GetWindowLongPtrW(hook, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lParam);
        data = ofn ? reinterpret_cast<HookData*>(ofn->lCustData) : nullptr;
        SetWindowLongPtrW(hook, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
        Ui_ShowDialogTexts(hook, "Dlg_CreateOvlForm");
        SendDlgItemMessageW(hook, kNameEdit, EM_LIMITTEXT, kNameChars, 0);
        LineUpFormName(hook);
        if (data && data->import) {
            EnableWindow(GetDlgItem(hook, kNameLabel), FALSE);
            EnableWindow(GetDlgItem(hook, kNameEdit), FALSE);
        }
        if (data && data->ownerless) CentreOnTop(GetParent(hook));
        return TRUE;
    }
    case WM_SHOWWINDOW:
        // Shown at last: an ownerless dialog goes back among the other windows, in front.
        if (data && data->ownerless && wParam) {
            HWND dialog = GetParent(hook);
            SetWindowPos(dialog, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            ShowWindow(dialog, SW_SHOW);
            SetForegroundWindow(dialog);
        }
        return FALSE;
    case WM_NOTIFY: {
        const auto* notice = reinterpret_cast<const OFNOTIFYW*>(lParam);
        if (!notice || !data) return FALSE;
        if (notice->hdr.code == CDN_SELCHANGE && data->import) {
            WCHAR path[MAX_PATH] = {};
            SendMessageW(GetParent(hook), CDM_GETFILEPATH, MAX_PATH, reinterpret_cast<LPARAM>(path));
            OverlayFormHeader header{};
            if (Ovl_ReadFormHeader(path, &header)) {
                WCHAR name[65] = {};
                if (header.description[0]) MultiByteToWideChar(CP_ACP, 0, header.description, -1, name, 64);
                else std::memcpy(name, header.descriptionW, 64 * sizeof(WCHAR));
                name[64] = 0;
                SetDlgItemTextW(hook, kNameEdit, name);
            }
        } else if (notice->hdr.code == CDN_FILEOK && !data->import) {
            WCHAR name[64] = {};
            GetDlgItemTextW(hook, kNameEdit, name, 64);
            std::memcpy(reinterpret_cast<BYTE*>(data->request) + offsetof(FormFileRequest, formName), name,
                        sizeof name);
        }
        return FALSE;
    }
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP,
                         reinterpret_cast<ULONG_PTR>(data && data->import ? kImportHelpIds : kCreateHelpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU,
                     reinterpret_cast<ULONG_PTR>(data && data->import ? kImportHelpIds : kCreateHelpIds));
        return TRUE;
    default: return FALSE;
    }
}

BOOL GetFormFileName(FormFileRequest* request)
{
    Ui_EnsureAttachComplete();
    if (!request) return FALSE;
    const RequestView view = Read(request);
    WCHAR filter[260] = {};
    const char16_t source[] = u"Form file(*.ZLF)|*.ZLF||";
    for (size_t i = 0; i < std::size(source) && i < 259; ++i) filter[i] = source[i] == u'|' ? u'\0' : source[i];
    WCHAR path[260] = {};
    std::memcpy(path, reinterpret_cast<BYTE*>(request) + offsetof(FormFileRequest, path), sizeof path);
    path[259] = 0;
    WCHAR folder[260] = {};
    if (path[0]) {
        const std::u16string f = FolderOf(path);
        std::memcpy(folder, f.c_str(), std::min<size_t>(f.size(), 259) * sizeof(WCHAR));
    } else {
        Ovl_ReadFormInitialDir(view.vendor, view.printerName, view.driverName, folder);
    }
    HookData data{request, view.import, view.owner == nullptr};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = view.owner;
    ofn.hInstance = Ui_DialogLibrary();
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = 260;
    ofn.lpstrInitialDir = folder[0] ? folder : nullptr;
    ofn.lpstrTitle = view.import ? Ui_TextSettings().importFormTitle : Ui_TextSettings().createFormTitle;
    ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_HIDEREADONLY |
                (view.import ? OFN_PATHMUSTEXIST : OFN_OVERWRITEPROMPT);
    ofn.lpstrDefExt = u"ZLF";
    ofn.lCustData = reinterpret_cast<LPARAM>(&data);
    ofn.lpfnHook = Ovl_FormFileHookProc;
    ofn.lpTemplateName = MAKEINTRESOURCEW(kFormTemplate);
    const BOOL chosen = view.import ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
    std::memcpy(reinterpret_cast<BYTE*>(request) + offsetof(FormFileRequest, path), path, sizeof path);
    if (!chosen) return FALSE;
    Ovl_WriteFormInitialDir(view.vendor, view.printerName, view.driverName, FolderOf(path).c_str());
    return TRUE;
}
