// The pack window on packs written at test time: the list, checking, the preview with an
// encoding override, extraction with its options and summary, cancel, errors in Chinese, and
// naming for a video.
#include <signal.h>
#include <sys/resource.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "pack/pack_error.h"
#include "pack_window_fixture.h"
#include "ui/download/download_test_support.h"
#include "ui/pack/pack_entry_list.h"
#include "ui/pack/pack_preview.h"
#include "ui/pack/pack_window.h"

using namespace varneth;
using namespace varneth::testing;

namespace {

QString Message(pack::PackErrorKind kind) {
    return QString::fromUtf8(pack::UserMessage(kind).data());
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QTreeWidgetItem* ItemNamed(PackEntryList* list, const QString& name) {
    const auto found = list->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

}  // namespace

class PackWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    PackWindowRecorder recorder_;

    std::unique_ptr<PackWindow> Open(const std::filesystem::path& pack) {
        auto window =
            std::make_unique<PackWindow>(QString::fromStdString(pack.string()), recorder_.Hooks());
        window->show();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!window->listing(), 10000); }();
        return window;
    }
    static void WaitForPreview(PackWindow& window) {
        QTRY_VERIFY_WITH_TIMEOUT(!window.preview()->busy(), 10000);
    }
    static QString PreviewInfo(PackWindow& window) {
        return window.findChild<QLabel*>("previewInfo")->text();
    }
    static QString PreviewText(PackWindow& window) {
        return window.findChild<QPlainTextEdit*>("previewText")->toPlainText();
    }
    // Presses "解压" (by Enter, as the default button) and waits for the end.
    static void Extract(PackWindow& window) {
        QSignalSpy ended(&window, &PackWindow::extractionEnded);
        QTest::keyClick(window.findChild<PackEntryList*>(), Qt::Key_Return);
        QVERIFY(ended.wait(20000));
    }

  private slots:
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        recorder_ = PackWindowRecorder{};
    }

    void listsEntriesWithSubtitlesCheckedAndSimplifiedFirst() {
        const auto pack = WritePackFile(folder_->path(), "Movie.zip",
                                        demo::MakeZip(UploadFiles(), demo::ZipNames::CodePage936));
        auto window = Open(pack);
        QCOMPARE(window->windowTitle(), QStringLiteral("字幕包 - Movie.zip"));
        auto* extract = window->findChild<QPushButton*>("extractButton");
        QCOMPARE(extract->text(), QStringLiteral("解压"));
        QVERIFY(extract->isDefault() && extract->isEnabled());

        PackEntryList* list = window->entryList();
        QCOMPARE(list->topLevelItemCount(), 5);
        QCOMPARE(list->topLevelItem(0)->text(PackEntryList::NameColumn),
                 QStringLiteral("Movie.简体.srt"));  // decoded from code page 936
        QCOMPARE(list->topLevelItem(0)->text(PackEntryList::LanguageColumn),
                 QStringLiteral("简体"));
        QCOMPARE(list->topLevelItem(1)->text(PackEntryList::NameColumn),
                 QStringLiteral("Movie.双语.srt"));
        QVERIFY(!list->topLevelItem(0)->text(PackEntryList::SizeColumn).isEmpty());
        QCOMPARE(list->CheckedPaths().size(), std::size_t(4));
        QTreeWidgetItem* readme = ItemNamed(list, "readme.txt");
        QCOMPARE(readme->checkState(PackEntryList::NameColumn), Qt::Unchecked);
        QVERIFY(readme->flags() & Qt::ItemIsUserCheckable);
        // The first subtitle is previewed at once.
        WaitForPreview(*window);
        QVERIFY2(PreviewText(*window).contains(QString::fromUtf8(kSimplified)),
                 qPrintable(PreviewText(*window)));
        QVERIFY(PreviewInfo(*window).contains("GB18030"));
        QVERIFY(recorder_.messages.isEmpty());

        const QString shots = qEnvironmentVariable("VARNETH_SHOTS_DIR");
        if (!shots.isEmpty())
            window->grab().save(shots + "/pack_window.png");
    }

    // A locked subtitle inside a pack inside the pack: shown in place, greyed, never checkable.
    void lockedAndNestedEntriesAreShownButNotCheckable() {
        std::vector<demo::PackFile> files = UploadFiles();
        const std::string locked = demo::MakeZip({files[2]}, demo::ZipNames::Utf8, "secret");
        const std::string inner =
            demo::MakeZip({{"Movie.简体.srt", files[4].data}, {"Locked.zip", locked}},
                          demo::ZipNames::CodePage936);
        const auto pack =
            WritePackFile(folder_->path(), "Movie.rar",
                          MakeRar5({{"Movie.English.srt", files[1].data}, {"Inner.zip", inner}}));
        auto window = Open(pack);
        PackEntryList* list = window->entryList();
        QTreeWidgetItem* nested = ItemNamed(list, "Inner.zip");
        QVERIFY(nested);
        QVERIFY(!(nested->flags() & Qt::ItemIsUserCheckable));
        QTreeWidgetItem* simplified = ItemNamed(list, "Movie.简体.srt");
        QCOMPARE(simplified->parent(), nested);
        QCOMPARE(simplified->checkState(PackEntryList::NameColumn), Qt::Checked);
        QTreeWidgetItem* secret = ItemNamed(list, "Movie.繁体.srt");
        QVERIFY(secret && secret->parent() && secret->parent()->parent() == nested);
        QCOMPARE(secret->text(PackEntryList::NoteColumn), QStringLiteral("已加密，无法解压"));
        QVERIFY(!(secret->flags() & Qt::ItemIsUserCheckable));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(secret).topLeft() + QPoint(8, 4));
        QCOMPARE(secret->checkState(PackEntryList::NameColumn), Qt::Unchecked);
        const std::vector<std::string> checked = list->CheckedPaths();
        QCOMPARE(checked.size(), std::size_t(2));
        QCOMPARE(checked[1], std::string("Inner.zip/Movie.简体.srt"));

        // The inner pack's names are code page 936 inside a pack of UTF-8 names: its entries
        // are found again for the preview and the extraction.
        list->setCurrentItem(simplified);
        WaitForPreview(*window);
        QVERIFY2(PreviewText(*window).contains(QString::fromUtf8(kSimplified)),
                 qPrintable(PreviewText(*window)));
        Extract(*window);
        QCOMPARE(FilesIn(folder_->path()),
                 (QStringList{"Movie.English.srt", "Movie.rar", "Movie.简体.srt"}));
        QVERIFY(recorder_.messages.size() == 1 && !recorder_.messages[0].contains("加密"));
    }

    void checkingDecidesWhatIsExtracted() {
        const auto pack = WritePackFile(folder_->path(), "Movie.zip",
                                        demo::MakeZip(UploadFiles(), demo::ZipNames::CodePage936));
        auto window = Open(pack);
        PackEntryList* list = window->entryList();
        auto* extract = window->findChild<QPushButton*>("extractButton");
        for (QTreeWidgetItemIterator it(list); *it; ++it)
            (*it)->setCheckState(PackEntryList::NameColumn, Qt::Unchecked);
        QVERIFY(!extract->isEnabled());
        ItemNamed(list, "Movie.English.srt")->setCheckState(PackEntryList::NameColumn, Qt::Checked);
        QVERIFY(extract->isEnabled());

        Extract(*window);
        const QString written = QDir(folder_->path()).filePath("Movie.English.srt");
        QCOMPARE(FilesIn(folder_->path()), (QStringList{"Movie.English.srt", "Movie.zip"}));
        QCOMPARE(recorder_.messages.size(), 1);
        QVERIFY2(recorder_.messages[0].contains(written), qPrintable(recorder_.messages[0]));
        QCOMPARE(window->result(), int(QDialog::Accepted));  // done: the window has closed
    }

    void previewFollowsAnEncodingOverride() {
        const auto pack = WritePackFile(folder_->path(), "Movie.zip",
                                        demo::MakeZip(UploadFiles(), demo::ZipNames::CodePage936));
        auto window = Open(pack);
        WaitForPreview(*window);
        window->entryList()->setCurrentItem(ItemNamed(window->entryList(), "Movie.繁体.srt"));
        WaitForPreview(*window);
        QVERIFY(PreviewText(*window).contains(QString::fromUtf8(kTraditional)));
        QVERIFY2(PreviewInfo(*window).contains("Big5") && PreviewInfo(*window).contains("繁体"),
                 qPrintable(PreviewInfo(*window)));

        auto* encoding = window->findChild<QComboBox*>("previewEncoding");
        encoding->setCurrentIndex(encoding->findText("GB18030"));
        emit encoding->activated(encoding->currentIndex());
        WaitForPreview(*window);
        QVERIFY(PreviewInfo(*window).contains(QStringLiteral("GB18030（手动选择）")));
        QVERIFY(!PreviewText(*window).contains(QString::fromUtf8(kTraditional)));
        QVERIFY(PreviewText(*window).contains("00:00:01,000 --> 00:00:03,000"));

        // The choice stays with its entry, and the extraction decodes with it.
        window->entryList()->setCurrentItem(ItemNamed(window->entryList(), "Movie.English.srt"));
        WaitForPreview(*window);
        QCOMPARE(encoding->currentIndex(), 0);
        QCOMPARE(window->preview()->overrides().size(), std::size_t(1));
    }

    void extractsAsUtf8AndDeletesThePackWhenAsked() {
        const auto pack = WritePackFile(folder_->path(), "Movie.zip",
                                        demo::MakeZip(UploadFiles(), demo::ZipNames::CodePage936));
        auto window = Open(pack);
        auto* encoding = window->findChild<QComboBox*>("targetEncoding");
        encoding->setCurrentIndex(encoding->findText("UTF-8"));
        window->findChild<QCheckBox*>("deletePack")->setChecked(true);
        Extract(*window);

        QCOMPARE(FilesIn(folder_->path()), (QStringList{"Movie.English.srt", "Movie.双语.srt",
                                                        "Movie.简体.srt", "Movie.繁体.srt"}));
        const QString simplified = QDir(folder_->path()).filePath("Movie.简体.srt");
        QCOMPARE(FileBytes(simplified), QByteArray::fromStdString(Srt(kSimplified)));
        QCOMPARE(FileBytes(QDir(folder_->path()).filePath("Movie.繁体.srt")),
                 QByteArray::fromStdString(Srt(kTraditional)));
        QCOMPARE(recorder_.messages.size(), 1);
        QVERIFY(recorder_.messages[0].contains(simplified));
        QVERIFY(recorder_.messages[0].contains(QStringLiteral("字幕包已删除")));
    }

    void namesForAVideoBesideIt() {
        const auto pack = WritePackFile(folder_->path(), "Movie.zip",
                                        demo::MakeZip(UploadFiles(), demo::ZipNames::CodePage936));
        QVERIFY(QDir(folder_->path()).mkdir("videos"));
        const QString videos = QDir(folder_->path()).filePath("videos");
        recorder_.video = QDir(videos).filePath("Show.S01E02.mkv");
        WriteFile(recorder_.video.toStdString(), "video");
        auto window = Open(pack);
        QTest::mouseClick(window->findChild<QPushButton*>("nameForVideo"), Qt::LeftButton);
        auto* target = window->findChild<QLineEdit*>("targetFolder");
        QCOMPARE(target->text(), videos);
        QVERIFY(!target->isEnabled());
        auto* encoding = window->findChild<QComboBox*>("targetEncoding");
        encoding->setCurrentIndex(encoding->findText("UTF-8"));
        Extract(*window);

        QCOMPARE(FilesIn(videos),
                 (QStringList{"Show.S01E02.chs.eng.srt", "Show.S01E02.chs.srt",
                              "Show.S01E02.cht.srt", "Show.S01E02.eng.srt", "Show.S01E02.mkv"}));
        QCOMPARE(FileBytes(QDir(videos).filePath("Show.S01E02.chs.srt")),
                 QByteArray::fromStdString(Srt(kSimplified)));
        QVERIFY(QFileInfo::exists(QString::fromStdString(pack.string())));  // kept by default
    }

    // A cancel leaves the files completed before it, nothing partial, and an existing file as
    // it was; the window stays open for another try.
    void cancelLeavesNothingPartial() {
        std::string lines;
        for (int i = 0; lines.size() < (48u << 20); ++i)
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
        const auto pack = WritePackFile(
            folder_->path(), "Movie.zip",
            demo::MakeZip({{"a.srt", Srt(std::string(3 << 20, 'x'))}}, demo::ZipNames::Utf8));
        auto window = Open(pack);
        // A file-size limit stands in for a full disk: writes beyond 1 MB fail with EFBIG.
        signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit small = previous;
        small.rlim_cur = 1 << 20;
        setrlimit(RLIMIT_FSIZE, &small);
        Extract(*window);
        setrlimit(RLIMIT_FSIZE, &previous);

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
        zip.resize(7000);  // inside the second entry's data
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
        QTest::qWait(300);  // the preview fails the same way, and says nothing more
        QCOMPARE(boxes, 1);
    }
};

QTEST_MAIN(PackWindowTest)
#include "test_pack_window.moc"
