// The printer picture: which layers an installed set of options and the document's choices draw,
// where and with which raster operation (read from the drawing log), and the picture QELMAR_D's
// DrawPrinterView paints through the library's export.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "device_fixture.h"
#include "gdi32/surface_dc.h"
#include "printer_picture.h"
#include "sibling.h"
#include "win/kernel32.h"
#include "win/user32_paint.h"

namespace {

using device_testing::DeviceOptions;
using device_testing::LayersOf;
using device_testing::Printer;
using device_testing::Request;

// Checks the composition through the drawing log of a memory DC instead of its pixels, so a test
// can name each layer, its place and its raster operation in drawing order.
class PrinterPictureTest : public device_testing::DeviceLibraryTest {
protected:
    // The layers Dev_ComposePrinterPicture draws on a 600 x 200 canvas, as "id ROP".
    std::vector<std::string> Compose(const PrinterViewRequest& request) { return LayersOf(ComposeLog(request)); }
    std::vector<std::string> ComposeLog(const PrinterViewRequest& request)
    {
        // The canvas has to be selected before drawing, because a new memory DC holds only a 1 x 1
        // bitmap.
        HDC memory = CreateCompatibleDC(nullptr);
        HBITMAP canvas = CreateCompatibleBitmap(memory, 600, 200);
        HGDIOBJ old = SelectObject(memory, canvas);
        Dev_ComposePrinterPicture(memory, kArea, request, Dev_SummariseInstalledOptions(request));
        // Taken while the DC still exists, since the log is asked for by its handle.
        std::vector<std::string> log = platform::gdi::TakeDrawingLog(memory);
        // GDI does not delete a bitmap that is selected into a DC, so the old one goes back first.
        SelectObject(memory, old);
        DeleteObject(canvas);
        DeleteDC(memory);
        return log;
    }
    static constexpr RECT kArea{0, 0, 600, 200};
};

// Turns ids into the form Compose returns, such as "101 SRCAND". With SRCAND the white parts of a
// layer leave the canvas as it is, so layers can be laid over each other.
std::vector<std::string> Anded(std::vector<int> ids)
{
    std::vector<std::string> layers;
    for (int id : ids) layers.push_back(std::to_string(id) + " SRCAND");
    return layers;
}

// Compares the complete list in order, so an extra layer, a missing one or a swapped pair fails
// the case. Several cases differ only in the machine or in the post-inserter, to show when these
// change the choice.
TEST_F(PrinterPictureTest, InstalledOptionsPickTheFinisherLayers)
{
    struct Case {
        const char* what;
        bool machine2;
        // Option key and value key, as in the device option table. An option not named here counts
        // as not installed.
        std::vector<std::pair<const char*, const char*>> installed;
        std::vector<int> layers;  // after the body 101
    };
    // The punch kit shows the pattern: 305 and 679 on OpMachine2, 337, 336 and 680 on the other
    // machine, and 304, 388, 374 and 682 once the post-inserter is added. Feeder layers come
    // before those of the finishers.
    const Case cases[] = {
        {"bare body", true, {}, {}},
        {"punch kit on OpMachine2", true, {{"OpPunchKit", "OpPunchKit1"}}, {305, 679}},
        {"the other punch kit draws the same", true, {{"OpPunchKit", "OpPunchKit2"}}, {305, 679}},
        {"punch kit on the other machine", false, {{"OpPunchKit", "OpPunchKit1"}}, {337, 336, 680}},
        {"with the post-inserter the machine does not matter",
         false,
         {{"OpPunchKit", "OpPunchKit1"}, {"OpPIInTrayUnit", "OpPIInTrayUnit1"}},
         {304, 388, 374, 682}},
        {"OpStacker2 matches no combination",
         true,
         {{"OpStacker", "OpStacker2"}, {"OpInTrayUnit", "OpInTrayUnit1"}},
         {301}},
        {"OpStacker4 neither", false, {{"OpStacker", "OpStacker4"}, {"OpStaplerUnit", "OpStaplerUnit1"}}, {}},
        {"stapler, binder and stream punch on OpMachine2",
         true,
         {{"OpStaplerUnit", "OpStaplerUnit1"},
          {"OpPerfectBinder", "OpPerfectBinder1"},
          {"OpStreamPunch", "OpStreamPunch1"}},
         {532, 534, 420, 434}},
        {"the same on the other machine",
         false,
         {{"OpStaplerUnit", "OpStaplerUnit1"},
          {"OpPerfectBinder", "OpPerfectBinder1"},
          {"OpStreamPunch", "OpStreamPunch1"}},
         {532, 534, 420, 434}},
        {"the same with the post-inserter",
         true,
         {{"OpStaplerUnit", "OpStaplerUnit1"},
          {"OpPerfectBinder", "OpPerfectBinder1"},
          {"OpStreamPunch", "OpStreamPunch1"},
          {"OpPIInTrayUnit", "OpPIInTrayUnit1"}},
         {304, 533, 535, 425, 439}},
        {"feeders before finishers; two stackers with stapler",
         true,
         {{"OpInTrayUnit", "OpInTrayUnit3"}, {"OpStacker", "OpStacker3"}, {"OpStaplerUnit", "OpStaplerUnit1"}},
         {335, 302, 338, 322}},
        {"everything on the other machine with the post-inserter",
         false,
         {{"OpInTrayUnit", "OpInTrayUnit4"},
          {"OpPunchKit", "OpPunchKit1"},
          {"OpSaddleKit", "SaddleKit1"},
          {"OpStaplerUnit", "OpStaplerUnit1"},
          {"OpPerfectBinder", "OpPerfectBinder1"},
          {"OpPIInTrayUnit", "OpPIInTrayUnit1"}},
         {302, 303, 304, 388, 374, 385, 538, 541}},
    };
    for (const Case& c : cases) {
        // Kept in a named variable because the request is given its address and is used after this
        // statement.
        const DeviceOptions options = Printer(c.machine2, c.installed);
        std::vector<int> expected{101};
        expected.insert(expected.end(), c.layers.begin(), c.layers.end());
        // The request allows choices to be shown, but no tray or bin is marked, so only the
        // configuration's layers may appear.
        EXPECT_EQ(Compose(Request(&options, true)), Anded(expected)) << c.what;
    }
}

// Both options have their selection at index 1, which gives OPMACHINE2 and oppunchkit1. The
// expected pair 305 and 679 proves that both matched: with the machine not recognised, the punch
// kit would give 337, 336 and 680.
TEST_F(PrinterPictureTest, OptionKeysAndValuesMatchWithoutLetterCase)
{
    const DeviceOptions options(
        {{"opmachine", {"OpMachine1", "OPMACHINE2"}, 1}, {"OPPUNCHKIT", {"x", "oppunchkit1"}, 1}});
    EXPECT_EQ(Compose(Request(&options, false)), Anded({101, 305, 679}));
}

TEST_F(PrinterPictureTest, OptionsThatCannotBeReadCountAsNotInstalled)
{
    // A selection past the value list, a negative one, and an option without a value list.
    DeviceOptions past({{"OpMachine", {"OpMachine1", "OpMachine2"}, 1}, {"OpPunchKit", {"None", "OpPunchKit1"}, 2}});
    // Two values allow the selections 0 and 1, so 2 is just past the end. Selection 1 would have
    // added 305 and 679.
    EXPECT_EQ(Compose(Request(&past, false)), Anded({101}));
    DeviceOptions negative({{"OpMachine", {"OpMachine1", "OpMachine2"}, 1}, {"OpPunchKit", {"OpPunchKit1"}, -1}});
    EXPECT_EQ(Compose(Request(&negative, false)), Anded({101}));
    DeviceOptions noList({{"OpMachine", {"OpMachine1", "OpMachine2"}, 1}, {"OpPunchKit", {"OpPunchKit1"}, 0}});
    // Row 1 is OpPunchKit. Its selection 0 was valid until the list was taken away, so the missing
    // list alone accounts for the bare body. The cast is needed because Table() gives read-only
    // access.
    const_cast<DeviceOptionEntry*>(noList.Table())[1].values = nullptr;
    EXPECT_EQ(Compose(Request(&noList, false)), Anded({101}));
    // No table and no DevOption at all: the bare body.
    EXPECT_EQ(Compose(Request(nullptr, true)), Anded({101}));
}

// Checks the position as well as the order: each layer is centred by its own size, with halves
// rounded down, and then moved 20 pixels to the right.
TEST_F(PrinterPictureTest, LayersAreCentredOnTheAreaAndShiftedRight)
{
    // 559 x 140 layers at (300 - 279 + 20, 100 - 70); the 664-wide ones 53 pixels further left.
    const DeviceOptions options = Printer(false, {{"OpPunchKit", "OpPunchKit1"},
                                                  {"OpSaddleKit", "SaddleKit1"},
                                                  {"OpStaplerUnit", "OpStaplerUnit1"},
                                                  {"OpPerfectBinder", "OpPerfectBinder1"},
                                                  {"OpPIInTrayUnit", "OpPIInTrayUnit1"}});
    const std::vector<std::string> log = ComposeLog(Request(&options, false));
    // The body and six layers: 304, 388, 374, 385, 538 and 541, the set from the case with
    // everything installed, less its two feeder layers. The checks below rely on 541 being the
    // last.
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log.front(), "BitBlt 41 30 559 140 0 0 SRCAND" + device_testing::LoggedBitmap(101));
    // The same rule with the wider bitmap: half of 664 is 332, so x = 300 - 332 + 20 = -12. The
    // log keeps the negative position.
    EXPECT_EQ(log.back(), "BitBlt -12 30 664 140 0 0 SRCAND" + device_testing::LoggedBitmap(541));

    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP canvas = CreateCompatibleBitmap(memory, 400, 300);
    HGDIOBJ old = SelectObject(memory, canvas);
    const PrinterViewRequest bare = Request(nullptr, false);
    // An area with a negative left edge and an odd height shows that the origin is added and how
    // the half is rounded: 301 - 10 = 291, half of it 145.
    Dev_ComposePrinterPicture(memory, RECT{-50, 10, 350, 301}, bare, Dev_SummariseInstalledOptions(bare));
    // Centre (-50 + 200, 10 + 145): x = 150 - 279 + 20, y = 155 - 70.
    EXPECT_EQ(platform::gdi::TakeDrawingLog(memory),
              (std::vector<std::string>{"BitBlt -109 85 559 140 0 0 SRCAND" + device_testing::LoggedBitmap(101)}));
    SelectObject(memory, old);
    DeleteObject(canvas);
    DeleteDC(memory);
}

