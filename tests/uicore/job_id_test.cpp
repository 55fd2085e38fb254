// The driver job identifier: the adapter's hardware address (first answering LANA in ascending
// order) and the UTC time without the year; otherwise a random machine part that differs for
// every document of the process, even within one millisecond.
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "uicore_fixture.h"
#include "win/platform_control.h"

namespace {

using uicore_test::UicoreInProcessTest;

// An arbitrary non-null value used only as a key: the escape handler is registered under it and
// each identifier request passes the same one.
HDC TestDc() { return reinterpret_cast<HDC>(static_cast<uintptr_t>(0x4DC)); }

// Requests may come from several threads at once, so the handler appends under the lock.
struct SentIdentifiers {
    std::mutex lock;
    std::vector<std::string> texts;
};

int RecordJobId(void* context, int escape, int inputSize, const char* input, int, char*)
{
    // The size is tested before input[26] is read. Index 26 must hold the terminator, after 12
    // digits of machine part and 14 of time, which also bounds the string built below.
    if (escape != DRVESC_SETJOBID || inputSize != static_cast<int>(kDriverJobIdBytes) || input[26] != 0) return 0;
    auto* sent = static_cast<SentIdentifiers*>(context);
    std::lock_guard guard(sent->lock);
    sent->texts.emplace_back(input);
    return 1;
}

class JobIdTest : public UicoreInProcessTest {
protected:
    void SetUp() override
    {
        UicoreInProcessTest::SetUp();
        // The third field is the weekday, so the day is 14, not 1.
        SYSTEMTIME utc{2026, 12, 1, 14, 11, 5, 9, 123};
        ASSERT_TRUE(platform::SetFixedClock(utc));
        platform::SetDcEscapeHandler(TestDc(), &RecordJobId, &sent_);
    }
    void TearDown() override
    {
        // The handler holds a pointer to sent_, so it is taken out before the fixture is
        // destroyed.
        platform::SetDcEscapeHandler(TestDc(), nullptr, nullptr);
        platform::SetRealClock();
        UicoreInProcessTest::TearDown();
    }
    std::string MakeOne()
    {
        EXPECT_EQ(Udc_MakeDriverJobId(nullptr, TestDc()), 1);
        std::lock_guard guard(sent_.lock);
        // The newest text belongs to this call only while no other thread is making identifiers.
        return sent_.texts.empty() ? std::string() : sent_.texts.back();
    }
    static platform::NetbiosAdapter Adapter(BYTE lana, std::initializer_list<BYTE> address)
    {
        platform::NetbiosAdapter adapter;
        adapter.lana = lana;
        std::copy(address.begin(), address.end(), adapter.address);
        return adapter;
    }
    SentIdentifiers sent_;
};

// Two hex digits a field, four for the milliseconds: 12 is 0C, 14 is 0E, 123 is 007B.
constexpr char kTimePart[] = "0C0E0B0509007B";  // December 14th, 11:05:09.123 UTC

TEST_F(JobIdTest, AddressOfTheLowestAnsweringLanaAndTheUtcTime)
{
    // LANA 3 is listed first, so the expected address of LANA 1 shows that the number decides, not
    // the list order.
    platform::SetNetbiosAdapters(
        {Adapter(3, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}), Adapter(1, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x0F})});
    // With a local offset in force, an identifier built from local time would not match kTimePart.
    platform::SetLocalTimeOffset(540);
    const std::string id = MakeOne();
    platform::SetLocalTimeOffset(0);
    EXPECT_EQ(id, std::string("AABBCCDDEE0F") + kTimePart);
    EXPECT_EQ(std::string(Udc_LastDriverJobId()), id);

    platform::NetbiosAdapter silent = Adapter(1, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x0F});
    // A failed status query only passes the search on to LANA 3; a failed reset, in the next test,
    // ends it.
    silent.statusFails = true;
    platform::SetNetbiosAdapters({Adapter(3, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}), silent});
    EXPECT_EQ(MakeOne(), std::string("001122334455") + kTimePart);
}

TEST_F(JobIdTest, RandomMachinePartWhereNoAdapterIsTaken)
{
    platform::NetbiosAdapter resetFails = Adapter(1, {1, 2, 3, 4, 5, 6});
    resetFails.resetFails = true;
    platform::NetbiosAdapter silent = Adapter(2, {1, 2, 3, 4, 5, 6});
    silent.statusFails = true;
    struct Case {
        const char* name;
        std::vector<platform::NetbiosAdapter> adapters;
        bool netapiLoaded;
    } cases[] = {
        {"no adapter", {}, false},
        {"first reset fails, later LANAs not tried", {resetFails, Adapter(3, {9, 9, 9, 9, 9, 9})}, false},
        {"no adapter answers", {silent}, false},
        {"netapi32 already loaded", {Adapter(3, {9, 9, 9, 9, 9, 9})}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::SetNetbiosAdapters(c.adapters);
        // Holding the module loaded during the call leads to the random part without one Netbios
        // call.
        HMODULE netapi = c.netapiLoaded ? LoadLibraryW(u"netapi32.dll") : nullptr;
        const std::string id = MakeOne();
        if (netapi) {
            EXPECT_EQ(platform::NetbiosCallCount(), 0);
            FreeLibrary(netapi);
        }
        // Stops here on a short text, since substr(12) throws when the text has fewer than 12
        // characters.
        ASSERT_EQ(id.size(), 26u);
        // The first six digits are fixed; the six after them vary, so they are only checked to be
        // uppercase hex.
        EXPECT_EQ(id.substr(0, 6), "ACDE48");
        EXPECT_EQ(id.substr(12), kTimePart);
        EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    }
}

TEST_F(JobIdTest, EveryDocumentOfOneMillisecondGetsItsOwnIdentifier)
{
    // The clock stands still, so all 4 x 250 identifiers share one time part and can differ only
    // in the machine part.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 250; ++i) Udc_MakeDriverJobId(nullptr, TestDc());
        });
    // After the joins nothing appends any more, so texts is read without the lock.
    for (std::thread& thread : threads) thread.join();
    std::set<std::string> distinct(sent_.texts.begin(), sent_.texts.end());
    // A refused request would lower this count; a repeated identifier would shrink only the set.
    EXPECT_EQ(sent_.texts.size(), 1000u);
    EXPECT_EQ(distinct.size(), sent_.texts.size());
}

}  // namespace
