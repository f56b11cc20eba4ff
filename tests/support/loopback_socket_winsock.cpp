// Winsock side of the loopback sockets.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <climits>
#include <utility>
#include <vector>

#include "support/loopback_socket.h"

namespace varneth::testing {

namespace {

// Winsock wants WSAStartup before any other call; once per process is enough.
void StartWinsock() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

SOCKET Native(const Socket& socket) {
    return static_cast<SOCKET>(socket.handle());
}

Socket Adopt(SOCKET socket) {
    return Socket(socket == INVALID_SOCKET ? Socket::kNone : static_cast<Socket::Handle>(socket));
}

sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool MakeNonBlocking(const Socket& socket) {
    u_long on = 1;
    return ioctlsocket(Native(socket), FIONBIO, &on) == 0;
}

int Clamp(std::size_t size) {
    return size > INT_MAX ? INT_MAX : static_cast<int>(size);
}

}  // namespace

Socket::~Socket() {
    if (valid())
        closesocket(static_cast<SOCKET>(handle_));
}

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        if (valid())
            closesocket(static_cast<SOCKET>(handle_));
        handle_ = other.handle_;
        other.handle_ = kNone;
    }
    return *this;
}

// Schannel checks a certificate's DNS names only; the server still listens on 127.0.0.1, which
// curl tries for "localhost" after a refused ::1.
const char* LoopbackHostName() {
    return "localhost";
}

Socket ListenOnLoopback(int& port) {
    StartWinsock();
    // Not inheritable, as SOCK_CLOEXEC on the other side: a started program keeps no port open.
    Socket listener = Adopt(WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                       WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT));
    sockaddr_in address = LoopbackAddress(0);
    int length = sizeof address;
    if (!listener.valid() || !MakeNonBlocking(listener) ||
        bind(Native(listener), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(Native(listener), 128) != 0 ||
        getsockname(Native(listener), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return Socket();
    }
    port = ntohs(address.sin_port);
    return listener;
}

Socket AcceptConnection(const Socket& listener) {
    Socket accepted = Adopt(accept(Native(listener), nullptr, nullptr));
    if (accepted.valid() && !MakeNonBlocking(accepted))
        return Socket();
    return accepted;
}

Socket ConnectToLoopback(int port) {
    StartWinsock();
    Socket socket = Adopt(WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                     WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT));
    const sockaddr_in address = LoopbackAddress(port);
    if (!socket.valid() ||
        connect(Native(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return Socket();
    return socket;
}

bool MakeSocketPair(Socket& readEnd, Socket& writeEnd) {
    // Winsock has no socketpair: a loopback connection to a listener of our own.
    int port = 0;
    const Socket listener = ListenOnLoopback(port);
    if (!listener.valid())
        return false;
    Socket connected = ConnectToLoopback(port);
    if (!connected.valid())
        return false;
    // The connection is made once connect returns, so the listener holds it already; wait for it
    // all the same, in case the system hands it over a moment later.
    PollEntry entry{&listener, true, false};
    if (PollSockets(&entry, 1, 5000) != 1)
        return false;
    Socket accepted = AcceptConnection(listener);
    if (!accepted.valid() || !MakeNonBlocking(connected))
        return false;
    readEnd = std::move(accepted);
    writeEnd = std::move(connected);
    return true;
}

long SendSome(const Socket& socket, const char* data, std::size_t size) {
    return send(Native(socket), data, Clamp(size), 0);
}

long ReceiveSome(const Socket& socket, char* buffer, std::size_t capacity, bool peek) {
    return recv(Native(socket), buffer, Clamp(capacity), peek ? MSG_PEEK : 0);
}

SocketError LastSocketError() {
    switch (WSAGetLastError()) {
        case WSAEWOULDBLOCK:
            return SocketError::WouldBlock;
        case WSAEINTR:
            return SocketError::Interrupted;
        default:
            return SocketError::Failed;
    }
}

void ShutdownSending(const Socket& socket) {
    shutdown(Native(socket), SD_SEND);
}

int PollSockets(PollEntry* entries, std::size_t count, int timeoutMs) {
    std::vector<WSAPOLLFD> fds(count);
    for (std::size_t i = 0; i < count; ++i) {
        fds[i].fd = Native(*entries[i].socket);
        // WSAPoll refuses POLLPRI and the band flags: only the normal-data ones.
        fds[i].events = static_cast<short>((entries[i].read ? POLLRDNORM : 0) |
                                           (entries[i].write ? POLLWRNORM : 0));
    }
    const int n = WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), timeoutMs);
    for (std::size_t i = 0; i < count; ++i)
        entries[i].ready = n > 0 && fds[i].revents != 0;
    return n == SOCKET_ERROR ? -1 : n;
}

void IgnoreBrokenPipesOnThisThread() {}  // Windows raises no signal for a closed peer

}  // namespace varneth::testing