// Each choice adds two layers after the configuration, in the order input tray, output bin,
// post-inserter tray, whatever order they are drawn in on the printer itself.
TEST_F(PrinterPictureTest, ChoicesAreHighlightedOnlyWhenShown)
{
    const DeviceOptions punch = Printer(true, {{"OpPunchKit", "OpPunchKit1"}, {"OpInTrayUnit", "OpInTrayUnit2"}});
    PrinterViewRequest request = Request(&punch, true);
    // Leads to the pair 417 and 413; the output mark below leads to 659 and 654, and the
    // post-inserter mark to 786 and 781.
    device_testing::SetInTray(request, "InTray6");
    device_testing::SetOutBinMark(request, 1);
    device_testing::SetPostInserterMark(request, 1);
    const std::vector<std::string> base = Anded({101, 302, 305, 679});
    std::vector<std::string> expected = base;
    // The order within a pair matters. SRCAND darkens the place first, and SRCINVERT then combines
    // the coloured layer with it by exclusive or, which gives the layer's own colour where the
    // canvas has become black.
    for (const char* layer :
         {"417 SRCAND", "413 SRCINVERT", "659 SRCAND", "654 SRCINVERT", "786 SRCAND", "781 SRCINVERT"})
        expected.push_back(layer);
    EXPECT_EQ(Compose(request), expected);

    // The printer-properties pages draw the configuration alone, whatever the request marks.
    Pvr_Set<uint8_t>(request, offsetof(PrinterViewRequest, bShowSelection), 0);
    // The marks are still in the request; clearing the one flag is enough to suppress them all.
    EXPECT_EQ(Compose(request), base);
}

