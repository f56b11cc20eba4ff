/*
 * Runs an HTTP and HTTPS test server on a loopback port. One accept thread polls the listener and
 * a stop socket pair, and gives each accepted socket its own worker thread. The worker peeks for a
 * TLS handshake, then reads requests one after another on that connection. Each request is
 * recorded under the shared mutex and matched by exact target against the routes, falling back to
 * the fallback handler and then to a 404. It is answered with raw bytes, by a handler or by a
 * scripted fault. The destructor raises the stop signal and joins every thread.
 */
#include "support/loopback_server.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <map>
#include <mutex>
#include <thread>

#include "support/loopback_socket.h"
#include "support/server_connection.h"
#include "support/test_certificates.h"

namespace varneth::testing {

namespace {

// The idle timeout is handed to each ServerConnection. ReadRequest enforces the byte limits: a
// header block over 1 MiB that still lacks its blank line gets a 413, and so does a Content-Length
// above 256 MiB.
constexpr int kIdleTimeoutMs = 30000;
constexpr std::size_t kMaxHeaderBytes = 1 << 20;
constexpr std::size_t kMaxBodyBytes = 256u << 20;
// Accepted connections beyond this many unreaped workers are closed at once, without an answer.
constexpr std::size_t kMaxConnections = 128;
// The demo runs for hours: keep only the newest requests.
constexpr std::size_t kMaxRecordedRequests = 4096;
// Every TLS connection opens with a handshake record that starts with this byte, while a plain
// request starts with a method letter, so Serve can tell the two apart by peeking one byte.
constexpr unsigned char kTlsHandshake = 0x16;

// Folds case only for ASCII A-Z, which is enough for HTTP header names; all other bytes must match
// exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Strips only spaces and tabs, the optional whitespace around a header value.
std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The value of the first header line named `name`, or nullopt-like empty with found = false.
bool FindHeader(std::string_view headers, std::string_view name, std::string_view& value) {
    // Walks the block line by line, and a last line without a CRLF is still examined. The first
    // match wins, so a repeated header yields its first value.
    while (!headers.empty()) {
        std::size_t end = headers.find("\r\n");
        std::string_view line = headers.substr(0, end);
        headers.remove_prefix(end == std::string_view::npos ? headers.size() : end + 2);
        std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && EqualsIgnoringCase(line.substr(0, colon), name)) {
            value = TrimSpaces(line.substr(colon + 1));
            return true;
        }
    }
    return false;
}

// Splits a raw response into its header block (with the empty line) and its body.
std::pair<std::string_view, std::string_view> SplitResponse(std::string_view raw) {
    // With no blank line, the whole text counts as header and the body is empty; KeepsConnection
    // relies on this to spot responses that have no header end.
    std::size_t end = raw.find("\r\n\r\n");
    if (end == std::string_view::npos)
        return {raw, {}};
    return {raw.substr(0, end + 4), raw.substr(end + 4)};
}

// One route's answer. Raw sends `raw` as it is, Handler calls `handler` for each request, and
// Fault plays the scripted misbehaviour, using `raw` as the optional response to distort.
struct RouteEntry {
    enum class Kind { Raw, Handler, Fault } kind = Kind::Raw;
    // Shared, so that answering a large route does not copy it for every request.
    std::shared_ptr<const std::string> raw = std::make_shared<const std::string>();
    LoopbackServer::Handler handler;
    Fault fault = Fault::Garbage;
};

// A socket pair written once when the server stops; every wait of every thread watches its read
// end.
class StopSignal {
  public:
    // Without this pair the server could never be stopped, so failing to make it aborts the
    // process.
    StopSignal() {
        if (!MakeSocketPair(readEnd_, writeEnd_)) {
            std::perror("loopback server: stop signal");
            std::abort();
        }
    }
    // One byte makes the read end readable, which is what the waits watch for.
    void Raise() {
        const char byte = 1;
        [[maybe_unused]] const long n = SendSome(writeEnd_, &byte, 1);
    }
    const Socket& socket() const { return readEnd_; }

  private:
    Socket readEnd_;
    Socket writeEnd_;
};

// A parsed request, or the reason there is none.
enum class ReadOutcome { Complete, NothingSent, Malformed, TooLarge };

}  // namespace

