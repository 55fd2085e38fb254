// The private escapes through DrvEscape, with records built here as QELMAR_C builds them: the
// size of every record checked (overflowing counts refused), the code QUERYESCSUPPORT asks about,
// records validated before use, the job description handed out without the renderer's heap
// pointers, and cancelled output.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "model/device_options.h"
#include "model/model_items.h"
#include "oemdev_checksum.h"
#include "driver_escape.h"
#include "render_fixture.h"
#include "render_spool.h"
#include "win/advapi32.h"

namespace {

class EscapeTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Install(Options());
        devmode_ = DevMode(Options());
        ASSERT_TRUE(Open(session_, &devmode_)) << session_.Error();
    }

    void TearDown() override
    {
        session_.Close();
        RenderTest::TearDown();
    }

    ULONG Escape(ULONG code, std::vector<BYTE> in, ULONG outSize = 0)
    {
        out_.assign(outSize, 0xEE);
        return session_.Escape(code, static_cast<ULONG>(in.size()), in.empty() ? nullptr : in.data(), outSize,
                               outSize ? out_.data() : nullptr);
    }

    static std::vector<BYTE> Dword(DWORD value)
    {
        std::vector<BYTE> bytes(4);
        std::memcpy(bytes.data(), &value, 4);
        return bytes;
    }

    RenderPdev* pdev() { return Pdev(session_); }
    OEMDEV& Oem() { return pdev()->currentBlock->oem; }

    // Option slot and value index of a device option of the test's model data.
    static std::pair<LONG, LONG> OptionValue(const char* option, const char* value)
    {
        const DeviceOptionEntry* entry = Mdl_FindItemByKey(g_deviceOptionTable, option);
        EXPECT_NE(entry, nullptr) << option;
        if (entry == nullptr) return {0, 0};
        for (LONG i = 0; entry->values[i].key[0] != '\0'; ++i)
            if (std::strcmp(entry->values[i].key, value) == 0) return {entry->id, i};
        ADD_FAILURE() << value;
        return {entry->id, 0};
    }

    platform::engine::DriverSession session_;
    std::vector<BYTE> devmode_;
    std::vector<BYTE> out_;
};

// QUERYESCSUPPORT asks about the code in the input's first 16 bits: 0x20011 is asked as 17.
TEST_F(EscapeTest, QueryEscSupportAsksAboutTheFirst16Bits)
{
    struct Case {
        std::vector<BYTE> input;
        ULONG answer;
    };
    const Case cases[] = {
        {Dword(17), 1}, {Dword(8), 1}, {Dword(0x10001), 0}, {Dword(0x20011), 1},
        {Dword(19), 0}, {{17, 0}, 1},  {{17}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Escape(DriverEscape::QueryEscSupport, c.input), c.answer) << c.input.size();
    EXPECT_EQ(Escape(19, Dword(0)), 0u);
    EXPECT_EQ(Escape(0x12345, Dword(0)), 0u);
}

TEST_F(EscapeTest, ShortOrMissingBuffersAreRefusedAndChangeNothing)
{
    namespace E = DriverEscape;
    struct Case {
        ULONG code;
        ULONG in;
        ULONG out;
    };
    const Case cases[] = {
        {E::GetJobInfo, 0, kJobDescriptionSize},
        {E::GetSheetOrientation, 0, 1},
        {E::SetWatermarkDraw, 4, 0},
        {E::SetPageValue, 5, 0},
        {E::SetUserSetting, kAuthSettingRecordSize, 0},
        {E::HasInterSheetList, 0, 4},
        {E::SetUserAuth, kUserAuthSize, 0},
        {E::SetJobId, kDriverJobIdSize, 0},
        {E::SetDateStamp, kDateStampSize, 0},
        {E::SetFormCapture, 8, 0},
        {E::QueryCancelAuth, 0, 4},
        {E::SetOemDevAuth, kOemDevSize, 0},
        {E::SetMiddleServerAuth, kInterimUiSize, 0},
        {E::SetDevOption, kDevOptionSize, 0},
    };
    const std::vector<BYTE> before(reinterpret_cast<BYTE*>(pdev()),
                                   reinterpret_cast<BYTE*>(pdev()) + sizeof(RenderPdev));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        if (c.in > 0) {
            EXPECT_EQ(Escape(c.code, std::vector<BYTE>(c.in - 1, 1), c.out), 0u);
            EXPECT_EQ(session_.Escape(c.code, c.in, nullptr, c.out, c.out ? out_.data() : nullptr), 0u);
        }
        if (c.out > 0) {
            EXPECT_EQ(Escape(c.code, std::vector<BYTE>(c.in, 0), c.out - 1), 0u);
            EXPECT_EQ(session_.Escape(c.code, c.in, c.in ? std::vector<BYTE>(c.in).data() : nullptr, c.out, nullptr),
                      0u);
        }
    }
    EXPECT_TRUE(std::memcmp(before.data(), pdev(), sizeof(RenderPdev)) == 0);
}

