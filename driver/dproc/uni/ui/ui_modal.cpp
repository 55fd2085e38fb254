// The one opener of modal dialogs, the Default Paper Setting dialog and the wait cursor.
#include "ui/ui_modal.h"

#include <cstring>

#include "printer_facts.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "ui/ui_common.h"
#include "ui/ui_page_slots.h"
#include "win/gdi32.h"
#include "win/kernel32.h"
#include "win/user32_paint.h"

namespace sc = sheet_context;

namespace {

constexpr int kEasySetOptionTemplate = 170;
constexpr int kUserSettingTemplate = 199;
constexpr int kAuthenticationTemplate = 2171;
constexpr int kDefaultPaperTemplate = 3151;
constexpr DWORD kContextHelp = 0x2000;
constexpr DWORD kSetFont = 0x40;
constexpr DWORD kSetFontOrFixedSys = 0x48;
constexpr size_t kFaceChars = 32;  // the longest face name, without its terminator
// What a copy may grow by: a face of 32 characters and its terminator in place of the shortest
// one, and the padding to the next 4-byte boundary.
constexpr UINT kFaceRoom = (kFaceChars + 1) * sizeof(WCHAR) + 4;

struct GuiFont {
    WCHAR face[kFaceChars + 1];
    WORD points;
    WORD weight;
    BYTE italic;
    BYTE charSet;
};

GuiFont GuiFontFace()
{
    GuiFont font{};
    LOGFONTW logical{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof logical, &logical);
    for (size_t i = 0; i < kFaceChars && logical.lfFaceName[i]; ++i) font.face[i] = logical.lfFaceName[i];
    if (HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr)) {
        SetMapMode(dc, MM_TWIPS);
        POINT size[2] = {{0, 0}, {0, logical.lfHeight}};
        DPtoLP(dc, size, 2);
        const LONG twips = size[1].y - size[0].y;
        font.points = static_cast<WORD>((twips < 0 ? -twips : twips) / 20);
        DeleteDC(dc);
    }
    font.weight = static_cast<WORD>(logical.lfWeight);
    font.italic = logical.lfItalic;
    font.charSet = logical.lfCharSet;
    return font;
}

// Offset just past a menu or class field (none, ordinal, or string) or a string; 0 past the end.
size_t SkipField(const BYTE* data, size_t size, size_t at, bool stringOnly)
{
    const auto word = [&](size_t p) { return static_cast<WORD>(data[p] | (data[p + 1] << 8)); };
    if (at + 2 > size) return 0;
    if (!stringOnly && word(at) == 0) return at + 2;
    if (!stringOnly && word(at) == 0xFFFF) return at + 4 <= size ? at + 4 : 0;
    for (; at + 2 <= size; at += 2)
        if (word(at) == 0) return at + 2;
    return 0;
}

size_t Align4(size_t at) { return (at + 3) & ~size_t{3}; }

// Writes the default GUI font into `copy` in place of the template's font. `copy` holds the
// resource and room for the longest face; a template that does not parse stays as loaded.
void PatchFont(const BYTE* source, size_t size, BYTE* copy, bool extended)
{
    const size_t header = extended ? 26 : 18;
    if (size < header) return;
    DWORD style;
    std::memcpy(&style, source + (extended ? 12 : 0), sizeof style);
    if (!(style & (extended ? kSetFontOrFixedSys : kSetFont))) return;
    size_t at = SkipField(source, size, header, false);  // menu
    at = at ? SkipField(source, size, at, false) : 0;    // class
    at = at ? SkipField(source, size, at, true) : 0;     // title
    const size_t fontFields = extended ? 6 : 2;
    if (!at || at + fontFields > size) return;
    const size_t faceAt = at + fontFields;
    const size_t oldEnd = SkipField(source, size, faceAt, true);
    if (!oldEnd) return;
    const GuiFont font = GuiFontFace();
    std::memcpy(copy + at, &font.points, 2);
    if (extended) {
        std::memcpy(copy + at + 2, &font.weight, 2);
        copy[at + 4] = font.italic;
        copy[at + 5] = font.charSet;
    }
    size_t length = 0;
    while (length < kFaceChars && font.face[length]) ++length;
    std::memcpy(copy + faceAt, font.face, (length + 1) * sizeof(WCHAR));
    const size_t newEnd = faceAt + (length + 1) * sizeof(WCHAR);
    const size_t from = Align4(oldEnd), to = Align4(newEnd);
    if (to > newEnd) std::memset(copy + newEnd, 0, to - newEnd);
    if (from < size) std::memmove(copy + to, source + from, size - from);
}

