// The print command's roads into the private settings take only what the printer takes: "-o"
// refuses a value its field does not take and sets the resolution fields together; accepted
// printing preferences holding such a value (stored before it was checked) print with the field's
// default, and the command says which value it put right.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "auth/auth_settings.h"
#include "command_output.h"
#include "devmode_block.h"
#include "oemdev_checksum.h"
#include "render_fixture.h"
#include "win/advapi32.h"
#include "win/platform_control.h"
#include "win/winspool.h"

namespace {

constexpr char16_t kAcceptedKey[] = u"Software\\QELMAR Print Command\\Sheet Settings";
constexpr char16_t kAcceptedValue[] = u"norvik 8840";

class SettingDomainsCommandTest : public testing_support::SandboxTest {
protected:
    // Runs the print command on the sample document; its exit status and output.
    std::pair<int, std::string> Run(const std::string& options)
    {
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 timeout -s KILL 300 " + std::string(QELMAR_QELPRINT) +
                                    " --sandbox " + sandbox_ + "/command --driver-dir " +
                                    testing_support::DriverDirectory() + " --output " + Output() + " " + options + " " +
                                    QELMAR_SAMPLE_DOCUMENT + " 2>&1";
        return testing_support::CommandOutput(command);
    }
    std::string Output() const { return sandbox_ + "/job.prn"; }
    pclxl::Stream Job() const { return ReadJob(Output()); }
    // The settings the printing preferences accepted, as the sandbox keeps them.
    std::vector<BYTE> Accepted()
    {
        EXPECT_TRUE(platform::SetSandboxRoot(sandbox_ + "/command"));
        std::vector<BYTE> devmode(kDevModeWithExtraSize);
        DWORD size = static_cast<DWORD>(devmode.size()), type = 0;
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kAcceptedKey, 0, KEY_READ, &key), ERROR_SUCCESS);
        EXPECT_EQ(RegQueryValueExW(key, kAcceptedValue, nullptr, &type, devmode.data(), &size), ERROR_SUCCESS);
        RegCloseKey(key);
        return devmode;
    }
    void StoreAccepted(const std::vector<BYTE>& devmode)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kAcceptedKey, 0, KEY_WRITE, &key), ERROR_SUCCESS);
        ASSERT_EQ(
            RegSetValueExW(key, kAcceptedValue, 0, REG_BINARY, devmode.data(), static_cast<DWORD>(devmode.size())),
            ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static size_t Lines(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++count;
        return count;
    }
};

