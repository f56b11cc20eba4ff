// The loopback server is also the demo's site, a long-running process: these guard that no
// client can crash it or keep it from stopping.
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include "platform/http_transport.h"
#include "support/loopback_socket.h"
#include "support/raw_client.h"

namespace varneth::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Each malformed or truncated client is run against the server in turn. Afterwards a well-formed
// request must still get the exact routed response, so none of them broke the server or left it
// stuck.
TEST(LoopbackServerTest, BadClientsLeaveItServing) {
    LoopbackServer server;
    server.Route("/ok", MakeResponse(200, "OK", {}, "fine"));
    const std::string bad[] = {
        "",
        "GARBAGE\r\n\r\n",
        std::string("\x16\x03\x01\x00\x05hello"),  // a TLS record that is no handshake
        "GET /ok HTTP/1.1\r\nContent-Length: 99999999999999\r\n\r\n",
        "GET /ok HTTP/1.1\r\nContent-Length: -5\r\n\r\n",
        "GET /ok HTTP/1.1\r\nContent-Length: 10\r\n\r\nshort",
        "GET /ok HTTP/1.1\r\nHost: x",  // never ends
    };
    for (const auto& bytes : bad)
        ExchangeRaw(server.port(), bytes, 200);
    RawExchange good = ExchangeRaw(server.port(), "GET /ok HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(good.received, MakeResponse(200, "OK", {}, "fine"));
}

// Garbage gets a 400 answer and is not recorded as a request.
TEST(LoopbackServerTest, AnswersMalformedRequestsWithBadRequest) {
    LoopbackServer server;
    RawExchange answer = ExchangeRaw(server.port(), "GARBAGE\r\n\r\n");
    EXPECT_EQ(answer.received.substr(0, 24), "HTTP/1.1 400 Bad Request");
    EXPECT_TRUE(server.Requests().empty());
}

// No route matches /f, hence the 404. raw keeps every byte sent, while headers leave out the
// request line and the blank line.
TEST(LoopbackServerTest, RecordsTheWholeRequestIncludingItsBody) {
    LoopbackServer server;
    const std::string raw = "POST /f?a=1 HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\n\r\nx=y";
    RawExchange answer = ExchangeRaw(server.port(), raw);
    EXPECT_EQ(answer.received.substr(0, 12), "HTTP/1.1 404");
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].raw, raw);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/f?a=1");
    EXPECT_EQ(requests[0].headers, "Host: h\r\nContent-Length: 3\r\n");
    EXPECT_EQ(requests[0].body, "x=y");
    EXPECT_FALSE(requests[0].tls);
}

// A silent client, a half-sent request and a stalled transfer are all open at once, and destroying
// the server must still finish in under 2 s.
TEST(LoopbackServerTest, StopsPromptlyWhileClientsStallOrAreStalled) {
    auto server = std::make_unique<LoopbackServer>();
    server->RouteFault("/stall", Fault::Stall);
    const Socket silent = ConnectToLoopback(server->port());  // connects and never sends
    const Socket half = ConnectToLoopback(server->port());
    ASSERT_TRUE(silent.valid() && half.valid());
    // The 16 bytes are exactly the request line with its CRLF, with no header block after it.
    ASSERT_EQ(SendSome(half, "GET / HTTP/1.1\r\n", 16), 16);
    platform::HttpRequest request;
    request.host = server->host();
    request.port = server->port();
    request.path = "/stall";
    auto stalled =
        std::async(std::launch::async, [request] { return platform::PerformHttpRequest(request); });
    ASSERT_TRUE(server->WaitForRequests(1));

    auto start = Clock::now();
    server.reset();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    // The stalled client sees the end of the connection.
    ASSERT_EQ(stalled.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // Stall with no staged head still delivered a 200 head, and the transfer returns it once the
    // connection ends.
    EXPECT_EQ(stalled.get().rawHeaders.substr(0, 15), "HTTP/1.1 200 OK");
}

// CloseMidBody drops the last 5 bytes of the staged response. Garbage sends bytes that do not
// begin like an HTTP status line.
TEST(LoopbackServerTest, FaultsBreakTheResponseAsStaged) {
    LoopbackServer server;
    const std::string response = MakeResponse(200, "OK", {}, "0123456789");
    server.RouteFault("/mid", Fault::CloseMidBody, response);
    server.RouteFault("/junk", Fault::Garbage);
    EXPECT_EQ(ExchangeRaw(server.port(), "GET /mid HTTP/1.1\r\n\r\n").received,
              response.substr(0, response.size() - 5));
    std::string junk = ExchangeRaw(server.port(), "GET /junk HTTP/1.1\r\n\r\n").received;
    EXPECT_FALSE(junk.empty());
    EXPECT_NE(junk.substr(0, 5), "HTTP/");
}

}  // namespace
}  // namespace varneth::testing