// Builds a complete HTTP/1.1 response. A Content-Length equal to the body size is added unless the
// caller gave one, in any letter case, so a caller-given length is sent as given even when it is
// wrong. Example: (200, "OK", {}, "done") gives "HTTP/1.1 200 OK\r\nContent-Length:
// 4\r\n\r\ndone".
std::string MakeResponse(int status, std::string_view reason,
                         const std::vector<std::pair<std::string, std::string>>& headers,
                         std::string_view body) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
    bool hasLength = false;
    for (const auto& [name, value] : headers) {
        if (EqualsIgnoringCase(name, "Content-Length"))
            hasLength = true;
        out += name + ": " + value + "\r\n";
    }
    if (!hasLength)
        out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += "\r\n";
    out += body;
    return out;
}

// Holds the state shared by the accept thread, the workers and the test thread. The two PKIs let
// ServeUntrusted switch which CA's certificate a new TLS connection presents.
struct LoopbackServer::Impl {
    StopSignal stop;
    Socket listener;
    int port = 0;
    TestPki trusted = MakeTestPki("Varneth loopback test CA");
    TestPki untrusted = MakeTestPki("Varneth untrusted test CA");
    std::atomic<bool> serveUntrusted{false};

    mutable std::mutex mutex;                  // routes, fallback, requests
    mutable std::condition_variable recorded;  // a request was added to `requests`
    std::map<std::string, RouteEntry, std::less<>> routes;
    Handler fallback;
    std::vector<RecordedRequest> requests;

    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Worker> workers;  // touched by the accept thread, then by the destructor
    std::thread acceptThread;

    void Refuse(ServerConnection& connection, ReadOutcome outcome);
    void Listen();
    void AcceptLoop();
    void ReapFinishedWorkers();
    void Serve(Socket socket);
    // `pending` holds bytes read past the previous request on this connection.
    ReadOutcome ReadRequest(ServerConnection& connection, std::string& pending,
                            RecordedRequest& request);
    // True when the connection may carry another request.
    bool Answer(ServerConnection& connection, const RecordedRequest& request);
};

void LoopbackServer::Impl::Listen() {
    // ListenOnLoopback writes the chosen port into `port`, which port() later returns.
    listener = ListenOnLoopback(port);
    if (!listener.valid()) {
        std::perror("loopback server: listen");
        std::abort();
    }
}

// Joins only workers whose flag shows that Serve has returned, so each join waits at most for the
// thread to leave its lambda; unfinished workers stay in the list for the destructor.
void LoopbackServer::Impl::ReapFinishedWorkers() {
    for (auto it = workers.begin(); it != workers.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = workers.erase(it);
        } else {
            ++it;
        }
    }
}

void LoopbackServer::Impl::AcceptLoop() {
    // Inherited by every connection thread started from here.
    IgnoreBrokenPipesOnThisThread();

    for (;;) {
        // Waits with a one-second timeout, so finished workers are reaped at least that often even
        // when no client connects.
        PollEntry entries[2] = {{&listener, true, false}, {&stop.socket(), true, false}};
        int n = PollSockets(entries, 2, 1000);
        // An interrupted poll is retried; any other poll failure ends accepting, and the
        // destructor still joins the workers afterwards.
        if (n < 0 && LastSocketError() != SocketError::Interrupted)
            return;
        // A raised stop wins over a pending connection.
        if (entries[1].ready)
            return;
        ReapFinishedWorkers();
        if (n <= 0 || !entries[0].ready)
            continue;
        Socket socket = AcceptConnection(listener);
        if (!socket.valid())
            continue;  // the client gave up already, or descriptors ran out for now
        if (workers.size() >= kMaxConnections)
            continue;  // closed as it goes
        // The worker sets `done` itself after Serve returns; the shared pointer keeps the flag
        // alive for both the thread and its list entry.
        auto done = std::make_shared<std::atomic<bool>>(false);
        workers.push_back({std::thread([this, socket = std::move(socket), done]() mutable {
                               Serve(std::move(socket));
                               done->store(true);
                           }),
                           done});
    }
}

