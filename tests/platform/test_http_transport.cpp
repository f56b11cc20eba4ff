/*
 * Runs PerformHttpRequest against an in-process LoopbackServer. Each test routes canned or faulty
 * responses to paths, sends requests built by the fixture's To helper, and compares the HttpResult
 * with what the server recorded. SetUp installs TransportSettings that carry the server's CA PEM,
 * and TearDown restores the defaults, so settings changed inside a test do not leak into the next
 * one. GreetingListener stands in for a non-HTTP service, so a redirect the transport refuses can
 * be shown never to connect. The cancellation tests run transfers on std::async threads and time
 * how quickly they end.
 */
#include "platform/http_transport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "platform/transfer_control.h"
#include "platform/transport_settings.h"
#include "support/environment.h"
#include "support/loopback_server.h"
#include "support/loopback_socket.h"

namespace varneth::platform {
namespace {

using testing::Fault;
using testing::LoopbackServer;
using testing::MakeResponse;
using Clock = std::chrono::steady_clock;

// A listener on loopback that greets every connection the way an FTP server does (a dict
// server waits for its client's words instead) and counts them: a client that reached it would
// have had an answer.
class GreetingListener {
  public:
    // ListenOnLoopback fills port_ through its reference argument, which works only because port_
    // is declared, and so initialized, before listener_. The 20 ms poll timeout bounds how long
    // the thread can go without rechecking stop_.
    GreetingListener() : listener_(testing::ListenOnLoopback(port_)) {
        thread_ = std::thread([this] {
            while (!stop_) {
                testing::PollEntry watched{&listener_, true, false};
                // A timeout or a poll error both return to the stop_ check, so an idle listener
                // still notices the destructor.
                if (testing::PollSockets(&watched, 1, 20) <= 0)
                    continue;
                const testing::Socket client = testing::AcceptConnection(listener_);
                if (!client.valid())
                    continue;
                // The count is raised before the greeting is sent, so a connection counts even if
                // the send fails.
                ++connections_;
                const char greeting[] = "220 ready\r\n";
                // Subtracting one leaves out the array's terminating NUL, so 11 bytes go out.
                testing::SendSome(client, greeting, sizeof greeting - 1);
            }
        });
    }
    // Setting stop_ before the join lets the thread leave within about one 20 ms poll, so the join
    // cannot hang on an idle socket.
    ~GreetingListener() {
        stop_ = true;
        thread_.join();
    }
    int port() const { return port_; }
    int connections() const { return connections_; }

  private:
    int port_ = 0;  // before the listener, which sets it
    testing::Socket listener_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

class HttpTransportTest : public ::testing::Test {
  protected:
    // The LoopbackServer member is already constructed when SetUp runs, so its CA PEM is available
    // here.
    void SetUp() override {
        TransportSettings settings;
        settings.extraCaPem = server.caPem();
        SetTransportSettings(settings);
    }
    void TearDown() override { SetTransportSettings(TransportSettings{}); }

    // Only https, host, port and path are set, so every other field keeps the HttpRequest default.
    HttpRequest To(const std::string& path, bool https = false) const {
        HttpRequest request;
        request.https = https;
        request.host = server.host();
        request.port = server.port();
        request.path = path;
        return request;
    }
    // The server records headers without the request line, and the transport's Host line always
    // comes first in them.
    std::string Host() const { return "Host: " + server.hostPort() + "\r\n"; }

