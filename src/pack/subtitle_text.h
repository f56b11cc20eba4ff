#pragma once
// Makes subtitle bytes readable and rewrites them on request. Decoding tries a byte-order mark,
// then UTF-8 validity, then uchardet limited to the encodings subtitles are written in. Rewriting
// changes only the encoding and, on request, the script (OpenCC); line ends and the subtitle's own
// structure stay as they are. All text handed out is UTF-8.
#include <optional>
#include <string>
#include <string_view>

#include "pack/pack_error.h"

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
};

// Never fails: undecodable bytes become U+FFFD. `forced` overrides detection (the user's choice).
DecodedSubtitle DecodeSubtitle(std::string_view bytes,
                               std::optional<TextEncoding> forced = std::nullopt);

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
    PackError error;              // e.g. Unsupported when OpenCC's data is missing
    bool exact = true;            // false when some bytes did not decode and became U+FFFD
    bool fellBackToUtf8 = false;  // the text did not fit the encoding: UTF-8 with a mark instead
};

// Keep with Keep returns the bytes unchanged. A script change with Keep writes the text back in
// its own encoding (with its mark, if it had one).
RecodedSubtitle RecodeSubtitle(std::string_view original, const RecodeOptions& options);

// "keep", "utf8", "utf8-bom", "gb18030" and "keep", "simplified", "traditional", as the command
// line writes them.
bool ParseTargetEncoding(std::string_view name, TargetEncoding& out);
bool ParseScriptChange(std::string_view name, ScriptChange& out);

}  // namespace varneth::pack
