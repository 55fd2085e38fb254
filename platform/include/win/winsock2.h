// Windows Sockets over the host's sockets: the calls, records and error codes of WS2_32.DLL (and
// of WSOCK32.DLL, which offers the same calls by name). Records have the Windows layouts.
//
// The C library declares `select`, `fd_set` and `struct timeval` in headers every translation unit
// pulls in, so this header takes the C library's `timeval` as it is (its fields are the Windows
// fields), offers the Windows `fd_set` under that name from here on, and gives `select` as an
// overload over it. The socket calls whose names the C library also exports are bound under
// names of their own, so nothing else in the process that uses the host's sockets reaches them.
// A translation unit includes either this header or the host's socket headers, never both.
#pragma once

#include <sys/select.h>
#include <sys/time.h>
#include <sys/types.h>

#include "win/types.h"

using SOCKET = UINT_PTR;
constexpr SOCKET INVALID_SOCKET = ~static_cast<SOCKET>(0);
constexpr int SOCKET_ERROR = -1;

inline WORD MAKEWORD(BYTE low, BYTE high) { return static_cast<WORD>(low | (high << 8)); }

constexpr int WSADESCRIPTION_LEN = 256;
constexpr int WSASYS_STATUS_LEN = 128;

// The 64-bit layout: the two counts and the vendor pointer come before the texts.
struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
};
using LPWSADATA = WSADATA*;

// Address families, socket types and protocols (Windows numbering: AF_INET6 is 23).
constexpr int AF_UNSPEC = 0;
constexpr int AF_INET = 2;
constexpr int AF_INET6 = 23;
constexpr int PF_INET = AF_INET;
constexpr int SOCK_STREAM = 1;
constexpr int SOCK_DGRAM = 2;
constexpr int IPPROTO_IP = 0;
constexpr int IPPROTO_TCP = 6;
constexpr int IPPROTO_UDP = 17;

struct in_addr {
    union {
        union {
            struct {
                UCHAR s_b1, s_b2, s_b3, s_b4;
            } S_un_b;
            struct {
                USHORT s_w1, s_w2;
            } S_un_w;
            ULONG S_addr;
        } S_un;
        ULONG s_addr;
    };
};
using IN_ADDR = in_addr;
static_assert(sizeof(in_addr) == 4);

constexpr ULONG INADDR_ANY = 0x00000000;
constexpr ULONG INADDR_LOOPBACK = 0x7F000001;  // host order, as Windows defines it
constexpr ULONG INADDR_BROADCAST = 0xFFFFFFFF;
constexpr ULONG INADDR_NONE = 0xFFFFFFFF;

struct sockaddr {
    USHORT sa_family;
    char sa_data[14];
};
using SOCKADDR = sockaddr;
using PSOCKADDR = sockaddr*;
using LPSOCKADDR = sockaddr*;

struct sockaddr_in {
    SHORT sin_family;
    USHORT sin_port;
    in_addr sin_addr;
    char sin_zero[8];
};
using SOCKADDR_IN = sockaddr_in;
static_assert(sizeof(sockaddr_in) == 16);

struct in6_addr {
    UCHAR s6_addr[16];
};
struct sockaddr_in6 {
    SHORT sin6_family;
    USHORT sin6_port;
    ULONG sin6_flowinfo;
    in6_addr sin6_addr;
    ULONG sin6_scope_id;
};
static_assert(sizeof(sockaddr_in6) == 28);

struct sockaddr_storage {
    SHORT ss_family;
    char ss_pad1[6];
    LONGLONG ss_align;
    char ss_pad2[112];
};
static_assert(sizeof(sockaddr_storage) == 128);

struct hostent {
    char* h_name;
    char** h_aliases;
    SHORT h_addrtype;
    SHORT h_length;
    char** h_addr_list;
};
#define h_addr h_addr_list[0]
using HOSTENT = hostent;

