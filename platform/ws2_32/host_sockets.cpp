// The host side of Windows Sockets: POSIX sockets, with addresses, options, flags and errors
// turned between the Windows numbering and the host's.
#include "ws2_32/host_sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/errqueue.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::hostnet {
namespace {

// Windows numbers that differ from the host's.
constexpr int kWinInet6 = 23;
constexpr int kWinSolSocket = 0xFFFF;
constexpr int kWinMsgOob = 0x1;
constexpr int kWinMsgPeek = 0x2;
constexpr int kWinStream = 1;
constexpr int kWinDatagram = 2;

constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSATYPE_NOT_FOUND = 10109;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;
// Unlike the codes above, this is a plain Win32 error number.
constexpr int WSA_NOT_ENOUGH_MEMORY = 8;

// 0 means "unspecified" and -1 means "not known here". ToHost and Open need a real family and
// refuse both, while Resolve refuses only -1.
int HostFamily(int winFamily)
{
    switch (winFamily) {
    case 0: return AF_UNSPEC;
    case AF_INET: return AF_INET;
    case kWinInet6: return AF_INET6;
    default: return -1;
    }
}

// AF_INET has the same number on both sides, so only the IPv6 number needs changing.
int WinFamily(int hostFamily) { return hostFamily == AF_INET6 ? kWinInet6 : hostFamily; }

// 0 marks a family that is not carried over; Resolve skips such entries.
socklen_t AddressSize(int hostFamily)
{
    return hostFamily == AF_INET ? sizeof(sockaddr_in) : hostFamily == AF_INET6 ? sizeof(sockaddr_in6) : 0;
}

// A Windows address to the host's; 0 or the error Windows answers for it.
int ToHost(const void* address, int length, sockaddr_storage& host, socklen_t& hostLength)
{
    // Two bytes are the least that hold the family, which is all that is read before the full
    // length is checked.
    if (!address || length < 2) return WSAEFAULT;
    uint16_t family = 0;
    std::memcpy(&family, address, sizeof family);
    const int hostFamily = HostFamily(family);
    if (hostFamily <= 0) return WSAEAFNOSUPPORT;
    hostLength = AddressSize(hostFamily);
    // A longer length is accepted, and only the family's own size is copied and passed to the
    // host.
    if (length < static_cast<int>(hostLength)) return WSAEFAULT;
    std::memset(&host, 0, sizeof host);
    std::memcpy(&host, address, hostLength);
    // The IPv4 and IPv6 address structures have the same layout on both systems apart from the
    // family's number, so the bytes are copied whole and only that field is replaced.
    host.ss_family = static_cast<sa_family_t>(hostFamily);
    return 0;
}

// A caller that passes no address or no length wants none, and that counts as success. A buffer
// that is too small gives WSAEFAULT with nothing written; otherwise `*length` becomes the size
// used.
int ToWindows(const sockaddr_storage& host, socklen_t hostLength, void* address, int* length)
{
    if (!address || !length) return 0;
    if (*length < static_cast<int>(hostLength)) return WSAEFAULT;
    sockaddr_storage copy = host;
    std::memcpy(address, &copy, hostLength);
    const uint16_t family = static_cast<uint16_t>(WinFamily(host.ss_family));
    // Overwrites the host's family number at the start of the copied address with the Windows one.
    std::memcpy(address, &family, sizeof family);
    *length = static_cast<int>(hostLength);
    return 0;
}

// To be called straight after the failed call, before anything else can change errno.
int FromErrno(int type) { return WinsockError(errno, type); }

int HostFlags(int winFlags, int& hostFlags)
{
    // Without MSG_NOSIGNAL, a send to a stream whose peer has closed would raise SIGPIPE, which
    // ends the process by default, instead of returning an error.
    hostFlags = MSG_NOSIGNAL;
    // Unknown flags are refused rather than dropped, so a caller does not get a call that silently
    // behaves differently from what it asked for.
    if (winFlags & ~(kWinMsgOob | kWinMsgPeek)) return WSAEOPNOTSUPP;
    if (winFlags & kWinMsgOob) hostFlags |= MSG_OOB;
    if (winFlags & kWinMsgPeek) hostFlags |= MSG_PEEK;
    return 0;
}

// These are the errors an earlier datagram can leave behind on the socket, to surface in a later,
// unrelated call.
bool IsNetworkRefusal(int error) { return error == ECONNREFUSED || error == EHOSTUNREACH || error == ENETUNREACH; }

// Reads away the network errors queued on a datagram socket, which also clears the pending one.
void DrainErrors(int fd)
{
    char data[512];
    char control[512];
    // The bound keeps a socket whose errors arrive as fast as they are read from holding the loop.
    for (int i = 0; i < 64; ++i) {
        iovec io{data, sizeof data};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        // An empty queue fails at once and ends the loop. That overwrites errno, which is why
        // SendTo and RecvFrom save their own error before draining.
        if (recvmsg(fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) return;
    }
}

struct OptionMap {
    int windows;
    int host;
};
// An option that is not listed here is answered with WSAENOPROTOOPT by both SetOption and
// GetOption.
constexpr OptionMap kSocketOptions[] = {
    {0x0004, SO_REUSEADDR}, {0x0020, SO_BROADCAST}, {0x1001, SO_SNDBUF}, {0x1002, SO_RCVBUF},
    {0x1005, SO_SNDTIMEO},  {0x1006, SO_RCVTIMEO},  {0x1007, SO_ERROR},  {0x1008, SO_TYPE},
};

int HostSocketOption(int windows)
{
    for (const OptionMap& o : kSocketOptions)
        if (o.windows == windows) return o.host;
    return -1;
}

}  // namespace

// The socket type matters for ECONNREFUSED alone, so calls that cannot meet that error simply pass
// the stream type. An errno without a case becomes WSAEINVAL.
int WinsockError(int hostErrno, int socketType)
{
    switch (hostErrno) {
    case 0: return 0;
    case EINTR: return 10004;
    case EBADF: return 10038;
    case EACCES:
    case EPERM: return 10013;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return 10024;
#if EAGAIN != EWOULDBLOCK
    // Compiled only where the two numbers differ, because a switch may not hold the same case
    // value twice.
    case EAGAIN:
#endif
    case EWOULDBLOCK:
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return 10037;
    case ENOTSOCK: return 10038;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EPFNOSUPPORT: return 10046;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case ECONNRESET:
    case EPIPE: return 10054;
    case ENOBUFS:
    case ENOMEM: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN: return 10058;
    case ETIMEDOUT: return WSAETIMEDOUT;
    // On a datagram socket a refusal is the answer to something sent earlier, which Windows
    // reports as a reset connection (10054). On a stream it is a refused connect (10061).
    case ECONNREFUSED: return socketType == kWinDatagram ? 10054 : 10061;
    case ENAMETOOLONG: return 10063;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    default: return WSAEINVAL;
    }
}

// `fd` is -1 after every failure. On success the caller owns the descriptor and gives it back
// through Close.
int Open(int family, int type, int protocol, int& fd)
{
    fd = -1;
    const int hostFamily = HostFamily(family);
    if (hostFamily <= 0) return WSAEAFNOSUPPORT;
    if (type != kWinStream && type != kWinDatagram) return WSAESOCKTNOSUPPORT;
    // Close-on-exec is set as the socket is made, so a child started by another thread at that
    // moment cannot inherit it.
    fd = socket(hostFamily, (type == kWinStream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, protocol);
    if (fd < 0) return FromErrno(type);
    if (type == kWinDatagram) {
        // Windows reports an unreachable port to the next receive even on an unconnected
        // datagram socket; the host does so only when asked to queue such errors.
        const int on = 1;
        // The option exists separately for each address family. The errors it queues are the ones
        // DrainErrors reads away.
        if (hostFamily == AF_INET) setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
        else setsockopt(fd, IPPROTO_IPV6, IPV6_RECVERR, &on, sizeof on);
    }
    return 0;
}

void Close(int fd) { close(fd); }

int Bind(int fd, const void* address, int length)
{
    sockaddr_storage host;
    socklen_t hostLength = 0;
    if (int error = ToHost(address, length, host, hostLength)) return error;
    return bind(fd, reinterpret_cast<sockaddr*>(&host), hostLength) == 0 ? 0 : FromErrno(kWinStream);
}

// The real socket type is passed on so that a refused connect gets the right code from
// WinsockError.
int Connect(int fd, int type, const void* address, int length)
{
    sockaddr_storage host;
    socklen_t hostLength = 0;
    if (int error = ToHost(address, length, host, hostLength)) return error;
    if (connect(fd, reinterpret_cast<sockaddr*>(&host), hostLength) == 0) return 0;
    // A connect still under way on a non-blocking socket is "would block" on Windows.
    return FromErrno(type);
}

int Listen(int fd, int backlog) { return listen(fd, backlog) == 0 ? 0 : FromErrno(kWinStream); }

int Accept(int fd, int type, int& accepted, void* address, int* length)
{
    sockaddr_storage host{};
    socklen_t hostLength = sizeof host;
    // Checked before accepting, so that a call with bad arguments does not take a connection off
    // the queue.
    if (address && (!length || *length < 0)) return WSAEFAULT;
    accepted = accept4(fd, reinterpret_cast<sockaddr*>(&host), &hostLength, SOCK_CLOEXEC);
    if (accepted < 0) return FromErrno(type);
    // Whether the caller's buffer is large enough is known only once the peer's address is. The
    // connection is then closed, as the caller gets no socket through which it could close it.
    if (int error = ToWindows(host, hostLength, address, length)) {
        close(accepted);
        accepted = -1;
        return error;
    }
    return 0;
}

int Shutdown(int fd, int how)
{
    // The range is checked first because the mapping below would turn any other number into a
    // shutdown of both directions.
    if (how < 0 || how > 2) return WSAEINVAL;
    const int hostHow = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
    return shutdown(fd, hostHow) == 0 ? 0 : FromErrno(kWinStream);
}

// The present flags are read first so that only the non-blocking bit changes.
int SetNonBlocking(int fd, bool on)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return FromErrno(kWinStream);
    return fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) == 0 ? 0 : FromErrno(kWinStream);
}

