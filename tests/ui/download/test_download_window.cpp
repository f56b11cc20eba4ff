// The download window against the loopback site: which pages it follows, which targets its six
// labels get, and what a press sends and hands on.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <future>
#include <thread>

#include "app/qt_desktop.h"
#include "download_test_support.h"
#include "matcher/pattern_matcher.h"
#include "text/codepage.h"
#include "ui/common/posted_step.h"
#include "ui/common/recording_desktop.h"
#include "ui/common/shared_state.h"
#include "ui/download/download_window.h"
#include "ui/download/hyperlink_label.h"

using varneth::DownloadWindow;
using varneth::HyperlinkLabel;
using varneth::Local;
using varneth::PatternMatcher;
using varneth::SharedState;
using varneth::SiteAddresses;
using varneth::Text;
using varneth::testing::MakeResponse;
using varneth::testing::RecordedRequest;
using varneth::testing::RecordingDesktop;
using varneth::testing::TrustedServer;
using varneth::testing::WhenModalAppears;

namespace {

// Host name handed to SiteAddresses together with the loopback server's host and port; the press
// test expects it as the Host header of the request sent for a label, even though the request
// itself reaches the loopback server.
const char* const kDownloadHost = "dl.lumora.test";
// Row count shared by the listing loaded in init and the tree widgets the opening tests build, so
// row N of either names the path /subs/N.
constexpr int kListedRows = 5;

// Wraps a page body in a complete 200 answer with a UTF-8 HTML content type, ready to be routed on
// the loopback server.
std::string Html(const std::string& body) {
    return MakeResponse(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, body);
}

// One list item of a download page, in the markup the window searches for link targets; for number
// 2 the anchor text ends in "下载2". StageDownloadPage emits one per link in ascending order, which
// is the page order the labels are checked against.
std::string LinkItem(const std::string& href, int number) {
    return "<li><a rel=\"nofollow\" href=\"" + href +
           "\" class=\"btn btn-sm\"><span class=\"glyphicon glyphicon-download\"></span>" +
           " 下载" + std::to_string(number) + "</a></li>\n";
}

// Turns the program's locally encoded Text into a QString through UTF-8, so QCOMPARE can compare
// two addresses and print them readably when they differ.
QString Qs(const Text& text) {
    return QString::fromStdString(varneth::LocalToUtf8(text));
}

}  // namespace

