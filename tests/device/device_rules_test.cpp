// The model's finishing and paper rules of QELMAR_D: the layout situation sets, the weight-unit
// message variants, the entry-paper and cover-tray stops, the highest cover tray, the device
// capabilities and the staple and punch checks over a small paper table of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "device_rules.h"
#include "devmode/user_registry.h"
#include "model.h"

// These checks are linked into the test and called directly, not fetched with GetProcAddress. That
// lets PaperRuleTest put a model of its own into g_modelRecord, the global they share with the
// test program.
DLLEXPORT int DDProc_Chk_AvailableStaple(const PROPSHEETPAGEW*, int, int, int);
DLLEXPORT int DDProc_Chk_AvailablePunch(const PROPSHEETPAGEW*, int, int, int, int, const DeviceOptionEntry*);
DLLEXPORT int DDProc_Chk_ChangeMessage_Staple(const PROPSHEETPAGEW*, int, int, int, int);
DLLEXPORT int DDProc_Chk_ChangeMessage_Punch(const PROPSHEETPAGEW*, int, int, int);
DLLEXPORT int DDProc_DeviceCapabilities(const ModelRecord*, const DeviceOptionEntry*, const void*, const DevOption*,
                                        WORD, void*, DWORD*);

namespace {

using device_testing::DeviceLibraryTest;
using device_testing::DeviceOptions;
using device_testing::RuleSheet;

// ---- Layout situations ----

TEST(DeviceRules, SituationSetsHoldTheirCountsOfSituations)
{
    // The counts pin the size of each set, not its members: swapping one situation for another
    // would leave a count unchanged. The next test therefore names the situations in which A and D
    // differ.
    struct Expected {
        SituationSet set;
        const char* name;
        int members;
    } sets[] = {
        {SituationSet::A, "A", 96}, {SituationSet::B, "B", 64}, {SituationSet::C, "C", 96}, {SituationSet::D, "D", 95},
        {SituationSet::E, "E", 21}, {SituationSet::P, "P", 12}, {SituationSet::Q, "Q", 6},
    };
    for (const Expected& e : sets) {
        int members = 0;
        // Sweeps 4 * 3 * 11 * 6 * 3 = 2376 situations per set, adding 1 for each member. A member
        // outside these ranges would go uncounted, so the loops must grow if a set gains values
        // beyond them.
        for (int o = 0; o <= 3; ++o)
            for (int nup = 0; nup <= 2; ++nup)
                for (int count = 0; count <= 10; ++count)
                    for (int binding = 13; binding <= 18; ++binding)
                        for (int layout = 0; layout <= 2; ++layout)
                            members += Dev_InSituationSet(e.set, {o, nup, count, binding, layout});
        EXPECT_EQ(members, e.members) << e.name;
    }
}

// Ties the two counts above together: A has 96 situations, and taking away the four found only in
// A and adding the three found only in D gives the 95 of D.
TEST(DeviceRules, SetDDiffersFromSetAInItsSevenSituations)
{
    const LayoutSituation onlyA[] = {{1, 1, 7, 17, 0}, {1, 1, 8, 17, 0}, {1, 1, 9, 17, 0}, {2, 1, 3, 16, 1}};
    const LayoutSituation onlyD[] = {{1, 0, 7, 17, 1}, {1, 0, 8, 17, 1}, {1, 0, 9, 17, 1}};
    for (const LayoutSituation& s : onlyA) {
        EXPECT_TRUE(Dev_InSituationSet(SituationSet::A, s));
        EXPECT_FALSE(Dev_InSituationSet(SituationSet::D, s));
    }
    for (const LayoutSituation& s : onlyD) {
        EXPECT_FALSE(Dev_InSituationSet(SituationSet::A, s));
        EXPECT_TRUE(Dev_InSituationSet(SituationSet::D, s));
    }
    // nNup 0 or 6 lies outside the domain of A to D.
    for (int count : {0, 6})
        for (SituationSet set : {SituationSet::A, SituationSet::B, SituationSet::C, SituationSet::D})
            EXPECT_FALSE(Dev_InSituationSet(set, {1, 0, count, 17, 0}));
}

TEST(DeviceRules, WeightUnitVariantsFollowTheUnitRowOfTheirBaseColumn)
{
    // A variant is not simply base plus unit. Base 714 with unit 5 gives 719, but base 698 jumps
    // to a separate run, 704 for unit 1 and 713 for unit 10. Base 656 even changes runs midway:
    // unit 3 gives 659 and unit 4 gives 794. Units past the table, such as 11 or 200, fall back to
    // the base id.
    const struct {
        int base, unit, id;
    } cases[] = {{698, 0, 698}, {698, 1, 704}, {698, 10, 713}, {714, 5, 719},  {702, 3, 727},  {702, 10, 734},
                 {656, 3, 659}, {656, 4, 794}, {656, 10, 800}, {714, 11, 714}, {656, 200, 656}};
    for (const auto& c : cases) EXPECT_EQ(Dev_WeightUnitVariant(c.base, c.unit), c.id) << c.base << " unit " << c.unit;
}

// ---- Entry-paper stop, through the loaded library ----

TEST_F(DeviceLibraryTest, EntryPapersAreRefusedByWeightTrayAndControl)
{
    auto stop = GetProcAddressAs<int (*)(int, int, int, int, int*, BYTE, BYTE)>(device, "DDProc_CheckStopEntryPaper");
    ASSERT_NE(stop, nullptr);
    // Neighbouring rows mostly differ in one or two inputs, so that a failure points to one rule.
    // Weight 266 passes in side tray 259 but is refused in tray 1, which shows that the limit
    // depends on the tray as well as on the weight.
    const struct {
        const char* what;
        int weight, tray, control, kind;
        // With binding 1, weight 260 passes and 262 is refused. The unit picks the text variant:
        // side tray 259 at weight 267 with unit 3 reports 659, which is base 656 in its unit 3
        // form.
        BYTE binding, unit;
        int refused, message;  // message 0: left as the caller set it
    } cases[] = {
        {"per-page tray of the per-page list", 267, 1003, 1610, 1, 0, 4, 1, 699},
        {"side tray, heaviest weight", 267, 259, 1610, 1, 0, 3, 1, 659},
        {"side tray, second heaviest weight", 266, 259, 1610, 1, 0, 3, 0, 0},
        {"tray in no list, second heaviest", 266, 1, 1610, 1, 0, 5, 1, 719},
        {"tray in no list, unit beyond the table", 266, 1, 1610, 1, 0, 11, 1, 714},
        {"automatic tray", 267, 7, 3014, 1, 0, 0, 0, 0},
        {"input tray, per-page tray", 257, 1002, 3020, 1, 0, 2, 1, 716},
        {"input tray, kind 2", 267, 1, 3023, 2, 0, 0, 1, 640},
        {"input tray, kind 3 has no text", 267, 1, 3014, 3, 0, 0, 1, 0},
        {"per-page list, kind 3", 267, 1, 1610, 3, 0, 0, 1, 643},
        {"perfect binding, allowed weight", 260, 1, 3014, 1, 1, 0, 0, 0},
        {"perfect binding, other weight", 262, 1, 3014, 1, 1, 2, 1, 726},
        {"perfect binding, kind 2 has no text", 262, 1, 3014, 2, 1, 0, 1, 0},
        {"perfect binding, kind 4", 262, 1, 1610, 4, 1, 0, 1, 640},
        {"cover tray of the cover list", 300, 10, 3017, 1, 0, 0, 0, 0},
        {"cover tray, allowed weight", 263, 1, 3017, 1, 0, 0, 0, 0},
        {"cover tray, per-page tray", 300, 1003, 3017, 1, 0, 6, 1, 709},
        {"no weight", 0, 1003, 1610, 1, 0, 0, 0, 0},
        {"control not tested", 267, 1003, 1000, 1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case, so a message left by the previous row cannot pass for this one. A
        // refusal may leave it at 0, as kind 3 does for an input tray.
        int message = 0;
        EXPECT_EQ(stop(c.weight, c.tray, c.control, c.kind, &message, c.binding, c.unit), c.refused);
        EXPECT_EQ(message, c.message);
    }
    EXPECT_EQ(stop(267, 1003, 1610, 1, nullptr, 0, 0), 1) << "refused without a place for the message";
}

TEST_F(DeviceLibraryTest, OnlyThePerPageTraysChangeThePerPageEntries)
{
    auto test = GetProcAddressAs<int (*)(int)>(device, "DDProc_CheckPPSSettingChangeCBTray");
    // Tests both edges of the range: 1001 and 1005 answer 1, while their outer neighbours 1000 and
    // 1006 answer 0.
    const struct {
        int tray, answer;
    } cases[] = {{1000, 0}, {1001, 1}, {1003, 1}, {1005, 1}, {1006, 0}, {7, 0}};
    for (const auto& c : cases) EXPECT_EQ(test(c.tray), c.answer) << c.tray;
}

TEST_F(DeviceLibraryTest, TheHighestCoverTrayFollowsTheInputTrayUnit)
{
    auto highest = GetProcAddressAs<int (*)(const DeviceOptionEntry*, const LONG*)>(device, "DDProc_lGetMaxCheckValue");
    // A table without the unit's row gives 0, and so does a value key that is not known,
    // "OpInTrayUnit9". The disabled unit still gives 3. The lower-case "opintrayunit2" checks that
    // keys are compared without regard to case.
    const struct {
        const char* unit;  // null: no input tray unit option
        int limit;
    } cases[] = {{nullptr, 0},         {"DisOpInTrayUnit", 3}, {"OpInTrayUnit1", 6}, {"opintrayunit2", 6},
                 {"OpInTrayUnit3", 9}, {"OpInTrayUnit4", 9},   {"OpInTrayUnit9", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit ? c.unit : "none");
        // The stapler takes row 0, so the tray unit lands in row 1. The library must find the row
        // by its key and then read the matching slot of Option; reading slot 0 would pick the
        // stapler's selection.
        std::vector<device_testing::OptionSpec> specs{{"OpStaplerUnit", {"OpStaplerUnit1"}, 0}};
        if (c.unit) specs.push_back({"OpInTrayUnit", {"None", c.unit}, 1});
        DeviceOptions options(specs);
        EXPECT_EQ(highest(options.Table(), options.Record()->Option), c.limit);
    }
}

// ---- Perfect-binding cover tray ----

class CoverTrayTest : public DeviceLibraryTest {
protected:
    using Ask = int (*)(const PROPSHEETPAGEW*, const InterSheetList*, BYTE, int, int, int*, int*, int*, int*, int*,
                        int*, int, int*);
    // Starts from a state without problems: perfect binding is on and the paper sets share weight
    // 257, which is accepted. Each test then spoils the trays it needs, so a refusal comes from
    // that change. Unit 2 for the document decides which weight message appears.
    void SetUp() override
    {
        DeviceLibraryTest::SetUp();
        ask = GetProcAddressAs<Ask>(device, "DDProc_CheckStopPBCoverTray");
        ASSERT_NE(ask, nullptr);
        sheet.oem().bPerfectBinding = 1;
        sheet.oem().byWeightUnitDoc = 2;
        for (PTInfo& set : sheet.oem().PTInfoEach) set.nPaperWeight = 257;
    }
    // The code starts at -1 and the messages at 0, so a test can tell a value the library wrote
    // from one it left alone.
    struct Answer {
        int result = 0;
        int code = -1;
        int out[6] = {};
    };
    // Each call gets a fresh Answer, so results of an earlier question do not leak into the next.
    // Without a list, the question has no per-page entries to consider.
    Answer Ask6(BYTE tray, int kind, int control, int limit, const InterSheetList* list = nullptr)
    {
        Answer a;
        a.result = ask(sheet.Context(), list, tray, kind, control, &a.out[0], &a.out[1], &a.out[2], &a.out[3],
                       &a.out[4], &a.out[5], limit, &a.code);
        return a;
    }
    Ask ask = nullptr;
    RuleSheet sheet;
};

TEST_F(CoverTrayTest, AHeavyCoverTrayNamesTheFirstUsableTray)
{
    // Trays count from 1 and sets from 0, so index 2 is tray 3. Tray 1 keeps its accepted weight
    // and can serve instead, which goes with code 1. Only weight is wrong here, so a single
    // message is filled: base 698 in unit 2, which is 705.
    sheet.oem().PTInfoEach[2].nPaperWeight = 300;
    const Answer a = Ask6(3, 1, 1086, 6);
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.code, 1);
    EXPECT_EQ(a.out[0], 705) << "weight message in the document's unit 2";
    for (int i = 1; i < 6; ++i) EXPECT_EQ(a.out[i], 0) << i;

    const Answer kind2 = Ask6(3, 2, 1086, 6);
    EXPECT_EQ(kind2.out[0], 608) << "the message of rule code 1";
}

// The limit is exclusive: with limit 3 only trays 1 and 2 are candidates, and tray 3 does not help
// although its paper is fine. Tray 1 is too heavy and tray 2 is pre-punched and used by a page, so
// no candidate is left and the code is 14.
TEST_F(CoverTrayTest, WhenNoTrayBelowTheLimitServesEveryProblemIsNamed)
{
    sheet.oem().PTInfoEach[0].nPaperWeight = 300;
    sheet.oem().PTInfoEach[1].nPaperPrePunched = 1;
    sheet.oem().CoverMFP.bUsePerPageSet = 1;
    std::vector<ISPerPage> pages(2);
    pages[1].nPaperSource = 0x7FFF;  // the document's source: tray 2
    // Source 258 is tray 2, as 257 is tray 1. The page entry that follows the document's source
    // therefore occupies the very tray the test asks about.
    sheet.oem().nDefaultSource = 258;
    InterSheetList list{};
    list.pageCount = 2;
    // The list only borrows the buffer of `pages`, so the vector must not grow or go out of scope
    // before the last question that uses the list.
    ISPerPage* pointer = pages.data();
    std::memcpy(&list.pages, &pointer, sizeof pointer);

    const Answer a = Ask6(2, 1, 1094, 3, &list);
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.code, 14);
    // Slots 0 to 2 concern the asked tray and slots 3 to 5 the candidates together, each in the
    // order weight, punching, per-page use. Tray 2 has an accepted weight, hence the 0, then 737
    // and 791. The second half adds 705 for the heavy tray 1.
    const int expected[6] = {0, 737, 791, 705, 737, 791};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(a.out[i], expected[i]) << i;