// Each case lists only the layers drawn beyond the configuration, so the table stays independent
// of the finisher layers tested above.
TEST_F(PrinterPictureTest, HighlightRules)
{
    struct Case {
        const char* what;
        bool machine2;
        std::vector<std::pair<const char*, const char*>> installed;
        // An empty text stands for no input tray chosen. Unlike the option keys, this key is
        // compared with its letter case, as the intray1 case shows.
        const char* inTray;
        // Set in the order listed, which need not be the order they are looked at: {2, 1} still
        // yields the picture of mark 1.
        std::vector<int> outMarks, piMarks;
        std::vector<std::string> highlights;
    };
    const std::vector<std::pair<const char*, const char*>> stacker{{"OpStacker", "OpStacker1"}};
    const std::vector<std::pair<const char*, const char*>> piStacker{{"OpStacker", "OpStacker1"},
                                                                     {"OpPIInTrayUnit", "OpPIInTrayUnit1"}};
    // Output marks yield one highlight at most in these cases, even with several set, while
    // post-inserter marks 3 and 5 each draw their own pair. Whether a mark has a picture depends
    // on the combination: cover tray 1 draws nothing with a stacker and post-inserter but 789 and
    // 784 with a punch kit and post-inserter. Some marks have only the darkening layer.
    const Case cases[] = {
        {"input tray 1", true, {}, "InTray1", {}, {}, {"112 SRCAND", "111 SRCINVERT"}},
        {"input tray 8", true, {}, "InTray8", {}, {}, {"419 SRCAND", "415 SRCINVERT"}},
        {"an unknown tray key", true, {}, "InTray9", {}, {}, {}},
        {"a tray key compared with its letter case", true, {}, "intray1", {}, {}, {}},
        {"mark 1 before mark 2",
         true,
         {{"OpPunchKit", "OpPunchKit1"}},
         "",
         {2, 1},
         {},
         {"659 SRCAND", "654 SRCINVERT"}},
        {"mark 2 alone on a stacker: darkening only", true, stacker, "", {2}, {}, {"674 SRCAND"}},
        {"marks 3, 9 and 10 are not looked at", true, stacker, "", {3, 9, 10, 5}, {}, {"801 SRCAND", "733 SRCINVERT"}},
        {"the stacker's tray", false, stacker, "", {4}, {}, {"757 SRCAND", "749 SRCINVERT"}},
        {"a mark without picture for the combination", true, stacker, "", {8}, {}, {}},
        {"no combination, no output highlight", true, {{"OpStacker", "OpStacker2"}}, "", {2}, {}, {}},
        {"stapler tray of the 32 run, 17th member",
         true,
         {{"OpStreamPunch", "OpStreamPunch1"}, {"OpPunchKit", "OpPunchKit1"}, {"OpStaplerUnit", "OpStaplerUnit1"}},
         "",
         {11},
         {},
         {"235 SRCAND", "236 SRCINVERT"}},
        {"stapler sub tray, last of 175 to 177",
         false,
         {{"OpPunchKit", "OpPunchKit1"},
          {"OpSaddleKit", "SaddleKit1"},
          {"OpStaplerUnit", "OpStaplerUnit1"},
          {"OpPerfectBinder", "OpPerfectBinder1"},
          {"OpPIInTrayUnit", "OpPIInTrayUnit1"}},
         "",
         {12},
         {},
         {"553 SRCAND", "550 SRCINVERT"}},
        {"binder tray darkens alone", true, {{"OpPerfectBinder", "OpPerfectBinder1"}}, "", {13}, {}, {"601 SRCAND"}},
        {"cover tray 1 given to the post-inserter unit", true, piStacker, "", {}, {1}, {}},
        {"cover tray 2 stays", true, piStacker, "", {}, {2}, {"799 SRCAND", "794 SRCINVERT"}},
        {"cover tray 1 with punch kit and post-inserter",
         true,
         {{"OpPunchKit", "OpPunchKit1"}, {"OpPIInTrayUnit", "OpPIInTrayUnit1"}},
         "",
         {},
         {1},
         {"789 SRCAND", "784 SRCINVERT"}},
        {"post-inserter trays 3 to 5",
         true,
         piStacker,
         "",
         {},
         {3, 5},
         {"778 SRCAND", "775 SRCINVERT", "780 SRCAND", "777 SRCINVERT"}},
        {"trays 3 to 5 need the post-inserter unit", true, stacker, "", {}, {4}, {}},
        {"cover trays of a combination outside the groups",
         true,
         {{"OpStaplerUnit", "OpStaplerUnit1"}, {"OpPerfectBinder", "OpPerfectBinder1"}},
         "",
         {},
         {1, 2},
         {}},
    };
    for (const Case& c : cases) {
        const DeviceOptions options = Printer(c.machine2, c.installed);
        PrinterViewRequest request = Request(&options, true);
        device_testing::SetInTray(request, c.inTray);
        for (int mark : c.outMarks) device_testing::SetOutBinMark(request, mark);
        for (int mark : c.piMarks) device_testing::SetPostInserterMark(request, mark);
        std::vector<std::string> drawn = Compose(request);
        // The same options with choices not shown, which gives the number of layers to cut off the
        // front.
        const std::vector<std::string> configuration = Compose(Request(&options, false));
        // Must hold before the erase, whose end would otherwise lie past the end of the list.
        ASSERT_GE(drawn.size(), configuration.size()) << c.what;
        // For input tray 1 on the bare machine three layers are drawn and one belongs to the
        // configuration, which leaves 112 and 111. The layers cut off are not compared here.
        drawn.erase(drawn.begin(), drawn.begin() + static_cast<long>(configuration.size()));
        EXPECT_EQ(drawn, c.highlights) << c.what;
    }
}

