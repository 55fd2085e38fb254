// The label of the paper view: the document paper, an arrow, the output paper, and the number of
// copies, in white over the top of the pane; with the helpers that name papers and format sizes.
#include <cstdio>
#include <string>

#include "model/model_items.h"
#include "model/model_record.h"
#include "model/paper_lookup.h"
#include "papers/paper_lists.h"
#include "preview/paper_draw.h"
#include "proc/proc_state.h"
#include "win/wstr.h"

namespace {

constexpr int kNameChars = 260;
constexpr int kCustomPaper = 256;

bool IsUserPaper(int id) { return (id >= 512 && id <= 541) || (id & 0x1000) != 0; }

std::u16string Ascii(const char* text) { return wstr::FromAscii(text); }

// The entry of a user paper in the sheet's document paper list (the pane names user papers by it).
const PaperListEntry* UserPaperEntry(const PageContext* context, int id)
{
    int count = 0;
    const PaperListEntry* list = Prn_SheetPaperList(Mdl_GetPageWorkArea(context), &count);
    for (int i = 0; list && i < count; ++i)
        if (list[i].paperCode == id) return &list[i];
    return nullptr;
}

// A user paper's side from 0.1 mm (or, on thousandths models, from micrometres when the list has
// them) to inches in units of 1 / divisor: up at the model's minimum, down at its maximum, so that
// the figure shown stays within the limits; to the nearest otherwise. Server forms have no limits.
LONG UserPaperInches(LONG tenths, LONG micro, int divisor, LONG minimum, LONG maximum, bool limited)
{
    const bool atMinimum = limited && (micro ? micro <= minimum * 100 : tenths == minimum);
    const bool atMaximum = limited && (micro ? micro >= maximum * 100 : tenths == maximum);
    if (divisor == 1000 && micro && !atMinimum && !atMaximum) return (micro * 10 + 127) / 254;
    const LONG r = atMinimum ? 253 : atMaximum ? 0 : 127;
    return (tenths * divisor + r) / 254;
}

// "name (WxHmm)" or "name (WxH\")" for custom and user papers. `given` (0.1 mm), when set, is the
// size to show in place of the paper's own (the output paper of twice the document's size).
std::u16string WithSize(const std::u16string& name, int id, BYTE unit, PageContext* context, const OEMDEV* record,
                        bool output, const LONG* given)
{
    LONG size[2] = {0, 0}, micro[2] = {0, 0};
    if (given) {
        size[0] = given[0];
        size[1] = given[1];
    } else if (id == kCustomPaper) {
        const SizeI16 mm = output ? record->sizOutUserDefPaperMM : record->sizInUserDefPaperMM;
        size[0] = mm.cx;
        size[1] = mm.cy;
    } else if (const PaperListEntry* entry = UserPaperEntry(context, id)) {
        size[0] = entry->width;
        size[1] = entry->length;
        micro[0] = entry->widthMicro;
        micro[1] = entry->lengthMicro;
    }
    WCHAR width[64], length[64];
    if (unit == 0) {
        Ui_FormatQuotient(size[0], 10, width);
        Ui_FormatQuotient(size[1], 10, length);
        return name + u" (" + wstr::View(width).data() + u"x" + wstr::View(length).data() + u"mm)";
    }
    const bool thousandths = Ui_Model() && Ui_Model()->PaperSizeFigureMFP;
    const int divisor = thousandths ? 1000 : 100;
    LONG inches[2];
    if (id == kCustomPaper) {
        const SizeI32 in = output ? record->sizOutUserDefPaperIN : record->sizInUserDefPaperIN;
        inches[0] = in.cx;
        inches[1] = in.cy;
    } else {
        const bool limited = id >= 512 && id <= 541 && Ui_Model();
        inches[0] = UserPaperInches(size[0], micro[0], divisor, limited ? Ui_Model()->UserPaper_WidthMin : 0,
                                    limited ? Ui_Model()->UserPaper_WidthMax : 0, limited);
        inches[1] = UserPaperInches(size[1], micro[1], divisor, limited ? Ui_Model()->UserPaper_LengthMin : 0,
                                    limited ? Ui_Model()->UserPaper_LengthMax : 0, limited);
    }
    Ui_FormatQuotient(inches[0], divisor, width);
    Ui_FormatQuotient(inches[1], divisor, length);
    return name + u" (" + wstr::View(width).data() + u"x" + wstr::View(length).data() + u"\")";
}

std::u16string PaperLine(PageContext* context, const OEMDEV* record, bool output)
{
    int id = output ? record->nOutPaperSize : record->nPaperSize;
    int kind = output ? 3 : 1;
    if (output && (id == kOutputSameAsPaper || id == kOutputSameAsPaper2)) return PaperLine(context, record, false);
    // The output paper of twice the document's size: its own size and the paper it resolves to.
    LONG twice[2] = {0, 0};
    const bool doubled = output && id == kOutputPaperTwice && Mdl_GetOutputPaperSize(nullptr, record, twice);
    if (output && id == kOutputPaperTwice)
        id = Mdl_ResolveOutputPaperId(Ui_Model(), record->nPaperSize, static_cast<SHORT>(id));
    WCHAR name[kNameChars] = {};
    BYTE unit = 0;
    Ui_GetPaperNameAndUnit(id, context, name, kind, &unit);
    if (output && name[0] == 0 && id == kCustomPaper) Ui_GetPaperNameAndUnit(id, context, name, 1, &unit);
    std::u16string text(wstr::View(name));
    if (id == kCustomPaper || IsUserPaper(id))
        text = WithSize(text, id, unit, context, record, output, doubled ? twice : nullptr);
    return text;
}

// Draws `text` at (x, y), shortened with "..." when it reaches the right edge.
void DrawLine(HDC dc, std::u16string text, int x, int y, const RECT& inner)
{
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    const int available = inner.right - 2 * x;
    if (extent.cx >= available && !text.empty()) {
        text.resize(text.size() + 4);
        Ui_FitTextWithEllipsis(dc, text.data(), static_cast<int>(wstr::Length(text.c_str())), extent.cx, available);
    }
    const int length = static_cast<int>(wstr::Length(text.c_str()));
    ExtTextOutW(dc, x, y, ETO_CLIPPED, &inner, text.c_str(), length, nullptr);
}

}  // namespace

