// The pack window on packs written at test time: the list and its checks, locked and nested
// entries, the preview with an encoding override, extraction with its options and summary, and
// naming for a video.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include "pack_window_test_base.h"

using namespace varneth;
using namespace varneth::testing;

// Every slot writes its pack into the base's scratch folder, so FilesIn on that folder always
// lists the pack beside whatever was extracted.
class PackWindowTest : public PackWindowTestBase {
    Q_OBJECT

  private slots:
    // QtTest runs init before each slot, so each test gets a new QTemporaryDir and an empty
    // recorder, and no messages or picked paths carry over.
    void init() { Reset(); }

    // UploadFiles lists the readme first and 简体 last, yet the window is expected to show 简体 first
    // and 双语 second, so the order comes from the window and not from the pack.
    void listsEntriesWithSubtitlesCheckedAndSimplifiedFirst() {
        // Names are written in code page 936 without the UTF-8 flag, so the window has to decode
        // them itself.
        const auto pack = WritePackFile(folder_->path(), "Movie.zip",
                                        demo::MakeZip(UploadFiles(), demo::ZipNames::CodePage936));
        auto window = Open(pack);
        QCOMPARE(window->windowTitle(), QStringLiteral("字幕包 - Movie.zip"));
        auto* extract = window->findChild<QPushButton*>("extractButton");
        QCOMPARE(extract->text(), QStringLiteral("解压"));
        QVERIFY(extract->isDefault() && extract->isEnabled());

        PackEntryList* list = window->entryList();
        // One row per file in UploadFiles, with nothing nested.
        QCOMPARE(list->topLevelItemCount(), 5);
        QCOMPARE(list->topLevelItem(0)->text(PackEntryList::NameColumn),
                 QStringLiteral("Movie.简体.srt"));  // decoded from code page 936
        QCOMPARE(list->topLevelItem(0)->text(PackEntryList::LanguageColumn),
                 QStringLiteral("简体"));
        QCOMPARE(list->topLevelItem(1)->text(PackEntryList::NameColumn),
                 QStringLiteral("Movie.双语.srt"));
        QVERIFY(!list->topLevelItem(0)->text(PackEntryList::SizeColumn).isEmpty());
        // The four .srt files are checked; readme.txt, the fifth entry, is not.
        QCOMPARE(list->CheckedPaths().size(), std::size_t(4));
        QTreeWidgetItem* readme = ItemNamed(list, "readme.txt");
        QCOMPARE(readme->checkState(PackEntryList::NameColumn), Qt::Unchecked);
        // Unchecked by default, but the user may still check it.
        QVERIFY(readme->flags() & Qt::ItemIsUserCheckable);
        // The first subtitle is previewed at once.
        WaitForPreview(*window);
        QVERIFY2(PreviewText(*window).contains(QString::fromUtf8(kSimplified)),
                 qPrintable(PreviewText(*window)));
        // 简体 was encoded as GB18030 by Encode, so the info line shows the detected encoding.
        QVERIFY(PreviewInfo(*window).contains("GB18030"));
        QVERIFY(recorder_.messages.isEmpty());

        // The screenshot is only saved when VARNETH_SHOTS_DIR is set and not empty.
        const QString shots = qEnvironmentVariable("VARNETH_SHOTS_DIR");
        if (!shots.isEmpty())
            window->grab().save(shots + "/pack_window.png");
    }

