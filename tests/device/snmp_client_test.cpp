// The built-in SNMP version 1 client: the encoding vectors, the decoding of answers an agent may
// send (and some no agent sends), the exchange with a scripted responder on a loopback port that
// checks each request byte for byte, and the layer taking it where the system has no SNMP
// libraries.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "sandbox_fixture.h"
#include "snmp_layer.h"
#include "win/platform_control.h"
#include "win/errors.h"
#include "win/winsock2.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Of(const SnmpTlv& element) { return Bytes(element.data, element.data + element.length); }

// ---- Hand-built BER for the answers ----
Bytes Tlv(BYTE tag, const Bytes& content)
{
    Bytes out{tag};
    if (content.size() < 128) {
        out.push_back(static_cast<BYTE>(content.size()));
    } else {
        out.push_back(0x82);
        out.push_back(static_cast<BYTE>(content.size() >> 8));
        out.push_back(static_cast<BYTE>(content.size()));
    }
    out.insert(out.end(), content.begin(), content.end());
    return out;
}
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes Int(LONG value)
{
    SnmpTlv seq;
    Dev_TlvCreate(&seq, 0x30, 0, nullptr);
    Dev_TlvAppendInteger(&seq, value);
    Bytes out(seq.data + 2, seq.data + seq.length);
    Dev_TlvFree(&seq);
    return out;
}
Bytes Text(const std::string& text) { return Tlv(0x04, Bytes(text.begin(), text.end())); }

// sysObjectID.0 as asked, 1.3.6.1.2.1.1.2.0.
const Bytes kSysObjectId = {0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00};

struct AnswerParts {
    std::string community = "tamrok";
    BYTE pdu = 0xA2;
    LONG id = 257;
    LONG status = 0;
    Bytes name = kSysObjectId;
    Bytes value = Tlv(0x06, {0x2B, 0x06, 0x01, 0x04, 0x01, 0x83, 0x9D, 0x2A});  // 1.3.6.1.4.1.52906
};
Bytes Answer(const AnswerParts& a)
{
    return Tlv(
        0x30, Cat({Int(0), Text(a.community),
                   Tlv(a.pdu, Cat({Int(a.id), Int(a.status), Int(0), Tlv(0x30, Tlv(0x30, Cat({a.name, a.value})))}))}));
}

// A binding list of one name with a NULL value, owned by the test.
struct OneBinding {
    explicit OneBinding(const char* oid)
    {
        binding.value.asnType = ASN_NULL;
        ok = Dev_SnmpStrToOid(oid, &binding.name);
        list.list = &binding;
        list.len = 1;
    }
    ~OneBinding()
    {
        list.list = nullptr;
        Dev_SnmpVarBindFree(&binding);
    }
    SnmpVarBind binding{};
    SnmpVarBindList list{};
    BOOL ok = FALSE;
};

// ---- Encoding ----

TEST(SnmpEncoding, AGetRequestEncodesByteForByte)
{
    OneBinding one(".1.3.6.1.2.1.1.2.0");
    ASSERT_TRUE(one.ok);
    SnmpTlv message;
    ASSERT_TRUE(Dev_SnmpBuildRequest("tamrok", 257, 0xA0, one.list, &message));
    const Bytes expected = {0x30, 0x27, 0x02, 0x01, 0x00, 0x04, 0x06, 't',  'a',  'm',  'r',  'o',  'k',  0xA0,
                            0x1A, 0x02, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E, 0x30,
                            0x0C, 0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00, 0x05, 0x00};
    EXPECT_EQ(Of(message), expected);
    Dev_TlvFree(&message);
}

