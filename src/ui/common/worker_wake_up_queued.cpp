// Platforms without a side of their own: a queued call into the GUI thread's event loop.

#include "ui/common/worker_wake_up.h"

namespace varneth {

struct WorkerWakeUp::Signal {};

WorkerWakeUp::WorkerWakeUp(QObject* parent) : QObject(parent) {}

WorkerWakeUp::~WorkerWakeUp() = default;

void WorkerWakeUp::Wake() {
    QueueWoken();
}

}  // namespace varneth
