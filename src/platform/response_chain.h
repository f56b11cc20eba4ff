#pragma once
// One rule, for the page exchange and the file download alike, for which responses of a chain are
// passed over on the way to the final one. libcurl, told to follow redirects, follows every 3xx
// answer that carries a Location (300, 304, 305 and unknown ones such as 399 included, not only
// 301, 302, 303, 307 and 308), and always goes past an interim 1xx answer.
namespace varneth::platform {

constexpr bool IsPassedOver(int status, bool hasLocation, bool followRedirects) {
    if (status >= 100 && status <= 199) {
        return true;
    }
    return followRedirects && hasLocation && status >= 300 && status <= 399;
}

}  // namespace varneth::platform
