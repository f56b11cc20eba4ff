// Waiting for a fetch without freezing: the window goes on painting under a busy cursor, input
// given meanwhile has no effect and timers wait, the result is the fetch's own, and closing the
// window ends the wait at once.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <utility>

#include "platform/transport_settings.h"
#include "support/loopback_server.h"
#include "text/codepage.h"
#include "ui/common/blocking_fetch.h"
#include "ui/common/paint_counter.h"
#include "ui/common/posted_step.h"
#include "web/fetch_text.h"
#if VARNETH_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

using varneth::FetchText;
using varneth::FetchWithoutFreezing;
using varneth::Text;
using varneth::testing::Fault;
using varneth::testing::LoopbackServer;
using varneth::testing::MakeResponse;
using varneth::testing::PaintCounter;
using varneth::testing::PostStep;
using varneth::testing::PostStepWhen;
using varneth::testing::RecordedRequest;

namespace {

struct Window {
    QWidget window;
    QLabel* label = new QLabel(QStringLiteral("waiting"), &window);
    QPushButton* button = new QPushButton(QStringLiteral("press"), &window);
    PaintCounter labelPaints{label};

    Window() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(label);
        layout->addWidget(button);
        window.resize(240, 120);
        window.show();
    }
    // What the window system holds of the window: only what the event loop painted and flushed.
    QImage OnScreen() const { return window.screen()->grabWindow(window.winId()).toImage(); }
};

enum class CloseBy { Platform, Program, X11WindowManager };

#if VARNETH_HAVE_XCB
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// Sends the window the close request a window manager sends: WM_PROTOCOLS, WM_DELETE_WINDOW.
// Qt counts it as user input, so a wait that merely excluded input would not see it.
bool SendWindowManagerClose(const QWindow* window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return false;
    xcb_connection_t* connection = x11->connection();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window->winId());
    message.type = Atom(connection, "WM_PROTOCOLS");
    message.data.data32[0] = Atom(connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
}
#endif

}  // namespace

class BlockingFetchTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LoopbackServer> server_;

    Text Address(const std::string& target) const { return Text(server_->HttpsUrl(target)); }

  private slots:
    void initTestCase() {
        server_ = std::make_unique<LoopbackServer>();
        varneth::platform::TransportSettings settings;
        settings.extraCaPem = server_->caPem();
        settings.connectTimeoutMs = 5000;
        varneth::platform::SetTransportSettings(settings);
    }
    void cleanupTestCase() {
        server_.reset();
        varneth::platform::SetTransportSettings({});
    }

    void windowPaintsAndTakesNoInputWhileThePageIsOnItsWay() {
        // The server holds the page until the test has looked at the window inside the wait.
        std::promise<void> release;
        server_->Route("/slow", [held = release.get_future().share()](const RecordedRequest&) {
            held.wait_for(std::chrono::seconds(30));
            return MakeResponse(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}},
                                "<p>页面到了</p>");
        });
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QSignalSpy pressed(w.button, &QPushButton::clicked);

        bool returned = false;
        QImage before;
        QImage during;
        int paintsDuring = -1;
        int cursorDuring = -1;
        bool sawWait = false;
        // A timer due during the wait fires after it, as it did while the thread was blocked.
        bool timerFiredDuringTheWait = false;
        bool timerFired = false;
        QElapsedTimer sinceTimerSet;
        sinceTimerSet.start();
        QTimer::singleShot(50, [&] {
            timerFired = true;
            timerFiredDuringTheWait = !returned;
        });
        // Inside the wait: the label changes, and once the window has had its chance to repaint,
        // what is on screen is taken and the user presses the button. The page is let go once
        // the timer has long been due.
        PostStep(&w.window, [&] {
            before = w.OnScreen();
            w.label->setText(QStringLiteral("still painting"));
            w.labelPaints.paints = 0;
            PostStep(&w.window, [&] {
                sawWait = !returned;
                paintsDuring = w.labelPaints.paints;
                during = w.OnScreen();
                const QCursor* cursor = QApplication::overrideCursor();
                cursorDuring = cursor ? cursor->shape() : -1;
                // With the mouse and with the keyboard: nothing happens.
                QTest::mouseClick(w.button, Qt::LeftButton);
                QTest::keyClick(w.button, Qt::Key_Space);
                PostStepWhen(
                    &w.window, [&] { return sinceTimerSet.elapsed() >= 200; },
                    [&] { release.set_value(); });
            });
        });

        const std::optional<Text> page =
            FetchWithoutFreezing([address = Address("/slow")] { return FetchText(address); });
        returned = true;

        QVERIFY(sawWait);
        QVERIFY(page.has_value());
        QCOMPARE(*page, varneth::Local("<p>页面到了</p>"));
        QVERIFY2(paintsDuring > 0, "the label was not repainted during the wait");
        QVERIFY(!before.isNull());
        QVERIFY2(before != during, "the window on screen did not change during the wait");
        QCOMPARE(cursorDuring, static_cast<int>(Qt::WaitCursor));
        QCOMPARE(pressed.count(), 0);
        QTRY_VERIFY(timerFired);
        QVERIFY(!timerFiredDuringTheWait);

        // After the wait the cursor is the window's own again and input works.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QTest::mouseClick(w.button, Qt::LeftButton);
        QCOMPARE(pressed.count(), 1);
    }

    void aFailedFetchIsAResultNotAGiveUp() {
        server_->RouteFault("/garbage", Fault::Garbage);
        const std::optional<Text> page =
            FetchWithoutFreezing([address = Address("/garbage")] { return FetchText(address); });
        QVERIFY(page.has_value());
        QVERIFY(page->empty());
    }

    void closingTheWindowEndsTheWait_data() {
        QTest::addColumn<int>("closeBy");
        QTest::newRow("the platform's close request") << static_cast<int>(CloseBy::Platform);
        QTest::newRow("the program's close") << static_cast<int>(CloseBy::Program);
        QTest::newRow("an X11 window manager's WM_DELETE_WINDOW")
            << static_cast<int>(CloseBy::X11WindowManager);
    }
    void closingTheWindowEndsTheWait() {
        QFETCH(int, closeBy);
        if (static_cast<CloseBy>(closeBy) == CloseBy::X11WindowManager) {
#if VARNETH_HAVE_XCB
            if (QGuiApplication::platformName() != QLatin1String("xcb"))
                QSKIP("needs an X server (the test_blocking_fetch_x11 run)");
#else
            QSKIP("built without xcb");
#endif
        }
        server_->RouteFault("/stalled", Fault::Stall,
                            MakeResponse(200, "OK", {{"Content-Length", "100000"}}, ""));
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QElapsedTimer sinceClose;
        server_->ClearRequests();
        // Closed once the request has gone out and the server has been silent for a while.
        QElapsedTimer silent;
        const auto stalled = [this, &silent] {
            if (!silent.isValid() && !server_->Requests().empty())
                silent.start();
            return silent.isValid() && silent.elapsed() >= 300;
        };
        PostStepWhen(&w.window, stalled, [&] {
            sinceClose.start();
            switch (static_cast<CloseBy>(closeBy)) {
                case CloseBy::Platform:
                    w.window.windowHandle()->close();  // as the platform delivers a request
                    break;
                case CloseBy::Program:
                    w.window.close();
                    break;
                case CloseBy::X11WindowManager:
#if VARNETH_HAVE_XCB
                    SendWindowManagerClose(w.window.windowHandle());
#endif
                    break;
            }
        });
        const std::optional<Text> page =
            FetchWithoutFreezing([address = Address("/stalled")] { return FetchText(address); });
        const qint64 ms = sinceClose.elapsed();
        QVERIFY(sinceClose.isValid());
        QVERIFY(!page.has_value());
        QVERIFY2(ms < 2000, qPrintable(QString("%1 ms").arg(ms)));
        qInfo("the wait ended %lld ms after the close", static_cast<long long>(ms));
        QVERIFY(!w.window.isVisible());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void closingEndsThisWaitsTransferAndNoOther() {
        // Another fetch of the program, on a thread of its own, whose page the server holds
        // until the wait below has been given up.
        std::promise<void> release;
        server_->Route("/elsewhere", [held = release.get_future().share()](const RecordedRequest&) {
            held.wait_for(std::chrono::seconds(30));
            return MakeResponse(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}},
                                "<p>另一页</p>");
        });
        server_->RouteFault("/stalled-too", Fault::Stall,
                            MakeResponse(200, "OK", {{"Content-Length", "100000"}}, ""));
        server_->ClearRequests();
        Text elsewhere;
        std::thread other(
            [&elsewhere, address = Address("/elsewhere")] { elsewhere = FetchText(address); });
        // Lets the page go and waits for the other fetch, also when a check below fails.
        bool released = false;
        const auto letGo = [&] {
            if (!std::exchange(released, true))
                release.set_value();
            if (other.joinable())
                other.join();
        };
        const struct Finally {
            std::function<void()> run;
            ~Finally() { run(); }
        } finally{letGo};
        QVERIFY(server_->WaitForRequests(1, "/elsewhere"));

        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        PostStepWhen(
            &w.window, [this] { return server_->RequestCount("/stalled-too") > 0; },
            [&w] { w.window.close(); });
        const std::optional<Text> page = FetchWithoutFreezing(
            [address = Address("/stalled-too")] { return FetchText(address); });
        QVERIFY(!page.has_value());

        // The other transfer was left running: once the server answers, its page arrives whole.
        letGo();
        QCOMPARE(elsewhere, varneth::Local("<p>另一页</p>"));
    }
};

QTEST_MAIN(BlockingFetchTest)
#include "test_blocking_fetch.moc"