int BytesWaiting(int fd, uint32_t& count)
{
    int waiting = 0;
    // For a datagram socket Linux gives the size of the next datagram, not the total of all that
    // wait.
    if (ioctl(fd, FIONREAD, &waiting) != 0) return FromErrno(kWinStream);
    // A negative count would turn into a huge unsigned one. `count` is left as it was when the
    // call fails.
    count = static_cast<uint32_t>(waiting < 0 ? 0 : waiting);
    return 0;
}

int LocalName(int fd, void* address, int* length)
{
    if (!address || !length) return WSAEFAULT;
    sockaddr_storage host{};
    // The kernel gets the full storage size, so the address is never cut; the caller's own length
    // is checked later, in ToWindows.
    socklen_t hostLength = sizeof host;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&host), &hostLength) != 0) return FromErrno(kWinStream);
    // An unbound socket has no name on Windows.
    if (host.ss_family == AF_INET && reinterpret_cast<sockaddr_in&>(host).sin_port == 0 &&
        reinterpret_cast<sockaddr_in&>(host).sin_addr.s_addr == 0)
        return WSAEINVAL;
    return ToWindows(host, hostLength, address, length);
}

// A socket with no peer fails with ENOTCONN, which becomes 10057.
int PeerName(int fd, void* address, int* length)
{
    if (!address || !length) return WSAEFAULT;
    sockaddr_storage host{};
    socklen_t hostLength = sizeof host;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&host), &hostLength) != 0) return FromErrno(kWinStream);
    return ToWindows(host, hostLength, address, length);
}

