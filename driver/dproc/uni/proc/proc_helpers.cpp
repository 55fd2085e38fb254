// The common helpers of QELMAR_U's pages and dialogs. Texts of the description data used as
// formats go through the one formatter with the placeholders declared.
#include "proc/proc_helpers.h"

#include <cstring>
#include <vector>

#include "cipher/secret.h"
#include "devmode/user_registry.h"
#include "model/device_options.h"
#include "xpd/xpd_file.h"
#include "printer_facts.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "text_format.h"
#include "win/commctrl.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

void Mdl_ShowWindowEnabled(HWND window, BOOL show)
{
    if (!window) return;
    ShowWindow(window, show ? SW_SHOW : SW_HIDE);
    EnableWindow(window, show);
}

void Mdl_ShowDlgItem(HWND dialog, int id, BOOL show) { Mdl_ShowWindowEnabled(GetDlgItem(dialog, id), show); }

void Mdl_EnableIfVisible(HWND window, BOOL enable)
{
    if (!window) return;
    if (!enable) {
        EnableWindow(window, FALSE);
        return;
    }
    // ShowWindow answers whether the window was visible before.
    const BOOL wasVisible = ShowWindow(window, SW_SHOW);
    if (!wasVisible) ShowWindow(window, SW_HIDE);
    EnableWindow(window, wasVisible ? TRUE : FALSE);
}

void Mdl_AlignSliderZeroLabel(HWND dialog, void*, int trackBarId, int labelId)
{
    HWND bar = GetDlgItem(dialog, trackBarId);
    HWND label = GetDlgItem(dialog, labelId);
    if (!bar || !label) return;
    SendMessageW(bar, TBM_SETPOS, TRUE, 0);
    RECT thumb{};
    SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    MapWindowPoints(bar, dialog, reinterpret_cast<POINT*>(&thumb), 2);
    RECT box{};
    GetWindowRect(label, &box);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
    const LONG thumbWidth = thumb.right - thumb.left, labelWidth = box.right - box.left;
    const LONG left = thumb.left + (thumbWidth + 1) / 2 - (labelWidth + 1) / 2;
    MoveWindow(label, left, box.top, labelWidth, box.bottom - box.top, FALSE);
}

void Mdl_SetDlgItemNumber(HWND dialog, void*, LPCSTR key, int keyLength, const DlgDispStringRow* table, int value,
                          int id, BOOL noSign)
{
    if (!table || !key || keyLength < 0) return;
    for (const DlgDispStringRow* row = table; row->ids[0] != 0 || row->key[0]; ++row) {
        const size_t compared = std::min<size_t>(static_cast<size_t>(keyLength), sizeof row->key);
        if (std::strncmp(row->key, key, compared) != 0) continue;
        WCHAR format[kDisplayTextChars];
        std::memcpy(format, row->text, sizeof format);
        format[kDisplayTextChars - 1] = 0;
        WCHAR text[kDisplayTextChars];
        // Without a text of its own a signed value shows its sign: "+5", "-5" (never "+-5").
        Txt_Format(text, kDisplayTextChars, format[0] ? format : (noSign ? u"%d" : u"%+d"),
                   {TextFormatArg::Number(value)});
        SetDlgItemTextW(dialog, id, text);
        return;
    }
}

BOOL Mdl_ShowWarningMessage(HWND owner, int captionOffset, int textOffset, void*)
{
    WCHAR caption[kMessageChars], text[kMessageChars];
    // Offsets are message numbers times the slot length; one that is not a slot start reads empty.
    auto read = [](int offset, WCHAR* out) {
        const bool slotStart = offset >= 0 && offset % kMessageChars == 0;
        return slotStart ? Ui_GetMessageText(MessageTable::Message, offset / kMessageChars, out, kMessageChars)
                         : (out[0] = 0, 0);
    };
    if (read(captionOffset, caption) == 0 || read(textOffset, text) == 0) return FALSE;
    MessageBoxW(owner, text, caption, MB_ICONWARNING);
    return TRUE;
}

int Mdl_GetNupOrderKind(const OEMDEV* record)
{
    if (!record) return -1;
    int n = record->bNup ? record->nNup : 0;
    if (n >= 7 && n <= 9) n = 0;  // posters
    if (n == 1) return record->nOrientation == 1 ? 0 : 1;
    return n >= 2 && n <= 5 ? 2 : -1;
}

