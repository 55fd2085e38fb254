// BeginPage: media source, orientation, media size, media type and page mode, with and without
// the model's "BeginPage" templates.
#include "writer_fixture.h"

#include <deque>

namespace pclxl_test {
namespace {

constexpr SHORT kTray1 = 257;
constexpr SHORT kPaperA4 = 9;

// A "BeginPage" template section built from lists of key and value.
class Templates {
public:
    // Adds one named section. The extra item stays zeroed and marks the end of the item list; keys
    // and values too long for their fields are cut and remain terminated.
    void Add(const char* name, const std::vector<std::pair<std::string, std::string>>& items)
    {
        // A deque does not move its existing elements when one is added at the back, so the item
        // pointers already stored in earlier sections stay valid.
        auto& list = lists_.emplace_back(items.size() + 1);
        for (size_t i = 0; i < items.size(); ++i) {
            std::strncpy(list[i].key, items[i].first.c_str(), sizeof list[i].key - 1);
            std::strncpy(list[i].value, items[i].second.c_str(), sizeof list[i].value - 1);
        }
        BeginPageTemplate entry{};
        std::strncpy(entry.name, name, sizeof entry.name - 1);
        entry.items = list.data();
        // Inserts before the last entry, which is blank and marks the end of the table. Sections
        // thus keep the order in which they were added.
        entries_.insert(entries_.end() - 1, entry);
    }
    // The pointer holds until the next Add, which may move the table.
    const BeginPageTemplate* data() const { return entries_.data(); }

private:
    std::deque<std::vector<BeginPageTemplateItem>> lists_;
    std::vector<BeginPageTemplate> entries_ = std::vector<BeginPageTemplate>(1);
};

class BeginPageTest : public WriterTest {
protected:
    // The common starting point is a portrait, one-sided A4 page from the first tray. The host's
    // strings "Tray1" and "A4" are the keys by which the writer looks up template items, so
    // templates in the tests must use the same keys.
    BeginPageTest()
    {
        page.nPaperSize = kPaperA4;
        page.nDefaultSource = kTray1;
        page.nOrientation = 1;
        page.nDuplex = 1;
        host.items[{XlModelList::InTray, kTray1}] = "Tray1";
        host.paperKey = "A4";
        host.paperId = kPaperA4;
    }
    // Call this after the last Add, since adding a section can move the table that is handed over
    // here.
    void UseTemplates() { xl.beginPageTemplates = templates.data(); }
    std::string BeginPage()
    {
        // The writer takes the settings by reference and may change the paper or the media type in
        // them. Working on a copy keeps page the same for the next call; tests that check those
        // changes call the writer directly.
        XlPageSettings copy = page;
        Xl_WriteBeginPage(xl, copy);
        return TakeHex();
    }
    // The BeginPage operation alone, described.
    std::string BeginPageOperation()
    {
        XlPageSettings copy = page;
        Xl_WriteBeginPage(xl, copy);
        const auto ops = TakeOperations();
        return ops.empty() ? "" : ops.back().Describe();
    }