int SetOption(int fd, int level, int name, const void* value, int length)
{
    // Every option is handled as a 32-bit number, so a shorter value is refused before it is read.
    // Bytes beyond the first four are ignored.
    if (!value || length < static_cast<int>(sizeof(uint32_t))) return WSAEFAULT;
    uint32_t number = 0;
    std::memcpy(&number, value, sizeof number);
    // The TCP level and this option have the same numbers on both systems, so the host's constants
    // can be compared directly and no table entry is needed.
    if (level == IPPROTO_TCP && name == TCP_NODELAY) {
        const int on = number != 0;
        return setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0 ? 0 : FromErrno(kWinStream);
    }
    if (level != kWinSolSocket) return WSAENOPROTOOPT;
    const int hostName = HostSocketOption(name);
    // The table lists these two for GetOption; they can be read but not set.
    if (hostName < 0 || hostName == SO_ERROR || hostName == SO_TYPE) return WSAENOPROTOOPT;
    int result = 0;
    if (hostName == SO_RCVTIMEO || hostName == SO_SNDTIMEO) {
        // Windows: DWORD milliseconds, 0 for none.
        timeval limit{static_cast<time_t>(number / 1000), static_cast<suseconds_t>((number % 1000) * 1000)};
        // 1500 milliseconds become 1 second and 500000 microseconds. 0 becomes an all-zero limit,
        // which the host also takes as no time-out.
        result = setsockopt(fd, SOL_SOCKET, hostName, &limit, sizeof limit);
    } else {
        // Buffer sizes keep their number, while the remaining options are switches and become 0 or
        // 1.
        const int hostValue = hostName == SO_SNDBUF || hostName == SO_RCVBUF ? static_cast<int>(number) : number != 0;
        result = setsockopt(fd, SOL_SOCKET, hostName, &hostValue, sizeof hostValue);
    }
    return result == 0 ? 0 : FromErrno(kWinStream);
}