ReadOutcome LoopbackServer::Impl::ReadRequest(ServerConnection& connection, std::string& pending,
                                              RecordedRequest& request) {
    std::string& raw = request.raw;
    // Starting from `pending` lets a pipelined request that was already read be parsed without
    // waiting for new bytes.
    raw.swap(pending);
    pending.clear();
    char buffer[65536];
    std::size_t headerEnd = raw.find("\r\n\r\n");
    while (headerEnd == std::string::npos) {
        long n = connection.ReadSome(buffer, sizeof buffer);
        // A close before any byte is the ordinary end of a kept-alive connection, while a close
        // after some bytes means the request was cut off.
        if (n <= 0)
            return raw.empty() ? ReadOutcome::NothingSent : ReadOutcome::Malformed;
        raw.append(buffer, static_cast<std::size_t>(n));
        headerEnd = raw.find("\r\n\r\n");
        // Checked only while the blank line is missing, so bytes that come after it, such as the
        // body or the next request, never count toward the header limit.
        if (headerEnd == std::string::npos && raw.size() > kMaxHeaderBytes) {
            return ReadOutcome::TooLarge;
        }
    }
    std::string_view head(raw.data(), headerEnd + 2);
    std::size_t lineEnd = head.find("\r\n");
    std::string_view requestLine = head.substr(0, lineEnd);
    std::size_t firstSpace = requestLine.find(' ');
    std::size_t lastSpace = requestLine.rfind(' ');
    // Needs two distinct spaces and a version starting with HTTP/, and the target is everything
    // between the first and last space: "GET /a b HTTP/1.1" gives method GET and target "/a b".
    if (firstSpace == std::string_view::npos || lastSpace == firstSpace ||
        requestLine.substr(lastSpace + 1).substr(0, 5) != "HTTP/") {
        return ReadOutcome::Malformed;
    }
    request.method = std::string(requestLine.substr(0, firstSpace));
    request.target = std::string(requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1));
    // The header lines keep their CRLFs, the last one included, because `head` ends two bytes into
    // the blank line.
    request.headers = std::string(head.substr(lineEnd + 2));

    std::size_t bodyLength = 0;
    std::string_view lengthText;
    if (FindHeader(request.headers, "Content-Length", lengthText)) {
        // At most twelve digits keeps stoull in range, and a length over 256 MiB is refused before
        // any body is read.
        if (lengthText.empty() || lengthText.size() > 12 ||
            lengthText.find_first_not_of("0123456789") != std::string_view::npos) {
            return ReadOutcome::Malformed;
        }
        bodyLength = std::stoull(std::string(lengthText));
        if (bodyLength > kMaxBodyBytes)
            return ReadOutcome::TooLarge;
    }
    std::size_t bodyStart = headerEnd + 4;
    while (raw.size() < bodyStart + bodyLength) {
        long n = connection.ReadSome(buffer, sizeof buffer);
        if (n <= 0)
            return ReadOutcome::Malformed;
        raw.append(buffer, static_cast<std::size_t>(n));
    }
    // Anything past the declared body belongs to the next request.
    pending = raw.substr(bodyStart + bodyLength);
    raw.resize(bodyStart + bodyLength);
    request.body = raw.substr(bodyStart);
    return ReadOutcome::Complete;
}

// Whether the client can tell where `response` ends without the connection closing, so that the
// connection can stay open for its next request (libcurl sends a redirect's follow-up on it).
bool KeepsConnection(const RecordedRequest& request, std::string_view response) {
    // Returns false when the client could only learn the response's end from the close: there is
    // no header end, there is a Transfer-Encoding, or the Content-Length differs from the body
    // size. A Connection: close on either side also returns false.
    auto [head, body] = SplitResponse(response);
    if (head.size() == response.size() && response.find("\r\n\r\n") == std::string_view::npos) {
        return false;
    }
    std::string_view value;
    if (FindHeader(request.headers, "Connection", value) && EqualsIgnoringCase(value, "close")) {
        return false;
    }
    std::string_view rest = head.substr(head.find("\r\n") + 2);
    if (FindHeader(rest, "Connection", value) && EqualsIgnoringCase(value, "close"))
        return false;
    if (FindHeader(rest, "Transfer-Encoding", value))
        return false;  // not worth parsing here
    // A HEAD answer carries no body, so its Content-Length need not match the empty body.
    if (request.method == "HEAD")
        return true;
    if (!FindHeader(rest, "Content-Length", value))
        return false;
    // The comparison is on the text: "4" matches a 4-byte body, but "04" or a wrong length does
    // not, and then the connection is finished after this response.
    return value == std::to_string(body.size());
}

