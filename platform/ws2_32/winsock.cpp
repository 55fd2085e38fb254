// Windows Sockets: the socket handles the process holds, the start-up count, and every call
// answered with Windows' results and error codes over the host's sockets (host_sockets.cpp).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/kernel32.h"
#include "win/winsock2.h"
#include "ws2_32/host_sockets.h"

namespace {

// What the process knows of one open socket beyond the host descriptor. Calls work on a copy taken
// by Look, so a lasting change has to be written back to the entry in the table under the lock.
struct SocketEntry {
    int fd = -1;
    int type = 0;
    // Kept in step by ioctlsocket once the host has accepted the change, and read by recvfrom to
    // tell the host side whether it may wait.
    bool nonBlocking = false;
    // An earlier datagram was refused; the next receive reports it, as Windows does.
    bool refusalPending = false;
    // The time-outs as set, which the host keeps only to its clock's resolution.
    DWORD receiveTimeoutMs = 0;
    DWORD sendTimeoutMs = 0;
};

// The process-wide table. The lock guards the start-up count, the next handle and the map
// together, and is let go before the host's socket calls so that one which blocks does not hold up
// other threads.
struct Sockets {
    std::mutex lock;
    // Start-ups not yet matched by a clean-up. At zero the socket calls answer WSANOTINITIALISED.
    int startups = 0;
    // Handles are the platform's own numbers, not host descriptors, and climb by four: 0x100,
    // 0x104, 0x108. Closing a socket does not move this back, so a stale handle does not match the
    // next socket opened.
    SOCKET next = 0x100;
    std::map<SOCKET, SocketEntry> open;
};

Sockets& State()
{
    // Made on first use and never deleted, so calls from other threads or from static destructors
    // during process exit still find a live lock and map.
    static Sockets* state = new Sockets;
    return *state;
}

// Stores the code where WSAGetLastError finds it and yields SOCKET_ERROR, so a caller can return
// it directly. Functions that answer with a SOCKET call it for the stored code and return
// INVALID_SOCKET themselves.
int Fail(int error)
{
    SetLastError(static_cast<DWORD>(error));
    return SOCKET_ERROR;
}

// Clears the thread's last error as well as giving the result, so after a success WSAGetLastError
// answers 0 rather than an older failure.
int Succeed(int result = 0)
{
    SetLastError(0);
    return result;
}

// The socket's entry copied out under the lock; false (with the error set) when the process has
// not started Windows Sockets or holds no such socket.
bool Look(SOCKET s, SocketEntry& entry)
{
    Sockets& state = State();
    std::lock_guard guard(state.lock);
    // Tested before the handle, so a call made without a start-up reports that and not a bad
    // socket.
    if (state.startups == 0) {
        SetLastError(WSANOTINITIALISED);
        return false;
    }
    auto it = state.open.find(s);
    if (it == state.open.end()) {
        SetLastError(WSAENOTSOCK);
        return false;
    }
    entry = it->second;
    return true;
}

// The start-up check for calls that have no single socket to look up, such as socket, select and
// the name lookups. Sets the error itself when it answers false.
bool Started()
{
    Sockets& state = State();
    std::lock_guard guard(state.lock);
    if (state.startups > 0) return true;
    SetLastError(WSANOTINITIALISED);
    return false;
}

void SetRefusalPending(SOCKET s, bool pending)
{
    Sockets& state = State();
    std::lock_guard guard(state.lock);
    // The socket is looked up again because another thread may have closed it since the caller
    // took its copy. In that case there is no receive left to tell and the change is dropped.
    auto it = state.open.find(s);
    if (it != state.open.end()) it->second.refusalPending = pending;
}

// Takes a refusal an earlier send left for this receive.
bool TakeRefusal(SOCKET s)
{
    Sockets& state = State();
    std::lock_guard guard(state.lock);
    auto it = state.open.find(s);
    if (it == state.open.end() || !it->second.refusalPending) return false;
    // Test and clear happen under one hold of the lock, so of two threads receiving at once just
    // one reports the refusal. Several refused sends before a receive also add up to a single
    // report, since this is a flag and not a count.
    it->second.refusalPending = false;
    return true;
}

// Puts an open host descriptor in the table and returns its new handle. From here the table owns
// the descriptor, which closesocket or the last WSACleanup closes. The remaining fields start at
// their defaults: blocking, no refusal pending, no time-outs.
SOCKET Register(int fd, int type)
{
    Sockets& state = State();
    std::lock_guard guard(state.lock);
    const SOCKET s = state.next;
    state.next += 4;
    state.open[s] = SocketEntry{fd, type};
    return s;
}

// Per-thread answers of gethostbyname and inet_ntoa, valid until the thread's next call.
struct HostAnswer {
    // Its pointers lead into the string and vectors below, so those must not change while a caller
    // may still be reading the entry.
    hostent entry{};
    std::string name;
    std::vector<std::vector<char>> addresses;
    std::vector<char*> addressList;
    std::vector<char*> aliasList;
};
thread_local HostAnswer tHost;
thread_local char tDotted[16];

}  // namespace

