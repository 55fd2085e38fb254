// Internal to the platform: the host's sockets as Windows Sockets needs them. This side includes
// the host's socket headers and the Windows side does not, since both name the same records.
// Addresses cross in the Windows layout (family numbers included); every failure comes back as a
// Windows Sockets error code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::hostnet {

// The Windows Sockets code for a host errno on a socket of the given type (1 stream, 2 datagram):
// a refusal on a datagram socket is reported as a reset, as Windows reports it.
int WinsockError(int hostErrno, int socketType);

// Each returns 0 or a Windows Sockets error code; `fd` is the host descriptor.
int Open(int family, int type, int protocol, int& fd);
void Close(int fd);
int Bind(int fd, const void* address, int length);
int Connect(int fd, int type, const void* address, int length);
int Listen(int fd, int backlog);
int Accept(int fd, int type, int& accepted, void* address, int* length);
int Shutdown(int fd, int how);
int SetNonBlocking(int fd, bool on);
int BytesWaiting(int fd, uint32_t& count);
int LocalName(int fd, void* address, int* length);
int PeerName(int fd, void* address, int* length);
int SetOption(int fd, int level, int name, const void* value, int length);
int GetOption(int fd, int type, int level, int name, void* value, int* length);

// Sends or receives; `count` is the number of bytes moved. A refusal pending from an earlier
// datagram that a send runs into is reported through `refusalPending` and the send retried, so
// that the refusal reaches the next receive as it does on Windows. A datagram larger than the
// buffer fills it and answers WSAEMSGSIZE.
int SendTo(int fd, int type, const void* buffer, size_t length, int flags, const void* to, int toLength, long& count,
           bool& refusalPending);
int RecvFrom(int fd, int type, bool blocking, void* buffer, size_t length, int flags, void* from, int* fromLength,
             long& count);

// Readiness of several descriptors at once; waitMs < 0 waits without end.
struct Watch {
    int fd;
    bool read, write, except;              // asked
    bool readable, writable, exceptional;  // answered
};
int Wait(std::vector<Watch>& watches, long waitMs, int& ready);

// Name resolution with Windows flag and family numbers in and out.
struct Resolved {
    int family;
    int socketType;
    int protocol;
    std::vector<unsigned char> address;  // Windows layout
    std::string canonicalName;
};
int Resolve(const char* node, const char* service, int flags, int family, int socketType, int protocol,
            std::vector<Resolved>& results);

}  // namespace platform::hostnet
