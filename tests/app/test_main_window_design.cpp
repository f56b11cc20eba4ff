// The main window as designed: geometry before and after creation, every control's kind, caption,
// font, colours and initial state, the list's columns and its reaction to clicks.
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/design_fonts.h"
#include "ui/browser/listing_fixture.h"
#include "ui/download/download_test_support.h"

using namespace varneth;
using namespace varneth::testing;

namespace {

struct DesignedControl {
    const char* name;
    QRect designed;
    QRect afterCreation;
};
// Every afterCreation rectangle is its designed one moved up by 300 px (728 to 428, 758 to 458,
// 719 to 419), and the list alone loses 300 px of height (713 to 413). This matches the window
// going from 820 to 520 px high. The list stays at y 0.
const DesignedControl kControls[] = {
    {"组合框1", {452, 728, 84, 20}, {452, 428, 84, 20}},
    {"编辑框1", {40, 758, 402, 24}, {40, 458, 402, 24}},
    {"按钮_搜索", {454, 758, 75, 24}, {454, 458, 75, 24}},
    {"标签1", {196, 721, 97, 28}, {196, 421, 97, 28}},
    {"按钮_下一页", {329, 719, 104, 32}, {329, 419, 104, 32}},
    {"按钮_上一页", {48, 719, 104, 32}, {48, 419, 104, 32}},
    {"超级列表框1", {8, 0, 554, 713}, {8, 0, 554, 413}},
};

// The Chinese literals in this test are UTF-8 bytes, so each one goes through fromUtf8 before it
// is compared with a widget's QString.
QString U(const char* s) {
    return QString::fromUtf8(s);
}

// Where the window belongs on the screen the test runs on: centred at the designed 560 x 820,
// kept inside the screen.
QPoint ExpectedTopLeft() {
    // For a 1920 x 1080 screen this gives ((1920 - 560) / 2, (1080 - 820) / 2) = (680, 130). On a
    // screen narrower or shorter than the design, the max clamps that coordinate to 0. The 820
    // height is used even after the window shrinks, because the window keeps its top-left corner.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return {std::max((screen.width() - 560) / 2, 0), std::max((screen.height() - 820) / 2, 0)};
}

}  // namespace

class MainWindowDesignTest : public QObject {
    Q_OBJECT

  private:
    // Created once in initTestCase and dropped in cleanupTestCase, so every WindowOnSite in every
    // test runs against this same site.
    std::unique_ptr<demo::DemoSite> site_;

  private slots:
    void initTestCase() {
        site_ = std::make_unique<demo::DemoSite>();
        TrustSite(*site_);
    }
    void cleanupTestCase() { site_.reset(); }

    // Before OnMainWindowCreated the state has no base address and page 0, yet both matchers
    // already exist. Creation then shrinks the window and fills in the base address with page 1.
    void layoutBeforeAndAfterCreation() {
        WindowOnSite w(*site_);
        QCOMPARE(w.state.ListBaseUrl, Text());
        QCOMPARE(w.state.CurrentPage, 0);
        QVERIFY(w.state.ListMatcher && w.state.LinkMatcher);
        QCOMPARE(w.window->pos(), ExpectedTopLeft());
        QCOMPARE(w.window->size(), QSize(560, 820));
        for (const DesignedControl& c : kControls) {
            QWidget* control = w.Find<QWidget>(c.name);
            QVERIFY2(control, c.name);
            QCOMPARE(control->geometry(), c.designed);
        }

        // Creation runs before show(), so the window is first exposed at 560 x 520. The position
        // check after it shows the shrink keeps the top-left corner instead of centring again on
        // 520.
        w.window->OnMainWindowCreated();
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QCOMPARE(w.window->pos(), ExpectedTopLeft());
        QCOMPARE(w.window->size(), QSize(560, 520));
        for (const DesignedControl& c : kControls)
            QCOMPARE(w.Find<QWidget>(c.name)->geometry(), c.afterCreation);
        QCOMPARE(w.state.ListBaseUrl, w.state.addresses.siteBase + "/newsubs?p=");
        QCOMPARE(w.state.CurrentPage, 1);
        // The page loads start only after creation. The demo site's first page must give at least
        // 30 rows.
        QVERIFY(w.WaitForLoads());
        QVERIFY(w.list()->topLevelItemCount() >= 30);
        // A screenshot is saved only when VARNETH_GRAB_DIR is set, so normal runs write nothing.
        if (qEnvironmentVariableIsSet("VARNETH_GRAB_DIR")) {
            w.window->grab().save(qEnvironmentVariable("VARNETH_GRAB_DIR") + "/main_window.png");
        }
    }

