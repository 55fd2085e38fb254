// The one reader of dialog templates: classic and extended templates read into the same records,
// and a template cut short anywhere, or counting more items than it holds, is refused with the
// place named, never read beyond its size.
#include <gtest/gtest.h>

#include "template_builder.h"
#include "user32/dialog_template.h"

namespace {

using platform::ui::DialogTemplateRecord;
using platform::ui::ReadDialogTemplate;
using ui_test::TemplateBuilder;

// Three controls of the Basics page's kinds: a label, a combo box and a custom control.
TemplateBuilder ThreeItems(bool extended, size_t count = 3)
{
    TemplateBuilder b(extended, WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME, 0, 0, 440, 311, u"Basics");
    const TemplateBuilder::Item items[] = {
        {WS_CHILD | WS_VISIBLE, 175, 7, 70, 8, 1131, ui_test::kStatic, u"", u"Easy Set"},
        {WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_TABSTOP, 246, 4, 90, 163, 1132, ui_test::kComboBox, u"", u""},
        {WS_CHILD | WS_VISIBLE, 277, 172, 9, 14, 1206, 0, u"msctls_updown32", u"Spin2"},
    };
    for (size_t i = 0; i < count; ++i) b.Add(items[i]);
    return b;
}

TEST(DialogTemplateTest, ClassicAndExtendedReadAlike)
{
    for (bool extended : {false, true}) {
        std::vector<BYTE> bytes = ThreeItems(extended).Bytes();
        DialogTemplateRecord t;
        std::string error;
        ASSERT_TRUE(ReadDialogTemplate(bytes.data(), bytes.size(), t, error)) << error;
        SCOPED_TRACE(extended ? "extended" : "classic");
        EXPECT_EQ(t.extended, extended);
        EXPECT_EQ(t.style, WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME);
        EXPECT_EQ(t.cx, 440);
        EXPECT_EQ(t.cy, 311);
        EXPECT_EQ(t.title, u"Basics");
        EXPECT_TRUE(t.hasFont);
        EXPECT_EQ(t.pointSize, 9);
        EXPECT_EQ(t.face, u"MS Shell Dlg");
        ASSERT_EQ(t.items.size(), 3u);
        EXPECT_EQ(t.items[0].id, 1131u);
        EXPECT_TRUE(t.items[0].windowClass.isOrdinal);
        EXPECT_EQ(t.items[0].windowClass.ordinal, ui_test::kStatic);
        EXPECT_EQ(t.items[0].title.text, u"Easy Set");
        EXPECT_EQ(t.items[1].style, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_TABSTOP);
        EXPECT_EQ(t.items[1].cy, 163);
        EXPECT_EQ(t.items[2].windowClass.text, u"msctls_updown32");
        EXPECT_EQ(t.items[2].title.text, u"Spin2");
        EXPECT_EQ(t.items[2].x, 277);
    }
}

TEST(DialogTemplateTest, EveryTruncationIsRefusedAtItsPlace)
{
    for (bool extended : {false, true}) {
        // Where the reading of each item starts: the end of the template with one item fewer.
        std::vector<size_t> starts;
        for (size_t n = 0; n < 3; ++n) starts.push_back(ThreeItems(extended, n).Bytes().size());
        std::vector<BYTE> full = ThreeItems(extended).Bytes();
        for (size_t cut = 0; cut < full.size(); ++cut) {
            // A copy of exactly `cut` bytes, so the sanitizer sees any read past it.
            std::vector<BYTE> shortened(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
            DialogTemplateRecord t;
            std::string error;
            ASSERT_FALSE(ReadDialogTemplate(shortened.data(), shortened.size(), t, error))
                << (extended ? "extended" : "classic") << " template cut to " << cut << " bytes was read";
            std::string place = "header";
            for (size_t i = 0; i < starts.size(); ++i)
                if (cut >= starts[i]) place = "item " + std::to_string(i);
            EXPECT_EQ(error.rfind(place, 0), 0u) << "cut to " << cut << ": " << error;
            EXPECT_TRUE(t.items.empty());
        }
    }
}

TEST(DialogTemplateTest, MoreItemsCountedThanHeldIsRefused)
{
    std::vector<BYTE> bytes = ThreeItems(false).Bytes();
    bytes[8] = 4;  // the item count of a classic template
    DialogTemplateRecord t;
    std::string error;
    EXPECT_FALSE(ReadDialogTemplate(bytes.data(), bytes.size(), t, error));
    EXPECT_EQ(error.rfind("item 3: ", 0), 0u) << error;
}

}  // namespace
