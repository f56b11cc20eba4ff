#pragma once
// The bundled offline copy of the site, served in-process on loopback: one port answers http and
// https for Lumora, its download server, the film-source search and Douban's film pages.
#include <memory>
#include <string>
#include <utility>

#include "demo_catalogue.h"
#include "support/loopback_server.h"

namespace varneth::demo {

class DemoSite {
  public:
    DemoSite();  // serving once constructed
    ~DemoSite();
    DemoSite(const DemoSite&) = delete;
    DemoSite& operator=(const DemoSite&) = delete;

    // The name the pages and the program use for the server: the loopback server's own
    // ("127.0.0.1", on Windows "localhost", as Windows' TLS matches the certificate only by
    // name) unless changed before the first request.
    void UseHostName(std::string name) { hostName_ = std::move(name); }
    std::string hostPort() const { return hostName_ + ":" + std::to_string(server_.port()); }
    std::string caPem() const { return server_.caPem(); }
    const Catalogue& catalogue() const { return catalogue_; }
    testing::LoopbackServer& server() { return server_; }

    // The raw response for a request target (path and query), as the server sends it.
    std::string Answer(const std::string& target) const;

  private:
    Catalogue catalogue_;
    testing::LoopbackServer server_;
    std::string hostName_ = server_.host();  // after server_: members start in order
};

// "%E4%B8%AD+x" to "中 x"; bytes that are not escapes stay as they are.
std::string DecodeQueryValue(const std::string& value);

}  // namespace varneth::demo
