/*
 * Picks from a proxy list the one proxy a request should use, in the form libcurl takes. The list
 * is split at spaces, tabs and semicolons; each entry is a bare server or scheme=server, the
 * scheme matched without regard to case. An empty result means a direct connection.
 */
#include "platform/proxy_list.h"
#include "text/ascii.h"

#include <optional>

namespace varneth::platform {

namespace {

bool IsSeparator(char c) {
    return c == ' ' || c == ';' || c == '\t';
}

std::string Lower(std::string_view text) {
    return varneth::text::AsciiLower(text);
}

// A server as libcurl wants it: the list's servers are http proxies unless the entry is for
// socks or the server names its own scheme.
std::string WithScheme(std::string_view server, bool socks) {
    if (server.find("://") != std::string_view::npos)
        return std::string(server);
    return (socks ? "socks4://" : "http://") + std::string(server);
}

}  // namespace

std::string LibcurlProxyFor(std::string_view proxyList, bool https) {
    const std::string wanted = https ? "https" : "http";
    std::optional<std::string> own;
    std::optional<std::string> general;
    std::optional<std::string> socks;
    std::size_t i = 0;
    while (i < proxyList.size()) {
        while (i < proxyList.size() && IsSeparator(proxyList[i]))
            ++i;
        std::size_t end = i;
        while (end < proxyList.size() && !IsSeparator(proxyList[end]))
            ++end;
        std::string_view entry = proxyList.substr(i, end - i);
        i = end;
        if (entry.empty())
            continue;
        std::size_t equals = entry.find('=');
        // A bare entry serves every scheme; only the first one counts.
        if (equals == std::string_view::npos) {
            if (!general)
                general = WithScheme(entry, false);
            continue;
        }
        std::string scheme = Lower(entry.substr(0, equals));
        std::string_view server = entry.substr(equals + 1);
        // An entry such as "http=" is skipped, so a later entry for that scheme can still count.
        if (server.empty())
            continue;
        // A later entry for the same scheme never replaces the first.
        if (scheme == wanted && !own)
            own = WithScheme(server, false);
        if (scheme == "socks" && !socks)
            socks = WithScheme(server, true);
    }
    if (own)
        return *own;
    if (general)
        return *general;
    if (socks)
        return *socks;
    return {};
}

}  // namespace varneth::platform
