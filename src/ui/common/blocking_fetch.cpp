#include "ui/common/blocking_fetch.h"

#include <QApplication>
#include <QEventLoop>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/transport_settings.h"
#include "ui/common/worker_wake_up.h"

namespace varneth {

namespace {

// The worker's one result; the window thread takes it after the wake-up, under the lock.
struct Mailbox {
    std::mutex mutex;
    std::condition_variable filled;
    std::optional<Text> result;
};

// What the user does with the mouse, the keyboard, touch, a pen or drag and drop. Held back
// while the window thread waits; painting, timers and the windows' own events pass.
bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::NativeGesture:
        case QEvent::Gesture:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

bool IsWindowOrDialog(Qt::WindowType type) {
    return type == Qt::Window || type == Qt::Dialog;
}

// A window of the program asked to close: by the window manager (the platform's close reaches
// the QWindow) or by the program (the widget). Pop-ups and tool tips closing do not count.
bool IsWindowClose(QObject* receiver, const QEvent* event) {
    if (event->type() != QEvent::Close)
        return false;
    if (const auto* window = qobject_cast<QWindow*>(receiver))
        return IsWindowOrDialog(window->type());
    if (const auto* widget = qobject_cast<QWidget*>(receiver))
        return widget->isWindow() && IsWindowOrDialog(widget->windowType());
    return false;
}

// Installed on the application for the length of one wait. QEventLoop's own
// ExcludeUserInputEvents would keep the input queued, but it also keeps back the window
// manager's close request (X11 counts WM_DELETE_WINDOW as input), and a user who closes the
// window must not wait for a dead server. So input given during the wait is dropped instead, as
// a modal window drops input to the windows it blocks, and a close ends the wait.
class WaitGuard : public QObject {
  public:
    explicit WaitGuard(QEventLoop& loop) : loop_(loop) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~WaitGuard() override {
        QCoreApplication::instance()->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
    WaitGuard(const WaitGuard&) = delete;
    WaitGuard& operator=(const WaitGuard&) = delete;

    [[nodiscard]] bool closeRequested() const { return closeRequested_; }

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (IsUserInput(event->type()))
            return true;
        if (IsWindowClose(receiver, event)) {
            // The close itself goes on as usual; the program ends once the main window is gone.
            closeRequested_ = true;
            loop_.quit();
        }
        return false;
    }

  private:
    QEventLoop& loop_;
    bool closeRequested_ = false;
};

// Cancels until the worker has seen it: a cancel reaches only the transfers running at that
// moment, and the worker may be just about to start one. The platform cancels every running
// transfer; a window closing during such a wait means the user is leaving the program.
void CancelUntilFilled(Mailbox& mailbox) {
    std::unique_lock lock(mailbox.mutex);
    while (!mailbox.result) {
        lock.unlock();
        platform::CancelAllTransfers();
        lock.lock();
        mailbox.filled.wait_for(lock, std::chrono::milliseconds(20),
                                [&mailbox] { return mailbox.result.has_value(); });
    }
}

}  // namespace

std::optional<Text> FetchWithoutFreezing(std::function<Text()> fetch) {
    Mailbox mailbox;
    WorkerWakeUp wakeUp;
    QEventLoop loop;
    QObject::connect(&wakeUp, &WorkerWakeUp::woken, &loop, &QEventLoop::quit);

    // Everything the worker uses outlives it: it is joined below on every path.
    std::thread worker([&mailbox, &wakeUp, fetch = std::move(fetch)] {
        Text text = fetch();
        {
            std::lock_guard lock(mailbox.mutex);
            mailbox.result = std::move(text);
        }
        mailbox.filled.notify_all();
        wakeUp.Wake();
    });

    bool gaveUp = false;
    {
        WaitGuard guard(loop);
        // Ends with the wake-up, with a window's close, or at once when the program is quitting
        // (QCoreApplication::exit ends every running loop). Timers wait too, like input, so no
        // handler of the program runs in the middle of the waiting one; painting needs none.
        // Window-system events, posted events and socket notifiers pass.
        loop.exec(QEventLoop::X11ExcludeTimers);
        gaveUp = guard.closeRequested();
    }
    {
        std::lock_guard lock(mailbox.mutex);
        gaveUp = gaveUp || !mailbox.result;
    }
    if (gaveUp)
        CancelUntilFilled(mailbox);
    worker.join();
    if (gaveUp)
        return std::nullopt;
    return std::move(mailbox.result);
}

}  // namespace varneth
