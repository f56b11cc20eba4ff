// The pack window as a user meets it: a folder of episodes chosen again is read again, a pack that
// pairs with nothing says why above the table, and nothing that shows a name resizes the window.
#include <cstdio>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include "pack_window_test_base.h"
#include "ui/pack/pack_episode_table.h"
#include "ui/pack/pairing_hint.h"

using namespace varneth;
using namespace varneth::testing;

namespace {

std::string Episode(const std::string& show, int season, int episode) {
    char code[16];
    std::snprintf(code, sizeof code, "S%02dE%02d", season, episode);
    return show + "." + code;
}

// Twelve episodes of one season in simplified Chinese, names as groups write them.
std::string SeasonPack(const std::string& show, int season) {
    std::vector<demo::PackFile> files;
    for (int e = 1; e <= 12; ++e)
        files.push_back({Episode(show, season, e) + ".简体.srt", Srt(kSimplified)});
    return demo::MakeZip(files, demo::ZipNames::Utf8);
}

void WriteVideos(const QString& folder, const std::string& show, int season, int count) {
    for (int e = 1; e <= count; ++e)
        WriteFile(
            QDir(folder)
                .filePath(QString::fromStdString(Episode(show, season, e) + ".1080p.WEB-DL.mkv"))
                .toStdString(),
            "");
}

void SaveShot(QWidget& window, const char* name) {
    const QString shots = qEnvironmentVariable("VARNETH_SHOTS_DIR");
    if (!shots.isEmpty())
        window.grab().save(shots + "/" + name);
}

}  // namespace

class PackUsabilityTest : public PackWindowTestBase {
    Q_OBJECT

  private slots:
    void init() { Reset(); }

    // The user renames the videos and chooses the same folder again: the table shows the new
    // names. The picker opens at the pack's folder, written as the system writes folders.
    void choosingTheSameFolderAgainReadsItAgain() {
        const QString folder = folder_->path();
        WriteVideos(folder, "Sea.Family", 1, 3);
        const auto pack = WritePackFile(folder, "Sea.Family.S01.zip", SeasonPack("Sea.Family", 1));
        auto window = Open(pack);
        QCOMPARE(window->findChild<QLineEdit*>("targetFolder")->text(),
                 QDir::toNativeSeparators(folder));
        PackEpisodeTable* table = window->episodeTable();
        QTRY_VERIFY_WITH_TIMEOUT(!window->readingVideos() && EpisodeCount(table) == 4, 10000);
        QCOMPARE(EpisodeText(table, 0), QStringLiteral("Sea.Family.S01E01.1080p.WEB-DL.mkv"));

        QDir dir(folder);
        for (int e = 1; e <= 3; ++e) {
            const QString old = QString::fromStdString(Episode("Sea.Family", 1, e));
            QVERIFY(dir.rename(old + ".1080p.WEB-DL.mkv", old + ".720p.mkv"));
        }
        recorder_.folder = folder;
        QTest::mouseClick(window->findChild<QPushButton*>("matchEpisodes"), Qt::LeftButton);
        QCOMPARE(recorder_.foldersPickedFrom, QStringList{QDir::toNativeSeparators(folder)});
        QTRY_VERIFY_WITH_TIMEOUT(
            !window->readingVideos() && EpisodeCount(table) == 4 &&
                EpisodeText(table, 0) == QStringLiteral("Sea.Family.S01E01.720p.mkv"),
            10000);
        QCOMPARE(EpisodeText(table, 2, 0, PackEpisodeTable::TargetColumn),
                 QStringLiteral("Sea.Family.S01E03.720p.chs.srt"));
        QVERIFY(window->findChild<QLabel*>("episodeFolder")
                    ->text()
                    .endsWith(QDir::toNativeSeparators(folder)));
    }

