#pragma once
// A subtitle's language, as the tag in the names made for a video says it: guessed from the
// entry's name and its characters.
#include <string_view>

namespace varneth::pack {

enum class LanguageTag { Chs, Cht, ChsEng, ChtEng, Eng, Jpn, Unknown };

// "chs", "cht", "chs.eng", "cht.eng", "eng", "jpn"; empty for Unknown. A guess never says
// "jpn": a file tagged so kept only the Japanese lines of a Japanese-Chinese subtitle.
std::string_view TagText(LanguageTag tag);

// From the entry's name (简体, 繁体, 双语, chs, cht, eng, ...) and its decoded UTF-8 text; the name
// decides where it is clear, the characters otherwise.
LanguageTag GuessLanguage(std::string_view entryName, std::string_view utf8Text);
// The name alone, only where it decides: Unknown when it names nothing, or Chinese without its
// script ("双语"). Lets a caller skip reading the text.
LanguageTag LanguageFromName(std::string_view entryName);

}  // namespace varneth::pack
