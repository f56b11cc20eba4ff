#pragma once
// A running transfer that a cancel ends at once. libcurl's blocking perform notices a cancel only
// at its next progress call, up to a second later, and not at all inside a long wait. So every
// transfer runs on a multi handle of its own and sleeps in curl_multi_poll, which each cancel
// wakes with curl_multi_wakeup: the program's end (CancelAllTransfers) and a caller's own
// TransferCancel (a superseded load, the user's cancel button) take effect within milliseconds,
// also while the server sends nothing.
#include <curl/curl.h>

#include <atomic>
#include <cstdint>

namespace varneth::platform {

// A cancel that one caller raises for its own transfers, from any thread, once.
class TransferCancel {
  public:
    TransferCancel() = default;
    TransferCancel(const TransferCancel&) = delete;
    TransferCancel& operator=(const TransferCancel&) = delete;

    void Cancel();  // also wakes the transfers that are waiting now
    [[nodiscard]] bool cancelled() const { return cancelled_.load(); }

  private:
    std::atomic<bool> cancelled_{false};
};

// While it lives, transfers started on this thread also watch `cancel`. The request engine's
// arguments are fixed, so this is how a caller gives its fetch a cancel of its own. Scopes nest;
// the innermost counts.
class CancelScope {
  public:
    explicit CancelScope(const TransferCancel& cancel);
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

  private:
    const TransferCancel* outer_;
};

// Lives as long as its transfer. Made before the transfer starts: a CancelAllTransfers after that
// moment ends the transfer, one before it does not. It also watches `cancel` when given, else the
// cancel of the thread's innermost CancelScope, if any.
class TransferControl {
  public:
    explicit TransferControl(const TransferCancel* cancel = nullptr);
    TransferControl(const TransferControl&) = delete;
    TransferControl& operator=(const TransferControl&) = delete;

    [[nodiscard]] bool cancelled() const;
    // Runs `easy` to its end on the calling thread, as curl_easy_perform does, and returns its
    // result; CURLE_ABORTED_BY_CALLBACK when a cancel ended it.
    CURLcode Perform(CURL* easy);

  private:
    std::uint64_t generation_;
    const TransferCancel* cancel_;
};

// Wakes every transfer waiting in Perform, so that each looks at its cancels again.
void WakeRunningTransfers();

}  // namespace varneth::platform
