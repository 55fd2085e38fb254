// Text through the whole renderer: documents with text printed through QELMAR_G and the engine
// harness, the job read back with the PCL XL reader. Downloaded TrueType fonts are checked against
// fontTools' reading of the same font file; bitmap fonts, substitution by device fonts and the
// device-font table built from QELMAR_F are checked from the stream and the PDEV.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "device_fonts.h"
#include "font_fixture.h"
#include "oemdev_checksum.h"
#include "render_fixture.h"
#include "text_output_fixture.h"

namespace {

using text_test::DownloadedFontView;
using text_test::ReadDownloadedFonts;

constexpr char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

platform::engine::PageItem Text(double x, double y, const std::string& font, double size, const std::u16string& text)
{
    platform::engine::TextItem item;
    item.origin = {x, y};
    item.font = font;
    item.size = size;
    item.text = text;
    platform::engine::PageItem page;
    page.content = item;
    return page;
}

platform::engine::Document Pages(std::vector<std::vector<platform::engine::PageItem>> pages)
{
    platform::engine::Document document;
    document.name = "text";
    for (auto& items : pages) document.pages.push_back({0, 612, 792, std::move(items)});
    return document;
}

DModeBlock& BlockOf(std::vector<BYTE>& devmode) { return *reinterpret_cast<DModeBlock*>(devmode.data()); }

DWORD ByteSum(const std::string& name)
{
    DWORD sum = 0;
    for (char c : name) sum += uint8_t(c);
    return sum;
}

class TextOutputTest : public RenderTest {
protected:
    // Prints the document with the printer's settings, changed by `change`; the decoded job.
    pclxl::Stream Print(const platform::engine::Document& document, const std::function<void(OEMDEV&)>& change = {},
                        const qelprint::JobOptions& options = Options())
    {
        Install(options);
        platform::engine::PrintJob job;
        job.driverPath = DriverPath();
        job.devmode = DevMode(options);
        if (change) {
            change(BlockOf(job.devmode).oem);
            Oem_StoreChecksum(BlockOf(job.devmode).oem);
        }
        job.deviceName = printerName_;
        job.printer = printer_;
        job.jobId = jobId_;
        const platform::engine::PrintReport report = platform::engine::PrintDocument(document, job);
        EXPECT_TRUE(report.ok) << report.failedCall << ": " << report.error;
        pclxl::Stream stream = pclxl::Decode(JobBytes());
        EXPECT_TRUE(stream.ok()) << (stream.errors.empty() ? "" : stream.errors.front());
        EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
        return stream;
    }
};

// Every character of a string reaches the printer once, with the glyph id, metrics and glyph data
// that fontTools reads from the same file; composite glyphs bring their components; the 'GT'
// segment carries the font's own tables.
TEST_F(TextOutputTest, DownloadedTrueTypeFontAgreesWithFontTools)
{
    const std::u16string text = u"Hello \u00e9\u00e4\u00c7 Hello";
    const pclxl::Stream stream = Print(Pages({{Text(72, 100, "DejaVu Sans", 12, text)}}));
    const std::vector<DownloadedFontView> fonts = ReadDownloadedFonts(stream);
    ASSERT_EQ(fonts.size(), 1u);
    const DownloadedFontView& font = fonts.front();
    EXPECT_EQ(font.scaling, 1);  // TrueType

    const text_test::FontFacts facts = text_test::ReadFontFacts(kSans);
    const std::vector<uint8_t> file = text_test::ReadFontFile(kSans);
    // The six tables of the 'GT' segment are the file's bytes where fontTools finds them.
    ASSERT_FALSE(font.trueTypeTables.empty());
    for (const auto& [tag, bytes] : font.trueTypeTables) {
        const auto table = facts.tables.at(tag);
        EXPECT_EQ(bytes, std::vector<uint8_t>(file.begin() + table.first, file.begin() + table.first + table.second))
            << tag;
    }
    std::set<char16_t> distinct(text.begin(), text.end());
    std::map<int, int> sent;  // code -> times
    for (const auto& character : font.characters) ++sent[character.code];
    for (char16_t c : distinct) {
        EXPECT_EQ(sent[c], 1) << "character " << int(c);
        const uint16_t glyphId = facts.codes.at(c);
        const auto found = std::find_if(font.characters.begin(), font.characters.end(),
                                        [&](const auto& character) { return character.code == c; });
        ASSERT_NE(found, font.characters.end());
        EXPECT_EQ(found->glyphId, glyphId) << int(c);
        const text_test::GlyphFacts& glyph = facts.glyphs.at(glyphId);
        EXPECT_EQ(found->glyph.size(), glyph.length) << int(c);
        if (glyph.length != 0) {
            EXPECT_EQ(found->advance, glyph.advance) << int(c);
            EXPECT_EQ(found->leftSideBearing, glyph.leftSideBearing) << int(c);
        }
        // The components follow the composite glyph as characters 0xFFFF of their own.
        const auto components = facts.components.find(glyphId);
        if (components == facts.components.end()) continue;
        std::vector<uint16_t> followers;
        for (auto next = found + 1; next != font.characters.end() && next->code == 0xFFFF; ++next)
            followers.push_back(next->glyphId);
        EXPECT_EQ(followers, components->second) << int(c);
    }
    // The Text operator prints the wide characters.
    const auto textOp = std::find_if(stream.operations.begin(), stream.operations.end(),
                                     [](const pclxl::Operation& op) { return op.Name() == "Text"; });
    ASSERT_NE(textOp, stream.operations.end());
    const pclxl::Attribute* data = textOp->Find("TextData");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->value.elements, std::vector<double>(text.begin(), text.end()));
}