    // For kind 2 the cover mode decides whether the second half is filled: mode 2 gives 661 in all
    // three slots, while mode 1, with the same tray problems, leaves them at 0.
    sheet.oem().nCoverMode = 2;
    const Answer kind2 = Ask6(2, 2, 1094, 3, &list);
    const int expected2[6] = {0, 645, 645, 661, 661, 661};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(kind2.out[i], expected2[i]) << i;
    sheet.oem().nCoverMode = 1;
    const Answer mode1 = Ask6(2, 2, 1094, 3, &list);
    for (int i = 3; i < 6; ++i) EXPECT_EQ(mode1.out[i], 0) << i;
}

TEST_F(CoverTrayTest, TheCoverTrayListAsksOnlyWhenNoTrayServes)
{
    EXPECT_EQ(Ask6(0, 1, 2311, 6).result, 0) << "tray 1 serves";
    // The papers are unchanged and acceptable; limit 1 alone causes the refusal, since no tray
    // number lies below it. Tray 0 stands for asking about the list as a whole.
    const Answer limitOne = Ask6(0, 1, 2311, 1);
    EXPECT_EQ(limitOne.result, 1);
    EXPECT_EQ(limitOne.code, 14);
    EXPECT_EQ(limitOne.out[0], 705);

    sheet.oem().bPerfectBinding = 0;
    const Answer off = Ask6(3, 1, 1086, 6);
    EXPECT_EQ(off.result, 0);
    EXPECT_EQ(off.code, -1) << "nothing written without perfect binding";
    sheet.oem().bPerfectBinding = 1;
    EXPECT_EQ(Ask6(9, 1, 1086, 6).result, 0) << "tray numbers beyond 8";
    EXPECT_EQ(Ask6(1, 1, 1086, 6).result, 0) << "a tray without problems";
}

