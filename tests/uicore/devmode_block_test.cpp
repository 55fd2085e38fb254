// The DEVMODE work block: which blocks validate, the device record stored as four printer-data
// chunks and read back, the reset of the whole block when the stored settings are incomplete,
// the public header rule, the announcement of a stored device record and the mending of a stored
// DEVMODE that fails validation when the settings are stored.
#include <cstring>
#include <memory>

#include "oemdev_checksum.h"
#include "uicore_fixture.h"
#include "win/advapi32.h"
#include "win/platform_control.h"

namespace {

using uicore_test::BlockOf;
using uicore_test::UicoreInProcessTest;

// In the order of the record's bytes: the first test to use these joins the chunks by index, and
// later ones drop the third as [2] and shorten the last as [3].
constexpr const char16_t* kChunkNames[] = {u"Private DevMode01", u"Private DevMode02", u"Private DevMode03",
                                           u"Private DevMode04"};

std::unique_ptr<DModeBlock> NewBlock()
{
    auto block = std::make_unique<DModeBlock>();
    // Clears every byte, padding included, so what a block holds after a call under test was put
    // there by that call.
    std::memset(block.get(), 0, sizeof(DModeBlock));
    return block;
}

TEST_F(UicoreInProcessTest, ValidationRefusesABlockWithAnyOneFieldBroken)
{
    const std::vector<BYTE> valid = DriverDefault();
    // A DEVMODE from the driver is only the front of the block: the device record and 8 further
    // bytes are not in it, so they stay zero when it is copied in below.
    ASSERT_EQ(valid.size(), sizeof(DModeBlock) - sizeof(DevDMode) - 8);
    // The public header fields and the stamp lie outside the record that Oem_StoreChecksum is
    // given, so those rows need no new checksum.
    struct Case {
        const char* field;
        void (*spoil)(DModeBlock&);
    } cases[] = {
        {"dmSpecVersion", [](DModeBlock& b) { b.devmode.dmSpecVersion = 0x400; }},
        {"dmDriverVersion", [](DModeBlock& b) { b.devmode.dmDriverVersion = 0x101; }},
        {"dmSize", [](DModeBlock& b) { b.devmode.dmSize = 156; }},
        {"dmDriverExtra", [](DModeBlock& b) { b.devmode.dmDriverExtra = 8992; }},
        {"stamp", [](DModeBlock& b) { b.stamp = 0x28116118; }},
        {"record size",
         [](DModeBlock& b) {
             b.oem.dwRecordSize = 8980;
             // With the checksum made right again only the size is wrong; otherwise the checksum
             // alone could refuse the block and the size rule would go untested. The next two rows
             // do the same.
             Oem_StoreChecksum(b.oem);
         }},
        {"model code",
         [](DModeBlock& b) {
             std::memcpy(b.oem.szModelCode, "NV8841", 7);
             Oem_StoreChecksum(b.oem);
         }},
        {"page description",
         [](DModeBlock& b) {
             std::memcpy(b.oem.szPdlName, "PCL5E", 6);
             Oem_StoreChecksum(b.oem);
         }},
        {"checksum off by one", [](DModeBlock& b) { b.oem.dwChecksum += 1; }},
    };
    auto block = NewBlock();
    std::memcpy(block.get(), valid.data(), valid.size());
    // The untouched block must pass first, so that each refusal below is due to the one field
    // spoiled.
    ASSERT_TRUE(Udc_ValidateDModeBlock(block.get()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Undoes the previous row's damage, so that the faults do not add up.
        std::memcpy(block.get(), valid.data(), valid.size());
        c.spoil(*block);
        EXPECT_FALSE(Udc_ValidateDModeBlock(block.get()));
    }
}

TEST_F(UicoreInProcessTest, DeviceRecordTravelsInFourChunksAndComesBackWithAValidDevMode)
{
    // The read needs a valid stored DEVMODE: without one it resets the whole block, and the device
    // record would not come back.
    std::vector<BYTE> stored = DriverDefault();
    BlockOf(stored).devmode.dmCopies = 7;
    StorePrinterDevMode(stored);

    auto written = NewBlock();
    auto* device = reinterpret_cast<BYTE*>(&written->devDMode);
    // Byte i is (7i + 3) modulo 256: 3, 10, 17, up to 255 at i = 36 and then 6. The pattern
    // repeats only after 256 bytes, so a few bytes lost or doubled show up.
    for (size_t i = 0; i < sizeof(DevDMode); ++i) device[i] = static_cast<BYTE>(i * 7 + 3);
    HANDLE printer = Open();
    ASSERT_TRUE(Udc_WritePrivateDevMode(written.get(), printer));

    // 3 * 1024 + 760 = 3832 bytes, the whole device record; only the last chunk is shorter.
    const size_t chunkSizes[] = {1024, 1024, 1024, 760};
    std::vector<BYTE> joined;
    for (size_t i = 0; i < 4; ++i) {
        std::vector<BYTE> chunk = PrinterData(kChunkNames[i]);
        EXPECT_EQ(chunk.size(), chunkSizes[i]) << i;
        joined.insert(joined.end(), chunk.begin(), chunk.end());
    }
    // Must stop the test on a mismatch, since the comparison below reads sizeof(DevDMode) bytes
    // from the joined chunks.
    ASSERT_EQ(joined.size(), sizeof(DevDMode));
    EXPECT_EQ(std::memcmp(joined.data(), device, sizeof(DevDMode)), 0);

    auto read = NewBlock();
    // A read that ended in a reset answers 1 too, as the next test shows, so the copies and the
    // device bytes are what prove that the stored data came back.
    EXPECT_EQ(Udc_ReadPrinterDModeBlock(read.get(), printer, printerName_.c_str()), 1);
    EXPECT_EQ(read->devmode.dmCopies, 7);
    EXPECT_EQ(std::memcmp(&read->devDMode, device, sizeof(DevDMode)), 0);
}

TEST_F(UicoreInProcessTest, MissingOrShortDeviceChunkResetsTheWholeBlock)
{
    std::vector<BYTE> stored = DriverDefault();
    BlockOf(stored).devmode.dmCopies = 7;
    StorePrinterDevMode(stored);
    HANDLE printer = Open();

    // What a reset gives for this printer, the yardstick for both cases below.
    auto defaults = NewBlock();
    ASSERT_TRUE(_UdcResetSelfDMode(defaults.get(), printer, printerName_.c_str()));

    struct Case {
        const char* name;
        void (*spoil)(HANDLE printer);
    } cases[] = {
        {"third chunk missing", [](HANDLE p) { DeletePrinterDataW(p, const_cast<LPWSTR>(kChunkNames[2])); }},
        {"last chunk short",
         [](HANDLE p) {
             // 700 bytes where the chunk has 760: the value exists but cannot complete the record.
             BYTE bytes[700] = {};
             SetPrinterDataW(p, const_cast<LPWSTR>(kChunkNames[3]), REG_BINARY, bytes, sizeof bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto written = NewBlock();
        std::memset(&written->devDMode, 0x5A, sizeof(DevDMode));
        // Writes all four chunks anew each round, which also brings back the one the previous case
        // deleted. The 0x5A fill would show in the block read if the intact chunks were kept.
        ASSERT_TRUE(Udc_WritePrivateDevMode(written.get(), printer));
        c.spoil(printer);

        auto read = NewBlock();
        EXPECT_EQ(Udc_ReadPrinterDModeBlock(read.get(), printer, printerName_.c_str()), 1);
        EXPECT_EQ(read->devmode.dmCopies, defaults->devmode.dmCopies);  // the stored public settings are gone too
        // Keeps the check above meaningful: if the defaults had 7 copies too, a reset could not be
        // told from the stored settings.
        EXPECT_NE(read->devmode.dmCopies, 7);
        EXPECT_EQ(std::memcmp(&read->devDMode, &defaults->devDMode, sizeof(DevDMode)), 0);
        EXPECT_TRUE(Udc_ValidateDModeBlock(read.get()));
    }
}

TEST_F(UicoreInProcessTest, ResetWritesTheHeaderAndSingleCopyModelsGetTheCollateField)
{
    HANDLE printer = Open();
    auto block = NewBlock();
    ASSERT_TRUE(_UdcResetSelfDMode(block.get(), printer, printerName_.c_str()));
    EXPECT_EQ(block->devmode.dmSpecVersion, 0x401);
    EXPECT_EQ(block->devmode.dmDriverVersion, 0x0100);
    EXPECT_EQ(block->devmode.dmSize, 220);
    EXPECT_EQ(block->devmode.dmDriverExtra, 8996);
    // Seven bytes take in the terminating zero, so a longer code with the same beginning would not
    // match.
    EXPECT_EQ(std::memcmp(block->oem.szModelCode, "NV8840", 7), 0);

    const SHORT copiesMax = g_modelRecord->CopiesMax;
    // The model record is shared by the whole process, so the limit is changed only around the one
    // call and put back before the checks.
    g_modelRecord->CopiesMax = 1;
    // Starts with DM_COLLATE absent and collation on, so both the added field bit and the cleared
    // value must come from the normalizing call.
    block->devmode.dmFields = DM_COPIES;
    block->devmode.dmCollate = 1;
    Udc_NormalizeDModeBlock(block.get(), printer, printerName_.c_str());
    g_modelRecord->CopiesMax = copiesMax;
    EXPECT_EQ(block->devmode.dmFields, DM_COPIES | DM_COLLATE);
    EXPECT_EQ(block->devmode.dmCollate, 0);
}

TEST_F(UicoreInProcessTest, StoringTheDeviceRecordAnnouncesTheChange)
{
    HANDLE printer = Open();
    // Discards announcements recorded earlier, so that the single one counted below belongs to
    // this build.
    platform::TakeBroadcastMessages();
    ASSERT_TRUE(Udc_BuildDModeBlock(nullptr, nullptr, printer, printerName_.c_str(), DMB_STOREDEV));
    for (const char16_t* name : kChunkNames) EXPECT_FALSE(PrinterData(name).empty());
    std::vector<platform::BroadcastMessage> sent = platform::TakeBroadcastMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message, 0x001Bu);  // WM_DEVMODECHANGE
    EXPECT_EQ(sent[0].text, printerName_);
    EXPECT_EQ(sent[0].timeout, 5000u);
}

// Storing the printer's settings mends a stored DEVMODE that fails validation: without that, every
// later read would reset the whole block again, the device record just stored included. A valid
// stored DEVMODE is kept as it is (only a missing device chunk is written again).
TEST_F(UicoreInProcessTest, StoringTheSettingsReplacesAStoredDevModeThatFailsValidation)
{
    HANDLE printer = Open();
    // Serves twice: as the complete device record each round starts from, and as the values
    // expected after a stored DEVMODE was replaced.
    auto defaults = NewBlock();
    ASSERT_TRUE(_UdcResetSelfDMode(defaults.get(), printer, printerName_.c_str()));
    struct Case {
        const char* name;
        void (*spoil)(DModeBlock& stored);  // null: the stored DEVMODE stays valid
        bool dropThirdChunk;
        SHORT copiesAfter;  // 0: the defaults' copies
    } cases[] = {
        {"checksum off by one", [](DModeBlock& b) { b.oem.dwChecksum += 1; }, false, 0},
        {"another driver version", [](DModeBlock& b) { b.devmode.dmDriverVersion = 0x0200; }, false, 0},
        {"foreign private size", [](DModeBlock& b) { b.devmode.dmDriverExtra = 8992; }, false, 0},
        {"valid, third device chunk missing", nullptr, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Udc_WritePrivateDevMode(defaults.get(), printer));
        std::vector<BYTE> stored = DriverDefault();
        // Seven copies survive only if the stored DEVMODE is kept. The field is outside the
        // checksummed record, so the change alone does not make the block invalid.
        BlockOf(stored).devmode.dmCopies = 7;
        if (c.spoil) c.spoil(BlockOf(stored));
        StorePrinterDevMode(stored);
        if (c.dropThirdChunk) DeletePrinterDataW(printer, const_cast<LPWSTR>(kChunkNames[2]));

        ASSERT_TRUE(Udc_BuildDModeBlock(nullptr, nullptr, printer, printerName_.c_str(), DMB_STOREDEV));

        // A device record stored now must survive the next read.
        auto marked = NewBlock();
        // Had the store left an invalid DEVMODE behind, this read would reset the block and return
        // the defaults' device record instead of the 0x5A bytes.
        std::memset(&marked->devDMode, 0x5A, sizeof(DevDMode));
        ASSERT_TRUE(Udc_WritePrivateDevMode(marked.get(), printer));
        auto read = NewBlock();
        EXPECT_EQ(Udc_ReadPrinterDModeBlock(read.get(), printer, printerName_.c_str()), 1);
        EXPECT_EQ(std::memcmp(&read->devDMode, &marked->devDMode, sizeof(DevDMode)), 0);
        // The three spoiled rows carry 0 and so expect the defaults' copies; the valid row expects
        // its own 7, although its third chunk was missing.
        EXPECT_EQ(read->devmode.dmCopies, c.copiesAfter ? c.copiesAfter : defaults->devmode.dmCopies);
        EXPECT_TRUE(Udc_ValidateDModeBlock(read.get()));
    }
}

}  // namespace
