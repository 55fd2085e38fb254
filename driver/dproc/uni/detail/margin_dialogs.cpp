// What the margin and shift detail dialogs share: the unit arithmetic of the binding margin and
// of the image shift, and the steps every one of the four repeats.
#include "detail/margin_dialogs.h"

#include <cstring>
#include <map>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_state.h"
#include "ui/ui_common.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace {

// Gives the distance from zero, so that the shift conversions can round a size and put the sign
// back afterwards.
LONG Magnitude(LONG value) { return value < 0 ? -value : value; }

// Maps each dialog to its tooltip window; CreateTooltips adds the entry and DestroyTooltip removes
// it.
std::map<HWND, HWND>& Tooltips()
{
    static std::map<HWND, HWND> tooltips;
    return tooltips;
}

}  // namespace

// 127 is half the divisor, so the division rounds to nearest: 10 mm gives 10127 / 254 = 39. The
// product is 64-bit to avoid overflow.
LONG Dlg_BindingInchFromMm(LONG mm) { return static_cast<LONG>((static_cast<long long>(mm) * 1000 + 127) / 254); }

LONG Dlg_BindingMmFromInch(LONG inch)
{
    // Rounding twice can differ from rounding once: 53 gives 13512 / 100 = 135 tenths, then 140 /
    // 10 = 14 mm, although 13.462 mm is nearer to 13.
    const long long tenths = (static_cast<long long>(inch) * 254 + 50) / 100;
    return static_cast<LONG>((tenths + 5) / 10);
}

void Dlg_BindingInchRange(LONG minimumMm, LONG maximumMm, LONG* minimumInch, LONG* maximumInch)
{
    *minimumInch = static_cast<LONG>((static_cast<long long>(minimumMm) * 1000 + 253) / 254);
    *maximumInch = static_cast<LONG>(static_cast<long long>(maximumMm) * 1000 / 254);
}

LONG Dlg_ShiftInchFromTenths(LONG tenths)
{
    // Integer division truncates toward zero, so the half is added to the magnitude: 100 and -100
    // give 394 and -394.
    const LONG inch = static_cast<LONG>((static_cast<long long>(Magnitude(tenths)) * 1000 + 127) / 254);
    return tenths < 0 ? -inch : inch;
}

LONG Dlg_ShiftTenthsFromInch(LONG inch)
{
    // Inverse of the conversion above, with 500 as half the divisor: 394 gives 100576 / 1000 =
    // 100.
    const LONG tenths = static_cast<LONG>((static_cast<long long>(Magnitude(inch)) * 254 + 500) / 1000);
    return inch < 0 ? -tenths : tenths;
}

void Dlg_ShiftRangeToInch(LONG* minimumInch, LONG* maximumInch, LONG minimum, LONG maximum)
{
    if (Magnitude(minimum) == Magnitude(maximum)) {
        // Truncation keeps the limit inside the metric range: -100 to 100 becomes -393 to 393,
        // where rounding to nearest would give 394.
        const LONG m = static_cast<LONG>(static_cast<long long>(Magnitude(maximum)) * 1000 / 254);
        *minimumInch = -m;
        *maximumInch = m;
        return;
    }
    *minimumInch = static_cast<LONG>((static_cast<long long>(minimum) * 1000 + 253) / 254);
    *maximumInch = static_cast<LONG>(static_cast<long long>(maximum) * 1000 / 254);
}

void Dlg_FormatShiftRange(BOOL inch, LONG minimum, LONG maximum, LPWSTR out, int count)
{
    if (!out || count <= 0) return;
    out[0] = 0;
    // The text was emptied above, so a range of 0 to 0 shows nothing.
    if (minimum == 0 && maximum == 0) return;
    // Each limit keeps its sign, also one whose whole part is 0 ("-0.5").
    WCHAR low[32] = {}, high[32] = {};
    if (inch) {
        Ui_FormatThousandths(minimum, low, 32);
        Ui_FormatThousandths(maximum, high, 32);
    } else {
        Ui_FormatTenths(minimum, low, 32);
        Ui_FormatTenths(maximum, high, 32);
    }
    const std::u16string text = (inch ? u"inch[" : u"mm[") + std::u16string(low) + u"..." + high + u"]";
    wstr::Copy(out, count, text.c_str());
}