    LoopbackServer server;
};

// headerText is sent verbatim after Host. A User-Agent line is added only when an agent is given
// and headerText has no such line of its own, in either letter case.
TEST_F(HttpTransportTest, SendsOnlyTheLinesItWasGivenAndTheAgentAfterThem) {
    server.Route("/p", MakeResponse(200, "OK", {}, "page"));
    struct Case {
        const char* headerText;
        const char* agent;
        std::string expected;  // after the Host line
    } cases[] = {
        {"Accept: */*\r\nX-A: 1", "", "Accept: */*\r\nX-A: 1\r\n"},
        {"Accept: */*\r\nX-A: 1", "Agent/1", "Accept: */*\r\nX-A: 1\r\nUser-Agent: Agent/1\r\n"},
        {"User-Agent: Mine\r\nAccept: */*", "Agent/1", "User-Agent: Mine\r\nAccept: */*\r\n"},
        {"user-agent: small\r\nAccept: x", "small", "user-agent: small\r\nAccept: x\r\n"},
        // libcurl would add none of its Accept, Expect or Content-Type lines either way.
        {"X-Only: 1", "", "X-Only: 1\r\n"},
        // A blank value is still sent; a lone line feed cannot smuggle in a line that is not a
        // header, nor end the block early.
        {"X-Empty:\r\nAccept: a", "", "X-Empty:\r\nAccept: a\r\n"},
        {"Accept: a\nX-B: 2\r\n\r\nGET /other", "", "Accept: a\r\nX-B: 2\r\n"},
    };
    // Clearing the recorded requests at the start of each row makes requests[0] this row's
    // request.
    for (const auto& c : cases) {
        server.ClearRequests();
        HttpRequest request = To("/p");
        request.headerText = c.headerText;
        request.userAgent = c.agent;
        HttpResult result = PerformHttpRequest(request);
        EXPECT_EQ(result.body, "page") << c.headerText;
        auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u) << c.headerText;
        // The 17 bytes of "GET /p HTTP/1.1\r\n" plus "Host" make 21, which checks that Host
        // directly follows the request line.
        EXPECT_EQ(requests[0].raw.substr(0, 21), "GET /p HTTP/1.1\r\nHost");
        EXPECT_EQ(requests[0].headers, Host() + c.expected) << c.headerText;
    }
}

// A POST body goes out with a Content-Length and with no Expect or Content-Type line.
TEST_F(HttpTransportTest, BodyGoesOutWithItsContentLengthOnly) {
    server.Route("/form", MakeResponse(200, "OK", {}, "taken"));
    HttpRequest request = To("/form");
    request.verb = "POST";
    request.headerText = "Accept: */*";
    request.sendBody = true;
    request.body = std::string(2 << 20, 'b');  // past libcurl's threshold for Expect
    // A NUL inside the body shows that it is sent by its length, not as a C string.
    request.body[7] = '\0';
    HttpResult result = PerformHttpRequest(request);
    EXPECT_EQ(result.body, "taken");
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // 2 << 20 is 2097152, the value the Content-Length line must carry.
    EXPECT_EQ(requests[0].headers, Host() + "Accept: */*\r\nContent-Length: 2097152\r\n");
    EXPECT_EQ(requests[0].body, request.body);
}

// The fallback answers every path, so one handler serves all the verbs.
TEST_F(HttpTransportTest, OtherVerbsGoOutAsGivenWithoutBody) {
    server.SetFallback(
        [](const testing::RecordedRequest&) { return MakeResponse(200, "OK", {}, "answer"); });
    for (const char* verb : {"PUT", "DELETE", "OPTIONS", "TRACE", "CONNECT", "GET"}) {
        server.ClearRequests();
        HttpRequest request = To("/v?x=1");
        request.verb = verb;
        request.headerText = "Accept: */*";
        HttpResult result = PerformHttpRequest(request);
        EXPECT_EQ(result.body, "answer") << verb;
        auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u) << verb;
        // This compares only the request line, up to the first CRLF.
        EXPECT_EQ(requests[0].raw.substr(0, requests[0].raw.find("\r\n")),
                  std::string(verb) + " /v?x=1 HTTP/1.1");
        EXPECT_EQ(requests[0].headers, Host() + "Accept: */*\r\n") << verb;
    }
}

TEST_F(HttpTransportTest, HeadCarriesItsBodyAndEndsWithTheHeaderBlock) {
    // A HEAD answer announces a length but sends no body, and the server keeps the connection:
    // waiting for the body would hang.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n";
    // Stall sends the given head and then keeps the connection open without closing it.
    server.RouteFault("/h", Fault::Stall, head);
    HttpRequest request = To("/h");
    request.verb = "HEAD";
    request.headerText = "Accept: */*";
    request.sendBody = true;
    request.body = "a=1";
    auto start = Clock::now();
    HttpResult result = PerformHttpRequest(request);
    // Finishing in under 3 s shows the transfer stops at the header block instead of waiting for
    // the announced 5000 bytes.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(result.rawHeaders, head);
    EXPECT_EQ(result.body, "");
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "HEAD");
    // Even on HEAD, sendBody sends the body with Content-Length 3.
    EXPECT_EQ(requests[0].body, "a=1");
    EXPECT_EQ(requests[0].headers, Host() + "Accept: */*\r\nContent-Length: 3\r\n");

