// The list's right-click menu: where it pops up, and the address each of its items opens,
// against a loopback copy of the site.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "platform/transport_settings.h"
#include "support/loopback_server.h"
#include "text/codepage.h"
#include "ui/browser/link_actions.h"
#include "ui/common/recording_desktop.h"
#include "ui/common/shared_state.h"

using varneth::Local;
using varneth::Text;
using varneth::testing::LoopbackServer;
using varneth::testing::MakeResponse;

namespace {

// The test body is appended right after the title, so keyword tags and links given here land in
// the served page.
std::string Page(const std::string& utf8Body) {
    return MakeResponse(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}},
                        "<html><head><title>x</title>" + utf8Body + "</html>");
}

// `content` goes in unescaped, so cases can put commas, spaces, '&' and '#' straight into the
// attribute.
std::string Keywords(const std::string& content) {
    return "<meta name=\"keywords\" content=\"" + content + "\">";
}

// The main window's part that matters here: the four-column list, a hidden menu of three items.
struct Window {
    QWidget window;
    // The list and the menu are owned by `window` through Qt parenting. `actions` is declared
    // last, so it is destroyed first, before the state, desktop and widgets it was given.
    QTreeWidget* list = new QTreeWidget(&window);
    QMenu* menu = new QMenu(QString::fromUtf8("打开链接"), &window);
    varneth::testing::RecordingDesktop desktop;
    varneth::SharedState state;
    std::unique_ptr<varneth::LinkActions> actions;

    Window(const std::string& hostPort, const QStringList& rowPaths) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(list);
        list->setColumnCount(4);
        list->setHeaderLabels(
            {"", "", QString::fromUtf8("字幕名称"), QString::fromUtf8("上传时间")});
        // Column 0 holds each row's path but has width 0, so it is hidden. The refused-address
        // test rewrites this column and expects the items to use it.
        list->setColumnWidth(0, 0);
        list->setColumnWidth(1, 40);
        list->setColumnWidth(2, 300);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        int number = 1;
        for (const QString& path : rowPaths) {
            // Column 0 is the path, column 1 a running number from 1, column 2 a caption built
            // from the path and column 3 a fixed date.
            new QTreeWidgetItem(list, {path, QString::number(number++),
                                       QString::fromUtf8("字幕 ") + path, "2024-05-01"});
        }
        // The three actions are added in this order; item(0), item(1) and item(2) refer to them by
        // that position.
        for (const char* caption : {"打开Lumora链接", "打开片源链接", "打开豆瓣链接"}) {
            menu->addAction(QString::fromUtf8(caption));
        }
        window.resize(460, 300);
        window.move(100, 100);
        state.addresses = varneth::SiteAddresses::ForHost(Text(hostPort), "127.0.0.1");
        state.desktop = &desktop;
        // LinkActions is built only after the addresses and the recording desktop are set in
        // `state`, which it is given.
        actions = std::make_unique<varneth::LinkActions>(list, menu, state);
    }

    QAction* item(int i) const { return menu->actions().at(i); }
    void select(int row) const { list->topLevelItem(row)->setSelected(true); }
};

}  // namespace

