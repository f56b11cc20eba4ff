#pragma once
// What an extraction will do, as a value made before anything is written: for each chosen entry
// the file it becomes, how its text is converted, its language tag, or why it is left out. The
// window and the tool show it; extraction (extraction.h) carries it out. A plan is compared in
// tests and printed one entry a line, so that a change of naming or conversion shows as a diff.
//
// Other ways of choosing targets (episodes paired with the videos of a folder) fill the same
// PlannedEntry; further conversions of a subtitle (format, time shift, ...) join Conversion.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pack/base/entry_id.h"
#include "pack/base/extraction_limits.h"
#include "pack/base/pack_entry.h"
#include "pack/base/pack_error.h"
#include "pack/encoding/subtitle_text.h"
#include "pack/naming/naming_profile.h"
#include "pack/naming/video_naming.h"
#include "pack/subtitle/subtitle_conversion.h"

namespace varneth::pack {

// How a text subtitle is rewritten. Applied only to entries whose bytes are text: bitmap
// subtitles and index files are written as they are, whatever is asked.
struct Conversion {
    RecodeOptions recode;         // encoding and script; recode.source overrides detection
    SubtitleConversion subtitle;  // format, one language, time shift, frame rate
    NamingProfile tags = NamingProfile::Chs;  // the language tags written in names

    [[nodiscard]] bool changesNothing() const {
        return recode.changesNothing() && subtitle.changesNothing();
    }
    friend bool operator==(const Conversion& a, const Conversion& b);
};

struct PlannedEntry {
    EntryId id;
    std::string entry;             // the listed path, for showing
    std::uint64_t size = 0;        // as the pack declares it; 0 when unknown
    std::filesystem::path target;  // the file wanted; a free "name (2)" may be taken instead
    bool converted = false;        // the conversion applies (a text subtitle, and one was asked)
    Conversion conversion;
    LanguageTag tag = LanguageTag::Unknown;
    PackError leftOut;  // None: written; otherwise why not

    bool operator==(const PlannedEntry&) const = default;
};

struct ExtractionPlan {
    std::filesystem::path pack;
    std::filesystem::path folder;       // every target lies within it; no subfolder of it is a link
    std::vector<PlannedEntry> entries;  // in the pack's order
    bool overwrite = false;
    ExtractLimits limits;
    // The pack's own listing ended early (damaged halfway, packs too deep): entries after that
    // point are not in the plan, and the result says so.
    PackError listingError;

    bool operator==(const ExtractionPlan&) const = default;
};

// What the user chose. `entries` and `ids` both empty: every subtitle, nested packs included.
struct ExtractOptions {
    std::filesystem::path targetFolder;
    std::vector<std::string> entries;  // listed paths; every entry of such a path
    std::vector<EntryId> ids;
    NamesEncoding names = NamesEncoding::Auto;
    bool keepFolders = false;     // entries land in their own subfolders instead of flat
    bool overwrite = false;       // otherwise a free name such as "name (2).srt" is chosen
    RecodeOptions recode;         // applied to text subtitles only
    SubtitleConversion subtitle;  // likewise; SRT gives the target ".srt"
    NamingProfile tags = NamingProfile::Chs;          // the tags of names made for a video
    std::map<EntryId, TextEncoding> sourceEncodings;  // the user's reading of one entry's text
    // When set, subtitles are named for this video and land beside it (targetFolder is ignored).
    std::filesystem::path forVideo;
    ExtractLimits limits;
};

// `tags` holds one language guess per entry of `index` (see GuessEntryLanguages); it may be
// empty when no video is named.
ExtractionPlan MakePlan(const std::filesystem::path& pack, const PackListing& index,
                        const ExtractOptions& options, const std::vector<LanguageTag>& tags);

// The entry's path with the extension its planned conversion writes: ".srt" when it becomes SRT.
std::string NameAfterConversion(const PackEntry& entry, const PlannedEntry& planned);

// One line per entry: "3/0 inner.zip/a.ass -> /out/a.srt [keep, keep, --format srt] chs".
std::string Describe(const ExtractionPlan& plan);
std::ostream& operator<<(std::ostream& out, const ExtractionPlan& plan);
std::ostream& operator<<(std::ostream& out, const PlannedEntry& entry);

}  // namespace varneth::pack