    server.ClearRequests();
    // Without sendBody, the same HEAD goes out with no Content-Length line.
    request.sendBody = false;
    result = PerformHttpRequest(request);
    EXPECT_EQ(result.rawHeaders, head);
    requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "HEAD");
    EXPECT_EQ(requests[0].headers, Host() + "Accept: */*\r\n");
}

// The chain runs from /a through a relative Location to /b, and from /b through an absolute URL to
// /c.
TEST_F(HttpTransportTest, DeliversTheFinalResponseOfARedirectChain) {
    server.Route("/a", MakeResponse(302, "Found", {{"Location", "/b"}}, "moved to b"));
    server.Route("/b", MakeResponse(301, "Moved", {{"Location", server.HttpUrl("/c")}}, "moved"));
    const std::string final = "HTTP/1.1 200 OK\r\nX-Final: yes\r\nContent-Length: 4\r\n\r\n";
    server.Route("/c", final + "done");

    HttpResult followed = PerformHttpRequest(To("/a"));
    EXPECT_EQ(followed.body, "done");
    // rawHeaders holds only the final response's header block, none of the two redirects.
    EXPECT_EQ(followed.rawHeaders, final);

    HttpRequest forbidden = To("/a");
    // With forbidRedirect the first 302 is returned as it is, and its Content-Length of 10 is the
    // length of "moved to b".
    forbidden.forbidRedirect = true;
    HttpResult first = PerformHttpRequest(forbidden);
    EXPECT_EQ(first.body, "moved to b");
    EXPECT_EQ(first.rawHeaders, "HTTP/1.1 302 Found\r\nLocation: /b\r\nContent-Length: 10\r\n\r\n");
}

// Each /rN redirects to /r(N+1). Reaching /r20 takes exactly 20 redirects, and that still
// succeeds.
TEST_F(HttpTransportTest, FollowsAtMostTwentyRedirects) {
    for (int i = 0; i < 22; ++i) {
        server.Route("/r" + std::to_string(i),
                     MakeResponse(302, "Found", {{"Location", "/r" + std::to_string(i + 1)}}, ""));
    }
    server.Route("/r20", MakeResponse(200, "OK", {}, "twenty"));
    EXPECT_EQ(PerformHttpRequest(To("/r0")).body, "twenty");
    // Once /r20 redirects too, the 21st redirect is refused. The result is empty, and the server
    // saw only /r0 through /r20, which is 21 requests.
    server.Route("/r20", MakeResponse(302, "Found", {{"Location", "/r21"}}, ""));
    server.Route("/r21", MakeResponse(200, "OK", {}, "too far"));
    server.ClearRequests();
    EXPECT_EQ(PerformHttpRequest(To("/r0")).body, "");
    EXPECT_EQ(server.Requests().size(), 21u);
}