// Realizations that differ in size, style or font never reuse a font name in a job, and a font
// used again on a later page is not sent again.
TEST_F(TextOutputTest, EveryRealizationHasAFontNameOfItsOwn)
{
    const pclxl::Stream stream = Print(Pages({
        {Text(72, 100, "DejaVu Sans", 12, u"Sans"), Text(72, 130, "DejaVu Sans", 18, u"Larger"),
         Text(72, 160, "DejaVu Sans Bold", 12, u"Bold"), Text(72, 190, "DejaVu Serif", 12, u"Serif")},
        {Text(72, 100, "DejaVu Sans Oblique", 12, u"Oblique"), Text(72, 130, "DejaVu Sans Mono", 10, u"Mono")},
    }));
    std::set<std::string> names;
    for (const DownloadedFontView& font : ReadDownloadedFonts(stream))
        EXPECT_TRUE(names.insert(font.name).second) << "defined twice: " << font.name;
    EXPECT_EQ(names.size(), 6u);
    // Each SetFont names a font defined before it.
    std::set<std::string> defined;
    for (const pclxl::Operation& op : stream.operations) {
        if (op.Name() == "BeginFontHeader") defined.insert(op.Find("FontName")->value.Text());
        if (op.Name() == "SetFont") {
            EXPECT_TRUE(defined.count(op.Find("FontName")->value.Text())) << op.Describe();
            EXPECT_EQ(op.Number("SymbolSet"), 0);
        }
    }
}

// With "BitmapDownload" the glyphs go out as class 0 bitmaps of a bitmap font at the device
// resolution, under neutral character attributes, and the fonts are removed at every page.
TEST_F(TextOutputTest, BitmapDownloadSendsGlyphBitmapsUnderNeutralAttributes)
{
    const pclxl::Stream stream =
        Print(Pages({{Text(72, 100, "DejaVu Sans", 12, u"Bitmap text")}, {Text(72, 100, "DejaVu Sans", 12, u"Again")}}),
              [](OEMDEV& oem) { oem.nFontDownLoad = 2; });
    const std::vector<DownloadedFontView> fonts = ReadDownloadedFonts(stream);
    ASSERT_EQ(fonts.size(), 2u);  // removed after page 1 and sent again
    for (const DownloadedFontView& font : fonts) {
        EXPECT_EQ(font.scaling, 254);
        EXPECT_EQ(font.resolution, std::make_pair(600, 600));
        for (const auto& character : font.characters) {
            EXPECT_EQ(character.charClass, 0);
            EXPECT_EQ(character.bitmapWidth % 32, 0);
            EXPECT_EQ(character.bitmapBytes, size_t(character.bitmapWidth / 8) * character.bitmapHeight);
        }
    }
    int removals = 0;
    text_test::CharacterState state;
    for (const pclxl::Operation& op : stream.operations) {
        removals += op.Name() == "RemoveFont";
        state.Apply(op);
        if (op.Name() == "Text") {
            EXPECT_TRUE(state.Neutral()) << state.Describe();
        }
    }
    EXPECT_EQ(removals, 2);  // page 1's font at its page end, page 2's at the job end
}

