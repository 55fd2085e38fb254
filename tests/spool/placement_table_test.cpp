// The fixed tables of page placement: N-up layout rows, the cell orders of 2-, 4-, 6-, 9- and
// 16-up for each page layout, booklet sheet order, and the binding edges and their shifts.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "render_place.h"
#include "render_spool.h"

namespace {

// Checks the page placement tables against expected values written out by hand. One helper copies
// a cell order into a vector, taking its length from the layout row for the same N-up and booklet
// arguments and turning a null table into an empty vector. Another numbers booklet entries and
// reads the numbers back after the reordering. The tests hold no shared state and can run in any
// order; most walk a case table and name the failing row in the trace.
std::vector<int> Order(int nup, bool booklet, BYTE layout, BYTE sheet)
{
    const NupLayout* row = Rnd_NupLayoutRow(nup, booklet);
    const BYTE* order = Rnd_NupPageOrder(nup, booklet, layout, sheet);
    if (order == nullptr) return {};
    return std::vector<int>(order, order + row->pages);
}

TEST(PlacementTableTest, LayoutRowsGivePagesSheetOrientationAndGrid)
{
    struct Case {
        int nup;
        bool booklet;
        LONG pages, sheetForPortrait, columnsOnLandscape, rowsOnLandscape, columnsOnPortrait, rowsOnPortrait;
    };
    // Columns times rows equals the page count in both orientations: 3 gives 6 pages, as 3 x 2 on
    // landscape and 2 x 3 on portrait. A value outside the table, here 9, gets the same one-page
    // row as 0, so callers still receive a row to read.
    const Case cases[] = {
        {0, false, 1, 1, 1, 1, 1, 1}, {1, false, 2, 2, 2, 1, 1, 2}, {2, false, 4, 1, 2, 2, 2, 2},
        {3, false, 6, 2, 3, 2, 2, 3}, {4, false, 9, 1, 3, 3, 3, 3}, {5, false, 16, 1, 4, 4, 4, 4},
        {6, false, 2, 2, 2, 1, 1, 2}, {0, true, 2, 2, 2, 1, 1, 2},  {9, false, 1, 1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "N-up " << c.nup << (c.booklet ? " booklet" : ""));
        const NupLayout* row = Rnd_NupLayoutRow(c.nup, c.booklet);
        EXPECT_EQ(row->pages, c.pages);
        EXPECT_EQ(row->sheetForPortrait, c.sheetForPortrait);
        // The sheet codes are 1 for portrait and 2 for landscape, so subtracting from 3 swaps
        // them: 3 - 1 = 2 and 3 - 2 = 1.
        EXPECT_EQ(row->sheetForLandscape, 3 - c.sheetForPortrait);  // a landscape document turns the other way
        LONG columns = 0, rows = 0;
        Rnd_LayoutGrid(row, 2, &columns, &rows);
        EXPECT_EQ(std::make_pair(columns, rows), std::make_pair(c.columnsOnLandscape, c.rowsOnLandscape));
        Rnd_LayoutGrid(row, 1, &columns, &rows);
        EXPECT_EQ(std::make_pair(columns, rows), std::make_pair(c.columnsOnPortrait, c.rowsOnPortrait));
    }
}

TEST(PlacementTableTest, PageLayoutsChooseTheCellOrder)
{
    struct Case {
        int nup;
        bool booklet;
        BYTE layout;
        BYTE sheet;
        std::vector<int> order;
    };
    // Entry i of an order is the cell page i takes, with cells counted row by row. Six-up depends
    // on the sheet because its grid turns: layout 5 runs down the columns, which is 0, 2, 4 on two
    // columns (sheet 1) but 0, 3 on three (sheet 2).
    const Case cases[] = {
        {1, false, 0, 2, {0, 1}},
        {1, false, 1, 2, {1, 0}},
        {1, false, 3, 2, {1, 0}},
        {0, true, 1, 2, {1, 0}},
        {0, true, 2, 2, {0, 1}},
        {2, false, 0, 1, {0, 1, 2, 3}},
        {2, false, 5, 1, {0, 2, 1, 3}},
        {2, false, 6, 1, {1, 0, 3, 2}},
        {2, false, 7, 1, {1, 3, 0, 2}},
        {3, false, 5, 1, {0, 2, 4, 1, 3, 5}},
        {3, false, 5, 2, {0, 3, 1, 4, 2, 5}},
        {3, false, 6, 1, {1, 0, 3, 2, 5, 4}},
        {3, false, 6, 2, {2, 1, 0, 5, 4, 3}},
        {3, false, 7, 1, {1, 3, 5, 0, 2, 4}},
        {3, false, 7, 2, {2, 5, 1, 4, 0, 3}},
        {3, false, 4, 2, {0, 1, 2, 3, 4, 5}},
        {4, false, 5, 1, {0, 3, 6, 1, 4, 7, 2, 5, 8}},
        {4, false, 6, 1, {2, 1, 0, 5, 4, 3, 8, 7, 6}},
        {4, false, 7, 1, {2, 5, 8, 1, 4, 7, 0, 3, 6}},
        {4, false, 0, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {5, false, 5, 1, {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}},
        {5, false, 6, 1, {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12}},
        {5, false, 7, 1, {3, 7, 11, 15, 2, 6, 10, 14, 1, 5, 9, 13, 0, 4, 8, 12}},
        {5, false, 2, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "N-up " << c.nup << " layout " << int(c.layout) << " sheet "
                                        << int(c.sheet));
        EXPECT_EQ(Order(c.nup, c.booklet, c.layout, c.sheet), c.order);
    }
    // Every layout value fills every cell exactly once; values 0 and 6 place nothing.
    for (int nup = 1; nup <= 5; ++nup)
        for (BYTE layout = 0; layout < 10; ++layout)
            for (BYTE sheet : {BYTE{1}, BYTE{2}}) {
                std::vector<int> order = Order(nup, false, layout, sheet);
                // Sorting drops the sequence and keeps the set of cells, so a repeated or skipped
                // cell shows up: 0, 0, 2, 3 differs from 0, 1, 2, 3. Layouts 8 and 9 have no row
                // in the table above and are covered here alone.
                std::sort(order.begin(), order.end());
                std::vector<int> cells(static_cast<size_t>(Rnd_NupLayoutRow(nup, false)->pages));
                std::iota(cells.begin(), cells.end(), 0);
                EXPECT_EQ(order, cells) << "N-up " << nup << " layout " << int(layout);
            }
    // Asked directly, since the helper would turn null into an empty vector. Both values do have a
    // layout row, so a row is no proof that a cell order exists.
    EXPECT_EQ(Rnd_NupPageOrder(0, false, 0, 1), nullptr);
    EXPECT_EQ(Rnd_NupPageOrder(6, false, 0, 1), nullptr);
}

// Booklet entries are named by their page number; blank cells carry numbers past the last page.
std::vector<LONG> BookletSides(LONG pages, BYTE order)
{
    // Rounds up to whole sheets of four pages: 5 gives 8 / 4 * 4 = 8, while 8 gives 11 / 4 * 4 = 8
    // and gains no blank.
    const LONG padded = (pages + 3) / 4 * 4;
    std::vector<SpoolSegment> entries(static_cast<size_t>(padded));
    // The kind field serves as a label here, numbered from 1, so that the new sequence can be read
    // back after the entries are reordered in place.
    for (LONG i = 0; i < padded; ++i) entries[static_cast<size_t>(i)].kind = i + 1;
    Rnd_OrderBookletSheet(entries.data(), padded, 0, order);
    std::vector<LONG> kinds;
    for (const SpoolSegment& entry : entries) kinds.push_back(entry.kind);
    return kinds;
}

TEST(PlacementTableTest, BookletSheetsTakeOuterPagesFirst)
{
    // Five pages padded to eight: sides (8, 1), (2, 7), (6, 3), (4, 5), 6 to 8 blank.
    EXPECT_EQ(BookletSides(5, 1), (std::vector<LONG>{8, 1, 2, 7, 6, 3, 4, 5}));
    EXPECT_EQ(BookletSides(8, 3), (std::vector<LONG>{8, 1, 2, 7, 6, 3, 4, 5}));
    // Orders 2 and 4 bind on the other side: the first page comes first on its side.
    EXPECT_EQ(BookletSides(8, 2), (std::vector<LONG>{1, 8, 7, 2, 3, 6, 5, 4}));
    EXPECT_EQ(BookletSides(4, 4), (std::vector<LONG>{1, 4, 3, 2}));
    // The two pages of a side add up to the padded count plus one, here 13: 12 + 1, 2 + 11, and so
    // on inwards to 6 + 7.
    EXPECT_EQ(BookletSides(12, 1), (std::vector<LONG>{12, 1, 2, 11, 10, 3, 4, 9, 8, 5, 6, 7}));
}

TEST(PlacementTableTest, BindingEdgesRemapOnFourEdgeModelsAndShiftTowardTheirSide)
{
    struct Case {
        BYTE sheet;
        BYTE position;
        BYTE withFlag, withoutFlag;
    };
    // Sheet 1 remaps positions 2 to 5 and sheet 2 remaps 0, 1, 6 and 7; the other positions listed
    // come back unchanged. The flag chooses between the two edges of a pair, so position 2 on
    // sheet 1 becomes 0 with it and 1 without.
    const Case fourBind[] = {
        {1, 2, 0, 1}, {1, 3, 1, 0}, {1, 4, 7, 6}, {1, 5, 6, 7}, {1, 0, 0, 0}, {1, 15, 15, 15},
        {2, 0, 2, 3}, {2, 1, 3, 2}, {2, 6, 5, 4}, {2, 7, 4, 5}, {2, 2, 2, 2}, {2, 17, 17, 17},
    };
    for (const Case& c : fourBind) {
        SCOPED_TRACE(testing::Message() << "sheet " << int(c.sheet) << " position " << int(c.position));
        EXPECT_EQ(Rnd_MapBindingEdgeFor(true, c.sheet, true, c.position), c.withFlag);
        EXPECT_EQ(Rnd_MapBindingEdgeFor(true, c.sheet, false, c.position), c.withoutFlag);
        // With the first argument false the position passes through, even where the table above
        // would remap it.
        EXPECT_EQ(Rnd_MapBindingEdgeFor(false, c.sheet, true, c.position), c.position);
    }
    // Front side: left-type edges move the page right, right-type left, top-type down, bottom-type up.
    struct Direction {
        BYTE edge;
        LONG x, y;
    };
    // Positive x is right and positive y is down. Edges 14 and 8 give no direction, so they must
    // yield zero on both axes.
    const Direction directions[] = {{0, 1, 0}, {4, 1, 0},  {15, 1, 0}, {1, -1, 0}, {5, -1, 0}, {16, -1, 0}, {2, 0, 1},
                                    {6, 0, 1}, {17, 0, 1}, {3, 0, -1}, {7, 0, -1}, {14, 0, 0}, {8, 0, 0}};
    for (const Direction& d : directions) {
        // Starting from 9, which no edge yields, shows that both outputs are written even when the
        // answer is zero.
        LONG x = 9, y = 9;
        Rnd_BindingEdgeDirection(d.edge, &x, &y);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(d.x, d.y)) << "edge " << int(d.edge);
    }
    // A 10 mm binding at 600 dpi: 100 tenths of a millimetre, rounded up to 237 dots.
    EXPECT_EQ(Rnd_TenthsToDots(600, 100), 237);
    // Rounding up must not add a dot to an exact value: 600 * 100 / 254 is about 236.2 and becomes
    // 237, but zero stays zero.
    EXPECT_EQ(Rnd_TenthsToDots(600, 0), 0);
}

}  // namespace