// file, ftp and dict Locations all end with an empty body, and the listener counts no connection
// from them.
TEST_F(HttpTransportTest, RedirectsLeadOnlyToHttpOrHttps) {
    GreetingListener listener;
    const std::string port = std::to_string(listener.port());
    for (const std::string& location :
         std::vector<std::string>{"file:///etc/hostname", "ftp://127.0.0.1:" + port + "/x",
                                  "dict://127.0.0.1:" + port + "/"}) {
        server.Route("/away", MakeResponse(302, "Found", {{"Location", location}}, "x"));
        HttpResult result = PerformHttpRequest(To("/away"));
        EXPECT_EQ(result.body, "") << location;
    }
    EXPECT_EQ(listener.connections(), 0);
    // The same listener is met by a redirect that is allowed: the rows above could fail.
    server.Route("/away",
                 MakeResponse(302, "Found", {{"Location", "http://127.0.0.1:" + port + "/"}}, "x"));
    // The result is ignored, because the listener answers "220 ready", not HTTP. Only the
    // connection count matters.
    PerformHttpRequest(To("/away"));
    EXPECT_EQ(listener.connections(), 1);
}

// A response whose lines end in a bare LF comes back in rawHeaders with CRLF endings, and the
// spaces inside header values are kept.
TEST_F(HttpTransportTest, HeaderLinesEndWithCrLfAsTheWindowsClientDeliversThem) {
    server.Route("/lf", std::string("HTTP/1.1 200 OK\nX-A:  spaced \nContent-Length: 2\n\nok"));
    HttpResult result = PerformHttpRequest(To("/lf"));
    EXPECT_EQ(result.body, "ok");
    EXPECT_EQ(result.rawHeaders, "HTTP/1.1 200 OK\r\nX-A:  spaced \r\nContent-Length: 2\r\n\r\n");
}

// The server marks a request that arrived over TLS, which proves the https flag was used.
TEST_F(HttpTransportTest, HttpsIsVerifiedAgainstTheTrustedCas) {
    server.Route("/s", MakeResponse(200, "OK", {}, "secret"));
    HttpResult trusted = PerformHttpRequest(To("/s", true));
    EXPECT_EQ(trusted.body, "secret");
    const auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_TRUE(requests.back().tls);

    // With an untrusted certificate the request counts as opened but returns nothing, and the
    // server records no second request.
    server.ServeUntrusted(true);
    HttpResult untrusted = PerformHttpRequest(To("/s", true));
    EXPECT_TRUE(untrusted.opened);
    EXPECT_EQ(untrusted.body, "");
    EXPECT_EQ(untrusted.rawHeaders, "");
    EXPECT_EQ(server.Requests().size(), 1u);
}

// Under default settings no extra CA is configured, so verification must fail before any request
// reaches the server.
TEST_F(HttpTransportTest, TheSystemStoreAloneDoesNotTrustTheTestCa) {
    if (testing::RunningUnderWine()) {
        GTEST_SKIP() << "wine's Schannel does not check a certificate against the system's store";
    }
    server.Route("/s", MakeResponse(200, "OK", {}, "secret"));
    SetTransportSettings(TransportSettings{});
    EXPECT_EQ(PerformHttpRequest(To("/s", true)).body, "");
    EXPECT_TRUE(server.Requests().empty());
}

// The rows marked false fail before any connection is made. The user@host row counts as opened,
// and every row returns nothing.
TEST_F(HttpTransportTest, RequestsThatCannotBeginSendNothing) {
    struct Case {
        const char* what;
        HttpRequest request;
        bool opened;
    };
    std::vector<Case> cases;
    cases.push_back({"empty host", To("/"), false});
    cases.back().request.host = "";
    cases.push_back({"negative port", To("/"), false});
    cases.back().request.port = -1;
    cases.push_back({"port past 65535", To("/"), false});
    // 65536 plus the server's port would land on the server's own port if it were cut to 16 bits,
    // so a request that arrived would show the truncation.
    cases.back().request.port = 65536 + server.port();
    cases.push_back({"line break in the target", To("/a\r\nX-Injected: 1"), false});
    // A host name no resolver could take fails only when sent, like an unknown name.
    cases.push_back({"user name in the host", To("/"), true});
    cases.back().request.host = "evil@127.0.0.1";
    for (const auto& c : cases) {
        HttpResult result = PerformHttpRequest(c.request);
        EXPECT_EQ(result.opened, c.opened) << c.what;
        EXPECT_EQ(result.body, "") << c.what;
        EXPECT_EQ(result.rawHeaders, "") << c.what;
    }
    // No row may have reached the server.
    EXPECT_TRUE(server.Requests().empty());
}

