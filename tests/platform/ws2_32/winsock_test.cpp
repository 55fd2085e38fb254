// Windows Sockets over the host's sockets, on loopback only: the libraries loaded by name, the
// start-up versions, a datagram exchange with select and the byte count, time-outs, refused
// ports reported as Windows reports them, and the address and name calls.
#include <cerrno>
#include <cstring>
#include <string>

#include "sandbox_fixture.h"
#include "win/kernel32.h"
#include "win/winsock2.h"
#include "ws2_32/host_sockets.h"

namespace {

// Runs the Winsock calls against real loopback sockets and checks both the return value and the
// code left for WSAGetLastError. Tests built on this fixture run between one WSAStartup and one
// WSACleanup, while the WinsockLibraries tests stand outside it because the start count is what
// several of them examine. That count is shared by the whole process, so each test has to leave it
// as it found it. The helpers below supply addresses, a bound socket with its port, a port that
// refuses, and a bounded wait that keeps a lost datagram from hanging a receive. The last test
// opens no socket and calls the error translation directly.
class WinsockTest : public testing_support::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        WSADATA data;
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // against a library that did not start.
        ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    }
    void TearDown() override
    {
        // Undoes the start made in SetUp. A test body that called WSACleanup once too often would
        // bring the count to zero early and fail here.
        EXPECT_EQ(WSACleanup(), 0);
        SandboxTest::TearDown();
    }
};

// Takes the port in host order and stores it in network order. Port 0 asks bind to choose a free
// port.
sockaddr_in Loopback(USHORT port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = inet_addr("127.0.0.1");
    return address;
}

// A datagram socket bound to an ephemeral loopback port, with that port.
SOCKET BoundDatagram(USHORT& port)
{
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    EXPECT_NE(s, INVALID_SOCKET);
    sockaddr_in address = Loopback(0);
    EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    int length = sizeof address;
    // Replaces the zero port passed to bind with the one actually chosen. The length goes in as
    // the buffer's size and comes back as the size of the address written.
    EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&address), &length), 0);
    EXPECT_EQ(length, static_cast<int>(sizeof address));
    port = ntohs(address.sin_port);
    return s;
}

// A loopback port nobody listens on: one that was just bound and released again.
USHORT ClosedPort(int type)
{
    // The type matters because TCP and UDP ports are numbered separately: a port free for one says
    // nothing about the other.
    SOCKET s = socket(AF_INET, type, 0);
    sockaddr_in address = Loopback(0);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    closesocket(s);
    return ntohs(address.sin_port);
}

// Waits (at most `seconds`) for the socket to become readable; the number of ready sockets.
int WaitReadable(SOCKET s, long seconds)
{
    fd_set readSet;
    FD_ZERO(&readSet);
    FD_SET(s, &readSet);
    timeval limit{};
    limit.tv_sec = seconds;
    // Winsock ignores the first argument. With a single socket in the set the result is 1 when it
    // is ready, 0 when the time runs out and SOCKET_ERROR on failure; zero seconds makes this a
    // plain poll.
    return select(0, &readSet, nullptr, nullptr, &limit);
}

