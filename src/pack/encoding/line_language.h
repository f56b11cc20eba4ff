#pragma once
// The language of one spoken line, as the language guess counts it and as the bilingual split
// keeps or drops it: one test for both, so that a file named "chs.eng" and the lines cut from it
// agree on what a Chinese line is.
#include <string_view>

namespace varneth::pack {

enum class LineLanguage { Chinese, English, Japanese, Other };

// Japanese when the line holds kana (kanji alone cannot tell it from Chinese), else Chinese when it
// holds a CJK character, English when it holds four or more Latin letters and none; the line is
// plain text (markup already taken off), one line without its break.
LineLanguage SpokenLineLanguage(std::string_view line);

// A line of Han characters whose only kana is one long-vowel mark "ー" ending a syllable: "私ー",
// "鈴芽ー", "櫻子ー", a name called out in Japanese. Chinese text borrows the mark, so the line
// alone tells nothing; a file whose other lines are largely Japanese decides (bilingual_lines.h).
bool LongVowelMarkAfterHan(std::string_view line);

}  // namespace varneth::pack
