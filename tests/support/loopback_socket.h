#pragma once
// The sockets of the loopback server and the raw client, on the platform's own interface: POSIX
// sockets and poll, or Winsock and WSAPoll. Everything above this (HTTP, TLS, faults) is the same
// on every platform; each side lives in a loopback_socket_*.cpp of its own, chosen by CMake.
#include <cstddef>
#include <cstdint>

namespace varneth::testing {

// A TCP socket on the loopback interface, closed when it goes.
class Socket {
  public:
    using Handle = std::intptr_t;  // a descriptor, or a Winsock SOCKET (INVALID_SOCKET is -1)
    static constexpr Handle kNone = -1;

    Socket() = default;
    explicit Socket(Handle handle) : handle_(handle) {}
    ~Socket();
    Socket(Socket&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    [[nodiscard]] bool valid() const { return handle_ != kNone; }
    [[nodiscard]] Handle handle() const { return handle_; }
    // OpenSSL's SSL_set_fd takes an int on every platform, a SOCKET included.
    [[nodiscard]] int fd() const { return static_cast<int>(handle_); }

  private:
    Handle handle_ = kNone;
};

// The name under which clients reach the loopback server: "127.0.0.1", or "localhost" on Windows,
// where curl's TLS (Schannel) cannot match a certificate to an IP address.
const char* LoopbackHostName();

// Why a send or receive moved no bytes.
enum class SocketError { WouldBlock, Interrupted, Failed };

// Listening on 127.0.0.1 at a port the system picks (written to `port`), non-blocking.
Socket ListenOnLoopback(int& port);
// A waiting connection, non-blocking; invalid when none waits.
Socket AcceptConnection(const Socket& listener);
// A blocking connection to 127.0.0.1:port; invalid when refused.
Socket ConnectToLoopback(int port);
// Two connected sockets: a byte sent on `writeEnd` wakes a poll that watches `readEnd`.
bool MakeSocketPair(Socket& readEnd, Socket& writeEnd);

// Bytes moved (>= 0; receiving 0 is the end of the stream), or -1 with LastSocketError().
// Sending to a peer that went away never raises a signal.
long SendSome(const Socket& socket, const char* data, std::size_t size);
long ReceiveSome(const Socket& socket, char* buffer, std::size_t capacity, bool peek = false);
SocketError LastSocketError();
void ShutdownSending(const Socket& socket);

struct PollEntry {
    const Socket* socket = nullptr;
    bool read = false;
    bool write = false;
    bool ready = false;  // set by PollSockets: readable, writable, closed or failed
};
// Waits up to `timeoutMs` (-1: without end). The number of ready entries, 0 on time-out, -1 on
// failure (LastSocketError() says whether it was only interrupted).
int PollSockets(PollEntry* entries, std::size_t count, int timeoutMs);

// For a thread whose TLS library writes to sockets with plain write(2): a client that went away
// must not end the process with SIGPIPE. Nothing to do where there is no such signal.
void IgnoreBrokenPipesOnThisThread();

}  // namespace varneth::testing
