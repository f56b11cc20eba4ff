// The pack window pairing a season pack with a folder of episodes, the one-video proposal, and
// the subtitle conversion controls with the preview that follows them.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "pack/extract/entry_languages.h"
#include "pack_window_test_base.h"
#include "ui/pack/pack_episode_table.h"

using namespace varneth;
using namespace varneth::testing;

namespace {

// Episodes 1 to 4 in 简体 and 繁体, names in code page 936.
std::string SeasonPack() {
    // Builds eight entries, two for each episode from 1 to 4: the 简体 subtitle encoded as GB18030
    // and the 繁体 one as BIG5. Their names are stored in the zip as code page 936 rather than
    // UTF-8.
    std::vector<demo::PackFile> files;
    for (int e = 1; e <= 4; ++e) {
        // The fixed "E0" prefix only suits single-digit episodes; for example, e = 3 gives
        // "海上家庭.S01E03".
        const std::string episode = "海上家庭.S01E0" + std::to_string(e);
        files.push_back({episode + ".简体.srt", Encode(Srt(kSimplified), "GB18030")});
        files.push_back({episode + ".繁体.srt", Encode(Srt(kTraditional), "BIG5")});
    }
    return demo::MakeZip(files, demo::ZipNames::CodePage936);
}

// Each dialogue has its Chinese half before the \N break and its English half after it. The first
// English half also carries a {\fs14} override, so keeping only the Chinese must drop that tag
// too.
const char* const kBilingualAss =
    "[Script Info]\r\nScriptType: v4.00+\r\n\r\n[V4+ Styles]\r\n"
    "Format: Name, Fontname, Fontsize\r\nStyle: Default,Arial,20\r\n\r\n[Events]\r\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n"
    "Dialogue: 0,0:00:01.00,0:00:03.00,Default,,0,0,0,,我们没有多少时间了。\\N{\\fs14}We don't "
    "have much time.\r\n"
    "Dialogue: 0,0:00:04.00,0:00:06.00,Default,,0,0,0,,这不是你的错。\\NIt is not your fault.\r\n";

// Selects an item by its visible text. If the text is not in the box, findText returns -1, and
// setCurrentIndex(-1) clears the selection instead of failing.
void Choose(QComboBox* box, const QString& text) {
    box->setCurrentIndex(box->findText(text));
}

}  // namespace

class PackEpisodesTest : public PackWindowTestBase {
    Q_OBJECT

  private slots:
    // Qt Test runs init before every slot, so each test starts from a fresh state.
    void init() { Reset(); }