    // Twelve videos of another show: the window says at once what each side is, and the
    // subtitles left out with their reasons are in view without scrolling.
    void whenNothingPairsTheWindowSaysWhy() {
        const QString folder = folder_->path();
        WriteVideos(folder, "Sea.Family", 1, 12);
        const auto pack =
            WritePackFile(folder, "Eternal.Maze.S02.Complete.zip", SeasonPack("Eternal.Maze", 2));
        auto window = Open(pack);
        PackEpisodeTable* table = window->episodeTable();
        QTRY_VERIFY_WITH_TIMEOUT(!window->readingVideos() && EpisodeCount(table) == 13, 10000);
        auto* hint = window->findChild<QLabel*>("pairingHint");
        QTRY_VERIFY(hint->isVisible());
        QVERIFY2(hint->text().contains(QStringLiteral(
                     "字幕包是 Eternal Maze 第 2 季，文件夹里是 Sea Family 第 1 季")),
                 qPrintable(hint->text()));
        // Each row and the count say what is true: the folder is another show's, not missing an
        // episode; and "解压" waits, as there is nothing to write beside the videos.
        const QString otherShow = QStringLiteral("文件夹里是 Sea Family 第 1 季，不是这部剧的视频");
        QVERIFY2(hint->text().contains(QStringLiteral("没有配对的字幕 12 个：") + otherShow +
                                       QStringLiteral("（12 个）")),
                 qPrintable(hint->text()));
        QCOMPARE(EpisodeCount(table, 12), 12);  // the unpaired
        QCOMPARE(EpisodeText(table, 12, 0, PackEpisodeTable::TargetColumn), otherShow);
        auto* extract = window->findChild<QPushButton*>("extractButton");
        QVERIFY(!extract->isEnabled());
        QTreeView* tree = table->tree();
        const QRect view = tree->viewport()->rect();
        QTRY_VERIFY(view.contains(tree->visualRect(EpisodeIndex(table, 12))));
        QVERIFY(view.contains(tree->visualRect(EpisodeIndex(table, 12, 0))));
        QVERIFY2(window->height() <= window->screen()->availableGeometry().height(),
                 "the table and the hint fit the screen");
        SaveShot(*window, "pack_nothing_pairs.png");

        // Once one subtitle is paired by hand, the reasons stay and the why goes.
        QComboBox* first = window->episodeTable()->PairingBox(
            QString::fromStdString(Episode("Eternal.Maze", 2, 1) + ".简体.srt"));
        QVERIFY(first);
        first->setCurrentIndex(1);
        emit first->activated(1);
        QTRY_VERIFY(hint->text().contains(QStringLiteral("没有配对的字幕 11 个")));
        QVERIFY(!hint->text().contains(QStringLiteral("字幕包是")));
        QVERIFY(extract->isEnabled());
    }

    // What the names say, as the hint reads them.
    void namesShowTitleAndSeason_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("season");  // 0: none
        QTest::newRow("release names")
            << QStringList{"Eternal.Maze.S02E01.1080p.WEB-DL.mkv", "Eternal.Maze.S02E02.mkv"}
            << "Eternal Maze" << 2;
        QTest::newRow("group in front, a dash before the episode")
            << QStringList{"[Group] Sea Family - 01 [1080p].mkv"} << "Sea Family" << 0;
        QTest::newRow("Han names, paths in the pack")
            << QStringList{"subs/海上家庭.S01E04.简体.srt", "海上家庭第5集.srt"} << "海上家庭" << 1;
        QTest::newRow("the title most carry, in any case")
            << QStringList{"sea.family.S03E01.mkv", "Sea.Family.S03E02.mkv", "Other.S03E03.mkv"}
            << "sea family" << 3;
        QTest::newRow("nothing to read") << QStringList{"01.srt", "02.srt"} << "" << 0;
    }
    void namesShowTitleAndSeason() {
        QFETCH(QStringList, names);
        QFETCH(QString, title);
        QFETCH(int, season);
        std::vector<std::string> utf8;
        for (const QString& name : names)
            utf8.push_back(name.toStdString());
        const NamesShow show = WhatNamesShow(utf8);
        QCOMPARE(QString::fromStdString(show.title), title);
        QCOMPARE(show.season.value_or(0), season);
    }

    // A long video name proposed, a long entry being written and the result box: the window keeps
    // the size it opened with, which fits the screen (run on a 1920 × 1080 screen at 150 %).
    void theWindowKeepsItsSize() {
        const QString folder = folder_->path();
        const std::string longName(120, 'x');
        WriteFile(
            QDir(folder).filePath(QString::fromStdString(longName + ".S01E01.mkv")).toStdString(),
            "");
        const auto pack =
            WritePackFile(folder, "Film.zip",
                          demo::MakeZip({{std::string(150, 'y') + ".简体.srt", Srt(kSimplified)}},
                                        demo::ZipNames::Utf8));
        auto window =
            std::make_unique<PackWindow>(QString::fromStdString(pack.string()), recorder_.Hooks());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QSize opened = window->size();
        QVERIFY(window->screen()->availableGeometry().contains(window->geometry()));
        QVERIFY2(window->minimumSizeHint().width() <= opened.width() &&
                     window->minimumSizeHint().height() <= opened.height(),
                 "the content fits the window it opens with");
        auto* videoName = window->findChild<QLabel*>("videoName");
        QTRY_VERIFY_WITH_TIMEOUT(videoName->text().contains(QString::fromStdString(longName)),
                                 10000);
        QList<QSize> sizesAtMessages;
        // The result box is shown while the window is still open: its size then is what counts.
        QObject::connect(window.get(), &PackWindow::extractionEnded, window.get(),
                         [&] { sizesAtMessages << window->size(); });
        QCoreApplication::processEvents();  // the label's layout request
        QCOMPARE(window->size(), opened);
        Extract(*window);
        QCOMPARE(sizesAtMessages, QList<QSize>{opened});
    }
};

QTEST_MAIN(PackUsabilityTest)
#include "test_pack_window_usability.moc"