// ---- Device capabilities ----

TEST(DeviceRules, CapabilitiesCountTheInstalledTraysAndTheStapler)
{
    // The index values of the Windows DeviceCapabilities call, DC_BINS to DC_STAPLE, written out
    // as numbers.
    constexpr WORD kBins = 6, kDuplex = 7, kBinNames = 12, kPrinterMem = 28, kStaple = 30;
    // One item more than the three filled below; the last stays zeroed and ends the table.
    std::vector<InTrayItem> trays(4);
    const char* keys[] = {"InTray1", "InTray3", "InTrayManual"};
    const int ids[] = {257, 259, 4};
    for (int i = 0; i < 3; ++i) {
        std::strcpy(trays[i].key, keys[i]);
        trays[i].id = ids[i];
    }
    const std::u16string longName = u"A tray name of thirty characters";
    // The name has 32 characters, more than the 24 that a slot of the returned bin names holds, so
    // the call has to cut it.
    std::memcpy(trays[2].name, longName.data(), longName.size() * 2);
    auto model = std::make_unique<ModelRecord>();
    std::memset(model.get(), 0, sizeof(ModelRecord));
    model->InTrayTable = trays.data();
    // Selection 0 turns tray 3 off. The trays InTray1 and InTrayManual have no option row at all,
    // and such trays count as installed.
    DeviceOptions options({{"OpInTray3", {"DisOpInTray3", "EnaOpInTray3"}, 0},
                           {"OpStaplerUnit", {"DisOpStaplerUnit", "OpStaplerUnit1"}, 1}});

    DWORD value = 99;
    WORD bins[8] = {};
    EXPECT_EQ(DDProc_DeviceCapabilities(model.get(), options.Table(), nullptr, options.Record(), kBins, bins, &value),
              1);
    EXPECT_EQ(value, 2u) << "tray 3 is not installed";
    // The trays that remain are packed without a gap: the manual tray moves up to index 1 when
    // tray 3 drops out.
    EXPECT_EQ(bins[0], 257);
    EXPECT_EQ(bins[1], 4);

    WCHAR names[2][24];
    // Filled with nonzero bytes so that a missing terminator shows. The string read from names[1]
    // ends after 23 characters only if the call wrote the 24th unit as zero.
    std::memset(names, 0xFF, sizeof names);
    EXPECT_EQ(
        DDProc_DeviceCapabilities(model.get(), options.Table(), nullptr, options.Record(), kBinNames, names, &value),
        1);
    EXPECT_EQ(std::u16string(names[1]), longName.substr(0, 23));

    EXPECT_EQ(
        DDProc_DeviceCapabilities(model.get(), options.Table(), nullptr, options.Record(), kStaple, nullptr, &value),
        1);
    EXPECT_EQ(value, 1u);
    // Two kinds of "no stapler" are told apart. A table that has rows but none for a stapler
    // writes 0, whereas a table holding just its end row succeeds without touching the value, so
    // the 5 set beforehand survives.
    DeviceOptions noStapler({{"OpInTray3", {"EnaOpInTray3"}, 0}});
    EXPECT_EQ(DDProc_DeviceCapabilities(model.get(), noStapler.Table(), nullptr, noStapler.Record(), kStaple, nullptr,
                                        &value),
              1);
    EXPECT_EQ(value, 0u) << "rows without a stapler";
    DeviceOptions none({});
    value = 5;
    EXPECT_EQ(DDProc_DeviceCapabilities(model.get(), none.Table(), nullptr, none.Record(), kStaple, nullptr, &value),
              1);
    EXPECT_EQ(value, 5u) << "an empty table leaves the value";

    // Duplex does not depend on an option row: the empty table still yields 1. The memory query
    // after it returns 0 instead of 1, the answer for a capability that is not provided.
    EXPECT_EQ(DDProc_DeviceCapabilities(model.get(), none.Table(), nullptr, none.Record(), kDuplex, nullptr, &value),
              1);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(
        DDProc_DeviceCapabilities(model.get(), none.Table(), nullptr, none.Record(), kPrinterMem, nullptr, &value), 0);
}