// `type` is the caller's own record of the socket's Windows type. It answers SO_TYPE without
// asking the host and picks the right code for a refusal.
int GetOption(int fd, int type, int level, int name, void* value, int* length)
{
    if (!value || !length || *length < static_cast<int>(sizeof(uint32_t))) return WSAEFAULT;
    if (level != kWinSolSocket) return WSAENOPROTOOPT;
    const int hostName = HostSocketOption(name);
    if (hostName < 0) return WSAENOPROTOOPT;
    uint32_t answer = 0;
    if (hostName == SO_RCVTIMEO || hostName == SO_SNDTIMEO) {
        timeval limit{};
        socklen_t size = sizeof limit;
        if (getsockopt(fd, SOL_SOCKET, hostName, &limit, &size) != 0) return FromErrno(type);
        // The reverse of SetOption: 1 second and 500000 microseconds give 1500. A part smaller
        // than a millisecond is dropped.
        answer = static_cast<uint32_t>(limit.tv_sec * 1000 + limit.tv_usec / 1000);
    } else if (hostName == SO_TYPE) {
        answer = static_cast<uint32_t>(type);
    } else {
        int hostValue = 0;
        socklen_t size = sizeof hostValue;
        if (getsockopt(fd, SOL_SOCKET, hostName, &hostValue, &size) != 0) return FromErrno(type);
        // A pending error is an errno and must be translated before it is handed out; reading it
        // also clears it on the socket. Buffer sizes are passed on as the host reports them, and
        // switches become 0 or 1.
        answer = hostName == SO_ERROR                             ? static_cast<uint32_t>(WinsockError(hostValue, type))
                 : hostName == SO_SNDBUF || hostName == SO_RCVBUF ? static_cast<uint32_t>(hostValue)
                                                                  : hostValue != 0;
    }
    std::memcpy(value, &answer, sizeof answer);
    *length = sizeof answer;
    return 0;
}

// When `refusalPending` comes back true, an earlier datagram's refusal has been taken off the
// socket, and it is up to the caller to report it at the next receive. Without `to` the data goes
// to the connected peer.
int SendTo(int fd, int type, const void* buffer, size_t length, int flags, const void* to, int toLength, long& count,
           bool& refusalPending)
{
    count = 0;
    refusalPending = false;
    int hostFlags = 0;
    if (int error = HostFlags(flags, hostFlags)) return error;
    sockaddr_storage host;
    socklen_t hostLength = 0;
    if (to) {
        if (int error = ToHost(to, toLength, host, hostLength)) return error;
    }
    // At most one retry: the first try may fail only because of an old refusal, and the second
    // runs after that has been cleared.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const ssize_t sent = to ? sendto(fd, buffer, length, hostFlags, reinterpret_cast<sockaddr*>(&host), hostLength)
                                : send(fd, buffer, length, hostFlags);
        if (sent >= 0) {
            // On a stream this can be less than `length`, and the caller has to send the rest.
            count = static_cast<long>(sent);
            return 0;
        }
        // Saved now because DrainErrors overwrites errno.
        const int error = errno;
        // Streams, errors of other kinds, and a refusal that is still there on the second try all
        // go to the caller. Only a datagram's first refusal is held back.
        if (type != kWinDatagram || !IsNetworkRefusal(error) || attempt > 0) return WinsockError(error, type);
        // The refusal belongs to an earlier datagram: Windows sends this one and tells the
        // next receive.
        DrainErrors(fd);
        refusalPending = true;
    }
    return WinsockError(ECONNREFUSED, type);
}