// One row per kind of field: a value the printer does not take in the accepted preferences is put
// back to the field's default for the job, which prints, and the command names the value and what
// it used. Defaults that follow the user's locale paper are those of Letter (the test's user is in
// the U.S.).
TEST_F(SettingDomainsCommandTest, AcceptedPreferencesHoldingAValueThePrinterDoesNotTakePrintWithItsDefault)
{
    const std::filesystem::path script = std::filesystem::path(sandbox_) / "ok.txt";
    std::ofstream(script) << "ok\n";
    const auto [accepted, sheet] = Run("--preferences --script " + script.string() + " --png-dir " + sandbox_ + "/png");
    ASSERT_EQ(accepted, 0) << sheet;
    const std::vector<BYTE> kept = Accepted();
    const std::string fullName(32, 'A'), cutName(31, 'A');
    const struct {
        const char* kind;
        void (*spoil)(OEMDEV&);
        std::vector<std::string> told;  // "KEY=WAS ... KEY=NOW" of each value put right
        const char* headerLine;
    } cases[] = {
        {"nothing to put right", [](OEMDEV&) {}, {}, "@PJL SET RESOLUTION=600"},
        {"range",
         [](OEMDEV& o) { o.nMonoBrightness = 16; },
         {"nMonoBrightness=16|nMonoBrightness=0"},
         "@PJL SET BRIGHTNESS=0"},
        {"switch", [](OEMDEV& o) { o.bTonerSave = 2; }, {"bTonerSave=2|bTonerSave=0"}, "@PJL SET ECONOMODE=OFF"},
        {"list",
         [](OEMDEV& o) { o.nMediaType = 999; },
         {"nMediaType=999|nMediaType=256 (\"Plain\")"},
         "@PJL SET MEDIATYPE=PLAIN"},
        {"list",
         [](OEMDEV& o) { o.nPaperSize = 321; },
         {"nPaperSize=321|nPaperSize=1 (\"Letter (8.5 x 11 in)\")"},
         "@PJL SET PAPER=LETTER"},
        {"list",
         [](OEMDEV& o) { o.nOrientation = 3; },
         {"nOrientation=3|nOrientation=1"},
         "@PJL SET ORIENTATION=PORTRAIT"},
        {"custom size",
         [](OEMDEV& o) { o.sizInUserDefPaperMM.cx = -1; },
         {"sizInUserDefPaperMM.cx=-1|sizInUserDefPaperMM.cx=2159"},
         nullptr},
        // The font name filling its field without an end is cut to what the field holds with it.
        {"text",
         [](OEMDEV& o) { std::fill(std::begin(o.WmkInfo.szFontName), std::end(o.WmkInfo.szFontName), u'A'); },
         {"WmkInfo.szFontName=\"" + fullName + "\"|WmkInfo.szFontName=\"" + cutName + "\""},
         nullptr},
        {"resolution of no item",
         [](OEMDEV& o) { o.nResoH = 601; },
         {"nResoH=601|nResoH=600 (\"600 dpi\")"},
         "@PJL SET RESOLUTION=600"},
        // A stored -1 is a value like any other, not one left out.
        {"resolution of -1",
         [](OEMDEV& o) { o.nResoH = -1; },
         {"nResoH=-1|nResoH=600 (\"600 dpi\")"},
         "@PJL SET RESOLUTION=600"},
        {"resolution of -1",
         [](OEMDEV& o) { o.nResoV = -1; },
         {"nResoV=-1|nResoV=600 (\"600 dpi\")"},
         "@PJL SET RESOLUTION=600"},
        {"resolution of -1",
         [](OEMDEV& o) { o.nResoHV = -1; },
         {"nResoHV=-1|nResoHV=600 (\"600 dpi\")"},
         "@PJL SET RESOLUTION=600"},
        {"short list",
         [](OEMDEV& o) {
             o.bHeadFooter = 1;
             o.bNumbering = 1;
             o.nNumberingColor = 7;
         },
         {"nNumberingColor=7|nNumberingColor=0"},
         "@PJL SET HEADERFOOTERCOLOR=BLACK"},
        // A box number the User Setting dialog would not take, one that fills its field without an end
        // too, goes back to the field's default rather than to a cut text the field does not take.
        {"box number",
         [](OEMDEV& o) { std::fill(std::begin(o.szBoxNumber), std::end(o.szBoxNumber), u'1'); },
         {"szBoxNumber=\"" + std::string(17, '1') + "\"|szBoxNumber=\"\""},
         nullptr},
        {"box number",
         [](OEMDEV& o) { std::copy_n(u"123456", 7, o.szBoxNumber); },
         {"szBoxNumber=\"123456\"|szBoxNumber=\"\""},
         nullptr},
        {"unit",
         [](OEMDEV& o) { o.byUnitInUserDefPaper = 2; },
         {"byUnitInUserDefPaper=2|byUnitInUserDefPaper=1"},
         nullptr},
        {"resolution fields that disagree",
         [](OEMDEV& o) {
             o.nResoH = 1200;
             o.nResoV = 1200;
         },
         {"byResolution=0|byResolution=1 (\"1200 dpi\")", "nResoHV=600|nResoHV=1200 (\"1200 dpi\")"},
         "@PJL SET RESOLUTION=1200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::vector<BYTE> spoiled = kept;
        OEMDEV& oem = reinterpret_cast<DModeBlock*>(spoiled.data())->oem;
        c.spoil(oem);
        Oem_StoreChecksum(oem);
        StoreAccepted(spoiled);
        const auto [status, text] = Run("");
        ASSERT_EQ(status, 0) << text;
        const std::vector<std::string>& told = c.told;
        EXPECT_EQ(Lines(text, "which the printer does not take"), told.size()) << text;
        for (const std::string& pair : told) {
            const size_t bar = pair.find('|');
            const std::string line = "qelprint: the accepted printing preferences hold " + pair.substr(0, bar) +
                                     ", which the printer does not take; " + pair.substr(bar + 1) +
                                     ", the setting's default, is used in its place\n";
            EXPECT_NE(text.find(line), std::string::npos) << line << text;
        }
        if (!c.headerLine) continue;
        const pclxl::Stream job = Job();
        ASSERT_TRUE(job.ok());
        EXPECT_NE(job.pjlHeader.find(std::string(c.headerLine) + "\r\n"), std::string::npos) << job.pjlHeader;
    }
}

// The printer's default settings are held alike where no preferences were accepted: a stored -1
// (the printer's DEVMODE as an application or an import stored it) is a value like any other, put
// back to the setting's default for the job, and the command says so.
TEST_F(SettingDomainsCommandTest, PrintersDefaultSettingsHoldingAValueThePrinterDoesNotTakePrintWithItsDefault)
{
    const auto [installed, first] = Run("");
    ASSERT_EQ(installed, 0) << first;
    ASSERT_TRUE(platform::SetSandboxRoot(sandbox_ + "/command"));
    std::u16string printerName = kAcceptedValue;
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(printerName.data(), &printer, &administer));
    // The DEVMODE the printer was installed with.
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info2(needed);
    ASSERT_TRUE(needed && GetPrinterW(printer, 2, info2.data(), needed, &needed));
    const auto* installedDevMode =
        reinterpret_cast<const BYTE*>(reinterpret_cast<const PRINTER_INFO_2W*>(info2.data())->pDevMode);
    ASSERT_NE(installedDevMode, nullptr);
    const std::vector<BYTE> defaults(installedDevMode, installedDevMode + kDevModeWithExtraSize);
    const struct {
        void (*spoil)(OEMDEV&);
        const char* told;  // "KEY=WAS|KEY=NOW"
    } cases[] = {
        {[](OEMDEV& o) { o.nResoH = -1; }, "nResoH=-1|nResoH=600 (\"600 dpi\")"},
        {[](OEMDEV& o) { o.nResoV = -1; }, "nResoV=-1|nResoV=600 (\"600 dpi\")"},
        {[](OEMDEV& o) { o.nResoHV = -1; }, "nResoHV=-1|nResoHV=600 (\"600 dpi\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        std::vector<BYTE> spoiled = defaults;
        OEMDEV& oem = reinterpret_cast<DModeBlock*>(spoiled.data())->oem;
        c.spoil(oem);
        Oem_StoreChecksum(oem);
        PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(spoiled.data())};
        ASSERT_TRUE(SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();
        const auto [status, text] = Run("");
        ASSERT_EQ(status, 0) << text;
        const std::string pair = c.told;
        const size_t bar = pair.find('|');
        const std::string line = "qelprint: the printer's default settings hold " + pair.substr(0, bar) +
                                 ", which the printer does not take; " + pair.substr(bar + 1) +
                                 ", the setting's default, is used in its place\n";
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
        const pclxl::Stream job = Job();
        ASSERT_TRUE(job.ok());
        EXPECT_NE(job.pjlHeader.find("@PJL SET RESOLUTION=600\r\n"), std::string::npos) << job.pjlHeader;
        const pclxl::Operation& session = job.operations.front();
        EXPECT_EQ(session.Number("UnitsPerMeasure", 0), 600);
        EXPECT_EQ(session.Number("UnitsPerMeasure", 1), 600);
    }
    ClosePrinter(printer);
}

// An output method the user's store holds that the model does not list (stored by hand or by an
// older release) is no job's method: a plain print and one whose options pass the printer's rules
// keep the method of the job's settings, and the command says so.
TEST_F(SettingDomainsCommandTest, AStoredOutputMethodThePrinterDoesNotTakeLeavesTheJobsOwn)
{
    const std::filesystem::path script = std::filesystem::path(sandbox_) / "ok.txt";
    std::ofstream(script) << "ok\n";
    const auto [accepted, sheet] = Run("--preferences --script " + script.string() + " --png-dir " + sandbox_ + "/png");
    ASSERT_EQ(accepted, 0) << sheet;
    ASSERT_TRUE(platform::SetSandboxRoot(sandbox_ + "/command"));
    // The sheet's OK stored the user's output method: it is written over as by hand.
    std::u16string printerName = kAcceptedValue;
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(printerName.data(), &printer, nullptr));
    HKEY handle = nullptr;
    const BOOL opened = Auth_OpenOutputMethodKey(printer, &handle);
    ClosePrinter(printer);
    ASSERT_TRUE(opened);
    const BYTE unlisted = 99;
    ASSERT_EQ(RegSetValueExW(handle, u"OutputMethodValue", 0, REG_BINARY, &unlisted, 1), ERROR_SUCCESS);
    RegCloseKey(handle);
    for (const char* options : {"", "--paper A4"}) {
        SCOPED_TRACE(options);
        const auto [status, text] = Run(options);
        ASSERT_EQ(status, 0) << text;
        EXPECT_NE(text.find("qelprint: the output method stored in the printing preferences' User Setting is 99, "
                            "which the printer does not take; the job prints with nOutputMethod=0 (\"Print\")\n"),
                  std::string::npos)
            << text;
        const pclxl::Stream job = Job();
        ASSERT_TRUE(job.ok());
        EXPECT_NE(job.pjlHeader.find("@PJL SET HOLD=OFF\r\n"), std::string::npos) << job.pjlHeader;
    }
}

