// A tab drawn to scale: a strip of 15.7 mm of the sheet with the tab's 12.7 mm protrusion, fitted
// into the preview's height; a tab shorter than 37.8 mm is drawn proportionally shorter.
#include "perpage/perpage_tabdraw.h"

#include <algorithm>
#include <cstring>

#include "model/truetype_lookup.h"
#include "pagekit/perpage_lists.h"
#include "proc/proc_state.h"
#include "win/user32_paint.h"

namespace {

constexpr float kShortestTab = 378.0f;  // 0.1 mm: tabs shorter than this are drawn shorter
constexpr size_t kLineChars = 100;

}  // namespace

TabShape Dlg_TabShapeOf(const ISPerPage& entry, const TabPaper& tab, RECT* area, SIZE paper)
{
    TabShape shape;
    if (!area || entry.dwSize == 0 || paper.cy == 0 || !Dlg_TabCountValid(tab)) return shape;
    const long long tabs = tab.nNumberOfTab;
    const long long length =
        (paper.cy - 10LL * (static_cast<long long>(tab.nSpaceAbove) + tab.nSpaceBelow + tab.nGap) - tabs + 1) / tabs;
    if (length < 1) return shape;
    const LONG height = area->bottom - area->top, width = area->right - area->left;
    if (height <= 0) return shape;
    const LONG text = static_cast<LONG>(entry.dwSize * 254.0 / 72.0 + 0.5);
    const float l = static_cast<float>(length);
    float v = 0.9f;
    float u = std::max(l, kShortestTab);
    LONG d = 0, a = 0, b = 0, w = 0;
    for (int round = 0; round < 1000; ++round) {
        d = static_cast<LONG>(static_cast<float>(height) * v);
        a = static_cast<LONG>(30.0f / u * static_cast<float>(d));
        b = static_cast<LONG>(20.0f / u * static_cast<float>(d));
        w = d + 2 * a + 2 * b;
        if (d <= 0) return shape;
        if (w > height) {
            v -= 0.02f;
            continue;
        }
        if (u == l) break;
        u = l;
        v = static_cast<float>(static_cast<LONG>(l / kShortestTab * static_cast<float>(d))) /
            static_cast<float>(height);
    }
    if (w > height) return shape;
    const LONG f = static_cast<LONG>(157.0f / u * static_cast<float>(d));
    const LONG e = static_cast<LONG>(127.0f / u * static_cast<float>(d));
    shape.textHeight = static_cast<LONG>(static_cast<float>(text) / u * static_cast<float>(d));
    shape.inset = b;
    if ((width - f) / 3 > 0) area->left += (width - f) / 3;
    area->top += (height - w) / 2;
    const LONG x0 = area->left, y0 = area->top, y1 = y0 + w, edge = f - e;
    const POINT points[8] = {{x0, y0},
                             {x0, y1},
                             {x0 + edge, y1},
                             {x0 + edge, y1 - a},
                             {x0 + f, y1 - a - b},
                             {x0 + f, y0 + a + b},
                             {x0 + edge, y0 + a},
                             {x0 + edge, y0}};
    std::copy(std::begin(points), std::end(points), shape.outline);
    shape.drawn = true;
    return shape;
}

