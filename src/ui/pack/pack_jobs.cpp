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
    for (Worker& worker : workers)
        worker.thread.join();
    std::lock_guard lock(mutex_);
    mailbox_.clear();  // deliveries for an owner that is going away
}

void PackJobs::Start(std::function<Delivery()> work) {
    JoinFinished();
    std::lock_guard lock(mutex_);
    Worker& worker = workers_.emplace_back();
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
