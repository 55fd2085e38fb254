// The built-in client's session over Windows Sockets: one UDP socket connected to the agent (over
// IPv4 or IPv6, as its address or name gives), the community copied in, a request counter, and the
// session's time-out and retries. A request is sent retries + 1 times; after each send the client
// waits on the socket for at most the time-out (no polling loop), skipping answers to other
// requests, and fails with 4102 when nothing came. A name may give the agent several addresses (an
// IPv6 and an IPv4 one for a host that has both): one that refuses the request or stays silent is
// left for the next, so that an agent listening on only one of them is still reached.
#include <cstdio>
#include <cstring>

#include "snmp_layer.h"
#include "win/errors.h"
#include "win/winsock2.h"

namespace {

constexpr DWORD kSendOrReceiveFailed = static_cast<DWORD>(-1);
constexpr size_t kCommunityChars = 255;

USHORT g_agentPort = 161;

constexpr int kMaxAgentAddresses = 8;  // of a name, in the resolver's order; the others are not asked

struct AgentAddress {
    int family;
    int length;
    sockaddr_storage address;
};

struct SnmpSession {
    SOCKET socket;
    AgentAddress agents[kMaxAgentAddresses];
    int agentCount;
    int agentIndex;  // the address the socket is connected to
    char community[kCommunityChars + 1];
    LONG requestCounter;
    int timeoutMs;
    int retries;
    BYTE buffer[kSnmpMaxDatagram];
};

// The agent's addresses: a dotted IPv4 address as it is, else those the name or IPv6 literal
// resolves to, in the resolver's order. 0, or the resolver's error.
int ResolveAgent(SnmpSession* session, LPCSTR agent)
{
    const ULONG dotted = inet_addr(agent);
    if (dotted != INADDR_NONE) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(g_agentPort);
        address.sin_addr.s_addr = dotted;
        AgentAddress& only = session->agents[0];
        only.family = AF_INET;
        only.length = sizeof address;
        std::memcpy(&only.address, &address, sizeof address);
        session->agentCount = 1;
        return 0;
    }
    char port[8];
    std::snprintf(port, sizeof port, "%u", static_cast<unsigned>(g_agentPort));
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICSERV;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (const int error = getaddrinfo(agent, port, &hints, &found)) return error;
    for (const addrinfo* a = found; a && session->agentCount < kMaxAgentAddresses; a = a->ai_next) {
        if (!a->ai_addr || a->ai_addrlen > sizeof(sockaddr_storage)) continue;
        AgentAddress& next = session->agents[session->agentCount++];
        next.family = a->ai_family;
        next.length = static_cast<int>(a->ai_addrlen);
        std::memcpy(&next.address, a->ai_addr, a->ai_addrlen);
    }
    freeaddrinfo(found);
    return session->agentCount > 0 ? 0 : WSAHOST_NOT_FOUND;
}

// Connects a new UDP socket to the first of the agent's addresses from `from` on that a socket of
// its family can be connected to; it replaces the session's socket. 0, or the socket error of the
// last attempt (the session's socket then stays as it was).
int ConnectFrom(SnmpSession* session, int from)
{
    int error = WSAHOST_NOT_FOUND;
    for (int i = from; i < session->agentCount; ++i) {
        const AgentAddress& agent = session->agents[i];
        const SOCKET s = socket(agent.family, SOCK_DGRAM, 0);
        if (s == INVALID_SOCKET) {
            error = WSAGetLastError();
            continue;
        }
        if (connect(s, reinterpret_cast<const sockaddr*>(&agent.address), agent.length) == SOCKET_ERROR) {
            error = WSAGetLastError();
            closesocket(s);
            continue;
        }
        if (session->socket != INVALID_SOCKET) closesocket(session->socket);
        session->socket = s;
        session->agentIndex = i;
        return 0;
    }
    return error;
}

void FailWithSocketError(SnmpSession* session)
{
    const DWORD error = static_cast<DWORD>(WSAGetLastError());
    if (session->socket != INVALID_SOCKET) closesocket(session->socket);
    WSACleanup();
    LocalFree(session);
    SetLastError(error);
}

// Waits until the socket has a datagram or `deadline` (tick count) passes; false on time-out.
bool WaitReadable(SOCKET socket, ULONGLONG deadline)
{
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return false;
        const ULONGLONG left = deadline - now;
        timeval wait{};
        wait.tv_sec = static_cast<decltype(wait.tv_sec)>(left / 1000);
        wait.tv_usec = static_cast<decltype(wait.tv_usec)>((left % 1000) * 1000);
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(socket, &readable);
        const int ready = select(0, &readable, nullptr, nullptr, &wait);
        if (ready > 0) return true;
        if (ready == SOCKET_ERROR && WSAGetLastError() != WSAEINTR) return true;  // the receive reports it
    }
}

}  // namespace

// Tests point the client at an agent on another loopback port.
void Dev_SetSnmpAgentPort(USHORT port) { g_agentPort = port ? port : 161; }

