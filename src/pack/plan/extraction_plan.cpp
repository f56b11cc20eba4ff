/*
 * Turns a pack listing and the user's options into an ExtractionPlan before anything is written.
 * Chosen picks entries in listing order and collects requests that match nothing. MakePlan then
 * leaves out what cannot be written and decides whether the conversion applies. It retags the
 * language guess for the script and line choice, and names each target either beside a video or
 * under the target folder; with kept folders, FolderClashes refuses file and folder names that
 * collide. Unmatched requests come last as NotFound entries, and the stream operators print the
 * plan one line per entry.
 */
#include "pack/plan/extraction_plan.h"

#include <algorithm>
#include <ostream>
#include <set>
#include <sstream>

#include "pack/base/name_parts.h"
#include "pack/naming/name_case.h"
#include "pack/naming/safe_path.h"
#include "pack/subtitle/subtitle_kind.h"
#include "pack/system/utf8_path.h"

namespace varneth::pack {
namespace {

// A subtitle converted to one script is tagged for that script, whatever its name said.
LanguageTag AfterScriptChange(LanguageTag tag, ScriptChange change) {
    // Only the Chinese tags change: Chs becomes Cht, ChsEng becomes ChtEng, and any other tag, Jpn
    // say, passes through.
    if (change == ScriptChange::ToTraditional) {
        return tag == LanguageTag::Chs ? LanguageTag::Cht
                                       : (tag == LanguageTag::ChsEng ? LanguageTag::ChtEng : tag);
    }
    if (change == ScriptChange::ToSimplified) {
        return tag == LanguageTag::Cht ? LanguageTag::Chs
                                       : (tag == LanguageTag::ChtEng ? LanguageTag::ChsEng : tag);
    }
    return tag;
}

// A bilingual subtitle that keeps one of its languages is tagged for that one.
LanguageTag AfterLineChoice(LanguageTag tag, LineChoice lines) {
    // Keeping English lines gives Eng for any known tag, even one that was not bilingual; Unknown
    // stays Unknown.
    if (lines == LineChoice::English) {
        return tag == LanguageTag::Unknown ? tag : LanguageTag::Eng;
    }
    if (lines == LineChoice::Japanese) {
        return tag == LanguageTag::Unknown ? tag : LanguageTag::Jpn;
    }
    // Keeping the Chinese lines drops the English half of a bilingual tag: ChsEng becomes Chs,
    // ChtEng becomes Cht.
    if (lines == LineChoice::Chinese) {
        return tag == LanguageTag::ChsEng ? LanguageTag::Chs
                                          : (tag == LanguageTag::ChtEng ? LanguageTag::Cht : tag);
    }
    return tag;
}

// Words for the encoding in a printed plan line; a value outside the enum prints as "keep".
std::string_view TargetEncodingText(TargetEncoding encoding) {
    switch (encoding) {
        case TargetEncoding::Keep:
            return "keep";
        case TargetEncoding::Utf8:
            return "utf8";
        case TargetEncoding::Utf8Bom:
            return "utf8-bom";
        case TargetEncoding::Gb18030:
            return "gb18030";
    }
    return "keep";
}

// Words for the script change in a printed plan line; a value outside the enum prints as "keep".
std::string_view ScriptChangeText(ScriptChange change) {
    switch (change) {
        case ScriptChange::Keep:
            return "keep";
        case ScriptChange::ToSimplified:
            return "simplified";
        case ScriptChange::ToTraditional:
            return "traditional";
    }
    return "keep";
}

// Which entries the user chose, in the index's order; requests that match nothing are returned
// in `missing`.
std::vector<const PackEntry*> Chosen(const PackListing& index, const ExtractOptions& options,
                                     std::vector<std::string>& missing) {
    std::vector<const PackEntry*> chosen;
    // With neither paths nor ids, every subtitle is taken, plus any file entry whose own error is
    // set.
    if (options.entries.empty() && options.ids.empty()) {
        for (const PackEntry& entry : index.entries) {
            // A nested pack whose entries could not all be read is named, so that the result
            // says what is missing.
            if (entry.subtitle || (!entry.error.ok() && entry.kind == EntryKind::File)) {
                chosen.push_back(&entry);
            }
        }
        return chosen;
    }
    // A set, so a path asked twice is looked up and reported missing once.
    std::set<std::string> paths(options.entries.begin(), options.entries.end());
    // The window asks again for thousands of ids on every change of options: a sorted copy and a
    // binary search per entry, without a tree node per id.
    std::vector<EntryId> ids(options.ids.begin(), options.ids.end());
    std::sort(ids.begin(), ids.end());
    // Duplicates are dropped so each id has one found flag and is reported missing at most once.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<bool> idFound(ids.size(), false);
    std::set<std::string> pathsFound;
    for (const PackEntry& entry : index.entries) {
        const bool byPath = !paths.empty() && paths.count(entry.path) != 0;
        // The sorted ids leave one place where an equal id could stand; it matches only when the
        // id there equals the entry's.
        const auto id = std::lower_bound(ids.begin(), ids.end(), entry.id);
        const bool byId = id != ids.end() && *id == entry.id;
        if (byPath) {
            pathsFound.insert(entry.path);
        }
        if (byId) {
            idFound[std::size_t(id - ids.begin())] = true;
        }
        // An entry matching both a path and an id is still chosen once.
        if (byPath || byId) {
            chosen.push_back(&entry);
        }
    }
    // Missing paths come first, in the set's sorted order, then missing ids, also sorted, as
    // ToString writes them.
    for (const std::string& path : paths) {
        if (pathsFound.count(path) == 0) {
            missing.push_back(path);
        }
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (!idFound[i]) {
            missing.push_back(ToString(ids[i]));
        }
    }
    return chosen;
}

// Under kept folders, a file and a folder of one name cannot both be made: the later entry
// gives way, with the reason, and the others go on. Names that differ only in case are one name
// (name_case.h), as on Windows.
class FolderClashes {
  public:
    explicit FolderClashes(std::filesystem::path base) : base_(std::move(base)) {}