// ---- Staple and punch checks over a paper table of the test's own ----

class PaperRuleTest : public ::testing::Test {
protected:
    // Replaces the program's global model with a zeroed one whose tables belong to the test. The
    // previous pointer is kept so that TearDown can put it back for tests that run later.
    void SetUp() override
    {
        model = static_cast<ModelRecord*>(std::calloc(1, sizeof(ModelRecord)));
        model->PaperSizeTable = papers.data();
        model->OutPaperSizeTable = outs.data();
        saved = g_modelRecord;
        g_modelRecord = model;
    }
    void TearDown() override
    {
        // The global is restored before the record is freed, so that it does not point at released
        // memory.
        g_modelRecord = saved;
        std::free(model);
    }
    void Papers(std::initializer_list<std::pair<const char*, int>> items)
    {
        // One extra zeroed item ends the table. The list's order is kept, which matters because
        // lookups take the first matching row.
        papers.assign(items.size() + 1, PaperSizeItem{});
        size_t i = 0;
        for (const auto& [key, id] : items) {
            std::strcpy(papers[i].key, key);
            papers[i++].id = id;
        }
        // assign may move the vector to a new buffer, so the model's pointer is set again after
        // each fill.
        model->PaperSizeTable = papers.data();
    }
    void Outs(std::initializer_list<std::pair<const char*, int>> items)
    {
        // Built like the paper table: an extra zeroed item as the end, and the pointer renewed
        // after the fill.
        outs.assign(items.size() + 1, OutPaperSizeItem{});
        size_t i = 0;
        for (const auto& [key, id] : items) {
            std::strcpy(outs[i].key, key);
            outs[i++].id = id;
        }
        model->OutPaperSizeTable = outs.data();
    }
    // Takes its arguments in the member order of LayoutSituation, so a table row's situation can
    // be passed on field by field. Note that the count goes to nNup and the nup flag to bNup;
    // swapping them would describe another situation.
    void Layout(int orientation, int nup, int count, int binding, int layout)
    {
        OEMDEV& oem = sheet.oem();
        oem.nOrientation = static_cast<BYTE>(orientation);
        oem.bNup = static_cast<BYTE>(nup);
        oem.nNup = static_cast<BYTE>(count);
        oem.nBinding = static_cast<BYTE>(binding);
        oem.bLayout = static_cast<BYTE>(layout);
    }
    ModelRecord* model = nullptr;
    ModelRecord* saved = nullptr;
    // A single zeroed item is already a complete empty table, so the model is usable before a test
    // calls Papers or Outs.
    std::vector<PaperSizeItem> papers = std::vector<PaperSizeItem>(1);
    std::vector<OutPaperSizeItem> outs = std::vector<OutPaperSizeItem>(1);
    RuleSheet sheet;
};

