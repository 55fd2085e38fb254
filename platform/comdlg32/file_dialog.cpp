// The open and save dialogs: a plain chooser built by the dialog manager (the folder shown, a
// list of its entries, the file name, the file types, OK and Cancel) with the caller's child
// template and hook beneath it. The hook hears WM_INITDIALOG and the CDN_* notices in the order
// Windows sends them and may keep the dialog open at CDN_FILEOK; it asks the dialog with CDM_*.
#include <algorithm>
#include <string>
#include <vector>

#include "user32/dialog.h"
#include "user32/dialog_template.h"
#include "win/commdlg.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace {

using platform::ui::DialogItemRecord;
using platform::ui::DialogTemplateRecord;

// Runs one modal file dialog per call. RunFileDialog checks the caller's record, puts a
// DialogState on its stack, creates the window and loops until the dialog ends; FileDialogProc
// finds that state again through DWLP_USER. Listing, typing and selecting work on the state's
// folder and entries, while Accept writes the chosen path into the caller's record and ends the
// dialog. Failures are left in this per-thread code before the dialog ends or the call returns, so
// a FALSE answer with code 0 means the user cancelled.
thread_local DWORD tExtendedError = 0;

struct FileType {
    std::u16string description;
    std::vector<std::u16string> patterns;  // "*.xsf", "*.*"
};

struct Entry {
    std::u16string name;
    bool folder = false;
};

// Lives in RunFileDialog's stack frame, so pointers to it hold as long as the modal loop runs.
// `ofn` is the caller's own record, not a copy: changes to its filter index or flags are seen by
// the caller even after a cancel.
struct DialogState {
    OPENFILENAMEW* ofn = nullptr;
    bool save = false;
    // The child dialog window, not the hook function. It stays null until MakeChild has created
    // it, and Notify sends nothing while it is null.
    HWND hook = nullptr;
    std::u16string folder;  // "C:\" or "C:\Forms", without a trailing separator below a root
    std::vector<FileType> types;
    // Runs parallel to the list box: entry i is line i, so a selected index can be looked up here
    // directly.
    std::vector<Entry> entries;
    std::u16string defaultExtension;
};

// The ordinals by which a dialog template names the predefined window classes.
constexpr WORD kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kComboBox = 0x85;
// In dialog units, as are the item positions below. The list starts at 7 and is 266 wide, so it
// ends at 273 and leaves the same margin of 7 on the right.
constexpr short kStandardWidth = 280, kStandardHeight = 152;

DialogItemRecord Item(WORD classOrdinal, int id, const char16_t* text, DWORD style, short x, short y, short cx,
                      short cy)
{
    DialogItemRecord item;
    item.style = WS_CHILD | WS_VISIBLE | style;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.id = static_cast<DWORD>(id);
    item.windowClass.isOrdinal = true;
    item.windowClass.ordinal = classOrdinal;
    item.title.text = text;
    return item;
}