// The target is sent without dot-segment or slash normalization. A space becomes %20, and bytes
// past ASCII are escaped in the path only.
TEST_F(HttpTransportTest, TargetGoesOutAsBuilt) {
    server.SetFallback(
        [](const testing::RecordedRequest&) { return MakeResponse(200, "OK", {}, ""); });
    struct Case {
        std::string path;
        std::string sent;
    } cases[] = {
        {"/a/../b/./c?x=1&y=%41", "/a/../b/./c?x=1&y=%41"},
        {"//double", "//double"},
        {"/with space", "/with%20space"},
        // libcurl writes bytes past ASCII in the path (not the query) as %XX, as browsers do;
        // the server reads the same bytes.
        {"/\xd6\xd0\xce\xc4?q=\xd7\xd6", "/%d6%d0%ce%c4?q=\xd7\xd6"},
    };
    for (const auto& c : cases) {
        server.ClearRequests();
        EXPECT_TRUE(PerformHttpRequest(To(c.path)).opened) << c.path;
        auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u) << c.path;
        EXPECT_EQ(requests[0].target, c.sent);
    }
}

// Both proxy variables point at port 1, yet the requests still reach the loopback server directly.
TEST_F(HttpTransportTest, NoProxyIsTakenFromTheEnvironment) {
    server.Route("/direct", MakeResponse(200, "OK", {}, "direct"));
    testing::SetEnv("http_proxy", "http://127.0.0.1:1");
    testing::SetEnv("HTTPS_PROXY", "http://127.0.0.1:1");
    HttpResult plain = PerformHttpRequest(To("/direct"));
    HttpResult secure = PerformHttpRequest(To("/direct", true));
    // The variables are unset right after the requests, before any check, so later tests see a
    // clean environment.
    testing::UnsetEnv("http_proxy");
    testing::UnsetEnv("HTTPS_PROXY");
    EXPECT_EQ(plain.body, "direct");
    EXPECT_EQ(secure.body, "direct");
}

// A cap of 1000 bytes lets a body of exactly 1000 through. One byte more fails whether the length
// is announced, ended by the connection closing, or announced and then left stalled.
TEST_F(HttpTransportTest, PageBodiesAreCappedAndTheTimeLimitCoversRedirects) {
    TransportSettings settings = CurrentTransportSettings();
    settings.pageBodyCapBytes = 1000;
    settings.pageTimeLimitMs = 1500;
    SetTransportSettings(settings);
    const std::string atCap(1000, 'c');
    server.Route("/at", MakeResponse(200, "OK", {}, atCap));
    server.Route("/past", MakeResponse(200, "OK", {}, atCap + "!"));
    server.Route("/unsized-past", "HTTP/1.1 200 OK\r\n\r\n" + atCap + "!");
    // Announced past the cap and then silent: the length alone ends the exchange at once.
    server.RouteFault("/announced-past", Fault::Stall,
                      "HTTP/1.1 200 OK\r\nContent-Length: 1001\r\n\r\n");
    EXPECT_EQ(PerformHttpRequest(To("/at")).body, atCap);
    for (const char* past : {"/past", "/unsized-past", "/announced-past"}) {
        const auto start = Clock::now();
        HttpResult result = PerformHttpRequest(To(past));
        // Under 1000 ms, well inside the 1500 ms limit, shows the cap ended each exchange and the
        // time limit did not.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000)) << past;
        EXPECT_TRUE(result.opened) << past;
        EXPECT_EQ(result.body, "") << past;
        EXPECT_EQ(result.rawHeaders, "") << past;
    }
    // A HEAD's length announces no body.
    HttpRequest head = To("/past");
    head.verb = "HEAD";
    // HEAD to /past still returns the header block, even though its Content-Length of 1001 is past
    // the cap.
    EXPECT_EQ(PerformHttpRequest(head).rawHeaders.substr(0, 15), "HTTP/1.1 200 OK");
    // Each hop answers within the limit; together they pass it.
    for (int hop = 0; hop < 4; ++hop) {
        // hop0 through hop3 chain to /at. Each hop waits 800 ms, under the 1500 ms limit, but the
        // four together add up to 3200 ms.
        const std::string next = hop < 3 ? "/hop" + std::to_string(hop + 1) : "/at";
        server.Route("/hop" + std::to_string(hop), [next](const testing::RecordedRequest&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            return MakeResponse(302, "Found", {{"Location", next}}, "");
        });
    }
    const auto start = Clock::now();
    // The limit runs out during the second hop at about 1600 ms, so the chain ends with an empty
    // body well before 3000 ms.
    EXPECT_EQ(PerformHttpRequest(To("/hop0")).body, "");
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3000));
}