TEST(WinsockLibraries, BothLibrariesAnswerByNameWithTheSameCalls)
{
    // One call with the address this program links to directly; `inWsock32` is false for a call
    // that only ws2_32 exports.
    struct Export {
        const char* name;
        FARPROC direct;
        bool inWsock32;
    };
    const Export exports[] = {
        {"WSAStartup", reinterpret_cast<FARPROC>(&WSAStartup), true},
        {"WSACleanup", reinterpret_cast<FARPROC>(&WSACleanup), true},
        {"WSAGetLastError", reinterpret_cast<FARPROC>(&WSAGetLastError), true},
        {"socket", reinterpret_cast<FARPROC>(&socket), true},
        {"connect", reinterpret_cast<FARPROC>(&connect), true},
        {"sendto", reinterpret_cast<FARPROC>(&sendto), true},
        {"recvfrom", reinterpret_cast<FARPROC>(&recvfrom), true},
        {"ioctlsocket", reinterpret_cast<FARPROC>(static_cast<int (*)(SOCKET, long, ULONG*)>(&ioctlsocket)), true},
        {"closesocket", reinterpret_cast<FARPROC>(&closesocket), true},
        {"gethostbyname", reinterpret_cast<FARPROC>(&gethostbyname), true},
        {"inet_addr", reinterpret_cast<FARPROC>(&inet_addr), true},
        {"getaddrinfo", reinterpret_cast<FARPROC>(&getaddrinfo), false},
    };
    // The second name has no extension and is in capitals, so this also covers the loader adding
    // ".dll" and ignoring case.
    for (const char16_t* library : {u"ws2_32.dll", u"WSOCK32"}) {
        HMODULE module = LoadLibraryW(library);
        ASSERT_NE(module, nullptr);
        // The comparison is case-sensitive on purpose: both names begin with the same letter, and
        // only the second has it as a capital.
        const bool isWsock32 = library[0] == u'W';
        for (const Export& e : exports) {
            const FARPROC found = GetProcAddress(module, e.name);
            // A call outside the older library must give null there, not a pointer. Everything
            // else must be the very function linked directly, so both libraries share one
            // implementation and one state.
            if (isWsock32 && !e.inWsock32) EXPECT_EQ(found, nullptr) << e.name;
            else EXPECT_EQ(found, e.direct) << e.name;
        }
        FreeLibrary(module);
    }
}

TEST(WinsockLibraries, StartupAgreesOnAVersion)
{
    struct Case {
        WORD asked;
        int answer;
        WORD version;
    };
    // The version agreed is the highest supported one not above the request: 1.5 comes down to 1.1
    // and 3.0 to 2.2, while 0.9 lies below them all and is refused.
    const Case cases[] = {
        {MAKEWORD(1, 1), 0, MAKEWORD(1, 1)}, {MAKEWORD(2, 2), 0, MAKEWORD(2, 2)},
        {MAKEWORD(2, 0), 0, MAKEWORD(2, 0)}, {MAKEWORD(1, 5), 0, MAKEWORD(1, 1)},
        {MAKEWORD(3, 0), 0, MAKEWORD(2, 2)}, {MAKEWORD(0, 9), WSAVERNOTSUPPORTED, 0},
    };
    for (const Case& c : cases) {
        WSADATA data{};
        EXPECT_EQ(WSAStartup(c.asked, &data), c.answer) << std::hex << c.asked;
        // Checked for the refused request too: the highest supported version is filled in even
        // when the start fails. The structure was zeroed, so the value must come from this call.
        EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
        // Only a successful start raises the count, so only then is a cleanup due. A start left
        // open would let the calls in the next test succeed.
        if (c.answer == 0) {
            EXPECT_EQ(data.wVersion, c.version) << std::hex << c.asked;
            EXPECT_EQ(WSACleanup(), 0);
        }
    }
}

