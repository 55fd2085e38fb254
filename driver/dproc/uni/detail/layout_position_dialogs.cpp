// Two small detail dialogs of the Layout page, each setting one field of the sheet's settings:
// the print position (template 163: top edge, centre or back edge, with a picture of the choice)
// and the tab width of the image shift for tab paper (template 2322, tenths of a millimetre within
// the model's range). Both work on the sheet's settings directly and put the copy taken at their
// start back on Cancel.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "cst/cst_work_area.h"
#include "dialog_helpers.h"
#include "detail/detail_dialogs.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "text_format.h"
#include "ui/ui_common.h"
#include "ui/ui_fit_check.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace {

constexpr int kDefault = 1032, kHelp = 9, kHintIcon = 1015;

// The context arrives as the lParam of WM_INITDIALOG and Init keeps it in the dialog's user slot.
// Messages sent before that find a zeroed slot, so the result is null for them.
PageContext* ContextOf(HWND dialog) { return reinterpret_cast<PageContext*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// ---- Print position (163) ----

namespace position {

constexpr int kDialogNumber = 163;
constexpr int kPicture = 1896, kDirection = 1897, kDirectionLabel = 1895, kStopIcon = 1891;
constexpr int kTopEdge = 1892, kCentre = 1893, kBackEdge = 1894;
// The index in this array is the value of nPrintPosition: 0 top edge, 1 centre, 2 back edge.
// ShowRadios and StoreRadios both rely on that order.
constexpr int kRadios[] = {kTopEdge, kCentre, kBackEdge};

// clang-format off
const DWORD kHelpIds[] = {
    1891, 9310, 1892, 9310, 1893, 9310, 1894, 9310, 1895, kNoHelp, 1896, kNoHelp, 1897, kNoHelp, 1015, kNoHelp,
    1016, kNoHelp, 1069, kNoHelp, 1032, 9510, 0, 0,
};
// clang-format on

HWND PageTooltip(HWND dialog) { return Page_Tooltip(GetParent(dialog)); }

void ShowRadios(HWND dialog, BYTE value)
{
    if (value > 2) return;  // no radio stands for another value
    for (int i = 0; i < 3; ++i) CheckDlgButton(dialog, kRadios[i], i == value ? BST_CHECKED : BST_UNCHECKED);
}

// With no radio checked the field keeps its value, so a position above 2, which ShowRadios leaves
// unmarked, survives OK.
void StoreRadios(HWND dialog, OEMDEV& s)
{
    for (BYTE i = 0; i < 3; ++i)
        if (IsDlgButtonChecked(dialog, kRadios[i]) == BST_CHECKED) {
            s.nPrintPosition = i;
            return;
        }
}

// The picture and its mask at the item's top left, in black on white whatever the DC held.
void DrawPair(const DRAWITEMSTRUCT* item, WORD picture, WORD mask)
{
    HMODULE resources = Ui_ResourceLibrary();
    if (!resources) return;
    HBITMAP image = LoadBitmapW(resources, MAKEINTRESOURCEW(picture));
    HBITMAP maskBitmap = LoadBitmapW(resources, MAKEINTRESOURCEW(mask));
    if (image && maskBitmap) {
        // The image's size is used for both copies, so the mask has to be at least as large.
        const SIZE size = Ui_GetBitmapSize(image);
        // Copying a monochrome bitmap to a colour DC turns its 0 bits into the text colour and its
        // 1 bits into the background colour. Black and white therefore make the AND below clear
        // the picture's area and keep the rest; other colours would tint the result.
        const COLORREF oldText = SetTextColor(item->hDC, RGB(0, 0, 0));
        const COLORREF oldBack = SetBkColor(item->hDC, RGB(255, 255, 255));
        HDC memory = CreateCompatibleDC(item->hDC);
        HGDIOBJ old = SelectObject(memory, maskBitmap);
        BitBlt(item->hDC, item->rcItem.left, item->rcItem.top, size.cx, size.cy, memory, 0, 0, SRCAND);
        SelectObject(memory, image);
        // The XOR puts the image onto the pixels the mask cleared to black. Where the mask kept
        // the background, black image pixels leave it unchanged.
        BitBlt(item->hDC, item->rcItem.left, item->rcItem.top, size.cx, size.cy, memory, 0, 0, SRCINVERT);
        // A bitmap still selected into a DC can't be deleted, so the old one goes back in before
        // the DC and both bitmaps are released.
        SelectObject(memory, old);
        DeleteDC(memory);
        SetTextColor(item->hDC, oldText);
        SetBkColor(item->hDC, oldBack);
    }
    // Each bitmap is released on its own, because one may have loaded when the other did not.
    if (image) DeleteObject(image);
    if (maskBitmap) DeleteObject(maskBitmap);
}

void DrawPicture(const DRAWITEMSTRUCT* item, const OEMDEV& s)
{
    switch (s.nPrintPosition) {
    case 0: DrawPair(item, 469, 470); break;
    case 1: DrawPair(item, 1020, 1021); break;
    case 2: DrawPair(item, 1022, 1023); break;
    default: break;  // no picture for a value no radio stands for
    }
}

void Init(HWND dialog, PageContext* context)
{
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    Ui_ShowDialogTexts(dialog, "Dlg_PrintPosition");
    Cst_StoreStopIconRect(dialog, Cst_StopIcons());
    // The rules run before the backup and before the radios are set, so both the copy for Cancel
    // and the marked radio reflect the settings after this pass.
    DoConstraints(0, dialog, PageTooltip(dialog), 0, -1);
    Cst_DispHint(dialog, context, kDialogNumber, TRUE);
    Page_BackUpSettings(context);
    if (const OEMDEV* s = Mdl_GetOEMDev(context)) ShowRadios(dialog, s->nPrintPosition);
    // Without the right to change document settings the choice and the Default button are
    // disabled, while OK, Cancel and Help stay usable.
    if (!Mdl_CanChangeDocSettings(context))
        for (int id : {kTopEdge, kCentre, kBackEdge, kDirectionLabel, kDefault})
            EnableWindow(GetDlgItem(dialog, id), FALSE);
    for (int id : {kPicture, kDirection}) Mdl_EnableIfVisible(GetDlgItem(dialog, id), TRUE);
}

void FitCheck(HWND dialog, PageContext* context)
{
    // The Help button has two uses: in a clip test mode it checks whether the texts of the radios,
    // label and buttons fit their controls, otherwise it opens the help topic.
    const int mode = Ui_GetClipTestMode(Mdl_GetPrinterHandle(context));
    if (!mode) {
        Mdl_ShowHelp(dialog, HELP_CONTEXT, 9300);
        return;
    }
    Ui_ClipTestBanner(u"Print Position Settings Dialog", 1);
    for (int id : kRadios) Ui_ClipTestControl(dialog, id, kFitRadio, mode);
    Ui_ClipTestControl(dialog, kDirectionLabel, kFitStatic, mode);
    for (int id : {IDOK, IDCANCEL, kDefault, kHelp}) Ui_ClipTestControl(dialog, id, kFitButton, mode);
    Ui_ClipTestBanner(u"Print Position Settings Dialog", 0);
}

bool Command(HWND dialog, PageContext* context, WORD id)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    switch (id) {
    case IDOK:
        // A click has already stored the choice, so this normally writes the same value again. The
        // dialog closes even when there are no settings to write to.
        if (s) StoreRadios(dialog, *s);
        EndDialog(dialog, IDOK);
        return true;
    case IDCANCEL:
        Page_RestoreSettings(context);
        EndDialog(dialog, IDCANCEL);
        return true;
    case kHelp: FitCheck(dialog, context); return true;
    case kDefault: {
        Mdl_FocusDlgItem(dialog, kDefault);
        const OEMDEV* d = Mdl_GetDefaultOEMDev(context);
        if (!s || !d) return true;
        // One field is taken from the defaults and the rules are then asked about the dialog as a
        // whole, with control 0 and their answer unused. Cancel can still undo this, since the
        // backup isn't renewed.
        s->nPrintPosition = d->nPrintPosition;
        DoConstraints(0, dialog, PageTooltip(dialog), 0, -1);
        Cst_DispHint(dialog, context, kDialogNumber, TRUE);
        ShowRadios(dialog, s->nPrintPosition);
        InvalidateRect(dialog, nullptr, TRUE);
        return true;
    }
    case kTopEdge:
    case kCentre:
    case kBackEdge: {
        if (!s) return true;
        // The new choice goes into the settings before the rules are asked, as the call itself
        // passes no value. If top edge (0) was set and centre is clicked, the field becomes 1; a
        // refusal writes 0 back and ShowRadios marks the top edge again.
        const BYTE old = s->nPrintPosition;
        StoreRadios(dialog, *s);
        if (Cst_IsRefused(DoConstraints(0, dialog, PageTooltip(dialog), id, -1))) s->nPrintPosition = old;
        Cst_DispHint(dialog, context, kDialogNumber, TRUE);
        ShowRadios(dialog, s->nPrintPosition);
        // The picture is drawn from the field, so the dialog must be repainted to show the new
        // position.
        InvalidateRect(dialog, nullptr, TRUE);
        return true;
    }
    default: return false;
    }
}

}  // namespace position