    // The expected (680, 130) holds only on this screen size, as ExpectedTopLeft's arithmetic
    // shows, so other screens skip. The final wait lets the loads started by creation finish
    // before the window is destroyed.
    void onTheDesignScreenTheWindowOpensAt680By130() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        if (screen.size() != QSize(1920, 1080))
            QSKIP("needs the 1920 x 1080 screen");
        WindowOnSite w(*site_);
        w.window->OnMainWindowCreated();
        QCOMPARE(w.window->geometry(), QRect(680, 130, 560, 520));
        QVERIFY(w.WaitForLoads());
    }

    void windowFrame() {
        WindowOnSite w(*site_);
        QCOMPARE(w.window->windowTitle(), QString("Varneth"));
        const Qt::WindowFlags flags = w.window->windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        // Before creation the size is fixed by equal minimum and maximum sizes. After creation
        // both become 560 x 520, so the shrink leaves it unresizable.
        QCOMPARE(w.window->minimumSize(), w.window->maximumSize());  // not resizable
        w.window->OnMainWindowCreated();
        QCOMPARE(w.window->minimumSize(), QSize(560, 520));
        QCOMPARE(w.window->maximumSize(), QSize(560, 520));
        QVERIFY(w.WaitForLoads());
    }

    void controlsAsDesigned() {
        WindowOnSite w(*site_);
        auto* combo = w.Find<QComboBox>("组合框1");
        QVERIFY(!combo->isEditable());
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(0), U("全部字幕"));
        QCOMPARE(combo->itemText(1), U("电影字幕"));
        QCOMPARE(combo->itemText(2), U("美剧字幕"));
        QCOMPARE(combo->currentIndex(), 0);

        auto* edit = w.Find<QLineEdit>("编辑框1");
        QCOMPARE(edit->text(), U("输入要搜索的字幕名称"));
        // The edit starts out holding grey text on white. itsPartsAreWiredIn checks that this text
        // clears once the box takes focus.
        QCOMPARE(edit->palette().color(QPalette::Text), QColor(192, 192, 192));
        QCOMPARE(edit->palette().color(QPalette::Base), QColor(Qt::white));

        struct Caption {
            const char* name;
            const char* text;
            const char* font;
            bool bold;
            bool enabled;
        };
        // All three buttons use 14 px fonts. The two page buttons are bold in one family and the
        // search button is not bold in another. Only the previous-page button starts disabled.
        const Caption buttons[] = {{"按钮_搜索", "搜索字幕", kFontYaHei, false, true},
                                   {"按钮_下一页", "下一页", kFontNewSong, true, true},
                                   {"按钮_上一页", "上一页", kFontNewSong, true, false}};
        for (const Caption& b : buttons) {
            auto* button = w.Find<QPushButton>(b.name);
            QCOMPARE(button->text(), U(b.text));
            QCOMPARE(button->font().family(), DesignFamily(b.font));
            QCOMPARE(button->font().pixelSize(), 14);
            QCOMPARE(button->font().bold(), b.bold);
            QCOMPARE(button->isEnabled(), b.enabled);
        }
        QLabel* label = w.label();
        QCOMPARE(label->text(), QString());
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->font().family(), DesignFamily(kFontYaHei));
        QCOMPARE(label->font().pixelSize(), 14);
        QVERIFY(!label->font().bold());

        // Every control but the label is a tab stop, in the design's order.
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        // The walk below skips every NoFocus widget in the focus chain, such as the label, so only
        // tab stops are compared. The last entry has no successor to check.
        const char* const order[] = {"组合框1",     "编辑框1",     "按钮_搜索",
                                     "按钮_下一页", "按钮_上一页", "超级列表框1"};
        for (std::size_t i = 0; i < std::size(order); ++i) {
            QWidget* control = w.Find<QWidget>(order[i]);
            QVERIFY(control->focusPolicy() & Qt::TabFocus);
            if (i + 1 < std::size(order)) {
                QWidget* next = control->nextInFocusChain();
                while (next && next->focusPolicy() == Qt::NoFocus)
                    next = next->nextInFocusChain();
                QCOMPARE(next, w.Find<QWidget>(order[i + 1]));
            }
        }

        // The menu is looked up by object name; it must exist but stay hidden until the list asks
        // for it.
        auto* menu = w.Find<QMenu>("打开链接");
        QVERIFY(menu);
        QCOMPARE(menu->title(), U("打开链接"));
        QVERIFY(!menu->isVisible());
        QStringList items;
        for (QAction* a : menu->actions())
            items << a->text();
        QCOMPARE(items, QStringList({U("打开Lumora链接"), U("打开片源链接"), U("打开豆瓣链接")}));
    }

    void designFontsAreSubstituted_data() {
        QTest::addColumn<QString>("design");
        QTest::addColumn<QString>("installed");
        // Each row pairs a design family with the font installed on the test machine that
        // QFontInfo must resolve to.
        QTest::newRow("微软雅黑") << U(kFontYaHei) << QString("WenQuanYi Micro Hei");
        QTest::newRow("楷体") << U(kFontKai) << QString("AR PL UKai CN");
        QTest::newRow("新宋体") << U(kFontNewSong) << QString("AR PL UMing CN");
    }
    void designFontsAreSubstituted() {
        QFETCH(QString, design);
        QFETCH(QString, installed);
        // PrepareDesignFonts runs before DesignFont in every row. QFontInfo reports the font
        // actually matched, which must be the installed one at exactly 19 px.
        PrepareDesignFonts();
        const QFont font = DesignFont(design.toUtf8().constData(), 19);
        // Asked for by the design's name where that font is installed (always on Windows),
        // else by the stand-in's; either way the stand-in is what this machine draws with.
        QVERIFY(font.family() == design || font.family() == installed);
        QCOMPARE(QFontInfo(font).family(), installed);
        QCOMPARE(QFontInfo(font).pixelSize(), 19);
        // The design's fonts are drawn as the rest of the program's text is.
        QCOMPARE(font.hintingPreference(), QApplication::font().hintingPreference());
    }

    void listAsDesigned() {
        WindowOnSite w(*site_);
        QTreeWidget* list = w.list();
        QCOMPARE(list->font().family(), DesignFamily(kFontKai));
        QCOMPARE(list->font().pixelSize(), 19);
        QVERIFY(!list->font().bold());
        QCOMPARE(list->columnCount(), 4);
        // Column 0 is zero wide and hidden. The visible columns take 40 + 400 + 93 = 533 px of the
        // list's 554.
        const int widths[] = {0, 40, 400, 93};
        const char* headers[] = {"", "", "字幕名称", "上传时间"};
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(list->columnWidth(c), widths[c]);
            QCOMPARE(list->headerItem()->text(c), U(headers[c]));
        }
        QVERIFY(list->isColumnHidden(0));
        QVERIFY(!list->header()->isHidden());
        QVERIFY(!list->header()->sectionsClickable());
        QVERIFY(!list->isSortingEnabled());
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!list->rootIsDecorated());
        QCOMPARE(list->palette().color(QPalette::Text), QColor(0, 255, 255));
        QCOMPARE(list->palette().color(QPalette::Base), QColor(192, 192, 192));
        // A style hint of 0 means the style does not activate items on a single click. The clicks
        // below check the same thing through signals.
        QCOMPARE(
            list->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, list),
            0);

        w.window->OnMainWindowCreated();
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QVERIFY(w.WaitForLoads());
        QVERIFY(list->topLevelItemCount() > 3);
        // Only the visible columns 1 to 3 are checked for centring, and only on the first row.
        for (int c = 1; c <= 3; ++c)
            QCOMPARE(list->topLevelItem(0)->textAlignment(c), int(Qt::AlignCenter));

        // A single click selects a row and activates nothing; a header click sorts nothing.
        QSignalSpy activated(list, &QTreeWidget::itemActivated);
        // The third row is clicked at its centre; afterwards it must be current and the only
        // selected item.
        const QRect third = list->visualItemRect(list->topLevelItem(2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(list->currentItem(), list->topLevelItem(2));
        QCOMPARE(list->selectedItems().size(), 1);
        // The selected row is dark blue on cyan, focused or not, and is painted so.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            QCOMPARE(list->palette().color(group, QPalette::Highlight), QColor(0, 255, 255));
            QCOMPARE(list->palette().color(group, QPalette::HighlightedText), QColor(0, 32, 96));
        }
        if (const QString shots = qEnvironmentVariable("VARNETH_SHOTS_DIR"); !shots.isEmpty())
            w.window->grab().save(shots + "/main_selected_row.png");
        // The viewport is grabbed after the click. The pixel 4 px inside the clicked row must show
        // the highlight, and the pixel one row height lower must show (0, 96, 192), so the
        // highlight covers that one row only.
        const QImage shot = list->viewport()->grab().toImage();
        // Within a shade: a style may lay a light line over the current row.
        const auto looksLike = [](QRgb pixel, QColor want) {
            const QColor got(pixel);
            // A channel may be off by up to 23 either way, so a light line a style draws over the
            // current row still passes.
            return std::abs(got.red() - want.red()) < 24 &&
                   std::abs(got.green() - want.green()) < 24 &&
                   std::abs(got.blue() - want.blue()) < 24;
        };
        QVERIFY(looksLike(shot.pixel(third.left() + 4, third.center().y()), QColor(0, 255, 255)));
        QVERIFY(looksLike(shot.pixel(third.left() + 4, third.center().y() + third.height()),
                          QColor(0, 96, 192)));
        QCOMPARE(activated.count(), 0);
        const QString firstTitle = list->topLevelItem(0)->text(2);
        // This clicks 20 px into the third header section at y 5. The first row's title staying
        // the same shows the click sorted nothing.
        QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {},
                          QPoint(list->header()->sectionPosition(2) + 20, 5));
        QCOMPARE(list->topLevelItem(0)->text(2), firstTitle);
    }

    // The search box, the link menu and the download window are wired into this window.
    void itsPartsAreWiredIn() {
        WindowOnSite w(*site_);
        w.window->OnMainWindowCreated();
        w.window->show();
        // Activating and waiting for the window to become active lets setFocus below actually move
        // focus into the edit.
        w.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        QVERIFY(w.WaitForLoads());

        auto* edit = w.Find<QLineEdit>("编辑框1");
        edit->setFocus();
        // QTRY keeps checking until the hint text clears, since the clearing need not happen in
        // the same event.
        QTRY_COMPARE(edit->text(), QString());  // the hint gives way to typing

        QTreeWidget* list = w.list();
        QCOMPARE(list->contextMenuPolicy(), Qt::CustomContextMenu);
        bool closed = false;
        // The handler is registered before the double-click, so the modal that activation opens is
        // closed and the test goes on instead of waiting on it.
        varneth::testing::WhenModalAppears<QWidget>([&closed](QWidget* modal) {
            closed = true;
            modal->close();
        });
        const QRect third = list->visualItemRect(list->topLevelItem(2));
        QSignalSpy activated(list, &QTreeWidget::itemActivated);
        // A double-click as the window system delivers it: a click, then the double-click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(activated.count(), 1);
        QTRY_VERIFY(closed);
        // The third item, index 2, is stored as row 3, so rows are counted from 1.
        QCOMPARE(w.state.SelectedRow, 3);
        QVERIFY(!w.state.DownloadPageUrl.empty());
    }
};

QTEST_MAIN(MainWindowDesignTest)
#include "test_main_window_design.moc"