// Fills in the caller's record and counts one start-up. Failures are returned as the result and
// not left in the last error, and they do not raise the count, so they need no matching
// WSACleanup.
WINBASEAPI int WSAStartup(WORD versionRequested, LPWSADATA data)
{
    // The major version is in the low byte and the minor in the high byte, the order MAKEWORD
    // builds: version 1.1 is 0x0101 and version 2.0 is 0x0002.
    const BYTE major = LOBYTE(versionRequested);
    const BYTE minor = static_cast<BYTE>(versionRequested >> 8);
    if (!data) return WSAEFAULT;
    std::memset(data, 0, sizeof *data);
    data->wHighVersion = MAKEWORD(2, 2);
    std::snprintf(data->szDescription, sizeof data->szDescription, "WinSock 2.0");
    std::snprintf(data->szSystemStatus, sizeof data->szSystemStatus, "Running");
    // The record is already filled in at this point, so a caller refused for asking for version
    // 0.x can still read which version is on offer.
    if (major < 1) {
        data->wVersion = MAKEWORD(2, 2);
        return WSAVERNOTSUPPORTED;
    }
    // The version used is the one asked for, capped at the highest of its major version (1.1 or
    // 2.2) and at 2.2.
    if (major == 1) data->wVersion = MAKEWORD(1, minor > 1 ? 1 : minor);
    else if (major == 2) data->wVersion = MAKEWORD(2, minor > 2 ? 2 : minor);
    else data->wVersion = MAKEWORD(2, 2);
    Sockets& state = State();
    std::lock_guard guard(state.lock);
    ++state.startups;
    return 0;
}

WINBASEAPI int WSACleanup()
{
    Sockets& state = State();
    // Descriptors are gathered under the lock and closed after it is released, so closing many
    // sockets does not stall other threads' calls.
    std::vector<int> closing;
    {
        std::lock_guard guard(state.lock);
        if (state.startups == 0) return Fail(WSANOTINITIALISED);
        // The last clean-up closes every socket the process still holds.
        if (--state.startups == 0) {
            for (auto& [s, entry] : state.open) closing.push_back(entry.fd);
            state.open.clear();
        }
    }
    for (int fd : closing) platform::hostnet::Close(fd);
    return Succeed();
}

// Shares one per-thread slot with GetLastError, so any Win32 call made in between that sets the
// last error replaces the socket error too.
WINBASEAPI int WSAGetLastError() { return static_cast<int>(GetLastError()); }
WINBASEAPI void WSASetLastError(int error) { SetLastError(static_cast<DWORD>(error)); }

WINBASEAPI SOCKET socket(int af, int type, int protocol)
{
    if (!Started()) return INVALID_SOCKET;
    int fd = -1;
    // The handle is made only once the host has opened the socket, so a failure leaves nothing in
    // the table to undo.
    if (int error = platform::hostnet::Open(af, type, protocol, fd)) {
        Fail(error);
        return INVALID_SOCKET;
    }
    SetLastError(0);
    return Register(fd, type);
}

WINBASEAPI int closesocket(SOCKET s)
{
    Sockets& state = State();
    int fd = -1;
    {
        std::lock_guard guard(state.lock);
        if (state.startups == 0) return Fail(WSANOTINITIALISED);
        auto it = state.open.find(s);
        if (it == state.open.end()) return Fail(WSAENOTSOCK);
        fd = it->second.fd;
        // The entry goes before the descriptor is closed. The host may give the same descriptor
        // number to the next socket it opens, and the old handle must not lead to it by then.
        state.open.erase(it);
    }
    platform::hostnet::Close(fd);
    return Succeed();
}