// Needs a start count of zero, which is why it does not use the fixture.
TEST(WinsockLibraries, CallsBeforeStartupAreRefused)
{
    EXPECT_EQ(socket(AF_INET, SOCK_DGRAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    addrinfo* info = nullptr;
    // This call returns its error code directly instead of SOCKET_ERROR.
    EXPECT_EQ(getaddrinfo("127.0.0.1", nullptr, nullptr, &info), WSANOTINITIALISED);
}

// The count goes from 2 to 1, where the socket must still work, and then to 0, where it must be
// closed.
TEST(WinsockLibraries, TheLastCleanupClosesTheSockets)
{
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    ASSERT_EQ(WSACleanup(), 0);
    ULONG waiting = 0;
    EXPECT_EQ(ioctlsocket(s, FIONREAD, &waiting), 0) << "still started once";
    ASSERT_EQ(WSACleanup(), 0);
    // Started again so that the close below fails because the handle is gone, with WSAENOTSOCK,
    // and not because the library is stopped, which would give WSANOTINITIALISED.
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    EXPECT_EQ(closesocket(s), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(WSACleanup(), 0);
}

TEST_F(WinsockTest, DatagramExchangeOnLoopback)
{
    USHORT agentPort = 0;
    SOCKET agent = BoundDatagram(agentPort);
    SOCKET client = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_NE(client, INVALID_SOCKET);
    sockaddr_in agentAddress = Loopback(agentPort);
    // Connecting a datagram socket sends nothing. It fixes the peer, so that send needs no
    // address, and gives the client a local port, which getsockname can then read.
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&agentAddress), sizeof agentAddress), 0);
    sockaddr_in clientAddress{};
    int clientLength = sizeof clientAddress;
    ASSERT_EQ(getsockname(client, reinterpret_cast<sockaddr*>(&clientAddress), &clientLength), 0);

    const char request[] = "\x30\x03\x02\x01\x00";
    // The length is given as a number because the data ends in a zero byte: strlen would count 4
    // of the 5 bytes.
    ASSERT_EQ(send(client, request, 5, 0), 5);
    ASSERT_EQ(WaitReadable(agent, 5), 1);
    char buffer[64];
    sockaddr_in from{};
    int fromLength = sizeof from;
    ASSERT_EQ(recvfrom(agent, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength), 5);
    EXPECT_EQ(std::memcmp(buffer, request, 5), 0);
    EXPECT_EQ(fromLength, static_cast<int>(sizeof from));
    EXPECT_EQ(from.sin_family, AF_INET);
    // Both ports are in network order, so they compare without conversion.
    EXPECT_EQ(from.sin_port, clientAddress.sin_port);
    EXPECT_STREQ(inet_ntoa(from.sin_addr), "127.0.0.1");

    // The answer goes back to where the request came from; the client polls the byte count as
    // a busy-polling client does, then receives.
    const char answer[] = "answer-datagram";
    ASSERT_EQ(sendto(agent, answer, 15, 0, reinterpret_cast<sockaddr*>(&from), fromLength), 15);
    ULONG waiting = 0;
    // The wait comes before the byte count, which could still be zero if it were read before the
    // datagram arrived.
    ASSERT_EQ(WaitReadable(client, 5), 1);
    // Asking for the count takes nothing from the queue: the receive below still gets all 15
    // bytes.
    ASSERT_EQ(ioctlsocket(client, FIONREAD, &waiting), 0);
    EXPECT_EQ(waiting, 15u);
    ASSERT_EQ(recv(client, buffer, sizeof buffer, 0), 15);
    EXPECT_EQ(std::string(buffer, 15), "answer-datagram");

    // Nothing more comes: select times out with an empty set, and the count is zero.
    fd_set readSet;
    FD_ZERO(&readSet);
    FD_SET(client, &readSet);
    FD_SET(agent, &readSet);
    // No seconds and 20000 microseconds, a wait of 20 ms.
    timeval limit{0, 20000};
    EXPECT_EQ(select(0, &readSet, nullptr, nullptr, &limit), 0);
    EXPECT_EQ(readSet.fd_count, 0u);
    EXPECT_EQ(ioctlsocket(client, FIONREAD, &waiting), 0);
    EXPECT_EQ(waiting, 0u);
    EXPECT_EQ(closesocket(client), 0);
    EXPECT_EQ(closesocket(agent), 0);
}

TEST_F(WinsockTest, EmptyReceivesAnswerTimeOutOrWouldBlock)
{
    USHORT port = 0;
    SOCKET s = BoundDatagram(port);
    char buffer[16];
    const DWORD limitMs = 30;
    // Windows takes this time-out as a DWORD of milliseconds, where POSIX sockets take a timeval.
    // Reading it back as 30 checks the conversion in both directions.
    ASSERT_EQ(setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limitMs), sizeof limitMs), 0);
    DWORD readBack = 0;
    int length = sizeof readBack;
    ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&readBack), &length), 0);
    EXPECT_EQ(readBack, limitMs);
    EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), SOCKET_ERROR);
    // A POSIX receive gives the same errno for an expired time-out and for a non-blocking socket
    // with no data. Winsock has a code for each, so the socket's mode has to decide between them.
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);

    ULONG on = 1;
    ASSERT_EQ(ioctlsocket(s, FIONBIO, &on), 0);
    EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    // Switched back to blocking, the time-out applies again.
    unsigned long off = 0;
    ASSERT_EQ(ioctlsocket(s, FIONBIO, &off), 0);
    EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    closesocket(s);
}

