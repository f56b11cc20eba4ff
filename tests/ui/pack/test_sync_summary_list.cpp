// The list "按视频对齐" ends with: one row per subtitle, refusals first; "仍然应用" offered only
// where a refused subtitle's best map was found, run on a worker, its row then saying so; and a
// season of twelve fitting a 720-line screen. VARNETH_SHOTS_DIR: the list rendered at 1280x720
// and 1920x1080.
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include "ui/pack/sync_summary_list.h"

namespace varneth {
namespace {

// Builds the outcome of a subtitle that was moved: the report has a reference, an offset, a
// clarity and a written path equal to the job's subtitle. The list shows a positive offset as
// "推后", so episode 1's 1130 ms reads "推后 1.13 秒".
VideoSyncOutcome Moved(const std::string& name, std::int64_t offsetMs) {
    VideoSyncOutcome o;
    o.job = {"/films/" + name, "/films/video.mkv"};
    o.report.reference = "speech";
    o.report.offsetMs = offsetMs;
    o.report.clarity = 3.4;
    o.report.written = o.job.subtitle;
    return o;
}

// The reference, offset and clarity are set only when a suggestion is given, so only such a
// refusal carries a best map that "仍然应用" can act on. Its -2450 ms agrees with the suggestion's "提前
// 2.45 秒".
VideoSyncOutcome Refused(const std::string& name, const std::string& refusal,
                         const std::string& message, const std::string& suggestion) {
    VideoSyncOutcome o;
    o.job = {"/films/" + name, "/films/video.mkv"};
    o.report.refusal = refusal;
    o.report.message = message;
    o.report.suggestion = suggestion;
    if (!suggestion.empty()) {
        o.report.reference = "speech";
        o.report.offsetMs = -2450;
        o.report.clarity = 1.2;
    }
    return o;
}

// Twelve episodes in order: E05 is refused with a map, E09 is refused without one, and every other
// episode is moved by 1000*e+130 ms. The "0" pads single digits, so e=5 gives "S01E05" and e=12
// gives "S01E12".
std::vector<VideoSyncOutcome> Season() {
    std::vector<VideoSyncOutcome> season;
    for (int e = 1; e <= 12; ++e) {
        const std::string name =
            "Sea.Family.S01E" + std::string(e < 10 ? "0" : "") + std::to_string(e) + ".chs.srt";
        if (e == 5)
            season.push_back(Refused(name, "unclear", "没有明显更好的对齐方式",
                                     "最可能：提前 2.45 秒，把握不足"));
        else if (e == 9)
            season.push_back(Refused(name, "no-spoken-lines", "字幕中没有可对齐的对白", ""));
        else
            season.push_back(Moved(name, 1000 * e + 130));
    }
    return season;
}

}  // namespace

class SyncSummaryListTest : public QObject {
    Q_OBJECT
  private slots:
    // The two refusals take rows 0 and 1 in season order, ahead of the moved E01. Column 1 holds
    // the status, column 2 the offset and column 4 the suggestion.
    void refusalsComeFirstAndOnlyAFoundMapIsOffered() {
        SyncSummaryList list(QStringLiteral("已解压 12 个文件。"), Season(), {});
        QTreeWidget* rows = list.list();
        QCOMPARE(rows->topLevelItemCount(), 12);
        QCOMPARE(rows->topLevelItem(0)->text(0), QStringLiteral("Sea.Family.S01E05.chs.srt"));
        QCOMPARE(rows->topLevelItem(1)->text(0), QStringLiteral("Sea.Family.S01E09.chs.srt"));
        QCOMPARE(rows->topLevelItem(2)->text(0), QStringLiteral("Sea.Family.S01E01.chs.srt"));
        QVERIFY(rows->topLevelItem(0)->text(4).contains(QStringLiteral("最可能：提前 2.45 秒")));
        QCOMPARE(rows->topLevelItem(2)->text(1), QStringLiteral("已对齐"));
        QCOMPARE(rows->topLevelItem(2)->text(2), QStringLiteral("推后 1.13 秒"));
        // Without a way to apply, nothing is offered.
        QVERIFY(!list.applyAnywayButton()->isEnabled());
    }

    // The counter is atomic because the runner is called on a worker thread, not on the test's
    // thread. The runner's report still names a refusal, yet the row's status changes to the
    // applied wording.
    void applyAnywayRunsOnAWorkerAndTheRowSaysSo() {
        std::atomic<int> runs{0};
        SyncSummaryList list({}, Season(),
                             [&](const VideoSyncJob& job, const platform::ChildCancel&) {
                                 ++runs;
                                 pack::SyncReport report;
                                 report.reference = "speech";
                                 report.refusal = "unclear";
                                 report.message = "没有明显更好的对齐方式";
                                 report.offsetMs = -2450;
                                 report.written = job.subtitle;
                                 return report;
                             });
        QTreeWidget* rows = list.list();
        rows->setCurrentItem(rows->topLevelItem(1));  // no map found: nothing to apply
        QVERIFY(!list.applyAnywayButton()->isEnabled());
        rows->setCurrentItem(rows->topLevelItem(0));
        QVERIFY(list.applyAnywayButton()->isEnabled());
        // The spy is attached before the click so that a signal emitted when the worker finishes
        // is not missed.
        QSignalSpy applied(&list, &SyncSummaryList::applied);
        QTest::mouseClick(list.applyAnywayButton(), Qt::LeftButton);
        QVERIFY(applied.wait(10000));
        QCOMPARE(runs.load(), 1);
        QCOMPARE(rows->topLevelItem(0)->text(1), QStringLiteral("已按最可能的调整"));
        // Once the row has been applied, the button is off again for it.
        QVERIFY(!list.applyAnywayButton()->isEnabled());
    }

    // The size checks run on every machine. Images are saved only when VARNETH_SHOTS_DIR is set.
    void aSeasonFitsTheScreen() {
        const QString shots = qEnvironmentVariable("VARNETH_SHOTS_DIR");
        SyncSummaryList list(QStringLiteral("已解压 12 个文件到 /films。"), Season(), {});
        const QRect screen = list.screen()->availableGeometry();
        QVERIFY(list.height() <= screen.height());
        QVERIFY(list.width() <= screen.width());
        if (shots.isEmpty())
            return;
        for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
            // As it shows on such a screen: its own size, bounded by the screen's.
            // With a way to apply, as the window has it: the refusal first, its map offered.
            SyncSummaryList shown(QStringLiteral("已解压 12 个文件到 /films。"), Season(),
                                  [](const VideoSyncJob&, const platform::ChildCancel&) {
                                      return pack::SyncReport{};
                                  });
            // The window is capped at 90% of the width and 80% of the height: 1280x720 gives at
            // most 1152x576.
            shown.resize(std::min(shown.width(), size.width() * 9 / 10),
                         std::min(shown.height(), size.height() * 8 / 10));
            shown.show();
            shown.grab().save(QStringLiteral("%1/sync_summary_%2x%3.png")
                                  .arg(shots)
                                  .arg(size.width())
                                  .arg(size.height()));
        }
    }
};

}  // namespace varneth

QTEST_MAIN(varneth::SyncSummaryListTest)
#include "test_sync_summary_list.moc"
