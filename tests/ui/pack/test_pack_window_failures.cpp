// The pack window when things go wrong: hostile packs, a cancel, closing during an extraction, a
// full disk and a damaged pack. Each ends in the library's Chinese message and nothing partial.
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "file_size_cap.h"
#include "pack_window_test_base.h"

using namespace varneth;
using namespace varneth::testing;

class PackWindowFailureTest : public PackWindowTestBase {
    Q_OBJECT

  private slots:
    void init() { Reset(); }

    // Hostile packs through the window: names that climb out land inside the folder, and a bomb
    // ends in its message with nothing partial.
    void hostilePacksEndSafely_data() {
        QTest::addColumn<QByteArray>("pack");
        QTest::addColumn<QString>("message");  // how the summary starts
        QTest::addColumn<int>("files");        // written into the folder
        const std::string srt = Srt("x");
        QTest::newRow("names that climb out")
            << QByteArray::fromStdString(MakeStoredZip({{"../../escape.srt", srt},
                                                        {"/etc/abs.srt", srt},
                                                        {"C:\\x\\..\\..\\drive.srt", srt}},
                                                       false))
            << QStringLiteral("已解压 3 个文件") << 3;
        QTest::newRow("a bomb: 64 MB of zeros in 64 KB")
            << QByteArray::fromStdString(
                   demo::MakeZip({{"bomb.srt", std::string(64 << 20, '\0')}}, demo::ZipNames::Utf8))
            << Message(pack::PackErrorKind::LimitReached) << 0;
    }
    void hostilePacksEndSafely() {
        QFETCH(QByteArray, pack);
        QFETCH(QString, message);
        QFETCH(int, files);
        QVERIFY(QDir(folder_->path()).mkdir("in"));
        const QString in = QDir(folder_->path()).filePath("in");
        auto window = Open(WritePackFile(in, "hostile.zip", pack.toStdString()));
        Extract(*window);
        QCOMPARE(recorder_.messages.size(), 1);
        QVERIFY2(recorder_.messages[0].startsWith(message), qPrintable(recorder_.messages[0]));
        QCOMPARE(FilesIn(in).size(), files + 1);
        QCOMPARE(FilesIn(folder_->path()), QStringList());  // nothing climbed out
    }

    // A cancel leaves the files completed before it, nothing partial, and an existing file as
    // it was; the window stays open for another try.
    void cancelLeavesNothingPartial() {
        std::string lines;
        for (unsigned i = 0; lines.size() < (48u << 20); ++i)
            lines += std::to_string(i * 7919) + "\r\n00:00:01,000 --> 00:00:02,000\r\nline\r\n\r\n";
        const auto pack = WritePackFile(folder_->path(), "Big.zip",
                                        MakeStoredZip({{"a.srt", lines}, {"b.srt", lines}}, false));
        WriteFile(QDir(folder_->path()).filePath("a.srt").toStdString(), "old subtitle");
        auto window = Open(pack);
        QSignalSpy ended(window.get(), &PackWindow::extractionEnded);
        QTest::mouseClick(window->findChild<QPushButton*>("extractButton"), Qt::LeftButton);
        QVERIFY(window->extracting());
        auto* cancel = window->findChild<QPushButton*>("cancelButton");
        QVERIFY(cancel->isVisible());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(ended.wait(20000));

        QVERIFY(window->isVisible());
        QVERIFY(
            window->findChild<QLabel*>("status")->text().startsWith(QStringLiteral("已取消解压")));
        QCOMPARE(FileBytes(QDir(folder_->path()).filePath("a.srt")), QByteArray("old subtitle"));
        for (const QString& name : FilesIn(folder_->path())) {
            if (name != "a.srt" && name != "Big.zip")  // only whole files stay
                QCOMPARE(FileBytes(QDir(folder_->path()).filePath(name)).size(),
                         qsizetype(lines.size()));
        }
    }

