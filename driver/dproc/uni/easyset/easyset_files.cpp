// Easy Set files through the open and save dialogs: the child template 169 below the file
// dialog asks for the set's name and comment; an import is checked (the file's header, the name,
// the model, the system and the version) before the dialog lets it go.
#include <cstring>
#include <string>

#include "dialog_helpers.h"
#include "easyset/easyset_edit.h"
#include "devmode/devmode_ops.h"
#include "printer_facts.h"
#include "proc/proc_messages.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "text_format.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_edit_rules.h"
#include "win/kernel32.h"
#include "win/wstr.h"
#include "xpd/xpd_version.h"

namespace {

// The limits leave room for the terminator: 30 characters go into the 32-character name buffers
// used below, and 255 into the 256-character comment buffers.
constexpr int kNameLabel = 1900, kName = 1901, kCommentLabel = 1905, kComment = 1906;
constexpr int kNameChars = 30, kCommentChars = 255;
constexpr int kFileTypeLabel = 1089, kFileTypeCombo = 1136;
// "MessageStr" 245: the line of a settings file and the setting on it that the printer does not take.
constexpr int kRefusedValueMessage = 245;
// Pairs of control id and help id, ended by a pair of zeros. A label shares the topic of its
// field. The hook procedure chooses between this table and the next one by the read-only style of
// the name field.
const DWORD kImportHelpIds[] = {kNameLabel, 9930, kName, 9930, kCommentLabel, 9935, kComment, 9935, 0, 0};
const DWORD kExportHelpIds[] = {kNameLabel, 9940, kName, 9940, kCommentLabel, 9945, kComment, 9945, 0, 0};
constexpr char16_t kThisSystem[] = u"Windows NT x64";

// Null until Init has stored the pointer at WM_INITDIALOG, so messages that reach the hook earlier
// must be able to do without it.
const OPENFILENAMEW* OfnOf(HWND hook)
{
    return reinterpret_cast<const OPENFILENAMEW*>(GetWindowLongPtrW(hook, DWLP_USER));
}
// The request travels in lCustData, where Es_RunFileDialog puts it. It stays the caller's, and the
// dialog is modal, so the pointer holds as long as the hook runs.
EasySetFileRequest* RequestOf(const OPENFILENAMEW* ofn)
{
    return ofn ? reinterpret_cast<EasySetFileRequest*>(ofn->lCustData) : nullptr;
}

// Every kind other than 1 counts as an export here. The name returned serves twice: as the name of
// the text table and, in Es_RunFileDialog, as the key of the title row inside it.
const char* EntryOf(int kind) { return kind == 1 ? "Dlg_ImportEasySet" : "Dlg_ExportEasySet"; }

// The text of a row of the entry's table; empty when the entry or row is missing.
std::u16string RowText(const char* entry, const char* key)
{
    const DlgDispStringRow* table = Ui_DlgTextTable(entry);
    // A missing table and a missing key both come back as -1, so the one test below covers both.
    const int row = Es_FindTextRow(table, key);
    return row < 0 ? std::u16string() : std::u16string(wstr::View(table[row].text));
}

// The rectangle of a window in the client coordinates of `parent`, which are the ones SetWindowPos
// expects for a child window.
RECT ChildRect(HWND window, HWND parent)
{
    RECT r{};
    GetWindowRect(window, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ScreenToClient(parent, &corners[0]);
    ScreenToClient(parent, &corners[1]);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// Moves a control sideways only: its top and height stay as the template has them. A width of 0
// keeps the present width, which is how the labels are moved, while the fields are given the width
// of the combo. A control that does not exist is passed over.
void Place(HWND hook, int id, LONG left, LONG width)
{
    HWND control = GetDlgItem(hook, id);
    if (!control) return;
    const RECT r = ChildRect(control, hook);
    SetWindowPos(control, nullptr, left, r.top, width > 0 ? width : r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Init(HWND hook, const OPENFILENAMEW* ofn)
{
    // Stored before the request is looked at, because OfnOf reads it for all later messages.
    SetWindowLongPtrW(hook, DWLP_USER, reinterpret_cast<LONG_PTR>(ofn));
    const EasySetFileRequest* request = RequestOf(ofn);
    if (!request) return;
    Ui_ShowDialogTexts(hook, EntryOf(request->kind));
    // The fields line up with the file dialog's own type label and combo.
    HWND fileDialog = GetParent(hook);
    // Both controls belong to the file dialog, the parent of the hook window. If either is
    // missing, the fields stay where the template puts them.
    HWND label = GetDlgItem(fileDialog, kFileTypeLabel), combo = GetDlgItem(fileDialog, kFileTypeCombo);
    if (label && combo) {
        RECT labelRect{}, comboRect{};
        GetWindowRect(label, &labelRect);
        GetWindowRect(combo, &comboRect);
        POINT labelAt{labelRect.left, labelRect.top}, comboAt{comboRect.left, comboRect.top};
        // The two positions are screen coordinates and have to be turned into the hook window's
        // own before Place can use them. The combo's width is a difference of two screen values
        // and needs no conversion.
        ScreenToClient(hook, &labelAt);
        ScreenToClient(hook, &comboAt);
        Place(hook, kNameLabel, labelAt.x, 0);
        Place(hook, kCommentLabel, labelAt.x, 0);
        Place(hook, kName, comboAt.x, comboRect.right - comboRect.left);
        Place(hook, kComment, comboAt.x, comboRect.right - comboRect.left);
    }
    // An export only shows the name and comment the set already has. The read-only style set here
    // is also what the help messages go by later to tell an export from an import.
    if (request->kind == 0) {
        SendDlgItemMessageW(hook, kName, EM_SETREADONLY, TRUE, 0);
        SendDlgItemMessageW(hook, kComment, EM_SETREADONLY, TRUE, 0);
        SetDlgItemTextW(hook, kName, request->name);
        SetDlgItemTextW(hook, kComment, request->comment);
    }
    Ui_LimitEditText(hook, nullptr, kName, kNameChars);
    Ui_LimitEditText(hook, nullptr, kComment, kCommentChars);
}

// Offers the name and comment of the file just picked. When the selection is a folder or its
// header cannot be read, both fields are emptied, so that the texts of a file picked earlier do
// not stay behind for the next OK.
void OnSelChange(HWND hook, const OPENFILENAMEW* ofn)
{
    WCHAR path[260] = {};
    EasySetHeader header{};
    if (Es_GetSelectedFilePath(hook, ofn, path) && Es_ReadFileHeader(path, &header)) {
        WCHAR name[32] = {}, comment[256] = {};
        wstr::Copy(name, 32, wstr::View(header.name));
        wstr::Copy(comment, 256, wstr::View(header.comment));
        SetDlgItemTextW(hook, kName, name);
        SetDlgItemTextW(hook, kComment, comment);
    } else {
        SetDlgItemTextW(hook, kName, u"");
        SetDlgItemTextW(hook, kComment, u"");
    }
}

// A warning of the file dialog: "MessageStr" `slot`, filled with the two texts where it has
// places for them, under the dialog's title.
int Warn(HWND hook, int slot, const WCHAR* text1, const WCHAR* text2, UINT type)
{
    // The result buffer is twice as long as the format, since the inserted texts lengthen it. A
    // null text is inserted as an empty one. The title is taken from the file dialog, the parent
    // of the hook window, and the button pressed is returned for callers that ask a question.
    WCHAR format[kMessageBoxChars] = {}, text[kMessageBoxChars * 2] = {}, title[260] = {};
    Ui_GetMessageStr(slot, format, kMessageBoxChars);
    Txt_Format(text, std::size(text), format,
               {TextFormatArg::Text(text1 ? text1 : u""), TextFormatArg::Text(text2 ? text2 : u"")});
    GetWindowTextW(GetParent(hook), title, 260);
    return MessageBoxW(hook, text, title, type);
}

// The file's model must equal the driver's name. For a mono driver whose name ends in " Mono",
// that ending is dropped and the model only has to begin with the rest: for "ABC Mono" the base is
// "ABC", so "ABC", "ABC Mono" and "ABC Color" all match.
bool ModelMatches(const EasySetHeader& header, HANDLE printer)
{
    const std::u16string driver(wstr::View(Ui_GetDriverNameOfPrinter(printer)));
    const std::u16string model(wstr::View(header.model));
    WCHAR printerName[MAX_PATH] = {};
    Mdl_GetPrinterName(printer, printerName, MAX_PATH);
    constexpr std::u16string_view kMono = u" Mono";
    // The length has to be tested before the ending is cut out: with a name shorter than " Mono"
    // the unsigned subtraction would wrap and substr would throw.
    if (Mdl_IsMonoDriver(printer, printerName) && driver.size() >= kMono.size() &&
        std::u16string_view(driver).substr(driver.size() - kMono.size()) == kMono) {
        const std::u16string base = driver.substr(0, driver.size() - kMono.size());
        return model.compare(0, base.size(), base) == 0;
    }
    return model == driver;
}

// CDN_FILEOK of an import: 0 accepts the file, 1 keeps the dialog open.
LRESULT OnFileOk(HWND hook, const OPENFILENAMEW* ofn)
{
    EasySetFileRequest* request = RequestOf(ofn);
    if (!request || request->kind != 1) return 0;
    WCHAR name[32] = {}, comment[256] = {};
    GetDlgItemTextW(hook, kName, name, 32);
    GetDlgItemTextW(hook, kComment, comment, 256);
    // The request gets the name and comment before any check, so a refused OK leaves them changed
    // there too. They count only once the dialog has returned successfully.
    wstr::Copy(request->name, 32, wstr::View(name));
    wstr::Copy(request->comment, 256, wstr::View(comment));
    WCHAR path[260] = {};
    // The path the dialog itself reports comes first; the selection is asked for only when that is
    // empty. The result of that call is not needed, as the path and its header are tested next.
    if (ofn->lpstrFile && ofn->lpstrFile[0]) wstr::Copy(path, 260, wstr::View(ofn->lpstrFile));
    else Es_GetSelectedFilePath(hook, ofn, path);
    EasySetHeader header{};
    // The header has to be read before the name is tested, because an empty name field is filled
    // from it.
    if (!path[0] || !Es_ReadFileHeader(path, &header)) {
        Warn(hook, 89, nullptr, nullptr, MB_OK | MB_ICONWARNING);
        return 1;
    }
    if (!name[0]) {
        Warn(hook, 30, nullptr, nullptr, MB_OK | MB_ICONWARNING);
        // A file given by its path, not picked from the list, left the fields empty: the name and
        // comment it holds are offered in them for the next OK, as picking the file offers them.
        if (header.name[0]) {
            wstr::Copy(name, 32, wstr::View(header.name));
            SetDlgItemTextW(hook, kName, name);
            // A comment the user has already typed is kept; only an empty one is filled from the
            // file.
            if (!comment[0]) {
                wstr::Copy(comment, 256, wstr::View(header.comment));
                SetDlgItemTextW(hook, kComment, comment);
            }
        }
        return 1;
    }
    // The name tested is the one in the field, which the user may have changed, and not the one in
    // the header. Changing the field is therefore the way past this refusal.
    if (Es_EditDlgHasPrivateSet(request->editDialog, name)) {
        Warn(hook, 31, nullptr, nullptr, MB_OK | MB_ICONWARNING);
        return 1;
    }
    WCHAR language[8] = {};
    wstr::Copy(language, 8, wstr::View(header.language));
    // The version number must be the 1 that FillHeader writes. The language code is compared
    // without regard to case, and a mismatch gets the same message as an unreadable file.
    if (header.versionnum != 1 || !wstr::EqualI(wstr::View(language), wstr::View(Ui_GetLanguageCode()))) {
        Warn(hook, 89, nullptr, nullptr, MB_OK | MB_ICONWARNING);
        return 1;
    }
    // The message receives both names, the file's model and this driver's, so that the user can
    // see which printer the set was made for.
    if (!ModelMatches(header, request->printer)) {
        WCHAR model[32] = {};
        wstr::Copy(model, 32, wstr::View(header.model));
        const std::u16string driver(wstr::View(Ui_GetDriverNameOfPrinter(request->printer)));
        Warn(hook, 256, model, driver.c_str(), MB_OK | MB_ICONWARNING);
        return 1;
    }
    WCHAR system[32] = {};
    wstr::Copy(system, 32, wstr::View(header.system));
    if (std::u16string_view(system) != kThisSystem) {
        Warn(hook, 87, system, kThisSystem, MB_OK | MB_ICONWARNING);
        return 1;
    }
    // A file of another driver version than this one (the version data's, as the headers this
    // driver writes carry it) is taken only when the user says so.
    WCHAR version[16] = {};
    wstr::Copy(version, 16, wstr::View(header.version));
    const WCHAR* thisVersion = Mdl_VersionTexts()->driver;
    // The question is asked only when the versions differ, as the second operand runs only then.
    // No is the preselected button, and every answer other than IDYES keeps the dialog open.
    if (std::u16string_view(version) != wstr::View(thisVersion) &&
        Warn(hook, 88, version, thisVersion, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return 1;
    // A set takes only what the printer takes: the first value it does not is named with its line.
    if (OemSectionRefusal refused; !Es_CheckFileSettings(path, Ui_Model(), &refused) && !refused.key.empty()) {
        const std::u16string line = wstr::FromAscii(std::to_string(refused.line));
        const std::u16string setting = refused.key + u"=" + refused.value + Es_RefusalPartner(refused);
        Warn(hook, kRefusedValueMessage, line.c_str(), setting.c_str(), MB_OK | MB_ICONWARNING);
        return 1;
    }
    // Started by Es_RunFileDialog, ofn->lpstrFile is this same buffer. The copy matters when the
    // path came from Es_GetSelectedFilePath, possibly with the default extension added.
    wstr::Copy(request->path, 260, wstr::View(path));
    return 0;
}

}  // namespace

// The table ends at the first row with an empty key. Keys are compared with regard to case, the
// first match wins, and -1 stands for a null argument as well as for a key that is not there.
int Es_FindTextRow(const DlgDispStringRow* table, const char* key)
{
    if (!table || !key) return -1;
    for (int row = 0; table[row].key[0]; ++row)
        if (std::strcmp(table[row].key, key) == 0) return row;
    return -1;
}

// Null, an empty path, a folder and a failed query all give FALSE.
BOOL Es_IsExistingFile(LPCWSTR path)
{
    if (!path || !path[0]) return FALSE;
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) ? TRUE : FALSE;
}

// Tries the path as the dialog gives it, then with the default extension added: "set1" becomes
// "set1.XSF". On FALSE the buffer may still hold the path that was tried, so a caller that needs
// an existing file must go by the result.
BOOL Es_GetSelectedFilePath(HWND hook, const OPENFILENAMEW* ofn, WCHAR path[260])
{
    if (!path) return FALSE;
    std::memset(path, 0, 260 * sizeof(WCHAR));
    // CDM_GETFILEPATH is answered by the file dialog, not by the hook's child window, and a result
    // below zero means an error.
    if (SendMessageW(GetParent(hook), CDM_GETFILEPATH, 260, reinterpret_cast<LPARAM>(path)) <= 0 || !path[0])
        return FALSE;
    path[259] = 0;
    if (Es_IsExistingFile(path)) return TRUE;
    if (!ofn || !ofn->lpstrDefExt || !ofn->lpstrDefExt[0]) return FALSE;
    const std::u16string extended =
        std::u16string(wstr::View(path)) + u"." + std::u16string(wstr::View(ofn->lpstrDefExt));
    // 259 characters and the terminator fill the buffer. A longer path is given up, since a
    // shortened one would name a different file.
    if (extended.size() > 259) return FALSE;
    wstr::Copy(path, 260, extended);
    return Es_IsExistingFile(path);
}

UINT_PTR CALLBACK Es_FileDlgHookProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: Init(hook, reinterpret_cast<const OPENFILENAMEW*>(lParam)); return TRUE;
    case WM_SHOWWINDOW:
        // A dialog without an owner is placed above the other windows that are not topmost and
        // then made active; its position and size stay as they are.
        if (wParam && !GetWindow(GetParent(hook), GW_OWNER)) {
            SetWindowPos(GetParent(hook), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            SetActiveWindow(GetParent(hook));
        }
        return FALSE;
    case WM_COMMAND:
        // EN_UPDATE arrives before the field is redrawn, so the text is checked before the change
        // shows. The limits are those Init has set.
        if (HIWORD(wParam) == EN_UPDATE && (LOWORD(wParam) == kName || LOWORD(wParam) == kComment))
            Ui_CheckEditOnChange(hook, nullptr, LOWORD(wParam), nullptr, nullptr, nullptr,
                                 LOWORD(wParam) == kName ? kNameChars : kCommentChars);
        return FALSE;
    case WM_HELP:
    case WM_CONTEXTMENU: {
        const bool exporting = (GetWindowLongW(GetDlgItem(hook, kName), GWL_STYLE) & ES_READONLY) != 0;
        const DWORD* ids = exporting ? kExportHelpIds : kImportHelpIds;
        if (message == WM_HELP) {
            if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
                Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(ids));
        } else {
            Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(ids));
        }
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* notice = reinterpret_cast<const OFNOTIFYW*>(lParam);
        const OPENFILENAMEW* ofn = OfnOf(hook);
        const EasySetFileRequest* request = RequestOf(ofn);
        // Exports leave here: OnSelChange would otherwise replace the name and comment of the set
        // being saved with those of whichever file is clicked.
        if (!notice || !request || request->kind != 1) return FALSE;
        if (notice->hdr.code == CDN_SELCHANGE) {
            OnSelChange(hook, ofn);
            return TRUE;
        }
        if (notice->hdr.code == CDN_FILEOK) {
            // The return value of a dialog procedure says only that the message was handled. The
            // verdict on the file has to go through DWLP_MSGRESULT, where 1 keeps the dialog open.
            SetWindowLongPtrW(hook, DWLP_MSGRESULT, OnFileOk(hook, ofn));
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

// Runs the modal dialog, an open dialog for kind 1 and a save dialog otherwise. request->path
// serves both ways: what it holds on entry is the file name proposed, and the chosen path is left
// in it. FALSE means a null request, a cancelled dialog or one that failed.
BOOL Es_RunFileDialog(EasySetFileRequest* request)
{
    if (!request) return FALSE;
    const char* entry = EntryOf(request->kind);
    // The filter row with each "|" made a string end, within its first 260 characters.
    WCHAR filter[262] = {};
    const std::u16string source =
        RowText(entry, request->kind == 1 ? "ImportEasyFile_Filter" : "ExportEasyFile_Filter");
    // At most 260 of the 262 zeroed characters are filled, so the two zeros that must end a filter
    // list remain even after a row that is too long. "Sets|*.XSF" becomes the strings "Sets" and
    // "*.XSF".
    for (size_t i = 0; i < source.size() && i < 260; ++i) filter[i] = source[i] == u'|' ? u'\0' : source[i];
    WCHAR title[48] = {};
    wstr::Copy(title, 48, RowText(entry, entry));
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = request->owner;
    ofn.hInstance = Ui_DialogLibrary();
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = request->path;
    ofn.nMaxFile = 260;
    // With a null title the system shows its own for opening or saving, which is better than an
    // empty caption.
    ofn.lpstrTitle = title[0] ? title : nullptr;
    ofn.lpstrDefExt = u"XSF";
    ofn.lpTemplateName = MAKEINTRESOURCEW(kEasySetFileTemplate);
    ofn.lpfnHook = Es_FileDlgHookProc;
    ofn.lCustData = reinterpret_cast<LPARAM>(request);
    // The template and hook flags make the dialog read lpTemplateName, hInstance and lpfnHook;
    // without them those fields are ignored. An import asks only for an existing folder here,
    // since OnFileOk reads the file itself, while an export asks before it replaces a file.
    ofn.Flags = OFN_EXPLORER | OFN_EXTENSIONDIFFERENT | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_HIDEREADONLY |
                (request->kind == 1 ? OFN_PATHMUSTEXIST : OFN_OVERWRITEPROMPT);
    return request->kind == 1 ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
}
