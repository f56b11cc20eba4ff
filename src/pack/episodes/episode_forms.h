#pragma once
// The forms an episode is written in, tried in order on a name already cleaned of its noise (see
// episode_noise.h): S01E01 and 1x01, then 第N集, then EP01 and E01, then the loose [01], 【01】,
// #01 and " - 01 ". The first form found decides; a season written apart ("第二季", "S02",
// "Season 2") fills in when the form gave none. Specials are marked whatever the form. An "N集" in
// a note ("(76集之后今冬放送)") or a count ("全12集") is no form: it may be another episode's.
#include <optional>
#include <string_view>

#include "pack/episodes/episode_types.h"

namespace varneth::pack {

EpisodeName ReadCleanedEpisodeName(std::string_view cleaned);

}  // namespace varneth::pack
