/*
 * Turns sync reports into the text the user reads. It builds the progress line and a per-mille
 * progress value for a run over several jobs, the rows of the summary list, and one plain-text
 * summary. Small formatters turn percentages, seconds and clock times into strings, and Moved and
 * HowItMoved describe a report's time map. SyncSummaryRows marks each row with its outcome's index
 * before it moves refusals to the front. VideoSyncSummary adds before-and-after cue times only
 * when every outcome shares one video.
 */
#include "ui/pack/video_sync_run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "pack/subtitle/subtitle_kind.h"
#include "pack/system/utf8_path.h"

namespace varneth {
namespace {

// Rounds to the nearest whole percent: 0.774 becomes 77.9 and prints "77%", while 0.776 prints
// "78%".
std::string Percent(double share) {
    return std::to_string(static_cast<int>(share * 100 + 0.5)) + "%";
}

// Prints only the magnitude, and the words in Moved carry the sign: -2500 gives "2.50".
std::string Seconds(std::int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(std::llabs(ms)) / 1000.0);
    return text;
}

// Negative times clamp to zero. 3,723,456 ms traces to 1 h, 62 % 60 = 2 min, 3723 % 60 = 3 s and
// 456 ms, giving "01:02:03.456".
std::string Clock(std::int64_t ms) {
    char text[32];
    const long long total = std::max<std::int64_t>(ms, 0);
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", total / 3'600'000,
                  total / 60'000 % 60, total / 1000 % 60, total % 1000);
    return text;
}

// "提前 2.50 秒，帧率 25:23.976，1 处分段": the map alone.
std::string Moved(const pack::SyncReport& report) {
    // A negative offset reads as earlier, a positive one as later, and zero as unchanged. The
    // frame rate and the split count are appended only when the report has them.
    std::string text = report.offsetMs == 0  ? std::string("时间不变")
                       : report.offsetMs < 0 ? "提前 " + Seconds(report.offsetMs) + " 秒"
                                             : "推后 " + Seconds(report.offsetMs) + " 秒";
    if (!report.frameRate.empty())
        text += "，帧率 " + report.frameRate;
    if (report.splits > 0)
        text += "，" + std::to_string(report.splits) + " 处分段";
    return text;
}

// "提前 2.50 秒，帧率 25:23.976，1 处分段，语音吻合 77% → 78%，句首吻合 0% → 67%（按语音）"
std::string HowItMoved(const pack::SyncReport& report) {
    std::string text = Moved(report);
    // A "text track" reference gets the single before-and-after score; any other reference prints
    // both the speech score and the line-start score.
    if (report.reference == "text track") {
        text += "，吻合度 " + Percent(report.scoreBefore) + " → " + Percent(report.scoreAfter) +
                "（按视频自带字幕）";
    } else {
        text += "，语音吻合 " + Percent(report.scoreBefore) + " → " + Percent(report.scoreAfter) +
                "，句首吻合 " + Percent(report.startsBefore) + " → " + Percent(report.startsAfter) +
                "（按语音）";
    }
    return text;
}

}  // namespace

// A run of fewer than two jobs gets the bare text. Sorting the videos and looking for adjacent
// equal ones finds whether any video is shared. Three jobs on three different videos at index 0
// give " 第 1/3 集". The shown index is index + 1.
std::string SyncProgressText(const std::vector<VideoSyncJob>& jobs, std::size_t index) {
    std::string text = "正在分析视频声音…";
    if (jobs.size() < 2)
        return text;
    // Episodes where each subtitle has a video of its own; else the subtitles are what is counted
    // (two languages for each of four episodes are "字幕 3/8", not "第3/8集").
    std::vector<std::filesystem::path> videos;
    for (const VideoSyncJob& job : jobs)
        videos.push_back(job.video);
    std::sort(videos.begin(), videos.end());
    const bool oneEach = std::adjacent_find(videos.begin(), videos.end()) == videos.end();
    const std::string of = std::to_string(index + 1) + "/" + std::to_string(jobs.size());
    return text + (oneEach ? " 第 " + of + " 集" : " 字幕 " + of);
}