WINBASEAPI int bind(SOCKET s, const sockaddr* name, int nameLength)
{
    SocketEntry e;
    if (!Look(s, e)) return SOCKET_ERROR;
    if (int error = platform::hostnet::Bind(e.fd, name, nameLength)) return Fail(error);
    return Succeed();
}

WINBASEAPI int connect(SOCKET s, const sockaddr* name, int nameLength)
{
    SocketEntry e;
    if (!Look(s, e)) return SOCKET_ERROR;
    if (int error = platform::hostnet::Connect(e.fd, e.type, name, nameLength)) return Fail(error);
    return Succeed();
}

WINBASEAPI int listen(SOCKET s, int backlog)
{
    SocketEntry e;
    if (!Look(s, e)) return SOCKET_ERROR;
    // Answered here without asking the host: a datagram socket cannot listen.
    if (e.type != SOCK_STREAM) return Fail(WSAEOPNOTSUPP);
    if (int error = platform::hostnet::Listen(e.fd, backlog)) return Fail(error);
    return Succeed();
}

WINBASEAPI SOCKET accept(SOCKET s, sockaddr* address, int* addressLength)
{
    SocketEntry e;
    if (!Look(s, e)) return INVALID_SOCKET;
    int fd = -1;
    if (int error = platform::hostnet::Accept(e.fd, e.type, fd, address, addressLength)) {
        Fail(error);
        return INVALID_SOCKET;
    }
    SetLastError(0);
    // The accepted connection takes the listener's type and gets an entry and handle of its own,
    // to be closed separately from the listener.
    return Register(fd, e.type);
}

WINBASEAPI int shutdown(SOCKET s, int how)
{
    SocketEntry e;
    if (!Look(s, e)) return SOCKET_ERROR;
    if (int error = platform::hostnet::Shutdown(e.fd, how)) return Fail(error);
    return Succeed();
}

WINBASEAPI int sendto(SOCKET s, const char* buffer, int length, int flags, const sockaddr* to, int toLength)
{
    SocketEntry e;
    if (!Look(s, e)) return SOCKET_ERROR;
    // A null buffer is accepted when the length is 0, which allows an empty datagram. Negative
    // lengths must stop here because the cast to size_t below would turn them into huge ones.
    if (length < 0 || (!buffer && length > 0)) return Fail(WSAEFAULT);
    // A stream socket ignores the address, as on Windows.
    if (e.type == SOCK_STREAM) to = nullptr;
    long count = 0;
    bool refused = false;
    const int error = platform::hostnet::SendTo(e.fd, e.type, buffer, static_cast<size_t>(length), flags, to, toLength,
                                                count, refused);
    // Recorded before the error is looked at, so the refusal reaches the next receive even when
    // the retried send failed as well.
    if (refused) SetRefusalPending(s, true);
    if (error) return Fail(error);
    return Succeed(static_cast<int>(count));
}

WINBASEAPI int send(SOCKET s, const char* buffer, int length, int flags)
{
    // With no address the data goes to the connected peer.
    return sendto(s, buffer, length, flags, nullptr, 0);
}

WINBASEAPI int recvfrom(SOCKET s, char* buffer, int length, int flags, sockaddr* from, int* fromLength)
{
    SocketEntry e;
    if (!Look(s, e)) return SOCKET_ERROR;
    if (length < 0 || (!buffer && length > 0)) return Fail(WSAEFAULT);
    // A pending refusal is reported ahead of any waiting data and uses up this call. The buffer is
    // left untouched, and the following receive reads from the host as usual.
    if (e.type == SOCK_DGRAM && TakeRefusal(s)) return Fail(WSAECONNRESET);
    long count = 0;
    const int error = platform::hostnet::RecvFrom(e.fd, e.type, !e.nonBlocking, buffer, static_cast<size_t>(length),
                                                  flags, from, fromLength, count);
    if (error) return Fail(error);
    return Succeed(static_cast<int>(count));
}

WINBASEAPI int recv(SOCKET s, char* buffer, int length, int flags)
{
    // The null pointers mean the sender's address is not wanted.
    return recvfrom(s, buffer, length, flags, nullptr, nullptr);
}