// Fonts downloaded for a job printed straight stay in the printer through the job and are removed,
// each once, after its last page and before the data source closes.
TEST_F(TextOutputTest, JobEndRemovesEveryDownloadedFont)
{
    const pclxl::Stream stream = Print(Pages({
        {Text(72, 100, "DejaVu Sans", 12, u"Sans"), Text(72, 130, "DejaVu Serif", 12, u"Serif")},
        {Text(72, 100, "DejaVu Sans Mono", 10, u"Mono"), Text(72, 130, "DejaVu Sans", 12, u"Sans again")},
    }));
    std::multiset<std::string> defined, removed;
    size_t lastEndPage = 0, closeDataSource = 0;
    for (const pclxl::Operation& op : stream.operations) {
        if (op.Name() == "BeginFontHeader") defined.insert(op.Find("FontName")->value.Text());
        if (op.Name() == "EndPage") lastEndPage = op.offset;
        if (op.Name() == "CloseDataSource") closeDataSource = op.offset;
    }
    for (const pclxl::Operation& op : stream.operations) {
        if (op.Name() != "RemoveFont") continue;
        removed.insert(op.Find("FontName")->value.Text());
        EXPECT_GT(op.offset, lastEndPage);
        EXPECT_LT(op.offset, closeDataSource);
    }
    EXPECT_FALSE(defined.empty());
    EXPECT_EQ(removed, defined);
}

// A TrueType font named in the substitution table prints with the device font of its row: its
// PCL XL name and symbol set, the text in the font's code page. A Japanese string with a
// character outside the device font's repertoire is downloaded instead.
TEST_F(TextOutputTest, SubstitutionTablePrintsWithDeviceFonts)
{
    const pclxl::Stream stream = Print(
        Pages({{Text(72, 100, "DejaVu Sans", 12, u"Device"), Text(72, 130, "IPAGothic", 12, u"\u3042\u3044\u3046"),
                Text(72, 160, "IPAGothic", 12, u"\u3042\ue000")}}),
        [](OEMDEV& oem) {
            oem.nTTFont = 0;
            oem.SubFontEntryNum = 2;
            oem.SubTTFontNameNumber[0] = ByteSum("DejaVu Sans");
            oem.bySubPrnFontIndex[0] = 5;  // Arial
            oem.SubTTFontNameNumber[1] = ByteSum("IPAGothic");
            oem.bySubPrnFontIndex[1] = 29;  // HGGothic-Bold, Shift_JIS
        });
    std::vector<std::pair<std::string, int>> selected;
    std::vector<std::vector<double>> texts;
    for (const pclxl::Operation& op : stream.operations) {
        if (op.Name() == "SetFont")
            selected.push_back({op.Find("FontName")->value.Text(), int(op.Number("SymbolSet"))});
        if (op.Name() == "Text") texts.push_back(op.Find("TextData")->value.elements);
    }
    ASSERT_EQ(selected.size(), 3u);
    EXPECT_EQ(selected[0], std::make_pair(std::string("Arial           "), 629));
    EXPECT_EQ(selected[1], std::make_pair(std::string("HGGothicB       "), 619));
    EXPECT_EQ(selected[2].second, 0);  // downloaded
    EXPECT_EQ(selected[2].first.substr(0, 2), "BP");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], (std::vector<double>{'D', 'e', 'v', 'i', 'c', 'e'}));
    EXPECT_EQ(texts[1], (std::vector<double>{0x82A0, 0x82A2, 0x82A4}));  // Shift_JIS codes
    EXPECT_EQ(texts[2], (std::vector<double>{0x3042, 0xE000}));
    EXPECT_EQ(ReadDownloadedFonts(stream).size(), 1u);
}

