#include "ui/common/blocking_fetch.h"

#include <QApplication>
#include <QEventLoop>
#include <QWidget>
#include <QWindow>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/transfer_control.h"
#include "ui/common/held_timers.h"
#include "ui/common/worker_wake_up.h"

namespace varneth {

namespace {

// The worker's one result; the window thread takes it after the wake-up, under the lock.
struct Mailbox {
    std::mutex mutex;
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
    // X11's loop keeps timers back itself (X11ExcludeTimers); Windows' runs them: there they
    // are held here and fire once after the wait.
    HeldTimers timers_;
};

}  // namespace

std::optional<Text> FetchWithoutFreezing(std::function<Text()> fetch) {
    Mailbox mailbox;
    WorkerWakeUp wakeUp;
    QEventLoop loop;
    QObject::connect(&wakeUp, &WorkerWakeUp::woken, &loop, &QEventLoop::quit);

    // This wait's own cancel: giving up ends the worker's transfers and no one else's (a
    // download on its own thread goes on). It stays raised, so a transfer the worker starts only
    // after the cancel ends at once too; one Cancel is enough.
    platform::TransferCancel cancel;
    // Everything the worker uses outlives it: it is joined below on every path.
    std::thread worker([&mailbox, &wakeUp, &cancel, fetch = std::move(fetch)] {
        const platform::CancelScope scope(cancel);
        Text text = fetch();
        {
            std::lock_guard lock(mailbox.mutex);
            mailbox.result = std::move(text);
        }
        wakeUp.Wake();
    });

    bool gaveUp = false;
    {
        WaitGuard guard(loop);
        // Ends with the wake-up, with a window's close, or at once when the program is quitting
        // (QCoreApplication::exit ends every running loop). Timers wait, like input; window-system
        // events, posted events and socket notifiers pass (see the header).
        loop.exec(QEventLoop::X11ExcludeTimers);
        gaveUp = guard.closeRequested();
    }
    {
        std::lock_guard lock(mailbox.mutex);
        gaveUp = gaveUp || !mailbox.result;
    }
    if (gaveUp)
        cancel.Cancel();
    worker.join();
    if (gaveUp)
        return std::nullopt;
    return std::move(mailbox.result);
}

}  // namespace varneth
