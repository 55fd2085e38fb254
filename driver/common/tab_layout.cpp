#include "tab_layout.h"

#include <algorithm>

namespace {

long ReadNumber(const WCHAR*& at, const WCHAR* end)
{
    while (at < end && *at == ' ') ++at;
    const bool negative = at < end && *at == '-';
    if (at < end && (*at == '-' || *at == '+')) ++at;
    long value = 0;
    for (; at < end && *at >= '0' && *at <= '9'; ++at)
        if (value < 100000000) value = value * 10 + (*at - '0');
    return negative ? -value : value;
}

bool Within(long long value, long long limit) { return value >= 0 && value <= limit; }

}  // namespace

bool Udc_TabGeometry(const TabPaper& tab, TabGeometry* out)
{
    const long long cx = tab.cx, cy = tab.cy, tabs = tab.nNumberOfTab;
    if (cx <= 0 || cy <= 0 || tabs < 1 || tabs > cy || !Within(tab.ofsHorzTab, cx) || !Within(tab.nGap * 10LL, cy) ||
        !Within(tab.nSpaceAbove * 10LL, cy) || !Within(tab.nSpaceBelow * 10LL, cy))
        return false;
    const long long width = cx - tab.ofsHorzTab;
    const long long height = (cy - ((tabs - 1) * tab.nGap + tab.nSpaceBelow + tab.nSpaceAbove) * 10LL) / tabs;
    if (width <= 0 || height <= 0) return false;
    out->width = static_cast<LONG>(width);
    out->height = static_cast<LONG>(height);
    out->step = static_cast<LONG>(height + tab.nGap * 10LL);
    out->count = static_cast<LONG>(tabs);
    return true;
}

int Udc_NextTabNumber(LONG tabPos, int last, LONG tabs)
{
    if (tabs < 1) return 0;
    if (tabPos > 0) return static_cast<int>(tabPos);
    return static_cast<int>((last < 0 ? 0 : last) % tabs) + 1;
}

bool Udc_PageListHolds(const ISPerPage& entry, long page, bool* stop)
{
    const WCHAR* text = entry.szPageNumber;
    const WCHAR* end = text;
    while (end < text + 33 && *end != 0) ++end;
    const WCHAR* at = text;
    while (at < end) {
        const WCHAR* itemEnd = at;
        while (itemEnd < end && *itemEnd != ',') ++itemEnd;
        int hyphens = 0;
        for (const WCHAR* c = at; c < itemEnd; ++c) hyphens += *c == '-' && c != at;
        if (hyphens > 1) {
            *stop = true;
            return false;
        }
        if (itemEnd > at) {
            const WCHAR* cursor = at;
            const long low = ReadNumber(cursor, itemEnd);
            long high = low;
            while (cursor < itemEnd && *cursor != '-') ++cursor;
            if (cursor < itemEnd) {
                ++cursor;
                high = ReadNumber(cursor, itemEnd);
            }
            if (low <= page && page <= high) return true;
        }
        at = itemEnd < end ? itemEnd + 1 : end;
    }
    return false;
}

const ISPerPage* Udc_FindPageListEntry(const InterSheetList* list, int from, long page, int* index)
{
    if (list == nullptr || list->pages == nullptr) return nullptr;
    const LONG given = list->pageCount;  // a copy: the list's fields are packed
    const LONG count = std::min<LONG>(given, kMaxInterSheetPages);
    for (int i = std::max(from, 0); i < count; ++i) {
        bool stop = false;
        const bool holds = Udc_PageListHolds(list->pages[i], page, &stop);
        if (stop) return nullptr;
        if (!holds) continue;
        *index = i;
        return &list->pages[i];
    }
    return nullptr;
}

const ISPerPage* Udc_FindTabEntry(const InterSheetList* list, long page, int* index, int printType, bool needCaption)
{
    int at = *index;
    for (const ISPerPage* entry = Udc_FindPageListEntry(list, at, page, &at); entry != nullptr;
         entry = Udc_FindPageListEntry(list, at + 1, page, &at)) {
        if (entry->fgUseTabPaper == 0 || (needCaption && entry->szTabText[0] == 0)) continue;
        if (printType >= 0 && entry->nPrintType != printType) continue;
        *index = at;
        return entry;
    }
    return nullptr;
}

POINT Udc_TabPosition(const TabPaper& tab, const TabGeometry& geometry, int number, bool portrait, bool notL270,
                      bool textAnchor)
{
    const LONG steps = std::clamp<LONG>(number, 1, geometry.count) - 1;
    const LONG s = tab.nSpaceAbove * 10 + steps * geometry.step;
    const LONG th = geometry.height, tw = geometry.width;
    if (portrait) return textAnchor ? POINT{tab.ofsHorzTab, s + th} : POINT{tab.ofsHorzTab + tw, s};
    if (notL270) return textAnchor ? POINT{tab.cy - s - th, tab.ofsHorzTab} : POINT{tab.cy - s, tab.ofsHorzTab + tw};
    return textAnchor ? POINT{s + th, tab.cx - tab.ofsHorzTab} : POINT{s, tab.cx - tab.ofsHorzTab - tw};
}

TabTextOffsets Udc_TabTextOffsets(bool vertical, LONG positionH, LONG positionV, LONG tabWidth, LONG tabHeight,
                                  LONG widest, LONG linesHeight, LONG textPosition)
{
    const LONG l = tabWidth - linesHeight;
    LONG across = positionH == 1 ? l / 2 : positionH == 2 ? (vertical ? l : 0) : (vertical ? 0 : l);
    across += textPosition * (vertical ? 1 : -1);
    return TabTextOffsets{across, Udc_TabLineOffset(vertical, positionV, tabHeight, widest)};
}

LONG Udc_TabLineOffset(bool vertical, LONG positionV, LONG widest, LONG width)
{
    const LONG room = widest - width;
    if (positionV == 1) return room / 2;
    if (positionV == 2) return vertical ? 0 : room;
    return vertical ? room : 0;
}

POINT Udc_TurnTabPoint(bool portrait, bool vertical, bool notL270, LONG u, LONG v)
{
    const int index = portrait ? (vertical ? 1 : 3) : ((!vertical != !notL270) ? 2 : 0);
    switch (index) {
    case 1: return POINT{v, -u};
    case 2: return POINT{-u, -v};
    case 3: return POINT{-v, u};
    default: return POINT{u, v};
    }
}

int Udc_TabTextAngle(bool portrait, bool vertical, bool notL270)
{
    if (portrait) return vertical ? 90 : 270;
    return (!vertical != !notL270) ? 180 : 0;
}