TEST_F(PaperRuleTest, TheEffectivePaperIsTheFirstOfTheTableThatMatches)
{
    // Output "same as paper" (357) matches an item of id 357 as well as the document's size.
    DeviceOptions options({});
    sheet.oem().nPaperSize = 9;
    sheet.oem().nOutPaperSize = 357;
    Layout(1, 0, 1, 15, 0);
    // The settings stay the same through both calls; only the row order changes. Here the search
    // meets id 357 first and takes UserPaper, which cannot be punched. With A4 in front, the
    // document's size 9 matches first and punching is allowed.
    Papers({{"UserPaper", 357}, {"A4", 9}});
    EXPECT_EQ(DDProc_Chk_AvailablePunch(sheet.Context(), 0, 0, 0, 1000, options.Table()), 0) << "UserPaper first";
    Papers({{"A4", 9}, {"UserPaper", 357}});
    EXPECT_EQ(DDProc_Chk_AvailablePunch(sheet.Context(), 0, 0, 0, 1000, options.Table()), 1) << "A4 first";
}

TEST_F(PaperRuleTest, PunchingFollowsPaperSituationAndStreamPunch)
{
    Papers({{"A4", 9}, {"A5", 11}, {"A3", 8}, {"16K", 93}, {"A4Tab", 70}, {"UserPaper", 256}});
    // Two printers: this one has the punch kit off and stream punch on, the next has the kit on
    // and no stream punch row. Stream punch has rules of its own, so A4 in situation A is refused
    // with it while A3 is allowed.
    DeviceOptions streamPunch({{"OpPunchKit", {"DisOpPunchKit", "OpPunchKit1"}, 0},
                               {"OpStreamPunch", {"DisOpStreamPunch", "OpStreamPunch1"}, 1}});
    DeviceOptions punchKit({{"OpPunchKit", {"DisOpPunchKit", "OpPunchKit1"}, 1}});
    sheet.devOption() = *streamPunch.Record();
    const struct {
        const char* what;
        int paper, out;
        // The situations reuse members pinned earlier: {1, 1, 7, 17, 0} is in A but not in D, so
        // stapled A5 may still be punched there, while {1, 0, 1, 17, 0} is in both and refuses it.
        // A count of 6 lies outside A to D.
        LayoutSituation s;
        // The control can change the answer by itself: with stream punch and A4 outside A to D,
        // controls 1000 and 1296 give 0 but 1100 gives 1.
        int staple, control;
        bool stream;
        int answer;
    } cases[] = {
        {"user-defined size", 520, 357, {1, 0, 1, 15, 0}, 0, 1000, false, 0},
        {"output at a user-defined size", 9, 4100, {1, 0, 1, 15, 0}, 0, 1000, false, 0},
        {"stream punch, situation A, A4", 9, 357, {1, 0, 1, 17, 0}, 0, 1000, true, 0},
        {"stream punch, situation A, A3", 8, 357, {1, 0, 1, 17, 0}, 0, 1000, true, 1},
        {"stream punch outside A-D, A4 on the size box", 9, 357, {1, 0, 6, 17, 0}, 0, 1000, true, 0},
        {"stream punch outside A-D, A4 on the layout box", 9, 357, {1, 0, 6, 17, 0}, 0, 1296, true, 0},
        {"stream punch outside A-D, A4 elsewhere", 9, 357, {1, 0, 6, 17, 0}, 0, 1100, true, 1},
        {"situation C, A3", 8, 357, {1, 0, 1, 15, 0}, 0, 1000, false, 0},
        {"situation C, A4", 9, 357, {1, 0, 1, 15, 0}, 0, 1000, false, 1},
        {"situation A, 16K", 93, 357, {1, 0, 1, 17, 0}, 0, 1000, false, 0},
        {"situation A and D, stapled A5", 11, 357, {1, 0, 1, 17, 0}, 1, 1000, false, 0},
        {"situation A not D, stapled A5", 11, 357, {1, 1, 7, 17, 0}, 1, 1000, false, 1},
        {"tab paper in situation B", 70, 357, {1, 0, 1, 16, 0}, 0, 1000, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sheet.oem().nPaperSize = static_cast<SHORT>(c.paper);
        sheet.oem().nOutPaperSize = static_cast<SHORT>(c.out);
        sheet.oem().bStaple = static_cast<BYTE>(c.staple);
        Layout(c.s.orientation, c.s.nup, c.s.nupCount, c.s.binding, c.s.layout);
        const DeviceOptions& options = c.stream ? streamPunch : punchKit;
        // The check gets the table as an argument but the selections through the sheet. Both must
        // come from the same DeviceOptions, because the slots of the record are numbered by the
        // rows of that table.
        sheet.devOption() = *options.Record();
        EXPECT_EQ(DDProc_Chk_AvailablePunch(sheet.Context(), 0, 0, 0, c.control, options.Table()), c.answer);
    }
}

TEST_F(PaperRuleTest, StaplingFollowsPaperAndLayout)
{
    Papers({{"A4", 9}, {"A5", 11}, {"JpnPostcard", 43}, {"A4Tab", 70}, {"16K", 93}});
    Outs({{"OutA4", 9}, {"OutA3", 8}, {"Out16K", 93}});
    // The first row is the accepted case, and the refusals after it each bring in a paper,
    // situation or mode that rules stapling out. Output 357 means the same size as the paper, and
    // 358 fits the page to the paper.
    const struct {
        const char* what;
        // The previous output can matter as much as the new one: tab paper with output 358 is
        // refused with no previous output on control 1000, but allowed when coming from output 9
        // on control 1040.
        int paper, out, previousOut;
        LayoutSituation s;
        // Staple mode 4 brings in the rows for situation E: A5 is refused after the large output
        // 8, and 16K is refused when fitted to the paper.
        int staple, layoutMode, stapleMode, control;
        int answer;
    } cases[] = {
        {"plain A4", 9, 357, 0, {1, 0, 1, 15, 0}, 1, 0, 1, 1000, 1},
        {"postcard", 43, 357, 0, {1, 0, 1, 15, 0}, 1, 0, 1, 1000, 0},
        {"situation P", 9, 357, 0, {1, 1, 7, 14, 0}, 1, 0, 1, 1000, 0},
        {"booklet-like layout mode", 9, 357, 0, {1, 0, 1, 15, 1}, 1, 3, 1, 1000, 0},
        {"tab paper in situation B", 70, 357, 0, {1, 0, 1, 16, 0}, 1, 0, 1, 1000, 0},
        {"situation E, mode 4, from a large output, A5", 11, 357, 8, {1, 0, 1, 14, 1}, 1, 0, 4, 1000, 0},
        {"situation E, mode 4, fit to paper, 16K", 93, 358, 0, {1, 0, 1, 14, 1}, 1, 0, 4, 1000, 0},
        {"tab paper fit to paper with layout", 70, 358, 0, {1, 0, 1, 14, 1}, 1, 0, 1, 1000, 0},
        {"tab paper fit to paper with layout, from A4 output on the output box",
         70,
         358,
         9,
         {1, 0, 1, 14, 1},
         1,
         0,
         1,
         1040,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's sheet is shared by all rows, so each row sets every field it varies;
        // otherwise a value from the row before would take part in the answer.
        sheet.oem().nPaperSize = static_cast<SHORT>(c.paper);
        sheet.oem().nOutPaperSize = static_cast<SHORT>(c.out);
        sheet.oem().bStaple = static_cast<BYTE>(c.staple);
        sheet.oem().nLayoutMode = static_cast<BYTE>(c.layoutMode);
        sheet.oem().nStapleMode = static_cast<BYTE>(c.stapleMode);
        Layout(c.s.orientation, c.s.nup, c.s.nupCount, c.s.binding, c.s.layout);
        EXPECT_EQ(DDProc_Chk_AvailableStaple(sheet.Context(), c.control, 0, c.previousOut), c.answer);
    }
}

TEST_F(PaperRuleTest, ChangeMessagesAreLeftOutWhereTheNewPaperStillServes)
{
    Papers({{"A4", 9}, {"A5", 11}, {"A3", 8}, {"16K", 93}, {"8half13", 60}});
    Outs({{"OutA4", 9}, {"OutA5", 11}, {"OutA3", 8}});
    // An answer of 1 means that the message is due. The first four rows change one thing at a
    // time: binding 15 instead of 17 silences the punch message, bMusenToji then silences the
    // staple message too, and control 1296 does the same without it.
    const struct {
        const char* what;
        int paper, out, previousPaper, previousOut;
        LayoutSituation s;
        int musen, control;
        int staple, punch;
    } cases[] = {
        {"plain change of size", 9, 357, 8, 8, {1, 0, 1, 17, 0}, 0, 1000, 1, 1},
        {"same change in situation C, output not an A-B size", 9, 357, 8, 8, {1, 0, 1, 15, 0}, 0, 1000, 1, 0},
        {"no-staple binding", 9, 357, 8, 8, {1, 0, 1, 15, 0}, 1, 1000, 0, 0},
        {"A4 same as paper on the layout box", 9, 357, 8, 8, {1, 0, 1, 15, 0}, 0, 1296, 0, 0},
        {"from A5 to A3 fit to paper", 8, 358, 11, 8, {1, 0, 1, 15, 0}, 0, 1000, 0, 0},
        {"from output A5 to 16K with layout", 93, 357, 9, 11, {1, 0, 1, 15, 1}, 0, 1040, 1, 1},
        {"from output A4, legal-like paper on the output box", 60, 357, 9, 9, {1, 0, 1, 17, 0}, 0, 1040, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sheet.oem().nPaperSize = static_cast<SHORT>(c.paper);
        sheet.oem().nOutPaperSize = static_cast<SHORT>(c.out);
        sheet.oem().bMusenToji = static_cast<BYTE>(c.musen);
        // Held at 1 for each row, so the staple answers vary only with the paper, the layout,
        // bMusenToji and the control.
        sheet.oem().nStapleMode = 1;
        Layout(c.s.orientation, c.s.nup, c.s.nupCount, c.s.binding, c.s.layout);
        // Both questions are asked of the same sheet state, so where the two answers differ, as in
        // the second row, the cause is a difference between the staple and punch rules.
        EXPECT_EQ(DDProc_Chk_ChangeMessage_Staple(sheet.Context(), c.control, c.previousPaper, c.previousOut, 0),
                  c.staple);
        EXPECT_EQ(DDProc_Chk_ChangeMessage_Punch(sheet.Context(), c.control, c.previousPaper, c.previousOut), c.punch);
    }
}

}  // namespace