// "-o" takes what the field takes: the custom size within the Custom Size dialog's ranges (95 to
// 330 by 139 to 487 mm, in inch thousandths on these models), the resolution id among the model's
// resolutions; the resolution fields given set the others to the one resolution that holds them, so
// that the job's header and its page stream print at the same resolution, and fields that name no
// resolution together are refused.
TEST_F(SettingDomainsCommandTest, OptionsTakeWhatTheFieldTakesAndSetTheResolutionTogether)
{
    const struct {
        const char* options;
        const char* refusal;  // null: printed
        int dpi;              // the job's resolution, header and stream
    } cases[] = {
        {"-o sizInUserDefPaperMM.cx=-100", "setting sizInUserDefPaperMM.cx takes integer 950..3300; '-100' is refused",
         0},
        {"-o sizInUserDefPaperMM.cy=4871", "setting sizInUserDefPaperMM.cy takes integer 1390..4870; '4871' is refused",
         0},
        {"-o sizInUserDefPaperIN.cx=3740",
         "setting sizInUserDefPaperIN.cx takes integer 3741..12992; '3740' is refused", 0},
        {"-o byResolution=7", "setting byResolution takes one of 0 (600 dpi), 1 (1200 dpi); '7' is refused", 0},
        {"-o byResolution=0 -o nResoH=1200",
         "-o byResolution=0 -o nResoH=1200 name no resolution of the printer; its resolutions are byResolution=0 "
         "nResoH=600 nResoV=600 nResoHV=600 (\"600 dpi\"); byResolution=1 nResoH=1200 nResoV=1200 nResoHV=1200 "
         "(\"1200 dpi\")",
         0},
        {"-o byResolution=1", nullptr, 1200},
        {"-o nResoH=1200", nullptr, 1200},
        {"-o nResoH=1200 -o nResoV=1200", nullptr, 1200},
        {"-o nResoV=600", nullptr, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const auto [status, text] = Run(c.options);
        if (c.refusal) {
            EXPECT_NE(status, 0);
            EXPECT_NE(text.find(std::string("qelprint: ") + c.refusal + "\n"), std::string::npos) << text;
            EXPECT_FALSE(std::filesystem::exists(Output()));
            continue;
        }
        ASSERT_EQ(status, 0) << text;
        const pclxl::Stream job = Job();
        ASSERT_TRUE(job.ok());
        EXPECT_NE(job.pjlHeader.find("@PJL SET RESOLUTION=" + std::to_string(c.dpi) + "\r\n"), std::string::npos)
            << job.pjlHeader;
        const pclxl::Operation& session = job.operations.front();
        EXPECT_EQ(session.Number("UnitsPerMeasure", 0), c.dpi);
        EXPECT_EQ(session.Number("UnitsPerMeasure", 1), c.dpi);
    }
}

// Where the header/footer numbering is taken from the Numbering settings, a numbering field of the
// header and footer given with -o that they decide is named on standard error with the setting that
// decides it; one that prints as given is not.
TEST_F(SettingDomainsCommandTest, HeaderFooterNumberingFieldsTheNumberingDecidesAreTold)
{
    const struct {
        const char* options;
        const char* told;  // "" nothing told
        const char* line;  // a line of the job's header
    } cases[] = {
        {"-o bHeadFooter=1 -o bHFE_PrintHeader=1",
         "qelprint: -o bHFE_PrintHeader=1 is not printed: norvik 8840 prints the header/footer page number from "
         "\"Numbering\", which is off (-o bNumbering=1 turns it on)\n",
         "@PJL SET HEADERNUMBER=OFF\r\n"},
        {"-o bHeadFooter=1 -o bNumbering=1 -o nHFE_TextColor=3",
         "qelprint: -o nHFE_TextColor=3 is not printed: on norvik 8840 the page number's colour is decided by "
         "\"Numbering\" (its Numbering Setting): -o nNumberingColor=0\n",
         "@PJL SET HEADERFOOTERCOLOR=BLACK\r\n"},
        {"-o bHeadFooter=1 -o bNumbering=1 -o nHFE_PagetoPrint=1",
         "qelprint: -o nHFE_PagetoPrint=1 is not printed: on norvik 8840 the pages numbered is decided by "
         "\"Numbering\" (its Numbering Setting): -o nNumberingMode=0\n",
         "@PJL SET HEADERFOOTERPAGES=ALL\r\n"},
        {"-o bHeadFooter=1 -o bNumbering=1 -o bHFE_PrintHeader=0", "", "@PJL SET HEADERNUMBER=OFF\r\n"},
        {"-o bHeadFooter=1 -o bNumbering=1 -o nNumberingColor=1", "", "@PJL SET HEADERFOOTERCOLOR=RED\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const auto [status, text] = Run(c.options);
        ASSERT_EQ(status, 0) << text;
        if (*c.told) EXPECT_NE(text.find(c.told), std::string::npos) << text;
        else EXPECT_EQ(text.find("is not printed"), std::string::npos) << text;
        EXPECT_NE(Job().pjlHeader.find(c.line), std::string::npos) << Job().pjlHeader;
    }
}

// The settings list is text of one encoding, UTF-8, also where a field holds the system's code page:
// the font substitution's faces read as the sheets read them.
TEST_F(SettingDomainsCommandTest, TheSettingsListIsUtf8)
{
    const auto [status, text] = Run("--list-settings");
    ASSERT_EQ(status, 0) << text;
    EXPECT_NE(text.find("\"Courier New\"\n"), std::string::npos) << text;
    size_t line = 1;
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const size_t length = byte < 0x80         ? 1
                              : (byte >> 5) == 6  ? 2
                              : (byte >> 4) == 14 ? 3
                              : (byte >> 3) == 30 ? 4
                                                  : 0;
        bool whole = length != 0 && i + length <= text.size();
        for (size_t k = 1; whole && k < length; ++k) whole = (static_cast<unsigned char>(text[i + k]) >> 6) == 2;
        ASSERT_TRUE(whole) << "line " << line << ": "
                           << text.substr(text.rfind('\n', i) + 1, text.find('\n', i) - text.rfind('\n', i) - 1);
        if (byte == '\n') ++line;
        i += length;
    }
}

// A custom size given in one unit makes that unit the job's, as the Custom Size dialog stores the
// unit it shows: a size in millimetres goes out in millimetres (95 x 139 mm, the dialog's least),
// one in inches in inches, whatever unit the preferences held (the test's user measures in
// inches). A unit field that names the other unit, or sizes in both units without the unit field,
// are refused naming the unit field, and nothing prints.
TEST_F(SettingDomainsCommandTest, ACustomSizeGivenInOneUnitGoesOutInThatUnit)
{
    const struct {
        const char* options;
        const char* refusal;  // null: printed
        const char* customPaper;
    } cases[] = {
        {"-o sizInUserDefPaperMM.cx=950 -o sizInUserDefPaperMM.cy=1390", nullptr, "950,1390,M"},
        {"-o sizInUserDefPaperMM.cx=3300 -o sizInUserDefPaperMM.cy=4870", nullptr, "3300,4870,M"},
        {"-o sizInUserDefPaperIN.cx=4000 -o sizInUserDefPaperIN.cy=6000", nullptr, "4000,6000,I"},
        {"-o byUnitInUserDefPaper=0 -o sizInUserDefPaperMM.cx=950 -o sizInUserDefPaperIN.cx=4000", nullptr,
         "950,2794,M"},
        {"-o byUnitInUserDefPaper=1 -o sizInUserDefPaperMM.cx=950",
         "-o byUnitInUserDefPaper=1 names inches, but -o sizInUserDefPaperMM.cx=950 gives the custom size in "
         "millimetres",
         nullptr},
        {"-o sizInUserDefPaperMM.cx=950 -o sizInUserDefPaperIN.cx=4000",
         "-o sizInUserDefPaperMM.cx=950 -o sizInUserDefPaperIN.cx=4000 give the custom size in millimetres and in "
         "inches; give byUnitInUserDefPaper=0 (millimetres) or byUnitInUserDefPaper=1 (inches) to say which the job "
         "uses",
         nullptr},
        {"-o byUnitInUserDefPaper=2", "setting byUnitInUserDefPaper takes unsigned 0..1; '2' is refused", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        std::filesystem::remove(Output());
        const auto [status, text] = Run(std::string("-o nPaperSize=256 ") + c.options);
        if (c.refusal) {
            EXPECT_EQ(status, 2) << text;
            EXPECT_NE(text.find(std::string("qelprint: ") + c.refusal + "\n"), std::string::npos) << text;
            EXPECT_FALSE(std::filesystem::exists(Output()));
            continue;
        }
        ASSERT_EQ(status, 0) << text;
        const pclxl::Stream job = Job();
        ASSERT_TRUE(job.ok());
        EXPECT_NE(job.pjlHeader.find(std::string("@PJL SET CUSTOMPAPER0=") + c.customPaper + "\r\n"), std::string::npos)
            << job.pjlHeader;
    }
}

}  // namespace
