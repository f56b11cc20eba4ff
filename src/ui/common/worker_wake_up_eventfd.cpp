// Linux: an eventfd counter, read back by the GUI thread when its event loop sees it readable.
#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstdint>

#include "ui/common/worker_wake_up.h"

namespace varneth {

struct WorkerWakeUp::Signal {
    int fd = -1;
    QSocketNotifier* notifier = nullptr;  // a child of the WorkerWakeUp
    ~Signal() {
        delete notifier;
        if (fd >= 0)
            close(fd);
    }
};

WorkerWakeUp::WorkerWakeUp(QObject* parent) : QObject(parent), signal_(std::make_unique<Signal>()) {
    signal_->fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (signal_->fd < 0)
        return;  // Wake() falls back to QueueWoken()
    signal_->notifier = new QSocketNotifier(signal_->fd, QSocketNotifier::Read, this);
    connect(signal_->notifier, &QSocketNotifier::activated, this, [this] {
        std::uint64_t count = 0;  // reading resets the counter: the wake-ups so far become one
        [[maybe_unused]] const ssize_t got = read(signal_->fd, &count, sizeof count);
        emit woken();
    });
}

WorkerWakeUp::~WorkerWakeUp() = default;

void WorkerWakeUp::Wake() {
    if (signal_->fd >= 0) {
        const std::uint64_t one = 1;
        // Cannot fail short of the counter's overflow; a lost wake-up would only delay a result
        // until the next one, and the counter never comes near 2^64.
        [[maybe_unused]] const ssize_t written = write(signal_->fd, &one, sizeof one);
        return;
    }
    QueueWoken();
}

}  // namespace varneth
