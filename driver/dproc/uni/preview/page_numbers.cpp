// The numbered badges of the paper view: in which order the document's pages land on the sheet.
// One badge for a single page, badges in the corner cells of an N-up grid, and for a two-up layout
// or a booklet the badges of both halves, upside down where the layout turns a half.
#include "preview/page_numbers.h"

#include <initializer_list>

#include "preview/paper_draw.h"

namespace {

// Upright and upside-down badge pictures by number (mask = picture + 1); 0 where none exists.
int UprightBadge(int number)
{
    if (number >= 1 && number <= 7) return 307 + 2 * (number - 1);
    switch (number) {
    case 8: return 491;
    case 9: return 321;
    case 10: return 493;
    case 11: return 495;
    case 12: return 497;
    case 13: return 323;
    case 16: return 325;
    case 17: return 499;
    case 18: return 501;
    case 20: return 503;
    case 29: return 505;
    case 32: return 507;
    default: return 0;
    }
}

int UpsideDownBadge(int number)
{
    if (number >= 1 && number <= 7) return 509 + 2 * (number - 1);
    switch (number) {
    case 9: return 523;
    case 13: return 525;
    case 16: return 527;
    default: return 0;
    }
}

// Columns and rows of an N-up grid on a sheet (or half) drawn landscape when `landscape`.
void GridOf(int nup, bool landscape, int& columns, int& rows)
{
    switch (nup) {
    case 1: columns = landscape ? 2 : 1, rows = landscape ? 1 : 2; return;
    case 2: columns = rows = 2; return;
    case 3: columns = landscape ? 3 : 2, rows = landscape ? 2 : 3; return;
    case 4: columns = rows = 3; return;
    case 5: columns = rows = 4; return;
    default: columns = rows = 1; return;
    }
}

// The numbers of the corner cells (top-left, top-right, bottom-left, bottom-right) of a grid of
// `columns` x `rows` in page order 4 to 7; false for another order.
bool CornerNumbers(int columns, int rows, int order, int out[4])
{
    const int c = columns, r = rows, k = c * r;
    switch (order) {
    case 4: out[0] = 1, out[1] = c, out[2] = (r - 1) * c + 1, out[3] = k; return true;
    case 5: out[0] = 1, out[1] = (c - 1) * r + 1, out[2] = r, out[3] = k; return true;
    case 6: out[0] = c, out[1] = 1, out[2] = k, out[3] = (r - 1) * c + 1; return true;
    case 7: out[0] = (c - 1) * r + 1, out[1] = 1, out[2] = k, out[3] = r; return true;
    default: return false;
    }
}

struct Badge {
    int picture = 0;
    bool atTop = false;
    int corner = 0;  // 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right; 0 centred
};

void DrawBadges(HDC dc, int count, const RECT cells[], const Badge badges[])
{
    for (int i = 0; i < count; ++i) {
        if (!badges[i].picture) continue;
        const MaskedPicture pair(badges[i].picture);
        if (!pair.ok()) continue;
        const SIZE size = pair.size();
        const RECT& cell = cells[i];
        int x, y;
        switch (badges[i].corner) {
        case 1: x = cell.left + 1, y = cell.top + 1; break;
        case 2: x = cell.right - size.cx - 1, y = cell.top + 1; break;
        case 3: x = cell.left + 1, y = cell.bottom - size.cy - 1; break;
        case 4: x = cell.right - size.cx - 1, y = cell.bottom - size.cy - 1; break;
        default:
            x = cell.left + (cell.right - cell.left - size.cx) / 2;
            y = badges[i].atTop ? cell.top + 1 : cell.bottom - size.cy - 1;
            break;
        }
        pair.Draw(dc, x, y);
    }
}

// The corner cells of both halves (first half, then second, each in corner order); the count
// of cells per half (1, 2 or 4).
int HalfCells(int nup, int a, const RECT& f, RECT cells[8])
{
    const int l = f.left, t = f.top, r = f.right, b = f.bottom, W = r - l, H = b - t;
    const int m = l + W / 2, n = t + H / 2;
    auto set = [&](std::initializer_list<RECT> list) {
        int i = 0;
        for (const RECT& cell : list) cells[i++] = cell;
        return i / 2;
    };
    switch (nup) {
    case 1:
        if (a == 1) return set({{l, t, m, n}, {l, n, m, b}, {m, t, r, n}, {m, n, r, b}});
        return set({{l, t, m, n - 1}, {m, t, r, n - 1}, {l, n + 1, m, b}, {m, n + 1, r, b}});
    case 2:
        if (a == 1) {
            const int q = W / 4;
            return set({{l, t, l + q, n},
                        {l + q, t, m, n},
                        {l, n, l + q, b},
                        {l + q, n, m, b},
                        {m, t, m + q, n},
                        {m + q, t, r, n},
                        {m, n, m + q, b},
                        {m + q, n, r, b}});
        } else {
            const int y1 = t + H / 4, y3 = t + H / 2 + H / 4;
            return set({{l, t, m, y1},
                        {m, t, r, y1},
                        {l, y1 - 1, m, n - 1},
                        {m, y1 - 1, r, n - 1},
                        {l, n + 1, m, y3 + 1},
                        {m, n + 1, r, y3 + 1},
                        {l, y3, m, b},
                        {m, y3, r, b}});
        }
    case 3:
        if (a == 1) {
            const int v = W / 4, y1 = t + H / 3, y2 = t + H / 3 * 2;
            return set({{l, t, l + v, y1},
                        {l + v, t, m - 1, y1},
                        {l, y2, l + v, b},
                        {l + v, y2, m - 1, b},
                        {m + 1, t, m + v, y1},
                        {r - v, t, r, y1},
                        {m + 1, y2, m + v, b},
                        {r - v, y2, r, b}});
        } else {
            const int x1 = l + W / 3, x2 = l + W / 3 * 2, y1 = t + H / 4, y3 = t + H / 4 + H / 2;
            return set({{l, t, x1, y1},
                        {x2, t, r, y1},
                        {l, y1 - 1, x1, n - 1},
                        {x2, y1 - 1, r, n - 1},
                        {l, n + 1, x1, y3 + 1},
                        {x2, n + 1, r, y3 + 1},
                        {l, y3, x1, b},
                        {x2, y3, r, b}});
        }
    case 4:
        if (a == 1) {
            const int g = W / 6, y1 = t + H / 3, y2 = t + H / 3 * 2;
            return set({{l, t, l + g, y1},
                        {m - g - 1, t, m - 1, y1},
                        {l, y2, l + g, b},
                        {m - g - 1, y2, m - 1, b},
                        {m + 1, t, m + g + 1, y1},
                        {r - g, t, r, y1},
                        {m + 1, y2, m + g + 1, b},
                        {r - g, y2, r, b}});
        } else {
            const int g = H / 6, x1 = l + W / 3, x2 = l + W / 3 * 2;
            return set({{l, t, x1, t + g},
                        {x2, t, r, t + g},
                        {l, t + 2 * g - 1, x1, n - 1},
                        {x2, t + 2 * g - 1, r, n - 1},
                        {l, n + 2, x1, n + g + 2},
                        {x2, n + 2, r, n + g + 2},
                        {l, b - g, x1, b},
                        {x2, b - g, r, b}});
        }
    case 5:
        if (a == 1) {
            const int e = W / 8, q = H / 4, yb = t + H - H / 4;
            return set({{l, t, l + e, t + q},
                        {m - e, t, m - 1, t + q},
                        {l, yb, l + e, b},
                        {m - e, yb, m - 1, b},
                        {m + 1, t, m + e + 1, t + q},
                        {r - e, t, r, t + q},
                        {m + 1, yb, m + e + 1, b},
                        {r - e, yb, r, b}});
        } else {
            const int e = H / 8, x1 = l + W / 4, x3 = l + W / 4 * 3, yb = t + H - H / 8;
            return set({{l, t, x1, t + e},
                        {x3, t, r, t + e},
                        {l, t + 3 * e, x1, n - 1},
                        {x3, t + 3 * e, r, n - 1},
                        {l, n + 1, x1, n + e + 1},
                        {x3, n + 1, r, n + e + 1},
                        {l, yb, x1, b},
                        {x3, yb, r, b}});
        }
    default:
        if (a == 1) return set({{l, t, m, b}, {m, t, r, b}});
        return set({{l, t, r, n}, {l, n, r, b}});
    }
}

// Badges of the layout and booklet families; false when the member declines the page order.
bool DrawHalves(HDC dc, const RECT& frame, const OEMDEV* record, int a, bool booklet)
{
    int nup = Ui_GetPaperFacts(record).nup;
    if (nup < 1 || nup > 5) nup = 0;
    const int order = record->nPageLayout;
    int first[4] = {1, 0, 0, 0};
    int perHalf = 1;  // pages in each half
    if (nup == 1) {
        bool reverse;
        if (booklet) {
            if (order > 3) return false;
            reverse = order == 1 || order == 3;
        } else if (a == 1) {
            if (order != 2 && order != 3) return false;
            reverse = order == 3;
        } else {
            if (order != 0 && order != 1) return false;
            reverse = order == 1;
        }
        first[0] = reverse ? 2 : 1;
        first[1] = reverse ? 1 : 2;
        perHalf = 2;
    } else if (nup > 1) {
        int columns, rows;
        GridOf(nup, a == 0, columns, rows);  // each half has the other orientation than the sheet
        if (!CornerNumbers(columns, rows, order, first)) return false;
        perHalf = columns * rows;
    }
    RECT cells[8];
    const int count = HalfCells(nup, a, frame, cells);
    const int layoutClass = booklet ? 1 : Ui_GetLayoutClass(record);
    Badge badges[8];
    for (int half = 0; half < 2; ++half) {
        const bool turned = (layoutClass == 2 && half == 0) || (layoutClass == 3 && half == 1);
        for (int i = 0; i < count; ++i) {
            Badge& badge = badges[half * count + i];
            if (nup == 4 || nup == 5) badge.corner = i + 1;
            if (turned) {
                badge.picture = UpsideDownBadge(first[count - 1 - i]);
                badge.atTop = true;
            } else {
                const int number = first[i] + (layoutClass == 0 && half == 1 ? perHalf : 0);
                badge.picture = UprightBadge(number);
            }
        }
    }
    DrawBadges(dc, 2 * count, cells, badges);
    return true;
}

void DrawPlain(HDC dc, const RECT& f, const OEMDEV* record, int a)
{
    const int nup = Ui_GetPaperFacts(record).nup;
    const int l = f.left, t = f.top, r = f.right, b = f.bottom, W = r - l, H = b - t;
    const int order = record->nPageLayout;
    if (nup < 1 || nup > 5) {
        const int one = 1;
        Ui_DrawNumberBadges(dc, 1, &f, &one);
        return;
    }
    if (nup == 1) {
        const bool reverse = (a == 1 && (order == 1 || order == 3)) || (a == 0 && order == 3);
        const int numbers[2] = {reverse ? 2 : 1, reverse ? 1 : 2};
        RECT cells[2];
        if (a == 1) cells[0] = {l, t, l + W / 2, b}, cells[1] = {l + W / 2, t, r, b};
        else cells[0] = {l, t, r, t + H / 2}, cells[1] = {l, t + H / 2, r, b};
        Ui_DrawNumberBadges(dc, 2, cells, numbers);
        return;
    }
    int columns, rows, numbers[4];
    GridOf(nup, a == 1, columns, rows);
    if (!CornerNumbers(columns, rows, order, numbers)) return;
    const int x1 = l + W / columns, x2 = l + (columns - 1) * W / columns;
    const int y1 = t + H / rows, y2 = t + (rows - 1) * H / rows;
    const RECT cells[4] = {{l, t, x1, y1}, {x2, t, r, y1}, {l, y2, x1, b}, {x2, y2, r, b}};
    Ui_DrawNumberBadges(dc, 4, cells, numbers);
}

}  // namespace