TEST(SnmpEncoding, IntegersTakeTheirShortestForm)
{
    const struct {
        LONG value;
        Bytes bytes;
    } cases[] = {
        {384, {0x02, 0x02, 0x01, 0x80}},
        {32768, {0x02, 0x03, 0x00, 0x80, 0x00}},
        {65281, {0x02, 0x03, 0x00, 0xFF, 0x01}},
        {0, {0x02, 0x01, 0x00}},
        {-1, {0x02, 0x01, 0xFF}},
        {-129, {0x02, 0x02, 0xFF, 0x7F}},
        {INT_MIN, {0x02, 0x04, 0x80, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) EXPECT_EQ(Int(c.value), c.bytes) << c.value;
}

TEST(SnmpEncoding, LongContentTakesTwoLengthBytes)
{
    const struct {
        UINT length;
        Bytes head;
    } cases[] = {{127, {0x04, 0x7F}}, {128, {0x04, 0x82, 0x00, 0x80}}, {200, {0x04, 0x82, 0x00, 0xC8}}};
    for (const auto& c : cases) {
        SnmpTlv element;
        Dev_TlvCreate(&element, 0x04, c.length, nullptr);
        ASSERT_EQ(element.length, c.head.size() + c.length);
        EXPECT_EQ(Bytes(element.data, element.data + c.head.size()), c.head) << c.length;
        Dev_TlvFree(&element);
    }
}

TEST(SnmpEncoding, ANameThatBreaksTheRulesStopsTheRequest)
{
    UINT firstTooLarge[] = {3, 1, 2};
    UINT secondTooLarge[] = {1, 40, 2};
    UINT oneArc[] = {1};
    std::vector<UINT> tooLong(2 + 40, 0xFFFFFFFFu);  // five bytes per arc: past 128 bytes
    tooLong[0] = 1;
    tooLong[1] = 3;
    const struct {
        const char* what;
        AsnObjectIdentifier name;
    } cases[] = {{"first arc 3", {3, firstTooLarge}},
                 {"second arc 40", {3, secondTooLarge}},
                 {"one arc", {1, oneArc}},
                 {"content over 128 bytes", {static_cast<UINT>(tooLong.size()), tooLong.data()}}};
    for (const auto& c : cases) {
        SnmpVarBind binding{};
        binding.name = c.name;
        binding.value.asnType = ASN_NULL;
        SnmpVarBindList list{&binding, 1};
        SnmpTlv message;
        EXPECT_FALSE(Dev_SnmpBuildRequest("tamrok", 257, 0xA0, list, &message)) << c.what;
        EXPECT_EQ(message.data, nullptr) << c.what;
    }
}

TEST(SnmpEncoding, OidTextsConvertWithinTheirLimits)
{
    const struct {
        const char* text;
        UINT arcs;  // 0: the conversion fails
    } cases[] = {
        {".1.3.6.1.2.1.25.2.3.1.5.1", 12},
        {"1.3.6.1", 4},
        {"1..3", 3},
        {"1.3.4294967295", 3},
        {"1.3.4294967296", 0},
        {"1", 0},
        {"4.1", 0},
        {"1.40", 0},
        {"1.3.6a.1", 0},
        {"1.3.1234567890123456", 0},
    };
    for (const auto& c : cases) {
        AsnObjectIdentifier oid{};
        EXPECT_EQ(Dev_SnmpStrToOid(c.text, &oid), c.arcs ? TRUE : FALSE) << c.text;
        EXPECT_EQ(oid.idLength, c.arcs) << c.text;
        Dev_SnmpOidFree(&oid);
    }
    std::string long129 = "1.3";
    for (int i = 0; i < 127; ++i) long129 += ".1";
    AsnObjectIdentifier oid{};
    EXPECT_FALSE(Dev_SnmpStrToOid(long129.c_str(), &oid)) << "129 arcs";
    EXPECT_TRUE(Dev_SnmpStrToOid(long129.substr(0, long129.size() - 2).c_str(), &oid)) << "128 arcs";
    Dev_SnmpOidFree(&oid);
}

// ---- Decoding ----

TEST(SnmpDecoding, IntegerContentIsSignExtendedOrCutToItsLowFourBytes)
{
    const BYTE minusOne[] = {0xFF, 0xFF};
    const BYTE fiveBytes[] = {0x00, 0x80, 0x00, 0x00, 0x00};
    EXPECT_EQ(Dev_TlvDecodeInteger(minusOne, 2), -1);
    EXPECT_EQ(Dev_TlvDecodeInteger(fiveBytes, 5), INT_MIN);
}

TEST(SnmpDecoding, AnswersAreAcceptedOnlyInTheirExpectedForm)
{
    auto withValue = [](Bytes value) {
        AnswerParts a;
        a.value = std::move(value);
        return Answer(a);
    };
    Bytes fortyArcs = {0x2B};
    for (int i = 0; i < 39; ++i) fortyArcs.push_back(0x01);
    AnswerParts other;
    other.community = "public";
    AnswerParts request;
    request.pdu = 0xA0;
    AnswerParts foreign;
    foreign.id = 300;
    AnswerParts otherName;
    otherName.name = {0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x03, 0x00};
    Bytes pastTheEnd = Answer(AnswerParts{});
    pastTheEnd[1] += 1;  // the outer length claims one byte more than the datagram holds
    Bytes truncated = Answer(AnswerParts{});
    truncated.resize(truncated.size() - 3);

    const struct {
        const char* what;
        Bytes datagram;
        SnmpAnswer answer;
    } cases[] = {
        {"a plain answer", Answer(AnswerParts{}), SnmpAnswer::Accepted},
        {"another community", Answer(other), SnmpAnswer::OtherCommunity},
        {"a GetRequest instead of a GetResponse", Answer(request), SnmpAnswer::BadFormat},
        {"another request id", Answer(foreign), SnmpAnswer::ForeignRequestId},
        {"a length past the end", pastTheEnd, SnmpAnswer::BadFormat},
        {"a datagram cut short", truncated, SnmpAnswer::BadFormat},
        {"an object identifier value of 40 arcs", withValue(Tlv(0x06, fortyArcs)), SnmpAnswer::BadFormat},
        {"an arc above 32 bits", withValue(Tlv(0x06, {0x2B, 0x90, 0x80, 0x80, 0x80, 0x00})), SnmpAnswer::BadFormat},
        {"an unfinished arc", withValue(Tlv(0x06, {0x2B, 0x86})), SnmpAnswer::BadFormat},
        {"a value tag 0x80", withValue(Tlv(0x80, {})), SnmpAnswer::BadFormat},
        {"the answer names another object", Answer(otherName), SnmpAnswer::BadFormat},
        {"empty", Bytes{}, SnmpAnswer::BadFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OneBinding one("1.3.6.1.2.1.1.2.0");
        EXPECT_EQ(Dev_SnmpDecodeResponse(c.datagram.data(), static_cast<UINT>(c.datagram.size()), "tamrok", 257,
                                         one.binding.name, &one.binding, nullptr, nullptr),
                  c.answer);
        if (c.answer == SnmpAnswer::Accepted) {
            ASSERT_EQ(one.binding.value.asnType, ASN_OBJECTIDENTIFIER);
            const AsnObjectIdentifier& value = one.binding.value.asnValue.object;
            ASSERT_EQ(value.idLength, 7u);
            EXPECT_EQ(value.ids[6], 52906u);
        }
    }
}

TEST(SnmpDecoding, ANullValueWithNoSuchNameIsAnAnswer)
{
    AnswerParts a;
    a.status = 2;
    a.value = {0x05, 0x00};
    const Bytes datagram = Answer(a);
    OneBinding one("1.3.6.1.2.1.1.2.0");
    LONG status = -1, index = -1;
    EXPECT_EQ(Dev_SnmpDecodeResponse(datagram.data(), static_cast<UINT>(datagram.size()), "tamrok", 257,
                                     one.binding.name, &one.binding, &status, &index),
              SnmpAnswer::Accepted);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(one.binding.value.asnType, ASN_NULL);
    EXPECT_EQ(one.binding.name.idLength, 9u) << "the name asked for stays";
}

// ---- Exchange with a scripted responder ----

// A UDP responder on a free loopback port: each received datagram is recorded and handed to the
// script, whose datagrams are sent back in order (none: silence).
class Responder {
public:
    using Script = std::function<std::vector<Bytes>(const Bytes& request, int index)>;
    explicit Responder(Script script) : script_(std::move(script))
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        socket_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        int length = sizeof address;
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~Responder()
    {
        stop_ = true;
        thread_.join();
        closesocket(socket_);
        WSACleanup();
    }
    USHORT Port() const { return port_; }
    std::vector<Bytes> Received()
    {
        std::lock_guard guard(lock_);
        return received_;
    }

private:
    void Run()
    {
        while (!stop_) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(socket_, &readable);
            timeval wait{0, 20000};
            if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
            Bytes buffer(8192);
            sockaddr_in from{};
            int fromLength = sizeof from;
            const int n = recvfrom(socket_, reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()), 0,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n <= 0) continue;
            buffer.resize(static_cast<size_t>(n));
            int index;
            {
                std::lock_guard guard(lock_);
                received_.push_back(buffer);
                index = static_cast<int>(received_.size()) - 1;
            }
            for (const Bytes& reply : script_(buffer, index))
                sendto(socket_, reinterpret_cast<const char*>(reply.data()), static_cast<int>(reply.size()), 0,
                       reinterpret_cast<sockaddr*>(&from), fromLength);
        }
    }
    Script script_;
    SOCKET socket_ = INVALID_SOCKET;
    USHORT port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<Bytes> received_;
};

class SnmpExchangeTest : public ::testing::Test {
protected:
    void TearDown() override { Dev_SetSnmpAgentPort(0); }
    // One request for sysObjectID.0 with the given time-out and retries; the result and last error.
    std::pair<int, DWORD> Ask(USHORT port, int timeoutMs, int retries, OneBinding& one, LONG* status = nullptr)
    {
        Dev_SetSnmpAgentPort(port);
        SnmpSessionHandle session = Dev_SnmpOpen("127.0.0.1", "tamrok", timeoutMs, retries);
        EXPECT_NE(session, nullptr);
        if (!session) return {0, GetLastError()};
        SetLastError(0);
        const int result = Dev_SnmpRequest(session, 0xA0, &one.list, status, nullptr);
        const DWORD error = GetLastError();
        Dev_SnmpClose(session);
        return {result, error};
    }
};

const Bytes kFirstRequest = {0x30, 0x27, 0x02, 0x01, 0x00, 0x04, 0x06, 't',  'a',  'm',  'r',  'o',  'k',  0xA0,
                             0x1A, 0x02, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E, 0x30,
                             0x0C, 0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00, 0x05, 0x00};

TEST_F(SnmpExchangeTest, TheAnswerToTheRequestIsTakenAndAnswersToOthersAreSkipped)
{
    AnswerParts foreign;
    foreign.id = 999;
    Responder responder([&](const Bytes&, int) { return std::vector<Bytes>{Answer(foreign), Answer(AnswerParts{})}; });
    OneBinding one(".1.3.6.1.2.1.1.2.0");
    const auto [result, error] = Ask(responder.Port(), 2000, 3, one);
    EXPECT_EQ(result, 1) << error;
    EXPECT_EQ(one.binding.value.asnType, ASN_OBJECTIDENTIFIER);
    const std::vector<Bytes> received = responder.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], kFirstRequest);
}

