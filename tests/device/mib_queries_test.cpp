// QELMAR_D's MIB queries against a real SNMP agent (snmp_agent.h): net-snmp's snmpd started in the
// foreground on a free loopback port with the printer of snmpd_printer.conf, and stopped by its pid.
// The tests are skipped when snmpd is not installed.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "mib_queries.h"
#include "model.h"
#include "sandbox_fixture.h"
#include "snmp_agent.h"
#include "snmp_layer.h"
#include "win/advapi32.h"
#include "win/errors.h"

DLLEXPORT BOOL MIB_IsAccessOK(LPCSTR host);
DLLEXPORT BOOL MIB_OptionRequest(LPCSTR host, int count, OptionRequestItem* items);
DLLEXPORT BOOL MIB_MrkSupRequest(LPCSTR host, int count, ConsumableItem* items);
DLLEXPORT MibOverlayList* MIB_OverlayRequest(LPCSTR host, int set);
DLLEXPORT MibProfileList* MIB_ProfileRequest(LPCSTR host);
DLLEXPORT void MIB_FreeOverlayInfo(void* list);
DLLEXPORT void MIB_FreeProfileInfo(void* list);

namespace {

using testing_support::SnmpAgent;

class MibQueryTest : public testing_support::SandboxTest {
protected:
    static void SetUpTestSuite() { agent = new SnmpAgent(QELMAR_SNMPD_CONFIG); }
    static void TearDownTestSuite()
    {
        delete agent;
        agent = nullptr;
    }
    void SetUp() override
    {
        SandboxTest::SetUp();
        if (!agent->Installed())
            GTEST_SKIP() << "snmpd is not installed (Debian package snmpd): the agent tests are skipped";
        ASSERT_TRUE(agent->Ready()) << "snmpd did not answer on its port";
        Dev_LoadSnmpLayer();
        Dev_SetSnmpAgentPort(agent->Port());
        Dev_SetDefaultReadCommunity("tamrok");
        Dev_SetVendorName("VARDEN TESSORA");
    }
    void TearDown() override
    {
        Dev_SetSnmpAgentPort(0);
        SandboxTest::TearDown();
    }
    static SnmpAgent* agent;
};
SnmpAgent* MibQueryTest::agent = nullptr;

TEST_F(MibQueryTest, TheDeviceAnswersByAddressAndByName)
{
    for (const char* host : {"127.0.0.1", "localhost"}) EXPECT_EQ(MIB_IsAccessOK(host), TRUE) << host;
    SetLastError(0);
    EXPECT_EQ(MIB_IsAccessOK(""), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(MibQueryTest, OptionKeywordsFollowTheAgentsObjects)
{
    const struct {
        const char* feature;
        const char* value;
    } cases[] = {
        {"OpMachine", "OpMachine2"},           {"opmemory", "512MB"},         {"OpHDD", "EnaOpHDD"},
        {"OpMemoryCard1", "DisOpMemoryCard1"}, {"OpInTray2", "EnaOpInTray2"}, {"OpInTray3", "DisOpInTray3"},
        {"OpInTray4", "EnaOpInTray4"},         {"OpDuplex", "DisOpDuplex"},   {"OpOutTray1", "EnaOpOutTray1"},
        {"OpOutTray2", "DisOpOutTray2"},       {"OpNoSuchOption", ""},
    };
    std::vector<OptionRequestItem> items(std::size(cases));
    for (size_t i = 0; i < items.size(); ++i) {
        std::strcpy(items[i].feature, cases[i].feature);
        std::memset(items[i].value, 'x', sizeof items[i].value);
    }
    ASSERT_EQ(MIB_OptionRequest("127.0.0.1", static_cast<int>(items.size()), items.data()), TRUE);
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_STREQ(items[i].value, cases[i].value) << cases[i].feature;
        EXPECT_EQ(items[i].value[31], 0) << cases[i].feature;
    }
}

// The agent's supplies (snmpd_printer.conf): cyan 50 of 200 is 25 percent, magenta 3 of a capacity of 0
// counts as full, yellow's "some remaining" (-3) is state 7 without a percentage, black (absent) is
// cleared, the waste box's level 1 is nearly full.
TEST_F(MibQueryTest, SupplyLevelsAndStatesAreReadOrCleared)
{
    const struct {
        const char* name;
        int kind, value;
        COLORREF colour;
    } cases[] = {
        {"Consumable1", 0, 0, 0},  {"Consumable2", 1, 25, 0x00FFFF00}, {"Consumable3", 1, 100, 0x00FF00FF},
        {"Consumable4", 2, 7, 0},  {"Consumable5", 0, 0, 0},           {"Consumable6", 3, 0, 0},
        {"consumable11", 2, 3, 0},
    };
    std::vector<ConsumableItem> items(std::size(cases));
    for (size_t i = 0; i < items.size(); ++i) {
        std::strcpy(items[i].name, cases[i].name);
        items[i].kind = items[i].value = 77;
    }
    ASSERT_EQ(MIB_MrkSupRequest("127.0.0.1", static_cast<int>(items.size()), items.data()), TRUE);
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(items[i].kind, cases[i].kind);
        EXPECT_EQ(items[i].value, cases[i].value);
        EXPECT_EQ(items[i].colour, cases[i].colour);
    }
    ConsumableItem unknown[2] = {};
    std::strcpy(unknown[0].name, "Consumable2");
    std::strcpy(unknown[1].name, "Toner");
    EXPECT_EQ(MIB_MrkSupRequest("127.0.0.1", 2, unknown), FALSE);
    EXPECT_EQ(unknown[0].value, 25) << "the items before the unknown name keep their answers";
}

TEST_F(MibQueryTest, OverlaySetsHoldTheFormsOfTheirStorage)
{
    const struct {
        int set;
        std::vector<std::string> names, descriptions;
    } cases[] = {{0, {"FORM-A", "FORM-C"}, {"Letterhead", "Delivery note"}}, {1, {"FORM-B"}, {"Invoice"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        MibOverlayList* list = MIB_OverlayRequest("127.0.0.1", c.set);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count, static_cast<int32_t>(c.names.size()));
        for (int32_t i = 0; i < list->count; ++i) {
            EXPECT_EQ(list->records[i].name, c.names[i]);
            EXPECT_EQ(list->records[i].description, c.descriptions[i]);
            EXPECT_STREQ(list->records[i].storage, "OvlForm_HDD");
        }
        MIB_FreeOverlayInfo(list);
    }
    SetLastError(0);
    EXPECT_EQ(MIB_OverlayRequest("127.0.0.1", 2), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(MibQueryTest, DeviceLinkProfilesAreListedOnlyWhenTheModelUsesThem)
{
    auto* model = static_cast<ModelRecord*>(std::calloc(1, sizeof(ModelRecord)));
    ModelRecord* saved = g_modelRecord;
    g_modelRecord = model;
    const struct {
        LONG useDeviceLink;
        std::vector<std::string> lists[3];
    } cases[] = {
        {1, {{"P-RGB", "P-Link"}, {"P-Link", "P-Out"}, {"P-Out"}}},
        {0, {{"P-RGB"}, {"P-Out"}, {"P-Out"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.useDeviceLink);
        model->UseDeviceLinkProfile = c.useDeviceLink;
        MibProfileList* list = MIB_ProfileRequest("127.0.0.1");
        ASSERT_NE(list, nullptr);
        for (int l = 0; l < 3; ++l) {
            std::vector<std::string> names;
            for (int32_t i = 0; i < list->lists[l].count; ++i) names.push_back(list->lists[l].records[i].name);
            EXPECT_EQ(names, c.lists[l]) << "list " << l + 1;
        }
        ASSERT_GE(list->lists[0].count, 1);
        EXPECT_STREQ(list->lists[0].records[0].storage, "Prof_HDD");
        EXPECT_EQ(list->lists[0].records[0].kind, 6);
        EXPECT_STREQ(list->lists[0].records[0].description, "Office RGB");
        MIB_FreeProfileInfo(list);
    }
    g_modelRecord = saved;
    std::free(model);
}

TEST_F(MibQueryTest, TheCommunityIsASettingTheMachinesRegistryOverrides)
{
    Dev_SetDefaultReadCommunity("public");
    SetLastError(0);
    EXPECT_EQ(MIB_IsAccessOK("127.0.0.1"), FALSE) << "the agent does not answer another community";
    EXPECT_EQ(GetLastError(), 4102u);

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\VARDEN TESSORA", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const char16_t value[] = u"tamrok";
    ASSERT_EQ(RegSetValueExW(key, u"SnmpReadCommunity", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(MIB_IsAccessOK("127.0.0.1"), TRUE) << "the registry's community";
}

TEST_F(MibQueryTest, AStoppedAgentHangsNothing)
{
    SnmpAgent stopped(QELMAR_SNMPD_CONFIG);
    ASSERT_TRUE(stopped.Ready());
    Dev_SetSnmpAgentPort(stopped.Port());
    stopped.Stop();
    OptionRequestItem item{};
    std::strcpy(item.feature, "OpInTray2");
    EXPECT_EQ(MIB_IsAccessOK("127.0.0.1"), FALSE);
    EXPECT_EQ(MIB_OptionRequest("127.0.0.1", 1, &item), TRUE);
    EXPECT_STREQ(item.value, "") << "no answer leaves the value empty";
    EXPECT_EQ(MIB_OverlayRequest("127.0.0.1", 0), nullptr);
    // The supplies query reads no level from a port that refuses every request: it fails, so
    // that the consumables dialog tells the user, and leaves the supply not read.
    ConsumableItem supply{};
    std::strcpy(supply.name, "Consumable2");
    supply.kind = supply.value = 77;
    EXPECT_EQ(MIB_MrkSupRequest("127.0.0.1", 1, &supply), FALSE);
    EXPECT_EQ(supply.kind, 0);
    EXPECT_EQ(supply.value, 0);
}

// True when the host has an IPv6 loopback interface to listen on.
bool HasIpv6Loopback()
{
    const int fd = socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) close(fd);
    return bound;
}

// True when `name` resolves to both an IPv6 and an IPv4 address on this host.
bool NamesBothFamilies(const char* name)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0) return false;
    bool v4 = false, v6 = false;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        v4 = v4 || a->ai_family == AF_INET;
        v6 = v6 || a->ai_family == AF_INET6;
    }
    freeaddrinfo(found);
    return v4 && v6;
}

// A printer whose agent listens on the IPv6 loopback only.
class MibQueryOverIpv6Test : public testing_support::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        if (!agent_.Installed()) GTEST_SKIP() << "snmpd is not installed (Debian package snmpd): the test is skipped";
        if (!HasIpv6Loopback()) GTEST_SKIP() << "the host has no IPv6 loopback interface";
        ASSERT_TRUE(agent_.Ready()) << "snmpd did not answer on [::1]:" << agent_.Port();
        Dev_LoadSnmpLayer();
        Dev_SetSnmpTimeouts(200, 200);
        Dev_SetDefaultReadCommunity("tamrok");
    }
    void TearDown() override
    {
        Dev_SetSnmpTimeouts(0, 0);
        Dev_SetSnmpAgentPort(0);
        SandboxTest::TearDown();
    }
    // Whether the agent's supplies are read at `host`: the access check and cyan at 50 of 200.
    static void ExpectAnswers(const char* host, bool answers)
    {
        SCOPED_TRACE(host);
        EXPECT_EQ(MIB_IsAccessOK(host), answers ? TRUE : FALSE);
        ConsumableItem cyan{};
        std::strcpy(cyan.name, "Consumable2");
        EXPECT_EQ(MIB_MrkSupRequest(host, 1, &cyan), answers ? TRUE : FALSE);
        EXPECT_EQ(cyan.value, answers ? 25 : 0);
    }
    SnmpAgent agent_{QELMAR_SNMPD_CONFIG, "::1"};
};

// Its literal, in either spelling, is asked over IPv6 and answers as the IPv4 agent does; its
// IPv4 loopback address answers nothing.
TEST_F(MibQueryOverIpv6Test, AnIpv6AddressIsAskedOverIpv6)
{
    Dev_SetSnmpAgentPort(agent_.Port());
    ExpectAnswers("::1", true);
    ExpectAnswers("0:0:0:0:0:0:0:1", true);
    ExpectAnswers("127.0.0.1", false);
}

// A name of both families (localhost, where the host names it so): an agent listening on either
// loopback only is reached, whichever address the resolver gives first; the one that refuses is
// left for the other.
TEST_F(MibQueryOverIpv6Test, ANameOfBothFamiliesReachesAnAgentOnEither)
{
    if (!NamesBothFamilies("localhost")) GTEST_SKIP() << "localhost names one family only on this host";
    Dev_SetSnmpAgentPort(agent_.Port());
    ExpectAnswers("localhost", true);
    SnmpAgent ipv4(QELMAR_SNMPD_CONFIG);
    ASSERT_TRUE(ipv4.Ready());
    Dev_SetSnmpAgentPort(ipv4.Port());
    ExpectAnswers("localhost", true);
}

// A device whose address takes requests and never answers: a UDP socket on a loopback port that
// counts the requests that reach it.
class SilentDevice {
public:
    SilentDevice()
    {
        socket_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ >= 0 && bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SilentDevice()
    {
        if (socket_ >= 0) close(socket_);
    }
    USHORT Port() const { return port_; }
    // The requests that arrived since the last count.
    int TakeRequests()
    {
        int count = 0;
        unsigned char datagram[4096];
        while (recv(socket_, datagram, sizeof datagram, MSG_DONTWAIT) > 0) ++count;
        return count;
    }

private:
    int socket_ = -1;
    USHORT port_ = 0;
};

class SilentDeviceTest : public testing_support::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        ASSERT_NE(device_.Port(), 0);
        Dev_LoadSnmpLayer();
        Dev_SetSnmpAgentPort(device_.Port());
        Dev_SetSnmpTimeouts(20, 20);
        Dev_SetDefaultReadCommunity("tamrok");
    }
    void TearDown() override
    {
        Dev_SetSnmpTimeouts(0, 0);
        Dev_SetSnmpAgentPort(0);
        SandboxTest::TearDown();
    }
    SilentDevice device_;
};

// Every query of an acquisition against a device that never answers: the first request is sent
// with its retries (the access check once more, the queries three times more), then the query
// stops and fails with the no-answer error; the items it did not read are cleared.
TEST_F(SilentDeviceTest, EachQueryStopsAtItsFirstUnansweredRequest)
{
    std::vector<OptionRequestItem> options(11);
    const char* features[] = {"OpMachine", "OpMemory",  "OpMemoryCard1", "OpHDD",      "OpInTray2", "OpInTray3",
                              "OpInTray4", "OpInTray5", "OpDuplex",      "OpOutTray1", "OpOutTray2"};
    for (size_t i = 0; i < options.size(); ++i) {
        std::strcpy(options[i].feature, features[i]);
        std::memset(options[i].value, 'x', sizeof options[i].value);
    }
    std::vector<ConsumableItem> supplies(12);
    for (size_t i = 0; i < supplies.size(); ++i) {
        std::snprintf(supplies[i].name, sizeof supplies[i].name, "Consumable%zu", i + 1);
        supplies[i].kind = supplies[i].value = 77;
    }
    const struct {
        const char* query;
        std::function<bool()> run;  // true: the query answered success
        int requests;
    } cases[] = {
        {"access check", [] { return MIB_IsAccessOK("127.0.0.1") != FALSE; }, 2},
        {"options", [&] { return MIB_OptionRequest("127.0.0.1", 11, options.data()) != FALSE; }, 4},
        {"supplies", [&] { return MIB_MrkSupRequest("127.0.0.1", 12, supplies.data()) != FALSE; }, 4},
        {"overlay forms", [] { return MIB_OverlayRequest("127.0.0.1", 0) != nullptr; }, 4},
        {"colour profiles", [] { return MIB_ProfileRequest("127.0.0.1") != nullptr; }, 4},
    };
    int total = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        device_.TakeRequests();
        SetLastError(0);
        EXPECT_FALSE(c.run());
        EXPECT_EQ(GetLastError(), kSnmpNoAnswer);
        const int requests = device_.TakeRequests();
        EXPECT_EQ(requests, c.requests);
        total += requests;
    }
    EXPECT_EQ(total, 18) << "the whole acquisition waits out 18 time-outs, not 70";
    for (const OptionRequestItem& item : options) EXPECT_EQ(std::string(item.value, 32), std::string(32, '\0'));
    for (const ConsumableItem& item : supplies) {
        EXPECT_EQ(item.kind, 0) << item.name;
        EXPECT_EQ(item.value, 0) << item.name;
    }
}

}  // namespace
