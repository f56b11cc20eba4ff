// The whole program from start to end against the demo site: the first rows without any user
// action, the end when the window closes (also while a load hangs) and the clean-up.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "ui/browser/listing_fixture.h"

using namespace varneth;
using namespace varneth::testing;

// Every test function gets a new demo site from init, which cleanup destroys, so the routes and
// faults one test sets never reach the next.
class StartProgramTest : public QObject {
    Q_OBJECT

  private:
    // Setup and the test slots dereference this pointer, so they need init to have run first.
    std::unique_ptr<demo::DemoSite> site_;

    // Both addresses passed to ForHost are the demo site's host:port; only the desktop's address
    // is stored, so the recorder must outlive every use of the returned setup.
    ProgramSetup Setup(RecordingDesktop& desktop) const {
        ProgramSetup setup;
        const Text host(site_->hostPort());
        setup.addresses = SiteAddresses::ForHost(host, host);
        setup.desktop = &desktop;
        return setup;
    }

  private slots:
    void init() {
        site_ = std::make_unique<demo::DemoSite>();
        TrustSite(*site_);
    }
    void cleanup() { site_.reset(); }

    // PrepareSharedState must create both matchers and leave every URL, page and row at zero or
    // empty; CleanUpAtExit must release the matchers and empty the URLs.
    void sharedStateBeforeTheWindowAndAfterTheCleanUp() {
        RecordingDesktop desktop;
        SharedState state;
        PrepareSharedState(state, Setup(desktop), desktop);
        QVERIFY(state.ListMatcher);
        QVERIFY(state.LinkMatcher);
        QCOMPARE(state.ListMatcher->MatchCount(), 0);
        QCOMPARE(state.ListBaseUrl, Text());
        QCOMPARE(state.CurrentPage, 0);
        QCOMPARE(state.SelectedRow, 0);
        QCOMPARE(state.DownloadPageUrl, Text());
        QCOMPARE(state.desktop, static_cast<Desktop*>(&desktop));

        // Non-empty URLs are set so that the clean-up's emptying of them can be seen.
        state.ListBaseUrl = "https://x/newsubs?p=";
        state.DownloadPageUrl = "https://x/download/1.html";
        CleanUpAtExit(state);
        QVERIFY(!state.ListMatcher);
        QVERIFY(!state.LinkMatcher);
        QCOMPARE(state.ListBaseUrl, Text());
        QCOMPARE(state.DownloadPageUrl, Text());
        CleanUpAtExit(state);  // a second run finds nothing left to release
    }

    void theFirstRowsArriveWithoutUserActionAndClosingEndsTheProgram() {
        RecordingDesktop desktop;
        ProgramSetup setup = Setup(desktop);
        int rowsSeen = 0;
        QString label;
        setup.onShown = [&](MainWindow& window) {
            auto* list = window.findChild<QTreeWidget*>(QString::fromUtf8("超级列表框1"));
            auto* timer = new QTimer(&window);
            // rowsSeen and label are captured by reference and read only after StartProgram has
            // returned; the first tick that finds rows records them and closes the window.
            QObject::connect(timer, &QTimer::timeout, &window, [&window, list, &rowsSeen, &label] {
                if (list->topLevelItemCount() == 0)
                    return;
                rowsSeen = list->topLevelItemCount();
                label = window.findChild<QLabel*>(QString::fromUtf8("标签1"))->text();
                window.close();
            });
            timer->start(10);
        };
        QCOMPARE(StartProgram(setup), 0);
        QCOMPARE(rowsSeen,
                 static_cast<int>(site_->catalogue().Page(demo::Category::All, 1).size()));
        QCOMPARE(label, PageLabel(1));
    }

    // The fault is stored as an int per row and cast back to Fault in the test.
    void closingDuringAStalledLoadEndsAtOnce_data() {
        QTest::addColumn<int>("fault");
        QTest::newRow("head, then nothing") << static_cast<int>(Fault::Stall);
        QTest::newRow("a byte every 0.9 s") << static_cast<int>(Fault::Trickle);
    }
    void closingDuringAStalledLoadEndsAtOnce() {
        QFETCH(int, fault);
        // The headers promise 100000 bytes while the body given is empty, so the first page's load
        // cannot finish on its own.
        site_->server().RouteFault("/newsubs?p=1", static_cast<Fault>(fault),
                                   MakeResponse(200, "OK", {{"Content-Length", "100000"}}, ""));
        RecordingDesktop desktop;
        ProgramSetup setup = Setup(desktop);
        QElapsedTimer sinceClose;
        // Closed once the first page's request has reached the server.
        setup.onShown = [&](MainWindow& window) {
            auto* poll = new QTimer(&window);
            QObject::connect(poll, &QTimer::timeout, &window, [this, poll, &window, &sinceClose] {
                if (site_->server().RequestCount("/newsubs?p=1") == 0)
                    return;
                // Stopping the poll before closing makes the close happen only once.
                poll->stop();
                // Starting the timer just before the close means the elapsed time covers only the
                // shutdown.
                sinceClose.start();
                window.close();
            });
            poll->start(10);
        };
        QCOMPARE(StartProgram(setup), 0);
        // A valid timer shows the close really ran; without it, elapsed would mean nothing.
        QVERIFY(sinceClose.isValid());
        // The cancel wakes the load's transfer at once; what is left is the window's end.
        QVERIFY2(sinceClose.elapsed() < 300, qPrintable(QString::number(sinceClose.elapsed())));
    }
};

QTEST_MAIN(StartProgramTest)
#include "test_start_program.moc"
