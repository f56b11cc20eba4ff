// The listing against the demo site: the first load, paging, categories, overlapping loads and
// pages that fail or hold no rows.
#include <QApplication>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "listing_fixture.h"
#include "support/loopback_server.h"
#include "ui/browser/empty_list_hint.h"
#include "ui/browser/listing_controls.h"
#include "ui/browser/listing_view_look.h"

using namespace varneth;
using namespace varneth::testing;
using demo::Category;

// Each test function gets a new demo site from init() and builds its own windows on it through
// WindowOnSite, so server routes, faults and recorded requests never carry over from one test to
// the next.
class ListingTest : public QObject {
    Q_OBJECT

  private:
    // Created by init() before every test function and destroyed by cleanup() after it; the window
    // under test talks only to this site.
    std::unique_ptr<demo::DemoSite> site_;

    // The rows the demo catalogue holds for one category's page: what DifferenceFromRows compares
    // the list with, where an empty string means the list matches.
    std::vector<const demo::Subtitle*> Rows(Category c, int page) const {
        return site_->catalogue().Page(c, page);
    }
    // Counts recorded requests whose target begins with "/newsubs?" (rfind from position 0 matches
    // only a prefix), so listing pages of every category and page number count and other requests
    // do not.
    int ListingRequests() const {
        int n = 0;
        for (const RecordedRequest& r : site_->server().Requests())
            n += r.target.rfind("/newsubs?", 0) == 0 ? 1 : 0;
        return n;
    }

