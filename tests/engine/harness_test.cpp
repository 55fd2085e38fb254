// The engine harness driving a stand-in graphics driver: the DDI call sequence of a document,
// banding, the unwinding after each kind of failure, the drawing calls chosen for paths and
// images, a ResetDC between pages, and the sample document.
#include <algorithm>
#include <cstring>

#include "fakedriver.h"
#include "sandbox_fixture.h"
#include "win/engine_harness.h"
#include "win/gdi32.h"
#include "win/platform_control.h"

namespace {

using platform::engine::Document;
using platform::engine::PrintReport;

// Ends each entry with a newline, so two call sequences compare as multi-line text and a mismatch
// shows the calls that differ. An empty vector gives an empty string.
std::string Listing(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

class HarnessTest : public testing_support::SandboxTest {
protected:
    void SetUp() override
    {
        // The base sandbox has to be set up before the directory is mounted, and the mount has to
        // exist before LoadLibraryW can find `kDriver` under it.
        SandboxTest::SetUp();
        ASSERT_TRUE(platform::MountDirectory(u"C:\\FakeDriver", QELMAR_FAKEDRIVER_DIR));
        // The test's own reference keeps the stand-in (and its record) loaded between prints.
        HMODULE driver = LoadLibraryW(kDriver);
        ASSERT_NE(driver, nullptr);
        auto stateOf = GetProcAddressAs<FakeDriverStateProc>(driver, "FakeDriver_State");
        ASSERT_NE(stateOf, nullptr);
        // The pointer leads into the driver module's own data. It is not owned here and stays good
        // only as long as the module is loaded.
        state_ = stateOf();
        *state_ = FakeDriverState{};
        // A zero-filled buffer of exactly one DEVMODEW with only `dmSize` set, so `dmDriverExtra`
        // is 0 and no private driver data follows. The expected listings show its size as
        // devmode=220.
        devmode_.resize(sizeof(DEVMODEW));
        reinterpret_cast<DEVMODEW*>(devmode_.data())->dmSize = sizeof(DEVMODEW);
    }

    // Uses EXPECT rather than ASSERT because a function that returns a value cannot contain
    // ASSERT. A parse error therefore marks the test failed, but the caller still goes on with
    // whatever was parsed.
    static Document Parse(const std::string& text)
    {
        Document document;
        std::string error;
        EXPECT_TRUE(platform::engine::ParseDocument(text, "t.qdoc", document, error)) << error;
        return document;
    }

    // Runs a whole document through the harness with a fixed job. The device name and job id turn
    // up in the expected listings, as in "DrvEnablePDEV Printer One" and "DrvStartDoc Two pages
    // 42". It checks nothing itself, so tests that expect a failure can use it too.
    PrintReport Print(const Document& document)
    {
        platform::engine::PrintJob job;
        job.driverPath = kDriver;
        job.devmode = devmode_;
        job.deviceName = u"Printer One";
        job.jobId = 42;
        return platform::engine::PrintDocument(document, job);
    }

    static constexpr const char16_t* kDriver = u"C:\\FakeDriver\\FAKEDRV.DLL";
    FakeDriverState* state_ = nullptr;
    std::vector<BYTE> devmode_;
};

// One page with one red triangle, filled.
const char kOnePage[] = "qdoc 1\n"
                        "document \"One page\"\n"
                        "page 612 792\n"
                        "  move 100 50\n"
                        "  line 200 50 200 100\n"
                        "  close\n"
                        "  fill #ff0000\n"
                        "end\n";

// Checks the complete call sequence of a two-page document, so an extra, missing or reordered call
// fails it. The first page has a closed filled figure and no clip, the second a clipped, dashed
// curve. Enabling and disabling happen once around both pages, while DrvStartPage and DrvSendPage
// bracket each page.
TEST_F(HarnessTest, DocumentIsPrintedInTheEnginesOrderOfCalls)
{
    Document document = Parse("qdoc 1\n"
                              "document \"Two pages\"\n"
                              "page 612 792\n"
                              "  move 100 50\n"
                              "  line 200 50 200 100\n"
                              "  close\n"
                              "  fill #ff0000\n"
                              "end\n"
                              "page 612 792\n"
                              "  clip rect 0 0 306 396\n"
                              "  move 10 20\n"
                              "  bezier 20 20 30 30 40 20\n"
                              "  stroke #0000ff 1 dash 2 1\n"
                              "end\n");
    // Worked values: the point 100,50 becomes 2*100-20, 2*50-10 = 180,90. The clip 0 0 306 396
    // becomes -20,-10,592,782 and is cut to 0,0,592,782. The stroke's width 1 and dash 2 1 double
    // to 2 and 4,2, without the offset that positions get.
    PrintReport report = Print(document);
    EXPECT_TRUE(report.ok) << report.error;
    EXPECT_EQ(report.pagesSent, 2);
    EXPECT_EQ(report.drawingCalls, 2);
    EXPECT_EQ(report.gdiInfo.ulLogPixelsX, kFakeDpi);
    // Points to pixels: x 2 per point less 20, y 2 per point less 10; the page's clip is cut to
    // the surface; colours are the device palette's (red in the low byte).
    EXPECT_EQ(Listing(state_->calls), Listing({
                                          "DrvEnableDriver",
                                          "DrvEnablePDEV Printer One devmode=220 patterns=6",
                                          "DrvCompletePDEV same-hdev",
                                          "DrvEnableSurface",
                                          "DrvStartDoc Two pages 42",
                                          "DrvStartPage",
                                          "DrvFillPath color=0000ff alternate clip=none [BEC 180,90 380,90 380,190]",
                                          "DrvSendPage",
                                          "DrvStartPage",
                                          "DrvStrokePath color=ff0000 width=2.000000 style=4.000000,2.000000 xform=0 "
                                          "clip=(0,0,592,782) [BEZ 0,30 20,30 40,50 60,30]",
                                          "DrvSendPage",
                                          "DrvEndDoc 0",
                                          "DrvDisableSurface",
                                          "DrvDisablePDEV",
                                          "DrvDisableDriver",
                                      }));
}

// With banding the same page is drawn again for each band, moved by the band's origin. At origin
// 0,782 the triangle's y values 90 and 190 become 90-782 = -692 and 190-782 = -592, while x stays
// as it was. The origin -1,-1 ends the loop, and only then is the page sent, once.
TEST_F(HarnessTest, BandedSurfaceIsDrawnOncePerBandWithTheBandOrigin)
{
    state_->bands = 2;
    PrintReport report = Print(Parse(kOnePage));
    EXPECT_TRUE(report.ok) << report.error;
    EXPECT_EQ(report.bands, 2);
    EXPECT_EQ(Listing(state_->calls),
              Listing({
                  "DrvEnableDriver",
                  "DrvEnablePDEV Printer One devmode=220 patterns=6",
                  "DrvCompletePDEV same-hdev",
                  "DrvEnableSurface",
                  "DrvStartDoc One page 42",
                  "DrvStartPage",
                  "DrvStartBanding",
                  "DrvFillPath color=0000ff alternate clip=none [BEC 180,90 380,90 380,190]",
                  "DrvNextBand 0,782",
                  "DrvFillPath color=0000ff alternate clip=none [BEC 180,-692 380,-692 380,-592]",
                  "DrvNextBand -1,-1",
                  "DrvSendPage",
                  "DrvEndDoc 0",
                  "DrvDisableSurface",
                  "DrvDisablePDEV",
                  "DrvDisableDriver",
              }));
}

// Each case makes one driver call fail and checks that only the steps that had succeeded are
// undone, in reverse order. A failed DrvEnablePDEV leaves just the driver to disable, and a failed
// DrvEnableSurface is not followed by DrvDisableSurface. Once the document has started, a failure
// on a page ends it with DrvEndDoc 1 instead of 0. When DrvEndDoc itself fails it is not called a
// second time.
TEST_F(HarnessTest, FailureNamesTheCallAndUnwindsWhatWasEnabled)
{
    // Every case gets at least this far, because the earliest failure tested is that of
    // DrvEnablePDEV itself.
    const std::vector<std::string> start = {"DrvEnableDriver", "DrvEnablePDEV Printer One devmode=220 patterns=6"};
    const std::vector<std::string> enabled = {"DrvCompletePDEV same-hdev", "DrvEnableSurface",
                                              "DrvStartDoc One page 42", "DrvStartPage"};
    struct Case {
        const char* failAt;
        std::string error;
        std::vector<std::string> after;  // the calls after DrvEnablePDEV
    } cases[] = {
        {"DrvEnablePDEV", "DrvEnablePDEV gave no PDEV", {"DrvEnablePDEV fails", "DrvDisableDriver"}},
        {"DrvEnableSurface",
         "DrvEnableSurface gave no surface",
         {"DrvCompletePDEV same-hdev", "DrvEnableSurface", "DrvEnableSurface fails", "DrvDisablePDEV",
          "DrvDisableDriver"}},
        {"DrvStartPage",
         "DrvStartPage failed on page 1",
         {"DrvCompletePDEV same-hdev", "DrvEnableSurface", "DrvStartDoc One page 42", "DrvStartPage",
          "DrvStartPage fails", "DrvEndDoc 1", "DrvDisableSurface", "DrvDisablePDEV", "DrvDisableDriver"}},
        {"DrvFillPath",
         "DrvFillPath failed on page 1 (document line 7)",
         {"DrvCompletePDEV same-hdev", "DrvEnableSurface", "DrvStartDoc One page 42", "DrvStartPage",
          "DrvFillPath color=0000ff alternate clip=none [BEC 180,90 380,90 380,190]", "DrvFillPath fails",
          "DrvEndDoc 1", "DrvDisableSurface", "DrvDisablePDEV", "DrvDisableDriver"}},
        {"DrvEndDoc",
         "DrvEndDoc failed",
         {"DrvCompletePDEV same-hdev", "DrvEnableSurface", "DrvStartDoc One page 42", "DrvStartPage",
          "DrvFillPath color=0000ff alternate clip=none [BEC 180,90 380,90 380,190]", "DrvSendPage", "DrvEndDoc 0",
          "DrvEndDoc fails", "DrvDisableSurface", "DrvDisablePDEV", "DrvDisableDriver"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failAt);
        *state_ = FakeDriverState{};
        // Set after the reset on the line above, which would otherwise wipe it out.
        state_->failAt = c.failAt;
        PrintReport report = Print(Parse(kOnePage));
        EXPECT_FALSE(report.ok);
        EXPECT_EQ(report.failedCall, c.failAt);
        EXPECT_EQ(report.error.substr(0, c.error.size()), c.error) << report.error;
        std::vector<std::string> expected = start;
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(Listing(state_->calls), Listing(expected));
    }
}

// A path that is both filled and stroked goes out as one DrvStrokeAndFillPath if the driver hooks
// that, and otherwise as a fill followed by a stroke. A hook that is lacking is an error, found
// only when its call is due: with HOOK_FILLPATH alone the fill is already drawn when the stroke
// fails, and with no hooks nothing is drawn at all.
TEST_F(HarnessTest, PathsGoToTheCallsTheDriverHooked)
{
    // The pen width 0 gives a cosmetic line. The points 10,5 and 20,5 become 0,0 and 20,0 in
    // pixels.
    Document both = Parse("qdoc 1\npage 612 792\n"
                          "  move 10 5\n  line 20 5\n"
                          "  fillstroke #00ff00 #000000 0 winding dash 3\n"
                          "end\n");
    struct Case {
        FLONG hooks;
        std::vector<std::string> drawing;
        const char* failedCall;
    } cases[] = {
        {HOOK_STROKEANDFILLPATH,
         {"DrvStrokeAndFillPath fill=00ff00 stroke=000000 cosmetic style=2 winding clip=none [BE 0,0 20,0]"},
         ""},
        {HOOK_FILLPATH | HOOK_STROKEPATH,
         {"DrvFillPath color=00ff00 winding clip=none [BE 0,0 20,0]",
          "DrvStrokePath color=000000 cosmetic style=2 xform=0 clip=none [BE 0,0 20,0]"},
         ""},
        {HOOK_FILLPATH, {"DrvFillPath color=00ff00 winding clip=none [BE 0,0 20,0]"}, "DrvStrokePath"},
        {0, {}, "DrvFillPath"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hooks " << std::hex << c.hooks);
        *state_ = FakeDriverState{};
        state_->hooks = c.hooks;
        PrintReport report = Print(both);
        EXPECT_EQ(report.failedCall, c.failedCall) << report.error;
        // Keeps the path calls only. The prefix "DrvStroke" matches both DrvStrokePath and
        // DrvStrokeAndFillPath.
        std::vector<std::string> drawing;
        for (const std::string& call : state_->calls)
            if (call.rfind("DrvFillPath", 0) == 0 || call.rfind("DrvStroke", 0) == 0) drawing.push_back(call);
        EXPECT_EQ(Listing(drawing), Listing(c.drawing));
        if (*c.failedCall) {
            EXPECT_NE(report.error.find("not hooked"), std::string::npos) << report.error;
        }
    }
}

// The size in device pixels decides the call. The first image covers 1x1 point, which is 2x2
// pixels and equals its 2x2 source, so it is copied with DrvBitBlt. The second covers 5x5 points,
// which is 10x10 pixels from a 1x1 source, so it goes to DrvStretchBlt. The clip is set between
// the two and so applies to the second image only.
TEST_F(HarnessTest, ImagesAreBlitAtTheirSizeAndStretchedOtherwise)
{
    PrintReport report = Print(Parse("qdoc 1\npage 612 792\n"
                                     "  image 10 10 1 1 8 2x2 hex\n"
                                     "    palette #000000 #00ff00\n"
                                     "    hex 0100 0000\n"
                                     "  clip rect 0 0 100 100\n"
                                     "  image 20 20 5 5 24 1x1 hex\n"
                                     "    hex 112233\n"
                                     "end\n"));
    EXPECT_TRUE(report.ok) << report.error;
    // Six calls come before the drawing: enabling the driver, the PDEV and its completion, the
    // surface, the document and the page. The two image calls are therefore at index 6 and 7, and
    // these offsets have to change if the start sequence does.
    std::vector<std::string> drawing(state_->calls.begin() + 6, state_->calls.begin() + 8);
    // The first image's first byte is index 1, which the palette turns into 00ff00. The 24-bit
    // pixel 112233 is reported as 332211, with red in the low byte as for path colours.
    EXPECT_EQ(Listing(drawing),
              Listing({
                  "DrvBitBlt dest=(0,10,2,12) src=2x2 format=3 first=00ff00 rop=00cccc clip=none",
                  "DrvStretchBlt dest=(20,30,30,40) from=(0,0,1,1) src=1x1 format=5 first=332211 mode=3 "
                  "clip=(0,0,180,190)",
              }));
}

// A text run realizes its font from the face name and hands the driver the font and string
// objects. The realization is the document's: runs of one face, size and angle share it (one
// iUniq) and it is destroyed once, after the document ends. A face name the engine does not
// know prints with a substitute face.
TEST_F(HarnessTest, TextRunsReachDrvTextOutWithTheirFont)
{
    // Four runs on two pages: three at 12 points, which share one realization across the page
    // break, and one at 14 points, which needs its own.
    PrintReport report = Print(Parse("qdoc 1\npage 612 792\n  text 72 72 \"DejaVu Sans\" 12 \"Hello\" #ff0000\n"
                                     "  text 72 90 \"DejaVu Sans\" 12 \"again\"\nend\n"
                                     "page 612 792\n  text 72 72 \"DejaVu Sans\" 12 \"Hello\"\n"
                                     "  text 72 90 \"DejaVu Sans\" 14 \"larger\"\nend\n"));
    ASSERT_TRUE(report.ok) << report.error;
    std::vector<std::string> textCalls;
    for (const std::string& c : state_->calls)
        if (c.rfind("DrvTextOut", 0) == 0 || c == "DrvDestroyFont" || c.rfind("DrvEndDoc", 0) == 0)
            textCalls.push_back(c);
    // Four DrvTextOut calls, one DrvEndDoc and two DrvDestroyFont make seven. The indexes used
    // below rest on this count, so it is asserted first.
    ASSERT_EQ(textCalls.size(), 7u) << Listing(textCalls);
    EXPECT_NE(textCalls[0].find("family=DejaVu Sans "), std::string::npos) << textCalls[0];
    // The space after the 5 keeps a count such as 50 from matching.
    EXPECT_NE(textCalls[0].find(" glyphs=5 "), std::string::npos) << textCalls[0];
    EXPECT_NE(textCalls[0].find(" codepage=1252 "), std::string::npos) << textCalls[0];
    EXPECT_EQ(textCalls[4].rfind("DrvEndDoc", 0), 0u) << Listing(textCalls);
    EXPECT_EQ(textCalls[5], "DrvDestroyFont");  // 12 points
    EXPECT_EQ(textCalls[6], "DrvDestroyFont");  // 14 points

    report = Print(Parse("qdoc 1\npage 612 792\n  text 72 72 \"No Such Face\" 12 \"Hello\"\nend\n"));
    ASSERT_TRUE(report.ok) << report.error;
    auto call = std::find_if(state_->calls.begin(), state_->calls.end(),
                             [](const std::string& c) { return c.rfind("DrvTextOut", 0) == 0; });
    ASSERT_NE(call, state_->calls.end());
    EXPECT_NE(call->find("family=DejaVu Sans "), std::string::npos) << *call;
}

// Drives the session step by step instead of through PrintDocument, so that a reset can be made
// while a document is open. The steps build on each other: load, PDEV, surface, document.
TEST_F(HarnessTest, SessionResetsThePdevBetweenPagesAndPassesEscapes)
{
    platform::engine::DriverSession session;
    ASSERT_TRUE(session.Load(kDriver)) << session.Error();
    auto* devmode = reinterpret_cast<DEVMODEW*>(devmode_.data());
    ASSERT_TRUE(session.EnablePdev(devmode, u"P", nullptr)) << session.Error();
    ASSERT_TRUE(session.EnableSurface()) << session.Error();
    ASSERT_TRUE(session.StartDoc(u"Doc", 0));
    EXPECT_EQ(session.Escape(0x10001, 0, nullptr, 0, nullptr), 1u);

    // Dropping the start-up calls leaves only those of the reset in the listing.
    state_->calls.clear();
    // A reset enables and completes the new PDEV before it calls DrvResetPDEV. When that call
    // fails, the new PDEV is the one disabled and the session keeps the old one, so printing could
    // go on.
    state_->failAt = "DrvResetPDEV";
    SURFOBJ* before = session.Surface();
    EXPECT_FALSE(session.ResetPdev(devmode));
    EXPECT_EQ(session.FailedCall(), "DrvResetPDEV");
    EXPECT_EQ(session.Surface(), before) << "the old PDEV and surface stay";
    EXPECT_EQ(Listing(state_->calls), Listing({"DrvEnablePDEV P devmode=220 patterns=6", "DrvCompletePDEV same-hdev",
                                               "DrvResetPDEV", "DrvResetPDEV fails", "DrvDisablePDEV"}));

    state_->calls.clear();
    state_->failAt.clear();
    // The same session tries again after the failed reset. This time the old surface and the old
    // PDEV are disabled only after DrvResetPDEV has succeeded, and the surface for the new PDEV is
    // enabled last.
    ASSERT_TRUE(session.ResetPdev(devmode)) << session.Error();
    EXPECT_EQ(Listing(state_->calls),
              Listing({"DrvEnablePDEV P devmode=220 patterns=6", "DrvCompletePDEV same-hdev", "DrvResetPDEV",
                       "DrvDisableSurface", "DrvDisablePDEV", "DrvEnableSurface"}));
    // Shows that the session can still draw after the reset. The parsed document is a temporary,
    // but it lives until the end of this full expression, so the page stays valid during the call.
    EXPECT_TRUE(session.PrintPage(Parse(kOnePage).pages[0], 1)) << session.Error();
    EXPECT_TRUE(session.EndDoc());
    session.Close();
    EXPECT_EQ(state_->calls.back(), "DrvDisableDriver");
}

TEST_F(HarnessTest, TheSampleDocumentPrintsEveryPage)
{
    Document document;
    std::string error;
    // Asserted, since a document that did not load would make the page count below meaningless.
    ASSERT_TRUE(platform::engine::LoadDocument(QELMAR_DOCUMENTS_DIR "/sample.qdoc", document, error)) << error;
    PrintReport report = Print(document);
    EXPECT_TRUE(report.ok) << report.error;
    EXPECT_EQ(report.pagesSent, static_cast<int>(document.pages.size()));
}

// An IFIMETRICS record with its family name after it; `nameAt` moves the name's offset.
std::vector<BYTE> DeviceFontRecord(const std::u16string& family, LONG nameAt = sizeof(IFIMETRICS))
{
    // Room for the structure, the name and its terminating zero. For "Courier" that is
    // sizeof(IFIMETRICS) + 8 * 2 bytes.
    std::vector<BYTE> bytes(sizeof(IFIMETRICS) + (family.size() + 1) * sizeof(char16_t));
    IFIMETRICS metrics{};
    metrics.cjThis = static_cast<ULONG>(bytes.size());
    // Only the recorded offset follows `nameAt`. The name itself is still copied directly behind
    // the structure, so an offset of 100000 points beyond `cjThis` and makes the record unusable.
    metrics.dpwszFamilyName = nameAt;
    metrics.fwdUnitsPerEm = 1000;
    std::memcpy(bytes.data(), &metrics, sizeof metrics);
    std::memcpy(bytes.data() + sizeof(IFIMETRICS), family.c_str(), (family.size() + 1) * sizeof(char16_t));
    return bytes;
}

// The device fonts a driver describes are asked for by face number, 1 to DEVINFO's count; a face
// outside the count, or a record whose name lies outside it, is not used.
TEST_F(HarnessTest, DeviceFontsAreTheFacesTheDriverCounts)
{
    // Set before EnablePdev, which is when the session learns the driver's font count.
    state_->deviceFonts = {DeviceFontRecord(u"Courier"), DeviceFontRecord(u"Letter Gothic"),
                           DeviceFontRecord(u"Broken", 100000)};
    platform::engine::DriverSession session;
    ASSERT_TRUE(session.Load(kDriver)) << session.Error();
    EXPECT_EQ(session.DeviceFont(1), nullptr) << "no PDEV yet";
    ASSERT_TRUE(session.EnablePdev(reinterpret_cast<DEVMODEW*>(devmode_.data()), u"P", nullptr)) << session.Error();
    // The count includes the broken record. That face is turned down only when DeviceFont is asked
    // for it.
    ASSERT_EQ(session.DevInfo().cFonts, 3u);
    const struct {
        ULONG face;
        // Faces 0 and 4 lie outside the count of 3. Face 3 is inside it but has the bad name
        // offset.
        const char16_t* family;  // null: none given
    } cases[] = {{0, nullptr}, {1, u"Courier"}, {2, u"Letter Gothic"}, {3, nullptr}, {4, nullptr}};
    for (const auto& c : cases) {
        const IFIMETRICS* metrics = session.DeviceFont(c.face);
        // Both sides must agree on whether there is a font, so inside the block below `c.family`
        // is not null either.
        ASSERT_EQ(metrics != nullptr, c.family != nullptr) << "face " << c.face;
        if (metrics) {
            EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(metrics) +
                                                                       metrics->dpwszFamilyName)),
                      c.family);
        }
    }
}

// A printer context over a driver with device fonts: font enumeration offers them first, as
// device fonts with the driver's character set and pitch, then the TrueType faces.
TEST_F(HarnessTest, APrinterContextOffersTheDriversFontsAsDeviceFonts)
{
    // Works on its own copy of the record and returns it, with `metrics` pointing into that copy's
    // buffer. The ascender 750 and descender 250 add up to the 1000 units per em that
    // DeviceFontRecord sets.
    auto withLook = [](std::vector<BYTE> record, BYTE charSet, BYTE pitchAndFamily) {
        auto* metrics = reinterpret_cast<IFIMETRICS*>(record.data());
        metrics->jWinCharSet = charSet;
        metrics->jWinPitchAndFamily = pitchAndFamily;
        metrics->fwdWinAscender = 750;
        metrics->fwdWinDescender = 250;
        return record;
    };
    // The printer context is expected to offer these two fonts, so its driver has to read the same
    // record that `state_` points to, and the fonts must be in place before CreateDCW.
    state_->deviceFonts = {withLook(DeviceFontRecord(u"Courier"), ANSI_CHARSET, FIXED_PITCH | FF_MODERN),
                           withLook(DeviceFontRecord(u"Mincho"), SHIFTJIS_CHARSET, FIXED_PITCH | FF_ROMAN)};
    platform::PrinterInstall install;
    install.name = u"Fake Printer";
    install.port = u"FILE:";
    install.driverName = u"Fake Driver";
    install.driverHostDirectory = QELMAR_FAKEDRIVER_DIR;
    install.driverFile = u"FAKEDRV.DLL";
    DWORD error = 0;
    ASSERT_TRUE(platform::InstallPrinter(install, &error)) << error;
    HDC dc = CreateDCW(nullptr, u"Fake Printer", nullptr, devmode_.data());
    ASSERT_NE(dc, nullptr) << GetLastError();
    struct Face {
        std::u16string name;
        DWORD type;
        BYTE charSet, pitch;
    };
    std::vector<Face> faces;
    // A lambda without captures converts to the plain function pointer the enumeration takes, so
    // the vector travels through the LPARAM. Returning 1 asks for the next font, while 0 would
    // stop the enumeration.
    auto collect = [](const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM data) -> int {
        reinterpret_cast<std::vector<Face>*>(data)->push_back(
            Face{font->lfFaceName, type, font->lfCharSet, metrics->tmPitchAndFamily});
        return 1;
    };
    EnumFontFamiliesExW(dc, nullptr, collect, reinterpret_cast<LPARAM>(&faces), 0);
    // Two device fonts and at least one TrueType face, asserted before the list is indexed.
    ASSERT_GE(faces.size(), 3u);
    EXPECT_EQ(faces[0].name, u"Courier");
    EXPECT_EQ(faces[0].type, DEVICE_FONTTYPE);
    EXPECT_EQ(faces[0].charSet, ANSI_CHARSET);
    // TEXTMETRIC's pitch bit is set for a variable pitch: clear for these fixed-pitch faces.
    EXPECT_EQ(faces[0].pitch & TMPF_FIXED_PITCH, 0);
    EXPECT_EQ(faces[0].pitch & TMPF_DEVICE, TMPF_DEVICE);
    EXPECT_EQ(faces[1].name, u"Mincho");
    EXPECT_EQ(faces[1].type, DEVICE_FONTTYPE);
    EXPECT_EQ(faces[1].charSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(faces[2].type, TRUETYPE_FONTTYPE);
    // By name, and by character set.
    LOGFONTW filter{};
    // DEFAULT_CHARSET places no limit on the character set, so the name alone selects.
    filter.lfCharSet = DEFAULT_CHARSET;
    // `copy` writes seven characters without a terminator. The zero-initialised filter supplies
    // it. The lower-case name also checks that "Courier" is found regardless of case.
    std::u16string(u"courier").copy(filter.lfFaceName, 7);
    std::vector<Face> named;
    EnumFontFamiliesExW(dc, &filter, collect, reinterpret_cast<LPARAM>(&named), 0);
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].type, DEVICE_FONTTYPE);
    EXPECT_TRUE(DeleteDC(dc));
}

}  // namespace