struct addrinfo {
    int ai_flags;
    int ai_family;
    int ai_socktype;
    int ai_protocol;
    size_t ai_addrlen;
    char* ai_canonname;
    sockaddr* ai_addr;
    addrinfo* ai_next;
};
using ADDRINFOA = addrinfo;
using PADDRINFOA = addrinfo*;

constexpr int AI_PASSIVE = 0x01;
constexpr int AI_CANONNAME = 0x02;
constexpr int AI_NUMERICHOST = 0x04;
constexpr int AI_NUMERICSERV = 0x08;
constexpr int AI_ADDRCONFIG = 0x400;

// The Windows fd_set: a count and an array of sockets, not a bit mask.
#undef FD_SETSIZE
#undef FD_SET
#undef FD_CLR
#undef FD_ISSET
#undef FD_ZERO
constexpr unsigned FD_SETSIZE = 64;
struct WinsockFdSet {
    unsigned fd_count;
    SOCKET fd_array[FD_SETSIZE];
};
#define fd_set WinsockFdSet

WINBASEAPI int __WSAFDIsSet(SOCKET s, fd_set* set);
inline void WinsockFdClear(SOCKET s, fd_set* set)
{
    for (unsigned i = 0; i < set->fd_count; ++i) {
        if (set->fd_array[i] != s) continue;
        for (unsigned j = i + 1; j < set->fd_count; ++j) set->fd_array[j - 1] = set->fd_array[j];
        --set->fd_count;
        return;
    }
}
inline void WinsockFdAdd(SOCKET s, fd_set* set)
{
    for (unsigned i = 0; i < set->fd_count; ++i)
        if (set->fd_array[i] == s) return;
    if (set->fd_count < FD_SETSIZE) set->fd_array[set->fd_count++] = s;
}
#define FD_ZERO(set) (static_cast<fd_set*>(set)->fd_count = 0)
#define FD_SET(s, set) WinsockFdAdd((s), (set))
#define FD_CLR(s, set) WinsockFdClear((s), (set))
#define FD_ISSET(s, set) __WSAFDIsSet((s), (set))

// Socket options (level SOL_SOCKET); the time-outs are DWORD milliseconds.
constexpr int SOL_SOCKET = 0xFFFF;
constexpr int SO_REUSEADDR = 0x0004;
constexpr int SO_BROADCAST = 0x0020;
constexpr int SO_SNDBUF = 0x1001;
constexpr int SO_RCVBUF = 0x1002;
constexpr int SO_SNDTIMEO = 0x1005;
constexpr int SO_RCVTIMEO = 0x1006;
constexpr int SO_ERROR = 0x1007;
constexpr int SO_TYPE = 0x1008;

constexpr long FIONREAD = static_cast<LONG>(0x4004667Fu);
constexpr long FIONBIO = static_cast<LONG>(0x8004667Eu);

constexpr int MSG_PEEK = 0x2;

constexpr int SD_RECEIVE = 0;
constexpr int SD_SEND = 1;
constexpr int SD_BOTH = 2;

// Error codes, answered by WSAGetLastError (and by WSAStartup and getaddrinfo directly).
constexpr int WSABASEERR = 10000;
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEPFNOSUPPORT = 10046;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAENAMETOOLONG = 10063;
constexpr int WSAEHOSTDOWN = 10064;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSATYPE_NOT_FOUND = 10109;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;
constexpr int WSA_NOT_ENOUGH_MEMORY = 8;
constexpr int EAI_AGAIN = WSATRY_AGAIN;
constexpr int EAI_BADFLAGS = WSAEINVAL;
constexpr int EAI_FAIL = WSANO_RECOVERY;
constexpr int EAI_FAMILY = WSAEAFNOSUPPORT;
constexpr int EAI_MEMORY = WSA_NOT_ENOUGH_MEMORY;
constexpr int EAI_NONAME = WSAHOST_NOT_FOUND;
constexpr int EAI_SERVICE = WSATYPE_NOT_FOUND;
constexpr int EAI_SOCKTYPE = WSAESOCKTNOSUPPORT;

