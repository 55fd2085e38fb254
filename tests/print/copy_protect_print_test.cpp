// The copy-protection editor played by the print command's sheet script on a printer whose model
// data chooses the editor: what its pages accept reaches the job header of the next print, what
// its Cancel drops does not.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "compiler.h"
#include "devmode_block.h"
#include "print_sheets.h"
#include "render_fixture.h"
#include "shipped_data.h"
#include "win/wstr.h"

namespace {

namespace fs = std::filesystem;

class CopyProtectPrintTest : public RenderTest {
protected:
    // The built driver with model data whose copy-protection switch opens the editor.
    std::string EditorDriverDirectory()
    {
        const fs::path directory = fs::path(sandbox_) / "editor-driver";
        fs::create_directories(directory);
        fs::copy(testing_support::DriverDirectory(), directory,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        const std::vector<uint8_t> data =
            xpdc::CompileText("QELMAR_D.xpds", testing_support::ShippedDescriptionWithSwitch(
                                                   QELMAR_XPD_SOURCE_DIR, "CopyProtect_DlgType", "TYPE1"))
                .bytes;
        std::ofstream(directory / "QELMAR_D.XPD", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        return directory.string();
    }
    // One page printed with `devmode`; the job's bytes.
    std::string PrintOnePage(const std::vector<BYTE>& devmode)
    {
        const std::u16string printer = qelprint::PrinterName(*qelprint::FindModel("8840"));
        HDC dc = CreateDCW(nullptr, printer.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
        EXPECT_NE(dc, nullptr) << GetLastError();
        if (!dc) return {};
        DOCINFOW info{sizeof(DOCINFOW), u"copy protection", nullptr, nullptr, 0};
        const int jobId = StartDocW(dc, &info);
        EXPECT_GT(jobId, 0);
        EXPECT_GT(StartPage(dc), 0);
        EXPECT_GT(EndPage(dc), 0);
        EXPECT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
        std::ifstream in(platform::JobOutputFile(static_cast<DWORD>(jobId)), std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// On the Stamp/Composition page: copy protection on (the first time; the sheet keeps it), its
// button opens the editor, the first fixed string ("Invalid Copy", id 1) is chosen, the arrow key
// on the focused tab control turns to the composite-method page, the pattern string is chosen,
// then the editor's Cancel (or OK) and the sheet's OK. The job carries what the editor left: the
// string's pattern number is 4 after OK and stays 1 (the shipped default "Confidential") after
// Cancel.
TEST_F(CopyProtectPrintTest, TheEditorsChoicesArePrinted)
{
    const qelprint::JobOptions options = Options();
    std::string error;
    ASSERT_TRUE(qelprint::EnsurePrinter(options, EditorDriverDirectory(), error)) << error;
    const struct {
        const char* name;
        const char* switchOn;
        const char* editorEnd;
        const char* method;
        const char* stamp;
        int fixedString;
    } cases[] = {
        {"editor cancelled", "click 1164\n", "cancel", "@PJL SET COPYPROTECTMETHOD=PATTERN\r\n",
         "@PJL SET COPYPROTECTSTAMP=1,0,0,0,0,0,0,0\r\n", 5},
        {"editor accepted", "", "ok", "@PJL SET COPYPROTECTMETHOD=STAMP\r\n",
         "@PJL SET COPYPROTECTSTAMP=4,0,0,0,0,0,0,0\r\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (fs::path(sandbox_) / "script.txt").string();
        std::ofstream(path) << "page 6\n"
                            << c.switchOn << "click 1166\nselect 2129 0\nkey right\nclick 2148\n"
                            << c.editorEnd << "\nok\n";
        qelprint::SheetRun run;
        ASSERT_TRUE(qelprint::ReadSheetScript(path, run.script, error)) << error;
        qelprint::SheetOutcome outcome;
        ASSERT_TRUE(qelprint::RunSheet(options, run, outcome, error)) << error;
        ASSERT_TRUE(outcome.accepted);
        std::vector<BYTE> accepted;
        ASSERT_TRUE(qelprint::LoadSheetSettings(options, accepted));
        const OEMDEV& oem = reinterpret_cast<const DModeBlock*>(accepted.data())->oem;
        EXPECT_EQ(oem.bCopyProtect, 1);
        EXPECT_EQ(oem.nFixedStamp, c.fixedString);

        const std::string job = PrintOnePage(accepted);
        for (const std::string& line :
             {std::string("@PJL SET COPYPROTECT=ON\r\n"), std::string(c.method),
              std::string("@PJL SET COPYPROTECTITEMS=FIXED,OFF,OFF,OFF,OFF,OFF,OFF,OFF\r\n"), std::string(c.stamp)})
            EXPECT_NE(job.find(line), std::string::npos) << line;
    }
}

}  // namespace
