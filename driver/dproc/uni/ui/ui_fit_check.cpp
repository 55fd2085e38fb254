// The text-fit check: measuring control texts and writing the report lines.
#include "ui/ui_fit_check.h"

#include <string>

#include "text_format.h"
#include "win/gdi32.h"
#include "win/kernel32.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace {

// Capacity in characters of the buffer that each banner or report line is formatted into.
constexpr size_t kLineChars = 512;
// Pixels taken off the control's width for a combo or list row; it is also the fallback of
// MarginOf for kinds without a case of their own.
constexpr int kItemMargin = 23;

int MarginOf(int kind)
{
    switch (kind) {
    case kFitButton: return 10;
    case kFitStatic: return 0;
    case kFitCheck:
    case kFitRadio:
    case kFitOther: return 18;
    default: return kItemMargin;
    }
}

// The text as shown: "&&" is one "&", a single "&" marks the mnemonic and is not shown.
std::u16string Shown(const WCHAR* text)
{
    // For example "Save && &Print" becomes "Save & Print", so the width measured later leaves out
    // the mnemonic mark. A lone "&" at the end is dropped too, since the character after it is the
    // terminator.
    std::u16string shown;
    for (size_t i = 0; text[i]; ++i) {
        if (text[i] != u'&') {
            shown += text[i];
        } else if (text[i + 1] == u'&') {
            shown += u'&';
            // Steps over the second "&" of the pair; otherwise it would be taken as the start of
            // another pair or as a mnemonic mark.
            ++i;
        }
    }
    return shown;
}

// Width in pixels of the text on one line, measured in the dialog's device context with the
// control's own font selected.
int TextWidth(HWND dialog, HWND control, const std::u16string& text)
{
    HDC dc = GetDC(dialog);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
    // WM_GETFONT gives null for a control that uses the system font; the context then keeps the
    // font it came with.
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // The earlier font goes back before the release, so the control's font doesn't stay selected
    // in the context.
    if (old) SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    return size.cx;
}

// The whole window width with its borders, which is why callers take a margin off before comparing
// it with a text.
int WidthOf(HWND control)
{
    RECT box{};
    GetWindowRect(control, &box);
    return box.right - box.left;
}

// Combo boxes and list boxes differ here only in their message numbers: both take the row index in
// wParam and the buffer in lParam.
void Items(HWND dialog, int id, LPCWSTR label, int extraMargin, int report, int kind, UINT countMessage,
           UINT lengthMessage, UINT textMessage)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control || !IsWindowVisible(control)) return;
    const int count = static_cast<int>(SendMessageW(control, countMessage, 0, 0));
    for (int i = 0; i < count; ++i) {
        WCHAR text[256] = {};
        // The text message carries no buffer size, so a row is read only when its text and
        // terminator fit in 256 characters; longer rows get no report line.
        if (SendMessageW(control, lengthMessage, static_cast<WPARAM>(i), 0) >= 256) continue;
        SendMessageW(control, textMessage, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        Ui_ClipTestReport(kind, label, WidthOf(control), TextWidth(dialog, control, text), kItemMargin, extraMargin,
                          text, report);
    }
}

}  // namespace

// Gives 0 unless left Shift, left Ctrl and left Alt are all held down and the printer has a
// "ClipTest" value that fits a DWORD; otherwise gives that value.
int Ui_GetClipTestMode(HANDLE printer)
{
    if (!(GetKeyState(VK_LSHIFT) & 0x8000) || !(GetKeyState(VK_LCONTROL) & 0x8000) || !(GetKeyState(VK_LMENU) & 0x8000))
        return 0;
    DWORD value = 0, type = 0, needed = 0;
    WCHAR name[] = u"ClipTest";
    if (GetPrinterDataW(printer, name, &type, reinterpret_cast<LPBYTE>(&value), sizeof value, &needed) != ERROR_SUCCESS)
        return 0;
    return static_cast<int>(value);
}

