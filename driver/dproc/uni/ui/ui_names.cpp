// Names the pages show: the model's language code, the printer's driver name, the My Tab menu
// texts, and the check-mark image list of the settings lists.
#include "ui/ui_common.h"

#include <cstring>
#include <iterator>

#include "model/model_record.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace {

// A lookup row that ties the language id of the model record to the text returned for it.
struct LanguageCode {
    LONG id;
    const char* code;
};
// The whole id has to match; there is no fallback from a regional id to its primary language.
// 0x0409 gives "EN-US", but 0x0407 has no row of its own and comes out as the hex text "0407", not
// as "DE".
constexpr LanguageCode kLanguageCodes[] = {
    {0x0009, "EN"}, {0x0409, "EN-US"}, {0x0809, "EN-GB"}, {0x000c, "FR"},    {0x0007, "DE"}, {0x0010, "IT"},
    {0x000a, "ES"}, {0x0011, "JA"},    {0x0804, "ZH-CN"}, {0x0404, "ZH-TW"}, {0x0012, "KO"}, {0x0005, "CS"},
    {0x000d, "HE"}, {0x000e, "HU"},    {0x0015, "PL"},    {0x0016, "PT"},    {0x0019, "RU"}, {0x001b, "SK"},
    {0x0001, "AR"}, {0x0006, "DA"},    {0x001d, "SV"},    {0x000b, "FI"},    {0x0014, "NO"}, {0x0013, "NL"},
    {0x0018, "RO"}, {0x001f, "TR"},    {0x0008, "EL"},    {0x0027, "LT"},    {0x0025, "ET"}, {0x0026, "LV"},
    {0x0024, "SL"}, {0x0022, "UK"},    {0x001a, "HR"},    {0x003e, "MS"},    {0x0021, "ID"}, {0x001e, "TH"},
    {0x002a, "VI"}, {0x0020, "UR"},    {0x0039, "HI"},    {0x0050, "MN"},    {0x0036, "AF"}, {0x0003, "CA"},
    {0x0029, "FA"}, {0x0023, "BE"},    {0x0002, "BG"},    {0x003a, "MT"},
};
static_assert(std::size(kLanguageCodes) == 46);

// Both buffers serve the whole process and are cleared and refilled at each call of their
// function, so a caller that wants to keep a text copies it before the next call.
WCHAR g_languageCode[64];
WCHAR g_driverName[MAX_PATH];

}  // namespace

// Without a model the id is 0, which has no row, so the answer is "0000" and not an empty text.
LPCWSTR Ui_GetLanguageCode()
{
    const LONG id = Ui_Model() ? Ui_Model()->LangId : 0;
    char code[16] = {};
    const char* known = nullptr;
    for (const LanguageCode& entry : kLanguageCodes)
        if (entry.id == id) {
            known = entry.code;
            break;
        }
    if (known) {
        CopyAscii(code, sizeof code, known);
    } else {
        static constexpr char kHex[] = "0123456789abcdef";
        // Takes the low 16 bits, highest digit first: 0x0c0a is shifted by 12, 8, 4 and 0 and
        // gives "0c0a". The zeroed array supplies the terminator.
        for (int i = 0; i < 4; ++i) code[i] = kHex[(static_cast<DWORD>(id) >> (12 - 4 * i)) & 0xF];
    }
    std::memset(g_languageCode, 0, sizeof g_languageCode);
    // The table codes are upper case already, so the folding matters for the hex digits: "0c0a"
    // becomes "0C0A".
    for (int i = 0; code[i]; ++i)
        g_languageCode[i] = static_cast<WCHAR>(code[i] >= 'a' && code[i] <= 'z' ? code[i] - 32 : code[i]);
    return g_languageCode;
}