bool IsExtended(const BYTE* data, size_t size) { return size >= 4 && data[2] == 0xFF && data[3] == 0xFF; }

// The dialog inside this library's activation context; -1 when the context cannot be had.
template <typename Run>
INT_PTR InActivationContext(Run run)
{
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.hModule = Ui_OwnModule();
    request.lpResourceName = MAKEINTRESOURCEW(2);
    HANDLE context = CreateActCtxW(&request);
    if (context == INVALID_HANDLE_VALUE) return -1;
    ULONG_PTR cookie = 0;
    if (!ActivateActCtx(context, &cookie)) {
        ReleaseActCtx(context);
        return -1;
    }
    const INT_PTR result = run();
    const DWORD error = GetLastError();
    DeactivateActCtx(0, cookie);
    ReleaseActCtx(context);
    if (result == -1) SetLastError(error);
    return result;
}

const PageContext* ContextOf(int templateId, LPARAM parameter)
{
    if (templateId == kUserSettingTemplate || templateId == kAuthenticationTemplate) return nullptr;
    if (templateId == kEasySetOptionTemplate)
        return parameter ? *reinterpret_cast<const PageContext* const*>(parameter) : nullptr;
    return reinterpret_cast<const PageContext*>(parameter);
}

}  // namespace

UINT Ui_LoadDlgTemplateFont(HINSTANCE module, int templateId, void* out, UINT outSize)
{
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(static_cast<WORD>(templateId)), RT_DIALOG);
    if (!found) return 0;
    const DWORD size = SizeofResource(module, found);
    const UINT needed = size + kFaceRoom;
    if (!out || outSize < needed) return needed;
    HGLOBAL loaded = LoadResource(module, found);
    const auto* data = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
    if (!data) return 0;
    std::memset(out, 0, outSize);
    std::memcpy(out, data, size);
    PatchFont(data, size, static_cast<BYTE*>(out), IsExtended(data, size));
    FreeResource(loaded);
    return needed;
}

namespace {

// The rules find a dialog's controls by the id of its window, and a dialog box has none: every
// dialog this library runs takes its template number as its id before its own procedure sees a
// message. The dialogs running on this thread, innermost last (plain data: the library may be
// unloaded while the thread lives on).
struct RunningDialog {
    DLGPROC procedure;
    int templateId;
    HWND window;  // null until its first message
};
constexpr int kMaxNestedDialogs = 16;
thread_local RunningDialog t_running[kMaxNestedDialogs];
thread_local int t_runningCount = 0;

INT_PTR CALLBACK WithTemplateId(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    for (int i = t_runningCount - 1; i >= 0; --i)
        if (t_running[i].window == dialog) return t_running[i].procedure(dialog, message, wParam, lParam);
    RunningDialog& newest = t_running[t_runningCount - 1];
    newest.window = dialog;
    if (GetWindowLongPtrW(dialog, GWLP_ID) == 0) SetWindowLongPtrW(dialog, GWLP_ID, newest.templateId);
    return newest.procedure(dialog, message, wParam, lParam);
}

}  // namespace

