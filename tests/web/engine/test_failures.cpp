// Broken servers, broken connections and requests that cannot begin.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "engine_fixture.h"
#include "support/closed_port.h"
#include "web/web_request.h"

namespace varneth {
namespace {

using testing::ClosedPort;
using testing::Fault;
using testing::MakeResponse;
using Clock = std::chrono::steady_clock;

// After an exchange that received nothing, the header buffer is expected to hold exactly these
// 5000 spaces.
const Text kNothingReceived(std::string(5000, ' '));

// Every in/out argument of one call, so that a test can see what the call changed.
struct Arguments {
    // The spaces in "x = 2" let a test see whether the call rewrote the cookies, which become
    // "x=2" once a request was prepared.
    Text submitted{"sent=1; x = 2"};
    Text returnedCookies{"before"};
    Text extra{"X-Mine: 1"};
    Text headers{"untouched"};
    Bytes post{std::string("post bytes")};

    // Method 1 is used unless a test passes another; every argument the call can change is passed
    // by pointer.
    Bytes Call(const Text& url, int method = 1) {
        return WebRequest(url, method, Text("text"), &submitted, &returnedCookies, &extra, &headers,
                          false, &post);
    }
};

class FailureTest : public EngineTest {};

// Each of these cases gets as far as preparing a request, so the cookies are rewritten and copied
// into returnedCookies, the extra headers gain an Accept line, and the header buffer is replaced.
TEST_F(FailureTest, NothingReceivedLeavesTheHeaderBufferAndStillMerges) {
    server.ServeUntrusted(true);
    server.RouteFault("/garbage", Fault::Garbage);
    const Text cases[] = {
        Https("/page"),                                                  // untrusted certificate
        Text("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/"),  // refused
        Http("/garbage"),                                                // not HTTP at all
    };
    for (const Text& url : cases) {
        Arguments args;
        EXPECT_TRUE(args.Call(url).empty()) << url.str();
        EXPECT_EQ(args.headers, kNothingReceived) << url.str();
        EXPECT_EQ(args.returnedCookies, Text("sent=1; x=2")) << url.str();
        EXPECT_EQ(args.submitted, Text("sent=1; x=2"));
        EXPECT_EQ(args.extra.str().substr(0, 22), "X-Mine: 1\r\nAccept: */*");
    }
    // The certificate failure is final: no request reached the server in any other way.
    for (const auto& request : server.Requests())
        EXPECT_NE(request.target, "/page");
}

// These cases fail before anything is prepared, so every argument keeps its value as given and the
// server sees no request. Port 70000 lies above 65535.
TEST_F(FailureTest, RequestsThatCannotOpenChangeNoArgument) {
    const Text cases[] = {
        Text("http://"),                       // no host
        Text("https:///path"),                 // no host either
        Text("http://127.0.0.1:70000/"),       // no such port
        Text("http://127.0.0.1:1/a\r\nX: 1"),  // a target that cannot be sent
    };
    for (const Text& url : cases) {
        Arguments args;
        EXPECT_TRUE(args.Call(url).empty()) << url.str();
        EXPECT_EQ(args.submitted, Text("sent=1; x = 2"));
        EXPECT_EQ(args.returnedCookies, Text("before"));
        EXPECT_EQ(args.extra, Text("X-Mine: 1"));
        EXPECT_EQ(args.headers, Text("untouched"));
        EXPECT_EQ(args.post.str(), "post bytes");
    }
    Arguments unknownMethod;
    // Method 8 is refused in the same way, with the headers left untouched.
    EXPECT_TRUE(unknownMethod.Call(Http("/"), 8).empty());
    EXPECT_EQ(unknownMethod.headers, Text("untouched"));
    EXPECT_TRUE(server.Requests().empty());
}

// Only 2000 of the 4000 body bytes are expected, and the header buffer holds the head up to and
// including its blank line, which is why find(...)+4 is used.
TEST_F(FailureTest, BrokenBodiesKeepWhatArrived) {
    const std::string response = MakeResponse(200, "OK", {}, std::string(4000, 'm'));
    server.RouteFault("/mid", Fault::CloseMidBody, response);
    Arguments args;
    Bytes body = args.Call(Http("/mid"), 0);
    EXPECT_EQ(body.str(), std::string(2000, 'm'));
    EXPECT_EQ(args.headers.str(), response.substr(0, response.find("\r\n\r\n") + 4));
}

// The stall comes after the headers, so the headers are recorded but the body is empty, and the
// call returns well within 5 s.
TEST_F(FailureTest, StalledServerIsGivenUpAfterTheLowSpeedTime) {
    platform::TransportSettings settings;
    settings.pageLowSpeedSeconds = 1;
    Trust(settings);
    server.RouteFault("/stall", Fault::Stall,
                      "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(100, 's'));
    Arguments args;
    auto start = Clock::now();
    Bytes body = args.Call(Http("/stall"), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(body.empty());
    EXPECT_EQ(args.headers.str(), "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
}

// Servers that never finish: each page fetch ends within its bound, here shortened to seconds.
TEST_F(FailureTest, EndlessServersAreBounded) {
    // The Set-Cookie line lets the answered cases show s=1 merged ahead of the sent cookies.
    const std::string head = "HTTP/1.1 200 OK\r\nSet-Cookie: s=1\r\n\r\n";
    struct Case {
        const char* what;
        Fault fault;
        void (*shorten)(platform::TransportSettings&);
        bool answered;  // false: the exchange counts as unanswered
    } cases[] = {
        // A byte every 0.9 s keeps libcurl's one-byte-a-second rule content for ever.
        {"trickle, total time", Fault::Trickle,
         [](platform::TransportSettings& s) { s.pageTimeLimitMs = 2000; }, true},
        {"trickle, under 1 KB in the low-speed time", Fault::Trickle,
         [](platform::TransportSettings& s) { s.pageLowSpeedSeconds = 2; }, true},
        {"endless body, past the cap", Fault::Endless,
         [](platform::TransportSettings& s) { s.pageBodyCapBytes = 1u << 20; }, false},
    };
    // Each case first applies its own shortened settings and then routes /endless again.
    for (const Case& c : cases) {
        platform::TransportSettings settings;
        c.shorten(settings);
        Trust(settings);
        server.RouteFault("/endless", c.fault, head);
        Arguments args;
        const auto start = Clock::now();
        const Bytes body = args.Call(Http("/endless"), 0);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(6)) << c.what;
        // For answered cases the body is whatever arrived, which must be all 't' bytes. Passing
        // the cap counts as nothing received, so the arguments look as they do after a refused
        // connection.
        if (c.answered) {
            EXPECT_EQ(args.headers.str(), head) << c.what;
            EXPECT_EQ(body.str(), std::string(body.size(), 't')) << c.what;
            EXPECT_EQ(args.returnedCookies, Text("s=1; sent=1; x=2")) << c.what;
        } else {
            EXPECT_TRUE(body.empty()) << c.what;
            EXPECT_EQ(args.headers, kNothingReceived) << c.what;
            EXPECT_EQ(args.returnedCookies, Text("sent=1; x=2")) << c.what;
        }
    }
}

TEST_F(FailureTest, CancelAllTransfersEndsAStalledRequestAtOnce) {
    server.RouteFault("/stall", Fault::Stall);
    // The call runs on its own thread because it blocks until the transfer ends.
    auto running = std::async(std::launch::async, [&] {
        Text cookies;
        return WebRequest(Http("/stall"), 0, {}, &cookies);
    });
    // Waiting until the server has the request ensures the cancel hits a transfer that is already
    // running.
    ASSERT_TRUE(server.WaitForRequests(1));
    auto start = Clock::now();
    platform::CancelAllTransfers();
    ASSERT_EQ(running.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // The cancel wakes the transfer; it no longer waits for libcurl's next progress call.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_TRUE(running.get().empty());
}

}  // namespace
}  // namespace varneth
