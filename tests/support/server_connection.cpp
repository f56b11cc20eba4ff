/*
 * Serves one accepted connection, plain or TLS, over a non-blocking socket. Every wait polls the
 * connection together with a stop socket, so a readable stop socket ends any wait early. The
 * caller peeks the first byte to choose TLS, calls AcceptTls if needed, then reads and writes
 * through ReadSome and WriteAll, which use SSL once ssl_ is set and the socket otherwise. Finish
 * closes politely; WaitForPeerCloseOrStop holds the connection open without a time limit. Each
 * wait in the read, write and handshake paths is bounded by the idle time-out.
 */
#include "support/server_connection.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace varneth::testing {

namespace {
// Upper bound, in milliseconds, on how long Finish keeps reading after it has shut down sending.
constexpr int kDrainMs = 1000;
}

ServerConnection::ServerConnection(Socket socket, const Socket& stop, int idleTimeoutMs)
    : socket_(std::move(socket)), stop_(stop), idleTimeoutMs_(idleTimeoutMs) {}

// The destructor body runs before socket_ is destroyed, so the SSL object goes first and the
// descriptor closes afterwards.
ServerConnection::~ServerConnection() {
    if (ssl_ != nullptr)
        SSL_free(ssl_);  // before the socket closes
    ERR_clear_error();   // OpenSSL keeps errors per thread; leave none behind
}

// A timeoutMs of -1 waits without end. The stop entry is checked first, so a stop wins even when
// the connection is ready at the same moment. A poll failure other than a signal is also reported
// as Stopped.
ServerConnection::Wait ServerConnection::WaitFor(Direction direction, int timeoutMs) {
    PollEntry entries[2] = {
        {&socket_, direction == Direction::Read, direction == Direction::Write},
        {&stop_, true, false},
    };
    for (;;) {
        int n = PollSockets(entries, 2, timeoutMs);
        if (n < 0 && LastSocketError() == SocketError::Interrupted)
            continue;
        if (n < 0)
            return Wait::Stopped;
        if (n == 0)
            return Wait::TimedOut;
        if (entries[1].ready)
            return Wait::Stopped;
        return Wait::Ready;  // readable, writable, or hung up: the next call tells which
    }
}

// MSG_PEEK leaves the byte queued, so SSL_accept or the HTTP reader still sees it. It returns
// false at the client's close, on a socket failure, on the idle time-out or on a stop.
bool ServerConnection::PeekFirstByte(unsigned char& byte) {
    for (;;) {
        long n = ReceiveSome(socket_, reinterpret_cast<char*>(&byte), 1, true);
        if (n == 1)
            return true;
        if (n == 0)
            return false;
        const SocketError error = LastSocketError();
        if (error == SocketError::Interrupted)
            continue;
        if (error != SocketError::WouldBlock)
            return false;
        if (WaitFor(Direction::Read, idleTimeoutMs_) != Wait::Ready)
            return false;
    }
}

// Only a want-read or want-write is retried, after polling in that direction. Every other SSL
// error, including a TCP close without close_notify, gives up.
bool ServerConnection::RetryTls(int result) {
    switch (SSL_get_error(ssl_, result)) {
        case SSL_ERROR_WANT_READ:
            return WaitFor(Direction::Read, idleTimeoutMs_) == Wait::Ready;
        case SSL_ERROR_WANT_WRITE:
            return WaitFor(Direction::Write, idleTimeoutMs_) == Wait::Ready;
        default:
            return false;
    }
}

// On failure ssl_ stays set and is freed by the destructor.
bool ServerConnection::AcceptTls(SSL_CTX* context) {
    ssl_ = SSL_new(context);
    if (ssl_ == nullptr || SSL_set_fd(ssl_, socket_.fd()) != 1)
        return false;
    for (;;) {
        int result = SSL_accept(ssl_);
        if (result == 1)
            return true;
        if (!RetryTls(result))
            return false;
    }
}

long ServerConnection::ReadSome(char* buffer, std::size_t capacity) {
    for (;;) {
        if (ssl_ != nullptr) {
            // The capacity is clamped to 1 MiB, because SSL_read takes an int.
            int n =
                SSL_read(ssl_, buffer, static_cast<int>(std::min<std::size_t>(capacity, 1 << 20)));
            if (n > 0)
                return n;
            int error = SSL_get_error(ssl_, n);
            // Only a close_notify from the client reads as end of stream (0); any other SSL
            // failure gives -1.
            if (error == SSL_ERROR_ZERO_RETURN)
                return 0;
            if (!RetryTls(n))
                return -1;
            continue;
        }
        // On the plain path, 0 is the client's close.
        long n = ReceiveSome(socket_, buffer, capacity);
        if (n >= 0)
            return n;
        const SocketError error = LastSocketError();
        if (error == SocketError::Interrupted)
            continue;
        if (error != SocketError::WouldBlock)
            return -1;
        if (WaitFor(Direction::Read, idleTimeoutMs_) != Wait::Ready)
            return -1;
    }
}

bool ServerConnection::WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
        if (ssl_ != nullptr) {
            // A retried SSL_write must repeat the same arguments, so the piece stays fixed.
            int piece = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 18));
            int n = SSL_write(ssl_, bytes.data(), piece);
            if (n > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            if (!RetryTls(n))
                return false;
            continue;
        }
        long n = SendSome(socket_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        // A send that moved zero bytes is treated like a would-block and waits for writability.
        const SocketError error = n < 0 ? LastSocketError() : SocketError::WouldBlock;
        if (error == SocketError::Interrupted)
            continue;
        if (error != SocketError::WouldBlock)
            return false;
        if (WaitFor(Direction::Write, idleTimeoutMs_) != Wait::Ready)
            return false;
    }
    return true;
}

// Reads and discards the client's input with no time limit. It returns on the client's close, a
// socket failure or a stop.
void ServerConnection::WaitForPeerCloseOrStop() {
    char sink[4096];
    for (;;) {
        if (WaitFor(Direction::Read, -1) != Wait::Ready)
            return;
        long n = ReceiveSome(socket_, sink, sizeof sink);
        // A would-block or an interrupted receive loops back to wait again.
        if (n == 0 || (n < 0 && LastSocketError() == SocketError::Failed))
            return;
    }
}

// True only when the whole ms passed with no input, no hang-up and no stop. Any of those cuts the
// pause short and returns false.
bool ServerConnection::Pause(int ms) {
    return WaitFor(Direction::Read, ms) == Wait::TimedOut;
}

// Sends the TLS close_notify first, then a TCP FIN, so the client sees a clean end before the
// drain starts.
void ServerConnection::Finish() {
    if (ssl_ != nullptr)
        SSL_shutdown(ssl_);  // one close_notify; the client's is not awaited
    ShutdownSending(socket_);
    // Closing with unread input would reset the connection and could destroy the response in
    // flight, so read until the client closes (bounded).
    char sink[4096];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDrainMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        // The drain ends at the deadline, on a stop, or once the client closes or the socket
        // fails.
        if (left <= 0 || WaitFor(Direction::Read, static_cast<int>(left)) != Wait::Ready)
            return;
        long n = ReceiveSome(socket_, sink, sizeof sink);
        if (n == 0 || (n < 0 && LastSocketError() == SocketError::Failed))
            return;
    }
}

}  // namespace varneth::testing