    // Text of the list's EmptyListHint child; the findChild result is used unchecked, so the list
    // must already hold a hint.
    static QString Hint(const WindowOnSite& w) {
        return w.list()->findChild<EmptyListHint*>()->text();
    }
    // Pixels of the hint's grey in the list's viewport as the event loop painted it.
    static int HintPixels(const WindowOnSite& w) {
        const QImage image = w.list()->viewport()->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Only pure greys darker than 140 count: (128,128,128) counts, while white
                // (255,255,255), light grey (200,200,200) and tinted (100,100,120) pixels do not,
                // so row text in colour and the white background are left out.
                count += c.red() < 140 && c.red() == c.green() && c.green() == c.blue() ? 1 : 0;
            }
        }
        return count;
    }
    // Saves the list when VARNETH_GRAB_DIR names a folder, to look at by eye.
    static void SaveList(const WindowOnSite& w, const QString& name) {
        // qgetenv yields an empty array when the variable is unset, and then nothing is written.
        const QByteArray dir = qgetenv("VARNETH_GRAB_DIR");
        if (!dir.isEmpty())
            w.list()->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
    }

  private slots:
    void init() {
        // Each test starts from a site with no routes changed and no requests recorded; TrustSite
        // is applied before any window is built on it.
        site_ = std::make_unique<demo::DemoSite>();
        TrustSite(*site_);
    }
    // Destroying the site after each test ends its server along with any routes the test added.
    void cleanup() { site_.reset(); }

    void firstLoadShowsPageOneOfAllSubtitles() {
        // Page 1 is held back until the state before its arrival has been seen.
        std::promise<void> letPage1Go;
        // The demo site's own answer for page 1 is read first, so the route can return exactly
        // what the site would serve, only later.
        const std::string page1 = site_->Answer("/newsubs?p=1");
        site_->server().Route("/newsubs?p=1", [page1, held = letPage1Go.get_future().share()](
                                                  const RecordedRequest&) {
            // The 20 s bound keeps the server's thread from blocking forever if the test fails
            // before set_value.
            held.wait_for(std::chrono::seconds(20));
            return page1;
        });
        WindowOnSite w(*site_);
        w.window->OnMainWindowCreated();
        // Waiting until the request has reached the server means the checks below see the window
        // while page 1 is still held: no rows, an empty label, previous off and next on.
        QTRY_VERIFY(site_->server().RequestCount("/newsubs?p=1") > 0);
        QCOMPARE(w.categories()->currentText(), QString::fromUtf8("全部字幕"));
        QVERIFY(!w.previous()->isEnabled());
        QVERIFY(w.next()->isEnabled());
        QCOMPARE(w.list()->topLevelItemCount(), 0);
        QCOMPARE(w.label()->text(), QString());

        // Releasing the route lets page 1 arrive; every check after this is of the loaded state.
        letPage1Go.set_value();
        QVERIFY(w.WaitForLoads());
        QCOMPARE(DifferenceFromRows(w, Rows(Category::All, 1)), QString());
        QCOMPARE(w.label()->text(), PageLabel(1));
        QVERIFY(!w.previous()->isEnabled());
        QVERIFY(w.next()->isEnabled());
        QCOMPARE(w.list()->columnCount(), 4);
        const auto requests = site_->server().Requests();
        // Exactly one request, made over TLS, shows the first load fetched page 1 once and nothing
        // else.
        QCOMPARE(requests.size(), std::size_t{1});
        QCOMPARE(requests[0].target, std::string("/newsubs?p=1"));
        QVERIFY(requests[0].tls);
    }

    // The program holds the first fetch until the window's first frame is painted; a window that
    // never paints (started minimised) gets its list all the same.
    void heldFetchesStartAfterTheFirstFrame_data() {
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown") << true;
        QTest::newRow("never painted") << false;
    }
    void heldFetchesStartAfterTheFirstFrame() {
        QFETCH(bool, shown);
        WindowOnSite w(*site_);
        // With fetches held until the window is painted, the load is queued at once but not
        // started, as the pending and running counts show.
        w.window->loader().HoldFetchesUntilPainted(w.window.get());
        w.window->OnMainWindowCreated();
        QCOMPARE(w.window->loader().PendingLoads(), 1);  // asked for at once
        QCOMPARE(w.window->loader().RunningLoads(), 0);  // fetched later
        // The "never painted" row skips show(), so WaitForLoads must succeed without any frame
        // being drawn.
        if (shown)
            w.window->show();
        QVERIFY(w.WaitForLoads());
        QCOMPARE(DifferenceFromRows(w, Rows(Category::All, 1)), QString());
    }

    void pagingToTheLastPageAndBack() {
        WindowOnSite w(*site_);
        w.window->OnMainWindowCreated();
        QVERIFY(w.WaitForLoads());
        // 48 clicks made faster than pages arrive take the state from page 1 to 49; previous is
        // checked at each click, before the page loads.
        for (int page = 2; page <= 49; ++page) {
            w.next()->click();
            QVERIFY(w.previous()->isEnabled());  // set at the click, before the page arrives
        }
        QVERIFY(w.WaitForLoads());
        QCOMPARE(w.state.CurrentPage, 49);
        QCOMPARE(w.label()->text(), PageLabel(49));
        QVERIFY(w.next()->isEnabled());
        QVERIFY(w.previous()->isEnabled());

        // Page 50 is the last: the click to it turns next off at once.
        w.next()->click();
        QVERIFY(!w.next()->isEnabled());
        QVERIFY(w.WaitForLoads());
        QCOMPARE(DifferenceFromRows(w, Rows(Category::All, 50)), QString());
        QCOMPARE(w.label()->text(), PageLabel(50));

        w.previous()->click();
        QVERIFY(w.next()->isEnabled());
        QVERIFY(w.WaitForLoads());
        QCOMPARE(DifferenceFromRows(w, Rows(Category::All, 49)), QString());
        QCOMPARE(w.label()->text(), PageLabel(49));

        // 48 clicks back from 49 reach page 1, which turns previous off.
        for (int page = 48; page >= 1; --page)
            w.previous()->click();
        QVERIFY(!w.previous()->isEnabled());
        QVERIFY(w.WaitForLoads());
        QCOMPARE(w.state.CurrentPage, 1);
        QCOMPARE(DifferenceFromRows(w, Rows(Category::All, 1)), QString());
        // Page 2's first row is numbered 1 again.
        w.next()->click();
        QVERIFY(w.WaitForLoads());
        QCOMPARE(DifferenceFromRows(w, Rows(Category::All, 2)), QString());
    }

    void sameCategoryLoadsNothingAnotherStartsAtPageOne() {
        WindowOnSite w(*site_);
        w.window->OnMainWindowCreated();
        QVERIFY(w.WaitForLoads());
        // Index 1 of the category box is the film category, loaded from page 1.
        w.ChooseCategory(1);  // 电影字幕
        QVERIFY(w.WaitForLoads());
        QCOMPARE(DifferenceFromRows(w, Rows(Category::Films, 1)), QString());
        for (int i = 0; i < 6; ++i)
            w.next()->click();
        QVERIFY(w.WaitForLoads());
        QCOMPARE(DifferenceFromRows(w, Rows(Category::Films, 7)), QString());

        // Choosing the category that is already chosen must queue no load, keep page 7 and send no
        // listing request.
        const int before = ListingRequests();
        w.ChooseCategory(1);
        QCOMPARE(w.window->loader().PendingLoads(), 0);
        QCOMPARE(w.state.CurrentPage, 7);
        QVERIFY(w.WaitForLoads());
        QCOMPARE(ListingRequests(), before);
        QCOMPARE(DifferenceFromRows(w, Rows(Category::Films, 7)), QString());

        // Another category starts at page 1, but previous stays enabled until that load ends.
        w.ChooseCategory(0);  // 全部字幕
        QCOMPARE(w.state.CurrentPage, 1);
        QVERIFY(w.previous()->isEnabled());  // until the load has ended
        QVERIFY(w.WaitForLoads());
        QVERIFY(!w.previous()->isEnabled());
        QCOMPARE(DifferenceFromRows(w, Rows(Category::All, 1)), QString());
        QCOMPARE(w.label()->text(), PageLabel(1));
        // The "all subtitles" category lists from /newsubs?p= on the site base.
        QCOMPARE(w.state.ListBaseUrl, w.state.addresses.siteBase + "/newsubs?p=");
    }

    void categoryChangeEnablesNextPageAgain() {
        WindowOnSite w(*site_);
        w.window->OnMainWindowCreated();
        // 49 clicks without waiting for any load put the state on page 50, so next is off before
        // any page arrives.
        for (int i = 0; i < 49; ++i)
            w.next()->click();
        QVERIFY(!w.next()->isEnabled());
        // Changing category turns next on again at once, before its page 1 has loaded.
        w.ChooseCategory(2);  // 美剧字幕
        QVERIFY(w.next()->isEnabled());
        QVERIFY(w.WaitForLoads());
        QCOMPARE(DifferenceFromRows(w, Rows(Category::Series, 1)), QString());
        QCOMPARE(w.state.ListBaseUrl, w.state.addresses.siteBase + "/newsubs?t=tv&p=");
    }

    void previousAtPageOneBeforeTheLoadEndsLoadsNothing() {
        WindowOnSite w(*site_);
        w.window->OnMainWindowCreated();
        QVERIFY(w.WaitForLoads());
        w.next()->click();
        w.next()->click();
        QVERIFY(w.WaitForLoads());
        // After the change the page is 1 but previous is still enabled while the load runs;
        // clicking it must queue nothing and only turn previous off.
        w.ChooseCategory(1);
        QVERIFY(w.previous()->isEnabled());
        const int pending = w.window->loader().PendingLoads();
        w.previous()->click();
        QCOMPARE(w.window->loader().PendingLoads(), pending);
        QCOMPARE(w.state.CurrentPage, 1);
        QVERIFY(!w.previous()->isEnabled());
        QVERIFY(w.next()->isEnabled());
        QVERIFY(w.WaitForLoads());
        QCOMPARE(DifferenceFromRows(w, Rows(Category::Films, 1)), QString());
    }

    void focusGoesToTheListWhenTheCategoryListCloses_data() {
        QTest::addColumn<bool>("choose");
        QTest::newRow("an entry chosen") << true;
        QTest::newRow("closed without a choice") << false;
    }
    void focusGoesToTheListWhenTheCategoryListCloses() {
        QFETCH(bool, choose);
        WindowOnSite w(*site_);
        w.window->OnMainWindowCreated();
        w.window->show();
        w.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        w.categories()->setFocus();
        QVERIFY(w.categories()->hasFocus());
        // The popup's window is waited on until exposed, so the keys below reach an open list.
        w.categories()->showPopup();
        QWidget* popup = w.categories()->view()->window();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        if (choose) {
            QTest::keyClick(w.categories()->view(), Qt::Key_Down);
            QTest::keyClick(w.categories()->view(), Qt::Key_Return);
        } else {
            QTest::keyClick(w.categories()->view(), Qt::Key_Escape);
        }
        QTRY_VERIFY(!popup->isVisible());
        QTRY_VERIFY(w.list()->hasFocus());
        // Down then Return picks index 1; Escape keeps index 0. Either way the focus ends on the
        // list.
        QCOMPARE(w.categories()->currentIndex(), choose ? 1 : 0);
        QVERIFY(w.WaitForLoads());
    }

    void thirtyQuickClicksEndOnTheLastPageAsked() {
        WindowOnSite w(*site_);
        w.window->OnMainWindowCreated();
        // 30 clicks from page 1 ask for page 31; the 20 s wait allows for the loads they set off.
        for (int i = 0; i < 30; ++i)
            w.next()->click();
        QVERIFY(w.WaitForLoads(20000));
        QCOMPARE(w.state.CurrentPage, 31);
        QCOMPARE(w.label()->text(), PageLabel(31));
        QCOMPARE(DifferenceFromRows(w, Rows(Category::All, 31)), QString());
        QVERIFY(w.previous()->isEnabled());
        QVERIFY(w.next()->isEnabled());
    }

    void aSlowEarlierPageDoesNotReplaceALaterOne() {
        // The server holds page 2 back until the test lets it go: after page 1 has been shown.
        std::promise<void> letPage2Go;
        std::shared_future<void> page2Released = letPage2Go.get_future().share();
        auto page2Answered = std::make_shared<std::atomic<bool>>(false);
        const std::string page2 = site_->Answer("/newsubs?p=2");
        site_->server().Route("/newsubs?p=2",
                              [page2, page2Released, page2Answered](const RecordedRequest&) {
                                  page2Released.wait_for(std::chrono::seconds(20));
                                  page2Answered->store(true);
                                  return page2;
                              });
        WindowOnSite w(*site_);
        w.window->OnMainWindowCreated();
        QVERIFY(w.WaitForLoads());
        QSignalSpy ended(&w.window->loader(), &ListingLoader::loadEnded);
        w.next()->click();
        // Two listing requests mean page 1 and page 2 have both reached the server, page 2 now
        // held by its route.
        QTRY_VERIFY(ListingRequests() == 2);  // page 2 is on its way
        w.previous()->click();
        // Page 2's load is cancelled, not waited for: both loads end while the server still
        // holds page 2.
        const bool bothEnded = w.WaitForLoads();
        const bool answeredEarly = page2Answered->load();
        letPage2Go.set_value();
        QVERIFY(bothEnded);
        QVERIFY(!answeredEarly);
        QCOMPARE(ended.count(), 2);
        // Of the two loadEnded signals, exactly one carries true as its first argument.
        QCOMPARE(ended.at(0).at(0).toBool() + ended.at(1).at(0).toBool(), 1);  // page 1 only
        // Waiting until the route has really returned page 2, then running pending events, gives
        // its late answer every chance to change the list before the checks that it did not.
        QTRY_VERIFY(page2Answered->load());
        // Page 2's late answer changes nothing: no load is left to take it.
        QCOMPARE(w.window->loader().RunningLoads(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(ended.count(), 2);
        QCOMPARE(w.state.CurrentPage, 1);
        QCOMPARE(DifferenceFromRows(w, Rows(Category::All, 1)), QString());
        QCOMPARE(w.label()->text(), PageLabel(1));
    }

    void pagingThroughAStalledSiteCancelsWhatItLeavesBehind() {
        // Pages 1 to 20 send their head and then nothing: only a cancel ends their loads.
        for (int page = 1; page <= 20; ++page) {
            // Each stalled page sends a head promising 100000 bytes and an empty body, so its
            // transfer can never finish.
            site_->server().RouteFault("/newsubs?p=" + std::to_string(page), Fault::Stall,
                                       MakeResponse(200, "OK", {{"Content-Length", "100000"}}, ""));
        }
        WindowOnSite w(*site_);
        w.window->OnMainWindowCreated();
        for (int click = 0; click < 20; ++click) {
            w.next()->click();
            // At no click are more than three loads running at once.
            QVERIFY(w.window->loader().RunningLoads() <= 3);
            // The first ten loads reach the server before the next click cancels them.
            const std::string target = "/newsubs?p=" + std::to_string(click + 2);
            // Only the first ten clicks wait for their request to reach the server; the last ten
            // follow one another without waiting.
            if (click < 10)
                QTRY_VERIFY_WITH_TIMEOUT(site_->server().RequestCount(target) > 0, 20000);
        }
        // A stalled load left running would hold out for the page's 30 s low-speed rule.
        QVERIFY(w.WaitForLoads(15000));
        QCOMPARE(w.window->loader().RunningLoads(), 0);
        // Page 1 plus the ten requests waited for make at least 11.
        QVERIFY(ListingRequests() >= 11);  // real transfers were stopped, not only skipped
        // 20 clicks from page 1 end on page 21, which has no fault and loads normally.
        QCOMPARE(w.state.CurrentPage, 21);
        QCOMPARE(DifferenceFromRows(w, Rows(Category::All, 21)), QString());
        QCOMPARE(w.label()->text(), PageLabel(21));
    }

    void aPageWithoutRowsEmptiesTheListAndStillSetsTheLabel_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("answer that is not HTTP") << 0;
        QTest::newRow("nothing listening") << 1;
        QTest::newRow("page in another layout") << 2;
        QTest::newRow("empty body") << 3;
    }
    void aPageWithoutRowsEmptiesTheListAndStillSetsTheLabel() {
        QFETCH(int, kind);
        const std::string target = "/newsubs?p=2";
        // Kind 1 has no route; it instead points the base address at a closed port once the first
        // page has loaded.
        switch (kind) {
            case 0:
                site_->server().RouteFault(target, Fault::Garbage);
                break;
            case 2:
                site_->server().Route(target,
                                      MakeResponse(200, "OK", {{"Content-Type", "text/html"}},
                                                   "<html><body><ul><li><a href=\"/detail/1.html\">"
                                                   "a row</a></li></ul></body></html>\r\n"));
                break;
            case 3:
                site_->server().Route(target, MakeResponse(200, "OK", {}, ""));
                break;
            default:
                break;
        }
        WindowOnSite w(*site_);
        w.window->OnMainWindowCreated();
        QVERIFY(w.WaitForLoads());
        if (kind == 1) {
            // The second page is asked of a port nothing listens on.
            LoopbackServer closed;
            const Text gone = Text("https://") + Text(closed.hostPort());
            w.state.ListBaseUrl = gone + "/newsubs?p=";
        }
        w.next()->click();
        // The longer 40 s timeout allows for a page that fails rather than loads.
        QVERIFY(w.WaitForLoads(40000));
        QCOMPARE(w.list()->topLevelItemCount(), 0);
        // The matcher found no rows, and no message was raised to the desktop: a failed page only
        // shows as an empty page labelled 2.
        QCOMPARE(w.state.ListMatcher->MatchCount(), 0);
        QCOMPARE(w.label()->text(), PageLabel(2));
        QVERIFY(w.previous()->isEnabled());
        QVERIFY(w.desktop.messages.empty());
    }

    void anEmptyListSaysWhy_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("hint");
        const QString unreachable = QString::fromUtf8("无法连接到字幕站，请检查网络后重试");
        const QString noSubtitles = QString::fromUtf8("本页没有字幕");
        QTest::newRow("nothing listening") << 0 << unreachable;
        QTest::newRow("certificate not trusted") << 1 << unreachable;
        QTest::newRow("answer that is not HTTP") << 2 << unreachable;
        QTest::newRow("server error page") << 3 << unreachable;
        QTest::newRow("page without a match") << 4 << noSubtitles;
    }
    void anEmptyListSaysWhy() {
        QFETCH(int, kind);
        QFETCH(QString, hint);
        const std::string target = "/newsubs?p=1";
        // By default the load goes to the demo site itself; only kind 0 points it at a closed
        // port.
        Text siteBase = Text("https://") + Text(site_->hostPort());
        switch (kind) {
            case 0: {
                const LoopbackServer closed;  // its port is free again once it is gone
                siteBase = Text("https://") + Text(closed.hostPort());
                break;
            }
            case 1:
                // The server presents a certificate the window does not trust, so the TLS
                // connection fails.
                site_->server().ServeUntrusted(true);
                break;
            case 2:
                site_->server().RouteFault(target, Fault::Garbage);
                break;
            case 3:
                site_->server().Route(target, MakeResponse(503, "Service Unavailable",
                                                           {{"Content-Type", "text/html"}},
                                                           "<html><body>busy</body></html>"));
                break;
            default:
                site_->server().Route(target,
                                      MakeResponse(200, "OK", {{"Content-Type", "text/html"}},
                                                   "<html><body>no rows</body></html>"));
                break;
        }
        WindowOnSite w(*site_);
        // The window is shown and exposed before the load, so the hint is painted and HintPixels
        // can find it.
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        w.window->OnMainWindowCreated();
        // The first load from OnMainWindowCreated went to the demo site; the base address is
        // replaced and page 1 asked for again.
        w.state.ListBaseUrl = siteBase + "/newsubs?p=";
        w.window->loader().StartListingLoad(1);  // the first load again, from this site
        QVERIFY(w.WaitForLoads(40000));

        // Rows, label and buttons are those of any empty page; only the hint differs.
        QCOMPARE(w.list()->topLevelItemCount(), 0);
        QCOMPARE(w.state.ListMatcher->MatchCount(), 0);
        QCOMPARE(w.label()->text(), PageLabel(1));
        QVERIFY(!w.previous()->isEnabled());
        QVERIFY(w.desktop.messages.empty());
        QCOMPARE(Hint(w), hint);
        // The hint must be painted, not only set as text: some dark grey pixels must show in the
        // viewport.
        QVERIFY(HintPixels(w) > 0);
        SaveList(w, QString("empty_list_%1").arg(kind));

        // The next page is served: while it is on its way nothing is said, then its rows show.
        site_->server().ServeUntrusted(false);
        w.state.ListBaseUrl = CategoryAddress(Text("https://") + Text(site_->hostPort()), 0);
        w.next()->click();
        // The hint is cleared at the click, while page 2 is still on its way.
        QCOMPARE(Hint(w), QString());
        QVERIFY(w.WaitForLoads());
        QCOMPARE(DifferenceFromRows(w, Rows(Category::All, 2)), QString());
        QCOMPARE(Hint(w), QString());
        // With rows shown, no hint grey is left in the viewport.
        QCOMPARE(HintPixels(w), 0);
    }

    // A title its column cuts shows whole as the row's tooltip, as text even when it looks like
    // markup; one that fits shows none.
    void aCutTitleShowsWholeAsItsTooltip() {
        // A bare list with no window or site checks only the look ApplyListLook gives it.
        QTreeWidget list;
        list.setColumnCount(2);
        list.setColumnWidth(0, 40);
        // Column 1 is 160 px wide, which fits the short title but cuts the long one.
        list.setColumnWidth(1, 160);
        ApplyListLook(&list, {Qt::cyan, Qt::blue, Qt::gray, Qt::gray, Qt::darkBlue, Qt::cyan});
        const QString cut =
            QStringLiteral("<b>沉默的追踪者</b> The.Silent.Tracker.2019.1080p.BluRay");
        list.addTopLevelItem(new QTreeWidgetItem(QStringList{"1", QStringLiteral("短标题")}));
        list.addTopLevelItem(new QTreeWidgetItem(QStringList{"2", cut}));
        list.resize(240, 120);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Sends a tooltip help event to the centre of the row's title cell and returns the tip's
        // text, or an empty string when none shows; hideText first keeps a tip from the row before
        // from being read.
        const auto tooltipAt = [&](int row) {
            QToolTip::hideText();
            const QRect cell = list.visualRect(list.model()->index(row, 1));
            QHelpEvent help(QEvent::ToolTip, cell.center(),
                            list.viewport()->mapToGlobal(cell.center()));
            QCoreApplication::sendEvent(list.viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(tooltipAt(0), QString());
        const QString shown = tooltipAt(1);
        QTextDocument document;
        // The tip is read as HTML: its plain text equals the raw title, "<b>" included, only if
        // the markup was escaped and shown literally.
        document.setHtml(shown);
        QCOMPARE(document.toPlainText(), cut);
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test, with init and cleanup
// around every one.
QTEST_MAIN(ListingTest)
#include "test_listing.moc"