TEST_F(EscapeTest, InterSheetListSizeIsCheckedWithoutOverflow)
{
    auto List = [](DWORD count, size_t bytes) {
        std::vector<BYTE> list(bytes, 0x41);
        std::memcpy(list.data() + 34, &count, 4);
        return list;
    };
    struct Case {
        DWORD count;
        size_t bytes;
        ULONG answer;
    };
    const Case cases[] = {
        {0, 118, 1},
        {2, 118 + 2 * 1048, 1},
        {2, 118 + 2 * 1048 - 1, 0},
        {256, 118 + 256 * 1048, 1},
        {257, 118 + 257 * 1048, 0},        // beyond the 256 pages a list may hold
        {0xFFFFFFFFu, 118 + 2 * 1048, 0},  // 118 + count x 1,048 would wrap in 32 bits
        {0x003E8FA1u, 118 + 2 * 1048, 0},  // wraps to a small size in 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " entries in " << c.bytes << " bytes");
        EXPECT_EQ(Escape(DriverEscape::SetInterSheetList, List(c.count, c.bytes)), c.answer);
        EXPECT_EQ(Escape(DriverEscape::HasInterSheetList, {}, 4), 1u);
        DWORD held = 0;
        std::memcpy(&held, out_.data(), 4);
        EXPECT_EQ(held, c.answer);
        if (c.answer == 1) {
            // The copy's entry pointer points at its own entries.
            const BYTE* list = static_cast<const BYTE*>(pdev()->interSheetList);
            const BYTE* entries = nullptr;
            std::memcpy(&entries, list + 38, sizeof entries);
            EXPECT_EQ(entries, list + 118);
        }
        Escape(DriverEscape::FreeInterSheetList, {});
        EXPECT_EQ(pdev()->interSheetList, nullptr);
    }
}

TEST_F(EscapeTest, JobDescriptionLeavesOutHeapPointersAndKeepsWhatQelmarCReads)
{
    std::vector<BYTE> list(118 + 1048, 0);
    list[34] = 1;
    ASSERT_EQ(Escape(DriverEscape::SetInterSheetList, list), 1u);
    std::vector<BYTE> auth(kUserAuthSize, 0);
    auth[0] = 1;
    const char16_t user[] = u"alice";
    std::memcpy(auth.data() + 1, user, sizeof user);
    for (int i = 0; i < 81; ++i) auth[163 + i] = static_cast<BYTE>(0xA0 + i % 7);  // stored (encrypted) form
    auth[244] = 64;
    ASSERT_EQ(Escape(DriverEscape::SetUserAuth, auth), 1u);

    ASSERT_EQ(Escape(DriverEscape::GetJobInfo, {}, kJobDescriptionSize), 1u);
    const BYTE* copy = out_.data();
    const BYTE* live = reinterpret_cast<const BYTE*>(pdev());
    for (size_t offset :
         {offsetof(RenderPdev, interSheetList), offsetof(RenderPdev, companion), offsetof(RenderPdev, self),
          offsetof(RenderPdev, outputBuffer), offsetof(RenderPdev, beginPageTemplates)}) {
        void* pointer = reinterpret_cast<void*>(1);
        std::memcpy(&pointer, copy + offset, sizeof pointer);
        EXPECT_EQ(pointer, nullptr) << offset;
    }
    EXPECT_NE(pdev()->interSheetList, nullptr);
    // The settings, with the user's stored password bytes and its length, are handed out as held.
    const size_t oem = offsetof(RenderPdev, block) + offsetof(DModeBlock, oem);
    EXPECT_TRUE(std::memcmp(copy + oem, live + oem, sizeof(OEMDEV)) == 0);
    EXPECT_EQ(copy[oem + 7020], 0xA0);
    EXPECT_EQ(copy[oem + 7102], 64);
    EXPECT_EQ(copy[oem + 6856], 1);
    EXPECT_TRUE(std::memcmp(copy + offsetof(RenderPdev, sideCounter), live + offsetof(RenderPdev, sideCounter), 4) ==
                0);
}

