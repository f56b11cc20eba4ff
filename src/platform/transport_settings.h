#pragma once
// Process-wide settings of the HTTP transport: the bounds that keep a hostile or broken server
// from holding a thread or the memory for ever. The program keeps the defaults; tests and the
// demo may add one extra trusted CA (in memory) and shorten the bounds.
#include <cstddef>
#include <cstdint>
#include <string>

namespace varneth::platform {

// A server that does not even accept within this long is not there.
inline constexpr long kConnectTimeoutMs = 30000;
// Every transfer, downloads included: a server that sends under 1 byte a second for a minute
// has stalled.
inline constexpr long kStallBytesPerSecond = 1;
inline constexpr long kStallSeconds = 60;
// A whole page fetch, redirects included: a server trickling a byte a second would otherwise
// hold the fetch, and the thread waiting for it, for ever.
inline constexpr long kPageTimeLimitMs = 120000;
// A page on its way brings far more than 1 KB in 30 s; less than that is a trickle.
inline constexpr long kPageLowSpeedBytes = 1024;
inline constexpr long kPageLowSpeedSeconds = 30;
// Pages are some hundred KB; past 32 MB a body is no page but an endless stream.
inline constexpr std::size_t kPageBodyCapBytes = 32u << 20;
// Far beyond any subtitle pack; an endless download stops here instead of filling the disk.
inline constexpr std::int64_t kDownloadCapBytes = std::int64_t{1} << 30;

struct TransportSettings {
    std::string extraCaPem;  // one more CA to trust beside the system's store; empty for none
    long connectTimeoutMs = kConnectTimeoutMs;
    long lowSpeedLimitBytesPerSecond = kStallBytesPerSecond;  // abort when slower than this ...
    long lowSpeedTimeSeconds = kStallSeconds;                 // ... for this long
    // Page fetches through the request engine only (they replace the stall rule above):
    long pageTimeLimitMs = kPageTimeLimitMs;
    long pageLowSpeedBytes = kPageLowSpeedBytes;      // give up when fewer than this arrive ...
    long pageLowSpeedSeconds = kPageLowSpeedSeconds;  // ... in this long
    std::size_t pageBodyCapBytes = kPageBodyCapBytes;
    // File downloads only:
    std::int64_t downloadCapBytes = kDownloadCapBytes;
};

void SetTransportSettings(const TransportSettings& settings);
TransportSettings CurrentTransportSettings();

// Cancels every transfer running now, at once (used at program exit); later transfers are
// unaffected.
void CancelAllTransfers();

}  // namespace varneth::platform
