// The pack window on packs that make the reading library run away with memory or time: the two
// of libarchive's test suite end in a clear message while the window keeps painting and stays
// usable, and closing the window while such a pack is being read returns at once.
#include <QElapsedTimer>
#include <QPushButton>

#include "pack_window_test_base.h"
#include "support/environment.h"
#include "ui/pack/saved_file.h"

using namespace varneth;
using namespace varneth::testing;

namespace {

std::filesystem::path Fixture(const char* name) {
    return std::filesystem::path(VARNETH_LIBARCHIVE_FIXTURES) / name;
}

// Counts the paints of a widget: a window whose thread is held up paints nothing.
class PaintCounter : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

}  // namespace

class PackWindowCostlyTest : public PackWindowTestBase {
    Q_OBJECT

  private slots:
    void init() { Reset(); }

    void aCostlyPackEndsInAClearMessage_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("messages");
        const QString tooCostly = Message(pack::PackErrorKind::TooCostly);
        QCOMPARE(tooCostly, QStringLiteral("字幕包太复杂或已损坏，已停止读取"));
        // A gzip that holds itself: the reader allocates without end until a cap ends it, or,
        // where its memory holds out (libarchive's Windows build), the expansion guard sees a
        // bomb.
        QTest::newRow("recursive gzip")
            << "test_read_filter_gzip_recursive.gz"
            << QStringList{tooCostly, Message(pack::PackErrorKind::LimitReached)};
        // A RAR whose decoder asks for a gigabyte at once: the memory cap refuses it, which the
        // decoder reports as bad data, or ends the reader.
        QTest::newRow("unbound RAR tables")
            << "test_read_format_rar_unbound_staticdata.rar"
            << QStringList{tooCostly, Message(pack::PackErrorKind::Damaged)};
    }
    void aCostlyPackEndsInAClearMessage() {
        QFETCH(QString, file);
        QFETCH(QStringList, messages);
        const std::filesystem::path pack = Fixture(file.toUtf8().constData());
        if (!std::filesystem::exists(pack))
            QSKIP("the libarchive test packs are not beside the clone");
#if defined(__SANITIZE_THREAD__)
        // ThreadSanitizer maps terabytes of shadow memory, so its child runs without a memory
        // cap: the RAR's gigabyte is then granted and the pack lists. Time still caps the gzip.
        if (file.endsWith(".rar"))
            QSKIP("no memory cap on a child under ThreadSanitizer");
#endif
        if (file.endsWith(".rar") && RunningUnderWine())
            QSKIP(
                "wine does not enforce a job's memory limit: the RAR decoder gets its tables "
                "and the pack lists");
        PackWindow window(QString::fromStdString(pack.string()), recorder_.Hooks());
        window.show();
        auto* info = window.findChild<QLabel*>("listInfo");
        PaintCounter counter;
        info->installEventFilter(&counter);
        // While the pack is read, the window repaints whenever asked.
        for (int asked = 1; asked <= 3 && window.listing(); ++asked) {
            info->update();
            QTRY_VERIFY_WITH_TIMEOUT(counter.paints >= asked || !window.listing(), 5000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!window.listing(), 60000);
        QVERIFY(!recorder_.messages.isEmpty());
        QVERIFY2(messages.contains(recorder_.messages.first()),
                 qPrintable(recorder_.messages.first()));
        // Still a window: it paints, and its buttons answer.
        const int before = counter.paints;
        info->update();
        QTRY_VERIFY(counter.paints > before);
        QVERIFY(window.isVisible());
        QTest::mouseClick(window.findChild<QPushButton*>("closeButton"), Qt::LeftButton);
        QVERIFY(!window.isVisible());
    }

    // The window goes while the child still reads the pack: the child is ended, not waited for.
    void closingDuringASlowListingReturnsAtOnce() {
        const std::filesystem::path pack = Fixture("test_read_filter_gzip_recursive.gz");
        if (!std::filesystem::exists(pack))
            QSKIP("the libarchive test packs are not beside the clone");
        auto window =
            std::make_unique<PackWindow>(QString::fromStdString(pack.string()), recorder_.Hooks());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->listing());
        QElapsedTimer closing;
        closing.start();
        window.reset();
        const qint64 ms = closing.elapsed();
        qInfo("closed in %lld ms", static_cast<long long>(ms));
        QVERIFY2(ms < 2000, qPrintable(QString::number(ms)));
        QVERIFY(recorder_.messages.isEmpty());
    }

    // The download dialog tells a saved pack on its own thread: by the first bytes, never by
    // opening the pack, so a gzip that holds itself is a pack at once, not a hang.
    void aSavedCostlyPackIsToldByItsFirstBytes() {
        const std::filesystem::path pack = Fixture("test_read_filter_gzip_recursive.gz");
        if (!std::filesystem::exists(pack))
            QSKIP("the libarchive test packs are not beside the clone");
        QElapsedTimer sniffing;
        sniffing.start();
        QCOMPARE(SniffSavedFile(QString::fromStdString(pack.string())), SavedFileKind::Pack);
        QVERIFY2(sniffing.elapsed() < 2000, qPrintable(QString::number(sniffing.elapsed())));
    }
};

QTEST_MAIN(PackWindowCostlyTest)
#include "test_pack_window_costly.moc"