TEST_F(EscapeTest, RecordsFailingTheirChecksAreRefused)
{
    // A stored password length beyond its 81-byte field.
    std::vector<BYTE> auth(kUserAuthSize, 0);
    auth[244] = 200;
    const OEMDEV before = Oem();
    EXPECT_EQ(Escape(DriverEscape::SetUserAuth, auth), 0u);
    std::vector<BYTE> setting(kAuthSettingRecordSize, 0);
    setting[460] = 74;
    EXPECT_EQ(Escape(DriverEscape::SetUserSetting, setting), 0u);
    EXPECT_TRUE(std::memcmp(&before, &Oem(), sizeof(OEMDEV)) == 0);

    // Private settings: a damaged checksum or another model's record is refused whole.
    OEMDEV record = Oem();
    record.nCopies = 7;
    std::vector<BYTE> bytes(reinterpret_cast<BYTE*>(&record), reinterpret_cast<BYTE*>(&record) + sizeof record);
    EXPECT_EQ(Escape(DriverEscape::SetOemDevAuth, bytes), 0u);  // checksum not updated
    record.szModelCode[0] = 'X';
    Oem_StoreChecksum(record);
    bytes.assign(reinterpret_cast<BYTE*>(&record), reinterpret_cast<BYTE*>(&record) + sizeof record);
    EXPECT_EQ(Escape(DriverEscape::SetOemDevSetting, bytes), 0u);
    EXPECT_EQ(Oem().nCopies, before.nCopies);

    // A device-option selection beyond its value list.
    const auto [slot, index] = OptionValue("DevUserAuthentication", "DevUserAuthentic_Dis");
    (void)index;
    DevOption devOption = pdev()->currentBlock->devDMode.devOption;
    devOption.Option[slot] = 500;
    std::vector<BYTE> option(reinterpret_cast<BYTE*>(&devOption),
                             reinterpret_cast<BYTE*>(&devOption) + sizeof devOption);
    EXPECT_EQ(Escape(DriverEscape::SetDevOption, option), 0u);
    EXPECT_EQ(Escape(DriverEscape::SetDevAuthType, Dword(500)), 0u);
    EXPECT_NE(pdev()->currentBlock->devDMode.devOption.Option[slot], 500);
    EXPECT_EQ(Escape(DriverEscape::SetDevAuthType, Dword(0)), 1u);
    EXPECT_EQ(pdev()->currentBlock->devDMode.devOption.Option[slot], 0);
}

TEST_F(EscapeTest, ReplacedSettingsKeepTheForcedSecurePrint)
{
    const auto [slot, enabled] = OptionValue("OpFixSecurePrint", "EnaOpFixSecurePrint");
    DevOption devOption = pdev()->currentBlock->devDMode.devOption;
    devOption.Option[slot] = enabled;
    std::vector<BYTE> option(reinterpret_cast<BYTE*>(&devOption),
                             reinterpret_cast<BYTE*>(&devOption) + sizeof devOption);
    ASSERT_EQ(Escape(DriverEscape::SetDevOption, option), 1u);

    OEMDEV record = Oem();
    record.nOutputMethod = 0;
    record.nCopies = 5;
    Oem_StoreChecksum(record);
    std::vector<BYTE> bytes(reinterpret_cast<BYTE*>(&record), reinterpret_cast<BYTE*>(&record) + sizeof record);
    ASSERT_EQ(Escape(DriverEscape::SetOemDevAuth, bytes), 1u);
    EXPECT_EQ(Oem().nCopies, 5);
    EXPECT_EQ(Oem().nOutputMethod, 3);
    EXPECT_TRUE(Oem_IsValidRecord(Oem()));
}

