/*
 * Forwards every request the wrapped loopback server receives, since the proxy sets no routes and
 * so all of them reach the fallback. A loopback origin is stripped from the absolute target, the
 * request is resent raw to that origin's port, and the origin's bytes are returned unchanged.
 * Anything else gets a 502.
 */
#include "support/forward_proxy.h"

#include <string_view>

#include "support/loopback_socket.h"
#include "support/raw_client.h"

namespace varneth::testing {

namespace {

std::string Forward(const RecordedRequest& request) {
    const std::string loopback = std::string("http://") + LoopbackHostName() + ":";
    std::string_view target = request.target;
    if (target.substr(0, loopback.size()) != loopback) {
        return MakeResponse(502, "Bad Gateway", {}, "only loopback origins");
    }
    target.remove_prefix(loopback.size());
    std::size_t slash = target.find('/');
    std::string_view portText = target.substr(0, slash);
    // At most five digits, all decimal, so the stoi call below cannot throw.
    if (portText.empty() || portText.size() > 5 ||
        portText.find_first_not_of("0123456789") != std::string_view::npos) {
        return MakeResponse(502, "Bad Gateway", {}, "bad origin port");
    }
    std::string path = slash == std::string_view::npos ? "/" : std::string(target.substr(slash));
    std::string raw =
        request.method + " " + path + " HTTP/1.1\r\n" + request.headers + "\r\n" + request.body;
    RawExchange answer = ExchangeRaw(std::stoi(std::string(portText)), raw, 10000);
    if (!answer.connected)
        return MakeResponse(502, "Bad Gateway", {}, "origin refused");
    return answer.received;
}

}  // namespace

ForwardProxy::ForwardProxy() {
    server_.SetFallback(Forward);
}

}  // namespace varneth::testing
