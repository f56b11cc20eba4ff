#include "pack/naming/video_naming.h"

#include "pack/base/name_parts.h"

#include <algorithm>
#include <tuple>

#include "pack/naming/naming_profile.h"
#include "pack/system/utf8_path.h"
#include "text/ascii.h"

namespace varneth::pack {
namespace {

struct SplitName {
    std::string stem;  // with the folders of the entry, so that pairs in two folders stay apart
    std::string extension;
};

SplitName Split(std::string_view name) {
    return {std::string(WithoutExtension(name)), text::AsciiLower(ExtensionOf(name))};
}

}  // namespace

bool NameFitsTheSystem(const std::filesystem::path& fileName) {
    // The native form counts as the system does: bytes here, UTF-16 units on Windows.
    return fileName.native().size() <= 255;
}

VideoNamer::VideoNamer(std::filesystem::path video)
    : VideoNamer(std::move(video), NamingProfile::Chs) {}

VideoNamer::VideoNamer(std::filesystem::path video, NamingProfile profile)
    : folder_(video.parent_path()), stem_(Utf8FromPath(video.stem())), profile_(profile) {}

std::filesystem::path VideoNamer::TargetFor(std::string_view subtitleName, LanguageTag tag) {
    return folder_ / PathFromUtf8(TargetNameFor(subtitleName, tag));
}

std::string VideoNamer::TargetNameFor(std::string_view subtitleName, LanguageTag tag) {
    const SplitName name = Split(subtitleName);
    std::string tagText(ProfileTagText(tag, profile_));
    const auto used = [&](std::string_view extension) -> int& {
        return usedPerTagAndExtension_[tagText + '|' + std::string(extension)];
    };

    int number;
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

    // The language tag stays last before the extension, where players read it: a name that ends
    // in a number reads as having no language. A second file's number follows the stem
    // ("Film.2.chs.srt", "Film.2.chs.zh.srt").
    std::string target = stem_;
    if (number > 1)
        target += '.' + std::to_string(number);
    if (!tagText.empty())
        target += '.' + tagText;
    if (!name.extension.empty())
        target += '.' + name.extension;
    return target;
}

}  // namespace varneth::pack