// The tables name bitmaps by number only, so a wrong id would not show up until its combination is
// drawn. This loads every id from the library and checks the sizes that the centring expects.
TEST_F(PrinterPictureTest, EveryLayerOfTheTablesIsInTheLibrary)
{
    const std::vector<int> ids = Dev_PictureBitmapIds();
    // Pins the number of ids, so a layer added to or dropped from the tables has to be reflected
    // here.
    EXPECT_EQ(ids.size(), 528u);
    for (int id : ids) {
        HBITMAP bitmap = LoadBitmapW(device, MAKEINTRESOURCEW(id));
        ASSERT_NE(bitmap, nullptr) << "bitmap " << id;
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        // Every third id from 541 to 553 is 664 wide; 541 is the one whose position is checked
        // above.
        const bool wide = id == 541 || id == 544 || id == 547 || id == 550 || id == 553;
        EXPECT_EQ(info.bmWidth, wide ? 664 : 559) << "bitmap " << id;
        EXPECT_EQ(info.bmHeight, 140) << "bitmap " << id;
        DeleteObject(bitmap);
        // Type 2 is RT_BITMAP. The colour depth is read from the stored resource because
        // LoadBitmapW may convert the picture to the display's format.
        HRSRC found = FindResourceW(device, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(2));
        ASSERT_NE(found, nullptr);
        BITMAPINFOHEADER header;
        // A bitmap resource has no file header and starts with the info header, so the first bytes
        // can be copied straight into it.
        std::memcpy(&header, LockResource(LoadResource(device, found)), sizeof header);
        EXPECT_EQ(header.biBitCount, 8) << "bitmap " << id;
    }
}