// CancelAllTransfers ends a stalled transfer within 300 ms, and a later request still works, so
// the cancel does not stay raised.
TEST_F(HttpTransportTest, CancelAllTransfersEndsARunningTransferOnly) {
    server.RouteFault("/stall", Fault::Stall);
    server.Route("/ok", MakeResponse(200, "OK", {}, "fine"));
    auto stalled = std::async(std::launch::async, [&] { return PerformHttpRequest(To("/stall")); });
    // Waiting until the server holds the request makes sure the cancel hits a transfer that is
    // already running.
    ASSERT_TRUE(server.WaitForRequests(1));
    auto start = Clock::now();
    CancelAllTransfers();
    ASSERT_EQ(stalled.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(300));
    // Whether the head arrived before the cancel is a race now that the cancel is immediate;
    // that a broken transfer keeps what arrived is shown by the engine's own tests.
    EXPECT_TRUE(stalled.get().opened);
    EXPECT_EQ(PerformHttpRequest(To("/ok")).body, "fine");
}

// A caller's own cancel ends the transfers of its scope at once, and only those.
TEST_F(HttpTransportTest, ACancelScopeEndsItsOwnTransferOnly) {
    // Trickle keeps both transfers running until they are cancelled.
    server.RouteFault("/mine", Fault::Trickle);
    server.RouteFault("/other", Fault::Trickle);
    TransferCancel mine;
    TransferCancel other;
    // Each thread holds a CancelScope for its own TransferCancel while it performs the request.
    // The futures are declared after mine and other, so their blocking destructors run first and
    // the captured references stay valid.
    auto run = [this](TransferCancel& cancel, const char* path) {
        return std::async(std::launch::async, [this, &cancel, path] {
            const CancelScope scope(cancel);
            return PerformHttpRequest(To(path));
        });
    };
    auto first = run(mine, "/mine");
    auto second = run(other, "/other");
    ASSERT_TRUE(server.WaitForRequests(1, "/mine"));
    ASSERT_TRUE(server.WaitForRequests(1, "/other"));
    auto start = Clock::now();
    mine.Cancel();
    ASSERT_EQ(first.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(300));
    // Still running after 100 ms, the other transfer shows that mine.Cancel reached only its own
    // scope.
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    other.Cancel();
    ASSERT_EQ(second.wait_for(std::chrono::seconds(3)), std::future_status::ready);

    // Raised before the transfer begins, the cancel keeps it from sending anything.
    server.ClearRequests();
    // mine is still cancelled, so a scope opened on it here stops the request before any byte is
    // sent.
    const CancelScope scope(mine);
    EXPECT_EQ(PerformHttpRequest(To("/mine")).rawHeaders, "");
    EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace varneth::platform