    XlPageSettings page{};
    Templates templates;
};

TEST_F(BeginPageTest, WithoutTemplatesTheTrayIsSentOnceAndTheSizeIsTheCustomCode)
{
    // Each attribute is C0 and a byte value, then F8 and the attribute's id: 26 is MediaSource, 28
    // Orientation and 25 MediaSize, here hex 32 = 50. The closing 43 is BeginPage. The second call
    // lacks the MediaSource part because the tray has not changed since the first.
    EXPECT_EQ(BeginPage(), "C0 01 F8 26 C0 00 F8 28 C0 32 F8 25 43");
    EXPECT_EQ(BeginPage(), "C0 00 F8 28 C0 32 F8 25 43");
    page.nDefaultSource = kTray1 + 1;
    EXPECT_EQ(BeginPage(), "C0 01 F8 26 C0 00 F8 28 C0 32 F8 25 43");
    EXPECT_EQ(xl.page.wLastInTray, kTray1 + 1);
}

TEST_F(BeginPageTest, TrayValuesFromTheTemplates)
{
    // Numbers and known names are taken over. An unknown name, a number too large to convert and
    // one that does not fit in a byte, such as 300, all end at the default source 1.
    const std::pair<const char*, int> cases[] = {{"4", 4},           {"eUpperCassette", 4}, {"eTray5", 255},
                                                 {"eNoSuchTray", 1}, {"99999999999", 1},    {"300", 1}};
    for (const auto& [value, source] : cases) {
        Templates set;
        set.Add("BP_InTray", {{"Tray1", value}});
        xl.beginPageTemplates = set.data();
        // The tray is the same in every round, so without forgetting the last one, MediaSource
        // would be written for the first case only.
        xl.page.wLastInTray = 0;
        EXPECT_EQ(BeginPageOperation(),
                  "BeginPage MediaSource=ubyte:" + std::to_string(source) + " Orientation=ubyte:0 MediaSize=ubyte:50")
            << value;
    }
}

TEST_F(BeginPageTest, SizeValuesFromTheTemplates)
{
    struct Case {
        const char* value;
        bool fullBleed;
        int mediaSize;
    };
    // A value may hold two sizes, the second for full-bleed printing; if it is absent, the first
    // serves both. The last case has a usable 26 in front, but the overlong second part makes the
    // whole value fail, and the custom code 50 is sent.
    const Case cases[] = {
        {"eA4Paper,52", false, 2},
        {"eA4Paper,52", true, 52},
        {"26", false, 26},
        {"26,27", true, 27},
        {"eA4Paper", true, 2},
        {"eNoSuchPaper", false, 50},
        {"26,1234567890123456789012345678901234", false, 50},
    };
    for (const Case& c : cases) {
        Templates set;
        set.Add("BP_OutPaperSize", {{"A4", c.value}});
        xl.beginPageTemplates = set.data();
        host.fullBleed = c.fullBleed;
        host.settings.nFullBleed = 1;
        const auto described = BeginPageOperation();
        EXPECT_NE(described.find("MediaSize=ubyte:" + std::to_string(c.mediaSize)), std::string::npos)
            << c.value << " " << c.fullBleed << ": " << described;
    }
}

TEST_F(BeginPageTest, CustomPapersTakeTheirCodes)
{
    templates.Add("BP_OutPaperSize", {{"A4", "eA4Paper"}});
    UseTemplates();
    // The paper id decides before the template does: the key is still "A4", whose item would give
    // 2, yet each of these ids gets its own code.
    const std::pair<int, int> cases[] = {{512, 51}, {521, 140}, {531, 200}, {541, 80}, {256, 50}};
    for (const auto& [paper, code] : cases) {
        host.paperId = paper;
        const auto described = BeginPageOperation();
        EXPECT_NE(described.find("MediaSize=ubyte:" + std::to_string(code)), std::string::npos) << paper << described;
    }
}

TEST_F(BeginPageTest, MediaTypeIsWrittenOnlyForNamesAndOnlyWhenItChanges)
{
    host.items[{XlModelList::MediaType, 2}] = "PLAIN";
    host.items[{XlModelList::MediaType, 3}] = "THICK";
    templates.Add("BP_MediaType", {{"PLAIN", "Plain"}, {"THICK", "12"}});
    UseTemplates();
    page.nMediaType = 2;
    const std::string plain = BeginPage();
    // The name goes out as a byte array: C8 C1, the length 05 00 with the low byte first, the five
    // letters of "Plain", then F8 27 for MediaType.
    EXPECT_NE(plain.find("C8 C1 05 00 50 6C 61 69 6E F8 27"), std::string::npos) << plain;
    EXPECT_EQ(BeginPage().find("F8 27"), std::string::npos);
    page.nMediaType = 3;
    // "THICK" maps to a number and not a name, so nothing is written, but the change is still
    // remembered, as the next check shows.
    EXPECT_EQ(BeginPage().find("F8 27"), std::string::npos);
    EXPECT_EQ(xl.page.wLastMediaType, 3);
}

TEST_F(BeginPageTest, VendorUniqueTrayReplacesMediaSource)
{
    templates.Add("BP_InTray", {{"Tray1", "VDU/194_7/248_145/"}});
    UseTemplates();
    // The template's pairs become raw output: 194_7 is the tag C2 with 7 as a four-byte value, low
    // byte first, and 248_145 is the attribute F8 91. The operator 46 follows, and all of it
    // precedes the page's own attributes, which then carry no MediaSource.
    EXPECT_EQ(BeginPage(), "C2 07 00 00 00 F8 91 46 C0 00 F8 28 C0 32 F8 25 43");
    EXPECT_EQ(xl.page.wLastInTray, 0);
}

TEST_F(BeginPageTest, RefusedVendorUniqueTrayFallsBackToTheDefaultSource)
{
    // 1944 does not fit in a byte, so the string is refused as a whole. No part of it reaches the
    // output, and the page gets source 1 as if there were no template.
    templates.Add("BP_InTray", {{"Tray1", "VDU/1944_7/"}});
    UseTemplates();
    EXPECT_EQ(BeginPage(), "C0 01 F8 26 C0 00 F8 28 C0 32 F8 25 43");
}

TEST_F(BeginPageTest, PageModeFollowsDoubleSidesWhenTheModelListsIt)
{
    // Having this section is what makes the writer send a page mode; the next test prints
    // two-sided without it and gets none.
    templates.Add("BP_DoubleSides", {{"x", "1"}});
    UseTemplates();
    EXPECT_NE(BeginPageOperation().find("SimplexPageMode=ubyte:0"), std::string::npos);
    EXPECT_EQ(BeginPageOperation().find("PageMode"), std::string::npos);  // unchanged
    struct Case {
        BYTE orientation;
        bool longEdge;
        int mode;
    };
    // Mode 1 is expected for long-edge binding on portrait and for short-edge binding on
    // landscape, mode 0 for the other two pairs.
    for (const Case c : {Case{1, true, 1}, Case{1, false, 0}, Case{2, true, 0}, Case{2, false, 1}}) {
        // The page mode is written only when it differs from the last one, so the memory is
        // cleared to have every round write it again.
        xl.page.bLastDuplexWritten = 0;
        page.nDuplex = 2;
        page.nOrientation = c.orientation;
        host.longEdgeBinding = c.longEdge;
        EXPECT_NE(BeginPageOperation().find("DuplexPageMode=ubyte:" + std::to_string(c.mode)), std::string::npos);
    }
    EXPECT_EQ(xl.page.bLastDoubleSides, 2);
}

TEST_F(BeginPageTest, WithoutTheDoubleSidesListNoPageModeIsSent)
{
    page.nDuplex = 2;
    EXPECT_EQ(BeginPageOperation().find("PageMode"), std::string::npos);
    // The duplex setting is remembered even though nothing was sent for it.
    EXPECT_EQ(xl.page.bLastDuplexWritten, 2);
}

TEST_F(BeginPageTest, DefaultPaperStandsInForAPaperTheOutputCannotTake)
{
    // Paper 70 is in neither of the host's lists at first, so the page is switched to the default
    // paper, and the change shows in the caller's settings.
    host.settings.nOutPaperSize = 357;
    host.settings.nPaperSize = 70;
    host.defaultPaperId = kPaperA4;
    page.nPaperSize = 70;
    Xl_WriteBeginPage(xl, page);
    EXPECT_EQ(page.nPaperSize, kPaperA4);

    // A paper the model has, as an output size or only as a paper size (an envelope, say), is
    // printed on as it is.
    for (XlModelList list : {XlModelList::OutPaperSize, XlModelList::PaperSize}) {
        host.items[{list, 70}] = "Paper70";
        // The earlier call replaced this with the default paper, so it has to be set again before
        // the writer is asked.
        page.nPaperSize = 70;
        Xl_WriteBeginPage(xl, page);
        EXPECT_EQ(page.nPaperSize, 70);
        // Removed again so that the second round finds the paper in the PaperSize list alone.
        host.items.erase({list, 70});
    }
}

TEST_F(BeginPageTest, TrayMediaDecidesTheMediaType)
{
    host.mediaTypeDetail = true;
    // Source 7, the automatic one, takes its media type from this field. The other trays use the
    // array, indexed from the first tray: 258 - 257 = 1, hence the 6 below.
    host.settings.nAutoTrayPaperType2 = 5;
    host.settings.nTrayPaperType2[1] = 6;
    page.nDefaultSource = 7;
    Xl_WriteBeginPage(xl, page);
    EXPECT_EQ(page.nMediaType, 5);
    page.nDefaultSource = kTray1 + 1;
    Xl_WriteBeginPage(xl, page);
    EXPECT_EQ(page.nMediaType, 6);
}

TEST_F(BeginPageTest, TabSheetsTakeTheTabPaperSize)
{
    templates.Add("BP_OutPaperSize", {{"A4", "eA4Paper"}, {"A4TAB", "120"}, {"LetterTAB", "121"}});
    UseTemplates();
    // The second entry, meant for page 3, takes the second paper of the list, id 1, which leads to
    // "LetterTAB" and 121. The blank in front of its page number must not prevent the match.
    const XlInterSheetEntry entries[] = {{0, 1, "1", false}, {2, 1, " 3", true}};
    const XlInterSheetView list{entries, 2, {kPaperA4, 1}, {2230, 2286}, {2970, 2794}};
    host.interSheet = &list;
    host.settings.bUsePerPageSet = 1;
    xl.page.nSideCount = 4;  // two sheets printed: this is page 3
    EXPECT_NE(BeginPageOperation().find("MediaSize=ubyte:121"), std::string::npos);
    // Two sides make one sheet, so this is page 2. No entry names it, and the page keeps plain A4.
    xl.page.nSideCount = 2;
    EXPECT_NE(BeginPageOperation().find("MediaSize=ubyte:2"), std::string::npos);

    host.tabPaperSetting = 2;
    // From here the entry is picked by nTabEntry and no longer by page number: the side count
    // still says page 2, yet entry 1 gives the Letter tab size. Index 2 equals the count and so
    // selects nothing.
    xl.page.fTabTextPage = 1;
    xl.page.nTabEntry = 1;
    EXPECT_NE(BeginPageOperation().find("MediaSize=ubyte:121"), std::string::npos);
    xl.page.nTabEntry = 2;  // beyond the list
    EXPECT_NE(BeginPageOperation().find("MediaSize=ubyte:2"), std::string::npos);
}

// Tab stock stands out beyond its base paper by the tab: a tab sheet whose template value names
// no enumerated size goes out with the stock's own size, not with the custom-paper code.
TEST_F(BeginPageTest, TabSheetWithoutAnEnumeratedSizeTakesItsStocksSize)
{
    struct Case {
        const char* value;     // the "A4TAB" template value; null: no item
        LONG width, length;    // the stock, 0.1 mm
        const char* expected;  // in the BeginPage operation
    };
    // The stock is given in 0.1 mm and sent in millimetres, so 2230 x 2970 becomes 223,297. The
    // blank before " MediaSize" matters, because "CustomMediaSize" contains the same word and
    // would otherwise match too.
    const Case cases[] = {
        {"TabStock", 2230, 2970, "CustomMediaSize=real32_xy:223,297 CustomMediaSizeUnits=ubyte:1"},
        {nullptr, 2230, 2970, "CustomMediaSize=real32_xy:223,297 CustomMediaSizeUnits=ubyte:1"},
        {"TabStock", 2160, 2790, "CustomMediaSize=real32_xy:216,279 CustomMediaSizeUnits=ubyte:1"},
        {"VDU/194_7/248_145/", 2230, 2970, " MediaSize=ubyte:50"},  // the printer's own operator sizes it
        {"eA4Paper", 2230, 2970, " MediaSize=ubyte:2"},             // a printer that knows the stock by a value
        {"121", 2230, 2970, " MediaSize=ubyte:121"},
        {"TabStock", 0, 2970, " MediaSize=ubyte:50"},  // no stock size: the custom-paper code
    };
    host.tabPaperSetting = 2;
    host.settings.bUsePerPageSet = 1;
    const XlInterSheetEntry entries[] = {{1, 1, "1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(no item)");
        // Starts from an empty table so that the "A4TAB" item of the round before cannot answer
        // for the case that has none. The new table must be handed over again afterwards.
        templates = Templates();
        if (c.value) templates.Add("BP_OutPaperSize", {{"A4", "eA4Paper"}, {"A4TAB", c.value}});
        else templates.Add("BP_OutPaperSize", {{"A4", "eA4Paper"}});
        UseTemplates();
        const XlInterSheetView list{entries, 1, {kPaperA4, 1}, {c.width, 0}, {c.length, 0}};
        host.interSheet = &list;
        xl.page.fTabTextPage = 1;
        xl.page.nTabEntry = 0;
        const std::string op = BeginPageOperation();
        EXPECT_NE(op.find(c.expected), std::string::npos) << op;
        // The leading blank of the expected text tells which form the case wants. This makes sure
        // exactly one is sent: a custom size must not come with an enumerated one beside it.
        EXPECT_EQ(op.find(" MediaSize=") != std::string::npos, c.expected[0] == ' ') << op;
        // The page after the tab sheet is on its own paper again.
        xl.page.fTabTextPage = 0;
        EXPECT_NE(BeginPageOperation().find(" MediaSize=ubyte:2"), std::string::npos);
    }
    // The view was local to the loop body, so the host must not go on holding its address.
    host.interSheet = nullptr;
}

TEST_F(BeginPageTest, StartPageTakesTheHostsSettings)
{
    // As long as the host has no page settings to give, starting a page writes nothing. Once it
    // has them, the bytes are the same as when the page is begun directly with those settings.
    Xl_StartPage(xl);
    EXPECT_TRUE(Take().empty());
    host.havePageSettings = true;
    host.pageSettings = page;
    Xl_StartPage(xl);
    EXPECT_EQ(TakeHex(), "C0 01 F8 26 C0 00 F8 28 C0 32 F8 25 43");
}

}  // namespace
}  // namespace pclxl_test