bool LoopbackServer::Impl::Answer(ServerConnection& connection, const RecordedRequest& request) {
    // `route` is a copy taken under the lock, so the answer is built without the lock held and a
    // concurrent Route call cannot change it midway; the shared raw string keeps the copy cheap.
    RouteEntry route;
    {
        std::lock_guard lock(mutex);
        // Once 4096 requests are kept, the oldest is dropped. Waiters are woken as each request is
        // stored, before its answer is sent.
        if (requests.size() >= kMaxRecordedRequests)
            requests.erase(requests.begin());
        requests.push_back(request);
        recorded.notify_all();
        if (auto it = routes.find(request.target); it != routes.end()) {
            route = it->second;
        } else {
            // An unrouted target goes to the fallback, and with no fallback set, to the 404 below.
            route.kind = RouteEntry::Kind::Handler;
            route.handler = fallback;
        }
    }
    std::string response;
    switch (route.kind) {
        case RouteEntry::Kind::Raw:
            break;
        case RouteEntry::Kind::Handler:
            if (!route.handler) {
                response = MakeResponse(404, "Not Found", {{"Content-Type", "text/html"}},
                                        "<html><body>not found</body></html>");
                break;
            }
            // A throwing handler becomes a 500 instead of escaping the worker thread, which would
            // terminate the process.
            try {
                response = route.handler(request);
            } catch (...) {
                response = MakeResponse(500, "Internal Server Error", {}, "handler failed");
            }
            break;
        case RouteEntry::Kind::Fault: {
            // Trickle and Endless default to a header with no length, since their body never ends;
            // the other faults default to a 4096-byte body of 'x' with a matching length.
            const bool unsized = route.fault == Fault::Trickle || route.fault == Fault::Endless;
            std::string raw = !route.raw->empty() ? *route.raw
                              : unsized           ? std::string("HTTP/1.1 200 OK\r\n\r\n")
                                        : MakeResponse(200, "OK", {}, std::string(4096, 'x'));
            auto [head, body] = SplitResponse(raw);
            switch (route.fault) {
                case Fault::CloseMidBody:
                    // Sends the headers and half the body, 2048 bytes of the default 4096, and
                    // then closes without Finish.
                    connection.WriteAll(head);
                    connection.WriteAll(body.substr(0, body.size() / 2));
                    return false;  // no orderly end: the caller just closes
                case Fault::Stall:
                    connection.WriteAll(head);
                    // Sends the headers, then holds the connection until the client hangs up or
                    // the server stops.
                    connection.WaitForPeerCloseOrStop();
                    return false;
                case Fault::Trickle:
                    if (!connection.WriteAll(head))
                        return false;
                    // Writes one byte every kTrickleByteMs until Pause or a write reports failure.
                    while (connection.Pause(kTrickleByteMs) && connection.WriteAll("t")) {
                    }
                    return false;
                case Fault::Endless: {
                    const std::string piece(64 * 1024, 'e');
                    if (!connection.WriteAll(head))
                        return false;
                    // Sends 64 KiB pieces until a write fails.
                    while (connection.WriteAll(piece)) {
                    }
                    return false;
                }
                case Fault::Garbage:
                    // Sends bytes that are not an HTTP response, or the given raw response
                    // instead, and then ends the connection.
                    response = route.raw->empty()
                                   ? std::string("\x01\x02not http at all\xff\xfe\r\n\r\n")
                                   : *route.raw;
                    if (connection.WriteAll(response))
                        connection.Finish();
                    return false;
            }
            break;
        }
    }
    // A Raw route's shared string is sent directly, without being copied into `response`.
    const std::string& sent = route.kind == RouteEntry::Kind::Raw ? *route.raw : response;
    if (!connection.WriteAll(sent))
        return false;
    // When the connection stays open the client can reuse it; otherwise Finish ends it before the
    // socket closes.
    if (KeepsConnection(request, sent))
        return true;
    connection.Finish();
    return false;
}

void LoopbackServer::Impl::Serve(Socket socket) {
    ServerConnection connection(std::move(socket), stop.socket(), kIdleTimeoutMs);
    unsigned char first = 0;
    // A client that closes before sending anything ends the worker without an answer.
    if (!connection.PeekFirstByte(first))
        return;
    if (first == kTlsHandshake) {
        // The CA is chosen once per connection, at its handshake, so ServeUntrusted only affects
        // connections that reach this point after the call.
        SSL_CTX* context =
            serveUntrusted.load() ? untrusted.serverContext.get() : trusted.serverContext.get();
        if (!connection.AcceptTls(context))
            return;
    }
    std::string pending;
    for (;;) {
        RecordedRequest request;
        // Each recorded request notes whether it came over TLS, so tests can check it.
        request.tls = connection.tls();
        ReadOutcome outcome = ReadRequest(connection, pending, request);
        // Loops for as long as Answer keeps the connection. An answered request that ends it, or a
        // client that closes between requests, ends the worker quietly, and only malformed or
        // oversized input gets an error reply.
        if (outcome == ReadOutcome::Complete && Answer(connection, request))
            continue;
        if (outcome == ReadOutcome::Complete || outcome == ReadOutcome::NothingSent)
            return;
        Refuse(connection, outcome);
        return;
    }
}

