// Device capabilities: counts with a null output, lists in paper-list order, fixed answers, and the
// exports of QELMAR_U loaded as the user-interface core loads it.
#include <cstring>
#include <vector>

#include "devmode/device_caps.h"
#include "devmode/paper_list.h"
#include "devmode_fixture.h"
#include "win/kernel32.h"

namespace {

using devmode_test::DevmodeTest;

// The values equal the DC_ indices of the Windows DeviceCapabilities call, for example DC_PAPERS 2
// and DC_MEDIATYPES 35. kUnknown stands for an index without an answer.
constexpr WORD kPapers = 2, kPaperSize = 3, kMinExtent = 4, kMaxExtent = 5, kBins = 6, kDriver = 11,
               kEnumResolutions = 13, kPaperNames = 16, kOrientation = 17, kCopies = 18, kPrintRateUnit = 27,
               kColorDevice = 32, kMediaTypeNames = 34, kMediaTypes = 35, kUnknown = 99;

TEST_F(DevmodeTest, ListCapabilitiesCountWithoutOutputAndFillWithIt)
{
    auto block = FreshBlock();
    const DEVMODEW* dm = &block->devmode;
    const OEMDEV* r = &block->oem;
    // The first call passes no output, so the return value is only the count. That count sizes the
    // buffers of the next calls, which receive no buffer length and rely on the caller's room.
    const DWORD papers = Dm_DeviceCapabilities(dm, r, &block->devDMode, nullptr, kPapers, nullptr);
    EXPECT_EQ(papers, static_cast<DWORD>(Mdl_CountItems(g_modelRecord->PaperSizeTable)));
    std::vector<WORD> ids(papers);
    EXPECT_EQ(Dm_DeviceCapabilities(dm, r, &block->devDMode, nullptr, kPapers, ids.data()), papers);
    // Unary plus passes gtest a promoted copy instead of a reference to the record's field, and
    // makes BYTE fields elsewhere print as numbers.
    for (DWORD i = 0; i < papers; ++i) EXPECT_EQ(ids[i], +g_modelRecord->PaperSizeTable[i].id);

    // Each paper takes two LONGs, width first, so paper i starts at 2 * i: sizes[2] is the width
    // of the second paper. The return value still counts papers, not LONGs.
    std::vector<LONG> sizes(2 * papers);
    EXPECT_EQ(Dm_DeviceCapabilities(dm, r, &block->devDMode, nullptr, kPaperSize, sizes.data()), papers);
    EXPECT_EQ(sizes[2 * 1], +g_modelRecord->PaperSizeTable[1].width);
    // Names lie in fixed slots of 64 characters, so the second name starts at index 64 whatever
    // the length of the first. Reading it as a string relies on a terminator within its slot.
    std::vector<WCHAR> names(64 * papers);
    EXPECT_EQ(Dm_DeviceCapabilities(dm, r, &block->devDMode, nullptr, kPaperNames, names.data()), papers);
    EXPECT_EQ(std::u16string(&names[64 * 1]), std::u16string(g_modelRecord->PaperSizeTable[1].name));

    // Media queries are made without a DevDMode, and the answer still comes from the model's media
    // table.
    const DWORD media = Dm_DeviceCapabilities(dm, r, nullptr, nullptr, kMediaTypes, nullptr);
    EXPECT_EQ(media, static_cast<DWORD>(Mdl_CountItems(g_modelRecord->MediaTypeTable)));
    std::vector<DWORD> mediaIds(media);
    Dm_DeviceCapabilities(dm, r, nullptr, nullptr, kMediaTypes, mediaIds.data());
    EXPECT_EQ(mediaIds[0], static_cast<DWORD>(g_modelRecord->MediaTypeTable[0].id));
    EXPECT_EQ(Dm_DeviceCapabilities(dm, r, nullptr, nullptr, kMediaTypeNames, nullptr), media);
}

TEST_F(DevmodeTest, FixedCapabilityAnswers)
{
    auto block = FreshBlock();
    const DEVMODEW* dm = &block->devmode;
    // Not const, because the test changes bRotate270 between two queries: the same orientation
    // question must then give 270 instead of 90, so the answer follows the record and is not fixed
    // by the model.
    OEMDEV* r = &block->oem;
    EXPECT_EQ(Dm_DeviceCapabilities(dm, r, nullptr, nullptr, kBins, nullptr), kCapabilityUnsupported);
    EXPECT_EQ(Dm_DeviceCapabilities(dm, r, nullptr, nullptr, kUnknown, nullptr), kCapabilityUnsupported);
    EXPECT_EQ(Dm_DeviceCapabilities(dm, r, nullptr, nullptr, kDriver, nullptr), 0x100u);
    EXPECT_EQ(Dm_DeviceCapabilities(dm, r, nullptr, nullptr, kCopies, nullptr), 9999u);
    EXPECT_EQ(Dm_DeviceCapabilities(dm, r, nullptr, nullptr, kOrientation, nullptr), 90u);
    r->bRotate270 = 1;
    EXPECT_EQ(Dm_DeviceCapabilities(dm, r, nullptr, nullptr, kOrientation, nullptr), 270u);
    EXPECT_EQ(Dm_DeviceCapabilities(dm, r, nullptr, nullptr, kColorDevice, nullptr), 1u);
    EXPECT_EQ(Dm_DeviceCapabilities(dm, r, nullptr, nullptr, kPrintRateUnit, nullptr), 1u);
    LONG extent[2] = {};
    // The extent comes back twice: packed in the return value, width in the low word and length in
    // the high word, and as two LONGs in the output. A width of 3300 and a length of 1390 would
    // pack as 1390 * 65536 + 3300.
    const DWORD minimum = Dm_DeviceCapabilities(dm, r, nullptr, nullptr, kMinExtent, extent);
    EXPECT_EQ(minimum & 0xFFFF, static_cast<DWORD>(g_modelRecord->UserPaper_WidthMin));
    EXPECT_EQ(minimum >> 16, static_cast<DWORD>(g_modelRecord->UserPaper_LengthMin));
    EXPECT_EQ(extent[0], +g_modelRecord->UserPaper_WidthMin);
    EXPECT_EQ(extent[1], +g_modelRecord->UserPaper_LengthMin);
    EXPECT_EQ(Dm_DeviceCapabilities(dm, r, nullptr, nullptr, kMaxExtent, nullptr) & 0xFFFF,
              static_cast<DWORD>(g_modelRecord->UserPaper_WidthMax));
    // kDriver answered 0x100 above with a record; without one even this constant answer is
    // refused.
    EXPECT_EQ(Dm_DeviceCapabilities(dm, nullptr, nullptr, nullptr, kDriver, nullptr), kCapabilityUnsupported);
}

TEST_F(DevmodeTest, ResolutionsAreListedOncePerPair)
{
    auto block = FreshBlock();
    // Make the table (600, 600), (1200, 1200), (600, 600).
    ResolutionItem* table = g_modelRecord->ResolutionTable;
    ASSERT_GE(Mdl_CountItems(table), 2);
    std::vector<ResolutionItem> items(table, table + 2);
    // The repeated first entry makes three items but two distinct pairs, so both the count and the
    // filled list must be 2.
    items.push_back(table[0]);
    // The table is passed as a bare pointer without a count, so a zeroed item has to mark its end.
    items.push_back(ResolutionItem{});
    // The model now points into a local vector. The checks below are EXPECT, which lets a failing
    // test run on to the line that puts the real table back before the vector is destroyed.
    g_modelRecord->ResolutionTable = items.data();
    // Room for three pairs, so a list that wrongly kept the repeat would still fit and fail on the
    // count instead of overrunning. Index 2 is the horizontal value of the second pair.
    LONG pairs[6] = {};
    EXPECT_EQ(Dm_DeviceCapabilities(&block->devmode, &block->oem, nullptr, nullptr, kEnumResolutions, nullptr), 2u);
    EXPECT_EQ(Dm_DeviceCapabilities(&block->devmode, &block->oem, nullptr, nullptr, kEnumResolutions, pairs), 2u);
    EXPECT_EQ(pairs[2], 1200);
    g_modelRecord->ResolutionTable = table;
}

// QELMAR_U as the user-interface core binds it: its attach loads the model from its own folder.
TEST_F(DevmodeTest, QelmarUExportsAnswerAfterItsOwnLoad)
{
    HMODULE library = LoadLibraryW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\QELMAR_U.DLL");
    ASSERT_NE(library, nullptr);
    auto version = reinterpret_cast<WORD (*)()>(GetProcAddress(library, "Prc_GetDriverVersion"));
    auto reset =
        reinterpret_cast<int (*)(DEVMODEW*, OEMDEV*, void*, LPCWSTR)>(GetProcAddress(library, "Prc_ResetDocDMode"));
    auto update = reinterpret_cast<void (*)(DEVMODEW*, OEMDEV*, DevDMode*, void*, LPCWSTR)>(
        GetProcAddress(library, "Prc_UpdateCmnDModeArea"));
    auto capabilities =
        reinterpret_cast<DWORD (*)(const DEVMODEW*, const OEMDEV*, const DevDMode*, void*, WORD, void*)>(
            GetProcAddress(library, "Prc_DeviceCapabilities"));
    ASSERT_TRUE(version && reset && update && capabilities);
    EXPECT_EQ(version(), 0x100);
    auto block = std::make_unique<DModeBlock>();
    std::memset(block.get(), 0, sizeof(DModeBlock));
    // With the rest of the block zeroed, dmSize has to be given, since the public part is handled
    // only within the size it states.
    block->devmode.dmSize = kDevModePublicSize;
    EXPECT_EQ(reset(&block->devmode, &block->oem, nullptr, nullptr), 1);
    EXPECT_EQ(Oem_CheckRecord(block->oem), OemRecordFault::None);
    EXPECT_GT(capabilities(&block->devmode, &block->oem, nullptr, nullptr, kPapers, nullptr), 0u);

    // A damaged record is replaced whole by the defaults before any field of it is used.
    block->oem.nCopies = 500;
    // Six bytes include the terminator. The model code is now foreign and the checksum no longer
    // fits the edited fields; after the update, 1 copy instead of 500 shows that nothing of the
    // old record survived.
    std::memcpy(block->oem.szModelCode, "OTHER", 6);
    update(&block->devmode, &block->oem, nullptr, nullptr, nullptr);
    EXPECT_EQ(Oem_CheckRecord(block->oem), OemRecordFault::None);
    EXPECT_EQ(+block->oem.nCopies, 1);
    EXPECT_EQ(+block->devmode.dmCopies, 1);
    FreeLibrary(library);
}

}  // namespace
