#pragma once
// Runs the pack window's slow work (listing a pack, reading an entry for the preview, extracting)
// on worker threads of its own. A worker never touches Qt: it leaves its delivery in a mailbox
// behind a mutex and wakes the GUI thread once through an eventfd, and the GUI thread runs the
// delivery. Each job may have a child process's cancel of its own (the pack's reading runs in a
// capped child): the destructor cancels every one of them first, so the join that follows ends as
// soon as the children are killed, whatever the pack makes them do. It then drops undelivered
// results, so a delivery never runs after its owner has gone.
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QObject>

#include "platform/child_process.h"

namespace varneth {

class WorkerWakeUp;

class PackJobs : public QObject {
    Q_OBJECT
  public:
    using Delivery = std::function<void()>;  // runs on the GUI thread

    explicit PackJobs(QObject* parent = nullptr);
    ~PackJobs() override;  // cancels every job's children, then joins every worker
    PackJobs(const PackJobs&) = delete;
    PackJobs& operator=(const PackJobs&) = delete;

    // Runs `work` on a new worker; what it returns is delivered on the GUI thread.
    void Start(std::function<Delivery()> work);
    // The same for work that runs children: `work` gets the job's cancel, which ends them at
    // once. The caller may keep the cancel (to stop the job); the destructor raises it.
    using ChildWork = std::function<Delivery(const platform::ChildCancel& cancel)>;
    std::shared_ptr<platform::ChildCancel> StartWithChildren(ChildWork work);
    // From a worker, for news before its end (progress). Safe from any thread.
    void Post(Delivery delivery);

  private:
    void Launch(std::function<Delivery()> work, std::shared_ptr<platform::ChildCancel> cancel);
    void DeliverAll();
    void JoinFinished();

    struct Worker {
        std::thread thread;
        bool finished = false;                          // guarded by mutex_
        std::shared_ptr<platform::ChildCancel> cancel;  // null for a job without children
    };
    std::mutex mutex_;
    std::vector<Delivery> mailbox_;
    std::list<Worker> workers_;  // a list: a worker keeps its address while others come and go
    WorkerWakeUp* wakeUp_;
};

}  // namespace varneth
