#include "ui/pack/pack_jobs.h"

#include "ui/common/worker_wake_up.h"

namespace varneth {

PackJobs::PackJobs(QObject* parent) : QObject(parent), wakeUp_(new WorkerWakeUp(this)) {
    connect(wakeUp_, &WorkerWakeUp::woken, this, &PackJobs::DeliverAll);
}

PackJobs::~PackJobs() {
    std::list<Worker> workers;
    {
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    // Every child first, so that no join waits for one to end on its own.
    for (Worker& worker : workers) {
        if (worker.cancel)
            worker.cancel->Cancel();
    }
    for (Worker& worker : workers)
        worker.thread.join();
    std::lock_guard lock(mutex_);
    mailbox_.clear();  // deliveries for an owner that is going away
}

void PackJobs::Start(std::function<Delivery()> work) {
    Launch(std::move(work), nullptr);
}

std::shared_ptr<platform::ChildCancel> PackJobs::StartWithChildren(ChildWork work) {
    auto cancel = std::make_shared<platform::ChildCancel>();
    Launch([cancel, work = std::move(work)] { return work(*cancel); }, cancel);
    return cancel;
}

void PackJobs::Launch(std::function<Delivery()> work,
                      std::shared_ptr<platform::ChildCancel> cancel) {
    JoinFinished();
    std::lock_guard lock(mutex_);
    Worker& worker = workers_.emplace_back();
    worker.cancel = std::move(cancel);
    worker.thread = std::thread([this, &worker, work = std::move(work)] {
        Delivery delivery = work();
        {
            std::lock_guard lock(mutex_);
            mailbox_.push_back(std::move(delivery));
            worker.finished = true;
        }
        wakeUp_->Wake();
    });
}

void PackJobs::Post(Delivery delivery) {
    {
        std::lock_guard lock(mutex_);
        mailbox_.push_back(std::move(delivery));
    }
    wakeUp_->Wake();
}

void PackJobs::DeliverAll() {
    std::vector<Delivery> arrived;
    {
        std::lock_guard lock(mutex_);
        arrived.swap(mailbox_);
    }
    for (Delivery& delivery : arrived) {
        if (delivery)
            delivery();  // may open a message box, whose event loop delivers the next ones
    }
    JoinFinished();
}

void PackJobs::JoinFinished() {
    std::list<Worker> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            auto next = std::next(it);
            if (it->finished)
                finished.splice(finished.end(), workers_, it);
            it = next;
        }
    }
    for (Worker& worker : finished)
        worker.thread.join();  // already past its last use of mutex_, or about to be
}

}  // namespace varneth