// Each job gets an equal share, and the progress within the current job is position/duration
// scaled to 0–1000. Index 2 of 4, at 30,000 of 60,000 ms, gives within = 500 and (2000 + 500) / 4
// = 625. A duration of zero or less counts as no progress within the job. The index is clamped to
// count, and the result is capped at 1000.
int SyncRunPermille(std::size_t index, std::size_t count, std::int64_t positionMs,
                    std::int64_t durationMs) {
    if (count == 0)
        return 0;
    const std::int64_t within =
        durationMs > 0 ? std::clamp<std::int64_t>(positionMs * 1000 / durationMs, 0, 1000) : 0;
    return static_cast<int>(std::min<std::int64_t>(
        1000, (static_cast<std::int64_t>(std::min(index, count)) * 1000 + within) /
                  static_cast<std::int64_t>(count)));
}

std::vector<SyncSummaryRow> SyncSummaryRows(const std::vector<VideoSyncOutcome>& outcomes) {
    std::vector<SyncSummaryRow> rows;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const pack::SyncReport& report = outcomes[i].report;
        SyncSummaryRow row;
        row.outcome = i;
        row.subtitle = pack::Utf8FromPath(outcomes[i].job.subtitle.filename());
        row.refused = !report.accepted();
        // A refused report that still wrote files comes from an apply-anyway run, and it is
        // labelled as adjusted.
        const bool forced = row.refused && !report.written.empty();
        // The move and sure columns stay empty when the report has no reference or no positive
        // clarity.
        if (!report.reference.empty())
            row.move = Moved(report);
        if (report.clarity > 0) {
            char text[32];
            std::snprintf(text, sizeof text, "%.1f 倍", report.clarity);
            row.sure = text;
        }
        if (forced) {
            row.result = "已按最可能的调整";
            row.reason = report.message;
        } else if (row.refused) {
            row.result = "保持原时间";
            row.reason = report.message;
            // Only a refused, unforced row with a suggestion may be applied anyway, so the summary
            // list enables its button only for such rows.
            if (!report.suggestion.empty()) {
                row.reason += "；" + report.suggestion;
                row.canApplyAnyway = true;
            }
        } else {
            row.result = "已对齐";
            row.reason = report.reference == "text track" ? "按视频自带字幕" : "按语音";
        }
        rows.push_back(std::move(row));
    }
    // Refused rows, forced ones included, move to the front, and the original order is kept within
    // each group. row.outcome is the only link back to outcomes after this.
    std::stable_partition(rows.begin(), rows.end(),
                          [](const SyncSummaryRow& row) { return row.refused; });
    return rows;
}

std::string VideoSyncSummary(const std::vector<VideoSyncOutcome>& outcomes, std::size_t jobs,
                             bool cancelled) {
    std::string text = "按视频对齐：\n";
    // all_of on an empty vector is true without calling the lambda, so front() is never reached
    // when there are no outcomes.
    const bool oneFilm = std::all_of(
        outcomes.begin(), outcomes.end(),
        [&](const VideoSyncOutcome& o) { return o.job.video == outcomes.front().job.video; });
    for (const VideoSyncOutcome& outcome : outcomes) {
        const pack::SyncReport& report = outcome.report;
        text += pack::Utf8FromPath(outcome.job.subtitle.filename()) + "：";
        if (report.accepted()) {
            text += HowItMoved(report) + "\n";
        } else {
            text += "保持原时间——" + report.message;
            // A refusal shows its suggestion in brackets; without one, a "poor-fit" refusal shows
            // the best fit that was found instead.
            if (!report.suggestion.empty())
                text += "（" + report.suggestion + "）";
            else if (report.refusal == "poor-fit")
                text += "（最佳吻合度 " + Percent(report.scoreAfter) + "）";
            text += "\n";
        }
        // One film: its first lines as they were and as they are now.
        if (oneFilm && report.accepted())
            for (const pack::SyncReportCue& cue : report.firstCues)
                text += "  " + Clock(cue.beforeMs) + " → " + Clock(cue.afterMs) + "  " + cue.text +
                        "\n";
    }
    if (cancelled) {
        // The subtitles never heard. For example, 12 jobs with 5 outcomes give 7. The min keeps
        // the subtraction from wrapping if there are more outcomes than jobs.
        const std::size_t rest = jobs - std::min(jobs, outcomes.size());
        text += rest > 0 ? "已取消对齐，其余 " + std::to_string(rest) + " 个字幕保持原时间。\n"
                         : std::string("已取消对齐。\n");
    }
    // Strips every trailing newline, so the text ends on its last line.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

}  // namespace varneth
