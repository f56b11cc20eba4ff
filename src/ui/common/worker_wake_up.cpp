// What every platform's side of the wake-up shares.
#include <QMetaObject>

#include "ui/common/worker_wake_up.h"

namespace varneth {

void WorkerWakeUp::QueueWoken() {
    QMetaObject::invokeMethod(this, &WorkerWakeUp::woken, Qt::QueuedConnection);
}

}  // namespace varneth
