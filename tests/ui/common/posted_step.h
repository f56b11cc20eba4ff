#pragma once
// Runs test code inside a wait of the window thread. A wait holds timers back, but it delivers
// posted events, so a step posted before the waiting call runs in the wait's own event loop; a
// step posted from a step runs after the repaint that the first one asked for (both have low
// priority, and posted events of one priority keep their order).
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

namespace varneth::testing {

class PostedStep : public QObject {
  public:
    PostedStep(std::function<void()> step, QObject* owner)
        : QObject(owner), step_(std::move(step)) {}

    bool event(QEvent* event) override {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        step_();
        return true;
    }

  private:
    std::function<void()> step_;
};

// `owner` (a window of the test) keeps the step until it goes itself.
inline void PostStep(QObject* owner, std::function<void()> step) {
    QCoreApplication::postEvent(new PostedStep(std::move(step), owner), new QEvent(QEvent::User),
                                Qt::LowEventPriority);
}

// Runs `step` in the wait once `ready` holds, looking again every few milliseconds.
inline void PostStepWhen(QObject* owner, std::function<bool()> ready, std::function<void()> step) {
    PostStep(owner, [owner, ready, step] {
        if (ready()) {
            step();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        PostStepWhen(owner, ready, step);
    });
}

}  // namespace varneth::testing
