// The fixed tables of page placement: N-up layout rows, the cell orders chosen by the page
// layout setting, and the binding-edge remapping and shift directions. Cell i of a sheet lies in
// column i mod columns and row (i div columns) mod rows, rows counted from the top.
#include "place/render_place.h"

#include <cstring>

#include "core/render_spool.h"

namespace {

// Rows 0-6 by N-up value, then the driver booklet.
constexpr NupLayout kLayouts[8] = {
    {1, 1, 2, 1, 1, 1, 1},   // 0: one page per sheet
    {2, 2, 1, 2, 1, 1, 2},   // 1: 2-up
    {4, 1, 2, 2, 2, 2, 2},   // 2: 4-up
    {6, 2, 1, 3, 2, 2, 3},   // 3: 6-up
    {9, 1, 2, 3, 3, 3, 3},   // 4: 9-up
    {16, 1, 2, 4, 4, 4, 4},  // 5: 16-up
    {2, 2, 1, 2, 1, 1, 2},   // 6
    {2, 2, 1, 2, 1, 1, 2},   // driver booklet
};
constexpr int kBookletRow = 7;

// Page layouts 5, 6 and 7 fill the cells in other orders; every other value fills them in turn.
constexpr BYTE kOrder2[] = {0, 1};
constexpr BYTE kOrder2Reversed[] = {1, 0};
constexpr BYTE kOrder4[] = {0, 1, 2, 3};
constexpr BYTE kOrder4Layout5[] = {0, 2, 1, 3};
constexpr BYTE kOrder4Layout6[] = {1, 0, 3, 2};
constexpr BYTE kOrder4Layout7[] = {1, 3, 0, 2};
constexpr BYTE kOrder6[] = {0, 1, 2, 3, 4, 5};
constexpr BYTE kOrder6PortraitLayout5[] = {0, 2, 4, 1, 3, 5};
constexpr BYTE kOrder6LandscapeLayout5[] = {0, 3, 1, 4, 2, 5};
constexpr BYTE kOrder6PortraitLayout6[] = {1, 0, 3, 2, 5, 4};
constexpr BYTE kOrder6LandscapeLayout6[] = {2, 1, 0, 5, 4, 3};
constexpr BYTE kOrder6PortraitLayout7[] = {1, 3, 5, 0, 2, 4};
constexpr BYTE kOrder6LandscapeLayout7[] = {2, 5, 1, 4, 0, 3};
constexpr BYTE kOrder9[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
constexpr BYTE kOrder9Layout5[] = {0, 3, 6, 1, 4, 7, 2, 5, 8};
constexpr BYTE kOrder9Layout6[] = {2, 1, 0, 5, 4, 3, 8, 7, 6};
constexpr BYTE kOrder9Layout7[] = {2, 5, 8, 1, 4, 7, 0, 3, 6};
constexpr BYTE kOrder16[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr BYTE kOrder16Layout5[] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
constexpr BYTE kOrder16Layout6[] = {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12};
constexpr BYTE kOrder16Layout7[] = {3, 7, 11, 15, 2, 6, 10, 14, 1, 5, 9, 13, 0, 4, 8, 12};

// The order of one N-up value for page layouts {other, 5, 6, 7}.
struct OrderChoice {
    const BYTE* other;
    const BYTE* layout5;
    const BYTE* layout6;
    const BYTE* layout7;
};

const BYTE* Choose(const OrderChoice& choice, BYTE pageLayout)
{
    switch (pageLayout) {
    case 5: return choice.layout5;
    case 6: return choice.layout6;
    case 7: return choice.layout7;
    default: return choice.other;
    }
}

}  // namespace

const NupLayout* Rnd_NupLayoutRow(int nupValue, bool driverBooklet)
{
    if (driverBooklet) return &kLayouts[kBookletRow];
    return &kLayouts[nupValue >= 0 && nupValue <= 6 ? nupValue : 0];
}

void Rnd_LayoutGrid(const NupLayout* layout, BYTE sheet, LONG* columns, LONG* rows)
{
    const bool landscape = sheet != 1;
    *columns = landscape ? layout->columnsLandscape : layout->columnsPortrait;
    *rows = landscape ? layout->rowsLandscape : layout->rowsPortrait;
}

const BYTE* Rnd_NupPageOrder(int nupValue, bool driverBooklet, BYTE pageLayout, BYTE sheet)
{
    if (driverBooklet || nupValue == 1) return pageLayout == 1 || pageLayout == 3 ? kOrder2Reversed : kOrder2;
    const bool landscape = sheet != 1;
    switch (nupValue) {
    case 2: return Choose({kOrder4, kOrder4Layout5, kOrder4Layout6, kOrder4Layout7}, pageLayout);
    case 3:
        if (landscape)
            return Choose({kOrder6, kOrder6LandscapeLayout5, kOrder6LandscapeLayout6, kOrder6LandscapeLayout7},
                          pageLayout);
        return Choose({kOrder6, kOrder6PortraitLayout5, kOrder6PortraitLayout6, kOrder6PortraitLayout7}, pageLayout);
    case 4: return Choose({kOrder9, kOrder9Layout5, kOrder9Layout6, kOrder9Layout7}, pageLayout);
    case 5: return Choose({kOrder16, kOrder16Layout5, kOrder16Layout6, kOrder16Layout7}, pageLayout);
    default: return nullptr;
    }
}

BYTE Rnd_MapBindingEdgeFor(bool fourBind, BYTE sheet, bool direction, BYTE position)
{
    if (!fourBind) return position;
    // {position, with the direction flag, without}
    struct Remap {
        BYTE from, withFlag, withoutFlag;
    };
    static constexpr Remap kPortrait[] = {{2, 0, 1}, {3, 1, 0}, {4, 7, 6}, {5, 6, 7}};
    static constexpr Remap kLandscape[] = {{0, 2, 3}, {1, 3, 2}, {6, 5, 4}, {7, 4, 5}};
    for (const Remap& remap : sheet == 1 ? kPortrait : kLandscape)
        if (remap.from == position) return direction ? remap.withFlag : remap.withoutFlag;
    return position;
}

void Rnd_BindingEdgeDirection(BYTE edge, LONG* signX, LONG* signY)
{
    *signX = 0;
    *signY = 0;
    switch (edge) {
    case 0:
    case 4:
    case 15: *signX = 1; break;
    case 1:
    case 5:
    case 16: *signX = -1; break;
    case 2:
    case 6:
    case 17: *signY = 1; break;
    case 3:
    case 7: *signY = -1; break;
    default: break;
    }
}

LONG Rnd_TenthsToDots(LONG resolution, LONG tenths) { return (resolution * tenths + 253) / 254; }

void Rnd_OrderBookletSheet(SpoolSegment* array, LONG count, BYTE binding, BYTE order)
{
    (void)binding;
    if (count < 4) return;
    auto* input = static_cast<SpoolSegment*>(GlobalAlloc(GPTR, static_cast<size_t>(count) * sizeof(SpoolSegment)));
    if (input == nullptr) return;
    std::memcpy(input, array, static_cast<size_t>(count) * sizeof(SpoolSegment));
    const bool frontFirst = order == 2 || order == 4;
    for (LONG g = 0; g < count / 4; ++g) {
        const SpoolSegment& first = input[2 * g];
        const SpoolSegment& second = input[2 * g + 1];
        const SpoolSegment& last = input[count - 1 - 2 * g];
        const SpoolSegment& beforeLast = input[count - 2 - 2 * g];
        SpoolSegment* out = array + 4 * g;
        out[0] = frontFirst ? first : last;
        out[1] = frontFirst ? last : first;
        out[2] = frontFirst ? beforeLast : second;
        out[3] = frontFirst ? second : beforeLast;
    }
    GlobalFree(input);
}