    // A locked subtitle inside a pack inside the pack: shown in place, greyed, never checkable.
    void lockedAndNestedEntriesAreShownButNotCheckable() {
        // Indices follow UploadFiles: files[1] is English, files[2] is 繁体 in Big5, and files[4] is
        // 简体 in GB18030.
        std::vector<demo::PackFile> files = UploadFiles();
        const std::string locked = demo::MakeZip({files[2]}, demo::ZipNames::Utf8, "secret");
        // The tree becomes Movie.rar, then Inner.zip, then Locked.zip, then the password-protected
        // 繁体 subtitle, with Inner.zip's names in code page 936.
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
        // A nested pack's row is a container: its entries can be checked, the row itself cannot.
        QVERIFY(!(nested->flags() & Qt::ItemIsUserCheckable));
        QTreeWidgetItem* simplified = ItemNamed(list, "Movie.简体.srt");
        QCOMPARE(simplified->parent(), nested);
        QCOMPARE(simplified->checkState(PackEntryList::NameColumn), Qt::Checked);
        QTreeWidgetItem* secret = ItemNamed(list, "Movie.繁体.srt");
        // The locked subtitle's parent is the Locked.zip row, and that row's parent is Inner.zip.
        QVERIFY(secret && secret->parent() && secret->parent()->parent() == nested);
        QCOMPARE(secret->text(PackEntryList::NoteColumn), QStringLiteral("已加密，无法解压"));
        QVERIFY(!(secret->flags() & Qt::ItemIsUserCheckable));
        // A click inside the locked row must not change its check state.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(secret).topLeft() + QPoint(8, 4));
        QCOMPARE(secret->checkState(PackEntryList::NameColumn), Qt::Unchecked);
        const std::vector<std::string> checked = list->CheckedPaths();
        // Two entries are checked: English at the top level and the nested 简体, whose path joins
        // the nested pack's name and its own with '/'.
        QCOMPARE(checked.size(), std::size_t(2));
        QCOMPARE(checked[1], std::string("Inner.zip/Movie.简体.srt"));

        // The inner pack's names are code page 936 inside a pack of UTF-8 names: its entries
        // are found again for the preview and the extraction.
        list->setCurrentItem(simplified);
        WaitForPreview(*window);
        QVERIFY2(PreviewText(*window).contains(QString::fromUtf8(kSimplified)),
                 qPrintable(PreviewText(*window)));
        // Both subtitles land flat in the scratch folder under their own names, with no folder for
        // Inner.zip, and the RAR stays beside them.
        Extract(*window);
        QCOMPARE(FilesIn(folder_->path()),
                 (QStringList{"Movie.English.srt", "Movie.rar", "Movie.简体.srt"}));
        // The single message is the summary, and it must not mention anything encrypted (加密).
        QVERIFY(recorder_.messages.size() == 1 && !recorder_.messages[0].contains("加密"));
    }

    // The button follows the checks: with nothing checked it is disabled, and one check enables it
    // again.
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