TEST_F(WinsockTest, RefusedPortsAnswerAsWindowsReportsThem)
{
    // The ways a refusal can reach the caller: at once from a stream connect, or on a later
    // receive for datagrams, whose send has already succeeded.
    enum class Way { ConnectedDatagram, UnconnectedDatagram, SecondSendBeforeReceive, StreamConnect };
    struct Case {
        const char* name;
        Way way;
        int error;
    };
    const Case cases[] = {
        {"datagram on a connected socket", Way::ConnectedDatagram, WSAECONNRESET},
        {"datagram sent to an address", Way::UnconnectedDatagram, WSAECONNRESET},
        {"a second send succeeds, the receive reports", Way::SecondSendBeforeReceive, WSAECONNRESET},
        {"stream connect", Way::StreamConnect, WSAECONNREFUSED},
    };
    for (const Case& c : cases) {
        const int type = c.way == Way::StreamConnect ? SOCK_STREAM : SOCK_DGRAM;
        // The probe uses the same socket type as the test, so the port is known to be free in the
        // right protocol.
        sockaddr_in target = Loopback(ClosedPort(type));
        SOCKET s = socket(AF_INET, type, 0);
        ASSERT_NE(s, INVALID_SOCKET) << c.name;
        char buffer[16];
        switch (c.way) {
        case Way::StreamConnect:
            EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&target), sizeof target), SOCKET_ERROR) << c.name;
            EXPECT_EQ(WSAGetLastError(), c.error) << c.name;
            break;
        case Way::UnconnectedDatagram:
            ASSERT_EQ(sendto(s, "ping", 4, 0, reinterpret_cast<sockaddr*>(&target), sizeof target), 4) << c.name;
            // A pending refusal counts as readable, so select returns 1 although there is no data
            // to receive.
            ASSERT_EQ(WaitReadable(s, 5), 1) << c.name;
            EXPECT_EQ(recvfrom(s, buffer, sizeof buffer, 0, nullptr, nullptr), SOCKET_ERROR) << c.name;
            EXPECT_EQ(WSAGetLastError(), c.error) << c.name;
            break;
        case Way::ConnectedDatagram:
        case Way::SecondSendBeforeReceive:
            ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&target), sizeof target), 0) << c.name;
            ASSERT_EQ(send(s, "ping", 4, 0), 4) << c.name;
            ASSERT_EQ(WaitReadable(s, 5), 1) << c.name;
            if (c.way == Way::SecondSendBeforeReceive) {
                // On a POSIX connected datagram socket a pending error can surface from the next
                // send. Here the send must succeed and leave the refusal for the receive.
                EXPECT_EQ(send(s, "ping", 4, 0), 4) << c.name;
                // Polls with no wait: the refusal must still be pending after the second send.
                EXPECT_EQ(WaitReadable(s, 0), 1) << c.name;
            }
            EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), SOCKET_ERROR) << c.name;
            EXPECT_EQ(WSAGetLastError(), c.error) << c.name;
            break;
        }
        if (type == SOCK_DGRAM) {
            // The refusal is reported once; the socket stays usable and an agent that starts
            // listening on the port is reached.
            SOCKET agent = socket(AF_INET, SOCK_DGRAM, 0);
            // Binds the agent to the very port that refused a moment ago. The stream case is left
            // out, as its failed connect leaves nothing to send on.
            ASSERT_EQ(bind(agent, reinterpret_cast<sockaddr*>(&target), sizeof target), 0) << c.name;
            ASSERT_EQ(sendto(s, "pong", 4, 0, reinterpret_cast<sockaddr*>(&target), sizeof target), 4) << c.name;
            ASSERT_EQ(WaitReadable(agent, 5), 1) << c.name;
            EXPECT_EQ(recv(agent, buffer, sizeof buffer, 0), 4) << c.name;
            closesocket(agent);
        }
        closesocket(s);
    }
}

