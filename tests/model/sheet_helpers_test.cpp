// Sheet orientation, binding positions, long-edge binding, tray media, inch conversions and the
// spreadsheet host test, and the TrueType face lookup.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/truetype_lookup.h"
#include "model_fixture.h"

namespace {

// Gives each test a small model with three papers and a zeroed device record. Tests set just the
// fields their rule reads, on the model as well as on the record.
class SheetTest : public model_test::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // Letter binds on the other edge when binding is automatic.
        model_ = Build(R"(entry "PaperSize" paper {
  item "A4" { id 9 size 2100 x 2970 }
  item "Letter" { id 1 size 2159 x 2794 reversebinding 1 }
  item "UserPaper" { id 256 size 950 x 1390 max 3300 x 4870 reversebinding 1 }
})");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use model_
        // without checking it again.
        ASSERT_NE(model_, nullptr);
        std::memset(&record_, 0, sizeof(record_));
    }
    ModelRecord* model_ = nullptr;
    OEMDEV record_;
};

// Input is in 0.1 mm. The expected values fit adding one half and then cutting toward zero: 2100 x
// 100 / 254 = 826.8 gives 827, while -3 gives -1.18 + 0.5 = -0.68 and so 0, and -5 gives -1.97 +
// 0.5 = -1.47 and so -1.
TEST(SheetUnits, InchConversionsTruncateTowardZero)
{
    EXPECT_EQ(Mdl_MmToInch100(2100), 827);
    EXPECT_EQ(Mdl_MmToInch100(2970), 1169);
    EXPECT_EQ(Mdl_MmToInch1000(2100), 8268);
    EXPECT_EQ(Mdl_MmToInch100(-1), 0);
    EXPECT_EQ(Mdl_MmToInch100(-3), 0);
    EXPECT_EQ(Mdl_MmToInch100(-5), -1);
    EXPECT_EQ(Mdl_MmToInch1000(0), 0);
}

TEST_F(SheetTest, SheetOrientationAfterLayouts)
{
    struct Case {
        const char* what;
        BYTE nup, nupCode, layout, duplex;
        LONG bookletPrint;
        SHORT orientation;
        BYTE sheet;
    };
    // Orientation 1 is portrait and 2 landscape. N-up codes 1 and 3 turn the sheet, 2, 5 and 7
    // keep it, and bLayout adds a further turn except for the poster: 2-up on portrait goes 1 to
    // 2, and with the combination back to 1. For the driver-made booklet the expected 2 means a
    // single turn; a second one for its 2-up would give 1 again. An unknown code hands back even
    // an orientation of 5.
    const Case cases[] = {
        {"plain portrait", 0, 0, 0, 1, 0, 1, 1},
        {"plain landscape", 0, 0, 0, 1, 0, 2, 2},
        {"2-up turns", 1, 1, 0, 1, 0, 1, 2},
        {"2-up with combination turns back", 1, 1, 1, 1, 0, 1, 1},
        {"6-up turns", 1, 3, 0, 1, 0, 2, 1},
        {"4-up keeps", 1, 2, 0, 1, 0, 2, 2},
        {"16-up keeps", 1, 5, 0, 1, 0, 1, 1},
        {"poster keeps, no combination turn", 1, 7, 1, 1, 0, 1, 1},
        {"N-up off with a code: combination turns", 0, 1, 1, 1, 0, 1, 2},
        {"unknown N-up code: the argument unchanged", 1, 6, 1, 1, 0, 5, 5},
        {"driver-made booklet turns first", 1, 1, 0, 3, 1, 1, 2},
        {"printer-made booklet follows the N-up rule", 1, 1, 0, 3, 0, 1, 2},
        {"printer-made booklet without N-up keeps", 0, 0, 0, 4, 0, 1, 1},
    };
    for (const Case& c : cases) {
        // The record and the model are kept from round to round, so each round sets all the inputs
        // of the table. A field left out would carry over from the case before.
        record_.bNup = c.nup;
        record_.nNup = c.nupCode;
        record_.bLayout = c.layout;
        record_.nDuplex = c.duplex;
        model_->BookletPrint = c.bookletPrint;
        EXPECT_EQ(Mdl_GetSheetOrientation(model_, c.orientation, &record_), c.sheet) << c.what;
    }
}