int RecvFrom(int fd, int type, bool blocking, void* buffer, size_t length, int flags, void* from, int* fromLength,
             long& count)
{
    count = 0;
    int hostFlags = 0;
    if (int error = HostFlags(flags, hostFlags)) return error;
    // Checked before receiving, since a datagram that has been read cannot be put back.
    if (from && (!fromLength || *fromLength < 0)) return WSAEFAULT;
    sockaddr_storage host{};
    iovec io{buffer, length};
    msghdr message{};
    message.msg_name = &host;
    message.msg_namelen = sizeof host;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    // On a stream, 0 bytes for a non-empty buffer means that the peer has closed its side; that is
    // success with a count of 0.
    const ssize_t received = recvmsg(fd, &message, hostFlags);
    if (received < 0) {
        const int error = errno;
        // This refusal is reported now, so its queued entries are removed; otherwise they would
        // still mark the socket as failed in later calls.
        if (type == kWinDatagram && IsNetworkRefusal(error)) DrainErrors(fd);
        // A blocking socket comes back empty only when its receive time-out ran out.
        if (blocking && (error == EAGAIN || error == EWOULDBLOCK)) return WSAETIMEDOUT;
        return WinsockError(error, type);
    }
    // Set before the checks below, so the caller learns how many bytes its buffer holds even when
    // an error follows.
    count = static_cast<long>(received);
    // A connected stream fills in no address, and the caller's buffer is then left untouched.
    if (from && message.msg_namelen > 0) {
        if (int error = ToWindows(host, message.msg_namelen, from, fromLength)) return error;
    }
    // A 100-byte datagram read into a 60-byte buffer gives a count of 60 together with this error.
    // Unless the call was a peek, the other 40 bytes are gone.
    if (type == kWinDatagram && (message.msg_flags & MSG_TRUNC)) return WSAEMSGSIZE;
    return 0;
}

// A negative `waitMs` waits without limit, 0 looks once and returns, and a positive one is the
// longest wait. `ready` counts results rather than sockets: one that is both readable and writable
// adds 2.
int Wait(std::vector<Watch>& watches, long waitMs, int& ready)
{
    ready = 0;
    std::vector<pollfd> polls;
    polls.reserve(watches.size());
    for (const Watch& w : watches) {
        // Errors, hang-ups and invalid descriptors are reported by poll even when no event is
        // asked for.
        short events = 0;
        if (w.read) events |= POLLIN;
        if (w.write) events |= POLLOUT;
        if (w.except) events |= POLLPRI;
        polls.push_back({w.fd, events, 0});
    }
    using Clock = std::chrono::steady_clock;
    // The end of the wait is fixed once, so interruptions do not lengthen it: with 100 ms asked
    // and a signal after 30, the next poll gets about 70.
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs < 0 ? 0 : waitMs);
    int answered = 0;
    for (;;) {
        int timeout = -1;
        if (waitMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            timeout = left < 0 ? 0 : static_cast<int>(left);
        }
        answered = poll(polls.data(), polls.size(), timeout);
        if (answered >= 0) break;
        // A signal only restarts the wait with the time that is left; any other failure ends it
        // with the watches unchanged.
        if (errno != EINTR) return FromErrno(kWinStream);
    }
    // This runs after a time-out too. No events are set then, so every result becomes false and
    // nothing from an earlier wait remains.
    for (size_t i = 0; i < watches.size(); ++i) {
        Watch& w = watches[i];
        const short got = polls[i].revents;
        const bool failed = got & (POLLERR | POLLNVAL);
        // A hang-up or an error counts as readable because the next receive returns at once with
        // the end of the stream or with the error.
        w.readable = w.read && (got & (POLLIN | POLLHUP | POLLERR));
        // The host marks a failed connect as writable as well as failed. Leaving failures out
        // keeps it from looking like a completed connect.
        w.writable = w.write && (got & POLLOUT) && !failed;
        // A datagram socket's network error is a receive's to report; a stream's failed connect
        // shows in the exception set.
        w.exceptional = w.except && ((got & POLLPRI) || (failed && !w.read));
        ready += w.readable + w.writable + w.exceptional;
    }
    return 0;
}

