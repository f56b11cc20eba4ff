// The pack window where varneth-pack beside the program is missing or cannot run: the pack says
// why it is not read, in the program's words, both in a message and under the list, and nothing
// is written. Built into a folder of its own where no copy of the tool is placed; the test puts
// there what each case needs.
#include <QCoreApplication>
#include <QFile>

#include "pack_window_test_base.h"

using namespace varneth;
using namespace varneth::testing;

class PackWindowWithoutReaderTest : public PackWindowTestBase {
    Q_OBJECT

    static QString ToolBesideUs() {
#ifdef _WIN32
        return QCoreApplication::applicationDirPath() + QStringLiteral("/varneth-pack.exe");
#else
        return QCoreApplication::applicationDirPath() + QStringLiteral("/varneth-pack");
#endif
    }

  private slots:
    void init() {
        Reset();
        QFile::remove(ToolBesideUs());
    }
    void cleanup() {
        QFile::remove(ToolBesideUs());
    }

    void theReaderIsNamed_data() {
        QTest::addColumn<QByteArray>("toolBytes");  // empty: no tool at all
        QTest::addColumn<int>("kind");
        QTest::newRow("missing") << QByteArray() << int(pack::PackErrorKind::ReaderMissing);
        QTest::newRow("text where the program should be")
            << QByteArray("not a program\n") << int(pack::PackErrorKind::ReaderBroken);
    }
    void theReaderIsNamed() {
        QFETCH(QByteArray, toolBytes);
        QFETCH(int, kind);
        if (!toolBytes.isEmpty()) {
            QFile tool(ToolBesideUs());
            QVERIFY(tool.open(QIODevice::WriteOnly));
            tool.write(toolBytes);
        }
        const auto pack = WritePackFile(folder_->path(), "movie.zip",
                                        demo::MakeZip(UploadFiles(), demo::ZipNames::Utf8));
        auto window = Open(pack);
        const QString said = Message(pack::PackErrorKind(kind));
        QCOMPARE(recorder_.messages, QStringList{said});
        QCOMPARE(window->findChild<QLabel*>("listInfo")->text(), said);
        QCOMPARE(window->entryList()->topLevelItemCount(), 0);
        QCOMPARE(FilesIn(folder_->path()), QStringList{"movie.zip"});
    }
};

QTEST_MAIN(PackWindowWithoutReaderTest)
#include "test_pack_window_without_reader.moc"