// The escape that fixes secure print leaves an output method the printer's administrator fixed.
TEST_F(EscapeTest, FixedSecurePrintEscapeLeavesAnAdministratorFixedOutputMethod)
{
    OEMDEV& own = pdev()->block.oem;
    own.nOutputMethod = 0;
    ASSERT_EQ(Escape(DriverEscape::SetFixSecurePrint, Dword(0)), 1u);
    EXPECT_EQ(own.nOutputMethod, 0);
    ASSERT_EQ(Escape(DriverEscape::SetFixSecurePrint, Dword(1)), 1u);
    EXPECT_EQ(own.nOutputMethod, 3);
    own.nOutputMethod = 0;
    FixSettingList fixed{};
    fixed.count = 2;
    std::strcpy(fixed.entry[0].key, "SelectColor");
    std::strcpy(fixed.entry[1].key, "OutputMethod");
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"DD-FixSetting"), REG_BINARY,
                              reinterpret_cast<BYTE*>(&fixed), sizeof fixed),
              ERROR_SUCCESS);
    ASSERT_EQ(Escape(DriverEscape::SetFixSecurePrint, Dword(1)), 1u);
    EXPECT_EQ(own.nOutputMethod, 0);
    EXPECT_TRUE(Oem_IsValidRecord(own));
}

// A job from another machine keeps none of the printer-side authentication of the device options
// (on a model whose documents may be spooled as drawing records), unless its device options say
// the job was not spooled so.
TEST_F(EscapeTest, RemoteJobLosesThePrinterSideAuthentication)
{
    const auto [user, engine] = OptionValue("DevUserAuthentication", "DevUserAuthentic_Engin");
    const auto [track, enabled] = OptionValue("DevAccountTrack", "DevAccountTrack_Ena");
    const LONG userOff = OptionValue("DevUserAuthentication", "DevUserAuthentic_Dis").second;
    const LONG trackOff = OptionValue("DevAccountTrack", "DevAccountTrack_Dis").second;
    for (SHORT emfSpool : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "EMFSpool " << emfSpool);
        DevOption devices = pdev()->currentBlock->devDMode.devOption;
        devices.Option[user] = engine;
        devices.Option[track] = enabled;
        devices.EMFSpool = emfSpool;
        devices.VerifyAuthentic = devices.PopupAuthenticDlg = devices.PopupUserSettingDlg = 1;
        ASSERT_EQ(
            Escape(DriverEscape::SetDevOption, std::vector<BYTE>(reinterpret_cast<BYTE*>(&devices),
                                                                 reinterpret_cast<BYTE*>(&devices) + sizeof devices)),
            1u);
        ASSERT_EQ(Escape(DriverEscape::ClearRemoteAuth, {}), 1u);
        const DevOption& after = pdev()->currentBlock->devDMode.devOption;
        EXPECT_EQ(after.Option[user], emfSpool ? userOff : engine);
        EXPECT_EQ(after.Option[track], emfSpool ? trackOff : enabled);
        EXPECT_EQ(after.VerifyAuthentic, emfSpool ? 0 : 1);
        EXPECT_EQ(after.PopupAuthenticDlg, emfSpool ? 0 : 1);
        EXPECT_EQ(after.PopupUserSettingDlg, 1);  // the model has no such dialog to switch off
    }
}

// The tab mark of a page index beyond the spooled pages goes to the page being drawn.
TEST_F(EscapeTest, PageValueBeyondTheSpooledPagesMarksTheCurrentPage)
{
    ASSERT_EQ(pdev()->pageSegmentCount, 0);
    std::vector<BYTE> mark = Dword(3);
    mark.push_back(1);
    ASSERT_EQ(Escape(DriverEscape::SetPageValue, mark), 1u);
    EXPECT_EQ(pdev()->pageSettings[515], 1);
    mark[4] = 0;
    ASSERT_EQ(Escape(DriverEscape::SetPageValue, mark), 1u);
    EXPECT_EQ(pdev()->pageSettings[515], 0);
}

TEST_F(EscapeTest, CancelledOutputSendsNoFurtherByte)
{
    ASSERT_TRUE(session_.StartDoc(u"cancelled", jobId_));
    ASSERT_TRUE(session_.PrintPage(EmptyPages(1).pages[0], 1));
    const size_t sent = SpooledBytes();
    EXPECT_GT(sent, 0u);
    EXPECT_EQ(Escape(DriverEscape::CancelJobAuth, {}), 1u);
    ASSERT_EQ(Escape(DriverEscape::QueryCancelForm, {}, 4), 1u);
    EXPECT_EQ(out_[0], 1);
    EXPECT_TRUE(session_.PrintPage(EmptyPages(1).pages[0], 2));
    EXPECT_TRUE(session_.EndDoc());
    EXPECT_EQ(SpooledBytes(), sent);
}

