// The loopback sockets that the test server and the raw client stand on, one side per platform:
// each side must connect, move bytes both ways, peek, report a would-block, wake a poll, end a
// stream, refuse a closed port and survive a peer that went away, alike.
#include "support/loopback_socket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "support/closed_port.h"

namespace varneth::testing {
namespace {

constexpr int kPatienceMs = 10000;  // an upper bound for an event that should come at once

bool WaitReadable(const Socket& socket) {
    PollEntry entry{&socket, true, false};
    return PollSockets(&entry, 1, kPatienceMs) == 1 && entry.ready;
}

std::string ReceiveExactly(const Socket& socket, std::size_t size) {
    std::string out;
    char buffer[4096];
    while (out.size() < size && WaitReadable(socket)) {
        const long n = ReceiveSome(socket, buffer, std::min(sizeof buffer, size - out.size()));
        if (n > 0)
            out.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || LastSocketError() == SocketError::Failed)
            break;
    }
    return out;
}

struct Connected {
    int port = 0;
    Socket listener = ListenOnLoopback(port);
    Socket client = ConnectToLoopback(port);
    Socket server = [this] {
        return WaitReadable(listener) ? AcceptConnection(listener) : Socket();
    }();
};

TEST(LoopbackSocket, BytesGoBothWaysAndPeekingLeavesThem) {
    Connected c;
    ASSERT_TRUE(c.listener.valid());
    ASSERT_GT(c.port, 0);
    ASSERT_TRUE(c.client.valid());
    ASSERT_TRUE(c.server.valid());

    ASSERT_EQ(SendSome(c.client, "\x16hello", 6), 6);
    ASSERT_TRUE(WaitReadable(c.server));
    char first = 0;
    ASSERT_EQ(ReceiveSome(c.server, &first, 1, true), 1);
    EXPECT_EQ(first, '\x16');
    EXPECT_EQ(ReceiveExactly(c.server, 6), "\x16hello");

    ASSERT_EQ(SendSome(c.server, "answer", 6), 6);
    EXPECT_EQ(ReceiveExactly(c.client, 6), "answer");
}

TEST(LoopbackSocket, AnAcceptedSocketDoesNotBlock) {
    Connected c;
    ASSERT_TRUE(c.server.valid());
    char byte;
    EXPECT_EQ(ReceiveSome(c.server, &byte, 1), -1);
    EXPECT_EQ(LastSocketError(), SocketError::WouldBlock);
    PollEntry entry{&c.server, true, false};
    EXPECT_EQ(PollSockets(&entry, 1, 0), 0);
    EXPECT_FALSE(entry.ready);
    // Nothing waits on the listener either.
    EXPECT_FALSE(AcceptConnection(c.listener).valid());
}

TEST(LoopbackSocket, EndingTheSendingSideOrClosingEndsThePeersStream) {
    Connected c;
    ASSERT_TRUE(c.server.valid());
    ASSERT_EQ(SendSome(c.client, "last", 4), 4);
    ShutdownSending(c.client);
    EXPECT_EQ(ReceiveExactly(c.server, 4), "last");
    char byte;
    ASSERT_TRUE(WaitReadable(c.server));
    EXPECT_EQ(ReceiveSome(c.server, &byte, 1), 0);
    // The other way still works after a half-close, until the socket goes.
    ASSERT_EQ(SendSome(c.server, "ok", 2), 2);
    EXPECT_EQ(ReceiveExactly(c.client, 2), "ok");
    Socket moved = std::move(c.server);
    EXPECT_FALSE(c.server.valid());
    moved = Socket();
    ASSERT_TRUE(WaitReadable(c.client));
    EXPECT_EQ(ReceiveSome(c.client, &byte, 1), 0);
}

TEST(LoopbackSocket, ASocketPairWakesAPoll) {
    Socket readEnd, writeEnd;
    ASSERT_TRUE(MakeSocketPair(readEnd, writeEnd));
    Connected c;  // a second socket the poll watches, which stays quiet
    ASSERT_TRUE(c.server.valid());
    PollEntry entries[2] = {{&c.server, true, false}, {&readEnd, true, false}};
    EXPECT_EQ(PollSockets(entries, 2, 0), 0);
    ASSERT_EQ(SendSome(writeEnd, "\1", 1), 1);
    EXPECT_EQ(PollSockets(entries, 2, kPatienceMs), 1);
    EXPECT_FALSE(entries[0].ready);
    EXPECT_TRUE(entries[1].ready);
    // Writable at once: the poll of a sending side.
    PollEntry writable{&c.server, false, true};
    EXPECT_EQ(PollSockets(&writable, 1, kPatienceMs), 1);
}

TEST(LoopbackSocket, AClosedPortRefuses) {
    EXPECT_FALSE(ConnectToLoopback(ClosedPort()).valid());
}

TEST(LoopbackSocket, SendingToAPeerThatWentAwayFailsWithoutASignal) {
    Connected c;
    ASSERT_TRUE(c.server.valid());
    c.server = Socket();
    const std::string piece(64 * 1024, 'x');
    long sent = 0;
    for (int i = 0; i < 1000 && sent >= 0; ++i)
        sent = SendSome(c.client, piece.data(), piece.size());
    EXPECT_EQ(sent, -1);
    EXPECT_EQ(LastSocketError(), SocketError::Failed);
}

}  // namespace
}  // namespace varneth::testing