    // Saved beside its episodes, the pack is matched to them as soon as the list is shown. E04 has
    // no video and E05 no subtitle; the user moves E04's 简体 to E05 and clears E03's 繁体.
    void pairsASeasonPackWithTheFolderItWasSavedTo() {
        // The folder holds empty videos for E01, E02, E03 and E05. The pack covers E01 to E04, so
        // E04 has no video and E05 has no subtitle.
        const QDir dir(folder_->path());
        for (const char* video :
             {"Sea.Family.S01E01.1080p.WEB-DL.mkv", "Sea.Family.S01E02.1080p.WEB-DL.mkv",
              "Sea.Family.S01E03.1080p.WEB-DL.mkv", "Sea.Family.S01E05.1080p.WEB-DL.mkv"})
            WriteFile(dir.filePath(video).toStdString(), "");
        const auto pack = WritePackFile(folder_->path(), "Sea.Family.S01.zip", SeasonPack());
        auto window = Open(pack);
        PackEpisodeTable* table = window->episodeTable();
        // Five rows are expected: rows 0 to 3 are the videos E01, E02, E03 and E05, and row 4
        // groups the unpaired E04 subtitles.
        QTRY_VERIFY_WITH_TIMEOUT(!table->isHidden() && EpisodeCount(table) == 5, 10000);
        QCOMPARE(EpisodeText(table, 0), QStringLiteral("Sea.Family.S01E01.1080p.WEB-DL.mkv"));
        // E01 takes two subtitles, 简体 and 繁体. The first child is the 简体 one, named for the video
        // with ".chs.srt".
        QCOMPARE(EpisodeCount(table, 0), 2);
        QCOMPARE(EpisodeText(table, 0, 0, PackEpisodeTable::TargetColumn),
                 QStringLiteral("Sea.Family.S01E01.1080p.WEB-DL.chs.srt"));
        QCOMPARE(EpisodeText(table, 0, 0, PackEpisodeTable::PairingColumn),
                 QStringLiteral("Sea.Family.S01E01.1080p.WEB-DL.mkv"));
        QCOMPARE(EpisodeText(table, 3, -1, PackEpisodeTable::TargetColumn),
                 QStringLiteral("（没有字幕）"));  // E05
        QCOMPARE(EpisodeCount(table, 4), 2);       // E04 in both languages, unpaired
        QCOMPARE(EpisodeText(table, 4, 0, PackEpisodeTable::TargetColumn),
                 QString::fromUtf8(pack::UnpairedMessage(pack::UnpairedReason::NoVideo).data()));

        // The pairing box is looked up by the entry's name inside the pack, not by its target
        // name.
        QComboBox* e04 = table->PairingBox(QStringLiteral("海上家庭.S01E04.简体.srt"));
        QVERIFY(e04);
        e04->setCurrentIndex(e04->findText("Sea.Family.S01E05.1080p.WEB-DL.mkv"));
        // setCurrentIndex does not emit activated, so the signal is emitted by hand to make the
        // table react as it would to a user's choice.
        emit e04->activated(e04->currentIndex());
        // E04's 简体 now sits under E05 (row 3), which becomes its only subtitle.
        QTRY_COMPARE(EpisodeCount(table, 3), 1);
        QComboBox* e03 = table->PairingBox(QStringLiteral("海上家庭.S01E03.繁体.srt"));
        // The test expects choosing the first item to unpair E03's 繁体, leaving E03 with one
        // subtitle.
        e03->setCurrentIndex(0);
        emit e03->activated(0);
        QTRY_COMPARE(EpisodeCount(table, 2), 1);
        // A screenshot is saved only when the shots directory is set in the environment.
        const QString shots = qEnvironmentVariable("VARNETH_SHOTS_DIR");
        if (!shots.isEmpty())
            window->grab().save(shots + "/pack_episodes.png");

        // The output encoding is UTF-8, so the written 繁体 file must equal the UTF-8 text it was
        // made from, as checked below.
        Choose(window->findChild<QComboBox*>("targetEncoding"), "UTF-8");
        // E04's 繁体 is only in the pack: it stays.
        window->findChild<QCheckBox*>("deletePack")->setChecked(true);
        Extract(*window);
        // Six subtitles are written: chs and cht for E01 and E02, plus chs for E03 and E05. The
        // zip stays on disk because E04's 繁体 was never extracted.
        QCOMPARE(
            FilesIn(folder_->path()),
            (QStringList{
                "Sea.Family.S01.zip", "Sea.Family.S01E01.1080p.WEB-DL.chs.srt",
                "Sea.Family.S01E01.1080p.WEB-DL.cht.srt", "Sea.Family.S01E01.1080p.WEB-DL.mkv",
                "Sea.Family.S01E02.1080p.WEB-DL.chs.srt", "Sea.Family.S01E02.1080p.WEB-DL.cht.srt",
                "Sea.Family.S01E02.1080p.WEB-DL.mkv", "Sea.Family.S01E03.1080p.WEB-DL.chs.srt",
                "Sea.Family.S01E03.1080p.WEB-DL.mkv", "Sea.Family.S01E05.1080p.WEB-DL.chs.srt",
                "Sea.Family.S01E05.1080p.WEB-DL.mkv"}));
        QCOMPARE(FileBytes(dir.filePath("Sea.Family.S01E02.1080p.WEB-DL.cht.srt")),
                 QByteArray::fromStdString(Srt(kTraditional)));
        // The extraction reports a single summary. It must say six files were written beside the
        // videos, that the pack was kept, and list E05's new subtitle under its video.
        QCOMPARE(recorder_.messages.size(), 1);
        const QString summary = recorder_.messages[0];
        QVERIFY2(summary.contains(QStringLiteral("已解压 6 个文件，保存在视频旁边")) &&
                     summary.contains(QStringLiteral("字幕包中还有没有解压的文件，没有删除")) &&
                     summary.contains("Sea.Family.S01E05.1080p.WEB-DL.mkv\n　"
                                      "Sea.Family.S01E05.1080p.WEB-DL.chs.srt"),
                 qPrintable(summary));
    }

    // "按剧集匹配…" picks another folder; a pack saved beside one video is named for it at once.
    void chosenFolderAndTheOneVideoProposal() {
        // A single video sits beside the pack, so the window proposes that one video and keeps the
        // episode table hidden.
        const QDir dir(folder_->path());
        WriteFile(dir.filePath("Sea.Family.S01E02.mkv").toStdString(), "");
        QVERIFY(dir.mkdir("season"));
        for (const char* video : {"season/[Group] Sea Family - 01 [1080p].mkv",
                                  "season/[Group] Sea Family - 02 [1080p].mkv"})
            WriteFile(dir.filePath(video).toStdString(), "");
        const auto pack = WritePackFile(folder_->path(), "Sea.Family.S01.zip", SeasonPack());
        auto window = Open(pack);
        auto* videoName = window->findChild<QLabel*>("videoName");
        QTRY_VERIFY_WITH_TIMEOUT(videoName->text().contains("Sea.Family.S01E02"), 10000);
        QVERIFY(window->episodeTable()->isHidden());

        // The season folder is set on the recorder before the click, so the episode match runs
        // against it rather than the pack's own folder.
        recorder_.folder = dir.filePath("season");
        QTest::mouseClick(window->findChild<QPushButton*>("matchEpisodes"), Qt::LeftButton);
        PackEpisodeTable* table = window->episodeTable();
        // Three rows are expected: the two season videos, plus one group for the E03 and E04
        // subtitles that have no video there.
        QTRY_VERIFY_WITH_TIMEOUT(!table->isHidden() && EpisodeCount(table) == 3, 10000);
        QCOMPARE(EpisodeText(table, 1, 1, PackEpisodeTable::TargetColumn),
                 QStringLiteral("[Group] Sea Family - 02 [1080p].cht.srt"));
        Extract(*window);
        // Six files end up in the folder: the two videos and the chs and cht subtitles for each of
        // them.
        QCOMPARE(FilesIn(recorder_.folder).size(), 6);
        QVERIFY(QFileInfo::exists(
            QDir(recorder_.folder).filePath("[Group] Sea Family - 01 [1080p].chs.srt")));
    }

