#pragma once
// The loose forms of an episode, read where no explicit form (S01E01, 第N集, EP01) names one:
// the number alone in a bracket ("[01]", "【01】", "{01}", "『18』"), dressed as releases dress
// it ("[12END]", "[07-End]", "[19rev]", "[03(完)]", "[04 半神们的卡农曲]"), after "#", or after a
// dash between spaces (" - 01 ", "_-_01_", ".-.01.", "Season 2- 09"). Found more than once with
// different numbers, they decide nothing: "[86][03]" could be either.
#include <optional>
#include <string_view>

#include "pack/episodes/episode_scan.h"

namespace varneth::pack {

std::optional<episode_scan::Found> LooseForm(std::string_view cleaned);

}  // namespace varneth::pack
