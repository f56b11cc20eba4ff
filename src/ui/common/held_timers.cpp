/*
 * Holds every timer event of the thread while it lives, once per receiver and id, and replays each
 * one when it is destroyed.
 */
#include "ui/common/held_timers.h"

#include <QCoreApplication>
#include <QTimerEvent>

namespace varneth {

HeldTimers::HeldTimers() {
    QCoreApplication::instance()->installEventFilter(this);
}

HeldTimers::~HeldTimers() {
    QCoreApplication::instance()->removeEventFilter(this);
    // Posted rather than sent, so each timer fires from the event loop after the filter is gone;
    // receivers deleted meanwhile are skipped.
    for (auto& [receiver, id] : held_) {
        if (receiver)
            QCoreApplication::postEvent(receiver, new QTimerEvent(id));
    }
}

bool HeldTimers::eventFilter(QObject* receiver, QEvent* event) {
    if (event->type() != QEvent::Timer)
        return false;
    const int id = static_cast<QTimerEvent*>(event)->timerId();
    for (const auto& [held, heldId] : held_) {
        if (held == receiver && heldId == id)
            return true;  // a repeating timer that fell due again: still once
    }
    held_.emplace_back(receiver, id);
    return true;
}

}  // namespace varneth