namespace margins {

// Null until the dialog's DWLP_USER slot has been filled.
PageContext* ContextOf(HWND dialog) { return reinterpret_cast<PageContext*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

void CreateTooltips(HWND dialog)
{
    Cst_CreateStopIconTooltips(dialog);
    // Call once per dialog: a second call replaces the stored handle, and DestroyTooltip then
    // reaches only the newer window.
    Tooltips()[dialog] = Cst_CreateTooltipWindow(dialog);
}

HWND Tooltip(HWND dialog)
{
    // Uses find because operator[] would add an empty entry for an unknown dialog.
    auto found = Tooltips().find(dialog);
    return found == Tooltips().end() ? nullptr : found->second;
}

void DestroyTooltip(HWND dialog)
{
    auto found = Tooltips().find(dialog);
    if (found == Tooltips().end()) return;
    // The window may already be gone. The entry is erased either way, so a later dialog with a
    // reused handle cannot find a stale tooltip.
    if (found->second && IsWindow(found->second)) DestroyWindow(found->second);
    Tooltips().erase(found);
}

void ShowRangeMessage(HWND dialog, int slot, std::initializer_list<TextFormatArg> args)
{
    constexpr int kResultChars = 260;
    WCHAR caption[kMessageBoxChars] = {}, format[kMessageBoxChars] = {}, text[kResultChars] = {};
    Ui_GetMessageStr(1, caption, kMessageBoxChars);
    // The arguments must match the placeholders of this message, which serves as the format.
    Ui_GetMessageStr(slot, format, kMessageBoxChars);
    Txt_Format(text, kResultChars, format, args);
    MessageBoxW(dialog, text, caption, MB_ICONWARNING);
}

void DrawPicturePair(const DRAWITEMSTRUCT* item, WORD picture, WORD mask)
{
    HMODULE resources = Ui_ResourceLibrary();
    if (!item || !resources) return;
    HBITMAP image = LoadBitmapW(resources, MAKEINTRESOURCEW(picture));
    HBITMAP maskBitmap = LoadBitmapW(resources, MAKEINTRESOURCEW(mask));
    if (image && maskBitmap) {
        const SIZE size = Ui_GetBitmapSize(image);
        // A monochrome mask takes its colours from the target DC: 0 bits become black and 1 bits
        // white. SRCAND then clears the black area and keeps the rest, and SRCINVERT puts the
        // picture into the cleared area.
        const COLORREF oldText = SetTextColor(item->hDC, RGB(0, 0, 0));
        const COLORREF oldBack = SetBkColor(item->hDC, RGB(255, 255, 255));
        HDC memory = CreateCompatibleDC(item->hDC);
        HGDIOBJ old = SelectObject(memory, maskBitmap);
        BitBlt(item->hDC, item->rcItem.left, item->rcItem.top, size.cx, size.cy, memory, 0, 0, SRCAND);
        SelectObject(memory, image);
        BitBlt(item->hDC, item->rcItem.left, item->rcItem.top, size.cx, size.cy, memory, 0, 0, SRCINVERT);
        // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
        SelectObject(memory, old);
        DeleteDC(memory);
        SetTextColor(item->hDC, oldText);
        SetBkColor(item->hDC, oldBack);
    }
    // Outside the drawing branch, so that a bitmap is freed even when its partner failed to load.
    if (image) DeleteObject(image);
    if (maskBitmap) DeleteObject(maskBitmap);
}

void EditText(HWND dialog, int id, WCHAR* out, int chars)
{
    // Leaves an empty string if the read fails; the buffer needs room for at least the terminator,
    // which counts towards the size.
    out[0] = 0;
    GetDlgItemTextW(dialog, id, out, chars);
}

}  // namespace margins