// The host's own functions of these names stay the host's: these are bound under other names.
#define WINSOCK_NAMED(name) __asm__("Winsock_" name)

WINBASEAPI int WSAStartup(WORD versionRequested, LPWSADATA data);
WINBASEAPI int WSACleanup();
WINBASEAPI int WSAGetLastError();
WINBASEAPI void WSASetLastError(int error);

WINBASEAPI SOCKET socket(int af, int type, int protocol) WINSOCK_NAMED("socket");
WINBASEAPI int closesocket(SOCKET s);
WINBASEAPI int bind(SOCKET s, const sockaddr* name, int nameLength) WINSOCK_NAMED("bind");
WINBASEAPI int connect(SOCKET s, const sockaddr* name, int nameLength) WINSOCK_NAMED("connect");
WINBASEAPI int listen(SOCKET s, int backlog) WINSOCK_NAMED("listen");
WINBASEAPI SOCKET accept(SOCKET s, sockaddr* address, int* addressLength) WINSOCK_NAMED("accept");
WINBASEAPI int shutdown(SOCKET s, int how) WINSOCK_NAMED("shutdown");
WINBASEAPI int send(SOCKET s, const char* buffer, int length, int flags) WINSOCK_NAMED("send");
WINBASEAPI int sendto(SOCKET s, const char* buffer, int length, int flags, const sockaddr* to, int toLength)
    WINSOCK_NAMED("sendto");
WINBASEAPI int recv(SOCKET s, char* buffer, int length, int flags) WINSOCK_NAMED("recv");
WINBASEAPI int recvfrom(SOCKET s, char* buffer, int length, int flags, sockaddr* from, int* fromLength)
    WINSOCK_NAMED("recvfrom");
WINBASEAPI int getsockname(SOCKET s, sockaddr* name, int* nameLength) WINSOCK_NAMED("getsockname");
WINBASEAPI int getpeername(SOCKET s, sockaddr* name, int* nameLength) WINSOCK_NAMED("getpeername");
WINBASEAPI int setsockopt(SOCKET s, int level, int name, const char* value, int length) WINSOCK_NAMED("setsockopt");
WINBASEAPI int getsockopt(SOCKET s, int level, int name, char* value, int* length) WINSOCK_NAMED("getsockopt");
WINBASEAPI int ioctlsocket(SOCKET s, long command, ULONG* argument);
// Callers that hold the count in an unsigned long (wider here than on Windows).
inline int ioctlsocket(SOCKET s, long command, unsigned long* argument)
{
    ULONG value = argument ? static_cast<ULONG>(*argument) : 0;
    int result = ioctlsocket(s, command, argument ? &value : nullptr);
    if (argument) *argument = value;
    return result;
}
// Waits on the sockets of the three sets; the first argument is ignored, as on Windows. A null
// time-out waits without end; a zero one only looks.
__attribute__((visibility("default"))) int select(int ignored, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet,
                                                  const timeval* timeout);

WINBASEAPI hostent* gethostbyname(const char* name) WINSOCK_NAMED("gethostbyname");
WINBASEAPI int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result)
    WINSOCK_NAMED("getaddrinfo");
WINBASEAPI void freeaddrinfo(addrinfo* info) WINSOCK_NAMED("freeaddrinfo");
WINBASEAPI ULONG inet_addr(const char* text) WINSOCK_NAMED("inet_addr");
WINBASEAPI char* inet_ntoa(in_addr address) WINSOCK_NAMED("inet_ntoa");

WINBASEAPI USHORT htons(USHORT value) WINSOCK_NAMED("htons");
WINBASEAPI USHORT ntohs(USHORT value) WINSOCK_NAMED("ntohs");
WINBASEAPI ULONG htonl(ULONG value) WINSOCK_NAMED("htonl");
WINBASEAPI ULONG ntohl(ULONG value) WINSOCK_NAMED("ntohl");
