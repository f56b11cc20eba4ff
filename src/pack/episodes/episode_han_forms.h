#pragma once
// The Han forms of an episode and a season: 第N集, 第N话, 第N話, 第N回 and 第N季, with N in digits
// or in Han numerals (一 to 九百九十九), and ranges such as 第1-2集 or 第一至二集.
#include <optional>
#include <string_view>

#include "pack/episodes/episode_scan.h"

namespace varneth::pack {

struct HanForms {
    std::optional<episode_scan::Found> episode;  // the first 第N集 and its kin
    std::optional<int> season;                   // the first 第N季
};

HanForms ReadHanForms(std::string_view cleaned);

// 一 to 九百九十九, also with 零 for a missing ten (一百零五) and 两; nullopt for anything else.
std::optional<int> ParseHanNumeral(std::string_view text);

}  // namespace varneth::pack