void Mdl_FormatPageNumberText(const OEMDEV* record, WCHAR* out, size_t capacity)
{
    if (!out || capacity == 0) return;
    out[0] = 0;
    if (!record) return;
    const long long start = record->DateTimePageNo.nPN_StartNum;
    const long long chapter = record->DateTimePageNo.nPN_ChapterNum;
    using Arg = TextFormatArg;
    switch (record->DateTimePageNo.bPN_PageNumFormat) {
    case 1:
        Txt_Format(out, capacity, u"%d/%s", {Arg::Number(start), Arg::Text(Ui_TextSettings().pageNumberPreview)});
        break;
    case 2: Txt_Format(out, capacity, u"%d", {Arg::Number(start)}); break;
    case 3: Txt_Format(out, capacity, u"-%d-", {Arg::Number(start)}); break;
    case 4: Txt_Format(out, capacity, u"%d-%d", {Arg::Number(chapter), Arg::Number(start)}); break;
    default: Txt_Format(out, capacity, u"P%d", {Arg::Number(start)}); break;
    }
}

void Mdl_ShowPageNumberText(HWND dialog, const PageContext* context, int id)
{
    WCHAR text[MAX_PATH];
    Mdl_FormatPageNumberText(Mdl_GetOEMDev(context), text, MAX_PATH);
    SetDlgItemTextW(dialog, id, text);
}

BOOL Mdl_Cp1252ToUtf8(int sourceLength, char* out, int outSize, const char* source)
{
    if (!out || outSize <= 0) return FALSE;
    if (sourceLength <= 0 || !source) return TRUE;
    // The text may be a password: the working copies are wiped however the conversion ends.
    std::vector<WCHAR> wide(static_cast<size_t>(sourceLength) + 1);
    std::vector<char> utf8;
    struct Wipe {
        std::vector<WCHAR>& wide;
        std::vector<char>& utf8;
        ~Wipe()
        {
            Auth_WipeSecret(wide.data(), wide.size() * sizeof(WCHAR));
            Auth_WipeSecret(utf8.data(), utf8.size());
        }
    } wipe{wide, utf8};
    const int units = MultiByteToWideChar(1252, MB_PRECOMPOSED, source, sourceLength, wide.data(), sourceLength);
    if (units <= 0) return FALSE;
    // Room for the terminator is kept inside the output.
    utf8.resize(static_cast<size_t>(units) * 3 + 1);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, utf8.data(), static_cast<int>(utf8.size()),
                                          nullptr, nullptr);
    if (bytes <= 0) return FALSE;
    // Cut at a character boundary: never leave a partial UTF-8 sequence before the terminator.
    int keep = std::min(bytes, outSize - 1);
    while (keep > 0 && keep < bytes && (static_cast<unsigned char>(utf8[keep]) & 0xC0) == 0x80) --keep;
    std::memcpy(out, utf8.data(), static_cast<size_t>(keep));
    out[keep] = 0;
    return TRUE;
}

BOOL Mdl_ShellOpen(HWND owner, LPCWSTR target)
{
    const HINSTANCE result = ShellExecuteW(owner, u"open", target, nullptr, nullptr, SW_SHOW);
    return reinterpret_cast<uintptr_t>(result) > 32 ? TRUE : FALSE;
}

BOOL Mdl_CanMeasureText(HDC dc, LPCWSTR text, void*, void*)
{
    if (!text) return FALSE;
    for (const WCHAR* c = text; *c; ++c) {
        ABC spacing{};
        if (!GetCharABCWidthsW(dc, *c, *c, &spacing)) return FALSE;
    }
    return TRUE;
}

BOOL Mdl_IsAuthOptionSelected(HWND page)
{
    constexpr int kDeviceOptionList = 1078;
    HWND list = GetDlgItem(page, kDeviceOptionList);
    if (!list || !g_deviceOptionTable) return FALSE;
    const LRESULT row = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (row < 0) return FALSE;
    const LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
    for (const DeviceOptionEntry* entry = g_deviceOptionTable; entry->key[0]; ++entry) {
        if (entry->id != data) continue;
        if (Xpd_NameEquals(entry->key, "DevUserAuthentication") || Xpd_NameEquals(entry->key, "DevAccountTrack"))
            return TRUE;
    }
    return FALSE;
}

BOOL Mdl_InterSheetListUsesTabPaper(const PageContext* context)
{
    const OEMDEV* record = Mdl_GetOEMDev(context);
    const BYTE* workArea = Mdl_GetPageWorkArea(context);
    if (!record || !workArea || !record->CoverMFP.bUsePerPageSet) return FALSE;
    const int number = record->CoverMFP.nPerPageList;
    if (number < 1 || number > kInterSheetLists) return FALSE;
    const InterSheetList* list = nullptr;
    std::memcpy(&list, workArea + sheet_context::kWorkAreaSheetLists + (number - 1) * sizeof list, sizeof list);
    if (!list || !list->pages) return FALSE;
    for (LONG i = 0; i < list->pageCount && i < kMaxInterSheetPages; ++i) {
        if (list->pages[i].fgUseTabPaper) return TRUE;
    }
    return FALSE;
}
