#pragma once
// Names from a pack reach a terminal and a disk; neither may receive a character that steers
// rather than shows: a C0 or C1 control (U+009B starts an escape sequence on many terminals) or a
// bidirectional mark (U+202E shows "exe.srt" as "trs.exe"). One list of them serves both: the
// printed name shows each as U+FFFD, the written name drops it.
#include <cstddef>
#include <string>
#include <string_view>

namespace varneth::pack {

// The length in bytes of the character at `at` of `utf8` when it is a control character or a
// bidirectional mark; 0 for any other character.
std::size_t HiddenCharacterLength(std::string_view utf8, std::size_t at);

// `name` fit for a terminal: each control character, bidirectional mark and ill-formed byte
// sequence shows as U+FFFD.
std::string PrintableName(std::string_view name);

}  // namespace varneth::pack
