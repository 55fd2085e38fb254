// The DEVMODE a PDEV is enabled with: a valid block of this driver gives its private settings; an
// invalid one (damaged checksum, another model code, another driver's or a bare public DEVMODE)
// gives only its public fields over the printer's own settings. A printer whose stored settings
// fail the check is not used as it stands: its block is rebuilt (here from the built-in defaults,
// as QELMAR_C offers no reset), and the job prints.
#include <cstring>

#include "oemdev_checksum.h"
#include "render_fixture.h"

namespace {

DModeBlock& BlockOf(std::vector<BYTE>& devmode) { return *reinterpret_cast<DModeBlock*>(devmode.data()); }

class RenderDevModeTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Install(Options());  // the printer's own settings: A4, 1 copy, colour
    }

    // The application's DEVMODE: private copies 5 and output method 2 (kept); public copies 3
    // and A3.
    static std::vector<BYTE> ApplicationDevMode()
    {
        qelprint::JobOptions options = Options();
        options.paper = "A3";
        options.copies = 3;
        std::vector<BYTE> devmode = DevMode(options);
        OEMDEV& oem = BlockOf(devmode).oem;
        oem.nCopies = 5;
        oem.nOutputMethod = 2;
        Oem_StoreChecksum(oem);
        return devmode;
    }

    const OEMDEV& EnabledWith(platform::engine::DriverSession& session, std::vector<BYTE>* devmode)
    {
        EXPECT_TRUE(Open(session, devmode)) << session.Error();
        return Pdev(session)->block.oem;
    }
};

TEST_F(RenderDevModeTest, ValidBlockGivesItsPrivateSettingsAndPublicFields)
{
    std::vector<BYTE> devmode = ApplicationDevMode();
    platform::engine::DriverSession session;
    const OEMDEV& oem = EnabledWith(session, &devmode);
    EXPECT_EQ(oem.nOutputMethod, 2);  // private, taken
    EXPECT_EQ(oem.nCopies, 3);         // the public field merged over it
    EXPECT_EQ(oem.nPaperSize, 8);      // A3
    EXPECT_EQ(oem.sizPaper.cy, 4200);
    EXPECT_EQ(Oem_CheckRecord(oem), OemRecordFault::None);
}

TEST_F(RenderDevModeTest, InvalidOrForeignBlockGivesOnlyItsPublicFields)
{
    struct Case {
        const char* name;
        void (*spoil)(std::vector<BYTE>&);
    } cases[] = {
        {"damaged checksum", [](std::vector<BYTE>& d) { BlockOf(d).oem.dwChecksum ^= 1; }},
        {"another model code",
         [](std::vector<BYTE>& d) {
             std::memcpy(BlockOf(d).oem.szModelCode, "NV0000", 7);
             Oem_StoreChecksum(BlockOf(d).oem);
         }},
        {"no stamp", [](std::vector<BYTE>& d) { BlockOf(d).stamp = 0; }},
        {"public part only",
         [](std::vector<BYTE>& d) {
             BlockOf(d).devmode.dmDriverExtra = 0;
             d.resize(kDevModePublicSize);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> devmode = ApplicationDevMode();
        c.spoil(devmode);
        platform::engine::DriverSession session;
        const OEMDEV& oem = EnabledWith(session, &devmode);
        EXPECT_EQ(oem.nOutputMethod, 0);  // the printer's own setting
        EXPECT_EQ(oem.nCopies, 3);
        EXPECT_EQ(oem.nPaperSize, 8);
        EXPECT_EQ(Oem_CheckRecord(oem), OemRecordFault::None);
        session.Close();
    }
}

TEST_F(RenderDevModeTest, PrinterSettingsThatFailTheCheckAreRebuilt)
{
    struct Case {
        const char* name;
        void (*spoil)(HANDLE printer);
    } cases[] = {
        {"third printer-wide value missing",
         [](HANDLE printer) {
             std::u16string name = u"Private DevMode03";
             EXPECT_EQ(DeletePrinterDataW(printer, name.data()), ERROR_SUCCESS);
         }},
        {"stored DEVMODE of another driver",
         [](HANDLE printer) {
             DEVMODEW foreign{};
             foreign.dmSpecVersion = kDevModeSpecVersion;
             foreign.dmSize = sizeof foreign;
             PRINTER_INFO_9W nine{&foreign};
             EXPECT_TRUE(SetPrinterW(printer, 9, reinterpret_cast<BYTE*>(&nine), 0)) << GetLastError();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil(printer_);
        platform::engine::DriverSession session;
        const OEMDEV& oem = EnabledWith(session, nullptr);
        const DModeBlock& block = Pdev(session)->block;
        EXPECT_EQ(Oem_CheckRecord(oem), OemRecordFault::None);
        EXPECT_EQ(block.stamp, kDevModeBlockStamp);
        EXPECT_EQ(block.devmode.dmDriverExtra, kDevModeDriverExtra);
        ASSERT_TRUE(session.StartDoc(u"rebuilt", jobId_));
        EXPECT_TRUE(session.PrintPage(EmptyPages(1).pages[0], 1)) << session.Error();
        EXPECT_TRUE(session.EndDoc());
        session.Close();
    }
}

}  // namespace
