#pragma once
// Small helpers shared by the download tests: a loopback site trusted by the transport, and a
// wait for the modal window a real dialog opens.

#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "platform/transport_settings.h"
#include "support/closed_port.h"
#include "support/loopback_server.h"

namespace varneth::testing {

// A loopback server whose CA the transport trusts while the object lives.
class TrustedServer {
  public:
    TrustedServer() {
        platform::TransportSettings settings;
        settings.extraCaPem = server.caPem();
        settings.connectTimeoutMs = 5000;
        settings.lowSpeedTimeSeconds = 10;
        platform::SetTransportSettings(settings);
    }
    ~TrustedServer() { platform::SetTransportSettings({}); }
    TrustedServer(const TrustedServer&) = delete;
    TrustedServer& operator=(const TrustedServer&) = delete;

    std::string Address(const std::string& target, bool https = true) const {
        return (https ? "https://" : "http://") + server.hostPort() + target;
    }

    LoopbackServer server;
};

// Runs `then` once `condition` holds, polling every 10 ms. After `timeoutMs` it runs `then`
// anyway, so that the checks that follow fail instead of the test waiting for ever.
inline void WhenTrue(QObject* context, std::function<bool()> condition, std::function<void()> then,
                     int timeoutMs = 5000) {
    auto* timer = new QTimer(context);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, context, [=] {
        *waited += 10;
        if (!condition() && *waited < timeoutMs)
            return;
        timer->stop();
        timer->deleteLater();
        then();
    });
    timer->start(10);
}

// Calls `act` with the first modal widget of type T once its own event loop runs (polling,
// because the dialog is opened by code that does not return until it is closed). Visible is not
// enough: a window is shown, and events are handled, before its exec() starts (on Windows a timer
// held back during the window's page load fires there), and a close given then is undone by
// exec(), which shows the window again and waits for ever. So the helper waits for a loop deeper
// than the one it was started in. `timeoutMs` is real time, however often the timer got to run.
// Past it, a modal dialog of another kind that waits in its loop (a failure's message box where
// a save dialog was expected) is rejected, so that the test fails instead of waiting for ever.
template <typename T>
void WhenModalAppears(std::function<void(T*)> act, int timeoutMs = 10000) {
    auto* timer = new QTimer;
    const int startLevel = QThread::currentThread()->loopLevel();
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, [timer, act, startLevel, deadline] {
        QWidget* modal = QApplication::activeModalWidget();
        const bool inItsLoop = QThread::currentThread()->loopLevel() > startLevel;
        auto* widget = qobject_cast<T*>(modal);
        if (widget && inItsLoop) {
            timer->stop();
            timer->deleteLater();
            act(widget);
        } else if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            if (auto* other = qobject_cast<QDialog*>(modal); other && inItsLoop)
                other->reject();
        }
    });
    timer->start(20);
}

}  // namespace varneth::testing