    // Fails when the target was already needed as a folder by an earlier claim, or when a parent
    // between base_ and it is already a claimed file. Example: after base/a, claiming base/a/b.srt
    // fails at parent base/a; after base/a/b.srt, claiming base/a fails at the first check.
    bool Claim(const std::filesystem::path& target) {
        if (folders_.count(FoldedPathKey(target)) != 0) {
            return false;
        }
        std::vector<std::string> parents;
        std::filesystem::path folder = base_;
        // The walk covers every part below base_ but the last, which is the file itself.
        const std::filesystem::path relative = target.lexically_relative(base_);
        for (auto part = relative.begin(); part != relative.end(); ++part) {
            if (std::next(part) == relative.end()) {
                break;
            }
            folder /= *part;
            parents.push_back(FoldedPathKey(folder));
            if (files_.count(parents.back()) != 0) {
                return false;
            }
        }
        // Recorded only after every parent passed, so a refused target claims nothing.
        files_.insert(FoldedPathKey(target));
        folders_.insert(parents.begin(), parents.end());
        return true;
    }

  private:
    std::filesystem::path base_;
    std::set<std::string> files_;    // by FoldedPathKey
    std::set<std::string> folders_;  // by FoldedPathKey
};

}  // namespace

// Renames only an applied conversion to SRT of an .ass, .ssa or .vtt entry: "ep01.ass" becomes
// "ep01.srt". Every other entry keeps its listed path.
std::string NameAfterConversion(const PackEntry& entry, const PlannedEntry& planned) {
    // Only the formats the cue model reads become SRT; a .sub may be a VobSub bitmap, which
    // keeps its name.
    if (!planned.converted || planned.conversion.subtitle.format != SubtitleTarget::Srt ||
        !HasExtensionAmong(entry.path, {"ass", "ssa", "vtt"})) {
        return entry.path;
    }
    return WithExtension(entry.path, "srt");
}

// The recode options are compared through encoding, script and source only.
bool operator==(const Conversion& a, const Conversion& b) {
    return a.recode.encoding == b.recode.encoding && a.recode.script == b.recode.script &&
           a.recode.source == b.recode.source && a.subtitle == b.subtitle && a.tags == b.tags;
}

ExtractionPlan MakePlan(const std::filesystem::path& pack, const PackListing& index,
                        const ExtractOptions& options, const std::vector<LanguageTag>& tags) {
    ExtractionPlan plan;
    plan.pack = pack;
    // A named video puts every target in that video's folder, and targetFolder is not read.
    plan.folder = options.forVideo.empty() ? options.targetFolder : options.forVideo.parent_path();
    plan.overwrite = options.overwrite;
    plan.limits = options.limits;
    plan.listingError = index.error;
    std::vector<std::string> missing;
    const std::vector<const PackEntry*> chosen = Chosen(index, options, missing);
    // Repeats Chosen's test: it tells below whether a non-subtitle entry was chosen only for its
    // error.
    const bool everySubtitle = options.entries.empty() && options.ids.empty();
    VideoNamer namer(options.forVideo, options.tags);
    FolderClashes clashes(plan.folder);
    for (const PackEntry* entry : chosen) {
        PlannedEntry planned;
        planned.id = entry->id;
        planned.entry = entry->path;
        planned.size = entry->size;
        // Pointer difference works because Chosen returns pointers into index.entries; a tags
        // vector shorter than the listing gives Unknown.
        const std::size_t position = std::size_t(entry - index.entries.data());
        const LanguageTag guessed = position < tags.size() ? tags[position] : LanguageTag::Unknown;
        // The checks run in order, so an encrypted link is reported as not a regular file.
        if (entry->kind != EntryKind::File) {
            // Links, folders and devices are never created from a pack.
            planned.leftOut = {PackErrorKind::Unsupported, "not a regular file"};
        } else if (entry->encrypted) {
            planned.leftOut = {PackErrorKind::Encrypted, "the entry is encrypted"};
        } else if (everySubtitle && !entry->subtitle) {
            // Under this choice a non-subtitle file was taken only because its error is set, so
            // that error becomes the reason.
            planned.leftOut = entry->error;  // a nested pack that could not be read whole
        }
        // A left-out entry keeps no target, conversion or tag.
        if (!planned.leftOut.ok()) {
            plan.entries.push_back(std::move(planned));
            continue;
        }
        const Conversion asked{options.recode, options.subtitle, options.tags};
        // Applies only to a subtitle with a convertible name, and only when the asked conversion
        // changes something.
        planned.converted =
            entry->subtitle && IsConvertibleName(entry->path) && !asked.changesNothing();
        // Set even when nothing is converted, so the tag is printed in the chosen profile's words.
        planned.conversion.tags = options.tags;
        if (planned.converted) {
            planned.conversion = asked;
            if (const auto source = options.sourceEncodings.find(entry->id);
                source != options.sourceEncodings.end()) {
                planned.conversion.recode.source = source->second;
            }
        }
        // Script change first, then line choice. Example: a ChsEng guess with ToTraditional and
        // Chinese lines becomes ChtEng, then Cht.
        planned.tag = planned.converted
                          ? AfterLineChoice(AfterScriptChange(guessed, options.recode.script),
                                            options.subtitle.lines)
                          : guessed;
        // Taken after conversion, so the target of an .ass converted to SRT ends in .srt.
        const std::string name = NameAfterConversion(*entry, planned);
        // With a named video, only subtitles go through the VideoNamer; any other chosen entry
        // lands under the folder by its own path.
        if (entry->subtitle && !options.forVideo.empty()) {
            planned.target = namer.TargetFor(name, planned.tag);
            // A name the system cannot hold leaves the entry out with kNameTooLongDetail, and its
            // target is cleared.
            if (!NameFitsTheSystem(planned.target.filename())) {
                planned.leftOut = {PackErrorKind::Io, std::string(kNameTooLongDetail)};
                planned.target.clear();
            }
        } else {
            planned.target = plan.folder / SafeRelativePath(name, options.keepFolders);
        }
        // With kept folders, a target that collides with an earlier file or folder, ignoring case,
        // is left out. The detail names the target's file name.
        if (options.keepFolders && !clashes.Claim(planned.target)) {
            planned.leftOut = {PackErrorKind::Io, "a file and a folder of one name: " +
                                                      Utf8FromPath(planned.target.filename())};
            planned.target.clear();
        }
        // Every chosen entry enters the plan, written or left out, in listing order.
        plan.entries.push_back(std::move(planned));
    }
    // Requests that matched nothing follow, each with an empty id and target.
    for (const std::string& request : missing) {
        PlannedEntry planned;
        planned.entry = request;
        planned.leftOut = {PackErrorKind::NotFound, "no such entry"};
        plan.entries.push_back(std::move(planned));
    }
    return plan;
}

std::ostream& operator<<(std::ostream& out, const PlannedEntry& entry) {
    // An entry without an id chain, such as a missing request, prints "-" in place of the id.
    out << (entry.id.chain.empty() ? "-" : ToString(entry.id)) << ' ' << entry.entry;
    if (!entry.leftOut.ok()) {
        // A left-out line ends with its detail; no target or tag follows.
        return out << " left out: " << entry.leftOut.detail;
    }
    out << " -> " << Utf8FromPath(entry.target);
    // The bracket holds the encoding and script, then the user's source encoding if set, then the
    // conversion arguments when there are any.
    if (entry.converted) {
        const RecodeOptions& recode = entry.conversion.recode;
        out << " [" << TargetEncodingText(recode.encoding) << ", "
            << ScriptChangeText(recode.script);
        if (recode.source) {
            out << ", from " << EncodingName(*recode.source);
        }
        if (const std::string words = ConversionArguments(entry.conversion.subtitle);
            !words.empty()) {
            out << ", " << words;
        }
        out << ']';
    }
    // Printed in the words of the entry's profile, and left off when Unknown.
    if (entry.tag != LanguageTag::Unknown) {
        out << ' ' << ProfileTagText(entry.tag, entry.conversion.tags);
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const ExtractionPlan& plan) {
    for (const PlannedEntry& entry : plan.entries) {
        out << entry << '\n';
    }
    // A listing that ended early adds one last line with its detail.
    if (!plan.listingError.ok()) {
        out << "listing ended early: " << plan.listingError.detail << '\n';
    }
    return out;
}

// The same text as streaming the plan, one entry per line.
std::string Describe(const ExtractionPlan& plan) {
    std::ostringstream text;
    text << plan;
    return text.str();
}

}  // namespace varneth::pack