// ---- Tab width of the image shift for tab paper (2322) ----

namespace tabshift {

constexpr int kDialogNumber = 2322;
constexpr int kLabel = 2324, kEdit = 2325, kUpDown = 2326, kRange = 2327;

// Pairs of control id and help id, ended by a pair of zeros.
const DWORD kHelpIds[] = {2324, 12440, 2325, 12440, 2326, 12440, 2327, 12440, 1069, kNoHelp, 1032, 9510, 0, 0};

// The tooltip window of each open dialog, by dialog handle. Init adds the entry; WM_DESTROY
// destroys the window and removes the entry.
std::map<HWND, HWND>& Tooltips()
{
    static std::map<HWND, HWND> tooltips;
    return tooltips;
}
// Uses find rather than the index operator, so asking for an unknown dialog gives null and adds no
// entry.
HWND Tooltip(HWND dialog)
{
    auto found = Tooltips().find(dialog);
    return found == Tooltips().end() ? nullptr : found->second;
}

// The model's "TABImageShift" range (10.0 to 15.0 mm when the model gives none).
void Range(LONG& minimum, LONG& maximum)
{
    const LONG* limits = Ui_RangeLimits("TABImageShift");
    minimum = limits ? limits[0] : 0;
    maximum = limits ? limits[1] : 0;
}

std::u16string Tenths(LONG value)
{
    WCHAR text[32] = {};
    Ui_FormatTenths(value, text, 32);
    return text;
}

// A range of 100 to 150 tenths is shown as "mm[10.0...15.0]".
void ShowRange(HWND dialog)
{
    LONG minimum = 0, maximum = 0;
    Range(minimum, maximum);
    WCHAR text[64] = {};
    Dlg_FormatTenthsRange(minimum, maximum, text, 64);
    SetDlgItemTextW(dialog, kRange, text);
}

// The field counts tenths of a millimetre in spite of its name. Setting the text makes the edit
// send EN_UPDATE, which runs Typed before the next line; the position is then set explicitly,
// because Typed leaves it alone when the up-down flag is pending.
void ShowValue(HWND dialog, const OEMDEV& s)
{
    SetDlgItemTextW(dialog, kEdit, Tenths(s.nTABWidth_mm).c_str());
    SendDlgItemMessageW(dialog, kUpDown, UDM_SETPOS32, 0, s.nTABWidth_mm);
}

void EnableControls(HWND dialog, PageContext* context)
{
    // Counts through the ids 2324 to 2327, so the label, edit, up-down and range text must keep
    // consecutive numbers.
    for (int id = kLabel; id <= kRange; ++id) Mdl_EnableIfVisible(GetDlgItem(dialog, id), TRUE);
    if (!Mdl_CanChangeDocSettings(context))
        for (int id : {kEdit, kUpDown, kDefault}) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

// Stores the typed width when it is a number inside the range; false (nothing stored) otherwise.
bool StoreTyped(HWND dialog, OEMDEV& s)
{
    WCHAR text[65] = {};
    GetDlgItemTextW(dialog, kEdit, text, 65);
    LONG tenths = 0;
    if (!Dlg_ParseTenths(text, &tenths)) return false;
    LONG minimum = 0, maximum = 0;
    Range(minimum, maximum);
    // Both limits are allowed values. The check also comes before the narrowing to SHORT, so with
    // limits that fit a SHORT the cast can't cut the number.
    if (tenths < minimum || tenths > maximum) return false;
    s.nTABWidth_mm = static_cast<SHORT>(tenths);
    return true;
}

// Runs on each EN_UPDATE of the edit, whether the user typed, the up-down stepped or the program
// set the text. It filters the text, brings the up-down in line and stores the width if it is
// valid.
void Typed(HWND dialog, PageContext* context)
{
    WCHAR text[65] = {};
    GetDlgItemTextW(dialog, kEdit, text, 65);
    Ui_FilterNumericText(dialog, kEdit, text, TRUE, TRUE);
    // The filter may have replaced the text in the control, so it is read again before it is
    // parsed.
    GetDlgItemTextW(dialog, kEdit, text, 65);
    // When the flag is set, the text came from an up-down step and the control moves its position
    // itself; setting it here as well would count the step twice. For typed text the position
    // follows the number: 12.5 gives 1250 hundredths, so 125.
    if (!Dlg_TakeUpDownFlag(context))
        SendDlgItemMessageW(dialog, kUpDown, UDM_SETPOS32, 0, Ui_ParseHundredths(text) / 10);
    // Half-typed numbers are expected here, so the result is ignored: with a range of 100 to 150,
    // typing "1" gives 10 tenths and the settings keep the last valid width.
    if (OEMDEV* s = Mdl_GetOEMDev(context)) StoreTyped(dialog, *s);
}

void Init(HWND dialog, PageContext* context)
{
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    Ui_ShowDialogTexts(dialog, "Dlg_TABImageShift");
    Cst_CreateStopIconTooltips(dialog);
    // The tooltip must be registered before DoConstraints below, which is given the window that
    // Tooltip finds in the map.
    Tooltips()[dialog] = Cst_CreateTooltipWindow(dialog);
    Cst_StoreStopIconRect(dialog, Cst_StopIcons());
    DoConstraints(0, dialog, Tooltip(dialog), 0, -1);
    LONG minimum = 0, maximum = 0;
    Range(minimum, maximum);
    // Typing is limited to the longer of the two range ends as formatted, so limits shown as
    // "10.0" and "15.0" allow four characters.
    const size_t chars = std::max(Tenths(minimum).size(), Tenths(maximum).size());
    SendDlgItemMessageW(dialog, kEdit, EM_LIMITTEXT, chars, 0);
    if (SendDlgItemMessageW(dialog, kUpDown, UDM_GETBASE, 0, 0) != 10)
        SendDlgItemMessageW(dialog, kUpDown, UDM_SETBASE, 10, 0);
    // The range is set before the value is shown, because the up-down forces a position outside
    // its range to the nearest limit.
    SendDlgItemMessageW(dialog, kUpDown, UDM_SETRANGE32, static_cast<WPARAM>(minimum), maximum);
    ShowRange(dialog);
    if (const OEMDEV* s = Mdl_GetOEMDev(context)) ShowValue(dialog, *s);
    Dlg_TakeUpDownFlag(context);  // showing the value is not a change of the user's
    // Taken after the rules have run and the value is shown, so Cancel returns to that state.
    Page_BackUpSettings(context);
    EnableControls(dialog, context);
}

// The range warning: message 2, a blank line, then message 55 naming the field, formatted with the
// range in whole millimetres, within the 290 characters of a message.
void ShowRangeWarning(HWND dialog, LONG minimum, LONG maximum)
{
    WCHAR caption[kMessageBoxChars] = {}, range[kMessageBoxChars] = {}, field[kMessageBoxChars] = {};
    Ui_GetMessageStr(1, caption, kMessageBoxChars);
    Ui_GetMessageStr(2, range, kMessageBoxChars);
    Ui_GetMessageStr(55, field, kMessageBoxChars);
    // Cut to one character less than the buffer, leaving room for the terminator.
    const std::u16string format = (std::u16string(range) + u"\n\n" + field).substr(0, kMessageBoxChars - 1);
    WCHAR text[kMessageBoxChars] = {};
    Txt_Format(text, kMessageBoxChars, format.c_str(),
               {TextFormatArg::Number(minimum), TextFormatArg::Number(maximum)});
    MessageBoxW(dialog, text, caption, MB_ICONWARNING);
}

void Ok(HWND dialog, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (s && StoreTyped(dialog, *s)) {
        EndDialog(dialog, IDOK);
        return;
    }
    LONG minimum = 0, maximum = 0;
    Range(minimum, maximum);
    // Integer division drops the tenths, so limits of 100 and 150 are named as 10 and 15.
    ShowRangeWarning(dialog, minimum / 10, maximum / 10);
    Mdl_FocusDlgItem(dialog, kEdit);
}

bool Command(HWND dialog, PageContext* context, WORD id, WORD code)
{
    if (id == kEdit) {
        // EN_UPDATE comes before the edit redraws, so characters the filter removes don't appear
        // first. Other notifications of the edit are left unhandled.
        if (code != EN_UPDATE) return false;
        Typed(dialog, context);
        return true;
    }
    switch (id) {
    case IDOK: Ok(dialog, context); return true;
    case IDCANCEL:
        Page_RestoreSettings(context);
        EndDialog(dialog, IDCANCEL);
        return true;
    case kHelp: Mdl_ShowHelp(dialog, HELP_CONTEXT, 12430); return true;
    case kDefault: {
        Mdl_FocusDlgItem(dialog, kDefault);
        OEMDEV* s = Mdl_GetOEMDev(context);
        const OEMDEV* d = Mdl_GetDefaultOEMDev(context);
        if (!s || !d) return true;
        s->nTABWidth_mm = d->nTABWidth_mm;
        ShowRange(dialog);
        ShowValue(dialog, *s);
        DoConstraints(0, dialog, Tooltip(dialog), 0, -1);
        // The rules may have altered the state of the controls, so the enabling and the read-only
        // lock are applied again after them.
        EnableControls(dialog, context);
        return true;
    }
    default: return false;
    }
}

}  // namespace tabshift

}  // namespace

