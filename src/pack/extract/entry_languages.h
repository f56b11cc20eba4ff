#pragma once
// The language of each subtitle of a listed pack, for its tag: from the file's name where it
// says, else from its text, else from its folders' names ("简体/Film.idx"). Index files and
// bitmap subtitles have no text to tell: their names and folders decide. The texts needed are
// read in one walk over the pack, a sample of each.
#include <atomic>
#include <filesystem>
#include <vector>

#include "pack/archive/pack_listing.h"
#include "pack/naming/video_naming.h"

namespace varneth::pack {

// Packs with more subtitles than this are guessed from their names alone: reading each one's
// text would hold the list back.
inline constexpr std::size_t kMostSubtitlesReadForLanguage = 32;

// One tag per entry of `index` (Unknown for what is not a subtitle). `cancel` may be set from
// another thread; what was not guessed by then stays Unknown.
std::vector<LanguageTag> GuessEntryLanguages(const std::filesystem::path& pack,
                                             const PackListing& index,
                                             const std::atomic<bool>* cancel = nullptr);

}  // namespace varneth::pack
