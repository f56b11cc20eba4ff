/*
 * Gives each subtitle entry of a listed pack a language tag: from its file name first, else from a
 * decoded sample of its text, else from its whole path. Entries that their name settles, or that
 * cannot be read, are decided without opening the pack. The rest are read in a single WalkEntries
 * pass keyed by EntryId, each giving at most kSampleBytes. Entries the walk never hands over fall
 * back to their path.
 */
#include "pack/extract/entry_languages.h"

#include <map>

#include "pack/archive/nested_pack.h"
#include "pack/archive/pack_walk.h"
#include "pack/base/name_parts.h"
#include "pack/encoding/subtitle_text.h"
#include "pack/plan/extraction_plan.h"
#include "pack/subtitle/subtitle_kind.h"
#include "pack/base/sniff_bytes.h"

namespace varneth::pack {
namespace {

// At most 64 KiB of each entry's text is decoded for the guess.
constexpr std::size_t kSampleBytes = 64 * 1024;

// A sample cut after its last line end, so that it never ends inside a character.
std::string_view WholeLinesOf(std::string_view sample) {
    // "ab\ncd" becomes "ab\n"; a sample with no line end is kept whole.
    const std::size_t end = sample.rfind('\n');
    return end == std::string_view::npos ? sample : sample.substr(0, end + 1);
}

LanguageTag FromText(const PackEntry& entry, std::string_view sample, bool truncated,
                     const std::atomic<bool>* cancel) {
    const std::string_view name = LastPart(entry.path);
    // Bitmap content has no text to read, so the path and its folders decide.
    if (IsBitmapSubtitle(sample)) {
        return LanguageFromName(entry.path);
    }
    // Only a truncated sample is cut at a line end; a sample that holds the whole file ends where
    // the file does.
    const LanguageTag byText = GuessLanguage(
        name, DecodeSubtitle(truncated ? WholeLinesOf(sample) : sample, std::nullopt, cancel).utf8);
    return byText != LanguageTag::Unknown ? byText : LanguageFromName(entry.path);
}

}  // namespace

std::vector<LanguageTag> GuessEntryLanguages(const std::filesystem::path& pack,
                                             const PackListing& index,
                                             const std::atomic<bool>* cancel) {
    // Entries that are not subtitles keep Unknown.
    std::vector<LanguageTag> tags(index.entries.size(), LanguageTag::Unknown);
    // The limit counts the pack's subtitles as a whole: with 33, none is read and every tag comes
    // from names.
    std::size_t subtitles = 0;
    for (const PackEntry& entry : index.entries) {
        subtitles += entry.subtitle ? 1 : 0;
    }
    // Each id is erased once read, so what is left afterwards is what the walk never reached.
    std::map<EntryId, std::size_t> toRead;
    for (std::size_t i = 0; i < index.entries.size(); ++i) {
        const PackEntry& entry = index.entries[i];
        if (!entry.subtitle) {
            continue;
        }
        const LanguageTag byName = LanguageFromName(LastPart(entry.path));
        const bool readable = IsConvertibleName(entry.path) && !entry.encrypted &&
                              subtitles <= kMostSubtitlesReadForLanguage;
        if (byName != LanguageTag::Unknown || !readable) {
            // An unreadable entry whose file name says nothing falls back to its whole path,
            // folders included.
            tags[i] = byName != LanguageTag::Unknown ? byName : LanguageFromName(entry.path);
        } else {
            toRead.emplace(entry.id, i);
        }
    }
    if (toRead.empty()) {
        return tags;
    }
    IdWalk walk;
    for (const auto& [id, i] : toRead) {
        walk.wanted.insert(id);
    }
    walk.onEntry = [&](const EntryId& id, const RawEntry&, EntryStream& data) -> PackError {
        // One byte past the sample size tells a cut sample from a whole one: 65537 bytes read
        // marks it truncated and keeps 65536, while a file of exactly 65536 bytes is whole.
        std::string sample(kSampleBytes + 1, '\0');
        std::size_t filled = 0;
        while (filled < sample.size()) {
            const std::int64_t n = data.Read(sample.data() + filled, sample.size() - filled);
            if (n <= 0) {
                break;  // a damaged entry is guessed from what was read, or its name
            }
            filled += std::size_t(n);
        }
        const bool truncated = filled > kSampleBytes;
        sample.resize(std::min(filled, kSampleBytes));
        // The walk is given only the ids in toRead, so at() finds each one it hands over.
        const std::size_t i = toRead.at(id);
        tags[i] = FromText(index.entries[i], sample, truncated, cancel);
        toRead.erase(id);
        // A cancel error returned here ends the walk.
        return IsCancelled(cancel) ? CancelledError() : PackError{};
    };
    (void)WalkEntries(pack, walk, cancel);
    // Entries the walk did not reach (damage, a cancel) keep what their folders say.
    for (const auto& [id, i] : toRead) {
        // These are guessed from the whole path, as for an entry that cannot be read.
        tags[i] = LanguageFromName(index.entries[i].path);
    }
    return tags;
}

}  // namespace varneth::pack