// ---- through the export ----

class PrinterViewExportTest : public PrinterPictureTest {
protected:
    // The base fixture has to run first, since the export is looked up in the module it provides.
    void SetUp() override
    {
        PrinterPictureTest::SetUp();
        draw = GetProcAddressAs<decltype(draw)>(device, "DrawPrinterView");
        ASSERT_NE(draw, nullptr);
    }
    // GetProcAddressAs takes its type from this declaration, so it must agree with the signature
    // of the export; the compiler cannot check that.
    void (*draw)(HDC, RECT*, PrinterViewRequest*) = nullptr;
};

// Dark means that the three channels add up to less than 192. As a sum it does not depend on the
// channel order, so it serves for COLORREF and for the 0xRRGGBB values of SurfacePixel alike. The
// highlight's orange, 255 + 153 + 0 = 408, is not dark.
bool IsDark(COLORREF colour) { return GetRValue(colour) + GetGValue(colour) + GetBValue(colour) < 3 * 64; }

// Looks at the finished pixels and at the log of the target surface, whereas the tests above see
// only the composition.
TEST_F(PrinterViewExportTest, PaintsThePrinterWithItsOptionsAndCaptionInOneCopy)
{
    // Starts out green, so that a place the export leaves unpainted cannot pass for its white
    // canvas.
    auto surface = platform::gdi::MakePixelSurface(600, 200, RGB(0, 255, 0));
    HDC window = platform::gdi::CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, 600, 200});
    const DeviceOptions options = Printer(true, {{"OpPunchKit", "OpPunchKit1"}});
    PrinterViewRequest request = Request(&options, true);
    device_testing::SetInTray(request, "InTray1");
    RECT area{0, 0, 600, 200};
    draw(window, &area, &request);

    // A single copy of the complete area means the picture was put together elsewhere, and the
    // window never shows a half-drawn state.
    EXPECT_EQ(platform::gdi::TakeDrawingLog(*surface), (std::vector<std::string>{"BitBlt 0 0 600 200 0 0 SRCCOPY"}));
    // White canvas, the body's frame, the input tray 1 in the highlight's colour.
    EXPECT_EQ(platform::gdi::SurfacePixel(*surface, 590, 190), RGB(255, 255, 255));
    // The offsets 41 and 30 are the left and top edge of a 559 x 140 layer in this area, as worked
    // out in the centring test, so the second number is a position inside the picture.
    EXPECT_TRUE(IsDark(platform::gdi::SurfacePixel(*surface, 41 + 96, 100)));
    EXPECT_EQ(platform::gdi::SurfacePixel(*surface, 41 + 156, 30 + 82), 0xFF9900u) << "orange, as 0xRRGGBB";
    // The machine's display name in the top-left corner.
    int captionInk = 0;
    // The layers start at y = 30, so dark pixels above that can come only from the caption.
    for (int y = 4; y < 20; ++y)
        for (int x = 4; x < 120; ++x) captionInk += IsDark(platform::gdi::SurfacePixel(*surface, x, y));
    EXPECT_GT(captionInk, 20);
    DeleteDC(window);
}

