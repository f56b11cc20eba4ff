#include "platform/transfer_control.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/transport_state.h"

namespace varneth::platform {

namespace {

struct CurlMultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;

// Only a safety net: every cancel wakes the wait at once, and libcurl shortens it on its own
// whenever one of its timers (connect, low speed, total time) falls due earlier.
constexpr int kPollMs = 1000;

thread_local const TransferCancel* scopeCancel = nullptr;

// The multi handles of the transfers running now. A handle is woken under the lock and leaves
// the list under it before it is cleaned up, so a wake never reaches a handle that is gone.
struct Running {
    std::mutex mutex;
    std::vector<CURLM*> multis;
};

Running& RunningTransfers() {
    static Running running;
    return running;
}

// Keeps one multi handle in the list while its transfer runs.
class RunningEntry {
  public:
    explicit RunningEntry(CURLM* multi) : multi_(multi) {
        Running& running = RunningTransfers();
        std::lock_guard lock(running.mutex);
        running.multis.push_back(multi_);
    }
    ~RunningEntry() {
        Running& running = RunningTransfers();
        std::lock_guard lock(running.mutex);
        running.multis.erase(std::find(running.multis.begin(), running.multis.end(), multi_));
    }
    RunningEntry(const RunningEntry&) = delete;
    RunningEntry& operator=(const RunningEntry&) = delete;

  private:
    CURLM* multi_;
};

// Takes the easy handle off its multi handle before the multi handle goes.
class AddedHandle {
  public:
    AddedHandle(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) {
        added_ = curl_multi_add_handle(multi_, easy_) == CURLM_OK;
    }
    ~AddedHandle() {
        if (added_)
            curl_multi_remove_handle(multi_, easy_);
    }
    AddedHandle(const AddedHandle&) = delete;
    AddedHandle& operator=(const AddedHandle&) = delete;
    [[nodiscard]] bool added() const { return added_; }

  private:
    CURLM* multi_;
    CURL* easy_;
    bool added_ = false;
};

CURLcode ResultOf(CURLM* multi) {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE)
            return message->data.result;
    }
    return CURLE_FAILED_INIT;
}

}  // namespace

void TransferCancel::Cancel() {
    cancelled_.store(true);
    WakeRunningTransfers();
}

CancelScope::CancelScope(const TransferCancel& cancel) : outer_(scopeCancel) {
    scopeCancel = &cancel;
}

CancelScope::~CancelScope() {
    scopeCancel = outer_;
}

TransferControl::TransferControl(const TransferCancel* cancel)
    : generation_(CancelGeneration()), cancel_(cancel != nullptr ? cancel : scopeCancel) {}

bool TransferControl::cancelled() const {
    return CancelGeneration() != generation_ || (cancel_ != nullptr && cancel_->cancelled());
}

CURLcode TransferControl::Perform(CURL* easy) {
    CurlMulti multi(curl_multi_init());
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    AddedHandle added(multi.get(), easy);
    if (!added.added())
        return CURLE_FAILED_INIT;
    // Listed before the first look at the cancels: a cancel raised after that look wakes the
    // wait below, one raised before it is seen by it.
    RunningEntry entry(multi.get());
    for (;;) {
        if (cancelled())
            return CURLE_ABORTED_BY_CALLBACK;
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            return CURLE_FAILED_INIT;
        if (running == 0)
            return ResultOf(multi.get());
        if (curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr) != CURLM_OK)
            return CURLE_FAILED_INIT;
    }
}

void WakeRunningTransfers() {
    Running& running = RunningTransfers();
    std::lock_guard lock(running.mutex);
    for (CURLM* multi : running.multis)
        curl_multi_wakeup(multi);
}

}  // namespace varneth::platform
