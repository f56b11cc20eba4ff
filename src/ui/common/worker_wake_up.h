#pragma once
// Wakes the GUI thread from a worker (a listing load, a fetch the window waits for). The worker
// only signals a kernel object that the GUI thread's event loop watches (an eventfd on Linux, an
// event on Windows), so a worker never calls into Qt at all: Qt's own locks are invisible to
// ThreadSanitizer, ours (the mailbox the result waits in) are not. Elsewhere a queued call.
// Each platform's side lives in a worker_wake_up_*.cpp of its own, chosen by CMake.
#include <QObject>
#include <memory>

namespace varneth {

class WorkerWakeUp : public QObject {
    Q_OBJECT
  public:
    explicit WorkerWakeUp(QObject* parent = nullptr);
    ~WorkerWakeUp() override;
    WorkerWakeUp(const WorkerWakeUp&) = delete;
    WorkerWakeUp& operator=(const WorkerWakeUp&) = delete;

    // Safe from any thread. Several wake-ups before the GUI thread runs may arrive as one.
    void Wake();

  signals:
    void woken();  // on the GUI thread

  private:
    void QueueWoken();  // the fallback of every side: a queued call
    struct Signal;      // the platform's kernel object and its notifier
    std::unique_ptr<Signal> signal_;
};

}  // namespace varneth