// The caption needs a machine option with more than one value and a selection within the list.
TEST_F(PrinterViewExportTest, CaptionOnlyForAMachineOptionOfSeveralValues)
{
    // Returns the number of dark pixels in the top-left 40 x 24 corner. The layers start at x = 41
    // and y = 30, so without a caption the corner stays white and the count is 0.
    auto inkInCorner = [&](const DeviceOptions& options) {
        auto surface = platform::gdi::MakePixelSurface(600, 200, RGB(255, 255, 255));
        HDC window = platform::gdi::CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, 600, 200});
        PrinterViewRequest request = Request(&options, false);
        RECT area{0, 0, 600, 200};
        draw(window, &area, &request);
        // The surface outlives its DC, so the pixels can be read after this.
        DeleteDC(window);
        int ink = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 40; ++x) ink += IsDark(platform::gdi::SurfacePixel(*surface, x, y));
        return ink;
    };
    EXPECT_GT(inkInCorner(DeviceOptions({{"OpMachine", {"OpMachine1", "OpMachine2"}, 0}})), 0);
    EXPECT_EQ(inkInCorner(DeviceOptions({{"OpMachine", {"OpMachine1"}, 0}})), 0);
    // Two values, but selection 2 is past them, so there is no name to show.
    EXPECT_EQ(inkInCorner(DeviceOptions({{"OpMachine", {"OpMachine1", "OpMachine2"}, 2}})), 0);
}

