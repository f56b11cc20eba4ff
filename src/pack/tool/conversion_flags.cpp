/*
 * Reads the options that convert each written subtitle into ExtractOptions: ConversionFlags gives
 * Parse the names that take a value, and ReadConversion then parses each one present, in a fixed
 * order, ending at the first value not understood. A flag not given leaves its option as it was.
 */
#include "conversion_flags.h"

#include "pack/naming/naming_profile.h"
#include "pack/subtitle/bilingual_lines.h"
#include "pack/subtitle/subtitle_conversion.h"
#include "pack/subtitle/subtitle_timing.h"

namespace varneth::pack::tool {

// Built once, on the first call; Extract and Match copy it and add their own names before calling
// Parse.
const std::vector<std::string_view>& ConversionFlags() {
    static const std::vector<std::string_view> kFlags = {
        "--encoding", "--script", "--format", "--lines", "--content", "--shift", "--fps", "--tags"};
    return kFlags;
}

bool ReadConversion(const Parsed& parsed, ExtractOptions& options, std::string& error) {
    // Sets error to the message and the value, such as "unknown script foo" for --script foo, and
    // returns false for the caller to return.
    const auto bad = [&](std::string_view what, const std::string& value) {
        error = std::string(what) + " " + value;
        return false;
    };
    if (auto v = parsed.value("--encoding");
        v && !ParseTargetEncoding(*v, options.recode.encoding)) {
        return bad("unknown encoding", *v);
    }
    if (auto v = parsed.value("--script"); v && !ParseScriptChange(*v, options.recode.script)) {
        return bad("unknown script", *v);
    }
    if (auto v = parsed.value("--format"); v && !ParseSubtitleTarget(*v, options.subtitle.format)) {
        return bad("unknown format (keep or srt)", *v);
    }
    if (auto v = parsed.value("--lines"); v && !ParseLineChoice(*v, options.subtitle.lines)) {
        return bad("unknown lines (both, chinese, english or japanese)", *v);
    }
    if (auto v = parsed.value("--content");
        v && !ParseSubtitleContent(*v, options.subtitle.dialogueOnly)) {
        return bad("unknown content (dialogue or all)", *v);
    }
    if (auto v = parsed.value("--shift"); v && !ParseShiftMs(*v, options.subtitle.shiftMs)) {
        return bad("bad shift in milliseconds", *v);
    }
    // Parsed into a local and stored only when valid, so a bad --fps leaves options.subtitle.fps
    // as it was.
    if (auto v = parsed.value("--fps")) {
        FrameRateChange change;
        if (!ParseFrameRateChange(*v, change)) {
            return bad("bad frame rates (as 25:23.976)", *v);
        }
        options.subtitle.fps = change;
    }
    if (auto v = parsed.value("--tags"); v && !ParseNamingProfile(*v, options.tags)) {
        return bad("unknown tags (chs or iso)", *v);
    }
    return true;
}

}  // namespace varneth::pack::tool
