#include "ui/common/joined_address.h"

#include "web/url.h"

namespace varneth {

std::optional<Text> JoinOnHost(const Text& base, const Text& path) {
    Text joined = base + path;
    // Compared as the request engine splits an address: the host (with its port) runs from the
    // scheme to the first "/", so whatever the path puts before its first "/" joins the host.
    // That also refuses a path that starts with "?", "#" or "\": they end the host for some
    // readers of an address and not for others.
    if (UrlHost(joined, false, true) != UrlHost(base, false, true))
        return std::nullopt;
    return joined;
}

}  // namespace varneth
