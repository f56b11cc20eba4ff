/*
 * Names, parsers and command-line words for a conversion's options. Each parser matches
 * case-insensitively against the same name function that writes, so a written name parses back to
 * its value. ConversionArguments writes only the options that differ from their defaults.
 */
#include "pack/subtitle/conversion_options.h"

#include <algorithm>

#include "pack/subtitle/ass_syntax.h"

namespace varneth::pack {

std::string_view SubtitleTargetName(SubtitleTarget target) {
    return target == SubtitleTarget::Srt ? "srt" : "keep";
}

bool ParseSubtitleTarget(std::string_view name, SubtitleTarget& out) {
    for (SubtitleTarget target : {SubtitleTarget::Keep, SubtitleTarget::Srt})
        if (EqualsAsciiNoCase(name, SubtitleTargetName(target))) {
            out = target;
            return true;
        }
    return false;
}

std::string_view SubtitleContentName(bool dialogueOnly) {
    return dialogueOnly ? "dialogue" : "all";
}

bool ParseSubtitleContent(std::string_view name, bool& dialogueOnly) {
    for (bool value : {true, false})
        if (EqualsAsciiNoCase(name, SubtitleContentName(value))) {
            dialogueOnly = value;
            return true;
        }
    return false;
}

// At most nine digits after the sign keep the value far below int64 overflow before the
// kMaxCueTimeMs check. "-1500" gives -1500; "+" alone or "12a" fails and leaves `out` unchanged.
bool ParseShiftMs(std::string_view text, std::int64_t& out) {
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    if (text.empty() || text.size() > 9)
        return false;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value > kMaxCueTimeMs)
        return false;
    out = negative ? -value : value;
    return true;
}

std::string ConversionArguments(const SubtitleConversion& conversion) {
    std::string words;
    // Puts a single space between flags, so the result has no leading or trailing space.
    const auto add = [&](std::string_view flag, std::string_view value) {
        if (!words.empty())
            words.push_back(' ');
        words.append(flag).append(" ").append(value);
    };
    if (conversion.format != SubtitleTarget::Keep)
        add("--format", SubtitleTargetName(conversion.format));
    if (conversion.lines != LineChoice::Both)
        add("--lines", LineChoiceName(conversion.lines));
    if (conversion.shiftMs != 0)
        add("--shift", std::to_string(conversion.shiftMs));
    if (conversion.fps)
        add("--fps", FrameRateChangeText(*conversion.fps));
    // Written only for SRT and only as "all": dialogue-only is the default, and without SRT it
    // changes nothing.
    if (!conversion.dialogueOnly && conversion.format == SubtitleTarget::Srt)
        add("--content", SubtitleContentName(conversion.dialogueOnly));
    return words;
}

}  // namespace varneth::pack
