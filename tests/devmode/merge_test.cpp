// Reset, update and merge: the rules by which an application's public DEVMODE fields enter the
// private record, and the reset values of both records.
#include <cstring>
#include <vector>

#include "devmode_fixture.h"
#include "win/advapi32.h"
#include "win/errors.h"

namespace {

using devmode_test::DevmodeTest;

TEST_F(DevmodeTest, ResetFillsThePublicPartFromTheRecord)
{
    auto block = FreshBlock();
    const DEVMODEW& dm = block->devmode;
    EXPECT_EQ(Oem_CheckRecord(block->oem), OemRecordFault::None);
    EXPECT_EQ(+dm.dmPaperSize, 9);
    EXPECT_EQ(+dm.dmPaperWidth, 2100);
    EXPECT_EQ(+dm.dmPaperLength, 2970);
    EXPECT_EQ(+dm.dmCopies, 1);
    EXPECT_EQ(+dm.dmPrintQuality, 600);
    EXPECT_EQ(+dm.dmYResolution, 600);
    // The built-in record prints grayscale, which the public colour tells.
    EXPECT_EQ(+dm.dmColor, DMCOLOR_MONOCHROME);
    EXPECT_EQ(+dm.dmDuplex, 1);
    EXPECT_NE(dm.dmFields & DM_COLLATE, 0u);
    EXPECT_EQ(std::u16string(dm.dmFormName), u"A4 (210 x 297 mm)");
}

TEST_F(DevmodeTest, ResetDevDModeWritesHalftoneAndDefaultDevOptionOnly)
{
    DevDMode devDMode;
    // The 0xCC fill exposes any byte the reset leaves alone: the loop at the end wants 0 from
    // offset 3688 to the end, so a skipped byte would still read 0xCC there.
    std::memset(&devDMode, 0xCC, sizeof(devDMode));
    EXPECT_EQ(Dm_ResetDevDMode(&devDMode), 1);
    EXPECT_EQ(+devDMode.halftone.HTFlags, 2u);
    EXPECT_EQ(+devDMode.halftone.HTPatternSize, 7u);
    EXPECT_EQ(+devDMode.halftone.ColorInfo.Cyan.Y, 65534);
    EXPECT_EQ(+devDMode.halftone.ColorInfo.AlignmentWhite.x, 3324);
    EXPECT_EQ(+devDMode.halftone.ColorInfo.MagentaInYellowDye, 248);
    EXPECT_EQ(std::memcmp(&devDMode.devOption, Mdl_DefaultDevOption(), sizeof(DevOption)), 0);
    for (size_t i = 3688; i < sizeof(DevDMode); ++i) ASSERT_EQ(reinterpret_cast<BYTE*>(&devDMode)[i], 0) << i;
}

// One merge case: fields of the incoming DEVMODE, and what the record holds afterwards.
struct MergeCase {
    const char* name;
    DWORD fields;
    SHORT paperSize, paperWidth, paperLength, copies, orientation, source;
    DWORD mediaType;
    SHORT expectPaper, expectWidth, expectLength, expectCopies;
    BYTE expectOrientation;
};

TEST_F(DevmodeTest, MergeTakesOnlyWhatTheModelOffers)
{
    // Paper sizes are in tenths of a millimetre. 2102 x 2968 is 2 off A4 on each side and snaps to
    // id 9 with the exact 2100 x 2970; 2104 is 4 off and becomes custom id 256 with its size kept.
    // For 5000 x 100 each side is limited separately, to 3300 and 1390.
    const MergeCase cases[] = {
        {"size 2 tenths off A4 gives A4", DM_PAPERSIZE, 0, 2102, 2968, 0, 0, 0, 0, 9, 2100, 2970, 1, 1},
        {"size 4 tenths off gives the custom size", DM_PAPERSIZE, 0, 2104, 2970, 0, 0, 0, 0, 256, 2104, 2970, 1, 1},
        {"custom size clamped to the user-paper limits", DM_PAPERSIZE, 256, 5000, 100, 0, 0, 0, 0, 256, 3300, 1390, 1,
         1},
        {"unknown paper id leaves the paper", DM_PAPERSIZE, 4242, 0, 0, 0, 0, 0, 0, 9, 2100, 2970, 1, 1},
        {"A3 by id", DM_PAPERSIZE, 8, 0, 0, 0, 0, 0, 0, 8, 2970, 4200, 1, 1},
        {"copies 0 gives 1", DM_COPIES, 0, 0, 0, 0, 0, 0, 0, 9, 2100, 2970, 1, 1},
        {"copies above the maximum give the maximum", DM_COPIES, 0, 0, 0, 30000, 0, 0, 0, 9, 2100, 2970, 9999, 1},
        {"copies without the bit are ignored", 0, 0, 0, 0, 50, 0, 0, 0, 9, 2100, 2970, 1, 1},
        {"landscape", DM_ORIENTATION, 0, 0, 0, 0, 2, 0, 0, 9, 2100, 2970, 1, 2},
        {"orientation 3 is ignored", DM_ORIENTATION, 0, 0, 0, 0, 3, 0, 0, 9, 2100, 2970, 1, 1},
    };
    for (const MergeCase& c : cases) {
        // A new block for each case, so one merge never starts from the paper or copies that the
        // case before it left.
        auto block = FreshBlock();
        DEVMODEW in = Incoming(c.fields);
        in.dmPaperSize = c.paperSize;
        in.dmPaperWidth = c.paperWidth;
        in.dmPaperLength = c.paperLength;
        in.dmCopies = c.copies;
        in.dmOrientation = c.orientation;
        Dm_MergeDMode(&block->devmode, &block->oem, nullptr, &in, nullptr, &block->devDMode.devOption);
        const OEMDEV& r = block->oem;
        EXPECT_EQ(+r.nPaperSize, +c.expectPaper) << c.name;
        EXPECT_EQ(+r.sizPaper.cx, +c.expectWidth) << c.name;
        EXPECT_EQ(+r.sizPaper.cy, +c.expectLength) << c.name;
        EXPECT_EQ(+r.nCopies, +c.expectCopies) << c.name;
        EXPECT_EQ(+r.nOrientation, +c.expectOrientation) << c.name;
        // The merge also writes the result back into the destination's public part, so an
        // application sees the paper that was really taken, not the one it asked for.
        EXPECT_EQ(+block->devmode.dmPaperSize, +c.expectPaper) << c.name;
        // The record check includes the checksum, so this also shows that the merge stores a new
        // one after changing fields.
        EXPECT_EQ(Oem_CheckRecord(r), OemRecordFault::None) << c.name;
    }
}

TEST_F(DevmodeTest, MergeOfTheSamePaperDoesNotRefreshItsSize)
{
    auto block = FreshBlock();
    // An impossible width serves as a marker. The incoming id 9 equals the record's paper, so the
    // merge must not copy the size from the paper list; a refresh would turn 1234 back into 2100.
    block->oem.sizPaper.cx = 1234;
    DEVMODEW in = Incoming(DM_PAPERSIZE);
    in.dmPaperSize = 9;
    Dm_MergeDMode(&block->devmode, &block->oem, nullptr, &in, nullptr, nullptr);
    EXPECT_EQ(+block->oem.sizPaper.cx, 1234);
}

TEST_F(DevmodeTest, MergeIgnoresMediaSourceAndResolutionTheModelLacks)
{
    auto block = FreshBlock();
    // A copy taken before the merge, because the test wants the media and source unchanged,
    // whatever their default values are.
    const OEMDEV before = block->oem;
    DEVMODEW in = Incoming(DM_MEDIATYPE | DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_YRESOLUTION | DM_COLLATE);
    in.dmMediaType = 77777;
    in.dmDefaultSource = 4242;
    // 300 is not among the model's resolutions, so the record stays at 600 although both field
    // bits are set.
    in.dmPrintQuality = 300;
    in.dmYResolution = 300;
    in.dmCollate = 0;
    Dm_MergeDMode(&block->devmode, &block->oem, nullptr, &in, nullptr, nullptr);
    EXPECT_EQ(+block->oem.nMediaType, +before.nMediaType);
    EXPECT_EQ(+block->oem.nDefaultSource, +before.nDefaultSource);
    EXPECT_EQ(+block->oem.nResoH, 600);
    EXPECT_EQ(+block->devmode.dmCollate, 0);  // collate goes to the destination DEVMODE

    // The same DEVMODE again, now with a resolution the model has, proves that the refusal above
    // came from the value and not from the fields. byResolution becomes 1, the position of 1200 in
    // a table that starts with 600.
    in.dmPrintQuality = in.dmYResolution = 1200;
    Dm_MergeDMode(&block->devmode, &block->oem, nullptr, &in, nullptr, nullptr);
    EXPECT_EQ(+block->oem.nResoH, 1200);
    EXPECT_EQ(+block->oem.nResoHV, 1200);
    EXPECT_EQ(+block->oem.byResolution, 1);
}

// Duplex: a requested two-sided mode becomes a print type and binding, except for booklets.
struct DuplexCase {
    const char* name;
    LONG bookletPrint;  // 1 the driver makes booklets
    LONG adhesiveBind;
    BYTE duplexBefore, musenToji;
    SHORT dmDuplex, dmOrientation;
    BYTE expectDuplex, expectBinding;
};

TEST_F(DevmodeTest, MergeDuplexTable)
{
    // Incoming dmDuplex is 1 for one-sided, 2 for long edge and 3 for short edge, while the
    // record's nDuplex is 1 for one-sided, 2 for two-sided and 3 for booklet. Portrait with 3
    // therefore gives nDuplex 2, and the edge is kept in nBinding as 17; with 2 the automatic
    // binding 14 already fits and stays.
    const DuplexCase cases[] = {
        {"long edge, portrait: automatic binding stays", 0, 0, 1, 0, 2, 1, 2, 14},
        {"short edge, portrait: top binding", 0, 0, 1, 0, 3, 1, 2, 17},
        {"one-sided", 0, 0, 2, 0, 1, 1, 1, 14},
        {"driver booklet is kept", 1, 0, 3, 0, 2, 1, 3, 14},
        {"perfect binding and one-sided", 0, 1, 2, 1, 1, 1, 1, 14},
        {"printer booklet, two-sided keeps the print type", 0, 0, 3, 0, 2, 1, 3, 14},
    };
    for (const DuplexCase& c : cases) {
        // Both switches are written straight into the loaded model for every case, so none carries
        // over to the next; TearDown then frees the model with them.
        g_modelRecord->BookletPrint = c.bookletPrint;
        g_modelRecord->AdhesiveBind = c.adhesiveBind;
        auto block = FreshBlock();
        block->oem.nDuplex = c.duplexBefore;
        block->oem.bMusenToji = c.musenToji;
        block->oem.nBinding = 14;
        DEVMODEW in = Incoming(DM_DUPLEX | DM_ORIENTATION);
        in.dmDuplex = c.dmDuplex;
        in.dmOrientation = c.dmOrientation;
        Dm_MergeDMode(&block->devmode, &block->oem, nullptr, &in, nullptr, nullptr);
        EXPECT_EQ(+block->oem.nDuplex, +c.expectDuplex) << c.name;
        EXPECT_EQ(+block->oem.nBinding, +c.expectBinding) << c.name;
    }
}

TEST_F(DevmodeTest, FourEdgeBindingCodesFollowTheSheet)
{
    OEMDEV r = FreshRecord();
    r.nOrientation = 1;
    // Starting from 5, a long-edge request in portrait gives 0 and returns true. The second call
    // finds 0 already there and returns false, so the result tells whether the binding changed.
    r.nBinding = 5;
    EXPECT_TRUE(Mdl_ApplyCmnDuplexCode(&r, 2));
    EXPECT_EQ(+r.nBinding, 0);
    EXPECT_FALSE(Mdl_ApplyCmnDuplexCode(&r, 2));  // 0 stays
    r.nOrientation = 2;
    EXPECT_TRUE(Mdl_ApplyCmnDuplexCode(&r, 3));
    EXPECT_EQ(+r.nBinding, 4);
    r.bNup = 1;
    // Orientation is still 2 here. Only the 2-up layout turns the sheet, and the same short-edge
    // request that gave 4 now gives 6.
    r.nNup = 1;  // 2-up turns the sheet: effectively portrait
    EXPECT_TRUE(Mdl_ApplyCmnDuplexCode(&r, 3));
    EXPECT_EQ(+r.nBinding, 6);
}

TEST_F(DevmodeTest, UpdateForAPaperWithoutListEntryClearsTheFormName)
{
    auto block = FreshBlock();
    block->oem.nPaperSize = 4242;
    // The bit is set beforehand so that clearing it can be seen: a form name must not stay
    // announced when the paper id has no entry to name it.
    block->devmode.dmFields = DM_FORMNAME;
    Dm_UpdateCmnDModeArea(&block->devmode, &block->oem, nullptr, nullptr, u"Office Printer");
    EXPECT_EQ(block->devmode.dmFields & DM_FORMNAME, 0u);
    EXPECT_NE(block->devmode.dmFields & DM_COLLATE, 0u);
    EXPECT_EQ(+block->devmode.dmFormName[0], 0);
    EXPECT_EQ(std::u16string(block->devmode.dmDeviceName), u"Office Printer");
}

TEST_F(DevmodeTest, MonoDriverResetMakesEveryColourChoiceBlack)
{
    platform::PrinterInstall install;
    install.name = u"Mono Printer";
    install.port = u"IP_192.0.2.11";
    install.driverName = u"Test PCL XL Mono";
    install.driverHostDirectory = testing_support::DriverDirectory();
    install.driverFile = u"QELMAR_G.DLL";
    install.dataFile = u"QELMAR_D.XPD";
    install.configFile = u"QELMAR_C.DLL";
    ASSERT_TRUE(platform::InstallPrinter(install));
    OEMDEV record{};
    // The reset looks up the printer by name, which is why a second printer with another driver is
    // installed first.
    Dm_ResetDocDMode(nullptr, &record, nullptr, u"Mono Printer");
    EXPECT_EQ(+record.nColorMode, 1);
    EXPECT_EQ(+record.nCPE_SS_Color, 1);
    EXPECT_EQ(+record.DateTimePageNo.nPN_PrintNumColor, 1);
    // Black is coded 2 in this field, but 1 in the three checked above.
    EXPECT_EQ(+record.DevOvlInfo.DevOvlBack.nDevOvlColor, 2);
    EXPECT_EQ(Oem_CheckRecord(record), OemRecordFault::None);
    OEMDEV colour{};
    // The control case: the fixture's own printer must keep the colour mode of the defaults, so
    // the change to black depends on the printer.
    Dm_ResetDocDMode(nullptr, &colour, nullptr, spool_test::kPrinter);
    EXPECT_EQ(+colour.nColorMode, Mdl_DefaultOEMDev().nColorMode);
}

TEST_F(DevmodeTest, EasySetPresetReplacesTheRecordOnlyWhenValid)
{
    HANDLE printer = Open();
    OEMDEV preset = FreshRecord();
    preset.nCopies = 42;
    // The checksum has to be stored after the last edit, otherwise the preset would be refused as
    // damaged and this half of the test would see the default copies.
    Oem_StoreChecksum(preset);
    std::u16string name = u"EasySetFirstOEMDev";
    ASSERT_EQ(SetPrinterDataW(printer, name.data(), REG_BINARY, reinterpret_cast<BYTE*>(&preset), sizeof(preset)),
              ERROR_SUCCESS);
    OEMDEV record{};
    Dm_ResetDocDMode(nullptr, &record, nullptr, spool_test::kPrinter);
    EXPECT_EQ(+record.nCopies, 42);

    preset.nCopies = 43;  // checksum now stale: a damaged preset is not taken
    ASSERT_EQ(SetPrinterDataW(printer, name.data(), REG_BINARY, reinterpret_cast<BYTE*>(&preset), sizeof(preset)),
              ERROR_SUCCESS);
    Dm_ResetDocDMode(nullptr, &record, nullptr, spool_test::kPrinter);
    // The record still held 42 from the reset before, so 1 shows that the defaults replaced it
    // after the preset was refused.
    EXPECT_EQ(+record.nCopies, 1);
    EXPECT_EQ(Oem_CheckRecord(record), OemRecordFault::None);
}

TEST_F(DevmodeTest, PrinterRecordsAreTakenOnlyWhole)
{
    HANDLE printer = Open();
    OEMDEV record = FreshRecord();
    std::u16string name = u"DefaultOEMDEV";
    OEMDEV out{};
    ASSERT_EQ(SetPrinterDataW(printer, name.data(), REG_BINARY, reinterpret_cast<BYTE*>(&record), sizeof(record) - 4),
              ERROR_SUCCESS);
    EXPECT_FALSE(Dm_ReadValidPrinterRecord(printer, name.c_str(), &out));  // short
    std::memcpy(record.szPdlName, "PCL6", 5);
    // With the checksum renewed, the record is intact and of full length, leaving the foreign
    // language name as the only reason to refuse it.
    Oem_StoreChecksum(record);
    ASSERT_EQ(SetPrinterDataW(printer, name.data(), REG_BINARY, reinterpret_cast<BYTE*>(&record), sizeof(record)),
              ERROR_SUCCESS);
    EXPECT_FALSE(Dm_ReadValidPrinterRecord(printer, name.c_str(), &out));  // another language's record
    // Start again from a valid record, as the one above still carries the other language's name.
    record = FreshRecord();
    ASSERT_EQ(SetPrinterDataW(printer, name.data(), REG_BINARY, reinterpret_cast<BYTE*>(&record), sizeof(record)),
              ERROR_SUCCESS);
    EXPECT_TRUE(Dm_ReadValidPrinterRecord(printer, name.c_str(), &out));
    EXPECT_EQ(std::memcmp(&out, &record, sizeof(record)), 0);
}

// Bad input: a DEVMODE is read within its own size and never written past its public part.
TEST_F(DevmodeTest, PublicOnlyDevModeIsNeverWrittenPastItsEnd)
{
    OEMDEV record = FreshRecord();
    // Sixteen guard bytes follow the public part. The destination states no driver extra, so a
    // merge that assumed a private part behind it would overwrite them.
    std::vector<BYTE> dst(sizeof(DEVMODEW) + 16, 0xA5);
    DEVMODEW head = Incoming(0);
    std::memcpy(dst.data(), &head, sizeof(head));
    DEVMODEW in = Incoming(DM_COPIES | DM_COLLATE);
    in.dmCopies = 3;
    in.dmCollate = 1;
    Dm_MergeDMode(reinterpret_cast<DEVMODEW*>(dst.data()), &record, nullptr, &in, nullptr, nullptr);
    EXPECT_EQ(+record.nCopies, 3);
    for (size_t i = sizeof(DEVMODEW); i < dst.size(); ++i) ASSERT_EQ(dst[i], 0xA5) << i;

    // A shorter, older public part: fields beyond its dmSize are neither read nor written.
    std::vector<BYTE> shortDst(156 + 8, 0x5A);
    DEVMODEW shortHead = Incoming(0);
    // In the DEVMODEW layout 156 falls inside dmFormName, which runs from offset 102 to 165, so a
    // form name written in full would spill into the 0x5A guard bytes.
    shortHead.dmSize = 156;
    std::memcpy(shortDst.data(), &shortHead, 156);
    Dm_UpdateCmnDModeArea(reinterpret_cast<DEVMODEW*>(shortDst.data()), &record, nullptr, nullptr, nullptr);
    for (size_t i = 156; i < shortDst.size(); ++i) ASSERT_EQ(shortDst[i], 0x5A) << i;
}

TEST_F(DevmodeTest, FieldsBeyondTheIncomingSizeAreNotTaken)
{
    OEMDEV record = FreshRecord();
    const SHORT mediaBefore = record.nMediaType;
    std::vector<BYTE> bytes(sizeof(DEVMODEW), 0);
    DEVMODEW in = Incoming(DM_MEDIATYPE | DM_COPIES);
    in.dmSize = 156;  // ends before dmMediaType
    in.dmCopies = 5;
    // The id is one the model offers, and the whole structure is copied into the buffer, so only
    // the stated size can keep it out. dmCopies at offset 86 lies within 156 and is taken;
    // dmMediaType at 196 is not.
    in.dmMediaType = static_cast<DWORD>(g_modelRecord->MediaTypeTable[1].id);
    std::memcpy(bytes.data(), &in, sizeof(in));
    // A null destination is allowed: the merge then updates the private record alone.
    Dm_MergeDMode(nullptr, &record, nullptr, reinterpret_cast<DEVMODEW*>(bytes.data()), nullptr, nullptr);
    EXPECT_EQ(+record.nMediaType, mediaBefore);
    EXPECT_EQ(+record.nCopies, 5);
}

TEST_F(DevmodeTest, RecordIsFoundOnlyWithinTheBufferReallyGiven)
{
    auto block = FreshBlock();
    const size_t whole = sizeof(DEVMODEW) + kDevModeDriverExtra;
    OEMDEV found{};
    EXPECT_TRUE(Dm_CopyValidOEMDev(&block->devmode, whole, &found));
    // The same DEVMODE handed over in a buffer cut inside the record: nothing beyond it is read.
    const size_t cut = sizeof(DEVMODEW) + 4000;
    // The vector holds exactly the cut length, so the pointer has no valid bytes behind it, while
    // the copied header still claims the full driver extra. The given length must win over that
    // claim.
    std::vector<BYTE> truncated(reinterpret_cast<BYTE*>(block.get()), reinterpret_cast<BYTE*>(block.get()) + cut);
    EXPECT_FALSE(Dm_CopyValidOEMDev(reinterpret_cast<DEVMODEW*>(truncated.data()), cut, &found));
    // A damaged record inside a whole DEVMODE is refused.
    block->oem.nCopies = 77;
    // Editing the copies without storing a checksum is what damages the record here.
    EXPECT_FALSE(Dm_CopyValidOEMDev(&block->devmode, whole, &found));
    // A DEVMODE claiming a public part too short to hold its own header.
    block->devmode.dmSize = 10;
    // The buffer itself is still whole, so the 0 comes from the stated dmSize alone.
    EXPECT_EQ(Dm_ReadableSize(&block->devmode, whole), 0u);
}

}  // namespace