void LoopbackServer::Impl::Refuse(ServerConnection& connection, ReadOutcome outcome) {
    switch (outcome) {
        case ReadOutcome::Complete:
        case ReadOutcome::NothingSent:
            return;
        // A malformed request gets a 400 and an oversized one a 413, both with empty bodies, and
        // then the connection ends.
        case ReadOutcome::Malformed:
            if (connection.WriteAll(MakeResponse(400, "Bad Request", {}, "")))
                connection.Finish();
            return;
        case ReadOutcome::TooLarge:
            if (connection.WriteAll(MakeResponse(413, "Content Too Large", {}, ""))) {
                connection.Finish();
            }
            return;
    }
}

// Listening starts before the accept thread does, so port() is valid once the constructor returns,
// and an early client simply waits in the backlog.
LoopbackServer::LoopbackServer() : impl_(std::make_unique<Impl>()) {
    impl_->Listen();
    impl_->acceptThread = std::thread([impl = impl_.get()] { impl->AcceptLoop(); });
}

// The accept thread is joined before the workers, so the worker list no longer changes while it is
// walked.
LoopbackServer::~LoopbackServer() {
    impl_->stop.Raise();
    impl_->acceptThread.join();
    for (auto& worker : impl_->workers)
        worker.thread.join();
}

int LoopbackServer::port() const {
    return impl_->port;
}

std::string LoopbackServer::host() const {
    return LoopbackHostName();
}

std::string LoopbackServer::hostPort() const {
    return host() + ":" + std::to_string(port());
}

std::string LoopbackServer::HttpUrl(std::string_view target) const {
    return "http://" + hostPort() + std::string(target);
}

std::string LoopbackServer::HttpsUrl(std::string_view target) const {
    return "https://" + hostPort() + std::string(target);
}

std::string LoopbackServer::caPem() const {
    return impl_->trusted.caPem;
}

void LoopbackServer::ServeUntrusted(bool untrusted) {
    impl_->serveUntrusted.store(untrusted);
}

// Resetting the entry first means that replacing a target of another kind leaves no stale handler
// or fault behind.
void LoopbackServer::Route(const std::string& target, std::string rawResponse) {
    std::lock_guard lock(impl_->mutex);
    auto& route = impl_->routes[target];
    route = {};
    route.raw = std::make_shared<const std::string>(std::move(rawResponse));
}

void LoopbackServer::Route(const std::string& target, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    auto& route = impl_->routes[target];
    route = {};
    route.kind = RouteEntry::Kind::Handler;
    route.handler = std::move(handler);
}

// An empty rawResponse makes the fault use the default response that Answer picks.
void LoopbackServer::RouteFault(const std::string& target, Fault fault, std::string rawResponse) {
    std::lock_guard lock(impl_->mutex);
    auto& route = impl_->routes[target];
    route = {};
    route.kind = RouteEntry::Kind::Fault;
    route.fault = fault;
    route.raw = std::make_shared<const std::string>(std::move(rawResponse));
}

void LoopbackServer::SetFallback(Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->fallback = std::move(handler);
}

// Returns a copy, so the caller can inspect it while the workers keep recording.
std::vector<RecordedRequest> LoopbackServer::Requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

void LoopbackServer::ClearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
}

namespace {

// An empty target counts every request; otherwise the target must match exactly, query included.
std::size_t CountFor(const std::vector<RecordedRequest>& requests, std::string_view target) {
    return static_cast<std::size_t>(std::count_if(
        requests.begin(), requests.end(),
        [target](const RecordedRequest& r) { return target.empty() || r.target == target; }));
}

}  // namespace

std::size_t LoopbackServer::RequestCount(std::string_view target) const {
    std::lock_guard lock(impl_->mutex);
    return CountFor(impl_->requests, target);
}

// Rechecks the count each time a request is recorded and returns false if `limit` passes first.
// Only requests still kept in the capped record count.
bool LoopbackServer::WaitForRequests(std::size_t count, std::string_view target,
                                     std::chrono::milliseconds limit) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->recorded.wait_for(
        lock, limit, [this, count, target] { return CountFor(impl_->requests, target) >= count; });
}

}  // namespace varneth::testing