WINBASEAPI int getsockname(SOCKET s, sockaddr* name, int* nameLength)
{
    SocketEntry e;
    if (!Look(s, e)) return SOCKET_ERROR;
    if (int error = platform::hostnet::LocalName(e.fd, name, nameLength)) return Fail(error);
    return Succeed();
}

WINBASEAPI int getpeername(SOCKET s, sockaddr* name, int* nameLength)
{
    SocketEntry e;
    if (!Look(s, e)) return SOCKET_ERROR;
    if (int error = platform::hostnet::PeerName(e.fd, name, nameLength)) return Fail(error);
    return Succeed();
}

WINBASEAPI int setsockopt(SOCKET s, int level, int name, const char* value, int length)
{
    SocketEntry e;
    if (!Look(s, e)) return SOCKET_ERROR;
    if (int error = platform::hostnet::SetOption(e.fd, level, name, value, length)) return Fail(error);
    // Remembered only after the host has accepted the option, so getsockopt does not report a
    // time-out that was refused.
    if (level == SOL_SOCKET && (name == SO_RCVTIMEO || name == SO_SNDTIMEO)) {
        DWORD ms = 0;
        std::memcpy(&ms, value, sizeof ms);
        Sockets& state = State();
        std::lock_guard guard(state.lock);
        auto it = state.open.find(s);
        if (it != state.open.end()) (name == SO_RCVTIMEO ? it->second.receiveTimeoutMs : it->second.sendTimeoutMs) = ms;
    }
    return Succeed();
}

WINBASEAPI int getsockopt(SOCKET s, int level, int name, char* value, int* length)
{
    SocketEntry e;
    if (!Look(s, e)) return SOCKET_ERROR;
    if (int error = platform::hostnet::GetOption(e.fd, e.type, level, name, value, length)) return Fail(error);
    // The host is asked first, so its errors still count, and then its figure is replaced by the
    // one stored in setsockopt. A time-out that was never set reads as 0.
    if (level == SOL_SOCKET && (name == SO_RCVTIMEO || name == SO_SNDTIMEO)) {
        const DWORD ms = name == SO_RCVTIMEO ? e.receiveTimeoutMs : e.sendTimeoutMs;
        std::memcpy(value, &ms, sizeof ms);
    }
    return Succeed();
}

WINBASEAPI int ioctlsocket(SOCKET s, long command, ULONG* argument)
{
    SocketEntry e;
    if (!Look(s, e)) return SOCKET_ERROR;
    if (!argument) return Fail(WSAEFAULT);
    // Compared as 32 bits because the command codes can have the top bit set, and a wider host
    // long could hold the same code sign-extended or not.
    const auto code = static_cast<uint32_t>(command);
    if (code == static_cast<uint32_t>(FIONBIO)) {
        const bool on = *argument != 0;
        if (int error = platform::hostnet::SetNonBlocking(e.fd, on)) return Fail(error);
        Sockets& state = State();
        std::lock_guard guard(state.lock);
        auto it = state.open.find(s);
        // The copy from Look is not enough here: recvfrom takes a fresh copy of the table's entry,
        // so the mode has to be stored there.
        if (it != state.open.end()) it->second.nonBlocking = on;
        return Succeed();
    }
    if (code == static_cast<uint32_t>(FIONREAD)) {
        uint32_t waiting = 0;
        if (int error = platform::hostnet::BytesWaiting(e.fd, waiting)) return Fail(error);
        *argument = waiting;
        return Succeed();
    }
    return Fail(WSAEINVAL);
}

// Backs the FD_ISSET macro. A Windows fd_set is a counted array of handles and not a bit mask,
// hence the search; the second bound keeps it inside the array whatever the count says.
WINBASEAPI int __WSAFDIsSet(SOCKET s, fd_set* set)
{
    if (!set) return 0;
    for (unsigned i = 0; i < set->fd_count && i < FD_SETSIZE; ++i)
        if (set->fd_array[i] == s) return 1;
    return 0;
}

