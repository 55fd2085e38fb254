// The body and cover pages of a replay: the driver's covers are cut off the body only when a
// driver booklet prints them on its cover sheet; any other job keeps every page.
#include <gtest/gtest.h>

#include "render_replay.h"

namespace {

TEST(ReplayRangeTest, CoversLeaveTheBodyOnlyForDriverBooklets)
{
    struct Case {
        LONG count;
        bool booklet;
        LONG frontMode, backMode;
        LONG first, end, back;
    };
    const Case cases[] = {
        {6, true, 3, 3, 2, 4, 3},  // pages 1, 2, 5 and 6 on the cover sheet, 3 and 4 the body
        {6, true, 2, 2, 1, 5, 2},  {6, true, 1, 0, 0, 6, 0},  // mode 1: a blank cover, every page in the body
        {3, true, 2, 3, 1, 1, 3},                             // the body would end before it starts: it stays empty
        {2, true, 3, 3, 2, 2, 3},  {3, true, 3, 3, 2, 2, 2},  // one page after the front covers: it is the back cover
        {1, true, 3, 0, 1, 1, 0},  {0, true, 3, 3, 0, 0, 3},
        {6, false, 3, 3, 0, 6, 0},  // no driver booklet: covers print as ordinary pages
        {5, false, 2, 2, 0, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " pages, booklet " << c.booklet << ", covers " << c.frontMode
                                        << "/" << c.backMode);
        ReplayRange range{};
        Rnd_GetReplayRange(c.count, c.booklet, c.frontMode, c.backMode, &range);
        EXPECT_EQ(range.first, c.first);
        EXPECT_EQ(range.end, c.end);
        EXPECT_EQ(range.backMode, c.back);
    }
}

}  // namespace