TEST_F(PrinterViewExportTest, ConfigurationsDrawTheirFinishersRightOfTheBody)
{
    // Each picture is also written as a PNG for a person to look at.
    struct Case {
        // Also becomes part of the file name, as in printer-bare.png, so it must be unique and
        // valid in a path.
        const char* name;
        bool machine2;
        std::vector<std::pair<const char*, const char*>> installed;
        const char* inTray;
        // 0 stands for no output bin marked.
        int outMark;
        // Whether anything is expected to the right of the body; the bare machine is the
        // counter-check.
        bool finishers;
    };
    const Case cases[] = {
        {"bare", false, {}, "", 0, false},
        {"punch-tray1", true, {{"OpPunchKit", "OpPunchKit1"}, {"OpInTrayUnit", "OpInTrayUnit1"}}, "InTray1", 1, true},
        {"stacker-stapler-feeders",
         false,
         {{"OpStacker", "OpStacker1"}, {"OpStaplerUnit", "OpStaplerUnit1"}, {"OpInTrayUnit", "OpInTrayUnit4"}},
         "InTray7",
         11,
         true},
        {"two-stackers-saddle", true, {{"OpStacker", "OpStacker3"}, {"OpSaddleKit", "SaddleKit1"}}, "", 6, true},
        {"stream-punch-binder-stapler",
         true,
         {{"OpStreamPunch", "OpStreamPunch1"},
          {"OpStaplerUnit", "OpStaplerUnit1"},
          {"OpPerfectBinder", "OpPerfectBinder1"}},
         "",
         13,
         true},
        {"post-inserter-everything",
         false,
         {{"OpPIInTrayUnit", "OpPIInTrayUnit1"},
          {"OpPunchKit", "OpPunchKit1"},
          {"OpSaddleKit", "SaddleKit1"},
          {"OpStaplerUnit", "OpStaplerUnit1"},
          {"OpPerfectBinder", "OpPerfectBinder1"},
          {"OpInTrayUnit", "OpInTrayUnit3"}},
         "InTray5",
         12,
         true},
    };
    for (const Case& c : cases) {
        auto surface = platform::gdi::MakePixelSurface(600, 200, RGB(255, 255, 255));
        HDC window = platform::gdi::CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, 600, 200});
        const DeviceOptions options = Printer(c.machine2, c.installed);
        PrinterViewRequest request = Request(&options, true);
        device_testing::SetInTray(request, c.inTray);
        // Skipped for 0, which is no mark number.
        if (c.outMark) device_testing::SetOutBinMark(request, c.outMark);
        RECT area{0, 0, 600, 200};
        draw(window, &area, &request);
        DeleteDC(window);
        // Counts every pixel that is not white from x = 258 on, 217 pixels into the picture, over
        // the full height.
        int ink = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 41 + 217; x < 600; ++x)
                ink += platform::gdi::SurfacePixel(*surface, x, y) != RGB(255, 255, 255);
        // Compared in both directions: a configuration with finishers needs more than 500 such
        // pixels out of 342 x 200, and the bare body must not exceed that.
        EXPECT_EQ(ink > 500, c.finishers) << c.name;
        EXPECT_TRUE(platform::gdi::WriteSurfacePng(*surface, std::string(QELMAR_DEVICE_PICTURE_DIR) + "/printer-" +
                                                                 c.name + ".png"));
    }
}

// Shows that the layers are loaded one by one and that a failed load ends neither the composition
// nor the drawing of those after it.
TEST_F(PrinterViewExportTest, AMissingLayerLeavesTheOthersDrawn)
{
    // QELMAR_R has pictures under the ids 305 and 679 but no body 101: the composition skips the
    // body and still draws the other two.
    HMODULE images = LoadDriverLibrary(u"QELMAR_R.DLL");
    ASSERT_NE(images, nullptr);
    // Redirects the composition to the other library's bitmaps; the option rules still choose the
    // same ids 101, 305 and 679.
    Drv_SetModuleInstance(images);
    const DeviceOptions options = Printer(true, {{"OpPunchKit", "OpPunchKit1"}});
    // The skipped body leaves no entry in the log, so the list starts with 305.
    EXPECT_EQ(Compose(Request(&options, false)), Anded({305, 679}));
}

}  // namespace