void Ui_FormatQuotient(int value, int divisor, WCHAR out[64])
{
    char text[64];
    if (divisor <= 0) divisor = 1;
    int length = std::snprintf(text, sizeof text, "%d", value / divisor);
    if (divisor >= 2) {
        int digits = 0;
        for (long long power = 1; power < divisor; power *= 10) ++digits;
        char format[16];
        std::snprintf(format, sizeof format, "%%0%dd", digits);
        char fraction[32];
        const int remainder = value % divisor;
        std::snprintf(fraction, sizeof fraction, format, remainder < 0 ? -remainder : remainder);
        int end = static_cast<int>(std::char_traits<char>::length(fraction));
        while (end > 0 && fraction[end - 1] == '0') --end;
        fraction[end] = 0;
        if (end > 0 && length >= 0)
            std::snprintf(text + length, sizeof text - static_cast<size_t>(length), ".%s", fraction);
    }
    wstr::Copy(out, 64, Ascii(text));
}

void Ui_GetPaperNameAndUnit(int paperId, PageContext* context, WCHAR out[260], int kind, BYTE* unit)
{
    out[0] = 0;
    if (unit) *unit = 0;
    // User papers are named by the sheet's document paper list, whatever the kind; the unit is
    // the entry's inch flag.
    if (IsUserPaper(paperId)) {
        if (const PaperListEntry* entry = UserPaperEntry(context, paperId)) {
            wstr::Copy(out, kNameChars, wstr::View(entry->item.name));
            if (unit) *unit = entry->unit != 0;
        }
        return;
    }
    if (const OEMDEV* record = Mdl_GetOEMDev(context); record && unit)
        *unit = kind == 1 || kind == 4 ? record->byUnitInUserDefPaper : record->byUnitOutUserDefPaper;
    const ModelRecord* model = Ui_Model();
    if (!model) return;
    if (kind == 1 || kind == 4) {
        for (const PaperSizeItem* item = model->PaperSizeTable; item && item->key[0]; ++item) {
            const WCHAR* name = kind == 1 ? item->altName : item->name;
            if (name[0] == 0) break;
            if (item->id == paperId) {
                wstr::Copy(out, kNameChars, wstr::View(name));
                break;
            }
        }
    } else {
        for (const OutPaperSizeItem* item = model->OutPaperSizeTable; item && item->key[0]; ++item) {
            const WCHAR* name = kind == 2 ? item->name : item->altName;
            if (name[0] == 0) break;
            if (item->id == paperId) {
                wstr::Copy(out, kNameChars, wstr::View(name));
                break;
            }
        }
    }
}

