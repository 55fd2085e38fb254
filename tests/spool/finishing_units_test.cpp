// The print command on each model with its units taken away one at a time: no job asks for what
// a unit the printer lacks does, and no job carries finishing that no unit does together. The
// units are installed and removed in the printer properties, as a person does on the Configure
// page.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "file_text.h"
#include "command_output.h"
#include "render_fixture.h"

namespace finishing_units_test {
namespace {

// The Configure page's device options (list 1078) and the values (combo 1081) the test sets.
enum Option { kFeedUnit = 1, kPostInserter, kFinisher, kPunchKit, kMultiHolePunch, kSaddleStitcher, kStacker, kBinder };
using Setting = std::pair<Option, int>;

// Everything installed: two paper feed units (trays 3 to 6), the post inserter, the finisher,
// the 2/3 hole punch kit, the multi-hole punch unit, the saddle stitcher, two stackers and the
// perfect binder (which only the P models take).
const std::vector<Setting> kEverything = {{kFeedUnit, 4},       {kPostInserter, 1},   {kFinisher, 1}, {kPunchKit, 1},
                                          {kMultiHolePunch, 1}, {kSaddleStitcher, 1}, {kStacker, 2},  {kBinder, 1}};

// A job that asks for what a unit does, and the job header's lines that ask it (a line is matched
// by its start).
struct Ask {
    const char* options;
    std::vector<const char*> lines;
    bool binder = false;           // the job also needs the perfect binder
    const char* reason = nullptr;  // what the note says is missing once the unit is taken away
};

// A unit: the settings that install it and take it away (over everything installed), and the jobs
// that ask for what it does.
struct Unit {
    const char* name;
    std::vector<Setting> installed, removed;
    std::vector<Ask> asks;
};

const Unit kUnits[] = {
    {"paper feed units",
     {{kFeedUnit, 4}},
     {{kFeedUnit, 0}},
     {{"-o nDefaultSource=259 -o bFrontCover=1 -o nFrontCoverTray=260 -o bBackCover=1 -o nBackCoverTray=261 -o "
       "bOHP=1 -o nOHPTray=262",
       {"MEDIASOURCE=TRAY3", "FRONTCOVERTRAY=TRAY4", "BACKCOVERTRAY=TRAY5", "OHPINTERLEAVETRAY=TRAY6"}},
      {"-o bPerfectBinding=1 -o nCoverMode=3 -o nCoverTray=4", {"PBCOVERTRAY=TRAY4,"}, true}}},
    {"second paper feed unit",
     {{kFeedUnit, 4}},
     {{kFeedUnit, 2}},
     {{"-o nDefaultSource=261 -o bFrontCover=1 -o nFrontCoverTray=262 -o bOHP=1 -o nOHPTray=261",
       {"MEDIASOURCE=TRAY5", "FRONTCOVERTRAY=TRAY6", "OHPINTERLEAVETRAY=TRAY5"},
       false,
       "This tray needs the second paper feed unit, which is not installed"},
      {"-o bPerfectBinding=1 -o nCoverMode=3 -o nCoverTray=6",
       {"PBCOVERTRAY=TRAY6,"},
       true,
       "This tray needs the second paper feed unit, which is not installed"}}},
    {"large capacity tray",
     {{kFeedUnit, 3}},
     {{kFeedUnit, 2}},
     {{"-o nDefaultSource=1000 -o bBackCover=1 -o nBackCoverTray=1000 -o bOHP=1 -o nOHPTray=1000",
       {"MEDIASOURCE=LCT", "BACKCOVERTRAY=LCT", "OHPINTERLEAVETRAY=LCT"}}}},
    {"post inserter",
     {{kPostInserter, 1}},
     {{kPostInserter, 0}},
     {{"-o CoverMFP.bPIFCover=1 -o CoverMFP.bPIBCover=1", {"INSERTERFRONT=PITRAY1", "INSERTERBACK=PITRAY1"}},
      {"-o bPerfectBinding=1 -o nCoverMode=3 -o nCoverTray=10", {"PBCOVERTRAY=PITRAY2,"}, true}}},
    {"finisher",
     {{kFinisher, 1}},
     {{kFinisher, 0}},
     {{"-o bStaple=1 -o nOutBin=2", {"STAPLE=LEFTTOP1", "FINISH=LEFT1POINT", "OUTBIN=SUBTRAY"}}}},
    {"2/3 hole punch kit (the 2/4 kit installed)",
     {{kPunchKit, 1}},
     {{kPunchKit, 2}},
     {{"-o bPunch=1 -o nPunchNum=7", {"PUNCH=3"}}}},
    {"2/4 hole punch kit (the 2/3 kit installed)",
     {{kPunchKit, 2}},
     {{kPunchKit, 1}},
     {{"-o bPunch=1 -o nPunchNum=10", {"PUNCH=4"}}}},
    {"hole punch kit (the multi-hole unit installed)",
     {{kPunchKit, 1}},
     {{kPunchKit, 0}},
     {{"-o bPunch=1 -o nBinding=16 -o nPunchNum=5", {"PUNCH=2"}}}},
    {"multi-hole punch unit",
     {{kMultiHolePunch, 1}},
     {{kMultiHolePunch, 0}},
     {{"-o bPunch=1 -o nPunchNum=13", {"PUNCH=MULTI"}}}},
    {"every punch unit", {{kPunchKit, 1}}, {{kPunchKit, 0}, {kMultiHolePunch, 0}}, {{"-o bPunch=1", {"PUNCH=2"}}}},
    {"saddle stitcher",
     {{kSaddleStitcher, 1}},
     {{kSaddleStitcher, 0}},
     {{"-o bCenterStapleFold=1 -o bTrim=1 -o nOutBin=5",
       {"FINISH=CENTER", "FOLD=CENTERIN", "TRIM=ON", "OUTBIN=SADDLETRAY"}},
      {"--booklet -o bStaple=1 -o nStapleMode=8", {"LAYOUT=BOOKLET", "STAPLE=CENTER2", "FINISH=CENTER"}},
      {"-o nDuplex=4", {"LAYOUT=BOOKLET"}},
      {"-o bFolding=1 -o nFoldingMode=5", {"FOLD=LETTERIN"}}}},
    {"large capacity stacker", {{kStacker, 2}}, {{kStacker, 0}}, {{"-o nOutBin=3", {"OUTBIN=STACKER1"}}}},
    {"second stacker", {{kStacker, 2}}, {{kStacker, 1}}, {{"-o nOutBin=4", {"OUTBIN=STACKER2"}}}},
    {"perfect binder",
     {{kBinder, 1}},
     {{kBinder, 0}},
     {{"-o bPerfectBinding=1 -o nOutBin=6", {"PERFECTBIND=ON", "OUTBIN=PBTRAY"}, true}}},
};

// Finishing no unit does together, asked at once with everything installed: the rules keep one
// and take the other away, and say so.
struct Pair {
    const char* options;
    const char* kept;
    const char* dropped;
};
const Pair kPairs[] = {
    {"-o bCenterStapleFold=1 -o bPerfectBinding=1", "PERFECTBIND=ON", "FINISH=CENTER"},
    {"-o bStaple=1 -o bPerfectBinding=1", "PERFECTBIND=ON", "STAPLE=LEFTTOP1"},
    {"-o bPunch=1 -o bPerfectBinding=1", "PERFECTBIND=ON", "PUNCH=2"},
    {"-o bFolding=1 -o bPerfectBinding=1", "PERFECTBIND=ON", "FOLD=HALFIN"},
    {"--booklet -o bPerfectBinding=1", "LAYOUT=BOOKLET", "PERFECTBIND=ON"},
    {"--booklet -o bStaple=1", "LAYOUT=BOOKLET", "STAPLE=LEFTTOP1"},
    {"-o bCenterStapleFold=1 -o bStaple=1", "FOLD=CENTERIN", "FINISH=LEFT1POINT"},
    {"-o bCenterStapleFold=1 -o bFolding=1 -o nFoldingMode=5", "FOLD=CENTERIN", "FOLD=LETTERIN"},
    {"-o bCenterStapleFold=1 -o bPunch=1", "FINISH=CENTER", "PUNCH=2"},
    {"-o bCenterStapleFold=1 -o nOutBin=3", "FINISH=CENTER", "OUTBIN=STACKER1"},
    {"-o bPerfectBinding=1 -o nOutBin=2", "PERFECTBIND=ON", "OUTBIN=SUBTRAY"},
    {"-o bStaple=1 -o bFolding=1 -o nFoldingMode=16", "FOLD=HALFIN", "STAPLE=LEFTTOP1"},
    // "Center Fold and Staple" chosen as the fold mode is centre staple and fold as the box is.
    {"-o bFolding=1 -o nFoldingMode=3 -o bStaple=1", "FOLD=CENTERIN", "FINISH=LEFT1POINT"},
    {"-o bFolding=1 -o nFoldingMode=3 -o bPunch=1", "FOLD=CENTERIN", "PUNCH=2"},
    {"-o bFolding=1 -o nFoldingMode=3 -o nOutBin=3", "FOLD=CENTERIN", "OUTBIN=STACKER1"},
};

class FinishingUnitsTest : public testing_support::SandboxTest, public testing::WithParamInterface<const char*> {
protected:
    // Runs the print command for the model on a one-page document; its exit status and output.
    std::pair<int, std::string> Run(const std::string& options)
    {
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 timeout -s KILL 300 " + std::string(QELMAR_QELPRINT) +
                                    " --sandbox " + sandbox_ + "/" + printer_ + " --driver-dir " +
                                    testing_support::DriverDirectory() + " --model " + GetParam() + " --output " +
                                    Output() + " " + options + " " + Document() + " 2>&1";
        return testing_support::CommandOutput(command);
    }
    std::string Output() const { return sandbox_ + "/units.prn"; }
    std::string Document() const
    {
        const std::string path = sandbox_ + "/page.qdoc";
        if (!std::filesystem::exists(path))
            std::ofstream(path) << "qdoc 1\ndocument \"Page\"\npage 612 792\n  move 72 72\n  line 300 300\n"
                                << "  stroke #000000 2\nend\n";
        return path;
    }
    // The job header of the last job: its PJL lines up to the language switch.
    std::string JobHeader() const
    {
        const std::string job = testing_support::FileText(Output());
        return job.substr(0, job.find("@PJL ENTER LANGUAGE"));
    }
    static bool HasLine(const std::string& header, const std::string& start)
    {
        return header.find("@PJL SET " + start) != std::string::npos;
    }
    // Opens the printing preferences with `options` and presses OK, as a person choosing them would.
    void Store(const std::string& options)
    {
        const std::filesystem::path script = std::filesystem::path(sandbox_) / "ok.txt";
        std::ofstream(script) << "ok\n";
        const auto [status, text] = Run("--preferences " + options + " --script " + script.string() + " --png-dir " +
                                        sandbox_ + "/preferences");
        ASSERT_EQ(status, 0) << text;
        ASSERT_NE(text.find(": accepted"), std::string::npos) << text;
    }
    // Sets the device options in the printer properties and presses OK, as a person would.
    void Install(const std::vector<Setting>& settings)
    {
        const std::filesystem::path script = std::filesystem::path(sandbox_) / "properties.txt";
        std::ofstream steps(script);
        steps << "page 1\n";
        for (const auto& [option, value] : settings)
            steps << "select 1078 " << int(option) << "\nselect 1081 " << value << "\n";
        steps << "ok\n";
        steps.close();
        const auto [status, text] =
            Run("--printer-properties --script " + script.string() + " --png-dir " + sandbox_ + "/properties");
        ASSERT_EQ(status, 0) << text;
        ASSERT_NE(text.find(": accepted"), std::string::npos) << text;
    }
    bool PModel() const { return std::string(GetParam()).back() == 'P'; }
    // Everything installed, then `changes` over it.
    static std::vector<Setting> Over(const std::vector<Setting>& changes)
    {
        std::vector<Setting> settings = kEverything;
        settings.insert(settings.end(), changes.begin(), changes.end());
        return settings;
    }
    std::string printer_ = "units";  // the sandbox of the printer the commands use
};

// With a unit installed every job that asks for what it does carries its lines (on the 8840 and
// 8471 no perfect binder can be installed, so no job binds); with the unit taken away none does,
// and the command tells what the rules changed.
TEST_P(FinishingUnitsTest, NoJobAsksForWhatAMissingUnitDoes)
{
    for (const Unit& unit : kUnits) {
        for (const bool installed : {true, false}) {
            SCOPED_TRACE(std::string(unit.name) + (installed ? " installed" : " taken away"));
            Install(Over(installed ? unit.installed : unit.removed));
            for (const Ask& ask : unit.asks) {
                SCOPED_TRACE(ask.options);
                const auto [status, text] = Run(ask.options);
                ASSERT_EQ(status, 0) << text;
                const bool asked = installed && (PModel() || !ask.binder);
                const std::string header = JobHeader();
                for (const char* line : ask.lines) EXPECT_EQ(HasLine(header, line), asked) << line << "\n" << text;
                EXPECT_EQ(text.find("the printer's rules changed") == std::string::npos, asked) << text;
                if (ask.reason && !asked && (PModel() || !ask.binder))
                    EXPECT_NE(text.find(ask.reason), std::string::npos) << text;
            }
        }
    }
}

// Settings accepted in the printing preferences while a unit was installed, printed with no option
// after the unit was taken away in the printer properties: the job asks for nothing the unit does,
// and the command tells which stored setting the rules changed.
TEST_P(FinishingUnitsTest, NoStoredSettingAsksForAUnitTakenAwaySince)
{
    int printer = 0;
    for (const Unit& unit : kUnits) {
        for (const Ask& ask : unit.asks) {
            if (ask.binder && !PModel()) continue;  // no perfect binder on this model: nothing to store
            SCOPED_TRACE(std::string(unit.name) + ": " + ask.options);
            printer_ = "stored" + std::to_string(++printer);
            Install(Over(unit.installed));
            Store(ask.options);
            Install(Over(unit.removed));
            const auto [status, text] = Run("");
            ASSERT_EQ(status, 0) << text;
            const std::string header = JobHeader();
            for (const char* line : ask.lines) EXPECT_FALSE(HasLine(header, line)) << line << "\n" << header;
            EXPECT_NE(text.find("the printer's rules changed"), std::string::npos) << text;
            EXPECT_NE(text.find("in the settings the job starts from"), std::string::npos) << text;
        }
    }
}

// With every unit installed, finishing no unit does together never goes out together: one of the
// pair is kept, the other taken away with a note.
TEST_P(FinishingUnitsTest, NoJobCarriesFinishingNoUnitDoesTogether)
{
    Install(kEverything);
    for (const Pair& pair : kPairs) {
        SCOPED_TRACE(pair.options);
        const auto [status, text] = Run(pair.options);
        ASSERT_EQ(status, 0) << text;
        const std::string header = JobHeader();
        const bool binds = std::string(pair.options).find("bPerfectBinding") != std::string::npos;
        EXPECT_FALSE(HasLine(header, pair.dropped) && HasLine(header, pair.kept)) << header;
        if (binds && !PModel()) continue;  // no perfect binder on this model: nothing is bound
        EXPECT_TRUE(HasLine(header, pair.kept)) << pair.kept << "\n" << text;
        EXPECT_FALSE(HasLine(header, pair.dropped)) << pair.dropped << "\n" << text;
        EXPECT_NE(text.find("the printer's rules changed"), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Models, FinishingUnitsTest, testing::Values("8840", "8840P", "8471", "8471P"));

}  // namespace
}  // namespace finishing_units_test