std::vector<TabCaptionLine> Dlg_TabCaptionLines(const POINT outline[8], const ISPerPage& entry, LONG inset,
                                                LONG textHeight)
{
    std::vector<TabCaptionLine> drawn;
    // The caption's lines: split at each carriage return, the line feed after it skipped.
    std::vector<std::u16string> lines;
    std::u16string line;
    size_t length = 0;
    while (length < 301 && entry.szTabText[length]) ++length;
    if (length == 0) return drawn;
    for (size_t i = 0; i < length; ++i) {
        if (entry.szTabText[i] == u'\r') {
            lines.push_back(line.substr(0, kLineChars));
            line.clear();
            if (i + 1 < length && entry.szTabText[i + 1] == u'\n') ++i;
            continue;
        }
        line += entry.szTabText[i];
    }
    if (!line.empty()) lines.push_back(line.substr(0, kLineChars));
    const LONG m = static_cast<LONG>(lines.size()), t = textHeight;
    const RECT box = {outline[6].x, outline[5].y, outline[5].x, outline[4].y};
    const LONG cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    const bool flipped = entry.nOrient == 1;
    LONG o = 0, step = 0;
    switch (entry.nPositionH) {
    case 0:
        o = flipped ? 0 : m * t;
        step = flipped ? t : -t;
        break;
    case 2:
        o = flipped ? m * t : 0;
        step = flipped ? -t : t;
        break;
    default:
        o = m * t / 2;
        step = -t;
        break;
    }
    LONG y = cy;
    UINT align = TA_CENTER;
    if (entry.nPositionV == 0) {
        y = box.top + inset;
        align = flipped ? TA_RIGHT : TA_LEFT;
    } else if (entry.nPositionV == 2) {
        y = box.bottom - inset;
        align = flipped ? TA_LEFT : TA_RIGHT;
    }
    for (const std::u16string& text : lines) {
        if (text.empty()) continue;
        LONG x = 0;
        switch (entry.nPositionH) {
        case 0: x = box.left + o; break;
        case 2: x = box.right - o; break;
        default: x = flipped ? cx - o : cx + o; break;
        }
        drawn.push_back({{x, y}, align | TA_TOP, text});
        o += step;
    }
    return drawn;
}

void Dlg_DrawTabText(HDC dc, const POINT outline[8], const ISPerPage* entry, LONG inset, LONG textHeight)
{
    if (!dc || !outline || !entry) return;
    const std::vector<TabCaptionLine> lines = Dlg_TabCaptionLines(outline, *entry, inset, textHeight);
    if (lines.empty()) return;
    const bool italic = entry->nStyle == 2 || entry->nStyle == 3;
    LOGFONTW font{};
    if (!Mdl_FindTrueTypeFont(dc, nullptr, entry->szFontName, italic ? 1 : 0, &font)) font = LOGFONTW{};
    font.lfHeight = textHeight;
    font.lfWidth = 0;
    font.lfEscapement = font.lfOrientation = entry->nOrient == 1 ? 900 : 2700;
    font.lfWeight = entry->nStyle == 1 || entry->nStyle == 3 ? 700 : 400;
    font.lfItalic = italic ? 1 : 0;
    font.lfUnderline = font.lfStrikeOut = 0;
    std::u16string face = entry->nOrient == 2 ? u"@" : u"";
    for (size_t i = 0; i < 32 && entry->szFontName[i]; ++i) face += entry->szFontName[i];
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    std::copy(face.begin(), face.begin() + static_cast<long>(std::min<size_t>(face.size(), 31)), font.lfFaceName);
    HFONT created = CreateFontIndirectW(&font);
    HGDIOBJ old = created ? SelectObject(dc, created) : nullptr;
    const RECT box = {outline[6].x, outline[5].y, outline[5].x, outline[4].y};
    const int mode = SetBkMode(dc, TRANSPARENT);
    const COLORREF color = SetTextColor(dc, RGB(0, 0, 0));
    for (const TabCaptionLine& line : lines) {
        const UINT kept = SetTextAlign(dc, line.align);
        ExtTextOutW(dc, line.at.x, line.at.y, ETO_CLIPPED, &box, line.text.c_str(), static_cast<UINT>(line.text.size()),
                    nullptr);
        SetTextAlign(dc, kept);
    }
    SetTextColor(dc, color);
    SetBkMode(dc, mode);
    if (old) SelectObject(dc, old);
    if (created) DeleteObject(created);
}

