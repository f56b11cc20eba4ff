#pragma once
// Reading and writing the clock times of subtitle files: ASS's "h:mm:ss.cc", SRT's
// "hh:mm:ss,mmm" and WebVTT's "[hh:]mm:ss.mmm". One lenient reader serves all three, because
// files in the wild mix the separators and the number of digits.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varneth::pack {

// Times are milliseconds from the start of the video; no cue is read beyond kMaxCueTimeMs.
inline constexpr std::int64_t kMaxCueTimeMs = (100LL * 3600 - 1) * 1000 + 999;  // 99:59:59.999

// "[-][h:]mm:ss[.,]fff" with surrounding spaces; a fraction of one, two or three digits is tenths,
// hundredths or thousandths (more digits are cut). Nothing for text that is no time or lies
// beyond 99:59:59.999.
std::optional<std::int64_t> ParseClockTime(std::string_view text);

// SRT's and WebVTT's "start --> end [settings]"; nothing when either time does not read.
struct TimingLine {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    std::string_view settings;  // what follows the end time (WebVTT's cue settings)
};
std::optional<TimingLine> ParseTimingLine(std::string_view line);

// Times below zero are written as zero, above the limit as the limit.
void AppendSrtTime(std::string& out, std::int64_t ms);  // 01:02:03,456
void AppendVttTime(std::string& out, std::int64_t ms);  // 01:02:03.456
void AppendAssTime(std::string& out, std::int64_t ms);  // 1:02:03.46, rounded to centiseconds

// The length of the line end at `pos` ("\r\n", "\n" or a lone "\r"), 0 when none is there.
std::size_t LineEndLength(std::string_view text, std::size_t pos);
// The end of the line starting at `pos`: the position of its line end, or the text's end.
std::size_t LineEndAt(std::string_view text, std::size_t pos);

}  // namespace varneth::pack