TEST_F(SnmpExchangeTest, SilenceIsAskedRetriesPlusOneTimesThenFails)
{
    Responder responder([](const Bytes&, int) { return std::vector<Bytes>{}; });
    OneBinding one(".1.3.6.1.2.1.1.2.0");
    const auto [result, error] = Ask(responder.Port(), 50, 2, one);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(error, 4102u);
    const std::vector<Bytes> received = responder.Received();
    ASSERT_EQ(received.size(), 3u);
    for (const Bytes& request : received) EXPECT_EQ(request, kFirstRequest) << "the same bytes each time";
}

TEST_F(SnmpExchangeTest, FaultyAnswersFailTheRequest)
{
    AnswerParts other;
    other.community = "public";
    const struct {
        const char* what;
        Bytes reply;
        DWORD error;
    } cases[] = {
        {"a datagram of 5,000 bytes", Bytes(5000, 0x30), static_cast<DWORD>(-1)},
        {"another community", Answer(other), ERROR_ACCESS_DENIED},
        {"not an answer", Bytes{0x02, 0x01, 0x00}, ERROR_BAD_FORMAT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Responder responder([&](const Bytes&, int) { return std::vector<Bytes>{c.reply}; });
        OneBinding one(".1.3.6.1.2.1.1.2.0");
        const auto [result, error] = Ask(responder.Port(), 2000, 3, one);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(responder.Received().size(), 1u) << "no second send";
    }
}

TEST_F(SnmpExchangeTest, ARefusedPortFailsAtOnce)
{
    USHORT closedPort;
    {
        Responder gone([](const Bytes&, int) { return std::vector<Bytes>{}; });
        closedPort = gone.Port();
    }
    OneBinding one(".1.3.6.1.2.1.1.2.0");
    const auto [result, error] = Ask(closedPort, 60000, 3, one);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(error, static_cast<DWORD>(-1));
}

// The layer asks the system directory for its SNMP manager libraries first. The system answers
// those names only with its own libraries, of which it has none here, so the built-in client
// serves all nine operations; files planted under those names in the sandbox never run.
class SnmpLayerTest : public testing_support::SandboxTest {};

TEST_F(SnmpLayerTest, WithoutTheSystemsLibrariesTheBuiltInClientServesAndPlantedCopiesNeverRun)
{
    namespace fs = std::filesystem;
    const fs::path system = fs::path(sandbox_) / "drive_c" / "Windows" / "System32";
    fs::create_directories(system);
    for (const char* name : {"MGMTAPI.DLL", "SNMPAPI.DLL", "mgmtapi.dll", "snmpapi.dll"})
        fs::copy_file(QELMAR_PLANTED_LIBRARY, system / name, fs::copy_options::overwrite_existing);
    const fs::path marker = fs::path(sandbox_) / "planted-marker";
    setenv("QELMAR_PLANTED_MARKER", marker.c_str(), 1);
    Dev_UnloadSnmpLayer();
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(Dev_LoadSnmpLayer(), TRUE);
    const DWORD loadError = GetLastError();
    unsetenv("QELMAR_PLANTED_MARKER");
    EXPECT_EQ(loadError, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));  // the system's libraries were asked for
    EXPECT_FALSE(fs::exists(marker)) << "a planted library ran";
    for (const platform::LoadedModule& module : platform::LoadedModules()) {
        std::u16string path = module.path;
        for (char16_t& c : path) c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
        EXPECT_EQ(path.find(u"SNMPAPI"), std::u16string::npos);
        EXPECT_EQ(path.find(u"MGMTAPI"), std::u16string::npos);
    }
    ASSERT_EQ(Dev_IsSnmpReady(), TRUE);
    const SnmpFunctionTable& t = Dev_SnmpFunctions();
    EXPECT_EQ(t.strToOid, &Dev_SnmpStrToOid);
    EXPECT_EQ(t.request, &Dev_SnmpRequest);
    EXPECT_EQ(t.open, &Dev_SnmpOpen);
    EXPECT_EQ(t.close, &Dev_SnmpClose);
    EXPECT_EQ(t.memAlloc, &Dev_SnmpMemAlloc);
}

}  // namespace
