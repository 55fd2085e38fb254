// The built-in client's session over Windows Sockets: one UDP socket connected to the agent, the
// community copied in, a request counter, and the session's time-out and retries. A request is
// sent retries + 1 times; after each send the client waits on the socket for at most the time-out
// (no polling loop), skipping answers to other requests, and fails with 4102 when nothing came.
#include <cstring>

#include "snmp_layer.h"
#include "win/errors.h"
#include "win/winsock2.h"

namespace {

constexpr DWORD kSendOrReceiveFailed = static_cast<DWORD>(-1);
constexpr size_t kCommunityChars = 255;

USHORT g_agentPort = 161;

struct SnmpSession {
    SOCKET socket;
    sockaddr_in agent;
    char community[kCommunityChars + 1];
    LONG requestCounter;
    int timeoutMs;
    int retries;
    BYTE buffer[kSnmpMaxDatagram];
};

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
    session->socket = socket(AF_INET, SOCK_DGRAM, 0);
    if (session->socket == INVALID_SOCKET) {
        FailWithSocketError(session);
        return nullptr;
    }
    session->agent.sin_family = AF_INET;
    session->agent.sin_port = htons(g_agentPort);
    ULONG address = inet_addr(agent);
    if (address == INADDR_NONE) {
        const hostent* host = gethostbyname(agent);
        if (!host || host->h_addrtype != AF_INET || host->h_length != 4 || !host->h_addr_list ||
            !host->h_addr_list[0]) {
            if (WSAGetLastError() == 0) WSASetLastError(WSAHOST_NOT_FOUND);
            FailWithSocketError(session);
            return nullptr;
        }
        std::memcpy(&address, host->h_addr_list[0], sizeof address);
    }
    session->agent.sin_addr.s_addr = address;
    if (connect(session->socket, reinterpret_cast<const sockaddr*>(&session->agent), sizeof session->agent) ==
        SOCKET_ERROR) {
        FailWithSocketError(session);
        return nullptr;
    }
    if (community) std::memcpy(session->community, community, std::strlen(community));
    session->requestCounter = 256;
    session->timeoutMs = timeoutMs > 0 ? timeoutMs : 0;
    session->retries = retries > 0 ? retries : 0;
    return session;
}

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
    const AsnObjectIdentifier& asked = list->list[0].name;
    for (int attempt = 0; attempt <= session->retries; ++attempt) {
        if (send(session->socket, reinterpret_cast<const char*>(message.data), static_cast<int>(message.length), 0) !=
            static_cast<int>(message.length)) {
            Dev_TlvFree(&message);
            SetLastError(kSendOrReceiveFailed);
            return 0;
        }
        const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(session->timeoutMs);
        while (WaitReadable(session->socket, deadline)) {
            const int received =
                recv(session->socket, reinterpret_cast<char*>(session->buffer), sizeof session->buffer, 0);
            if (received == SOCKET_ERROR || received <= 0) {
                // Refused port, or a datagram larger than the buffer: it is not cut to fit.
                Dev_TlvFree(&message);
                SetLastError(kSendOrReceiveFailed);
                return 0;
            }
            const SnmpAnswer answer =
                Dev_SnmpDecodeResponse(session->buffer, static_cast<UINT>(received), session->community, requestId,
                                       asked, &list->list[0], errorStatus, errorIndex);
            if (answer == SnmpAnswer::ForeignRequestId) continue;
            Dev_TlvFree(&message);
            if (answer == SnmpAnswer::Accepted) return 1;
            SetLastError(answer == SnmpAnswer::OtherCommunity ? ERROR_ACCESS_DENIED : ERROR_BAD_FORMAT);
            return 0;
        }
    }
    Dev_TlvFree(&message);
    SetLastError(kSnmpNoAnswer);
    return 0;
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