TEST_F(SheetTest, AutomaticBindingPosition)
{
    struct Case {
        const char* what;
        WORD paper;
        BYTE sheet, duplex, adhesive;
        LONG adhesiveSwitch, bookletPrint;
        BYTE position;
    };
    // Position 15 is the left edge and 17 the top. A4 takes its long edge, 15 on portrait and 17
    // on landscape; papers with reversed binding swap the two. Id 520 is not in the model, yet it
    // gets the swapped answer that "UserPaper" would, and so do the server form and the unknown
    // paper. Adhesive binding on a model that has it cancels the swap: Letter on landscape gives
    // 17 instead of 15.
    const Case cases[] = {
        {"A4 portrait", 9, 1, 1, 0, 0, 0, 15},
        {"A4 landscape", 9, 2, 1, 0, 0, 0, 17},
        {"Letter binds the other edge", 1, 1, 1, 0, 0, 0, 17},
        {"Letter landscape", 1, 2, 1, 0, 0, 0, 15},
        {"user paper counts as custom", 520, 1, 1, 0, 0, 0, 17},
        {"server form counts as custom", 0x1005, 2, 1, 0, 0, 0, 15},
        {"unknown paper", 600, 2, 1, 0, 0, 0, 15},
        {"printer-made booklet ignores the paper", 1, 1, 3, 0, 0, 0, 15},
        {"driver-made booklet follows the paper", 1, 1, 3, 0, 0, 1, 17},
        {"adhesive binding on a model with it", 1, 2, 1, 1, 1, 0, 17},
        {"adhesive binding on a model without it", 1, 2, 1, 1, 0, 0, 15},
    };
    for (const Case& c : cases) {
        record_.nDuplex = c.duplex;
        record_.bMusenToji = c.adhesive;
        model_->AdhesiveBind = c.adhesiveSwitch;
        model_->BookletPrint = c.bookletPrint;
        EXPECT_EQ(Mdl_GetAutoBindingPosition(model_, c.paper, c.sheet, &record_), c.position) << c.what;
    }
}

TEST_F(SheetTest, BindingPositionAndLongEdge)
{
    struct Case {
        const char* what;
        BYTE binding;
        SHORT orientation;
        BYTE position;
        BOOL longEdge;
    };
    // With 356 as the output paper, automatic binding goes by nPaperSize, here A4, hence 15 on
    // portrait in the table. The last check puts Letter into nOutPaperSize, and the answer becomes
    // Letter's 17 although nPaperSize is still A4.
    record_.nPaperSize = 9;
    record_.nOutPaperSize = 356;
    // Just binding 14 is resolved to another position; the rest come back as they are. Whether 15
    // and 17 lie on the long edge depends on the orientation, whereas 2 and 12 are expected on it
    // and 5 and 13 off it.
    const Case cases[] = {
        {"long-edge position", 2, 2, 2, TRUE},
        {"short-edge position", 5, 1, 5, FALSE},
        {"LongEdge", 12, 1, 12, TRUE},
        {"ShortEdge is never long-edge", 13, 2, 13, FALSE},
        {"left on portrait", 15, 1, 15, TRUE},
        {"left on landscape is short-edge", 15, 2, 15, FALSE},
        {"top on landscape is long-edge", 17, 2, 17, TRUE},
        {"top on portrait", 17, 1, 17, FALSE},
        {"automatic on portrait A4", 14, 1, 15, TRUE},
        {"automatic on landscape A4", 14, 2, 17, TRUE},
    };
    for (const Case& c : cases) {
        record_.nBinding = c.binding;
        EXPECT_EQ(Mdl_GetBindingPosition(model_, c.orientation, &record_), c.position) << c.what;
        EXPECT_EQ(Mdl_IsLongEdgeBinding(model_, c.orientation, &record_), c.longEdge) << c.what;
    }
    // Automatic binding looks at the paper actually printed on.
    record_.nBinding = 14;
    record_.nOutPaperSize = 1;
    EXPECT_EQ(Mdl_GetBindingPosition(model_, 1, &record_), 17);
}