// QtTest fixture: init and cleanup run around every test function, so each one starts with a fresh
// loopback site, shared state and recording desktop.
class DownloadWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs before each test function and builds everything the window reads from the shared state:
    // two empty matchers, the site addresses and the desktop that records messages and downloads
    // instead of showing them.
    void init() {
        site_ = std::make_unique<TrustedServer>();
        state_ = std::make_unique<SharedState>();
        state_->ListMatcher = std::make_unique<PatternMatcher>();
        state_->LinkMatcher = std::make_unique<PatternMatcher>();
        // The site's base is built from the loopback server's own host and port, so every page the
        // window fetches lands on this test's server.
        state_->addresses = SiteAddresses::ForHost(Text(site_->server.hostPort()), kDownloadHost);
        // The recorder is replaced before its address is stored, so no message or download from an
        // earlier test is still counted; the state keeps only a pointer to it.
        desktop_ = RecordingDesktop{};
        state_->desktop = &desktop_;
        // The listing: match i is row i-1, its group 1 the subtitle's page path.
        std::string listing;
        // For row 3 this adds <a href="/subs/3">, and the lazy group in the search below captures
        // just "/subs/3".
        for (int row = 1; row <= kListedRows; ++row) {
            listing += "<a href=\"/subs/" + std::to_string(row) + "\">row</a>\n";
        }
        // A failing QVERIFY here fails the test function that was about to run.
        QVERIFY(state_->ListMatcher->Search("<a href=\"(.*?)\">", Text(listing)));
    }
    // The state, which holds the matchers and the desktop pointer, goes first and then the server;
    // desktop_ is left alone, as the next init reassigns it.
    void cleanup() {
        state_.reset();
        site_.reset();
    }

    // --- opening -----------------------------------------------------------------------------

    void opensForTheActivatedRow_data() {
        // Index of the tree item to select, counted from 0.
        QTest::addColumn<int>("selected");  // -1: no row selected
        // The SelectedRow the opening is expected to store: the selected index plus one, or 0 when
        // nothing is selected.
        QTest::addColumn<int>("selectedRow");
        // Target of the first request the site receives, that is, the page the window loads first.
        QTest::addColumn<QString>("firstTarget");
        // Item index 2 gives SelectedRow 3, and match 3 of the listing gives /subs/3.
        QTest::newRow("third row") << 2 << 3 << "/subs/3";
        QTest::newRow("first row") << 0 << 1 << "/subs/1";
        // With no row, SelectedRow stays 0 and the window loads the base page "/".
        QTest::newRow("no selection: the site's base alone") << -1 << 0 << "/";
    }
    void opensForTheActivatedRow() {
        QFETCH(int, selected);
        QFETCH(int, selectedRow);
        QFETCH(QString, firstTarget);
        // The items carry the paths only as text; what the window loads comes from the listing
        // matcher filled in init.
        QTreeWidget list;
        for (int row = 0; row < kListedRows; ++row) {
            new QTreeWidgetItem(&list, QStringList{QString("/subs/%1").arg(row + 1)});
        }
        if (selected >= 0)
            list.topLevelItem(selected)->setSelected(true);
        // Shown so that the list is a top-level window that the modal download window can then
        // block.
        list.show();

        // Each starts at the opposite of what is expected, so the checks fail if the callback
        // never runs.
        bool wasModal = false;
        QWidget* parent = &list;
        bool listBlocked = false;
        // The callback reads the window while it is modal and then closes it, which is what lets
        // OpenDownloadWindow return.
        WhenModalAppears<DownloadWindow>([&](DownloadWindow* window) {
            wasModal = window->windowModality() == Qt::ApplicationModal;
            parent = window->parentWidget();
            // While the window is open the main window takes no input.
            listBlocked = QApplication::activeModalWidget() == window && !list.isActiveWindow();
            window->close();
        });
        varneth::OpenDownloadWindow(&list, *state_);  // returns once the window is closed

        // The row index is taken from the list's selection when the window opens.
        QCOMPARE(state_->SelectedRow, selectedRow);
        const auto requests = site_->server.Requests();
        QVERIFY(!requests.empty());
        QCOMPARE(QString::fromStdString(requests.front().target), firstTarget);
        QVERIFY(requests.front().tls);  // the site's base is https
        QVERIFY(wasModal);
        QVERIFY(listBlocked);
        // The window ends up without a parent even though the list was handed in.
        QCOMPARE(parent, nullptr);
        QVERIFY(desktop_.messages.empty());
    }

    // A timer that falls due while the pages load runs once the window's own loop does, on every
    // platform: one that closes the window before exec() would be undone by it, and the window
    // would wait for ever. (Windows' loop ignores X11ExcludeTimers, so there the wait holds the
    // timer and hands it on as soon as the wait ends.)
    void aTimerDueDuringTheLoadRunsInTheWindowsLoop() {
        // Row 1 with one link, so the load makes two requests while the timer falls due.
        StageDownloadPage(1, 1);
        QTreeWidget list;
        for (int row = 0; row < kListedRows; ++row)
            new QTreeWidgetItem(&list, QStringList{QString("/subs/%1").arg(row + 1)});
        list.topLevelItem(0)->setSelected(true);
        list.show();

        // Loop level of the test's own frame; any higher level means a nested loop, such as the
        // page wait or the window's exec().
        const int startLevel = QThread::currentThread()->loopLevel();
        // -1 marks a timer that never fired.
        int firedAtLevel = -1;
        bool closedByTimer = false;
        // Due almost at once: the page wait's loop finds it due. (A zero time-out would make a
        // queued call of it rather than a timer.)
        QTimer due;
        due.setSingleShot(true);
        due.setInterval(1);
        connect(&due, &QTimer::timeout, this, [&] {
            // Records where the timer ran, then closes the window only if a DownloadWindow is the
            // active modal widget at that moment.
            firedAtLevel = QThread::currentThread()->loopLevel();
            if (auto* window = qobject_cast<DownloadWindow*>(QApplication::activeModalWidget())) {
                closedByTimer = true;
                window->close();
            }
        });
        // Should exec() undo that close, the window is closed again from its own loop, so that
        // the checks below fail instead of the test waiting for ever.
        bool closedLate = false;
        QTimer fallback;
        // Not single-shot: it checks every 20 ms until the window is gone.
        fallback.setInterval(20);
        connect(&fallback, &QTimer::timeout, this, [&] {
            auto* window = qobject_cast<DownloadWindow*>(QApplication::activeModalWidget());
            // Acts only after the timer's close and from a nested loop, that is, when the window
            // is still modal after it should have closed.
            if (closedByTimer && window && QThread::currentThread()->loopLevel() > startLevel) {
                closedLate = true;
                window->close();
            }
        });
        // Both timers start before the window opens, so they fall due during its page load.
        due.start();
        fallback.start();
        varneth::OpenDownloadWindow(&list, *state_);

        QVERIFY(closedByTimer);
        // On failure the message prints the level the timer fired at.
        QVERIFY2(firedAtLevel > startLevel, qPrintable(QString::number(firedAtLevel)));
        // The fallback was never needed, so the timer's close was the one that held.
        QVERIFY(!closedLate);
        // Item index 0 gives SelectedRow 1.
        QCOMPARE(state_->SelectedRow, 1);
    }

    // --- loading the targets -----------------------------------------------------------------

    void fillsTheTargetsInPageOrder_data() {
        QTest::addColumn<int>("links");
        // Labels expected to hold a target; the window fills at most six, taken from the top of
        // the page.
        QTest::addColumn<int>("filled");
        QTest::newRow("four links") << 4 << 4;
        QTest::newRow("eight links: the first six") << 8 << 6;
        QTest::newRow("six links") << 6 << 6;
        QTest::newRow("none") << 0 << 0;
    }
    void fillsTheTargetsInPageOrder() {
        QFETCH(int, links);
        QFETCH(int, filled);
        // Row 2's subtitle page names /down/2, which lists `links` links.
        StageDownloadPage(2, links);
        // Set directly instead of opening through the list, so the window constructed below loads
        // /subs/2.
        state_->SelectedRow = 2;

        // The constructor loads both pages before it returns, so the state and the labels can be
        // checked at once.
        DownloadWindow window(*state_);

        // The download page address stored in the state is the absolute href of the subtitle
        // page's down1 anchor.
        QCOMPARE(Qs(state_->DownloadPageUrl), Qs(DownloadPage(2)));
        // Label i holds the i-th link of the page, up to `filled`; every label beyond it stays
        // Empty with no target.
        for (int i = 1; i <= DownloadWindow::kLinkCount; ++i) {
            HyperlinkLabel* label = window.link(i);
            if (i <= filled) {
                QCOMPARE(Qs(label->target()), Qs(LinkAddress(i)));
                QCOMPARE(label->state(), HyperlinkLabel::State::Filled);
            } else {
                QVERIFY(label->target().empty());
                QCOMPARE(label->state(), HyperlinkLabel::State::Empty);
            }
        }
        QVERIFY(desktop_.messages.empty());
        // The subtitle page, then the download page: nothing else.
        const auto requests = site_->server.Requests();
        // Exactly two requests: filling the labels fetches none of their targets.
        QCOMPARE(requests.size(), std::size_t{2});
        QCOMPARE(requests[0].target, std::string("/subs/2"));
        QCOMPARE(requests[1].target, std::string("/down/2"));
    }

    void followsTheFirstDown1Anchor() {
        // Two anchors share the id down1; only the first, naming /down/1, may be followed, and
        // /down/9 has no route.
        site_->server.Route("/subs/1", Html("<a id=\"down1\" href=\"" + DownloadPage(1).str() +
                                            "\">下载</a> <a id=\"down1\" href=\"" +
                                            DownloadPage(9).str() + "\">again</a>"));
        site_->server.Route("/down/1", Html(LinkItem(LinkAddress(1).str(), 1)));
        state_->SelectedRow = 1;

        DownloadWindow window(*state_);

        QCOMPARE(Qs(state_->DownloadPageUrl), Qs(DownloadPage(1)));
        QCOMPARE(Qs(window.link(1)->target()), Qs(LinkAddress(1)));
    }

    void aPageWithoutDown1LeavesEverythingEmpty() {
        site_->server.Route("/subs/1", Html("<a id=\"down2\" href=\"/x\">nothing here</a>"));
        state_->SelectedRow = 1;
        // A stale value, so the test shows the window clears it rather than keeping it.
        state_->DownloadPageUrl = Text("left over from before");

        DownloadWindow window(*state_);

        // No down1 anchor: the download page address becomes empty and nothing further is loaded.
        QVERIFY(state_->DownloadPageUrl.empty());
        for (int i = 1; i <= DownloadWindow::kLinkCount; ++i) {
            QVERIFY(window.link(i)->target().empty());
        }
        QVERIFY(desktop_.messages.empty());
        QCOMPARE(site_->server.Requests().size(), std::size_t{1});  // the empty address: none
    }

    // A row path that would move the address to another host: nothing is fetched.
    void aRowPathThatLeavesTheHostFetchesNothing() {
        // This search replaces the listing from init, so row 1 now yields this path.
        QVERIFY(state_->ListMatcher->Search("<a href=\"(.*?)\">",
                                            Text("<a href=\"@evil.example/subs/1\">row</a>")));
        state_->SelectedRow = 1;

        DownloadWindow window(*state_);

        // The window refuses the address before any request goes out, so even /subs/1 is never
        // fetched.
        QVERIFY(site_->server.Requests().empty());
        QVERIFY(state_->DownloadPageUrl.empty());
        for (int i = 1; i <= DownloadWindow::kLinkCount; ++i)
            QCOMPARE(window.link(i)->state(), HyperlinkLabel::State::Empty);
        // Exactly one message, the invalid-address one, and no failure message for the links.
        QCOMPARE(desktop_.messages.size(), std::size_t{1});
        QCOMPARE(Qs(desktop_.messages[0].text), QStringLiteral("链接地址无效"));
    }

    // --- pressing a label --------------------------------------------------------------------

    void aPressSendsTheRequestAsOnTheWire() {
        StageDownloadPage(1, 2);
        // /dl/1 answers with a redirect to another link address carrying a query, plus a body that
        // must be ignored.
        site_->server.Route(
            "/dl/1", MakeResponse(302, "Found", {{"Location", LinkAddress(7).str() + "?f=1"}},
                                  "<html>moved</html>"));
        state_->SelectedRow = 1;
        DownloadWindow window(*state_);
        // The two requests of the load are dropped, so only those of the press are counted.
        site_->server.ClearRequests();

        // A press alone, with no release, starts the request, and the whole exchange is over by
        // the time it returns.
        QTest::mousePress(window.link(1), Qt::LeftButton);

        const auto requests = site_->server.Requests();
        QCOMPARE(requests.size(), std::size_t{1});  // the redirect is not followed
        QCOMPARE(requests[0].method, std::string("GET"));
        QCOMPARE(requests[0].target, std::string("/dl/1"));
        // The header block must start with exactly these lines in this order: the Host name rather
        // than the loopback address, the download page as Referer, then fixed Accept, language and
        // content type lines. Only this prefix is compared, so any later headers are not checked.
        const std::string expectedStart = std::string("Host: ") + kDownloadHost +
                                          "\r\nReferer: " + DownloadPage(1).str() +
                                          "\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
                                          "Content-Type: application/x-www-form-urlencoded\r\n";
        QCOMPARE(QString::fromStdString(requests[0].headers.substr(0, expectedStart.size())),
                 QString::fromStdString(expectedStart));
        // The Location value is handed on once, with its query kept, and recorded against the
        // pressed label's target.
        QCOMPARE(desktop_.downloads.size(), std::size_t{1});
        QCOMPARE(Qs(desktop_.downloads[0]), Qs(LinkAddress(7)) + "?f=1");
        QCOMPARE(Qs(desktop_.downloadsAnsweredBy[0]), Qs(LinkAddress(1)));
        QVERIFY(desktop_.messages.empty());
        QVERIFY(desktop_.opened.empty());  // the browser never opens
        // Only the pressed label becomes Spent; label 2 can still be pressed.
        QCOMPARE(window.link(1)->state(), HyperlinkLabel::State::Spent);
        QCOMPARE(window.link(2)->state(), HyperlinkLabel::State::Filled);
    }

    void handsOnTheLocationValue_data() {
        QTest::addColumn<QByteArray>("response");
        // An empty value means the press must show the failure message and hand on nothing.
        QTest::addColumn<QString>("handedOn");  // empty: the failure message instead
        // Wraps the given header lines in a bodiless 302 answer.
        const auto redirect = [](const std::string& headerLines) {
            return QByteArray::fromStdString("HTTP/1.1 302 Found\r\n" + headerLines +
                                             "Content-Length: 0\r\n\r\n");
        };
        QTest::newRow("absolute") << redirect("Location: https://files.test/a.srt\r\n")
                                  << "https://files.test/a.srt";
        // A relative value is handed on exactly as sent, space included, without being resolved
        // against the link.
        QTest::newRow("relative, unchanged")
            << redirect("Location: /files/a b.srt\r\n") << "/files/a b.srt";
        // The header name is matched regardless of letter case.
        QTest::newRow("small letters")
            << redirect("location: https://files.test/b.srt\r\n") << "https://files.test/b.srt";
        // A Content-Location header is not taken for Location even when it comes first.
        QTest::newRow("Content-Location first")
            << redirect("Content-Location: /wrong\r\nLocation: /right.srt\r\n") << "/right.srt";
        // The status is not checked: a Location on a 404 is handed on all the same.
        QTest::newRow("an error status with Location")
            << QByteArray(
                   "HTTP/1.1 404 Not Found\r\nLocation: /still.srt\r\nContent-Length: "
                   "0\r\n\r\n")
            << "/still.srt";
        QTest::newRow("200 with a body, no Location")
            << QByteArray::fromStdString(Html("<html>the file is gone</html>")) << "";
        // A Location made only of spaces counts as none.
        QTest::newRow("Location with no value") << redirect("Location:   \r\n") << "";
    }
    void handsOnTheLocationValue() {
        QFETCH(QByteArray, response);
        QFETCH(QString, handedOn);
        StageDownloadPage(1, 1);
        // Raw bytes are routed, so each answer reaches the window exactly as written above.
        site_->server.Route("/dl/1", response.toStdString());
        state_->SelectedRow = 1;
        DownloadWindow window(*state_);

        QTest::mousePress(window.link(1), Qt::LeftButton);

        if (handedOn.isEmpty()) {
            QVERIFY(desktop_.downloads.empty());
            ExpectFailureMessages(1);
        } else {
            QCOMPARE(desktop_.downloads.size(), std::size_t{1});
            QCOMPARE(Qs(desktop_.downloads[0]), handedOn);
            QVERIFY(desktop_.messages.empty());
        }
    }

    // A spent label and a label never filled both call the engine with the empty address (no
    // request goes out) and show the failure message.
    void spentAndEmptyLabelsShowTheFailureMessage() {
        // Four links, so label 6 is never filled.
        StageDownloadPage(1, 4);
        site_->server.Route("/dl/1", MakeResponse(302, "Found", {{"Location", "/f.srt"}}, ""));
        state_->SelectedRow = 1;
        DownloadWindow window(*state_);
        site_->server.ClearRequests();

        QTest::mousePress(window.link(1), Qt::LeftButton);
        QCOMPARE(desktop_.downloads.size(), std::size_t{1});
        // Pressed a second time after being spent.
        QTest::mousePress(window.link(1), Qt::LeftButton);  // spent
        QTest::mousePress(window.link(6), Qt::LeftButton);  // never filled

        // Only the first press reached the server; the other two failed without a request.
        QCOMPARE(site_->server.Requests().size(), std::size_t{1});
        QCOMPARE(desktop_.downloads.size(), std::size_t{1});
        // One failure message each for the spent label and the empty one, none for the first
        // press.
        ExpectFailureMessages(2);
        QCOMPARE(window.link(1)->state(), HyperlinkLabel::State::Spent);
        QCOMPARE(window.link(6)->state(), HyperlinkLabel::State::Empty);
    }

    // A slow download server keeps the windows painting under a busy cursor, as the window's own
    // load does; the press still ends with the address handed on.
    void aPressWaitsWithoutFreezing() {
        StageDownloadPage(1, 1);
        // The server holds its answer until the test has looked inside the wait.
        std::promise<void> release;
        const std::string moved = MakeResponse(302, "Found", {{"Location", "/f.srt"}}, "");
        // The handler blocks the server's answer on the shared future; the 30-second cap ends the
        // wait even if the step never runs.
        site_->server.Route("/dl/1",
                            [moved, held = release.get_future().share()](const RecordedRequest&) {
                                held.wait_for(std::chrono::seconds(30));
                                return moved;
                            });
        state_->SelectedRow = 1;
        DownloadWindow window(*state_);
        // Tells a step that ran during the press apart from one that ran only after it.
        bool returned = false;
        int cursorDuring = -1;
        // Run from the event loop: -2 if the press had already returned, else the override
        // cursor's shape or -1 if none is set. It then releases the server so the press can
        // finish.
        varneth::testing::PostStep(&window, [&] {
            const QCursor* cursor = QApplication::overrideCursor();
            cursorDuring = returned ? -2 : (cursor ? cursor->shape() : -1);
            release.set_value();
        });

        QTest::mousePress(window.link(1), Qt::LeftButton);
        returned = true;

        // While the press waited, events were still processed and the wait cursor was shown; after
        // it, the override is gone.
        QCOMPARE(cursorDuring, static_cast<int>(Qt::WaitCursor));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(desktop_.downloads.size(), std::size_t{1});
    }

    void aDoubleClickResolvesOnce() {
        StageDownloadPage(1, 1);
        site_->server.Route("/dl/1", MakeResponse(302, "Found", {{"Location", "/f.srt"}}, ""));
        state_->SelectedRow = 1;
        DownloadWindow window(*state_);
        // Shown and exposed, because the double-click is sent to the window handle, not to the
        // label.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Through the window system, as a real double-click arrives: press, release, and a
        // second press that Qt turns into a double-click event.
        const QPoint centre = window.link(1)->geometry().center();
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, centre);

        // One download and no message: the second click neither resolves again nor reports the
        // spent label.
        QCOMPARE(desktop_.downloads.size(), std::size_t{1});
        QVERIFY(desktop_.messages.empty());
    }

    void onlyTheLeftButtonPresses() {
        StageDownloadPage(1, 1);
        state_->SelectedRow = 1;
        DownloadWindow window(*state_);
        // Neither button starts a request: the label stays Filled and no failure message appears.
        QTest::mousePress(window.link(1), Qt::RightButton);
        QTest::mousePress(window.link(1), Qt::MiddleButton);
        QCOMPARE(window.link(1)->state(), HyperlinkLabel::State::Filled);
        QVERIFY(desktop_.messages.empty());
    }

    void reopeningFillsTheTargetsAgain() {
        StageDownloadPage(1, 2);
        site_->server.Route("/dl/1", MakeResponse(302, "Found", {{"Location", "/f.srt"}}, ""));
        state_->SelectedRow = 1;
        {
            // Its own scope, so the first window is destroyed before the second is built from the
            // same state.
            DownloadWindow first(*state_);
            QTest::mousePress(first.link(1), Qt::LeftButton);
            QCOMPARE(first.link(1)->state(), HyperlinkLabel::State::Spent);
        }
        // A new window loads the pages again, so a target spent in the first window is Filled
        // here.
        DownloadWindow second(*state_);
        QCOMPARE(Qs(second.link(1)->target()), Qs(LinkAddress(1)));
        QCOMPARE(second.link(1)->state(), HyperlinkLabel::State::Filled);
    }

    // The program's own message box, closed as a user would.
    void theRealMessageBox() {
        // No links, so label 3 is Empty and pressing it can only fail.
        StageDownloadPage(1, 0);
        state_->SelectedRow = 1;
        // The real desktop, so the message box actually appears instead of being recorded.
        varneth::QtDesktop desktop;
        state_->desktop = &desktop;
        DownloadWindow window(*state_);
        window.show();
        QString title;
        QString text;
        int buttons = 0;
        // Starting values opposite to those expected, so the checks fail if the box never appears.
        bool hasIcon = true;
        QWidget* owner = &window;
        WhenModalAppears<QMessageBox>([&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            buttons = static_cast<int>(box->buttons().size());
            hasIcon = box->icon() != QMessageBox::NoIcon;
            owner = box->parentWidget();
            // Clicking OK closes the box as a user would, which lets the press return.
            box->button(QMessageBox::Ok)->click();
        });

        QTest::mousePress(window.link(3), Qt::LeftButton);  // returns once the box is closed

        QCOMPARE(title, QStringLiteral("信息："));
        QCOMPARE(text, QStringLiteral("获取下载链接失败，请尝试其它链接或重新打开下载页面"));
        // A single button and no icon.
        QCOMPARE(buttons, 1);
        QVERIFY(!hasIcon);
        // The box has no parent, not even the shown window.
        QCOMPARE(owner, nullptr);
    }

    // The whole road with the real download dialog: the download server answers with a relative
    // Location, and the file it names is saved.
    void aRelativeLocationDownloads() {
        StageDownloadPage(1, 1);
        // Relative to /dl/1, "../files/a b.srt" resolves to /files/a b.srt.
        site_->server.Route("/dl/1", MakeResponse(302, "Found", {{"Location", "../files/a b.srt"}},
                                                  "<html>moved</html>"));
        // The route carries %20, so the resolved path must be sent with its space percent-encoded.
        site_->server.Route("/files/a%20b.srt",
                            MakeResponse(200, "OK", {{"Content-Type", "application/x-subrip"}},
                                         "1\r\n00:00:01,000 --> 00:00:02,000\r\nhi\r\n"));
        state_->SelectedRow = 1;
        // The real desktop, whose download shows a file dialog and saves the file.
        varneth::QtDesktop desktop;
        state_->desktop = &desktop;
        DownloadWindow window(*state_);
        // Removed with its contents when the test function ends.
        QTemporaryDir folder;
        const QString target = QDir(folder.path()).filePath("saved.srt");
        QString offered;
        // Reads the name the dialog offers, then types the full target path into Qt's own file
        // name field and accepts; when that field is absent the dialog is rejected, so the test
        // ends and fails instead of waiting.
        WhenModalAppears<QFileDialog>([&](QFileDialog* dialog) {
            offered = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            auto* nameBox = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (!nameBox) {
                dialog->reject();
                return;
            }
            nameBox->setText(target);
            // Invoked by name, since accept is a slot of the dialog.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QString failure;  // a message box instead would hold the test: it is read and closed
        WhenModalAppears<QMessageBox>([&](QMessageBox* box) {
            failure = box->text();
            box->button(QMessageBox::Ok)->click();
        });

        QTest::mousePress(window.link(1), Qt::LeftButton);  // returns once the file is saved

        QCOMPARE(failure, QString());
        // The offered name is the last part of the resolved path, with its space restored.
        QCOMPARE(offered, QStringLiteral("a b.srt"));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The saved file must match the served body byte for byte.
        QCOMPARE(saved.readAll(), QByteArray("1\r\n00:00:01,000 --> 00:00:02,000\r\nhi\r\n"));
    }

    // --- the window's design -----------------------------------------------------------------

    void layoutAsDesigned() {
        state_->SelectedRow = 0;  // the base page has no links: all targets empty
        DownloadWindow window(*state_);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(window.windowTitle(), QStringLiteral("字幕下载页面"));
        // Offscreen there is no frame, so the client area is the whole outer size.
        QCOMPARE(window.frameGeometry().size(), QSize(235, 162));
        // Equal minimum and maximum sizes fix the window's size.
        QCOMPARE(window.minimumSize(), window.maximumSize());  // not resizable
        const Qt::WindowFlags flags = window.windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
        // Horizontally centred exactly, vertically within one pixel.
        const QRect screen = window.screen()->geometry();
        QCOMPARE(window.frameGeometry().center().x(), screen.center().x());
        QVERIFY(qAbs(window.frameGeometry().center().y() - screen.center().y()) <= 1);

        // Two columns at x 24 and 133, three rows at y 24, 59 and 96: label i sits at places[i -
        // 1], so odd labels are on the left and even ones on the right.
        const QPoint places[] = {{24, 24}, {133, 24}, {24, 59}, {133, 59}, {24, 96}, {133, 96}};
        const QList<QLabel*> labels = window.findChildren<QLabel*>();
        QCOMPARE(labels.size(), 6);  // six labels and nothing else
        for (int i = 1; i <= 6; ++i) {
            HyperlinkLabel* label =
                window.findChild<HyperlinkLabel*>(QStringLiteral("超级链接框%1").arg(i));
            QVERIFY(label);
            QCOMPARE(label, window.link(i));
            QCOMPARE(label->text(), QStringLiteral("下载地址%1").arg(i));
            QCOMPARE(label->geometry(), QRect(places[i - 1], QSize(72, 16)));
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QVERIFY(label->alignment() & Qt::AlignLeft);
            QVERIFY(label->font().underline());
            QCOMPARE(label->font().family(), QApplication::font().family());
            QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
        }
        // Saves a picture of the window only when that environment variable names a folder.
        const QString out = qEnvironmentVariable("VARNETH_SHOTS_DIR");
        if (!out.isEmpty())
            window.grab().save(out + "/download_window.png");
    }

  private:
    // Absolute address of a row's download page on the loopback site.
    Text DownloadPage(int row) const {
        return Text(site_->Address("/down/" + std::to_string(row)));
    }
    // Absolute address of a numbered link target on the loopback site.
    Text LinkAddress(int number) const {
        return Text(site_->Address("/dl/" + std::to_string(number)));
    }
    // The subtitle page of `row` naming its download page, which lists `links` links.
    void StageDownloadPage(int row, int links) {
        // The subtitle page holds a single down1 anchor whose href is already absolute.
        site_->server.Route("/subs/" + std::to_string(row),
                            Html("<p>字幕</p><a id=\"down1\" href=\"" + DownloadPage(row).str() +
                                 "\" class=\"btn\">下载字幕</a>"));
        // With no links the list is empty, so every label stays Empty.
        std::string page = "<ul>\n";
        for (int i = 1; i <= links; ++i)
            page += LinkItem(LinkAddress(i).str(), i);
        site_->server.Route("/down/" + std::to_string(row), Html(page + "</ul>"));
    }
    // Checks the exact count, and that every recorded message carries the failure text and title.
    void ExpectFailureMessages(std::size_t count) {
        QCOMPARE(desktop_.messages.size(), count);
        for (const auto& message : desktop_.messages) {
            QCOMPARE(Qs(message.text),
                     QStringLiteral("获取下载链接失败，请尝试其它链接或重新打开下载页面"));
            QCOMPARE(Qs(message.title), QStringLiteral("信息："));
        }
    }

    // Recreated by init for every test function, as is the state below it.
    std::unique_ptr<TrustedServer> site_;
    std::unique_ptr<SharedState> state_;
    // Its address is stored in the state, so it must outlive the state's use of it within each
    // test.
    RecordingDesktop desktop_;
};

QTEST_MAIN(DownloadWindowTest)
#include "test_download_window.moc"