// Needs at least one digit, so that an empty field or a lone point is not taken for 0; on failure
// *tenths is left untouched. A second decimal is dropped, not rounded: 12.57 gives 1257 hundredths
// and then 125.
bool Dlg_ParseTenths(LPCWSTR text, LONG* tenths)
{
    if (!text) return false;
    bool digit = false;
    for (const WCHAR* c = text; *c; ++c) digit |= *c >= u'0' && *c <= u'9';
    if (!digit) return false;
    *tenths = Ui_ParseHundredths(text) / 10;
    return true;
}

void Dlg_FormatTenthsRange(LONG minimum, LONG maximum, LPWSTR out, int count)
{
    auto part = [](LONG value) {
        // The negation is done in unsigned arithmetic, because negating the smallest LONG as a
        // signed number would overflow. For 125 the parts are 125 / 10 = 12 and 125 % 10 = 5,
        // giving "12.5".
        const unsigned long magnitude =
            value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
        return std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
    };
    const std::string text = "mm[" + part(minimum) + "..." + part(maximum) + "]";
    wstr::Copy(out, count, wstr::FromAscii(text).c_str());
}

// Marks the next text change as coming from the up-down. The other bits of the flags word are
// kept, and without a work area nothing happens.
void Dlg_SetUpDownFlag(PageContext* context)
{
    if (BYTE* area = Mdl_GetPageWorkArea(context))
        cst_work_area::Write(area, cst_work_area::kFlags,
                             cst_work_area::Read(area, cst_work_area::kFlags) | kUpDownTextFlag);
}