    // A cancel in the middle of a many-entry extraction: the summary names every file written
    // before it, exactly the files on disk, and the status counts them.
    void cancelSummaryNamesEveryFileWritten() {
        std::string lines;
        for (unsigned i = 0; lines.size() < (48u << 20); ++i)
            lines += std::to_string(i * 7919) + "\r\n00:00:01,000 --> 00:00:02,000\r\nline\r\n\r\n";
        std::vector<StoredEntry> entries;
        for (int i = 0; i < 40; ++i)
            entries.push_back({"ep" + std::to_string(1000 + i) + ".srt", Srt(std::to_string(i))});
        entries.push_back({"large1.srt", lines});
        entries.push_back({"large2.srt", lines});
        for (int i = 0; i < 10; ++i)
            entries.push_back({"late" + std::to_string(i) + ".srt", Srt("late")});
        const auto pack = WritePackFile(folder_->path(), "Many.zip", MakeStoredZip(entries, false));
        auto window = Open(pack);
        QSignalSpy ended(window.get(), &PackWindow::extractionEnded);
        QTest::mouseClick(window->findChild<QPushButton*>("extractButton"), Qt::LeftButton);
        auto* status = window->findChild<QLabel*>("status");
        // Cancelled once the small files before the large ones are written. A machine fast enough
        // to write the large ones between two looks at the status ends the run whole instead; its
        // summary must name every file on disk all the same.
        QTRY_VERIFY_WITH_TIMEOUT(
            status->text().contains(QStringLiteral("large")) || !ended.isEmpty(), 20000);
        if (ended.isEmpty())
            QTest::mouseClick(window->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 20000);

        QStringList onDisk = FilesIn(folder_->path());
        onDisk.removeAll(QStringLiteral("Many.zip"));
        const bool cancelled = status->text().startsWith(QStringLiteral("已取消解压"));
        if (cancelled) {
            QVERIFY(onDisk.size() >= 40);
            QCOMPARE(status->text(),
                     QStringLiteral("已取消解压，已写入 %1 个文件。").arg(onDisk.size()));
        } else {
            QCOMPARE(onDisk.size(), qsizetype(entries.size()));
        }
        QCOMPARE(recorder_.messages.size(), 1);
        const QStringList summary = recorder_.messages[0].split(QLatin1Char('\n'));
        QCOMPARE(summary[0], (cancelled ? QStringLiteral("解压中止前已写入 %1 个文件：")
                                        : QStringLiteral("已解压 %1 个文件："))
                                 .arg(onDisk.size()));
        QStringList named;
        for (const QString& line : summary.mid(1, onDisk.size())) {
            const QString file = line.section(QStringLiteral("（"), 0, 0);  // notes follow a name
            QCOMPARE(QFileInfo(file).absolutePath(), QDir(folder_->path()).absolutePath());
            named << QFileInfo(file).fileName();
        }
        named.sort();
        QCOMPARE(named, onDisk);
    }

    // Closing the window while it extracts cancels the extraction and closes once it has ended;
    // a window destroyed meanwhile waits for its worker.
    void closingDuringAnExtractionCancelsIt() {
        const auto pack =
            WritePackFile(folder_->path(), "Big.zip",
                          MakeStoredZip({{"a.srt", std::string(64 << 20, 'a')}}, false));
        auto window = Open(pack);
        QSignalSpy ended(window.get(), &PackWindow::extractionEnded);
        QTest::mouseClick(window->findChild<QPushButton*>("extractButton"), Qt::LeftButton);
        window->reject();
        QVERIFY(window->isVisible());  // until the worker has stopped
        QVERIFY(ended.wait(20000));
        QVERIFY(!window->isVisible());
        QCOMPARE(window->result(), int(QDialog::Rejected));
        QVERIFY(recorder_.messages.isEmpty());

        auto again = Open(pack);
        QTest::mouseClick(again->findChild<QPushButton*>("extractButton"), Qt::LeftButton);
        again.reset();
        for (const QString& name : FilesIn(folder_->path())) {  // whole files only, if any
            if (name != "Big.zip")
                QCOMPARE(QFileInfo(QDir(folder_->path()).filePath(name)).size(), qint64(64 << 20));
        }
    }