int Ui_GetLayoutClass(const OEMDEV* record)
{
    if (!record || !record->bLayout) return 0;
    switch (record->nLayoutMode) {
    case 1: return 1;
    case 2:
    case 4: return 2;
    case 3:
    case 5: return 3;
    default: return 0;
    }
}

void Ui_DrawNumberBadges(HDC dc, int count, const RECT cells[], const int numbers[])
{
    for (int i = 0; i < count; ++i) {
        const int n = numbers[i];
        if (!((n >= 1 && n <= 7) || n == 9 || n == 13 || n == 16)) continue;
        const MaskedPicture pair(UprightBadge(n));
        if (!pair.ok()) continue;
        const SIZE size = pair.size();
        pair.Draw(dc, cells[i].left + (cells[i].right - cells[i].left - size.cx) / 2, cells[i].bottom - size.cy - 1);
    }
}

void Ui_DrawPageNumbers(HDC dc, const RECT* frame, const OEMDEV* record, int a)
{
    if (!frame || !record) return;
    const PaperFacts facts = Ui_GetPaperFacts(record);
    if (facts.booklet && DrawHalves(dc, *frame, record, a, true)) return;
    if (!facts.booklet && Ui_IsLayoutSplit(record, a) && DrawHalves(dc, *frame, record, a, false)) return;
    DrawPlain(dc, *frame, record, a);
}
