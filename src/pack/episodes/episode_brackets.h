#pragma once
// What stands beside an episode's number inside a bracket of a fansub name. A release dresses its
// own number ("[07-End]", "[03(完)]", "[19rev]", "[04 半神们的卡农曲]"), and a bracket whose text
// goes on after an "N集" is a note ("(76集之后今冬放送)", "【37集1月11日播出】"): it tells when
// episodes air, so its number may be another episode's. Names are cleaned first (episode_noise.h):
// lower case, full-width parentheses narrowed, underscores as spaces.
#include <cstddef>
#include <string_view>

namespace varneth::pack::episode_brackets {

// The close of the bracket that opens at `i` ("]" for "[", "】" for "【", ...); empty when none
// opens there. `openLength` is set to the opener's length in bytes.
std::string_view CloseOf(std::string_view s, std::size_t i, std::size_t& openLength);

// The end of a last-episode mark at `i`: "end", "fin", "完", "(end)", "(完)", after at most spaces
// or one dash ("[12END]", "[07-End]", "[215 Fin]", "[24(END)]"); `i` when none is there.
std::size_t AfterEndMark(std::string_view s, std::size_t i);

// The end of what may follow an episode's number at `i` inside a bracket that closes with `close`:
// a last-episode mark, a revision or an early release glued to it ("19rev", "01pre"), a version
// after a space ("03 v2"), a note in Han words in parentheses ("38(下周停播)", "13(tv未放送)"), or,
// with `title`, the episode's title in Han words after a space ("04 半神们的卡农曲"). `i` when none
// is there.
std::size_t AfterEpisodeNumber(std::string_view s, std::size_t i, std::string_view close,
                               bool title);

// True when the episode word at [`start`, `end`) ("37集", "第37集") stands in a bracket whose text
// goes on after it with more than a last-episode mark: a note, not the release's own episode.
bool InNote(std::string_view s, std::size_t start, std::size_t end);

}  // namespace varneth::pack::episode_brackets