// Turns the hints into the host's, looks the name up, and copies each usable answer into `results`
// in Windows form. The checks come first, so bad hints never reach the resolver.
int Resolve(const char* node, const char* service, int flags, int family, int socketType, int protocol,
            std::vector<Resolved>& results)
{
    results.clear();
    struct FlagMap {
        int windows;
        int host;
    };
    constexpr FlagMap kFlags[] = {{0x01, AI_PASSIVE},     {0x02, AI_CANONNAME}, {0x04, AI_NUMERICHOST},
                                  {0x08, AI_NUMERICSERV}, {0x100, AI_ALL},      {0x400, AI_ADDRCONFIG},
                                  {0x800, AI_V4MAPPED}};
    addrinfo hints{};
    for (const FlagMap& f : kFlags)
        if (flags & f.windows) {
            hints.ai_flags |= f.host;
            // Each known bit is taken out, so whatever remains is unknown. 0x03 leaves 0 and goes
            // on, while 0x1001 leaves 0x1000 and gives WSAEINVAL.
            flags &= ~f.windows;
        }
    if (flags != 0) return WSAEINVAL;
    hints.ai_family = HostFamily(family);
    // Unlike in Open, family 0 is fine here and asks for addresses of either family.
    if (hints.ai_family < 0) return WSAEAFNOSUPPORT;
    if (socketType != 0 && socketType != kWinStream && socketType != kWinDatagram) return WSAESOCKTNOSUPPORT;
    // With type 0 the host may list the same address once for each socket type.
    hints.ai_socktype = socketType == kWinStream ? SOCK_STREAM : socketType == kWinDatagram ? SOCK_DGRAM : 0;
    hints.ai_protocol = protocol;
    if (!node && !service) return WSAHOST_NOT_FOUND;
    addrinfo* list = nullptr;
    const int answer = getaddrinfo(node, service, &hints, &list);
    // A failed lookup leaves no list behind, so these returns have nothing to free.
    switch (answer) {
    case 0: break;
    case EAI_AGAIN: return WSATRY_AGAIN;
    case EAI_BADFLAGS: return WSAEINVAL;
    case EAI_FAIL: return WSANO_RECOVERY;
    case EAI_FAMILY: return WSAEAFNOSUPPORT;
    case EAI_MEMORY: return WSA_NOT_ENOUGH_MEMORY;
    case EAI_NODATA: return WSANO_DATA;
    case EAI_SERVICE: return WSATYPE_NOT_FOUND;
    case EAI_SOCKTYPE: return WSAESOCKTNOSUPPORT;
    // Here the resolver's own code says only that a system call failed; the reason is in errno.
    case EAI_SYSTEM: return WinsockError(errno, kWinStream);
    // This takes in the usual answer for a name that does not exist.
    default: return WSAHOST_NOT_FOUND;
    }
    for (addrinfo* a = list; a; a = a->ai_next) {
        const socklen_t size = AddressSize(a->ai_family);
        // Entries of other families, or too short for their own family, are passed over rather
        // than failing the whole lookup.
        if (size == 0 || a->ai_addrlen < size) continue;
        Resolved r;
        r.family = WinFamily(a->ai_family);
        r.socketType = a->ai_socktype == SOCK_STREAM ? kWinStream : a->ai_socktype == SOCK_DGRAM ? kWinDatagram : 0;
        r.protocol = a->ai_protocol;
        r.address.resize(size);
        sockaddr_storage host{};
        std::memcpy(&host, a->ai_addr, size);
        int length = static_cast<int>(size);
        // The buffer has exactly the address's size, so the length check in ToWindows cannot fail.
        ToWindows(host, size, r.address.data(), &length);
        // The host gives the canonical name on the first entry only, and only when the flags asked
        // for it.
        if (a->ai_canonname) r.canonicalName = a->ai_canonname;
        results.push_back(std::move(r));
    }
    // Every address and name was copied into `results`, so nothing there points into the freed
    // list.
    freeaddrinfo(list);
    // A lookup that succeeded but had every entry skipped counts as not found, so success means at
    // least one result.
    return results.empty() ? WSAHOST_NOT_FOUND : 0;
}

}  // namespace platform::hostnet
