// A tab caption drawn by the renderer from a per-page entry: whatever the stored text position,
// the caption is laid out and painted without an arithmetic overflow (the sanitizer build stops
// at one).
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "../pclxl/writer_fixture.h"
#include "job/render_tab_caption.h"

namespace {

using pclxl_test::WriterTest;

class TabCaptionTest : public WriterTest {};

TEST_F(TabCaptionTest, AnyStoredTextPositionStillPaintsTheCaption)
{
    ISPerPage entry{};
    entry.szTabText[0] = u'H';
    entry.nOrient = 2;
    entry.nPositionV = 1;
    entry.nPositionH = 1;
    const char16_t face[] = u"Arial";
    for (size_t i = 0; face[i]; ++i) entry.szFontName[i] = face[i];
    entry.dwSize = 12;
    for (const LONG position : {LONG{2}, LONG{INT_MAX}, LONG{INT_MIN}}) {
        for (const bool portrait : {true, false}) {
            Xl_DrawTabCaption(xl, entry, POINT{4000, 100}, portrait, 120, 400, position, 600, 600);
            int painted = 0;
            for (const pclxl::Operation& op : TakeOperations()) painted += op.Name() == "PaintPath";
            EXPECT_EQ(painted, 1) << position << (portrait ? " portrait" : " landscape");
        }
    }
}

}  // namespace
