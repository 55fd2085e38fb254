// The dispatcher behind QELMAR_D's dialog hook and the binding of QELMAR_U while one of QELMAR_D's
// dialogs runs: QELMAR_U is found beside this library, loaded at the dialog's start and released
// at its end; its entries are called only while the handle is held.
#include "device_dialogs.h"

#include <cstring>

#include "device_tables.h"
#include "first_use.h"
#include "sheet_context.h"
#include "sibling.h"
#include "win/kernel32.h"

namespace {

// Starts zeroed, so uiLibrary is null until the first bind. The other pointers count only while
// uiLibrary is set: a release clears the handle alone, so each use has to test the handle first.
DddDialogState g_state{};

constexpr int kConfigurePage = 156;
constexpr WPARAM kMediaTypeCommand = 1847;

// Gives null both when no library is held and when the export is missing, so callers need one
// test. The cast checks nothing: Fn must match the export's real signature.
template <typename Fn>
Fn Entry(const char* name)
{
    return g_state.uiLibrary ? reinterpret_cast<Fn>(GetProcAddress(g_state.uiLibrary, name)) : nullptr;
}

}  // namespace

DddDialogState& Ddd_DialogState() { return g_state; }

BOOL Ddd_BuildUiLibraryPath(WCHAR out[260])
{
    // The sibling rule: the directory of this library's own path with the file name replaced,
    // whatever the length of this library's own name.
    return Drv_SiblingPath(Drv_ModuleInstance(), u"QELMAR_U.DLL", out, 260);
}

// Only returns the handle; Ddd_BindUiLibrary is what stores it in the state. Each successful call
// adds a reference that needs its own FreeLibrary.
HMODULE Ddd_LoadUiLibrary()
{
    WCHAR path[260];
    if (!Ddd_BuildUiLibraryPath(path)) return nullptr;
    return LoadLibraryW(path);
}

FARPROC Ddd_UiEntry(const char* name) { return Entry<FARPROC>(name); }

void Ddd_BindUiLibrary(HWND dialog, PageContext* context, int hintNumber, const DlgDispStringRow* ownTexts)
{
    // Context and hint number are stored before the load, so both are in place even when QELMAR_U
    // cannot be loaded and the function returns early.
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    g_state.hintNumber = hintNumber;
    // A handle still held (a dialog that ended without its WM_DESTROY) is given back first.
    Ddd_ReleaseUiLibrary();
    g_state.uiLibrary = Ddd_LoadUiLibrary();
    if (!g_state.uiLibrary) return;
    // Values from an earlier dialog point into a library that may be unloaded by now. They are
    // cleared so that an entry missing this time reads as null.
    g_state.tooltip = nullptr;
    g_state.doConstraints = nullptr;
    g_state.dispHint = nullptr;
    using ReplaceFn = int (*)(HWND, const DlgDispStringRow*);
    if (auto common = Entry<ReplaceFn>("ReplaceDlgDispStringCmnItem")) common(dialog, Ddd_CommonTextTable());
    if (auto own = Entry<ReplaceFn>("ReplaceDlgDispString"); own && ownTexts) own(dialog, ownTexts);
    // Has to come before the first DoConstraints call, which is handed this window.
    if (auto tooltip = Entry<HWND (*)(HWND)>("CreateToolWnd")) g_state.tooltip = tooltip(dialog);
    if (auto stopIcons = Entry<void (*)(HWND)>("StoreStopIconRectExp")) stopIcons(dialog);
    g_state.doConstraints = Entry<DoConstraintsFn>("DoConstraints");
    if (g_state.doConstraints) g_state.doConstraints(0, dialog, g_state.tooltip, 0, -1);
    g_state.dispHint = Entry<DispHintControlFn>("DispHintControl");
    if (g_state.dispHint) g_state.dispHint(dialog, context, hintNumber);
}

void Ddd_ReleaseUiLibrary()
{
    // The null test lets this run twice in a row, as when a bind follows a normal WM_DESTROY.
    if (g_state.uiLibrary) FreeLibrary(g_state.uiLibrary);
    g_state.uiLibrary = nullptr;
}

BOOL Ddd_ChangeRefused(HWND dialog, int controlId)
{
    if (!g_state.uiLibrary || !g_state.doConstraints) return FALSE;
    const int result = g_state.doConstraints(0, dialog, g_state.tooltip, static_cast<WORD>(controlId), -1);
    return result == 100 || result == 101;
}

void Ddd_EvaluateDialog(HWND dialog)
{
    if (g_state.uiLibrary && g_state.doConstraints) g_state.doConstraints(0, dialog, g_state.tooltip, 0, -1);
}

void Ddd_RefreshHint(HWND dialog, PageContext* context, int number)
{
    if (g_state.uiLibrary && g_state.dispHint) g_state.dispHint(dialog, context, number);
}

const WCHAR* Ddd_GetMediaWeightTextByKey(const OptionListItem* weight, BYTE unit)
{
    if (!weight) return nullptr;
    const ModelRecord* model = g_modelRecord;
    // The units apply only with a model, a nonzero weight-unit setting and a weight table;
    // otherwise the option's own name is the answer.
    if (!model || model->MediaType_WeightUnit == 0 || !model->MediaWeightTable) return weight->name;
    const MediaWeightItem* row = model->MediaWeightTable;
    // An empty key ends the table. The comparison is bounded by the field size, so a key that
    // fills its array without a terminator is still compared correctly.
    for (const MediaWeightItem* r = model->MediaWeightTable; r->key[0]; ++r) {
        if (std::strncmp(r->key, weight->key, sizeof r->key) == 0) {
            row = r;
            break;
        }
    }
    return unit < kWeightUnitCount ? row->units[unit].name : row->name;
}

LRESULT Ddd_DispatchDlgProc(int dialogId, HWND window, UINT message, WPARAM wParam, LPARAM lParam, int* handled)
{
    if (dialogId == kConfigurePage) {
        // The whole wParam is compared, so the notification code in its high word must be 0, as
        // for a button click.
        if (message != WM_COMMAND || wParam != kMediaTypeCommand) return 0;
        auto* context = reinterpret_cast<PageContext*>(GetWindowLongPtrW(window, DWLP_USER));
        if (!context) return 0;
        Ddd_EnsureDialogTables();
        return Ddd_OpenMediaTypeDialog(window, context, handled);
    }
    return Ddd_ColorSettingProc(dialogId, window, message, wParam, lParam, handled);
}

namespace {
const BYTE* SheetOf(const PageContext* context)
{
    if (!context || !context->lParam) return nullptr;
    // lParam carries the sheet's address as an integer; a nonzero layout tag makes the sheet count
    // as absent.
    const BYTE* sheet = reinterpret_cast<const BYTE*>(context->lParam);
    return sheet[sheet_context::kLayoutTag] == 0 ? sheet : nullptr;
}
LONG SheetLong(const PageContext* context, size_t offset)
{
    // Copied bytewise because the offset need not be aligned for a LONG. Without a sheet the
    // result is 0, which both callers turn into FALSE.
    LONG value = 0;
    if (const BYTE* sheet = SheetOf(context)) std::memcpy(&value, sheet + offset, sizeof value);
    return value;
}
}  // namespace

BOOL Dev_CanChangeSettings(const PageContext* context) { return SheetLong(context, sheet_context::kPermission) != 0; }

BOOL Dev_DeviceInfoAcquired(const PageContext* context)
{
    return SheetLong(context, sheet_context::kPageWorkArea + sheet_context::kWorkAreaDeviceInfoAcquired) != 0;
}
