/*
 * Names subtitles for one video. Each target sits in the video's folder and is built from the
 * video's stem, then the tag, then a number from the second file of a kind on, then the lowercased
 * extension. Counts persist across calls per tag and extension, so one VideoNamer must name a
 * whole batch. For example, with video /v/Ep01.mkv and tag text chs, a.ass then b.ASS give
 * Ep01.chs.ass and Ep01.chs.2.ass.
 */
#include "pack/video_naming.h"

#include <algorithm>
#include <tuple>

namespace varneth::pack {
namespace {

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

struct SplitName {
    std::string stem;  // with the folders of the entry, so that pairs in two folders stay apart
    std::string extension;
};

// The extension is the text after the last dot in the last path part, so "d.v1/name" and ".hidden"
// have none.
SplitName Split(std::string_view name) {
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t fileStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot <= fileStart)
        return {std::string(name), {}};
    return {std::string(name.substr(0, dot)), LowerAscii(name.substr(dot + 1))};
}

}  // namespace

VideoNamer::VideoNamer(std::filesystem::path video) : video_(std::move(video)) {}

std::filesystem::path VideoNamer::TargetFor(std::string_view subtitleName, LanguageTag tag) {
    const SplitName name = Split(subtitleName);
    std::string tagText(TagText(tag));
    const auto used = [&](std::string_view extension) -> int& {
        return usedPerTagAndExtension_[tagText + '|' + std::string(extension)];
    };

    int number;
    // A .sub and an .idx with the same stem, say x/a.sub then x/a.idx, share one number and the
    // first one's tag; that number exceeds both counters, so neither half collides.
    if (name.extension == "sub" || name.extension == "idx") {
        // The idx indexes its sub by name: both halves take one name, whichever comes first.
        if (const auto found = pairPerStem_.find(name.stem); found != pairPerStem_.end()) {
            std::tie(tagText, number) = found->second;
        } else {
            int& subUsed = used("sub");
            int& idxUsed = used("idx");
            number = std::max(subUsed, idxUsed) + 1;
            subUsed = idxUsed = number;
            pairPerStem_.emplace(name.stem, std::make_pair(tagText, number));
        }
    } else {
        number = ++used(name.extension);
    }

    std::string target = video_.stem().string();
    if (!tagText.empty())
        target += '.' + tagText;
    if (number > 1)
        target += '.' + std::to_string(number);
    if (!name.extension.empty())
        target += '.' + name.extension;
    return video_.parent_path() / target;
}

}  // namespace varneth::pack
