#pragma once
// A lone number after the title ("[Group]_Laughing_Salesman_14_[DVD]", "Some Anime Show 214") is
// read as the episode only where the name's shape makes it one: the words before it are the title
// the videos of the folder carry. Titles hold numbers too ("86", "Steins;Gate 0", "The 100"), so
// a number that another number follows, or whose words before it are no video's title, is left.
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace varneth::pack {

// The title of a video's cleaned name (episode_noise.h): its words before the episode (a number,
// "s02e01", "e01", "1x01"), in lower case, one space between them; the group's brackets in front
// left out.
std::string TitleOfVideo(std::string_view cleaned);

// The number that follows one of `titles` in a subtitle's cleaned name, when exactly one does.
std::optional<int> EpisodeAfterTitle(std::string_view cleaned, const std::set<std::string>& titles);

}  // namespace varneth::pack
