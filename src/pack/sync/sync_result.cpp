#include "pack/sync/sync_result.h"

#include <cstdio>

namespace varneth::pack {
namespace {

std::string Percent(double share) {
    return std::to_string(static_cast<int>(share * 100 + 0.5)) + "%";
}

std::string Seconds(std::int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.3f s", static_cast<double>(ms) / 1000.0);
    return text;
}

}  // namespace

std::string SyncRefusalText(const SyncResult& result) {
    switch (result.refusal) {
        case SyncRefusal::None:
            return {};
        case SyncRefusal::NoSpokenLines:
            return "the subtitle has no spoken lines to align";
        case SyncRefusal::NoReference:
            return "the video has no speech or text lines to align to";
        case SyncRefusal::TooFewAnchors:
            return "only " + std::to_string(result.anchors) +
                   " lines match the video's text track word for word";
        case SyncRefusal::PoorFit:
            if (result.anchors > 0)
                return "the subtitle does not match the video's text track (" +
                       Percent(result.scoreAfter) + " of matching lines agree)";
            return "the subtitle does not match the video (best fit " + Percent(result.scoreAfter) +
                   ", chance " + Percent(result.chance) + ")";
        case SyncRefusal::SmallGain:
            return "the fit gains too little over the timing as it is (" +
                   Percent(result.scoreBefore) + " -> " + Percent(result.scoreAfter) + ")";
    }
    return {};
}

std::string_view SyncRefusalName(SyncRefusal refusal) {
    switch (refusal) {
        case SyncRefusal::None:
            return {};
        case SyncRefusal::NoSpokenLines:
            return "no-spoken-lines";
        case SyncRefusal::NoReference:
            return "no-reference";
        case SyncRefusal::TooFewAnchors:
            return "too-few-anchors";
        case SyncRefusal::PoorFit:
            return "poor-fit";
        case SyncRefusal::SmallGain:
            return "small-gain";
    }
    return {};
}

std::string_view SyncRefusalMessage(SyncRefusal refusal) {
    switch (refusal) {
        case SyncRefusal::None:
            return {};
        case SyncRefusal::NoSpokenLines:
            return "字幕中没有可对齐的对白";
        case SyncRefusal::NoReference:
            return "视频中没有可对齐的语音或文字字幕";
        case SyncRefusal::TooFewAnchors:
            return "视频自带字幕中能逐字对上的行太少";
        case SyncRefusal::PoorFit:
            return "字幕与视频对不上，可能不是这一集";
        case SyncRefusal::SmallGain:
            return "时间已经吻合，无需调整";
    }
    return {};
}

std::string SyncSummary(const SyncResult& result) {
    std::string text = "offset " + Seconds(result.map.offsetMs);
    if (result.map.frameRate)
        text += ", " + FrameRateChangeText(*result.map.frameRate);
    if (!result.map.splits.empty())
        text += ", " + std::to_string(result.map.splits.size()) +
                (result.map.splits.size() == 1 ? " split" : " splits");
    text += "; fit " + Percent(result.scoreBefore) + " -> " + Percent(result.scoreAfter);
    if (result.anchors == 0 && result.spokenCues > 0)
        text += ", starts " + Percent(result.startsBefore) + " -> " + Percent(result.startsAfter);
    return text;
}

}  // namespace varneth::pack
