// POSIX side of the loopback sockets.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "support/loopback_socket.h"

namespace varneth::testing {

namespace {

// Port 0 lets bind choose a free port. The port and the address are stored in network byte order.
sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

// A moved-from or failed socket holds kNone, so it closes nothing.
Socket::~Socket() {
    if (valid())
        ::close(static_cast<int>(handle_));
}

// The self-move check keeps the descriptor from being closed and then kept. The old descriptor is
// closed before the new one is taken over.
Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        if (valid())
            ::close(static_cast<int>(handle_));
        handle_ = other.handle_;
        other.handle_ = kNone;
    }
    return *this;
}

const char* LoopbackHostName() {
    return "127.0.0.1";
}

// This binds to port 0 and reads back the port the kernel chose. For example, if bind picks 40123,
// getsockname returns it in sin_port and ntohs turns it into 40123. On any failure the port is
// left untouched, and the half-built listener closes as it goes out of scope.
Socket ListenOnLoopback(int& port) {
    Socket listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    if (!listener.valid() ||
        ::bind(listener.fd(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener.fd(), 128) != 0 ||
        ::getsockname(listener.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return Socket();
    }
    port = ntohs(address.sin_port);
    return listener;
}

Socket AcceptConnection(const Socket& listener) {
    // accept4 sets non-blocking and close-on-exec in the same call. When no connection waits it
    // returns -1, which equals kNone and so makes an invalid Socket.
    return Socket(::accept4(listener.fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
}

Socket ConnectToLoopback(int port) {
    // No SOCK_NONBLOCK here, so connect blocks until the connection is made or refused.
    Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = LoopbackAddress(port);
    for (;;) {
        if (!socket.valid() || ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address),
                                         sizeof address) == 0)
            return socket;
        // A connect cut short by a signal is tried again. Any other failure returns an invalid
        // socket, and the failed one closes.
        if (errno != EINTR)
            return Socket();
    }
}

bool MakeSocketPair(Socket& readEnd, Socket& writeEnd) {
    int fds[2];
    // Both ends are non-blocking, so the reader can drain the wake-up bytes without hanging.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
        return false;
    readEnd = Socket(fds[0]);
    writeEnd = Socket(fds[1]);
    return true;
}

long SendSome(const Socket& socket, const char* data, std::size_t size) {
    // MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE on this send.
    return static_cast<long>(::send(socket.fd(), data, size, MSG_NOSIGNAL));
}

long ReceiveSome(const Socket& socket, char* buffer, std::size_t capacity, bool peek) {
    return static_cast<long>(::recv(socket.fd(), buffer, capacity, peek ? MSG_PEEK : 0));
}

// This reads errno, so it must run straight after the failing call, before anything else can
// change errno.
SocketError LastSocketError() {
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return SocketError::WouldBlock;
    return errno == EINTR ? SocketError::Interrupted : SocketError::Failed;
}

void ShutdownSending(const Socket& socket) {
    ::shutdown(socket.fd(), SHUT_WR);
}

// Every entry needs a non-null socket. The kernel sets POLLHUP, POLLERR and POLLNVAL in revents
// even when they were not asked for, so closed or failed sockets count as ready. On a time-out or
// a failure every ready flag is cleared.
int PollSockets(PollEntry* entries, std::size_t count, int timeoutMs) {
    std::vector<pollfd> fds(count);
    for (std::size_t i = 0; i < count; ++i) {
        fds[i].fd = entries[i].socket->fd();
        fds[i].events =
            static_cast<short>((entries[i].read ? POLLIN : 0) | (entries[i].write ? POLLOUT : 0));
    }
    const int n = ::poll(fds.data(), fds.size(), timeoutMs);
    for (std::size_t i = 0; i < count; ++i)
        entries[i].ready = n > 0 && fds[i].revents != 0;
    return n;
}

void IgnoreBrokenPipesOnThisThread() {
    // OpenSSL writes with write(2), which MSG_NOSIGNAL cannot reach. Blocked here, SIGPIPE stays
    // blocked in every thread started from this one.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

}  // namespace varneth::testing