SnmpSessionHandle Dev_SnmpOpen(LPCSTR agent, LPCSTR community, int timeoutMs, int retries)
{
    auto* session = static_cast<SnmpSession*>(LocalAlloc(LPTR, sizeof(SnmpSession)));
    if (!session) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return nullptr;
    }
    session->socket = INVALID_SOCKET;
    if (!agent || !*agent || (community && std::strlen(community) > kCommunityChars)) {
        LocalFree(session);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    WSADATA data{};
    if (const int error = WSAStartup(MAKEWORD(1, 1), &data)) {
        LocalFree(session);
        SetLastError(static_cast<DWORD>(error));
        return nullptr;
    }
    if (data.wVersion != MAKEWORD(1, 1)) {
        WSACleanup();
        LocalFree(session);
        SetLastError(ERROR_READ_FAULT);
        return nullptr;
    }
    const int resolved = ResolveAgent(session, agent);
    if (const int error = resolved ? resolved : ConnectFrom(session, 0)) {
        WSASetLastError(error);
        FailWithSocketError(session);
        return nullptr;
    }
    if (community) std::memcpy(session->community, community, std::strlen(community));
    session->requestCounter = 256;
    session->timeoutMs = timeoutMs > 0 ? timeoutMs : 0;
    session->retries = retries > 0 ? retries : 0;
    return session;
}

namespace {

// What one address of the agent made of a request. Unreached: it refused the request, could not be
// sent to, or stayed silent through every send; another address may be asked.
enum class Outcome { Answered, Unreached, Failed };

// Sends the request retries + 1 times to the address the socket is connected to and takes its
// answer; the last error says why it failed.
Outcome Exchange(SnmpSession* session, const SnmpTlv& message, LONG requestId, SnmpVarBindList* list, LONG* errorStatus,
                 LONG* errorIndex)
{
    const AsnObjectIdentifier& asked = list->list[0].name;
    for (int attempt = 0; attempt <= session->retries; ++attempt) {
        if (send(session->socket, reinterpret_cast<const char*>(message.data), static_cast<int>(message.length), 0) !=
            static_cast<int>(message.length)) {
            SetLastError(kSendOrReceiveFailed);
            return Outcome::Unreached;
        }
        const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(session->timeoutMs);
        while (WaitReadable(session->socket, deadline)) {
            const int received =
                recv(session->socket, reinterpret_cast<char*>(session->buffer), sizeof session->buffer, 0);
            if (received == SOCKET_ERROR || received <= 0) {
                // A refused port; or a datagram larger than the buffer (it is not cut to fit) or an
                // empty one, which did come from the agent.
                const bool refused = received == SOCKET_ERROR && WSAGetLastError() != WSAEMSGSIZE;
                SetLastError(kSendOrReceiveFailed);
                return refused ? Outcome::Unreached : Outcome::Failed;
            }
            const SnmpAnswer answer =
                Dev_SnmpDecodeResponse(session->buffer, static_cast<UINT>(received), session->community, requestId,
                                       asked, &list->list[0], errorStatus, errorIndex);
            if (answer == SnmpAnswer::ForeignRequestId) continue;
            if (answer == SnmpAnswer::Accepted) return Outcome::Answered;
            SetLastError(answer == SnmpAnswer::OtherCommunity ? ERROR_ACCESS_DENIED : ERROR_BAD_FORMAT);
            return Outcome::Failed;
        }
    }
    SetLastError(kSnmpNoAnswer);
    return Outcome::Unreached;
}

}  // namespace

int Dev_SnmpRequest(SnmpSessionHandle handle, BYTE pduType, SnmpVarBindList* list, LONG* errorStatus, LONG* errorIndex)
{
    auto* session = static_cast<SnmpSession*>(handle);
    if (!session || !list || !list->list || list->len == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const LONG requestId = ++session->requestCounter;
    SnmpTlv message;
    if (!Dev_SnmpBuildRequest(session->community, requestId, pduType, *list, &message)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Outcome outcome = Exchange(session, message, requestId, list, errorStatus, errorIndex);
    while (outcome == Outcome::Unreached) {
        // The agent's next address, if it has one; else the error of the last one asked stands.
        const DWORD error = GetLastError();
        if (ConnectFrom(session, session->agentIndex + 1) != 0) {
            SetLastError(error);
            break;
        }
        outcome = Exchange(session, message, requestId, list, errorStatus, errorIndex);
    }
    Dev_TlvFree(&message);
    return outcome == Outcome::Answered ? 1 : 0;
}

BOOL Dev_SnmpClose(SnmpSessionHandle handle)
{
    auto* session = static_cast<SnmpSession*>(handle);
    if (!session) return TRUE;
    if (session->socket != INVALID_SOCKET) closesocket(session->socket);
    WSACleanup();
    std::memset(session->community, 0, sizeof session->community);
    LocalFree(session);
    return TRUE;
}
