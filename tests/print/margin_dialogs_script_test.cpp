// The margin and shift detail dialogs played on the real printing preferences as a person would:
// each opened from its button, a value typed, the dialog's and the sheet's OK pressed; a job printed
// with the settings accepted then carries them, in its PJL header or in where its pages are placed.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "devmode_block.h"
#include "oemdev_checksum.h"
#include "print_sheets.h"
#include "render_fixture.h"
#include "sheet_script_fixture.h"
#include "win/wstr.h"

namespace {

using qelprint::SheetOutcome;

class MarginScriptTest : public sheet_test::SheetScriptTest {
protected:
    // Plays `script` on the model's printing preferences (or its printer properties), which must end
    // accepted; the settings accepted, if any.
    bool Play(const std::string& script, std::vector<BYTE>& accepted, bool printerProperties = false)
    {
        SheetOutcome outcome;
        const bool played = SheetScriptTest::Play(script, outcome, accepted, printerProperties, model_);
        EXPECT_TRUE(outcome.accepted);
        return played;
    }
    static OEMDEV& Oem(std::vector<BYTE>& devmode) { return reinterpret_cast<DModeBlock*>(devmode.data())->oem; }

    // One empty page printed through a printer DC with `devmode`; the job's bytes.
    std::string PrintPage(const std::vector<BYTE>& devmode)
    {
        const std::u16string printer = qelprint::PrinterName(*qelprint::FindModel(model_));
        HDC dc = CreateDCW(nullptr, printer.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
        EXPECT_NE(dc, nullptr) << GetLastError();
        if (!dc) return {};
        DOCINFOW info{sizeof(DOCINFOW), u"margins", nullptr, nullptr, 0};
        const int jobId = StartDocW(dc, &info);
        EXPECT_GT(jobId, 0);
        EXPECT_GT(StartPage(dc), 0);
        EXPECT_GT(EndPage(dc), 0);
        EXPECT_GT(EndDoc(dc), 0);
        EXPECT_TRUE(DeleteDC(dc));
        std::ifstream in(platform::JobOutputFile(static_cast<DWORD>(jobId)), std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string model_ = "8840";  // the model whose sheets are played and whose printer prints
    static std::vector<double> PageOrigins(const std::string& job)
    {
        const pclxl::Stream stream = pclxl::Decode(pclxl::Bytes(job.begin(), job.end()));
        EXPECT_TRUE(stream.ok());
        std::vector<double> x;
        for (const pclxl::Operation& op : stream.operations)
            if (op.Name() == "SetPageOrigin") x.push_back(op.Number("PageOrigin", 0));
        return x;
    }
};

// Layout page (3): binding margin on (1288), its button (1052), millimetres (1240), "10" typed in
// front of the "0" shown. The margin is stored in both units, and the page of the job moves by
// 10 mm, (600 x 100 + 253) / 254 = 237 dots at 600 dpi, against the same settings without it.
TEST_F(MarginScriptTest, ATypedBindingMarginMovesThePrintedPage)
{
    std::vector<BYTE> accepted;
    ASSERT_TRUE(Play("page 3\nclick 1288\nclick 1052\nclick 1240\nclick 1362\nkey home\ntype 1\nok\nok\n", accepted));
    ASSERT_FALSE(accepted.empty());
    EXPECT_EQ(Oem(accepted).bBinding, 1);
    EXPECT_EQ(Oem(accepted).byBindingUnit, 0);
    EXPECT_EQ(Oem(accepted).nBindingUp, 10);
    EXPECT_EQ(Oem(accepted).nBindingUp_Inch, 39);
    std::vector<BYTE> without = accepted;
    Oem(without).bBinding = 0;
    Oem_StoreChecksum(Oem(without));
    const std::vector<double> moved = PageOrigins(PrintPage(accepted)), still = PageOrigins(PrintPage(without));
    ASSERT_EQ(moved.size(), 1u);
    ASSERT_EQ(still.size(), 1u);
    EXPECT_EQ(moved[0] - still[0], 237);
}

// The image shift (Layout page), offset (Basics page, 2) and perfect binding (Finishing page, 4,
// on an 8840P, which has the perfect binder) dialogs: what each script sets reaches the job's
// header.
TEST_F(MarginScriptTest, DetailDialogSettingsReachTheJobHeader)
{
    model_ = "8840P";
    const struct {
        const char* name;
        const char* script;
        std::vector<const char*> lines;
    } cases[] = {
        {"image shift of 10.0 mm to the right",
         "page 3\nclick 1291\nclick 1212\nclick 1240\nclick 1247\nclick 1258\nkey home\ntype 1\nok\nok\n",
         {"@PJL SET IMAGESHIFT=ON\r\n", "@PJL SET IMAGESHIFTFRONT=100,0,0,0\r\n"}},
        {"offset every 11 sheets",
         "page 2\nclick 1018\nclick 3051\nclick 3173\nkey home\ntype 1\nok\nok\n",
         {"@PJL SET JOBOFFSET=ON\r\n", "@PJL SET OFFSETSHEETS=11\r\n"}},
        {"a cover printed on both sides from tray 1",
         "page 4\nclick 2304\nclick 2305\nselect 2311 3\nselect 2313 0\nclick 2314\nok\nok\n",
         {"@PJL SET PERFECTBIND=ON\r\n", "@PJL SET PBCOVER=3IN1\r\n", "@PJL SET PBCOVERTRAY=TRAY1,",
          "@PJL SET PBCOVERDUPLEX=ON\r\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> accepted;
        ASSERT_TRUE(Play(c.script, accepted));
        ASSERT_FALSE(accepted.empty());
        const std::string job = PrintPage(accepted);
        for (const char* line : c.lines) EXPECT_NE(job.find(line), std::string::npos) << line;
    }
}

}  // namespace
