// The three actions that wait for a page on the window thread (the film-source item, the Douban
// item and the download window's load), against the demo site: the window paints during a slow
// page and the result is the same, and closing the main window during a stalled page ends the
// program within 2 seconds without acting on anything.
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <future>
#include <thread>

#include "ui/browser/listing_fixture.h"
#include "ui/common/paint_counter.h"
#include "ui/common/posted_step.h"
#include "ui/download/download_test_support.h"
#include "ui/download/download_window.h"
#include "ui/download/hyperlink_label.h"

using namespace varneth;
using namespace varneth::testing;

namespace {

enum class Action { SourceSearch, DoubanPage, DownloadWindow };

QTreeWidget* ListOf(QWidget& window) {
    return window.findChild<QTreeWidget*>(QString::fromUtf8("超级列表框1"));
}

// Chooses the action as the user does: a menu item, or the activation of the selected row.
void Run(Action action, QWidget& window) {
    QTreeWidget* list = ListOf(window);
    if (action == Action::DownloadWindow) {
        emit list->itemActivated(list->selectedItems().value(0), 1);
        return;
    }
    auto* menu = window.findChild<QMenu*>(QString::fromUtf8("打开链接"));
    menu->actions().at(action == Action::SourceSearch ? 1 : 2)->trigger();
}

void SelectRowOf(QWidget& window, int id) {
    QTreeWidget* list = ListOf(window);
    const QString path = QString("/detail/%1.html").arg(id);
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (list->topLevelItem(row)->text(0) == path)
            list->topLevelItem(row)->setSelected(true);
    }
}

}  // namespace

class WaitingForPagesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<demo::DemoSite> site_;

    // A subtitle of the first page with a Douban link and download links.
    const demo::Subtitle& Subject() const {
        for (const demo::Subtitle* s : site_->catalogue().Page(demo::Category::All, 1)) {
            if (s->doubanId != 0 && s->linkCount > 0)
                return *s;
        }
        return *site_->catalogue().Page(demo::Category::All, 1).front();
    }
    std::string DetailPath() const { return "/detail/" + std::to_string(Subject().id) + ".html"; }

  private slots:
    void init() {
        site_ = std::make_unique<demo::DemoSite>();
        TrustSite(*site_);
    }
    void cleanup() { site_.reset(); }

    void theWindowPaintsWhileThePageIsOnItsWay_data() {
        QTest::addColumn<int>("actionNumber");
        QTest::newRow("film-source item") << static_cast<int>(Action::SourceSearch);
        QTest::newRow("Douban item") << static_cast<int>(Action::DoubanPage);
        QTest::newRow("download window") << static_cast<int>(Action::DownloadWindow);
    }
    void theWindowPaintsWhileThePageIsOnItsWay() {
        QFETCH(int, actionNumber);
        const auto action = static_cast<Action>(actionNumber);
        const std::string detail = DetailPath();
        const std::string answer = site_->Answer(detail);
        // The server holds the page until the test has looked at the window inside the wait.
        std::promise<void> release;
        site_->server().Route(
            detail, [answer, held = release.get_future().share()](const RecordedRequest&) {
                held.wait_for(std::chrono::seconds(30));
                return answer;
            });
        WindowOnSite w(*site_);
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        w.window->OnMainWindowCreated();
        QVERIFY(w.WaitForLoads());
        SelectRowOf(*w.window, Subject().id);

        PaintCounter labelPaints(w.label());
        const auto onScreen = [&w] {
            return w.window->screen()->grabWindow(w.window->winId()).toImage();
        };
        bool returned = false;
        bool sawWait = false;
        QImage before;
        QImage during;
        int paintsDuring = 0;
        int cursorDuring = -1;
        // Inside the wait: the page label changes; once the window has had its chance to
        // repaint, what is on screen is taken.
        PostStep(w.window.get(), [&] {
            before = onScreen();
            w.label()->setText(QStringLiteral("第  99  页"));
            labelPaints.paints = 0;
            PostStep(w.window.get(), [&] {
                sawWait = !returned;
                paintsDuring = labelPaints.paints;
                during = onScreen();
                const QCursor* cursor = QApplication::overrideCursor();
                cursorDuring = cursor ? cursor->shape() : -1;
                release.set_value();
            });
        });
        Text firstTarget;
        WhenModalAppears<DownloadWindow>([&firstTarget](DownloadWindow* window) {
            firstTarget = window->link(1)->target();
            window->close();
        });

        Run(action, *w.window);
        returned = true;

        QVERIFY(sawWait);
        QVERIFY2(paintsDuring > 0, "the page label was not repainted during the wait");
        QVERIFY2(before != during, "the window on screen did not change during the wait");
        QCOMPARE(cursorDuring, static_cast<int>(Qt::WaitCursor));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // The result is what it always was.
        const Text site = Text(site_->hostPort());
        QVERIFY(w.desktop.messages.empty());
        switch (action) {
            case Action::SourceSearch:
                QCOMPARE(w.desktop.opened.size(), std::size_t{1});
                QCOMPARE(
                    w.desktop.opened[0].str().rfind(w.state.addresses.sourceSearchBase.str(), 0),
                    std::size_t{0});
                break;
            case Action::DoubanPage:
                QCOMPARE(w.desktop.opened,
                         std::vector<Text>{w.state.addresses.doubanMovieBase + "/subject/" +
                                           Text(std::to_string(Subject().doubanId)) + "/"});
                break;
            case Action::DownloadWindow:
                QCOMPARE(w.state.DownloadPageUrl, Text("https://") + site + "/download/" +
                                                      Text(std::to_string(Subject().id)) + ".html");
                QVERIFY(!firstTarget.empty());
                break;
        }
    }

    void closingTheWindowDuringAStalledPageEndsTheProgram_data() {
        theWindowPaintsWhileThePageIsOnItsWay_data();
    }
    void closingTheWindowDuringAStalledPageEndsTheProgram() {
        QFETCH(int, actionNumber);
        const auto action = static_cast<Action>(actionNumber);
        site_->server().RouteFault(DetailPath(), Fault::Stall,
                                   MakeResponse(200, "OK", {{"Content-Length", "100000"}}, ""));
        RecordingDesktop desktop;
        ProgramSetup setup;
        const Text host(site_->hostPort());
        setup.addresses = SiteAddresses::ForHost(host, host);
        setup.desktop = &desktop;
        QElapsedTimer sinceClose;
        bool downloadWindowShown = false;
        WhenModalAppears<DownloadWindow>([&downloadWindowShown](DownloadWindow* window) {
            downloadWindowShown = true;
            window->close();
        });
        setup.onShown = [&](MainWindow& window) {
            auto* poll = new QTimer(&window);
            QObject::connect(poll, &QTimer::timeout, &window, [&, poll] {
                if (ListOf(window)->topLevelItemCount() == 0)
                    return;
                poll->stop();
                SelectRowOf(window, Subject().id);
                // Closed once the page has been asked for and the site has been silent for a
                // while.
                const auto stalled = [this, silent = std::make_shared<QElapsedTimer>()] {
                    for (const RecordedRequest& request : site_->server().Requests()) {
                        if (!silent->isValid() && request.target == DetailPath())
                            silent->start();
                    }
                    return silent->isValid() && silent->elapsed() >= 300;
                };
                PostStepWhen(&window, stalled, [&window, &sinceClose] {
                    sinceClose.start();
                    window.windowHandle()->close();  // as the window manager asks
                });
                Run(action, window);  // waits for the stalled page
            });
            poll->start(10);
        };
        QCOMPARE(StartProgram(setup), 0);
        const qint64 ms = sinceClose.elapsed();
        QVERIFY(sinceClose.isValid());
        QVERIFY2(ms < 2000, qPrintable(QString("%1 ms").arg(ms)));
        qInfo("the program ended %lld ms after the close", static_cast<long long>(ms));
        QVERIFY(desktop.opened.empty());
        QVERIFY(desktop.messages.empty());
        QVERIFY(!downloadWindowShown);
    }
};

QTEST_MAIN(WaitingForPagesTest)
#include "test_waiting_for_pages.moc"