DialogTemplateRecord StandardTemplate(const OPENFILENAMEW& ofn, bool save)
{
    DialogTemplateRecord record;
    record.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    record.cx = kStandardWidth;
    record.cy = kStandardHeight;
    // A null title gives the default one; an empty title from the caller is kept as it is.
    record.title = ofn.lpstrTitle ? std::u16string(wstr::View(ofn.lpstrTitle)) : save ? u"Save As" : u"Open";
    record.hasFont = true;
    record.pointSize = 8;
    record.weight = 400;
    record.face = u"MS Shell Dlg";
    // The order is the tab order, and a label must come directly before its control so that its
    // mnemonic moves the focus there (Alt+N to the name box). The list box must not get LBS_SORT:
    // sorting would break the match between its lines and DialogState::entries.
    record.items = {
        Item(kStatic, stc1, u"", SS_LEFT | SS_NOPREFIX, 7, 7, 266, 10),
        Item(kListBox, lst1, u"", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 20, 266,
             88),
        Item(kStatic, stc3, u"File &name:", SS_LEFT, 7, 116, 50, 10),
        Item(kEdit, edt1, u"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60, 114, 150, 13),
        Item(kStatic, stc2, u"Files of &type:", SS_LEFT, 7, 134, 50, 10),
        Item(kComboBox, cmb1, u"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 132, 150, 80),
        Item(kButton, IDOK, save ? u"&Save" : u"&Open", BS_DEFPUSHBUTTON | WS_TABSTOP, 218, 114, 55, 14),
        Item(kButton, IDCANCEL, u"Cancel", WS_TABSTOP, 218, 132, 55, 14),
    };
    return record;
}

// "Forms (*.zlf)\0*.zlf\0All\0*.*\0\0": description and patterns in pairs.
std::vector<FileType> ReadFilter(LPCWSTR filter)
{
    std::vector<FileType> types;
    if (!filter) return types;
    const WCHAR* p = filter;
    while (*p) {
        FileType type;
        type.description = wstr::View(p);
        p += type.description.size() + 1;
        const std::u16string_view patterns = wstr::View(p);
        p += patterns.size() + (*p || patterns.empty() ? 1 : 0);
        size_t start = 0;
        // Splits at semicolons. For "*.a; *.b" the first round takes 0 to 3, the second starts at
        // 4, finds no semicolon, takes " *.b" and trims it to "*.b"; start then becomes 9, past
        // the size of 8, and the loop ends. Empty pieces, as in "*.a;;*.b", are dropped.
        while (start <= patterns.size()) {
            size_t end = patterns.find(u';', start);
            if (end == std::u16string_view::npos) end = patterns.size();
            std::u16string_view one = patterns.substr(start, end - start);
            while (!one.empty() && one.front() == u' ') one.remove_prefix(1);
            while (!one.empty() && one.back() == u' ') one.remove_suffix(1);
            if (!one.empty()) type.patterns.emplace_back(one);
            start = end + 1;
        }
        types.push_back(std::move(type));
        // A description without patterns ends the list, but its type is kept; with no patterns it
        // shows all files.
        if (patterns.empty()) break;
    }
    return types;
}

// Folds the letters a to z alone; accented and other letters compare exactly.
char16_t Fold(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// "*" any run, "?" one character; letters compare ignoring case.
bool Matches(std::u16string_view pattern, std::u16string_view name)
{
    size_t p = 0, n = 0, star = std::u16string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || Fold(pattern[p]) == Fold(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            mark = n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    // "*.*" also takes names without a dot, as Windows lists them.
    return p == pattern.size() || pattern.substr(p) == u".*";
}

// A drive prefix or a leading separator is enough, so "C:a.zlf" and "\\server\share" are both
// taken as they stand and not joined to the folder shown.
bool IsAbsolute(std::u16string_view path)
{
    return (path.size() >= 2 && path[1] == u':') || (!path.empty() && (path[0] == u'\\' || path[0] == u'/'));
}

bool EndsWithSeparator(std::u16string_view path)
{
    return !path.empty() && (path.back() == u'\\' || path.back() == u'/');
}

// Avoids a doubled separator at a root: "C:\" and "a.zlf" give "C:\a.zlf", "C:\Forms" and "a.zlf"
// give "C:\Forms\a.zlf".
std::u16string Join(const std::u16string& folder, std::u16string_view name)
{
    if (EndsWithSeparator(folder)) return folder + std::u16string(name);
    return folder + u"\\" + std::u16string(name);
}

// False for a path that does not exist, as is IsFile, so a false answer from one does not imply a
// true one from the other.
bool IsFolder(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder part of a path ("C:\Forms\a.zlf" -> "C:\Forms"; "C:\a.zlf" -> "C:\").
std::u16string FolderOf(std::u16string_view path)
{
    const size_t slash = path.find_last_of(u"\\/");
    if (slash == std::u16string_view::npos) return std::u16string();
    std::u16string folder(path.substr(0, slash));
    // A bare "C:" would mean the current directory of that drive, so the root gets its separator
    // back.
    if (folder.size() == 2 && folder[1] == u':') folder += u'\\';
    return folder;
}

// Null until WM_INITDIALOG has stored the pointer; FileDialogProc leaves messages that arrive
// earlier unhandled.
DialogState* StateOf(HWND dialog) { return reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// Sends synchronously and returns the hook's answer. Without a child dialog the answer is 0, which
// Accept reads as consent.
LRESULT Notify(HWND dialog, DialogState& state, UINT code)
{
    if (!state.hook) return 0;
    OFNOTIFYW notice{};
    notice.hdr.hwndFrom = dialog;
    notice.hdr.idFrom = 0;
    notice.hdr.code = code;
    notice.lpOFN = state.ofn;
    return SendMessageW(state.hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
}

std::u16string TextOf(HWND dialog, int id)
{
    // Room for 519 characters and the terminator; longer text is cut.
    WCHAR text[MAX_PATH * 2] = {};
    GetDlgItemTextW(dialog, id, text, static_cast<int>(std::size(text)));
    return text;
}

const FileType* CurrentType(const DialogState& state)
{
    // The filter index counts from 1. Zero or a number past the end falls back to the first type,
    // so with two types both 0 and 5 select types[0].
    const DWORD index = state.ofn->nFilterIndex;
    if (state.types.empty()) return nullptr;
    return &state.types[index >= 1 && index <= state.types.size() ? index - 1 : 0];
}

// Lists the folder: its parent ("[..]"), its folders ("[name]") and the files of the current type.
void ListFolder(HWND dialog, DialogState& state)
{
    state.entries.clear();
    // A root such as "C:\" has three characters and gets no parent entry. This relies on longer
    // folders being stored without a trailing separator.
    const bool root = state.folder.size() <= 3;
    if (!root) state.entries.push_back({u"..", true});
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(Join(state.folder, u"*").c_str(), &found);
    // Gathered apart because the search may mix them, while the list shows folders ahead of files.
    std::vector<Entry> folders, files;
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::u16string name = found.cFileName;
            if (name == u"." || name == u"..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                folders.push_back({name, true});
                continue;
            }
            const FileType* type = CurrentType(state);
            // Folders were added above without a look at the patterns, so the user can still move
            // through them whatever the type. A file is shown when there is no type, when the type
            // has no patterns, or when one pattern matches.
            bool shown = !type || type->patterns.empty();
            if (type)
                for (const auto& pattern : type->patterns) shown = shown || Matches(pattern, name);
            if (shown) files.push_back({name, false});
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    state.entries.insert(state.entries.end(), folders.begin(), folders.end());
    state.entries.insert(state.entries.end(), files.begin(), files.end());
    HWND list = GetDlgItem(dialog, lst1);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const Entry& entry : state.entries) {
        // The brackets are for display; `entries` keeps the bare name, which Accept and
        // SelectionChanged use.
        const std::u16string shown = entry.folder ? u"[" + entry.name + u"]" : entry.name;
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    }
    SetDlgItemTextW(dialog, stc1, state.folder.c_str());
}

// Expects an existing folder without a trailing separator unless it is a root. The notice comes
// last, so a hook that answers it with CDM_GETFOLDERPATH gets the new folder.
void OpenFolder(HWND dialog, DialogState& state, std::u16string folder)
{
    state.folder = std::move(folder);
    ListFolder(dialog, state);
    Notify(dialog, state, CDN_FOLDERCHANGE);
}

// The path the name box stands for: itself when absolute, else in the folder shown.
std::u16string TypedPath(HWND dialog, const DialogState& state)
{
    const std::u16string typed = TextOf(dialog, edt1);
    if (typed.empty()) return state.folder;
    return IsAbsolute(typed) ? typed : Join(state.folder, typed);
}

// Answers a CDM_ request with a text: copied when a buffer is given, the size with its
// terminator answered.
LRESULT AnswerText(std::u16string_view text, WPARAM size, LPARAM buffer)
{
    if (buffer && size > 0) wstr::Copy(reinterpret_cast<WCHAR*>(buffer), size, text);
    return static_cast<LRESULT>(text.size() + 1);
}

bool Refuse(HWND dialog, const std::u16string& path, const char16_t* reason)
{
    const std::u16string text = path + u"\n" + reason;
    WCHAR title[128] = {};
    GetWindowTextW(dialog, title, 128);
    MessageBoxW(dialog, text.c_str(), title, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// OK: a folder typed or chosen is opened; a file is checked as the flags ask, given to the
// caller's record, offered to the hook (which may keep the dialog open) and the dialog ends.
void Accept(HWND dialog, DialogState& state)
{
    OPENFILENAMEW& ofn = *state.ofn;
    std::u16string typed = TextOf(dialog, edt1);
    // With nothing typed, OK acts on the selected folder; with a file or nothing selected it does
    // nothing.
    if (typed.empty()) {
        const LRESULT selected = SendDlgItemMessageW(dialog, lst1, LB_GETCURSEL, 0, 0);
        if (selected >= 0 && static_cast<size_t>(selected) < state.entries.size() && state.entries[selected].folder)
            typed = state.entries[selected].name;
        else return;
    }
    std::u16string path = IsAbsolute(typed) ? typed : Join(state.folder, typed);
    // The parent is worked out from the text instead of joining "..", which keeps the stored
    // folder plain: "C:\Forms" becomes "C:\". At "C:\" FolderOf gives "C:\" again, so the dialog
    // stays at the root.
    if (typed == u"..") path = FolderOf(state.folder);
    if (IsFolder(path)) {
        // Emptied so that the next OK does not resolve the old folder name against the new folder.
        SetDlgItemTextW(dialog, edt1, u"");
        // Keeps the form DialogState::folder needs: "C:\Forms\" loses its last character, "C:\"
        // with its size of 3 does not.
        OpenFolder(dialog, state, path.size() > 3 && EndsWithSeparator(path) ? path.substr(0, path.size() - 1) : path);
        return;
    }
    const size_t nameStart = path.find_last_of(u"\\/") + 1;
    size_t dot = path.find_last_of(u'.');
    // A dot in a folder name is no extension: in "C:\v1.2\notes" the dot is at 5 and the name
    // starts at 8, so the default extension is added. This comes before the checks below, which
    // must see the final path.
    if ((dot == std::u16string::npos || dot < nameStart) && !state.defaultExtension.empty()) {
        path += u"." + state.defaultExtension;
        dot = path.find_last_of(u'.');
    }
    const bool hasExtension = dot != std::u16string::npos && dot >= nameStart;
    // OFN_NOVALIDATE skips all of these checks, the overwrite question included.
    if (!(ofn.Flags & OFN_NOVALIDATE)) {
        const std::u16string folder = FolderOf(path);
        // Saving needs an existing folder whatever the flags say; opening needs it when either
        // flag asks for it.
        const bool pathMustExist = state.save || (ofn.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST));
        if (pathMustExist && !IsFolder(folder)) {
            Refuse(dialog, path, u"Path does not exist.\nCheck the path and try again.");
            return;
        }
        if (!state.save && (ofn.Flags & OFN_FILEMUSTEXIST) && !IsFile(path)) {
            Refuse(dialog, path, u"File not found.\nCheck the file name and try again.");
            return;
        }
        if (state.save && (ofn.Flags & OFN_OVERWRITEPROMPT) && IsFile(path)) {
            WCHAR title[128] = {};
            GetWindowTextW(dialog, title, 128);
            const std::u16string text = path + u" already exists.\nDo you want to replace it?";
            if (MessageBoxW(dialog, text.c_str(), title, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
                return;
        }
    }
    // The terminator needs room too, so a path of 14 characters needs nMaxFile of at least 15. Too
    // small a buffer ends the dialog with an error instead of letting the user choose again.
    if (!ofn.lpstrFile || ofn.nMaxFile <= path.size()) {
        // The size needed is left in the first two bytes of the caller's buffer.
        if (ofn.lpstrFile && ofn.nMaxFile >= 1) ofn.lpstrFile[0] = static_cast<WCHAR>(path.size() + 1);
        tExtendedError = FNERR_BUFFERTOOSMALL;
        EndDialog(dialog, IDABORT);
        return;
    }
    wstr::Copy(ofn.lpstrFile, ofn.nMaxFile, path);
    ofn.nFileOffset = static_cast<WORD>(nameStart);
    // Offset of the first character after the dot. "C:\Forms\a.zlf" has its name at 9, its dot at
    // 10 and gives 11; a name ending in a dot gives 0, and one without a dot gives the offset of
    // the terminator.
    ofn.nFileExtension = static_cast<WORD>(!hasExtension ? path.size() : dot + 1 == path.size() ? 0 : dot + 1);
    // Both flags are answers here, so what the caller passed in, or an earlier try left, is
    // cleared first. The dialog has no read-only box, so OFN_READONLY stays off.
    ofn.Flags &= ~(OFN_EXTENSIONDIFFERENT | OFN_READONLY);
    // Compares with the caller's own default extension, not with the one CDM_SETDEFEXT may have
    // put in its place. A name without an extension compares as empty text.
    if (ofn.lpstrDefExt &&
        !wstr::EqualI(hasExtension ? std::u16string_view(path).substr(dot + 1) : u"", wstr::View(ofn.lpstrDefExt)))
        ofn.Flags |= OFN_EXTENSIONDIFFERENT;
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0)
        wstr::Copy(ofn.lpstrFileTitle, ofn.nMaxFileTitle, std::u16string_view(path).substr(nameStart));
    // Sent after the record is filled, so the hook can read the chosen path there. If it refuses,
    // the values stay until the next OK overwrites them.
    if (Notify(dialog, state, CDN_FILEOK) != 0) return;  // the hook keeps the dialog open
    EndDialog(dialog, IDOK);
}

// Selecting a folder leaves the name box alone, and the hook is told in either case. LB_GETCURSEL
// answers a negative value when nothing is selected.
void SelectionChanged(HWND dialog, DialogState& state)
{
    const LRESULT selected = SendDlgItemMessageW(dialog, lst1, LB_GETCURSEL, 0, 0);
    if (selected >= 0 && static_cast<size_t>(selected) < state.entries.size() && !state.entries[selected].folder)
        SetDlgItemTextW(dialog, edt1, state.entries[selected].name.c_str());
    Notify(dialog, state, CDN_SELCHANGE);
}

// A custom template that holds the placeholder stc32 marks with it where the standard controls
// go. Here they stay above the child, so the placeholder's band gives way: the template's
// controls below it move up by the band's height and the child shrinks by as much, so that they
// follow the standard controls directly.
void CloseUpPlaceholder(HWND child)
{
    HWND placeholder = GetDlgItem(child, stc32);
    if (!placeholder) return;
    RECT place{};
    GetWindowRect(placeholder, &place);
    // From screen to child coordinates; the count of 2 converts the rectangle's two corners
    // together.
    MapWindowPoints(nullptr, child, reinterpret_cast<POINT*>(&place), 2);
    ShowWindow(placeholder, SW_HIDE);
    for (HWND c = GetWindow(child, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, child, reinterpret_cast<POINT*>(&r), 2);
        // With a placeholder that ends at 100, a control at 110 moves to 10, and a child 150 high
        // becomes 50 high below. Controls that start above the placeholder's bottom stay where
        // they are.
        if (c != placeholder && r.top >= place.bottom)
            SetWindowPos(c, nullptr, r.left, r.top - place.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT size{};
    GetWindowRect(child, &size);
    SetWindowPos(child, nullptr, 0, 0, size.right - size.left, std::max<LONG>(0, size.bottom - size.top - place.bottom),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The hook's child dialog: from the caller's template, or an empty one when only a hook is given.
bool MakeChild(HWND dialog, DialogState& state)
{
    OPENFILENAMEW& ofn = *state.ofn;
    if (!(ofn.Flags & (OFN_ENABLEHOOK | OFN_ENABLETEMPLATE))) return true;
    DialogTemplateRecord child;
    if (ofn.Flags & OFN_ENABLETEMPLATE) {
        const void* data = nullptr;
        size_t size = 0;
        std::string error;
        if (!platform::ui::FindDialogResource(ofn.hInstance, ofn.lpTemplateName, data, size)) {
            tExtendedError = CDERR_FINDRESFAILURE;
            return false;
        }
        if (!platform::ui::ReadDialogTemplate(data, size, child, error)) {
            tExtendedError = CDERR_DIALOGFAILURE;
            return false;
        }
    } else {
        child.style = WS_CHILD | DS_CONTROL;
    }
    // A template made for a popup is turned into a child, since WS_POPUP and WS_CHILD exclude each
    // other. DS_CONTROL lets the Tab key move between its controls and the standard ones.
    child.style = (child.style | WS_CHILD | DS_CONTROL) & ~WS_POPUP;
    child.x = 0;
    child.y = 0;
    const DLGPROC hook = (ofn.Flags & OFN_ENABLEHOOK) ? reinterpret_cast<DLGPROC>(ofn.lpfnHook) : nullptr;
    // The caller's record goes along as the creation parameter. A template without a hook still
    // makes a child here, with no procedure of the caller behind it.
    state.hook =
        platform::ui::CreateDialogFromRecord(ofn.hInstance, child, dialog, hook, reinterpret_cast<LPARAM>(&ofn));
    if (!state.hook) {
        tExtendedError = CDERR_DIALOGFAILURE;
        return false;
    }
    // Must come before the child is measured, because it changes the child's height.
    CloseUpPlaceholder(state.hook);
    // The child sits below the standard controls; the dialog grows to hold it.
    RECT standard{}, childRect{}, window{};
    GetClientRect(dialog, &standard);
    GetWindowRect(state.hook, &childRect);
    GetWindowRect(dialog, &window);
    const LONG childWidth = childRect.right - childRect.left, childHeight = childRect.bottom - childRect.top;
    SetWindowPos(state.hook, nullptr, 0, standard.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // What the borders and caption add to the client area, since window sizes include them. With a
    // client width of 420 in a window of 426 the frame is 6, and a child 500 wide makes the window
    // 506 wide.
    const LONG frameWidth = (window.right - window.left) - standard.right;
    const LONG frameHeight = (window.bottom - window.top) - standard.bottom;
    SetWindowPos(dialog, nullptr, 0, 0, std::max(standard.right, childWidth) + frameWidth,
                 standard.bottom + childHeight + frameHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(state.hook, SW_SHOW);
    return true;
}

INT_PTR CALLBACK FileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    DialogState* state = message == WM_INITDIALOG ? reinterpret_cast<DialogState*>(lParam) : StateOf(dialog);
    if (!state) return FALSE;
    // A dialog procedure returns just "handled"; the value the sender gets must be stored in
    // DWLP_MSGRESULT.
    auto answer = [dialog](LRESULT value) {
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, value);
        return TRUE;
    };
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
        OPENFILENAMEW& ofn = *state->ofn;
        for (const FileType& type : state->types)
            SendDlgItemMessageW(dialog, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type.description.c_str()));
        if (!state->types.empty()) {
            // Written back to the caller's record, so the list, the combo box and a hook agree on
            // the type in use.
            if (ofn.nFilterIndex < 1 || ofn.nFilterIndex > state->types.size()) ofn.nFilterIndex = 1;
            SendDlgItemMessageW(dialog, cmb1, CB_SETCURSEL, ofn.nFilterIndex - 1, 0);
        }
        // The starting folder: the one in the file buffer, else the initial folder, else the
        // root of the system drive.
        const std::u16string given = ofn.lpstrFile ? std::u16string(wstr::View(ofn.lpstrFile)) : std::u16string();
        std::u16string folder = FolderOf(given);
        if (folder.empty() || !IsFolder(folder)) folder = ofn.lpstrInitialDir ? wstr::View(ofn.lpstrInitialDir) : u"";
        if (folder.empty() || !IsFolder(folder)) folder = u"C:\\";
        if (folder.size() > 3 && EndsWithSeparator(folder)) folder.pop_back();
        state->folder = folder;
        const size_t slash = given.find_last_of(u"\\/");
        // The name is kept even when its folder does not exist and another one is shown:
        // "C:\Gone\a.zlf" still puts "a.zlf" in the box.
        SetDlgItemTextW(dialog, edt1, slash == std::u16string::npos ? given.c_str() : given.c_str() + slash + 1);
        ListFolder(dialog, *state);
        if (!MakeChild(dialog, *state)) {
            EndDialog(dialog, IDABORT);
            return TRUE;
        }
        // The folder was listed before the child existed, so the hook has not heard of it yet; the
        // two notices follow here in their fixed order.
        Notify(dialog, *state, CDN_INITDONE);
        Notify(dialog, *state, CDN_FOLDERCHANGE);
        SetFocus(GetDlgItem(dialog, edt1));
        // FALSE keeps the dialog manager from moving the focus just set.
        return FALSE;
    }
    case WM_COMMAND: {
        const WORD id = LOWORD(static_cast<DWORD>(wParam)), code = HIWORD(static_cast<DWORD>(wParam));
        if (id == IDOK && code == BN_CLICKED) Accept(dialog, *state);
        else if (id == IDCANCEL && code == BN_CLICKED) EndDialog(dialog, IDCANCEL);
        else if (id == lst1 && code == LBN_SELCHANGE) SelectionChanged(dialog, *state);
        else if (id == lst1 && code == LBN_DBLCLK) Accept(dialog, *state);
        else if (id == cmb1 && code == CBN_SELCHANGE) {
            const LRESULT selected = SendDlgItemMessageW(dialog, cmb1, CB_GETCURSEL, 0, 0);
            // Back to counting from 1, and before ListFolder, which reads the filter index to
            // choose the patterns.
            if (selected >= 0) state->ofn->nFilterIndex = static_cast<DWORD>(selected + 1);
            ListFolder(dialog, *state);
            Notify(dialog, *state, CDN_TYPECHANGE);
        } else {
            return FALSE;
        }
        return TRUE;
    }
    case CDM_GETFILEPATH: return answer(AnswerText(TypedPath(dialog, *state), wParam, lParam));
    case CDM_GETSPEC: return answer(AnswerText(TextOf(dialog, edt1), wParam, lParam));
    case CDM_GETFOLDERPATH: return answer(AnswerText(state->folder, wParam, lParam));
    case CDM_SETCONTROLTEXT:
        SetDlgItemTextW(dialog, static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam));
        return answer(0);
    case CDM_HIDECONTROL:
        if (HWND control = GetDlgItem(dialog, static_cast<int>(wParam))) ShowWindow(control, SW_HIDE);
        return answer(0);
    case CDM_SETDEFEXT:
        state->defaultExtension = lParam ? wstr::View(reinterpret_cast<LPCWSTR>(lParam)) : u"";
        return answer(0);
    default: return FALSE;
    }
}

BOOL RunFileDialog(LPOPENFILENAMEW ofn, bool save)
{
    tExtendedError = 0;
    if (!ofn) {
        tExtendedError = CDERR_INITIALIZATION;
        return FALSE;
    }
    // The shorter size is the older layout without the last reserved and extended-flag fields;
    // this code reads none of those, so both layouts work.
    if (ofn->lStructSize != sizeof(OPENFILENAMEW) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400W) {
        tExtendedError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook) {
        tExtendedError = CDERR_NOHOOK;
        return FALSE;
    }
    if ((ofn->Flags & OFN_ENABLETEMPLATE) && (!ofn->hInstance || !ofn->lpTemplateName)) {
        tExtendedError = ofn->hInstance ? CDERR_NOTEMPLATE : CDERR_NOHINSTANCE;
        return FALSE;
    }
    DialogState state;
    state.ofn = ofn;
    state.save = save;
    state.types = ReadFilter(ofn->lpstrFilter);
    if (ofn->lpstrDefExt) state.defaultExtension = wstr::View(ofn->lpstrDefExt);
    const DialogTemplateRecord record = StandardTemplate(*ofn, save);
    HWND owner = ofn->hwndOwner && IsWindow(ofn->hwndOwner) ? ofn->hwndOwner : nullptr;
    // An owner the caller had already disabled is left that way at the end.
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    HWND dialog =
        platform::ui::CreateDialogFromRecord(nullptr, record, owner, FileDialogProc, reinterpret_cast<LPARAM>(&state));
    INT_PTR result = IDABORT;
    if (!dialog) {
        // Keeps a more exact code if one was set while the window was being created.
        tExtendedError = tExtendedError ? tExtendedError : CDERR_DIALOGFAILURE;
    } else {
        auto ended = [dialog] {
            INT_PTR unused = 0;
            return !IsWindow(dialog) || platform::ui::DialogHasEnded(dialog, unused);
        };
        // WM_INITDIALOG may already have ended the dialog, for instance when MakeChild failed; it
        // is then never shown.
        if (!ended()) {
            ShowWindow(dialog, SW_SHOW);
            platform::ui::RunModalLoop(dialog, ended);
        }
        // A window destroyed without EndDialog leaves no result and counts as cancelled.
        if (!IsWindow(dialog) || !platform::ui::DialogHasEnded(dialog, result)) result = IDCANCEL;
        if (IsWindow(dialog)) DestroyWindow(dialog);
    }
    if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    return result == IDOK ? TRUE : FALSE;
}

}  // namespace

WINBASEAPI BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) { return RunFileDialog(ofn, false); }
WINBASEAPI BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn) { return RunFileDialog(ofn, true); }
// Keeps its value until the next open or save call on the same thread clears it.
WINBASEAPI DWORD CommDlgExtendedError() { return tExtendedError; }