void Ui_FitTextWithEllipsis(HDC dc, WCHAR* text, int length, int fullWidth, int available)
{
    static constexpr char16_t kDots[] = u"...";
    SIZE dots{};
    GetTextExtentPoint32W(dc, kDots, 3, &dots);
    const int room = available - dots.cx;
    // Estimate from the average width of a character, then try shorter texts.
    const long long perCharacter = length > 0 ? static_cast<long long>(fullWidth) * 100 / length : 0;
    int n = perCharacter > 0 ? static_cast<int>(static_cast<long long>(room) * 100 / perCharacter) : length;
    if (n > length) n = length;
    int keep = 0;
    for (int tries = 0, k = n; tries < n && k > 0; ++tries, --k) {
        SIZE extent{};
        GetTextExtentPoint32W(dc, text, k, &extent);
        if (extent.cx <= room) {
            keep = k;
            break;
        }
    }
    for (int i = 0; i < 3; ++i) text[keep + i] = kDots[i];
    text[keep + 3] = 0;
}

void Ui_DrawPaperLabel(HDC dc, const RECT* inner, PageContext* context, const LOGFONTW* logical, int fromSnapshot)
{
    const OEMDEV* record = Ui_PaperViewRecord(context, fromSnapshot);
    if (!inner || !record || !logical) return;
    const int saved = SaveDC(dc);
    HFONT font = CreateFontIndirectW(logical);
    if (font) SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    const int x = inner->left + 2, y = inner->top + 2;
    DrawLine(dc, PaperLine(context, record, false), x, y, *inner);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int h = metrics.tmHeight;
    SIZE letter{};
    GetTextExtentPoint32W(dc, u"X", 1, &letter);
    // A white triangle pointing down from the first line to the second.
    const int left = x + letter.cx / 4 + h / 4, top = y + h + h / 4, right = x + letter.cx / 4 + h - h / 4;
    const int bottom = y + 2 * h - h / 4;
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
    HGDIOBJ previousPen = SelectObject(dc, pen);
    HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    const POINT corners[3] = {{left, top}, {left + (right - left) / 2, bottom}, {right, top}};
    Polygon(dc, corners, 3);
    SelectObject(dc, previousBrush);
    SelectObject(dc, previousPen);
    DeleteObject(pen);
    DrawLine(dc, PaperLine(context, record, true), x, y + 2 * h, *inner);
    char copies[16];
    std::snprintf(copies, sizeof copies, "x%d", record->nCopies);
    const std::u16string count = Ascii(copies);
    SIZE extent{};
    GetTextExtentPoint32W(dc, count.c_str(), static_cast<int>(count.size()), &extent);
    ExtTextOutW(dc, inner->right - extent.cx - 2, inner->bottom - extent.cy - 2, ETO_CLIPPED, inner, count.c_str(),
                static_cast<int>(count.size()), nullptr);
    RestoreDC(dc, saved);
    if (font) DeleteObject(font);
}