// The result is never null; whatever fails on the way leaves the empty text.
LPCWSTR Ui_GetDriverNameOfPrinter(HANDLE printer)
{
    std::memset(g_driverName, 0, sizeof g_driverName);
    DWORD needed = 0;
    // This call has no buffer and is expected to fail; it is made for the size it leaves in
    // `needed`.
    GetPrinterDriverW(printer, nullptr, 1, nullptr, 0, &needed);
    if (needed == 0) return g_driverName;
    auto* buffer = static_cast<BYTE*>(LocalAlloc(LPTR, needed));
    if (!buffer) return g_driverName;
    if (GetPrinterDriverW(printer, nullptr, 1, buffer, needed, &needed)) {
        // The name lies inside `buffer`, so it has to be copied out before the buffer is freed.
        const LPCWSTR name = reinterpret_cast<const DRIVER_INFO_1W*>(buffer)->pName;
        for (size_t i = 0; name && i < MAX_PATH - 1 && name[i]; ++i) g_driverName[i] = name[i];
    }
    LocalFree(buffer);
    return g_driverName;
}

// `out` must have room for kMyTabMenuTextChars characters; it stays untouched when the key is not
// found. A row whose first id is 0 ends the table.
BOOL Ui_GetMyTabMenuText(LPCSTR key, LPWSTR out)
{
    const DlgDispStringRow* row = Ui_DlgTextTable("MyTab_Right_Menu");
    for (; row != nullptr && row->ids[0] != 0; ++row) {
        if (std::strcmp(row->key, key) != 0) continue;
        wstr::Copy(out, kMyTabMenuTextChars, row->text);
        return TRUE;
    }
    return FALSE;
}

namespace {

// Rows `top` to `top + height` of `bitmap` as a bitmap of their own of `bits` bits per pixel.
HBITMAP CutStrip(HBITMAP bitmap, int width, int top, int height, UINT bits)
{
    HBITMAP strip = CreateBitmap(width, height, 1, bits, nullptr);
    HDC source = CreateCompatibleDC(nullptr);
    HDC target = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSource = SelectObject(source, bitmap);
    HGDIOBJ oldTarget = SelectObject(target, strip);
    BitBlt(target, 0, 0, width, height, source, 0, top, SRCCOPY);
    // A bitmap can be selected into one device context at a time: `bitmap` must be released for
    // the next strip, and `strip` before the image list reads it. The caller deletes the strip.
    SelectObject(target, oldTarget);
    SelectObject(source, oldSource);
    DeleteDC(target);
    DeleteDC(source);
    return strip;
}

}  // namespace

// The caller owns the list. When the pictures or masks cannot be loaded the list still comes back,
// but empty; null means the list itself could not be made.
HIMAGELIST Ui_CreateCheckImageList()
{
    constexpr int kSide = 15;
    constexpr int kImages = 3;
    HIMAGELIST list = ImageList_Create(kSide, kSide, ILC_MASK, kImages, 0);
    if (!list) return nullptr;
    HINSTANCE images = GetImgResInst();
    HBITMAP pictures = images ? LoadBitmapW(images, MAKEINTRESOURCEW(10034)) : nullptr;
    HBITMAP masks = images ? LoadBitmapW(images, MAKEINTRESOURCEW(10035)) : nullptr;
    BITMAP info{};
    if (pictures && masks && GetObjectW(pictures, sizeof info, &info) != 0) {
        // The three images are stacked vertically: a bitmap 45 rows high is cut at rows 0, 15 and
        // 30.
        const int third = info.bmHeight / kImages;
        for (int k = 0; k < kImages && third > 0; ++k) {
            HBITMAP picture = CutStrip(pictures, info.bmWidth, k * third, third, 32);
            HBITMAP mask = CutStrip(masks, info.bmWidth, k * third, third, 1);
            // The list keeps copies of the pixels, so both strips are deleted right after.
            ImageList_Add(list, picture, mask);
            DeleteObject(picture);
            DeleteObject(mask);
        }
    }
    if (pictures) DeleteObject(pictures);
    if (masks) DeleteObject(masks);
    return list;
}
