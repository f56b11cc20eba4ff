#pragma once
// The values that decoding and rewriting a subtitle's text hand around: its encodings, its script,
// what was asked and what came out. The functions that do the work are in subtitle_text.h.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pack/base/pack_error.h"

namespace varneth::pack {

enum class TextEncoding {
    Utf8,
    Utf16Le,
    Utf16Be,
    Gb18030,
    Big5,
    ShiftJis,
    EucKr,
    Windows1252,
};

// "UTF-8", "UTF-16LE", "UTF-16BE", "GB18030", "Big5", "Shift_JIS", "EUC-KR", "Windows-1252".
std::string_view EncodingName(TextEncoding encoding);
// Accepts those names in any case, and "utf8", "gbk", "cp936", "big5" and the like.
std::optional<TextEncoding> ParseEncoding(std::string_view name);

enum class Script { None, Simplified, Traditional, Mixed };

struct DecodedSubtitle {
    std::string utf8;  // without the byte-order mark
    TextEncoding encoding = TextEncoding::Utf8;
    bool hadBom = false;
    bool exact = true;             // false when some bytes did not decode and became U+FFFD
    Script script = Script::None;  // from the Chinese characters of the text
    bool cancelled = false;        // `cancel` was raised: utf8 is empty
};

// A text subtitle is rewritten whole in memory: its bytes, its text and what it becomes. Past
// this size it is written as it is, with a note, rather than converted: no real subtitle comes
// near it (they are rarely above 5 MB), while a pack of 1 MB can hold a text of hundreds, and
// even converted in pieces that text would be held twice over. The pieces keep the memory
// beside input and output small; this limit keeps input and output themselves bounded.
inline constexpr std::size_t kSubtitleTextLimitBytes = std::size_t{32} << 20;
[[nodiscard]] inline bool IsRecodedWhole(std::uint64_t size) {
    return size <= kSubtitleTextLimitBytes;
}
// The note of a subtitle kept as it is (English, for logs and the command line).
inline constexpr std::string_view kKeptAsItIsNote =
    "larger than 32 MB: written as it is, neither re-encoded nor converted";

enum class TargetEncoding { Keep, Utf8, Utf8Bom, Gb18030 };
enum class ScriptChange { Keep, ToSimplified, ToTraditional };

struct RecodeOptions {
    TargetEncoding encoding = TargetEncoding::Keep;
    ScriptChange script = ScriptChange::Keep;
    std::optional<TextEncoding> source;  // overrides detection of the original's encoding

    [[nodiscard]] bool changesNothing() const {
        return encoding == TargetEncoding::Keep && script == ScriptChange::Keep;
    }
};

struct RecodedSubtitle {
    std::string bytes;
    PackError error;    // e.g. Unsupported when OpenCC's data is missing; Cancelled (bytes empty)
    bool exact = true;  // false when some bytes did not decode and became U+FFFD
    bool fellBackToUtf8 = false;  // the text did not fit the encoding: UTF-8 with a mark instead
    bool keptAsIs = false;        // past kSubtitleTextLimitBytes: bytes are the original's
    std::string note;             // kKeptAsItIsNote when keptAsIs, else empty
};

// "keep", "utf8", "utf8-bom", "gb18030" and "keep", "simplified", "traditional", as the command
// line writes them.
bool ParseTargetEncoding(std::string_view name, TargetEncoding& out);
bool ParseScriptChange(std::string_view name, ScriptChange& out);

}  // namespace varneth::pack