INT_PTR MyDialogBox(HINSTANCE module, HWND owner, int templateId, DLGPROC procedure, LPARAM parameter)
{
    Ui_EnsureAttachComplete();
    const PageContext* context = ContextOf(templateId, parameter);
    MyTabRecord* record = context ? Ui_WorkAreaField<MyTabRecord*>(context, sc::kWorkAreaMyTabRecord) : nullptr;
    const DWORD tag = record ? record->tag : 0;
    if (record) record->tag = 0;

    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    const bool known = GetVersionExW(&version) != FALSE;
    BYTE* copy = nullptr;
    if (known && version.dwPlatformId != VER_PLATFORM_WIN32_NT) {
        const UINT needed = Ui_LoadDlgTemplateFont(module, templateId, nullptr, 0);
        copy = needed ? static_cast<BYTE*>(LocalAlloc(LPTR, needed)) : nullptr;
        if (copy && Ui_LoadDlgTemplateFont(module, templateId, copy, needed) == 0) {
            LocalFree(copy);
            copy = nullptr;
        }
    } else if (known && version.dwMajorVersion > 5) {
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(static_cast<WORD>(templateId)), RT_DIALOG);
        const DWORD size = found ? SizeofResource(module, found) : 0;
        HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
        const auto* data = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
        copy = data && size >= 4 ? static_cast<BYTE*>(LocalAlloc(LPTR, size)) : nullptr;
        if (copy) {
            std::memcpy(copy, data, size);
            if (!IsExtended(copy, size)) {
                // The caption's help button has no help behind it on these systems.
                DWORD style;
                std::memcpy(&style, copy, sizeof style);
                style &= ~kContextHelp;
                std::memcpy(copy, &style, sizeof style);
            }
        }
        if (loaded) FreeResource(loaded);
    }

    INT_PTR result;
    // Deeper than any dialog chain of the sheet: the dialog runs without its id.
    const bool tracked = t_runningCount < kMaxNestedDialogs;
    if (tracked) t_running[t_runningCount++] = {procedure, templateId, nullptr};
    const DLGPROC run = tracked ? WithTemplateId : procedure;
    if (copy) {
        result = InActivationContext([&] {
            return DialogBoxIndirectParamW(module, reinterpret_cast<LPCDLGTEMPLATEW>(copy), owner, run, parameter);
        });
        LocalFree(copy);
    } else {
        result = InActivationContext([&] {
            return DialogBoxParamW(module, MAKEINTRESOURCEW(static_cast<WORD>(templateId)), owner, run, parameter);
        });
    }
    if (tracked) --t_runningCount;
    if (record) record->tag = tag;
    return result;
}

INT_PTR FaxCoverSheet_PopupDialog() { return -1; }

INT_PTR Ui_DialogBoxIndirect(HWND owner, LPCDLGTEMPLATEW dialogTemplate, DLGPROC procedure, LPARAM parameter)
{
    return InActivationContext(
        [&] { return DialogBoxIndirectParamW(Ui_OwnModule(), dialogTemplate, owner, procedure, parameter); });
}

INT_PTR Ui_ShowDefaultPaperDlg(HWND owner, const PageContext* context)
{
    OEMDEV* record = Mdl_GetOEMDev(context);
    const SHORT source = record ? record->nDefaultSource : 0;
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaDefaultPaperOpen, 1);
    const INT_PTR result = MyDialogBox(Ui_DialogLibrary(), owner, kDefaultPaperTemplate, Ui_DefaultPaperDlgProc(),
                                       reinterpret_cast<LPARAM>(context));
    if (record) record->nDefaultSource = source;
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaDefaultPaperOpen, 0);
    return result;
}

// ---- Wait cursor ----

WaitCursor::~WaitCursor() { Ui_DestroyWaitCursor(this); }

void WaitCursor::Show()
{
    if (count < 0) count = 0;
    HCURSOR replaced = SetCursor(wait);
    if (count == 0) previous = replaced;
    ++count;
}

void WaitCursor::Hide()
{
    if (--count <= 0) {
        count = 0;
        SetCursor(previous);
    } else {
        SetCursor(wait);
    }
}

WaitCursor* Ui_InitWaitCursor(WaitCursor* cursor)
{
    if (!cursor) return nullptr;
    cursor->count = 0;
    cursor->previous = nullptr;
    cursor->wait = LoadCursorW(nullptr, IDC_WAIT);
    return cursor;
}

void Ui_DestroyWaitCursor(WaitCursor* cursor)
{
    if (cursor && cursor->count > 0) {
        SetCursor(cursor->previous);
        cursor->count = 0;
    }
}