TEST_F(EscapeTest, TextsAreCutToTheirFields)
{
    std::vector<BYTE> id(40, 'J');
    ASSERT_EQ(Escape(DriverEscape::SetJobId, id), 1u);
    EXPECT_EQ(std::string(pdev()->driverJobId), std::string(26, 'J'));
    std::vector<BYTE> date(9, '2');
    ASSERT_EQ(Escape(DriverEscape::SetDateStamp, date), 1u);
    EXPECT_EQ(std::string(pdev()->dateStamp), "22222222");
}

TEST_F(EscapeTest, FormCaptureTakesOnlyAFileOpenForWriting)
{
    HANDLE writable =
        CreateFileW(u"C:\\form.zlf", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(writable, INVALID_HANDLE_VALUE);
    HANDLE readOnly = CreateFileW(u"C:\\form.zlf", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
    const LONGLONG before = pdev()->formFile;
    auto send = [&](LONGLONG handle) {
        std::vector<BYTE> in(8);
        std::memcpy(in.data(), &handle, 8);
        return Escape(DriverEscape::SetFormCapture, in);
    };
    struct Case {
        const char* what;
        LONGLONG handle;
    };
    const Case refused[] = {
        {"none", 0}, {"invalid", -1}, {"no object", 0x7FFF1234}, {"read only", reinterpret_cast<intptr_t>(readOnly)}};
    for (const Case& c : refused) {
        EXPECT_EQ(send(c.handle), 0u) << c.what;
        EXPECT_EQ(pdev()->formFile, before) << c.what;
    }
    EXPECT_EQ(send(reinterpret_cast<intptr_t>(writable)), 1u);
    EXPECT_EQ(pdev()->formFile, reinterpret_cast<intptr_t>(writable));
    CloseHandle(readOnly);
}

}  // namespace

namespace {

// The drawing of a tab sheet to follow a page is captured, not sent, and defined as a stored
// stream under its name when its sheet prints.
TEST_F(EscapeTest, TabStreamIsCapturedAndDefinedUnderItsName)
{
    ASSERT_TRUE(session_.StartDoc(u"tab", jobId_));
    ASSERT_TRUE(session_.PrintPage(EmptyPages(1).pages[0], 1));
    const std::vector<BYTE> name = {'T', 'A', 'B', 'P', 'R', 'O', 'C', 'P', 'O', 'S', 'T', 0};
    ASSERT_EQ(Escape(DriverEscape::BeginSpoolSection, name), 1u);
    EXPECT_EQ(Escape(DriverEscape::BeginSpoolSection, name), 0u);  // one capture at a time
    ASSERT_EQ(Escape(DriverEscape::SetPageDefaultCtm, {}), 1u);    // captured, not sent
    ASSERT_EQ(Escape(DriverEscape::DefineStream, name), 1u);
    EXPECT_EQ(pdev()->parkedSpool, nullptr);
    EXPECT_EQ(Escape(DriverEscape::DefineStream, name), 0u);  // nothing captured any more
    ASSERT_EQ(Escape(DriverEscape::SetTabState3, Dword(1)), 1u);
    ASSERT_EQ(Escape(DriverEscape::TabProcPost, {}), 1u);
    ASSERT_TRUE(session_.EndDoc());
    const pclxl::Stream stream = pclxl::Decode(JobBytes());
    ASSERT_TRUE(stream.ok()) << stream.errors.front();
    std::vector<std::string> names;
    for (const pclxl::Operation& op : stream.operations) names.push_back(op.Name());
    const auto begin = std::find(names.begin(), names.end(), "BeginStream");
    ASSERT_NE(begin, names.end());
    const pclxl::Operation& definition = stream.operations[static_cast<size_t>(begin - names.begin())];
    EXPECT_EQ(definition.Find("StreamName")->value.Text(), "TABPROCPOST");
    EXPECT_EQ(std::count(names.begin(), names.end(), "SetPageDefaultCTM"), 0);  // only inside the stream
    const auto read = std::find(begin, names.end(), "ReadStream");
    ASSERT_NE(read, names.end());
    const pclxl::Bytes& data = stream.operations[static_cast<size_t>(read - names.begin())].data;
    const std::string text(data.begin(), data.end());
    EXPECT_EQ(text.rfind(") HP-PCL XL;2;1\n", 0), 0u);
    EXPECT_EQ(static_cast<BYTE>(text.back()), 0x74);  // SetPageDefaultCTM
}

}  // namespace
