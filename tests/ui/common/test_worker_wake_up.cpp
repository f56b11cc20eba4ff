// The wake-up of the GUI thread from workers, on whichever kernel object the platform's side uses:
// a wake-up from another thread arrives on the GUI thread, wake-ups that pile up arrive as one
// without being lost, and an answered wake-up stays answered (no signal left standing that would
// keep the event loop spinning).
#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

#include "ui/common/worker_wake_up.h"

using varneth::WorkerWakeUp;

class WorkerWakeUpTest : public QObject {
    Q_OBJECT
  private slots:
    void wakeUpFromAWorkerArrivesOnTheGuiThread() {
        WorkerWakeUp wakeUp;
        int woken = 0;
        QThread* seenOn = nullptr;
        connect(&wakeUp, &WorkerWakeUp::woken, this, [&] {
            ++woken;
            seenOn = QThread::currentThread();
        });
        std::thread worker([&] { wakeUp.Wake(); });
        worker.join();
        QTRY_COMPARE(woken, 1);
        QCOMPARE(seenOn, QCoreApplication::instance()->thread());
    }

    void piledUpWakeUpsArriveAndStayAnswered() {
        WorkerWakeUp wakeUp;
        int woken = 0;
        connect(&wakeUp, &WorkerWakeUp::woken, this, [&] { ++woken; });
        // Several workers at once, before the GUI thread looks: at least one wake-up arrives.
        std::vector<std::thread> workers;
        for (int i = 0; i < 4; ++i)
            workers.emplace_back([&] {
                for (int k = 0; k < 100; ++k)
                    wakeUp.Wake();
            });
        for (auto& worker : workers)
            worker.join();
        QTRY_VERIFY(woken >= 1);
        // Answered: further turns of the event loop find nothing standing; a signal left standing
        // would wake the loop on every turn. Windows' wait takes the event as soon as the first
        // wake-up sets it, so wake-ups set after that and before the GUI thread answered make one
        // more, which may arrive during these turns: at most two in all.
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        QVERIFY2(woken <= 2, qPrintable(QString::number(woken)));
    }

    void eachRoundIsWokenAgain() {
        // A wake-up given after the last one was answered is never lost in the coalescing.
        WorkerWakeUp wakeUp;
        std::atomic<int> woken = 0;
        connect(&wakeUp, &WorkerWakeUp::woken, this, [&] { ++woken; });
        for (int round = 1; round <= 20; ++round) {
            const int before = woken;
            // Joined before the wait: a wait that fails returns at once, and a thread left
            // joinable would end the whole run in std::terminate instead of one failed check.
            std::thread worker([&] { wakeUp.Wake(); });
            worker.join();
            QTRY_VERIFY(woken > before);
        }
    }
};

QTEST_MAIN(WorkerWakeUpTest)
#include "test_worker_wake_up.moc"