    // Errors reach the user as the library's Chinese message; a damaged pack still lists what
    // was read before the damage.
    void aFullDiskEndsInItsMessage() {
        if (!FileSizeCap::available())
            QSKIP("no per-process file size cap here to stand in for a full disk");
        const auto pack = WritePackFile(
            folder_->path(), "Movie.zip",
            demo::MakeZip({{"a.srt", Srt(std::string(3 << 20, 'x'))}}, demo::ZipNames::Utf8));
        auto window = Open(pack);
        {
            // A file-size cap stands in for a full disk: writes beyond 1 MB fail with EFBIG.
            FileSizeCap cap(1 << 20);
            Extract(*window);
        }

        QCOMPARE(recorder_.messages.size(), 1);
        QVERIFY2(recorder_.messages[0].startsWith(Message(pack::PackErrorKind::DiskFull)),
                 qPrintable(recorder_.messages[0]));
        QCOMPARE(FilesIn(folder_->path()), QStringList{"Movie.zip"});
        QVERIFY(window->isVisible());
    }

    void aDamagedPackSaysSoInABoxOfTheWindow() {
        std::string zip = MakeStoredZip(
            {{"a.srt", Srt(std::string(5000, 'a'))}, {"b.srt", Srt(std::string(5000, 'b'))}},
            false);
        zip.resize(zip.size() * 3 / 4);  // inside the second entry's data
        const auto pack = WritePackFile(folder_->path(), "Cut.zip", zip);
        QString text;
        QWidget* owner = nullptr;
        int boxes = 0;
        QTimer closer;  // the user reads each box and presses OK
        connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++boxes;
                text = box->text();
                owner = box->parentWidget();
                box->button(QMessageBox::Ok)->click();
            }
        });
        closer.start(20);
        PackWindow window(QString::fromStdString(pack.string()));  // the real message box
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), 10000);
        QCOMPARE(text, Message(pack::PackErrorKind::Damaged));
        QCOMPARE(owner, &window);
        QVERIFY(ItemNamed(window.entryList(), "a.srt"));
        // The entry before the damage previews as it extracts, and no second box comes.
        QTRY_VERIFY2_WITH_TIMEOUT(PreviewText(window).contains("aaaa"),
                                  qPrintable(PreviewText(window)), 10000);
        WaitForPreview(window);
        QCOMPARE(boxes, 1);
    }

    // A nested pack cut short says so on its row; the rest of the pack is listed and extracted,
    // and the pack, not read whole, stays although its deletion was asked for.
    void aDamagedNestedPackIsNamedOnItsRowAndThePackStays() {
        std::string inner = MakeStoredZip(
            {{"in.srt", Srt("inner")}, {"in2.srt", Srt(std::string(5000, 'i'))}}, false);
        inner.resize(inner.size() / 2);
        const auto pack =
            WritePackFile(folder_->path(), "Season.zip",
                          MakeStoredZip({{"Inner.zip", inner}, {"good.srt", Srt("good")}}, false));
        auto window = Open(pack);
        PackEntryList* list = window->entryList();
        QTreeWidgetItem* nested = ItemNamed(list, "Inner.zip");
        QVERIFY(nested);
        QVERIFY2(nested->text(PackEntryList::NoteColumn).startsWith(QStringLiteral("无法")),
                 qPrintable(nested->text(PackEntryList::NoteColumn)));
        QVERIFY(ItemNamed(list, "good.srt"));
        QVERIFY(recorder_.messages.isEmpty());  // the outer pack itself is whole
        window->findChild<QCheckBox*>("deletePack")->setChecked(true);
        Extract(*window);
        QVERIFY(FilesIn(folder_->path()).contains("good.srt"));
        QVERIFY(QFileInfo::exists(QString::fromStdString(pack.string())));
        QCOMPARE(recorder_.messages.size(), 1);
        QVERIFY2(!recorder_.messages[0].contains(QStringLiteral("字幕包已删除")),
                 qPrintable(recorder_.messages[0]));
    }
};

QTEST_MAIN(PackWindowFailureTest)
#include "test_pack_window_failures.moc"