TEST_F(SheetTest, TrayMediaAndTrayIndex)
{
    // The calls below pass a null model, so they fall back on the library's model. Making model_
    // that model is what lets the MediaTypeDetail switch further down take effect.
    UseAsLibraryModel(model_);
    record_.nMediaType = 256;
    record_.PTInfoAuto.nPaperType2 = 300;
    record_.PTInfoEach[2].nValue = 259;
    record_.PTInfoEach[2].nPaperType2 = 301;
    // A second entry for tray 259 with a different media type. The search has to stop at the
    // first, so 301 is expected and never 302.
    record_.PTInfoEach[4].nValue = 259;
    record_.PTInfoEach[4].nPaperType2 = 302;
    record_.nDefaultSource = 7;
    EXPECT_EQ(Mdl_GetTrayMediaType(nullptr, 7, &record_), 256) << "without media type detail: nMediaType";
    model_->MediaTypeDetail = 1;
    EXPECT_EQ(Mdl_GetTrayMediaType(nullptr, 0x7FFF, &record_), 300) << "the document's source, the automatic tray";
    EXPECT_EQ(Mdl_GetTrayMediaType(nullptr, 259, &record_), 301) << "the first entry of the tray";
    EXPECT_EQ(Mdl_GetTrayMediaType(nullptr, 262, &record_), 0);
    EXPECT_EQ(Mdl_GetTrayInfoIndex(nullptr, 259, &record_), 2);
    // The result 10 stands for "no entry": it comes back for the automatic source 7, which has its
    // own record outside the list, as well as for a tray that is not listed.
    EXPECT_EQ(Mdl_GetTrayInfoIndex(nullptr, 7, &record_), 10);
    EXPECT_EQ(Mdl_GetTrayInfoIndex(nullptr, 262, &record_), 10);
}

// Unlike the sheet orientation above, this takes the orientation from the record and has a third
// result: -1 for an N-up code it does not know, instead of passing the orientation through.
TEST_F(SheetTest, LandscapeSheetForTheBindingLists)
{
    const struct {
        BYTE nup, code, orientation;
        int landscape;
    } cases[] = {{0, 0, 1, 0}, {0, 0, 2, 1}, {1, 1, 1, 1},  {1, 3, 2, 0},  {1, 2, 1, 0},
                 {1, 5, 2, 1}, {1, 8, 1, 0}, {1, 6, 1, -1}, {1, 12, 2, -1}};
    for (const auto& c : cases) {
        record_.bNup = c.nup;
        record_.nNup = c.code;
        record_.nOrientation = c.orientation;
        // The casts make the message show numbers; a BYTE sent to a stream would print as a
        // character.
        EXPECT_EQ(Mdl_IsSheetLandscape(&record_), c.landscape) << int(c.code) << "/" << int(c.orientation);
    }
}

TEST(SheetHost, SpreadsheetHostByFileName)
{
    // Only the last part of the path counts. It must match as a whole, extension included, but in
    // any letter case. A folder named EXCEL.EXE therefore does not make the program inside it
    // match.
    EXPECT_TRUE(Mdl_IsExcelFileName(u"C:\\Program Files\\Office\\EXCEL.EXE"));
    EXPECT_TRUE(Mdl_IsExcelFileName(u"C:\\office\\excel.exe"));
    EXPECT_FALSE(Mdl_IsExcelFileName(u"C:\\office\\excel2.exe"));
    EXPECT_FALSE(Mdl_IsExcelFileName(u"C:\\office\\excel.com"));
    EXPECT_FALSE(Mdl_IsExcelFileName(u"C:\\EXCEL.EXE\\winword.exe"));
    EXPECT_FALSE(Mdl_IsExcelHost()) << "the test executable is not the spreadsheet program";
}

}  // namespace