// The printer's own substitution pairs, as the Font Setting dialog writes them at OK (each with
// the sum of its family field's 32 bytes), name installed families as the font dialogs offer
// them: text an application sets in such a family prints with the pair's device font, whatever
// letter case the application spelled the family in; a face the system lacks is downloaded.
// Pairs: "Times New Roman" to family 23, "Courier New" to 11, "ＭＳ 明朝" to 31 (HGMincho-Light).
TEST_F(TextOutputTest, SubstitutionPairsMatchTheFamilyTheApplicationAskedFor)
{
    struct Case {
        const char* family;
        std::u16string text;
        const char* printerFont;  // empty: downloaded
    };
    const Case cases[] = {
        {"Times New Roman", u"Serif", "TimesNewRmn     "},
        {"Courier New", u"Fixed", "Courier         "},
        {"times new roman", u"Serif", "TimesNewRmn     "},
        {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D", u"\u3042\u3044\u3046", "HGMinchoL       "},
        {"No Such Face", u"Other", ""},
    };
    std::vector<platform::engine::PageItem> items;
    double y = 100;
    for (const Case& c : cases) items.push_back(Text(72, y += 30, c.family, 12, c.text));
    const pclxl::Stream stream = Print(Pages({items}), [](OEMDEV& oem) {
        oem.nTTFont = 0;
        for (int i = 0; i < oem.SubFontEntryNum; ++i) {
            DWORD sum = 0;
            for (char c : oem.SubTTFontName[i]) sum += uint8_t(c);
            oem.SubTTFontNameNumber[i] = sum;
        }
    });
    std::vector<std::string> selected;
    for (const pclxl::Operation& op : stream.operations)
        if (op.Name() == "SetFont") selected.push_back(op.Find("FontName")->value.Text());
    // (Each case selects a font other than the one before it.)
    ASSERT_EQ(selected.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].printerFont[0] != 0) {
            EXPECT_EQ(selected[i], cases[i].printerFont) << cases[i].family;
        } else {
            EXPECT_EQ(selected[i].substr(0, 2), "BP") << cases[i].family << ": a downloaded font";
        }
    }
}

// The operations as the printer runs them: each ExecStream replaced by the stored stream's own.
std::vector<pclxl::Operation> AsExecuted(const pclxl::Stream& stream)
{
    std::map<std::string, std::vector<uint8_t>> stored;
    std::string recording;
    std::vector<pclxl::Operation> executed;
    for (const pclxl::Operation& op : stream.operations) {
        const std::string name = op.Name();
        if (name == "BeginStream") recording = op.Find("StreamName")->value.Text();
        else if (name == "ReadStream")
            stored[recording].insert(stored[recording].end(), op.data.begin(), op.data.end());
        else if (name == "EndStream") recording.clear();
        else if (name == "ExecStream") {
            // A stored stream begins with its own header line.
            const std::vector<uint8_t>& bytes = stored[op.Find("StreamName")->value.Text()];
            const pclxl::Stream inner =
                !bytes.empty() && bytes[0] == ')' ? pclxl::Decode(bytes) : pclxl::DecodeFragment(bytes);
            EXPECT_TRUE(inner.ok()) << (inner.errors.empty() ? "" : inner.errors.front());
            executed.insert(executed.end(), inner.operations.begin(), inner.operations.end());
        } else if (recording.empty()) {
            executed.push_back(op);
        }
    }
    return executed;
}

