// Windows: an auto-reset event. QWinEventNotifier waits for it on the GUI thread's behalf; the
// satisfied wait resets it, so the wake-ups so far become one, and one set after that fires again.
#include <windows.h>

#include <QWinEventNotifier>

#include "ui/common/worker_wake_up.h"

namespace varneth {

struct WorkerWakeUp::Signal {
    HANDLE event = nullptr;
    QWinEventNotifier* notifier = nullptr;  // a child of the WorkerWakeUp
    ~Signal() {
        delete notifier;  // stops waiting before the handle goes
        if (event)
            CloseHandle(event);
    }
};

WorkerWakeUp::WorkerWakeUp(QObject* parent) : QObject(parent), signal_(std::make_unique<Signal>()) {
    signal_->event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!signal_->event)
        return;  // Wake() falls back to QueueWoken()
    signal_->notifier = new QWinEventNotifier(signal_->event, this);
    connect(signal_->notifier, &QWinEventNotifier::activated, this, &WorkerWakeUp::woken);
}

WorkerWakeUp::~WorkerWakeUp() = default;

void WorkerWakeUp::Wake() {
    if (signal_->event) {
        SetEvent(signal_->event);
        return;
    }
    QueueWoken();
}

}  // namespace varneth
