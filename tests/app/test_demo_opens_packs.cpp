// The demo as the README's first command builds it opens its own packs. This test is built into
// the demo's folder and builds with it (nothing else puts varneth-pack there), so its pack
// windows look for the tool where the demo's do: a demo built without its tool fails here.
#include <QTest>

#include "demo_catalogue.h"
#include "subtitle_files.h"
#include "ui/pack/pack_window_test_base.h"

using namespace varneth;
using namespace varneth::testing;

namespace {

// The first file behind a demo link whose name ends with `suffix`.
demo::SubtitleFile DemoFileEndingWith(const std::string& suffix) {
    const demo::Catalogue catalogue;
    for (const demo::Subtitle& s : catalogue.all())
        for (int n = 1; n <= s.linkCount; ++n)
            if (demo::SubtitleFile file = demo::MakeSubtitleFile(s, n); file.name.ends_with(suffix))
                return file;
    return {};
}

}  // namespace

class DemoOpensPacksTest : public PackWindowTestBase {
    Q_OBJECT

  private slots:
    void init() { Reset(); }

    void everyKindOfDemoPackOpens_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("zip") << ".pack.zip";
        QTest::newRow("7z") << ".7z";
        QTest::newRow("RAR with a zip inside") << ".rar";
        QTest::newRow("season") << ".Complete.zip";
    }
    void everyKindOfDemoPackOpens() {
        QFETCH(QString, suffix);
        const demo::SubtitleFile file = DemoFileEndingWith(suffix.toStdString());
        QVERIFY(!file.bytes.empty());
        auto window = Open(WritePackFile(folder_->path(), file.name, file.bytes));
        QVERIFY2(recorder_.messages.isEmpty(), qPrintable(recorder_.messages.join('\n')));
        QVERIFY(window->entryList()->CheckedIds().size() >= 2);
        QVERIFY(window->findChild<QLabel*>("listInfo")->text().startsWith(QStringLiteral("共 ")));
    }

    // And its extraction runs in the tool too.
    void aDemoPackIsExtracted() {
        const demo::SubtitleFile file = DemoFileEndingWith(".7z");
        auto window = Open(WritePackFile(folder_->path(), file.name, file.bytes));
        const int checked = static_cast<int>(window->entryList()->CheckedIds().size());
        Extract(*window);
        QCOMPARE(FilesIn(folder_->path()).size(), 1 + checked);
        QCOMPARE(recorder_.messages.size(), 1);  // the summary
    }
};

QTEST_MAIN(DemoOpensPacksTest)
#include "test_demo_opens_packs.moc"
