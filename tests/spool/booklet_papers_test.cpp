// Booklets through the print command, with the saddle stitcher installed: the paper table alone
// decides which papers make a booklet. A booklet reduces two pages onto a paper that names a
// booklet page; a booklet without reduction keeps the page's size, printed on the paper twice as
// large that the table gives it. Any other paper is refused by the rules with their reason.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>

#include "file_text.h"
#include "model.h"
#include "model/paper_lookup.h"
#include "command_output.h"
#include "render_fixture.h"

namespace booklet_papers_test {
namespace {

class BookletPapersTest : public RenderTest {
protected:
    // Runs the print command on a one-page document; its exit status and output.
    std::pair<int, std::string> Run(const std::string& options)
    {
        const std::string document = sandbox_ + "/page.qdoc";
        if (!std::filesystem::exists(document))
            std::ofstream(document) << "qdoc 1\ndocument \"Page\"\npage 595 842\n  move 72 72\n  line 300 300\n"
                                    << "  stroke #000000 2\nend\n";
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 timeout -s KILL 300 " + std::string(QELMAR_QELPRINT) +
                                    " --sandbox " + sandbox_ + "/booklet --driver-dir " +
                                    testing_support::DriverDirectory() + " --output " + Output() + " " + options + " " +
                                    document + " 2>&1";
        return testing_support::CommandOutput(command);
    }
    std::string Output() const { return sandbox_ + "/booklet.prn"; }
    std::string Job() const { return testing_support::FileText(Output()); }
    // The scale the first page is drawn at.
    double PageScale() const
    {
        const std::string job = Job();
        const pclxl::Stream stream = pclxl::Decode(pclxl::Bytes(job.begin(), job.end()));
        for (const pclxl::Operation& op : stream.operations)
            if (op.Name() == "SetPageScale") return op.Number("PageScale");
        return 0;
    }
};

// Every paper of the model, as a booklet and as a booklet without reduction.
TEST_F(BookletPapersTest, ThePaperTableDecidesWhichPapersMakeABooklet)
{
    // The saddle stitcher: device option 7 of the Configure page, its second value.
    const std::string script = sandbox_ + "/properties.txt";
    std::ofstream(script) << "page 1\nselect 1078 6\nselect 1081 1\nok\n";
    const auto [installed, told] =
        Run("--printer-properties --script " + script + " --png-dir " + sandbox_ + "/properties");
    ASSERT_EQ(installed, 0) << told;
    const ModelRecord* model = g_modelRecord;
    ASSERT_NE(model, nullptr);
    // Papers a booklet was refused on or printed on wrongly before the table decided.
    const std::map<std::string, bool> named = {{"SRA3", true},  {"12x18inch", true}, {"A5", false},
                                               {"SRA4", false}, {"9x12inch", false}, {"EnvelopeDL", false},
                                               {"A4W", false},  {"A4Tab", false}};
    size_t reduced = 0, kept = 0;
    for (const PaperSizeItem* paper = model->PaperSizeTable; paper->key[0]; ++paper) {
        if (Mdl_IsRecordSizedPaper(paper->id)) continue;
        SCOPED_TRACE(paper->key);
        // A booklet: the paper names the page two of which it holds.
        auto [status, text] = Run(std::string("--paper ") + paper->key + " --booklet");
        ASSERT_EQ(status, 0) << text;
        std::string job = Job();
        const bool booklet = paper->hasBookletSheet != 0;
        if (const auto known = named.find(paper->key); known != named.end()) {
            EXPECT_EQ(booklet, known->second);
        }
        EXPECT_EQ(job.find("@PJL SET LAYOUT=BOOKLET\r\n") != std::string::npos, booklet) << text;
        EXPECT_EQ(text.find("changed Print Type (-o nDuplex) from \"Booklet\" to \"1-Sided\"") == std::string::npos,
                  booklet)
            << text;
        if (booklet) {
            reduced++;
            EXPECT_NE(job.find(std::string("@PJL SET PAPER=") + paper->bookletPdlNameNormal + "\r\n"),
                      std::string::npos);
            EXPECT_LT(PageScale(), 0.8) << "the page is reduced onto half the sheet";
        }
        // Without reduction: a paper twice as large holds two of this one.
        std::tie(status, text) = Run(std::string("--paper ") + paper->key + " -o nDuplex=4");
        ASSERT_EQ(status, 0) << text;
        job = Job();
        const bool twice = Mdl_FindBookletSheetId(model, paper->id) != 0;
        EXPECT_EQ(job.find("@PJL SET LAYOUT=BOOKLET\r\n") != std::string::npos, twice) << text;
        EXPECT_EQ(text.find("Booklet printing without reduction needs a paper twice the page size") ==
                      std::string::npos,
                  twice)
            << text;
        if (twice) {
            kept++;
            EXPECT_NE(job.find(std::string("@PJL SET PAPER=") + paper->pdlName + "\r\n"), std::string::npos);
            EXPECT_DOUBLE_EQ(PageScale(), 1.0) << "the page keeps its size";
        }
    }
    // The sizes the table pairs: A3/A4, A4/A5, B4/B5, SRA3/SRA4, 12 x 18/9 x 12, Ledger/Letter,
    // Letter/Statement, 8K/16K.
    EXPECT_EQ(reduced, 8u);
    EXPECT_EQ(kept, 8u);
}

}  // namespace
}  // namespace booklet_papers_test