TEST_F(WinsockTest, OversizedDatagramFillsTheBufferAndFails)
{
    USHORT port = 0;
    SOCKET agent = BoundDatagram(port);
    SOCKET client = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in target = Loopback(port);
    ASSERT_EQ(sendto(client, "0123456789", 10, 0, reinterpret_cast<sockaddr*>(&target), sizeof target), 10);
    ASSERT_EQ(WaitReadable(agent, 5), 1);
    char buffer[4] = {};
    // POSIX would cut the datagram to 4 bytes and report success. Winsock reports an error, yet
    // the buffer still holds the first 4 of the 10 bytes.
    EXPECT_EQ(recv(agent, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    closesocket(client);
    closesocket(agent);
}

TEST_F(WinsockTest, SelectRefusesWhatWindowsRefuses)
{
    fd_set empty;
    FD_ZERO(&empty);
    timeval limit{0, 0};
    // With no socket in any set this is an error in Winsock, where POSIX select would simply act
    // as a sleep.
    EXPECT_EQ(select(0, &empty, nullptr, nullptr, &limit), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    fd_set stranger;
    FD_ZERO(&stranger);
    // A made-up handle that no socket call returned.
    FD_SET(static_cast<SOCKET>(12345), &stranger);
    EXPECT_EQ(select(0, &stranger, nullptr, nullptr, &limit), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    EXPECT_EQ(closesocket(s), 0);
    // A second close of the same handle must be recognised as stale.
    EXPECT_EQ(closesocket(s), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST_F(WinsockTest, DottedAddressesReadAsWindowsReadsThem)
{
    struct Case {
        const char* text;
        BYTE bytes[4];  // network order
        bool valid;
    };
    // In a short form the last number fills the remaining bytes: in 172.16.258, 258 is 1 * 256 +
    // 2, giving 172.16.1.2. A leading zero means octal, so 010 is 8 and 09 is invalid because 9 is
    // not an octal digit.
    const Case cases[] = {
        {"127.0.0.1", {127, 0, 0, 1}, true},
        {"192.168.1.20", {192, 168, 1, 20}, true},
        {"10.1", {10, 0, 0, 1}, true},          // a.b: b fills three bytes
        {"172.16.258", {172, 16, 1, 2}, true},  // a.b.c: c fills two bytes
        {"0x7f.1", {127, 0, 0, 1}, true},
        {"010.0.0.1", {8, 0, 0, 1}, true},  // octal
        {"255.255.255.255", {255, 255, 255, 255}, true},
        {"1.2.3.256", {}, false},
        {"1.2.3.4.5", {}, false},
        {"printer.local", {}, false},
        {"", {}, false},
        {"1..2.3", {}, false},
        {"09.1.1.1", {}, false},
    };
    for (const Case& c : cases) {
        const ULONG address = inet_addr(c.text);
        if (!c.valid) {
            EXPECT_EQ(address, INADDR_NONE) << c.text;
            continue;
        }
        BYTE bytes[4];
        // The address is already in network order in memory, so copying it yields the bytes from
        // left to right on any host.
        std::memcpy(bytes, &address, 4);
        EXPECT_EQ(std::memcmp(bytes, c.bytes, 4), 0) << c.text;
        in_addr back{};
        back.s_addr = address;
        EXPECT_EQ(back.S_un.S_un_b.s_b1, c.bytes[0]) << c.text;
        const std::string dotted = std::to_string(c.bytes[0]) + "." + std::to_string(c.bytes[1]) + "." +
                                   std::to_string(c.bytes[2]) + "." + std::to_string(c.bytes[3]);
        EXPECT_EQ(inet_ntoa(back), dotted) << c.text;
    }
    // 161 is 0xA1, so swapping its two bytes gives 0xA100. The expected value assumes a
    // little-endian host.
    EXPECT_EQ(htons(161), 161 >> 8 | (161 & 0xFF) << 8);
    EXPECT_EQ(ntohl(htonl(0x7F000001)), 0x7F000001u);
}

TEST_F(WinsockTest, NamesResolveToLoopback)
{
    for (const char* name : {"localhost", "127.0.0.1"}) {
        hostent* host = gethostbyname(name);
        ASSERT_NE(host, nullptr) << name;
        EXPECT_EQ(host->h_addrtype, AF_INET);
        EXPECT_EQ(host->h_length, 4);
        ASSERT_NE(host->h_addr_list[0], nullptr);
        // Only the leading 127 is required, so any address in the loopback block is accepted for
        // the name.
        EXPECT_EQ(static_cast<BYTE>(host->h_addr[0]), 127) << name;
    }

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* info = nullptr;
    ASSERT_EQ(getaddrinfo("127.0.0.1", "161", &hints, &info), 0);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->ai_family, AF_INET);
    EXPECT_EQ(info->ai_socktype, SOCK_DGRAM);
    ASSERT_EQ(info->ai_addrlen, sizeof(sockaddr_in));
    const auto* address = reinterpret_cast<const sockaddr_in*>(info->ai_addr);
    EXPECT_EQ(address->sin_family, AF_INET);
    // The service was given as the text "161" and arrives as a port in network order.
    EXPECT_EQ(ntohs(address->sin_port), 161);
    EXPECT_STREQ(inet_ntoa(address->sin_addr), "127.0.0.1");
    freeaddrinfo(info);

    // The hints are reused with only the family changed. With no service given, just the address
    // is checked.
    hints.ai_family = AF_INET6;
    ASSERT_EQ(getaddrinfo("::1", nullptr, &hints, &info), 0);
    ASSERT_EQ(info->ai_addrlen, sizeof(sockaddr_in6));
    const auto* address6 = reinterpret_cast<const sockaddr_in6*>(info->ai_addr);
    EXPECT_EQ(address6->sin6_family, AF_INET6);
    // The address ::1 is fifteen zero bytes followed by a 1.
    EXPECT_EQ(address6->sin6_addr.s6_addr[15], 1);
    freeaddrinfo(info);

    hints.ai_family = AF_INET;
    // Only numeric hosts are allowed, so the name fails without any lookup and the result does not
    // depend on a network.
    hints.ai_flags = AI_NUMERICHOST;
    EXPECT_EQ(getaddrinfo("printer.example", nullptr, &hints, &info), WSAHOST_NOT_FOUND);
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
    // `info` still held the pointer freed above, so null here shows that the call clears the
    // result when it fails.
    EXPECT_EQ(info, nullptr);
    // The flag is cleared and the host is numeric again, so the unknown family is the only reason
    // left to fail.
    hints.ai_flags = 0;
    hints.ai_family = 99;
    EXPECT_EQ(getaddrinfo("127.0.0.1", nullptr, &hints, &info), WSAEAFNOSUPPORT);
}

// Network failures that loopback cannot produce, through the same translation the calls use.
TEST(WinsockErrors, HostFailuresBecomeWinsockCodes)
{
    // The socket type is part of the input because one host error can have two Winsock codes.
    struct Case {
        int hostErrno;
        int socketType;
        int code;
    };
    // ECONNREFUSED becomes WSAECONNREFUSED for a stream but WSAECONNRESET for a datagram.
    // EINPROGRESS, a non-blocking connect under way, becomes WSAEWOULDBLOCK.
    const Case cases[] = {
        {ECONNREFUSED, SOCK_STREAM, WSAECONNREFUSED}, {ECONNREFUSED, SOCK_DGRAM, WSAECONNRESET},
        {ETIMEDOUT, SOCK_STREAM, WSAETIMEDOUT},       {EHOSTUNREACH, SOCK_DGRAM, WSAEHOSTUNREACH},
        {ENETUNREACH, SOCK_DGRAM, WSAENETUNREACH},    {EINPROGRESS, SOCK_STREAM, WSAEWOULDBLOCK},
        {EADDRINUSE, SOCK_DGRAM, WSAEADDRINUSE},      {EMSGSIZE, SOCK_DGRAM, WSAEMSGSIZE},
        {ENOTSOCK, SOCK_STREAM, WSAENOTSOCK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::hostnet::WinsockError(c.hostErrno, c.socketType), c.code) << c.hostErrno;
}

}  // namespace
