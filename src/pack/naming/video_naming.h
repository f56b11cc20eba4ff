#pragma once
// Names subtitles for the video they belong to: "<video stem>.<tag>.<extension>" beside the video.
// The tag comes from a guess of the subtitle's language, from its name and its characters. Two
// subtitles with one tag get "<stem>.2.<tag>", ".3" and so on; a sub/idx pair keeps one number
// between them.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "pack/encoding/language_guess.h"

namespace varneth::pack {

enum class NamingProfile;  // naming_profile.h

// Whether a file name fits the system's limit on one name (255 bytes here, 255 UTF-16 units on
// Windows). A subtitle beside a video starts with the video's stem, so it cannot be shortened:
// one that does not fit is left out with its reason.
bool NameFitsTheSystem(const std::filesystem::path& fileName);
inline constexpr std::string_view kNameTooLongDetail =
    "the name beside the video is too long for the system; a subtitle's name must start with "
    "the video's, so it cannot be shortened";

class VideoNamer {
  public:
    explicit VideoNamer(std::filesystem::path video);
    // Tags as `profile` writes them (naming_profile.h).
    VideoNamer(std::filesystem::path video, NamingProfile profile);

    // The target beside the video for a subtitle named `subtitleName` (its extension is kept, in
    // lower case). Unknown gives "<stem>.<extension>". The second half of a sub/idx pair takes
    // the first half's tag and number, whatever `tag` says: a guess from an index file or from
    // bitmaps is no reason to split a pair.
    std::filesystem::path TargetFor(std::string_view subtitleName, LanguageTag tag);
    // TargetFor's file name alone, in UTF-8 (on Linux, the video's stem as the file system gave
    // it); the target is folder() / this name. Counts as naming the subtitle, as TargetFor does.
    std::string TargetNameFor(std::string_view subtitleName, LanguageTag tag);
    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }

  private:
    // The video's folder and stem, taken apart once: a namer names every subtitle of its video.
    std::filesystem::path folder_;
    std::string stem_;
    NamingProfile profile_;
    std::map<std::string, int> usedPerTagAndExtension_;
    // A sub/idx pair by the subtitle's stem: the tag and number of the half named first.
    std::map<std::string, std::pair<std::string, int>> pairPerStem_;
};

}  // namespace varneth::pack