// Spooled pages are replayed as the sheets need them (a poster page once for every tile): every
// page carries its own fonts, so no font is defined twice, removed when it is not defined, or
// selected when it is not defined.
class SpooledTextTest : public TextOutputTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SpooledTextTest, SpooledPagesCarryTheirOwnFonts)
{
    const bool poster = GetParam();
    qelprint::JobOptions options = Options();
    (poster ? options.poster : options.pagesPerSheet) = 2;
    const pclxl::Stream stream = Print(Pages({{Text(72, 100, "DejaVu Sans", 24, u"Page one")},
                                              {Text(72, 100, "DejaVu Sans", 24, u"Page two")},
                                              {Text(72, 100, "DejaVu Sans", 24, u"Page three")}}),
                                       {}, options);
    std::set<std::string> defined;
    int selections = 0;
    for (const pclxl::Operation& op : AsExecuted(stream)) {
        const std::string name = op.Name();
        if (name != "BeginFontHeader" && name != "RemoveFont" && name != "SetFont") continue;
        const std::string font = op.Find("FontName")->value.Text();
        if (name == "BeginFontHeader") {
            EXPECT_TRUE(defined.insert(font).second) << "defined twice: " << font;
        } else if (name == "RemoveFont") {
            EXPECT_EQ(defined.erase(font), 1u) << "removed undefined: " << font;
        } else {
            EXPECT_TRUE(defined.count(font)) << "selected undefined: " << font;
        }
        selections += name == "SetFont";
    }
    EXPECT_EQ(selections, poster ? 12 : 3);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SpooledTextTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Poster" : "TwoUp"; });

// The device-font table of a PDEV, built from QELMAR_F's records.
TEST_F(TextOutputTest, DeviceFontTableComesFromTheFontLibrary)
{
    Install(Options());
    platform::engine::DriverSession session;
    std::vector<BYTE> devmode = DevMode(Options());
    ASSERT_TRUE(Open(session, &devmode)) << session.Error();
    const RenderPdev* pdev = Pdev(session);
    ASSERT_NE(pdev->deviceFonts, nullptr);
    ASSERT_EQ(Xl_DeviceFontTableCount(pdev->deviceFonts), 128u);
    const DeviceFontEntry* fonts = pdev->deviceFonts;
    struct Case {
        unsigned index;
        WORD symbolSet;
        BYTE bold, italic;
    };
    const Case cases[] = {{17, 629, 0, 0},  {5, 629, 1, 0},  {108, 460, 0, 0},  {112, 619, 0, 0},
                          {115, 619, 1, 1}, {76, 621, 0, 0}, {100, 18540, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(fonts[c.index].symbolSet, c.symbolSet) << c.index;
        EXPECT_EQ(fonts[c.index].boldEmulation, c.bold) << c.index;
        EXPECT_EQ(fonts[c.index].italicEmulation, c.italic) << c.index;
        EXPECT_NE(fonts[c.index].metrics, nullptr) << c.index;
    }
    // The Japanese fonts answer with the stored glyph set in Unicode handles.
    const FD_GLYPHSET* japanese = fonts[112].glyphSet;
    ASSERT_NE(japanese, nullptr);
    EXPECT_EQ(japanese->flAccel, GS_UNICODE_HANDLES);
    EXPECT_GT(japanese->cGlyphsSupported, 7000u);
    // A proportional Japanese font takes its average width for glyph handles above 255.
    const DeviceFontEntry& proportional = fonts[116];
    ASSERT_NE(proportional.metrics, nullptr);
    EXPECT_EQ(Xl_DeviceGlyphAdvance(proportional, 300), proportional.metrics->fwdAveCharWidth);
    session.Close();
}

// Fonts whose image fails a check of the reader, that have no format-4 'cmap', or whose glyphs do
// not fit a class 1 character, still print: as bitmap fonts, under neutral character attributes even after turned outline text.
TEST_F(TextOutputTest, FontsThatCannotTravelAsOutlinesGoOutAsBitmaps)
{
    auto damaged = std::make_shared<std::vector<uint8_t>>(text_test::ReadFontFile(kSans));
    text_test::PutU16(*damaged, text_test::TableOffsetOf(*damaged, "hhea") + 34, 0xFFFF);  // 'hmtx' too short
    auto longGlyph = std::make_shared<std::vector<uint8_t>>(text_test::ReadFontFile(kSans));
    const text_test::FontFacts facts = text_test::ReadFontFacts(kSans);
    ASSERT_TRUE(text_test::MakeGlyphLongerThan64K(*longGlyph, facts.codes.at('A')));
    platform::engine::PageItem first = Text(72, 100, "Damaged", 12, u"Damaged");
    std::get<platform::engine::TextItem>(first.content).fontImage = damaged;
    platform::engine::PageItem second = Text(72, 130, "Long glyph", 12, u"ABC");
    std::get<platform::engine::TextItem>(second.content).fontImage = longGlyph;
    auto noCmap = std::make_shared<std::vector<uint8_t>>(text_test::ReadFontFile(kSans));
    ASSERT_TRUE(text_test::HideCmapFormat4(*noCmap));
    platform::engine::PageItem third = Text(72, 160, "No cmap", 12, u"Boxes");
    std::get<platform::engine::TextItem>(third.content).fontImage = noCmap;
    platform::engine::PageItem turned = Text(300, 400, "DejaVu Sans", 14, u"Turned");
    std::get<platform::engine::TextItem>(turned.content).angle = 30;
    const pclxl::Stream stream = Print(Pages({{turned, first, second, third}}));
    const std::vector<DownloadedFontView> fonts = ReadDownloadedFonts(stream);
    ASSERT_EQ(fonts.size(), 4u);
    EXPECT_EQ(fonts[0].scaling, 1);
    for (size_t i = 1; i < fonts.size(); ++i) {
        EXPECT_EQ(fonts[i].scaling, 254) << fonts[i].name;
        EXPECT_FALSE(fonts[i].characters.empty()) << fonts[i].name;
    }
    std::vector<bool> neutral;
    text_test::CharacterState state;
    for (const pclxl::Operation& op : stream.operations) {
        state.Apply(op);
        if (op.Name() == "Text") neutral.push_back(state.Neutral());
    }
    EXPECT_EQ(neutral, (std::vector<bool>{false, true, true, true}));
}

// A face at one size is realized once for the document, so a job of many runs over several pages
// defines its font once and sends each character once, whatever the run.
TEST_F(TextOutputTest, ManyRunsInOneFontDownloadItOnce)
{
    std::vector<std::vector<platform::engine::PageItem>> pages(3);
    for (auto& items : pages)
        for (int line = 0; line < 20; ++line)
            items.push_back(Text(72, 100 + line * 14, "DejaVu Sans", 10, u"Line of body text"));
    const pclxl::Stream stream = Print(Pages(pages));
    const std::vector<DownloadedFontView> fonts = ReadDownloadedFonts(stream);
    ASSERT_EQ(fonts.size(), 1u);
    std::map<int, int> sent;
    for (const auto& character : fonts.front().characters) ++sent[character.code];
    for (const auto& [code, times] : sent) EXPECT_EQ(times, 1) << "character " << code;
    for (char16_t c : std::u16string(u"Line of body text")) EXPECT_EQ(sent[c], 1) << "character " << int(c);
    int texts = 0;
    for (const pclxl::Operation& op : stream.operations) texts += op.Name() == "Text";
    EXPECT_EQ(texts, 60);
}

// A face name the engine does not know prints with the face nearest to what the name says (its
// tables are the ones downloaded).
TEST_F(TextOutputTest, UnknownFaceNamesPrintWithASubstituteFace)
{
    struct Case {
        const char* face;
        std::u16string text;
        const char* file;
    };
    const Case cases[] = {
        {"Grotesk Regular", u"Plain", kSans},
        {"Grotesk Bold", u"Heavy", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
        {"Book Serif", u"Serif", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"},
        {"Typewriter Mono", u"Fixed", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
    };
    for (const Case& c : cases) {
        const pclxl::Stream stream = Print(Pages({{Text(72, 100, c.face, 12, c.text)}}));
        const std::vector<DownloadedFontView> fonts = ReadDownloadedFonts(stream);
        ASSERT_EQ(fonts.size(), 1u) << c.face;
        const std::vector<uint8_t> file = text_test::ReadFontFile(c.file);
        const auto head = fonts.front().trueTypeTables.find("head");
        ASSERT_NE(head, fonts.front().trueTypeTables.end()) << c.face;
        const uint32_t offset = text_test::TableOffsetOf(file, "head");
        ASSERT_LE(offset + head->second.size(), file.size()) << c.face;
        EXPECT_EQ(head->second,
                  std::vector<uint8_t>(file.begin() + offset, file.begin() + offset + head->second.size()))
            << c.face;
        std::map<int, int> sent;
        for (const auto& character : fonts.front().characters) ++sent[character.code];
        for (char16_t character : c.text) EXPECT_EQ(sent[character], 1) << c.face << ", character " << int(character);
    }
}

// The text angle comes from the font transform: right angles from its terms, others from the
// arctangent; the spacing follows the turned baseline.
TEST_F(TextOutputTest, TurnedTextSetsTheCharacterAngle)
{
    struct Case {
        double angle;
        double expected;
    };
    const Case cases[] = {{0, 0}, {30, 30}, {90, 90}, {180, 180}, {270, 270}};
    std::vector<platform::engine::PageItem> items;
    for (const Case& c : cases) {
        items.push_back(Text(300, 400, "DejaVu Sans", 14, u"Turned"));
        std::get<platform::engine::TextItem>(items.back().content).angle = c.angle;
    }
    const pclxl::Stream stream = Print(Pages({items}));
    std::vector<double> angles;
    text_test::CharacterState state;
    for (const pclxl::Operation& op : stream.operations) {
        state.Apply(op);
        if (op.Name() == "Text") angles.push_back(state.angle);
    }
    std::vector<double> expected;
    for (const Case& c : cases) expected.push_back(c.expected);
    EXPECT_EQ(angles, expected);
}

}  // namespace

// A run with no glyph prints nothing: no path is begun for it, so that every NewPath of a page
// of text leads to a Text.
TEST_F(TextOutputTest, EmptyRunBeginsNoPath)
{
    const pclxl::Stream stream =
        Print(Pages({{Text(72, 100, "DejaVu Sans", 10, u"First"), Text(72, 120, "DejaVu Sans", 10, u""),
                      Text(72, 140, "DejaVu Sans", 10, u"Last")}}));
    std::vector<std::string> sequence;
    for (const pclxl::Operation& op : stream.operations)
        if (op.Name() == "NewPath" || op.Name() == "Text") sequence.push_back(op.Name());
    EXPECT_EQ(sequence, (std::vector<std::string>{"NewPath", "Text", "NewPath", "Text"}));
}