    // A bilingual ASS kept in Chinese as SRT: the preview shows it so, and the file is .srt.
    void bilingualAssAsChineseOnlySrt() {
        const auto pack =
            WritePackFile(folder_->path(), "Movie.zip",
                          demo::MakeZip({{"Movie.双语.ass", kBilingualAss}}, demo::ZipNames::Utf8));
        auto window = Open(pack);
        WaitForPreview(*window);
        QVERIFY(PreviewText(*window).contains("Dialogue:"));

        // "只要对白" belongs to SRT: on, and offered only once SRT is chosen.
        auto* dialogueOnly = window->findChild<QCheckBox*>("dialogueOnly");
        // "只要对白" starts checked but disabled, because the format is not yet SRT.
        QVERIFY(dialogueOnly && dialogueOnly->isChecked() && !dialogueOnly->isEnabled());
        Choose(window->findChild<QComboBox*>("subtitleFormat"), "SRT");
        QVERIFY(dialogueOnly->isEnabled());
        Choose(window->findChild<QComboBox*>("subtitleLines"), QStringLiteral("只要中文"));
        // With only Chinese kept, each cue keeps the text before \N. ASS times such as 0:00:01.00
        // become SRT times such as 00:00:01,000.
        QCOMPARE(PreviewText(*window),
                 QStringLiteral("1\n00:00:01,000 --> 00:00:03,000\n我们没有多少时间了。\n\n"
                                "2\n00:00:04,000 --> 00:00:06,000\n这不是你的错。\n\n"));
        QVERIFY(PreviewInfo(*window).contains(QStringLiteral("显示转换后的结果")));
        const QString shots = qEnvironmentVariable("VARNETH_SHOTS_DIR");
        if (!shots.isEmpty())
            window->grab().save(shots + "/pack_conversion.png");

        Extract(*window);
        const QString written = QDir(folder_->path()).filePath("Movie.双语.srt");
        QVERIFY2(QFileInfo::exists(written), qPrintable(FilesIn(folder_->path()).join(',')));
        // The written file is real SRT, with no ASS Dialogue lines left in it.
        QVERIFY(!FileBytes(written).contains("Dialogue:"));
    }

    // What the window plans for a video: the bilingual ASS kept in Chinese carries the conversion
    // and becomes "Film.chs.srt"; a VobSub .sub is neither converted nor renamed .srt.
    void thePlanCarriesTheConversion() {
        // The length is passed explicitly because the bytes start with NUL; a plain const char*
        // constructor would stop at the first byte.
        const std::string vobsub("\x00\x00\x01\xBA\x44\x00\x04\x00\x04\x01", 10);
        const auto pack =
            WritePackFile(folder_->path(), "Film.zip",
                          demo::MakeZip({{"Film.双语.ass", kBilingualAss}, {"Film.sub", vobsub}},
                                        demo::ZipNames::Utf8));
        // The pack is listed and planned through the library directly, without the window.
        const pack::PackListing index = pack::ListPack(pack, {}, nullptr);
        const std::filesystem::path video = std::filesystem::path(pack).parent_path() / "Film.mkv";
        pack::SubtitleConversion conversion;
        conversion.format = pack::SubtitleTarget::Srt;
        conversion.lines = pack::LineChoice::Chinese;
        // The shift only has to travel unchanged in the plan, since the test compares the whole
        // conversion for equality.
        conversion.shiftMs = -1500;
        pack::ExtractOptions options;
        options.forVideo = video;
        options.subtitle = conversion;
        const pack::ExtractionPlan plan =
            pack::MakePlan(pack, index, options, pack::GuessEntryLanguages(pack, index, nullptr));
        // The test expects one planned entry per pack entry, with the ASS first.
        QCOMPARE(plan.entries.size(), std::size_t(2));
        const pack::PlannedEntry& ass = plan.entries[0];
        QVERIFY(ass.converted);
        QVERIFY(ass.conversion.subtitle == conversion);
        // The ASS is named for Film.mkv, takes the chs language tag and the .srt extension, and
        // keeps no "双语" part.
        QCOMPARE(ass.target.filename().string(), std::string("Film.chs.srt"));
        QCOMPARE(plan.entries[1].target.extension().string(), std::string(".sub"));
    }
};

// QTEST_MAIN generates a main that runs every private slot. The .moc include supplies the
// meta-object code for a Q_OBJECT class defined in a .cpp file.
QTEST_MAIN(PackEpisodesTest)
#include "test_pack_window_episodes.moc"