// The enumeration callback over the fonts one face offers: in the first pass only the wanted
// italic style of exactly that name passes, in the second any style of it; other font types and
// names that differ in letter case never pass.
TEST(TrueTypeLookup, CallbackTakesTheFirstFontThatPasses)
{
    // Builds an offered or wanted font. The zeroed structure ends the name, so names must stay
    // shorter than the face name field. The bold weight serves as a mark of the offered font.
    auto font = [](const char16_t* name, BYTE italic) {
        LOGFONTW f{};
        for (int i = 0; name[i]; ++i) f.lfFaceName[i] = name[i];
        f.lfItalic = italic;
        f.lfWeight = FW_BOLD;
        return f;
    };
    struct Case {
        const char* what;
        LOGFONTW offered;
        DWORD type;
        INT matchItalic;
        bool taken;
    };
    const Case cases[] = {
        {"same style and name", font(u"Arial", 1), TRUETYPE_FONTTYPE, 1, true},
        {"other style in the first pass", font(u"Arial", 0), TRUETYPE_FONTTYPE, 1, false},
        {"other style in the second pass", font(u"Arial", 0), TRUETYPE_FONTTYPE, 0, true},
        {"not a TrueType font", font(u"Arial", 1), DEVICE_FONTTYPE, 0, false},
        {"name in other letter case", font(u"ARIAL", 1), TRUETYPE_FONTTYPE, 0, false},
        {"longer name", font(u"Arial Black", 1), TRUETYPE_FONTTYPE, 0, false},
    };
    for (const Case& c : cases) {
        TrueTypeFaceSearch search{};
        search.font = font(u"Arial", 1);
        // The wanted font starts with weight 0. If it holds FW_BOLD after the call, the callback
        // has copied the offered font over it.
        search.font.lfWeight = 0;
        search.found = 1;  // left from an earlier font: cleared by each call
        search.matchItalic = c.matchItalic;
        const int more = Mdl_FontEnumTrueType(&c.offered, nullptr, c.type, reinterpret_cast<LPARAM>(&search));
        EXPECT_EQ(search.found, c.taken ? 1 : 0) << c.what;
        // The return value steers the system's enumeration: 0 ends it once a font is taken, and
        // non-zero asks for the next one. Going on after a match would let a later call clear the
        // found flag.
        EXPECT_EQ(more, c.taken ? 0 : 1) << c.what;
        if (c.taken) {
            EXPECT_EQ(search.font.lfWeight, FW_BOLD) << c.what;
        }
    }
}

// The display offers each face upright only: an italic request finds it in the second pass and
// still says italic; width and weight are left to the font mapper.
TEST(TrueTypeLookup, FaceFoundOnTheDisplayByExactName)
{
    HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    struct Case {
        const char16_t* face;
        BYTE italic;
        bool found;
    };
    // The found cases need Arial and Times New Roman installed on the machine running the test.
    // "arial" fails because the face name is compared with its letter case.
    const Case cases[] = {{u"Arial", 0, true},
                          {u"Arial", 1, true},
                          {u"Times New Roman", 1, true},
                          {u"arial", 0, false},
                          {u"No Such Face", 0, false}};
    for (const Case& c : cases) {
        LOGFONTW out{};
        // A height no lookup is expected to produce, so that a failed search can be shown to leave
        // the caller's structure alone.
        out.lfHeight = 77;
        const std::u16string face = c.face;
        const std::string name(face.begin(), face.end());
        ASSERT_EQ(Mdl_FindTrueTypeFont(dc, nullptr, c.face, c.italic, &out), c.found ? TRUE : FALSE) << name;
        if (!c.found) {
            EXPECT_EQ(out.lfHeight, 77) << name << ": left untouched";
            continue;
        }
        EXPECT_EQ(std::u16string(out.lfFaceName), face) << name;
        EXPECT_EQ(out.lfItalic, c.italic) << name;
        EXPECT_EQ(out.lfWeight, 0) << name;
        EXPECT_EQ(out.lfWidth, 0) << name;
    }
    DeleteDC(dc);
}