// Merges the three sets into one list of watches, waits on the host once, then rewrites each set
// to hold just the sockets that are ready. The first argument is ignored, since the Windows sets
// carry their own counts.
int select(int, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet, const timeval* timeout)
{
    if (!Started()) return SOCKET_ERROR;
    struct Asked {
        SOCKET s;
        bool pendingRefusal;
    };
    // Runs parallel to the list below: the watch and the handle at the same index belong to the
    // same socket.
    std::vector<platform::hostnet::Watch> watches;
    std::vector<Asked> sockets;
    // Adds one set's sockets, with 0 for read, 1 for write and 2 for except. A socket named in
    // several sets, or twice in one, gets a single watch with several conditions asked. A null set
    // adds nothing and is no error.
    auto add = [&](fd_set* set, int which) -> bool {
        if (!set) return true;
        if (set->fd_count > FD_SETSIZE) return false;
        for (unsigned i = 0; i < set->fd_count; ++i) {
            const SOCKET s = set->fd_array[i];
            size_t at = 0;
            while (at < sockets.size() && sockets[at].s != s) ++at;
            if (at == sockets.size()) {
                SocketEntry e;
                if (!Look(s, e)) return false;
                sockets.push_back({s, e.refusalPending});
                watches.push_back({e.fd, false, false, false, false, false, false});
            }
            (which == 0 ? watches[at].read : which == 1 ? watches[at].write : watches[at].except) = true;
        }
        return true;
    };
    if (!add(readSet, 0) || !add(writeSet, 1) || !add(exceptSet, 2)) {
        if (GetLastError() != WSAENOTSOCK) SetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    // Nothing to wait on is an error on Windows, not a sleep.
    if (watches.empty()) return Fail(WSAEINVAL);
    // Stays negative when no timeout is given, which waits without end.
    long waitMs = -1;
    if (timeout) {
        if (timeout->tv_sec < 0 || timeout->tv_usec < 0) return Fail(WSAEINVAL);
        // Microseconds round up to whole milliseconds: 2 s and 1500 us give 2000 + 2499 / 1000 =
        // 2002. Rounding down would turn a wait of 1 to 999 us into a poll that does not wait at
        // all.
        waitMs = static_cast<long>(timeout->tv_sec) * 1000 + static_cast<long>(timeout->tv_usec + 999) / 1000;
    }
    // A refusal waiting for its receive makes the socket readable at once.
    for (size_t i = 0; i < sockets.size(); ++i)
        if (sockets[i].pendingRefusal && watches[i].read) waitMs = 0;
    int ready = 0;
    // Still called when a refusal has cut the wait to 0, so that the other sockets' states are
    // answered in the same round.
    if (int error = platform::hostnet::Wait(watches, waitMs, ready)) return Fail(error);
    // The host does not know of a refusal already taken off the socket by a send, so it is added
    // here. A socket the host also found readable is skipped, or it would be counted twice.
    for (size_t i = 0; i < sockets.size(); ++i)
        if (sockets[i].pendingRefusal && watches[i].read && !watches[i].readable) {
            watches[i].readable = true;
            ++ready;
        }
    // Builds the answer in a separate set and copies it over at the end, because the loop is still
    // reading the caller's set. Sockets that are not ready drop out, so the caller has to fill the
    // sets again before the next select.
    auto keep = [&](fd_set* set, int which) {
        if (!set) return;
        fd_set answered{};
        for (unsigned i = 0; i < set->fd_count; ++i) {
            const SOCKET s = set->fd_array[i];
            for (size_t at = 0; at < sockets.size(); ++at) {
                if (sockets[at].s != s) continue;
                const auto& w = watches[at];
                if (which == 0 ? w.readable : which == 1 ? w.writable : w.exceptional) FD_SET(s, &answered);
            }
        }
        *set = answered;
    };
    keep(readSet, 0);
    keep(writeSet, 1);
    keep(exceptSet, 2);
    return Succeed(ready);
}

WINBASEAPI hostent* gethostbyname(const char* name)
{
    if (!Started()) return nullptr;
    if (!name) {
        SetLastError(WSAEFAULT);
        return nullptr;
    }
    std::vector<platform::hostnet::Resolved> found;
    const int error = platform::hostnet::Resolve(name, nullptr, 0x02, AF_INET, SOCK_DGRAM, 0, found);
    // The host side's other failures are folded into WSAHOST_NOT_FOUND, leaving callers three
    // codes to deal with.
    if (error) {
        SetLastError(static_cast<DWORD>(error == WSANO_DATA     ? WSANO_DATA
                                        : error == WSATRY_AGAIN ? WSATRY_AGAIN
                                                                : WSAHOST_NOT_FOUND));
        return nullptr;
    }
    HostAnswer& answer = tHost;
    // Drops the thread's previous answer, which ends the life of the pointers handed out by its
    // last call.
    answer = HostAnswer{};
    answer.name = found.front().canonicalName.empty() ? std::string(name) : found.front().canonicalName;
    for (const auto& r : found) {
        sockaddr_in address{};
        // The copy is bounded by both sizes, so a shorter record leaves the rest of the address
        // zero.
        std::memcpy(&address, r.address.data(), std::min(r.address.size(), sizeof address));
        std::vector<char> bytes(4);
        std::memcpy(bytes.data(), &address.sin_addr, 4);
        bool seen = false;
        // An address the resolver returns more than once is listed once, in the place where it
        // first appeared.
        for (const auto& a : answer.addresses) seen = seen || a == bytes;
        if (!seen) answer.addresses.push_back(std::move(bytes));
    }
    // Pointers are collected only when the list of addresses is complete. Likewise the fields of
    // the entry are set last, since adding to a vector can move its storage. Both pointer lists
    // end in a null, which is how callers find their end.
    for (auto& a : answer.addresses) answer.addressList.push_back(a.data());
    answer.addressList.push_back(nullptr);
    answer.aliasList.push_back(nullptr);
    answer.entry.h_name = answer.name.data();
    answer.entry.h_aliases = answer.aliasList.data();
    answer.entry.h_addrtype = AF_INET;
    answer.entry.h_length = 4;
    answer.entry.h_addr_list = answer.addressList.data();
    SetLastError(0);
    return &answer.entry;
}

// Turns the resolver's results into a linked list in the same order. Errors are both returned and
// left in the last error. The caller owns the list and releases it through freeaddrinfo.
WINBASEAPI int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    // Cleared before anything can fail, so a caller that frees the result after an error passes
    // null and not a leftover pointer.
    if (result) *result = nullptr;
    if (!Started()) return WSANOTINITIALISED;
    if (!result) {
        SetLastError(WSAEINVAL);
        return WSAEINVAL;
    }
    const int flags = hints ? hints->ai_flags : 0;
    std::vector<platform::hostnet::Resolved> found;
    const int error = platform::hostnet::Resolve(node, service, flags, hints ? hints->ai_family : AF_UNSPEC,
                                                 hints ? hints->ai_socktype : 0, hints ? hints->ai_protocol : 0, found);
    if (error) {
        SetLastError(static_cast<DWORD>(error));
        return error;
    }
    addrinfo* head = nullptr;
    // Points at the link to fill next, first the head and then each node's ai_next, so appending
    // needs no special case for the first node.
    addrinfo** tail = &head;
    for (const auto& r : found) {
        auto* info = new addrinfo{};
        info->ai_flags = flags;
        info->ai_family = r.family;
        info->ai_socktype = r.socketType;
        info->ai_protocol = r.protocol;
        info->ai_addrlen = r.address.size();
        auto* address = new unsigned char[r.address.size()];
        std::memcpy(address, r.address.data(), r.address.size());
        info->ai_addr = reinterpret_cast<sockaddr*>(address);
        // Without a canonical name the pointer stays null from the value-initialised node. The
        // extra byte in the copy is the terminator.
        if (!r.canonicalName.empty()) {
            info->ai_canonname = new char[r.canonicalName.size() + 1];
            std::memcpy(info->ai_canonname, r.canonicalName.c_str(), r.canonicalName.size() + 1);
        }
        *tail = info;
        tail = &info->ai_next;
    }
    *result = head;
    SetLastError(0);
    return 0;
}