// Reads and clears the flag in one go, so one mark covers one text change; a second call returns
// false until the flag is set again.
bool Dlg_TakeUpDownFlag(PageContext* context)
{
    BYTE* area = Mdl_GetPageWorkArea(context);
    if (!area) return false;
    const LONG flags = cst_work_area::Read(area, cst_work_area::kFlags);
    cst_work_area::Write(area, cst_work_area::kFlags, flags & ~kUpDownTextFlag);
    return (flags & kUpDownTextFlag) != 0;
}

// Handles UDN_DELTAPOS, which the up-down sends before it moves. The text of the buddy edit is
// written here in tenths format, and Typed then stores the width.
BOOL Dlg_ApplyUpDownDeltaTenths(HWND, PageContext* context, const NMUPDOWN* change)
{
    if (!change) return FALSE;
    HWND upDown = change->hdr.hwndFrom;
    HWND buddy = reinterpret_cast<HWND>(SendMessageW(upDown, UDM_GETBUDDY, 0, 0));
    LONG low = 0, high = 0;
    SendMessageW(upDown, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    // An up-down may have its upper limit below its lower one, so the two are put in order before
    // clamping. With a range of 100 to 150, position 148 and a step of 5 give 153, which becomes
    // 150.
    if (low > high) std::swap(low, high);
    const LONG value = std::max(low, std::min(high, change->iPos + change->iDelta));
    // Has to come before SetWindowTextW, which sends EN_UPDATE while it runs; Typed takes the flag
    // during that call.
    Dlg_SetUpDownFlag(context);
    WCHAR text[32] = {};
    Ui_FormatTenths(value, text, 32);
    if (buddy) SetWindowTextW(buddy, text);
    return FALSE;  // the up-down takes the new position, from which the next step counts
}

INT_PTR CALLBACK Dlg_PrintPositionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    // The hook sees each message first, and when it handles one its result is returned and nothing
    // below runs.
    if (Page_DeviceDialogHook(position::kDialogNumber, dialog, message, wParam, lParam, &hooked)) return hooked;
    PageContext* context = message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : ContextOf(dialog);
    switch (message) {
    case WM_INITDIALOG: position::Init(dialog, context); return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item) return FALSE;
        switch (item->CtlID) {
        case kHintIcon: Cst_DrawHintIcon(item); return TRUE;
        case position::kStopIcon:
            Cst_ReqDrawStopInfoIcon(dialog, position::kStopIcon, item, Cst_StopIcons());
            return TRUE;
        case position::kPicture:
            if (const OEMDEV* s = Mdl_GetOEMDev(context)) position::DrawPicture(item, *s);
            return TRUE;
        case position::kDirection: position::DrawPair(item, 471, 472); return TRUE;
        default: return FALSE;
        }
    }
    case WM_HELP:
    case WM_CONTEXTMENU: Page_DialogHelp(message, wParam, lParam, position::kHelpIds); return TRUE;
    case WM_COMMAND: return position::Command(dialog, context, LOWORD(wParam)) ? TRUE : FALSE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK Dlg_TabImageShiftProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(tabshift::kDialogNumber, dialog, message, wParam, lParam, &hooked)) return hooked;
    PageContext* context = message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : ContextOf(dialog);
    switch (message) {
    case WM_INITDIALOG: tabshift::Init(dialog, context); return TRUE;
    case WM_DESTROY: {
        auto found = tabshift::Tooltips().find(dialog);
        if (found != tabshift::Tooltips().end()) {
            // The tooltip may already be gone by now, hence the IsWindow test. The entry is erased
            // either way, so a later dialog that gets the same handle doesn't find a stale window.
            if (found->second && IsWindow(found->second)) DestroyWindow(found->second);
            tabshift::Tooltips().erase(found);
        }
        return FALSE;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // Other controls and tooltips send WM_NOTIFY too, so the code is checked before lParam is
        // read as an NMUPDOWN.
        if (!header || header->code != UDN_DELTAPOS) return FALSE;
        return Dlg_ApplyUpDownDeltaTenths(dialog, context, reinterpret_cast<const NMUPDOWN*>(lParam));
    }
    case WM_HELP:
    case WM_CONTEXTMENU: Page_DialogHelp(message, wParam, lParam, tabshift::kHelpIds); return TRUE;
    case WM_COMMAND: return tabshift::Command(dialog, context, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    default: return FALSE;
    }
}
