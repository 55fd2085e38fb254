// Netbios answered from the adapters a test sets, reached as drivers reach it: NETAPI32.DLL
// loaded by name and its export bound.
#include <cstring>

#include "sandbox_fixture.h"
#include "win/kernel32.h"
#include "win/netapi32.h"
#include "win/platform_control.h"

namespace {

using NetbiosProc = UCHAR (*)(PNCB);

// Binds the Netbios export again for every test, so each one goes through the loaded module and
// not a direct call. The tests talk to it through Run alone, which builds the control block and
// cross-checks the result.
class NetbiosTest : public testing_support::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        module_ = LoadLibraryW(u"netapi32.dll");
        ASSERT_NE(module_, nullptr);
        netbios_ = GetProcAddressAs<NetbiosProc>(module_, "Netbios");
        ASSERT_NE(netbios_, nullptr);
    }
    // Each call starts from a zeroed NCB, so nothing carries over from an earlier command. The
    // return value and ncb_retcode must agree on failures as well as successes.
    UCHAR Run(UCHAR command, UCHAR lana, void* buffer, WORD length)
    {
        NCB ncb{};
        ncb.ncb_command = command;
        ncb.ncb_lana_num = lana;
        ncb.ncb_buffer = static_cast<UCHAR*>(buffer);
        ncb.ncb_length = length;
        const UCHAR answer = netbios_(&ncb);
        EXPECT_EQ(ncb.ncb_retcode, answer);
        return answer;
    }
    HMODULE module_ = nullptr;
    NetbiosProc netbios_ = nullptr;
};

TEST_F(NetbiosTest, NoAdaptersByDefault)
{
    LANA_ENUM lanas{};
    // A nonzero start value proves that the call writes the zero count itself; starting from 0, an
    // untouched buffer would pass too.
    lanas.length = 9;
    EXPECT_EQ(Run(NCBENUM, 0, &lanas, sizeof lanas), NRC_GOODRET);
    EXPECT_EQ(lanas.length, 0);
    ADAPTER_STATUS status{};
    EXPECT_NE(Run(NCBRESET, 0, nullptr, 0), NRC_GOODRET);
    EXPECT_NE(Run(NCBASTAT, 0, &status, sizeof status), NRC_GOODRET);
}

TEST_F(NetbiosTest, AdaptersAnswerAsSet)
{
    platform::NetbiosAdapter first;
    first.lana = 5;
    const BYTE address[6] = {0x02, 0x00, 0x5E, 0x10, 0x20, 0x30};
    std::memcpy(first.address, address, sizeof address);
    platform::NetbiosAdapter broken;
    broken.lana = 2;
    broken.resetFails = true;
    broken.statusFails = true;
    // The order of this list matters: the enumeration below expects LANA 5 before LANA 2, not
    // numeric order.
    platform::SetNetbiosAdapters({first, broken});

    LANA_ENUM lanas{};
    ASSERT_EQ(Run(NCBENUM, 0, &lanas, sizeof lanas), NRC_GOODRET);
    ASSERT_EQ(lanas.length, 2);
    EXPECT_EQ(lanas.lana[0], 5);
    EXPECT_EQ(lanas.lana[1], 2);

    EXPECT_EQ(Run(NCBRESET, 5, nullptr, 0), NRC_GOODRET);
    BYTE status[600] = {};
    ASSERT_EQ(Run(NCBASTAT, 5, status, sizeof status), NRC_GOODRET);
    EXPECT_EQ(std::memcmp(status, address, 6), 0);
    // Ten bytes would hold the six-byte address but not a whole status, so the call must report
    // the short buffer.
    EXPECT_EQ(Run(NCBASTAT, 5, status, 10), NRC_BUFLEN);

    EXPECT_NE(Run(NCBRESET, 2, nullptr, 0), NRC_GOODRET);
    EXPECT_NE(Run(NCBASTAT, 2, status, sizeof status), NRC_GOODRET);
    EXPECT_NE(Run(NCBASTAT, 7, status, sizeof status), NRC_GOODRET);  // no such LANA
    // One enumeration, two resets and four status calls make seven, so refused calls count too.
    // Another Run above this line changes the number.
    EXPECT_EQ(platform::NetbiosCallCount(), 7);

    platform::SetSandboxRoot(sandbox_);  // a fresh start forgets the adapters
    ASSERT_EQ(Run(NCBENUM, 0, &lanas, sizeof lanas), NRC_GOODRET);
    EXPECT_EQ(lanas.length, 0);
}

}  // namespace
