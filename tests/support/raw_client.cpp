/*
 * Sends raw bytes to the loopback server over a fresh blocking connection, then gathers everything
 * it answers until the server closes, the time limit passes or the socket fails. Sending and
 * receiving are two separate phases, so a server that answers before reading the whole request
 * still has its answer collected after the send phase ends.
 */
#include "support/raw_client.h"

#include <chrono>

#include "support/loopback_socket.h"

namespace varneth::testing {

// When the connection is refused, the result has connected false and nothing received. A failed
// send does not fail the exchange; whatever the server answers is still read.
RawExchange ExchangeRaw(int port, std::string_view bytes, int timeoutMs) {
    RawExchange result;
    const Socket socket = ConnectToLoopback(port);
    if (!socket.valid())
        return result;
    result.connected = true;
    while (!bytes.empty()) {
        long n = SendSome(socket, bytes.data(), bytes.size());
        if (n < 0 && LastSocketError() == SocketError::Interrupted)
            continue;
        // A send that moved nothing, or failed for any reason but a signal, ends the send phase
        // with the rest of the bytes unsent.
        if (n <= 0)
            break;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // Nothing more will come from us: a server that keeps connections open sees the end.
    ShutdownSending(socket);
    // One deadline bounds the whole read phase, and each poll waits only for the time left. For
    // example, with timeoutMs 2000 and 1500 ms spent, the next poll waits 500 ms.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[65536];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0)
            break;
        PollEntry entry{&socket, true, false};
        int ready = PollSockets(&entry, 1, static_cast<int>(left));
        if (ready < 0 && LastSocketError() == SocketError::Interrupted)
            continue;
        if (ready <= 0)
            break;
        long n = ReceiveSome(socket, buffer, sizeof buffer);
        if (n < 0 && LastSocketError() == SocketError::Interrupted)
            continue;
        // Zero is the server's close, the normal end of an exchange.
        if (n <= 0)
            break;
        result.received.append(buffer, static_cast<std::size_t>(n));
    }
    return result;
}

}  // namespace varneth::testing
