// Which responses of a chain are passed over: one rule for the page exchange and the download,
// and that rule is libcurl's own.
#include "platform/response_chain.h"

#include <gtest/gtest.h>

#include "platform/http_transport.h"
#include "platform/transport_settings.h"
#include "support/loopback_server.h"

namespace varneth::platform {
namespace {

using testing::LoopbackServer;
using testing::MakeResponse;

TEST(ResponseChain, InterimAnswersAndRedirectsWithALocationArePassedOver) {
    struct Case {
        int status;
        bool location;
        bool follow;
        bool passedOver;
    } cases[] = {
        {100, false, true, true},  {101, false, false, true}, {199, false, true, true},
        {200, true, true, false},  {204, false, true, false}, {300, true, true, true},
        {301, true, true, true},   {304, true, true, true},   {305, true, true, true},
        {306, true, true, true},   {308, true, true, true},   {399, true, true, true},
        {302, false, true, false}, {302, true, false, false}, {400, true, true, false},
        {299, true, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPassedOver(c.status, c.location, c.follow), c.passedOver)
            << c.status << " location " << c.location << " follow " << c.follow;
    }
}

// libcurl follows every 3xx with a Location; a rule that took one of them for the final answer
// would measure the redirect's own body against the page cap and fail the exchange.
TEST(ResponseChain, EveryRedirectLibcurlFollowsEndsAtTheFinalPage) {
    LoopbackServer server;
    TransportSettings settings;
    settings.extraCaPem = server.caPem();
    settings.pageBodyCapBytes = 1000;
    SetTransportSettings(settings);
    server.Route("/final", MakeResponse(200, "OK", {}, "done"));
    for (int status : {300, 301, 302, 303, 305, 306, 307, 308, 399}) {
        const std::string from = "/from" + std::to_string(status);
        server.Route(from, MakeResponse(status, "Elsewhere", {{"Location", "/final"}},
                                        std::string(1001, 'r')));
        HttpRequest request;
        request.host = server.host();
        request.port = server.port();
        request.path = from;
        const HttpResult result = PerformHttpRequest(request);
        EXPECT_EQ(result.body, "done") << status;
        EXPECT_EQ(result.rawHeaders.substr(0, 15), "HTTP/1.1 200 OK") << status;
    }
    SetTransportSettings(TransportSettings{});
}

}  // namespace
}  // namespace varneth::platform