// Must match how getaddrinfo allocates: the address as an unsigned char array, the name as a char
// array and the node on its own. A null list, or a node without a name, is fine.
WINBASEAPI void freeaddrinfo(addrinfo* info)
{
    while (info) {
        // Read before the node is deleted, as the link lives inside it.
        addrinfo* next = info->ai_next;
        delete[] reinterpret_cast<unsigned char*>(info->ai_addr);
        delete[] info->ai_canonname;
        delete info;
        info = next;
    }
}

// Dotted text as Windows reads it: one to four parts, each decimal, octal (leading 0) or hex
// (0x); the last part fills the bytes the earlier ones left. The text may end in spaces.
WINBASEAPI ULONG inet_addr(const char* text)
{
    if (!text || !*text) return INADDR_NONE;
    uint64_t parts[4] = {};
    int count = 0;
    const char* p = text;
    for (;;) {
        // Reached again only after a dot, so this turns away a fifth part and also a dot after the
        // fourth, as in "1.2.3.4.".
        if (count == 4) return INADDR_NONE;
        int base = 10;
        // The leading 0 is not skipped for octal, so a plain "0" still counts as a digit and gives
        // the value 0. For hex the "0x" is skipped, so "0x" with nothing after it fails the test
        // for missing digits.
        if (*p == '0') {
            base = 8;
            if (p[1] == 'x' || p[1] == 'X') {
                base = 16;
                p += 2;
            }
        }
        const char* digits = p;
        uint64_t value = 0;
        for (;; ++p) {
            int digit = -1;
            if (*p >= '0' && *p <= '9') digit = *p - '0';
            else if (base == 16 && *p >= 'a' && *p <= 'f') digit = *p - 'a' + 10;
            else if (base == 16 && *p >= 'A' && *p <= 'F') digit = *p - 'A' + 10;
            if (digit < 0) break;
            // Catches 8 and 9 in an octal part: "08" is refused and not read as 8.
            if (digit >= base) return INADDR_NONE;
            value = value * base + digit;
            // Checked after every digit, so the value before a step is at most 0xFFFFFFFF and the
            // 64-bit product cannot overflow however long the text is.
            if (value > 0xFFFFFFFFu) return INADDR_NONE;
        }
        if (p == digits && base != 8) return INADDR_NONE;
        parts[count++] = value;
        if (*p == '.') {
            ++p;
            continue;
        }
        // Reading stops at the first space, and what follows it is not looked at.
        if (*p != '\0' && *p != ' ') return INADDR_NONE;
        break;
    }
    uint64_t host = 0;
    switch (count) {
    case 1: host = parts[0]; break;
    // The last part covers three bytes: "127.1" gives 127 << 24 | 1 = 0x7F000001, which is
    // 127.0.0.1.
    case 2:
        if (parts[0] > 0xFF || parts[1] > 0xFFFFFF) return INADDR_NONE;
        host = parts[0] << 24 | parts[1];
        break;
    // The last part covers two bytes: "10.1.2" gives 0x0A010002, which is 10.1.0.2.
    case 3:
        if (parts[0] > 0xFF || parts[1] > 0xFF || parts[2] > 0xFFFF) return INADDR_NONE;
        host = parts[0] << 24 | parts[1] << 16 | parts[2];
        break;
    default:
        for (int i = 0; i < 4; ++i)
            if (parts[i] > 0xFF) return INADDR_NONE;
        host = parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3];
        break;
    }
    // The parts were put together with the first in the top byte; the result is wanted in network
    // order.
    return htonl(static_cast<ULONG>(host));
}

// The text lives in the thread's one buffer, so two calls within a single printf would both show
// the later address. Copy it to keep it.
WINBASEAPI char* inet_ntoa(in_addr address)
{
    const auto& b = address.S_un.S_un_b;
    std::snprintf(tDotted, sizeof tDotted, "%u.%u.%u.%u", b.s_b1, b.s_b2, b.s_b3, b.s_b4);
    return tDotted;
}

// Swaps the two bytes, 0x1F90 to 0x901F; the cast drops the bits the left shift pushes above 16.
// Swapping twice restores the value, which is why ntohs can be the same function.
WINBASEAPI USHORT htons(USHORT value) { return static_cast<USHORT>((value >> 8) | (value << 8)); }
WINBASEAPI USHORT ntohs(USHORT value) { return htons(value); }
WINBASEAPI ULONG htonl(ULONG value)
{
    // Reverses the four bytes: 0x7F000001 becomes 0x0100007F. As with the 16-bit pair, the reverse
    // direction is the same operation.
    return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}
WINBASEAPI ULONG ntohl(ULONG value) { return htonl(value); }
