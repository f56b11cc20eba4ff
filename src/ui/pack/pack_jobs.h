#pragma once
// Runs the pack window's slow work (listing a pack, reading an entry for the preview, extracting)
// on worker threads of its own. A worker never touches Qt: it leaves its delivery in a mailbox
// behind a mutex and wakes the GUI thread once through an eventfd, and the GUI thread runs the
// delivery. The destructor joins every worker and drops undelivered results, so a delivery never
// runs after its owner has gone; owners set their cancel flags before that.
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include <QObject>

namespace varneth {

class WorkerWakeUp;

class PackJobs : public QObject {
    Q_OBJECT
  public:
    using Delivery = std::function<void()>;  // runs on the GUI thread

    explicit PackJobs(QObject* parent = nullptr);
    ~PackJobs() override;  // joins every worker
    PackJobs(const PackJobs&) = delete;
    PackJobs& operator=(const PackJobs&) = delete;

    // Runs `work` on a new worker; what it returns is delivered on the GUI thread.
    void Start(std::function<Delivery()> work);
    // From a worker, for news before its end (progress). Safe from any thread.
    void Post(Delivery delivery);

  private:
    void DeliverAll();
    void JoinFinished();

    struct Worker {
        std::thread thread;
        bool finished = false;  // guarded by mutex_
    };
    std::mutex mutex_;
    std::vector<Delivery> mailbox_;
    std::list<Worker> workers_;  // a list: a worker keeps its address while others come and go
    WorkerWakeUp* wakeUp_;
};

}  // namespace varneth