void Ui_ClipTestBanner(LPCWSTR label, int start)
{
    WCHAR line[kLineChars];
    Txt_Format(line, kLineChars,
               start ? u"********** %s Start  ********************\n" : u"********** %s Finish ********************\n",
               {TextFormatArg::Text(label)});
    OutputDebugStringW(line);
}

void Ui_ClipTestControl(HWND dialog, int controlId, int kind, int report)
{
    HWND control = GetDlgItem(dialog, controlId);
    if (!control || !IsWindowVisible(control)) return;
    WCHAR text[256] = {};
    GetWindowTextW(control, text, 256);
    const std::u16string shown = Shown(text);
    Ui_ClipTestReport(kind, u"", WidthOf(control), TextWidth(dialog, control, shown), MarginOf(kind), 0, shown.c_str(),
                      report);
}

void Ui_ClipTestComboItems(HWND dialog, int comboId, LPCWSTR label, int extraMargin, int report)
{
    Items(dialog, comboId, label, extraMargin, report, kFitComboItem, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
}

void Ui_ClipTestListItems(HWND dialog, int listId, LPCWSTR label, int extraMargin, int report)
{
    Items(dialog, listId, label, extraMargin, report, kFitListItem, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
}

void Ui_ClipTestReport(int kind, LPCWSTR label, int controlWidth, int textWidth, int margin, int extraMargin,
                       LPCWSTR text, int report)
{
    // The text has to stay below the free width by 5 percent or 4 pixels, whichever is more. With
    // 110 pixels free the limit is 104; with 50 free, 5 percent leaves 47, only 3 less, so the
    // limit becomes 46.
    const int available = controlWidth - margin - extraMargin;
    int limit = static_cast<int>(available * 0.95);
    if (available - limit < 4) limit = available - 4;
    const bool fits = textWidth <= limit;
    // Modes 2 and 4 report only texts that don't fit, modes 3 and 4 add the measurements, and
    // other values give a short line for every text.
    if ((report == 2 || report == 4) && fits) return;
    const bool detailed = report == 3 || report == 4;
    const bool item = kind == kFitComboItem || kind == kFitListItem;
    // Both words are seven characters wide, which keeps the texts after them aligned.
    const WCHAR* status = fits ? u"Ok     " : u"Check!!";
    WCHAR line[kLineChars];
    // The order has to match the bracketed part of both detailed formats; the figure printed as
    // DisplayWidth is the reduced limit, not the control's width.
    const TextFormatArg details[] = {TextFormatArg::Number(limit), TextFormatArg::Number(textWidth),
                                     TextFormatArg::Number(controlWidth), TextFormatArg::Number(margin),
                                     TextFormatArg::Number(extraMargin)};
    // Only combo and list rows print the label, so Ui_ClipTestControl can pass an empty one.
    if (item && detailed) {
        Txt_Format(line, kLineChars,
                   u"%s   %s -- \"%s\"        #[DisplayWidth: %d, CharWidth: %d, Ctrl: %d, Mrgn: %d, MrgnAdd: %d]#\n",
                   {TextFormatArg::Text(status), TextFormatArg::Text(label), TextFormatArg::Text(text), details[0],
                    details[1], details[2], details[3], details[4]});
    } else if (item) {
        Txt_Format(line, kLineChars, u"%s   %s -- \"%s\"\n",
                   {TextFormatArg::Text(status), TextFormatArg::Text(label), TextFormatArg::Text(text)});
    } else if (detailed) {
        Txt_Format(line, kLineChars,
                   u"%s \"%s\"        #[DisplayWidth: %d, CharWidth: %d, Ctrl: %d, Mrgn: %d, MrgnAdd: %d]#\n",
                   {TextFormatArg::Text(status), TextFormatArg::Text(text), details[0], details[1], details[2],
                    details[3], details[4]});
    } else {
        Txt_Format(line, kLineChars, u"%s \"%s\"\n", {TextFormatArg::Text(status), TextFormatArg::Text(text)});
    }
    OutputDebugStringW(line);
}