// The caption font of a tab entry, shared by the printer interface's and the renderer's captions:
// the vertical-writing "@" face for a caption across the tab when the face has one, else the face
// itself (a face the context lacks is asked for by name); italic for styles 2 and 3, bold (700) for
// 1 and 3; height -(points x 254 / 72) in 0.1 mm; the escapement by the sheet: portrait 900 along
// the tab, 2700 across it; landscape 0 when "along the tab" differs from the 270-degree rotation,
// else 1800.
TEST(TrueTypeLookup, TabCaptionFontFollowsTheEntryAndTheSheet)
{
    HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // A face with a vertical-writing twin, so across the tab it comes back with the "@" in front.
    // Arial has none and keeps its plain name in the same position.
    const std::u16string mincho = u"\uFF2D\uFF33 \u660E\u671D";
    struct Case {
        std::u16string face;
        SHORT orient;
        LONG style;
        bool portrait, notL270;
        std::u16string expectedFace;
        BYTE italic;
        LONG weight, escapement;
    };
    // On landscape the two flags are compared: Arial with orientation 1 runs along the tab, and
    // notL270 true means no 270-degree rotation; the two differ, so the escapement is 0. With
    // notL270 false they agree and give 1800. The last row shows the weight for a missing face,
    // 400 for regular, where a face that was found leaves it at 0.
    const Case cases[] = {
        {mincho, 2, 0, true, true, u"@" + mincho, 0, 0, 2700},
        {mincho, 1, 0, true, true, mincho, 0, 0, 900},
        {u"Arial", 2, 0, true, true, u"Arial", 0, 0, 2700},
        {u"Arial", 1, 1, false, true, u"Arial", 0, 700, 0},
        {u"Arial", 1, 2, false, false, u"Arial", 1, 0, 1800},
        {u"Arial", 2, 0, false, true, u"Arial", 0, 0, 1800},
        {u"Arial", 2, 3, false, false, u"Arial", 1, 700, 0},
        {u"No Such Face", 1, 3, true, true, u"No Such Face", 1, 700, 900},
        {u"No Such Face", 1, 0, true, true, u"No Such Face", 0, 400, 900},
    };
    for (const Case& c : cases) {
        ISPerPage entry{};
        for (size_t i = 0; i < c.face.size(); ++i) entry.szFontName[i] = c.face[i];
        entry.nOrient = c.orient;
        entry.nStyle = c.style;
        entry.dwSize = 12;
        const LOGFONTW font = Mdl_TabCaptionFont(dc, entry, c.portrait, c.notL270);
        const std::string what = std::string(c.expectedFace.begin(), c.expectedFace.end()) + " orient " +
                                 std::to_string(c.orient) + " style " + std::to_string(c.style);
        EXPECT_EQ(std::u16string(font.lfFaceName), c.expectedFace) << what;
        EXPECT_EQ(font.lfItalic, c.italic) << what;
        EXPECT_EQ(font.lfWeight, c.weight) << what;
        EXPECT_EQ(font.lfHeight, -42) << what;  // 12 points: 12 x 254 / 72 = 42.3
        EXPECT_EQ(font.lfWidth, 0) << what;
        EXPECT_EQ(font.lfEscapement, c.escapement) << what;
        // Both angles are in tenths of a degree. GDI's compatible graphics mode expects them to be
        // equal, so the characters turn together with their baseline.
        EXPECT_EQ(font.lfOrientation, c.escapement) << what;
    }
    DeleteDC(dc);
}