// One LoopbackServer serves the whole run, while init() and cleanup() build and drop a fresh
// Window around each test function.
class LinkActionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<Window> w;

    // Expected addresses use plain http, even though the pages behind the fetching items are
    // requested over TLS.
    Text SiteHttp() const { return Text("http://") + Text(server->hostPort()); }
    Text SourceSearch() const { return SiteHttp() + "/source/search?q="; }

    // Right-clicks the list's rows area at `local` (viewport coordinates) with the cursor there,
    // as a mouse would: press, release, and the context-menu request in between.
    QPoint RightClick(QPoint local) {
        const QPoint global = w->list->viewport()->mapToGlobal(local);
        // The cursor is moved first so that QCursor::pos() equals the returned point, where the
        // menu's top-left must appear. The click is sent to the window handle in window
        // coordinates.
        QCursor::setPos(global);
        QTest::mouseClick(w->window.windowHandle(), Qt::RightButton, {},
                          w->list->viewport()->mapTo(&w->window, local));
        return global;
    }

    // Saves the window with its pop-up menu drawn where it is on screen, when VARNETH_GRAB_DIR
    // names a folder, to look at by eye.
    void SaveWindowWithMenu(const char* name) {
        // qgetenv gives an empty array when the variable is unset, so normal runs save nothing.
        const QByteArray dir = qgetenv("VARNETH_GRAB_DIR");
        if (dir.isEmpty())
            return;
        const QPoint origin = w->window.mapToGlobal(QPoint(0, 0));
        // The menu is its own top-level window with global geometry, so it is moved into window
        // coordinates. With the window at (100,100) and the menu at (350,220), it is drawn at
        // (250,120). The image covers the union of both, so a menu hanging past the window's edge
        // is kept, and uncovered area stays dark gray.
        const QRect menuRect = w->menu->geometry().translated(-origin);
        QImage image(w->window.rect().united(menuRect).size(), QImage::Format_RGB32);
        image.fill(Qt::darkGray);
        QPainter painter(&image);
        painter.drawPixmap(0, 0, w->window.grab());
        painter.drawPixmap(menuRect.topLeft(), w->menu->grab());
        painter.end();
        image.save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
    }

    void UseSubtitlePage(const std::string& body) {
        server->Route("/sub/1.html", Page(body));
        // Row 0's path is "/sub/1.html" from init(), so the items fetch the page just routed.
        w->select(0);
    }

  private slots:
    void initTestCase() {
        server = std::make_unique<LoopbackServer>();
        varneth::platform::TransportSettings settings;
        // The server's CA is trusted so https fetches to it verify.
        settings.extraCaPem = server->caPem();
        settings.connectTimeoutMs = 5000;
        varneth::platform::SetTransportSettings(settings);
    }
    void init() {
        w = std::make_unique<Window>(server->hostPort(),
                                     QStringList{"/sub/1.html", "/sub/2.html", "/sub/3.html"});
        w->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w->window));
        // Requests() then holds only what the test's own triggers fetched.
        server->ClearRequests();
    }
    void cleanup() { w.reset(); }
    void cleanupTestCase() { server.reset(); }

    void lumoraItemOpensTheRowPathUnderHttp() {
        w->select(1);
        w->item(0)->trigger();
        QCOMPARE(w->desktop.opened, std::vector<Text>{SiteHttp() + "/sub/2.html"});
        QVERIFY(server->Requests().empty());  // nothing is fetched for it
    }

    void sourceItemSearchesForTheFirstKeyword_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("query");
        // The expected query is the percent-encoded first comma-separated piece. For example, "
        // Iron Man ,2008" gives " Iron Man ", encoded as "%20Iron%20Man%20". A leading comma gives
        // an empty query that still opens the search.
        QTest::newRow("three words") << QByteArray::fromStdString(Keywords("钢铁侠,Iron Man,2008"))
                                     << QByteArray("%E9%92%A2%E9%93%81%E4%BE%A0");
        QTest::newRow("one word") << QByteArray::fromStdString(Keywords("Alien"))
                                  << QByteArray("Alien");
        QTest::newRow("leading comma: empty query")
            << QByteArray::fromStdString(Keywords(",Alien,1979")) << QByteArray("");
        QTest::newRow("spaces around are kept")
            << QByteArray::fromStdString(Keywords(" Iron Man ,2008"))
            << QByteArray("%20Iron%20Man%20");
        QTest::newRow("a double-byte comma does not split")
            << QByteArray::fromStdString(Keywords("异形，外星人"))
            << QByteArray("%E5%BC%82%E5%BD%A2%EF%BC%8C%E5%A4%96%E6%98%9F%E4%BA%BA");
        QTest::newRow("& and # stay inside the value")
            << QByteArray::fromStdString(Keywords("A&B #1,x")) << QByteArray("A%26B%20%231");
        QTest::newRow("first tag of two")
            << QByteArray::fromStdString(Keywords("First") + Keywords("Second"))
            << QByteArray("First");
    }
    void sourceItemSearchesForTheFirstKeyword() {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, query);
        UseSubtitlePage(head.toStdString());
        w->item(1)->trigger();
        QCOMPARE(w->desktop.opened, std::vector<Text>{SourceSearch() + Text(query.toStdString())});
        QVERIFY(w->desktop.messages.empty());
        // The subtitle page was fetched once, over https.
        const auto requests = server->Requests();
        QCOMPARE(requests.size(), 1u);
        QCOMPARE(requests[0].target, std::string("/sub/1.html"));
        QVERIFY(requests[0].tls);
    }

    void sourceItemWithoutAFilmNameSaysSo_data() {
        QTest::addColumn<QByteArray>("head");
        // Each of the three heads yields no film name: no keywords tag, empty content, or tag
        // names in upper case.
        QTest::newRow("no keywords tag") << QByteArray("<meta name=\"description\" content=\"x\">");
        QTest::newRow("empty content") << QByteArray::fromStdString(Keywords(""));
        QTest::newRow("tag in other case") << QByteArray("<META NAME=\"keywords\" content=\"x\">");
    }
    void sourceItemWithoutAFilmNameSaysSo() {
        QFETCH(QByteArray, head);
        UseSubtitlePage(head.toStdString());
        w->item(1)->trigger();
        QVERIFY(w->desktop.opened.empty());
        QCOMPARE(w->desktop.messages.size(), 1u);
        // Expected texts go through Local, so the desktop receives local code-page text.
        QCOMPARE(w->desktop.messages[0].text, Local("该字幕页面上没有找到影片名称！"));
        QCOMPARE(w->desktop.messages[0].title, Local("片名未找到"));
    }

    void doubanItemOpensTheHttpsLinkUnderHttp_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("path");  // empty: not found
        // These rows are built at run time from hostPort(), which exists once initTestCase has
        // started the server. Only an https link counts: an http link before it is skipped.
        const QByteArray https =
            "<li><a href=\"https://" + QByteArray::fromStdString(server->hostPort());
        const QByteArray http =
            "<li><a href=\"http://" + QByteArray::fromStdString(server->hostPort());
        QTest::newRow("https link") << https + "/subject/1292722/\" target=\"_blank\">豆瓣</a></li>"
                                    << QByteArray("/subject/1292722/");
        QTest::newRow("http link only")
            << http + "/subject/1292722/\">豆瓣</a></li>" << QByteArray();
        QTest::newRow("http link, then https")
            << http + "/subject/1/\">a</a></li>" + https + "/subject/2/\">b</a></li>"
            << QByteArray("/subject/2/");
        QTest::newRow("no link") << QByteArray("<ul><li>none</li></ul>") << QByteArray();
    }
    void doubanItemOpensTheHttpsLinkUnderHttp() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, path);
        UseSubtitlePage(body.toStdString());
        w->item(2)->trigger();
        if (path.isEmpty()) {
            QVERIFY(w->desktop.opened.empty());
            QCOMPARE(w->desktop.messages.size(), 1u);
            QCOMPARE(w->desktop.messages[0].text, Local("该影片尚无豆瓣链接！"));
            QCOMPARE(w->desktop.messages[0].title, Local("链接未找到"));
        } else {
            // The found path is reopened under the site's http address.
            QCOMPARE(w->desktop.opened, std::vector<Text>{SiteHttp() + Text(path.toStdString())});
            QVERIFY(w->desktop.messages.empty());
        }
        // Found or not, the subtitle page is fetched exactly once.
        QCOMPARE(server->Requests().size(), 1u);
    }

    void failedFetchOpensNothing() {
        // With a garbage response, each fetching item reports its own "not found" title, in
        // trigger order, and nothing opens.
        server->RouteFault("/sub/1.html", varneth::testing::Fault::Garbage);
        w->select(0);
        w->item(1)->trigger();
        w->item(2)->trigger();
        QVERIFY(w->desktop.opened.empty());
        QCOMPARE(w->desktop.messages.size(), 2u);
        QCOMPARE(w->desktop.messages[0].title, Local("片名未找到"));
        QCOMPARE(w->desktop.messages[1].title, Local("链接未找到"));
    }

    // No row is selected after init(), so the two fetching items each fetch "/", giving two
    // requests, and the first item opens the bare site address.
    void withoutSelectionTheItemsUseTheHomePage() {
        server->Route("/", Page(Keywords("Home,x") + "<li><a href=\"https://" + server->hostPort() +
                                "/subject/9/\">d</a></li>"));
        for (int i = 0; i < 3; ++i)
            w->item(i)->trigger();
        QCOMPARE(w->desktop.opened, (std::vector<Text>{SiteHttp(), SourceSearch() + "Home",
                                                       SiteHttp() + "/subject/9/"}));
        const auto requests = server->Requests();
        QCOMPARE(requests.size(), 2u);
        for (const auto& request : requests) {
            QCOMPARE(request.target, std::string("/"));
            QVERIFY(request.tls);
        }
    }

    // A row path or a Douban piece that would move the joined address to another host opens
    // and fetches nothing; the user is told the link is invalid.
    void addressesThatLeaveTheHostAreRefused_data() {
        QTest::addColumn<QString>("rowPath");
        QTest::addColumn<int>("item");
        // A row path is refused before any fetch (0), while the Douban piece is only seen inside
        // the fetched page (1).
        QTest::addColumn<int>("fetches");  // the subtitle page, fetched before the Douban piece
        // Joined after host:port, '@' would make host:port user info and evil.example the host.
        QTest::newRow("row path with @, Lumora item") << "@evil.example/sub/1.html" << 0 << 0;
        QTest::newRow("row path with @, film-source item") << "@evil.example/sub/1.html" << 1 << 0;
        QTest::newRow("row path with @, Douban item") << "@evil.example/sub/1.html" << 2 << 0;
        QTest::newRow("row path naming a longer host") << ".evil.example/sub/1.html" << 0 << 0;
        QTest::newRow("row path naming another port") << ":1/sub/1.html" << 1 << 0;
        QTest::newRow("Douban piece with @") << "/sub/1.html" << 2 << 1;
    }
    void addressesThatLeaveTheHostAreRefused() {
        QFETCH(QString, rowPath);
        QFETCH(int, item);
        QFETCH(int, fetches);
        // The link's host part carries '@', which the Douban case must refuse. The keyword "Film"
        // means the film-source cases fail only on the row path.
        server->Route("/sub/1.html", Page(Keywords("Film,x") + "<li><a href=\"https://" +
                                          server->hostPort() + "@evil.example/subject/1/\">d</a>"));
        // This rewrites the hidden path column of row 0 before the row is selected.
        w->list->topLevelItem(0)->setText(0, rowPath);
        w->select(0);

        w->item(item)->trigger();

        QVERIFY(w->desktop.opened.empty());
        QCOMPARE(w->desktop.messages.size(), 1u);
        QCOMPARE(w->desktop.messages[0].text, Local("链接地址无效"));
        QCOMPARE(w->desktop.messages[0].title, Local("信息："));
        QCOMPARE(server->Requests().size(), std::size_t(fetches));
    }

    void menuPopsUpAtTheCursor_data() {
        QTest::addColumn<int>("selectedBefore");  // -1: none
        QTest::addColumn<bool>("onRow");
        QTest::addColumn<QString>("rowPath");  // what the item then acts on
        QTest::newRow("on a row") << -1 << true << "/sub/2.html";
        // With no row selected, rowPath is empty and the first item opens the bare site address.
        QTest::newRow("below the last row, none selected") << -1 << false << "";
        QTest::newRow("below the last row, a row selected") << 2 << false << "/sub/3.html";
    }
    void menuPopsUpAtTheCursor() {
        QFETCH(int, selectedBefore);
        QFETCH(bool, onRow);
        QFETCH(QString, rowPath);
        if (selectedBefore >= 0)
            w->select(selectedBefore);
        const QRect secondRow = w->list->visualItemRect(w->list->topLevelItem(1));
        const QRect lastRow = w->list->visualItemRect(w->list->topLevelItem(2));
        const QPoint local =
            onRow ? QPoint(150, secondRow.center().y()) : QPoint(150, lastRow.bottom() + 60);
        QVERIFY(w->list->viewport()->rect().contains(local));

        const QPoint cursor = RightClick(local);
        QTRY_VERIFY(w->menu->isVisible());
        QCOMPARE(w->menu->geometry().topLeft(), cursor);
        QCOMPARE(QCursor::pos(), cursor);
        SaveWindowWithMenu(onRow ? "link_menu_on_row" : "link_menu_below_rows");

        // Chosen with the right mouse button; it acts on the row selected now.
        QTest::mouseClick(w->menu, Qt::RightButton, {},
                          w->menu->actionGeometry(w->item(0)).center());
        QTRY_VERIFY(!w->menu->isVisible());
        // A right-click on a row selects it (/sub/2.html). A right-click below the rows keeps the
        // earlier selection (/sub/3.html) or leaves none.
        QCOMPARE(w->desktop.opened, std::vector<Text>{SiteHttp() + Text(rowPath.toStdString())});
    }

    void menuCanBeDismissed() {
        const QPoint cursor = RightClick(QPoint(100, 10));
        QTRY_VERIFY(w->menu->isVisible());
        QCOMPARE(w->menu->geometry().topLeft(), cursor);
        // close() runs from the event loop that QTRY_VERIFY spins. Dismissing opens nothing and
        // shows no message.
        QTimer::singleShot(0, w->menu, &QMenu::close);
        QTRY_VERIFY(!w->menu->isVisible());
        QVERIFY(w->desktop.opened.empty());
        QVERIFY(w->desktop.messages.empty());
    }
};

// QTEST_MAIN creates the QApplication and runs the private slots. The moc include is needed
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(LinkActionsTest)
#include "test_link_actions.moc"
