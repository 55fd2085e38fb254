// A print with options passes its settings through the printer's rules as the printing
// preferences' OK does, with the preferences opened where nobody sees them: none of their
// windows is painted, and the rules change what they forbid as they do on a sheet a person sees.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "file_text.h"
#include "print_setup.h"
#include "render_fixture.h"
#include "win/ui_control.h"

namespace {

class RulesPassTest : public RenderTest {};

TEST_F(RulesPassTest, APrintWithOptionsPaintsNoWindowOfItsRulesPass)
{
    // Poster pages print on one side only: the rules turn the 2-sided printing given off.
    qelprint::JobOptions options = Options();
    options.poster = 2;
    options.given.poster = true;
    options.duplex = "long";
    options.given.duplex = true;
    Install(options);
    int delivered = 0, painting = 0;
    platform::SetMessageObserver([&](const platform::MessageEvent& event) {
        ++delivered;
        if (event.message == WM_PAINT || event.message == WM_NCPAINT || event.message == WM_ERASEBKGND ||
            event.message == WM_PRINTCLIENT || event.message == WM_DRAWITEM)
            ++painting;
    });
    const std::string output = (std::filesystem::path(sandbox_) / "poster.prn").string();
    qelprint::PrintSummary summary;
    std::string error;
    testing::internal::CaptureStderr();
    const bool printed = qelprint::PrintToFile(EmptyPages(1), options, output, summary, error);
    const std::string told = testing::internal::GetCapturedStderr();
    platform::SetMessageObserver({});
    ASSERT_TRUE(printed) << error;
    EXPECT_GT(delivered, 0);  // the sheet ran
    EXPECT_EQ(painting, 0);
    EXPECT_NE(told.find("the printer's rules changed Print Type (-o nDuplex) from \"2-Sided\" to \"1-Sided\": 2-sided "
                        "printing is turned off: poster pages are printed on one side only."),
              std::string::npos)
        << told;
    const std::string job = testing_support::FileText(output);
    EXPECT_NE(job.find("@PJL SET DUPLEX=OFF\r\n"), std::string::npos);
}

}  // namespace