        // Extraction writes into the pack's own folder.
        Extract(*window);
        // The summary shows the system's own separators.
        const QString written =
            QDir::toNativeSeparators(QDir(folder_->path()).filePath("Movie.English.srt"));
        QCOMPARE(FilesIn(folder_->path()), (QStringList{"Movie.English.srt", "Movie.zip"}));
        QCOMPARE(recorder_.messages.size(), 1);
        QVERIFY2(recorder_.messages[0].contains(written), qPrintable(recorder_.messages[0]));
        // A finished extraction accepts the dialog.
        QCOMPARE(window->result(), int(QDialog::Accepted));  // done: the window has closed
    }

    void previewFollowsAnEncodingOverride() {
        const auto pack = WritePackFile(folder_->path(), "Movie.zip",
                                        demo::MakeZip(UploadFiles(), demo::ZipNames::CodePage936));
        auto window = Open(pack);
        WaitForPreview(*window);
        // Choosing another entry starts a new preview, so the test waits again before reading it.
        window->entryList()->setCurrentItem(ItemNamed(window->entryList(), "Movie.繁体.srt"));
        WaitForPreview(*window);
        QVERIFY(PreviewText(*window).contains(QString::fromUtf8(kTraditional)));
        // The info line names the detected Big5 and the entry's language, 繁体.
        QVERIFY2(PreviewInfo(*window).contains("Big5") && PreviewInfo(*window).contains("繁体"),
                 qPrintable(PreviewInfo(*window)));

        auto* encoding = window->findChild<QComboBox*>("previewEncoding");
        // In Qt, setCurrentIndex does not emit activated, so the signal is emitted by hand to act
        // as the user's choice.
        encoding->setCurrentIndex(encoding->findText("GB18030"));
        emit encoding->activated(encoding->currentIndex());
        WaitForPreview(*window);
        QVERIFY(PreviewInfo(*window).contains(QStringLiteral("GB18030（手动选择）")));
        // Big5 bytes read as GB18030 no longer give the traditional text, but the ASCII timestamps
        // still read the same under both.
        QVERIFY(!PreviewText(*window).contains(QString::fromUtf8(kTraditional)));
        QVERIFY(PreviewText(*window).contains("00:00:01,000 --> 00:00:03,000"));

        // The choice stays with its entry, and the extraction decodes with it.
        window->entryList()->setCurrentItem(ItemNamed(window->entryList(), "Movie.English.srt"));
        WaitForPreview(*window);
        // The English entry has no override, so the combo returns to its first item while the
        // override for 繁体 is kept.
        QCOMPARE(encoding->currentIndex(), 0);
        QCOMPARE(window->preview()->overrides().size(), std::size_t(1));
    }

    // UTF-8 is chosen as the target, and the pack is deleted after extraction.
    void extractsAsUtf8AndDeletesThePackWhenAsked() {
        const auto pack = WritePackFile(folder_->path(), "Movie.zip",
                                        demo::MakeZip(UploadFiles(), demo::ZipNames::CodePage936));
        auto window = Open(pack);
        auto* encoding = window->findChild<QComboBox*>("targetEncoding");
        encoding->setCurrentIndex(encoding->findText("UTF-8"));
        window->findChild<QCheckBox*>("deletePack")->setChecked(true);
        Extract(*window);

        // Movie.zip is gone and readme.txt, unchecked, was not written; only the four subtitles
        // remain.
        QCOMPARE(FilesIn(folder_->path()), (QStringList{"Movie.English.srt", "Movie.双语.srt",
                                                        "Movie.简体.srt", "Movie.繁体.srt"}));
        const QString simplified = QDir(folder_->path()).filePath("Movie.简体.srt");
        // The GB18030 source is re-encoded: the file holds exactly the UTF-8 bytes of the Srt
        // text.
        QCOMPARE(FileBytes(simplified), QByteArray::fromStdString(Srt(kSimplified)));
        QCOMPARE(FileBytes(QDir(folder_->path()).filePath("Movie.繁体.srt")),
                 QByteArray::fromStdString(Srt(kTraditional)));
        QCOMPARE(recorder_.messages.size(), 1);
        QVERIFY2(recorder_.messages[0].contains(QDir::toNativeSeparators(simplified)),
                 qPrintable(recorder_.messages[0]));
        // The summary also reports that the pack was deleted (字幕包已删除).
        QVERIFY(recorder_.messages[0].contains(QStringLiteral("字幕包已删除")));
    }

    void namesForAVideoBesideIt() {
        const auto pack = WritePackFile(folder_->path(), "Movie.zip",
                                        demo::MakeZip(UploadFiles(), demo::ZipNames::CodePage936));
        // The video sits in a subfolder, so writing beside it is told apart from writing beside
        // the pack.
        QVERIFY(QDir(folder_->path()).mkdir("videos"));
        const QString videos = QDir(folder_->path()).filePath("videos");
        recorder_.video = QDir(videos).filePath("Show.S01E02.mkv");
        WriteFile(recorder_.video.toStdString(), "video");
        auto window = Open(pack);
        // The button calls the pickVideo hook, which answers with recorder_.video.
        QTest::mouseClick(window->findChild<QPushButton*>("nameForVideo"), Qt::LeftButton);
        auto* target = window->findChild<QLineEdit*>("targetFolder");
        QCOMPARE(target->text(), QDir::toNativeSeparators(videos));  // as the system writes paths
        // The target folder follows the video, so the user can no longer edit it.
        QVERIFY(!target->isEnabled());
        auto* encoding = window->findChild<QComboBox*>("targetEncoding");
        encoding->setCurrentIndex(encoding->findText("UTF-8"));
        Extract(*window);

        // Each subtitle is named after the video's stem plus a language code (bilingual gives
        // chs.eng), sorted by name; readme.txt is not written.
        QCOMPARE(FilesIn(videos),
                 (QStringList{"Show.S01E02.chs.eng.srt", "Show.S01E02.chs.srt",
                              "Show.S01E02.cht.srt", "Show.S01E02.eng.srt", "Show.S01E02.mkv"}));
        QCOMPARE(FileBytes(QDir(videos).filePath("Show.S01E02.chs.srt")),
                 QByteArray::fromStdString(Srt(kSimplified)));
        // deletePack is left unchecked here, so the pack stays.
        QVERIFY(QFileInfo::exists(QString::fromStdString(pack.string())));  // kept by default
    }
};

// The class is declared in this .cpp, so its moc output is included here, and QTEST_MAIN supplies
// main.
QTEST_MAIN(PackWindowTest)
#include "test_pack_window.moc"