void Dlg_DrawTabShape(HDC dc, const PageContext*, const ISPerPage* entry, const TabPaper* tab, RECT* area, SIZE paper)
{
    if (!dc || !entry || !tab || !area) return;
    const TabShape shape = Dlg_TabShapeOf(*entry, *tab, area, paper);
    if (!shape.drawn) return;
    const POINT* p = shape.outline;
    HBRUSH fill = CreateSolidBrush(RGB(255, 255, 128));
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HPEN yellow = CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    HGDIOBJ oldPen = SelectObject(dc, white);
    Polygon(dc, p, 8);
    SelectObject(dc, black);
    Polyline(dc, p + 2, 6);
    SelectObject(dc, yellow);
    const POINT cut[3] = {p[0], p[1], p[2]};
    Polyline(dc, cut, 3);
    const POINT top[2] = {p[0], p[7]};
    Polyline(dc, top, 2);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(fill);
    DeleteObject(white);
    DeleteObject(black);
    DeleteObject(yellow);
    Dlg_DrawTabText(dc, p, entry, shape.inset, shape.textHeight);
}

SIZE Dlg_LibraryPictureSize(WORD image)
{
    HMODULE library = Ui_ResourceLibrary();
    HBITMAP bitmap = library ? LoadBitmapW(library, MAKEINTRESOURCEW(image)) : nullptr;
    if (!bitmap) return SIZE{0, 0};
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    DeleteObject(bitmap);
    return SIZE{info.bmWidth, info.bmHeight};
}

SIZE Dlg_DrawLibraryPicture(HDC dc, int x, int y, WORD image, WORD mask)
{
    HMODULE library = Ui_ResourceLibrary();
    HBITMAP picture = library ? LoadBitmapW(library, MAKEINTRESOURCEW(image)) : nullptr;
    HBITMAP outline = library ? LoadBitmapW(library, MAKEINTRESOURCEW(mask)) : nullptr;
    SIZE size{0, 0};
    HDC memory = dc && picture && outline ? CreateCompatibleDC(dc) : nullptr;
    if (memory) {
        BITMAP info{};
        GetObjectW(picture, sizeof info, &info);
        size = SIZE{info.bmWidth, info.bmHeight};
        HGDIOBJ old = SelectObject(memory, outline);
        BitBlt(dc, x, y, size.cx, size.cy, memory, 0, 0, SRCAND);
        SelectObject(memory, picture);
        BitBlt(dc, x, y, size.cx, size.cy, memory, 0, 0, SRCINVERT);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    if (picture) DeleteObject(picture);
    if (outline) DeleteObject(outline);
    return size;
}

void Dlg_TileLibraryPicture(HDC dc, const RECT& area, WORD image)
{
    HMODULE library = Ui_ResourceLibrary();
    HBITMAP picture = library ? LoadBitmapW(library, MAKEINTRESOURCEW(image)) : nullptr;
    if (!picture) return;
    BITMAP info{};
    GetObjectW(picture, sizeof info, &info);
    if (HDC memory = info.bmWidth > 0 && info.bmHeight > 0 ? CreateCompatibleDC(dc) : nullptr) {
        HGDIOBJ old = SelectObject(memory, picture);
        for (LONG y = area.top; y < area.bottom; y += info.bmHeight)
            for (LONG x = area.left; x < area.right; x += info.bmWidth)
                BitBlt(dc, x, y, std::min<LONG>(info.bmWidth, area.right - x),
                       std::min<LONG>(info.bmHeight, area.bottom - y), memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    DeleteObject(picture);
}

ItemCanvas::ItemCanvas(const DRAWITEMSTRUCT* item)
    : item_(item), width_(item->rcItem.right - item->rcItem.left), height_(item->rcItem.bottom - item->rcItem.top)
{
    if (width_ <= 0 || height_ <= 0) return;
    dc_ = CreateCompatibleDC(item->hDC);
    canvas_ = dc_ ? CreateCompatibleBitmap(item->hDC, width_, height_) : nullptr;
    if (!canvas_) {
        if (dc_) DeleteDC(dc_);
        dc_ = nullptr;
        return;
    }
    old_ = SelectObject(dc_, canvas_);
}

ItemCanvas::~ItemCanvas()
{
    if (!dc_) return;
    BitBlt(item_->hDC, item_->rcItem.left, item_->rcItem.top, width_, height_, dc_, 0, 0, SRCCOPY);
    SelectObject(dc_, old_);
    DeleteObject(canvas_);
    DeleteDC(dc_);
}
