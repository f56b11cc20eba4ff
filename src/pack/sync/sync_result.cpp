/*
 * Turns a SyncResult into text: English refusal reasons with their figures, refusal names as the
 * tool's JSON gives them, and Chinese reasons. It also builds an English summary line, a Chinese
 * description of the map, and, for some refusals, the map as an unsure suggestion. Percent, Figure
 * and Seconds format every number these print. SyncClarity supplies the ratio that both the
 * Unclear reason and the summary show.
 */
#include "pack/sync/sync_result.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace varneth::pack {
namespace {

std::string Percent(double share) {
    // Rounds half up: 0.916 gives 92.1, cast to 92, so "92%".
    return std::to_string(static_cast<int>(share * 100 + 0.5)) + "%";
}

std::string Figure(double value) {
    char text[32];
    // One decimal: 4.2 prints as "4.2".
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string Seconds(std::int64_t ms) {
    char text[32];
    // The sign is always shown, with three decimals: 1250 ms gives "+1.250 s", -500 gives "-0.500
    // s".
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
            // Anchors above zero mean a text-track fit, whose score is anchor agreement. Otherwise
            // it is a speech fit, set against chance.
            if (result.anchors > 0)
                return "the subtitle does not match the video's text track (" +
                       Percent(result.scoreAfter) + " of matching lines agree)";
            return "the subtitle does not match the video (best fit " + Percent(result.scoreAfter) +
                   ", chance " + Percent(result.chance) + ")";
        case SyncRefusal::SmallGain:
            // With no anchors this is a speech fit, told as already in time; a text-track fit
            // shows its scores before and after.
            if (result.anchors == 0)
                return "the subtitle is in time already: the best map moves no line by more "
                       "than 0.1 s";
            return "the fit gains too little over the timing as it is (" +
                   Percent(result.scoreBefore) + " -> " + Percent(result.scoreAfter) + ")";
        case SyncRefusal::TooLittleEvidence:
            return "too few of the subtitle's lines meet the video's speech to be sure (" +
                   Figure(result.evidence) + " lines' worth)";
        case SyncRefusal::Unclear:
            return "no map is clearly better than the next (" + Figure(SyncClarity(result)) +
                   "x the next best, 1.5x needed)";
    }
    // Reached only for a value outside the enumerators.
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
        case SyncRefusal::TooLittleEvidence:
            return "too-little-evidence";
        case SyncRefusal::Unclear:
            return "unclear";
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
        case SyncRefusal::TooLittleEvidence:
            return "能对上语音的台词太少，无法确定";
        case SyncRefusal::Unclear:
            return "没有明显更好的对齐方式";
    }
    return {};
}

std::string SyncSummary(const SyncResult& result) {
    std::string text = "offset " + Seconds(result.map.offsetMs);
    // Each part of the map is added only when present; splits take the plural from 2 on.
    if (result.map.frameRate)
        text += ", " + FrameRateChangeText(*result.map.frameRate);
    if (!result.map.splits.empty())
        text += ", " + std::to_string(result.map.splits.size()) +
                (result.map.splits.size() == 1 ? " split" : " splits");
    text += "; fit " + Percent(result.scoreBefore) + " -> " + Percent(result.scoreAfter);
    // Starts are a speech-fit figure, shown only with no anchors and some spoken cues, and the
    // ratio only once the map has evidence. For example, offset 1250 with one split, fit 0.31 to
    // 0.92 and anchors gives "offset +1.250 s, 1 split; fit 31% -> 92%".
    if (result.anchors == 0 && result.spokenCues > 0) {
        text += ", starts " + Percent(result.startsBefore) + " -> " + Percent(result.startsAfter);
        if (result.evidence > 0)
            text += "; " + Figure(SyncClarity(result)) + "x the next map";
    }
    return text;
}

double SyncClarity(const SyncResult& result) {
    // A rival with no evidence at all: the map stands as far above it as its evidence goes.
    return result.evidence / std::max(result.rivalEvidence, 0.1);
}

std::string SyncMapMessage(const SyncResult& result) {
    const TimeMap& map = result.map;
    char text[64];
    const auto seconds = static_cast<double>(std::abs(map.offsetMs)) / 1000.0;
    // The magnitude is printed and the sign picks the word: -2450 ms gives the first word and
    // "2.45", while 0 or more gives the second.
    std::snprintf(text, sizeof text, "%s %.2f 秒", map.offsetMs < 0 ? "提前" : "推后", seconds);
    std::string message = text;
    if (map.frameRate) {
        std::string rates = FrameRateChangeText(*map.frameRate);
        // Only the first colon becomes an arrow, turning "25:23.976" into "25→23.976".
        if (const auto colon = rates.find(':'); colon != std::string::npos)
            rates.replace(colon, 1, "→");
        message += "，帧率 " + rates;
    }
    if (!map.splits.empty())
        message += "，" + std::to_string(map.splits.size()) + " 处分段";
    return message;
}

std::string SyncSuggestion(const SyncResult& result) {
    switch (result.refusal) {
        case SyncRefusal::PoorFit:
        case SyncRefusal::TooLittleEvidence:
        case SyncRefusal::Unclear:
            // Only these three refusals get a suggestion; None and the other refusals give an
            // empty string.
            return "最可能：" + SyncMapMessage(result) + "，把握不足";
        default:
            return {};
    }
}

}  // namespace varneth::pack
