#pragma once
// One language of a bilingual subtitle: the site's subtitles carry a Chinese line and an English
// line in one cue, and a reader of one language wants the other gone. A line is Chinese when it
// holds a Han character, English when it holds four or more Latin letters and no Han; any other
// line ("♪", "OK", "——") stays with its cue. A line with kana is Japanese, so that the Japanese of
// a Japanese-Chinese fansub is a language of its own rather than Chinese for its kanji; so is a
// Han line whose only kana is a long-vowel mark ("私ー") in a file largely Japanese. In ASS, an
// event in a style named for English (Eng, EN, English) counts as English whatever its lines.
#include <string_view>

#include "pack/encoding/line_language.h"
#include "pack/subtitle/subtitle_document.h"

namespace varneth::pack {

enum class LineChoice { Both, Chinese, English, Japanese };

// "both", "chinese", "english", "japanese", as the command line writes them.
std::string_view LineChoiceName(LineChoice choice);
bool ParseLineChoice(std::string_view name, LineChoice& out);

// The language a line of the given format counts as, markup taken off; `englishStyle` for an ASS
// event whose style says English.
LineLanguage CueLineLanguage(std::string_view line, CueFormat format, bool englishStyle);

// Drops the other languages' lines from every cue, and every cue left with nothing to show. The
// markup of a dropped line moves to the next kept line, so that "{\an8}" or "<i>" still applies.
void KeepLanguage(SubtitleDocument& document, LineChoice choice);

}  // namespace varneth::pack
