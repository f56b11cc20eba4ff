#include "pack/extract/extraction.h"

#include <algorithm>
#include <map>
#include <set>

#include "pack/archive/nested_pack.h"
#include "pack/archive/pack_walk.h"
#include "pack/base/name_parts.h"
#include "pack/extract/entry_conversion.h"
#include "pack/extract/entry_languages.h"
#include "pack/extract/part_file.h"
#include "pack/naming/naming_profile.h"
#include "pack/subtitle/subtitle_kind.h"
#include "pack/system/utf8_path.h"
#include "text/ascii.h"
#include "pack/base/sniff_bytes.h"

namespace varneth::pack {
namespace {

constexpr std::size_t kChunk = 256 * 1024;
constexpr std::size_t kHead = 4096;  // enough to tell a bitmap subtitle from text
constexpr std::uint64_t kProgressStep = 1 << 20;

bool AsksForSrt(const PlannedEntry& planned) {
    return planned.converted && planned.conversion.subtitle.format == SubtitleTarget::Srt;
}

// A subtitle that was to become SRT but is written as it came keeps its own extension: an ASS
// named ".srt" would be misread by the very players SRT was asked for.
std::filesystem::path WithOwnExtension(const PlannedEntry& planned) {
    const std::string_view extension = ExtensionOf(planned.entry);
    std::filesystem::path target = planned.target;
    if (!extension.empty()) {
        target.replace_extension("." + text::AsciiLower(extension));
    }
    return target;
}

// A name made for a video ends in the language tag, which players read only when it is last: a
// free name's number goes before the tag and the extension. The length of that tail, or 0.
std::size_t TagAndExtensionLength(const PlannedEntry& planned,
                                  const std::filesystem::path& target) {
    const std::string_view tag = ProfileTagText(planned.tag, planned.conversion.tags);
    if (tag.empty()) {
        return 0;
    }
    const std::string name = Utf8FromPath(target.filename());
    const std::size_t dot = name.rfind('.');
    const std::string tail =
        "." + std::string(tag) + (dot == std::string::npos ? std::string() : name.substr(dot));
    return name.size() > tail.size() && name.ends_with(tail) ? tail.size() : 0;
}

class Extractor {
  public:
    Extractor(const ExtractionPlan& plan, const ExtractControl& control, ExtractResult& result)
        : plan_(plan), control_(control), result_(result) {}

    ExtractProgress& progress() { return progress_; }
    PackError OpenTarget() { return target_.Open(); }

    // A failure of the entry's own data (damage) is reported on the entry as well as returned:
    // it ends the pack it lies in, and the entry never goes unnamed.
    PackError Write(const PlannedEntry& planned, const RawEntry& entry, EntryStream& data) {
        PackError e = WriteEntry(planned, entry, data);
        if (!e.ok() && !EndsTheRun(e.kind)) {
            Skip(planned, e);
        }
        return e;
    }

    PackError WriteEntry(const PlannedEntry& planned, const RawEntry& entry, EntryStream& data) {
        if (entry.kind != EntryKind::File) {
            Skip(planned, {PackErrorKind::Unsupported, "not a regular file"});
            return {};
        }
        if (entry.encrypted) {
            Skip(planned, {PackErrorKind::Encrypted, "the entry is encrypted"});
            return {};
        }
        progress_.currentEntry = planned.entry;
        if (control_.entryBegun) {
            control_.entryBegun(planned);
        }
        const std::filesystem::path relative = planned.target.lexically_relative(plan_.folder);
        PartFile part;
        if (PackError e = part.Create(target_, relative.parent_path()); !e.ok()) {
            // One entry's subfolder that cannot be made (a file of that name, a link) is that
            // entry's failure; a full disk, or the chosen folder itself, is everyone's.
            if (e.kind == PackErrorKind::DiskFull || relative.parent_path().empty()) {
                return e;
            }
            Skip(planned, e);
            return {};
        }
        std::string head;
        if (PackError e = ReadHead(data, head); !e.ok()) {
            return e;
        }
        WrittenFile file{planned.entry, {}, planned.id, {}, {}};
        // The content decides: a VobSub or PGS stream named .sub is never rewritten as text.
        holding_ = planned.converted && !IsBitmapSubtitle(head);
        if (planned.converted && !holding_) {
            file.notes.push_back(FileNote::NotText);
        }
        std::string().swap(held_);
        if (PackError e = Take(head, part, file); !e.ok()) {
            return e;
        }
        std::string buffer(kChunk, '\0');
        for (;;) {
            if (IsCancelled(control_.cancel)) {
                return CancelledError();
            }
            const std::int64_t n = data.Read(buffer.data(), buffer.size());
            if (n < 0) {
                return data.error();
            }
            if (n == 0) {
                break;
            }
            if (PackError e = Take({buffer.data(), std::size_t(n)}, part, file); !e.ok()) {
                return e;
            }
        }
        bool wroteSrt = false;
        if (holding_) {
            ConvertedEntry converted = ConvertEntryText(held_, planned.conversion, control_.cancel);
            std::string().swap(held_);
            if (converted.error.kind == PackErrorKind::Cancelled) {
                return converted.error;
            }
            if (!converted.error.ok()) {
                Skip(planned, converted.error);
                return {};
            }
            wroteSrt = converted.isSrt;
            file.notes.insert(file.notes.end(), converted.notes.begin(), converted.notes.end());
            file.remarks.insert(file.remarks.end(), converted.remarks.begin(),
                                converted.remarks.end());
            if (PackError e = part.Write(converted.bytes); !e.ok()) {
                return e;
            }
        }
        const std::filesystem::path target =
            AsksForSrt(planned) && !wroteSrt ? WithOwnExtension(planned) : planned.target;
        // The plan leaves such names out; a plan from elsewhere (a child's JSON) is checked too:
        // one name the system refuses is that entry's failure, not the run's.
        if (!NameFitsTheSystem(target.filename())) {
            Skip(planned, {PackErrorKind::Io, std::string(kNameTooLongDetail)});
            return {};
        }
        if (PackError e = part.Commit(target, plan_.overwrite, writtenNames_, file.file,
                                      TagAndExtensionLength(planned, target));
            !e.ok()) {
            return e;
        }
        visited_.insert(planned.id);
        if (control_.fileWritten) {
            control_.fileWritten(file);
        }
        result_.written.push_back(std::move(file));
        ++progress_.filesWritten;
        Progress(0, true);
        return {};
    }

    // Wanted entries the walk never reached: inside a nested pack that failed, or gone.
    void ReportUnreached(const std::vector<const PlannedEntry*>& wanted,
                         const std::map<EntryId, PackError>& failedPacks) {
        for (const PlannedEntry* planned : wanted) {
            if (visited_.count(planned->id) != 0) {
                continue;
            }
            PackError why{PackErrorKind::NotFound, "the entry was not found again"};
            for (const auto& [pack, error] : failedPacks) {
                if (planned->id.IsInside(pack)) {
                    why = {error.kind, "its pack could not be read: " + error.detail};
                }
            }
            Skip(*planned, why);
        }
    }

    void Skip(const PlannedEntry& planned, const PackError& why) {
        visited_.insert(planned.id);
        result_.skipped.push_back({planned.entry, why.kind, planned.id, why.detail});
    }

  private:
    PackError ReadHead(EntryStream& data, std::string& head) {
        head.resize(kHead);
        std::size_t filled = 0;
        while (filled < head.size()) {
            const std::int64_t n = data.Read(head.data() + filled, head.size() - filled);
            if (n < 0) {
                return data.error();
            }
            if (n == 0) {
                break;
            }
            filled += std::size_t(n);
        }
        head.resize(filled);
        return {};
    }

    // Holds the text while it is to be converted; past the size a text is converted at, writes
    // what it holds and the rest as they come.
    PackError Take(std::string_view chunk, PartFile& part, WrittenFile& file) {
        if (holding_ && !IsRecodedWhole(held_.size() + chunk.size())) {
            holding_ = false;
            file.remarks.emplace_back(kKeptAsItIsNote);
            if (PackError e = part.Write(held_); !e.ok()) {
                return e;
            }
            std::string().swap(held_);
        }
        if (holding_) {
            held_.append(chunk);
        } else if (PackError e = part.Write(chunk); !e.ok()) {
            return e;
        }
        Progress(chunk.size(), false);
        return {};
    }

    void Progress(std::uint64_t bytes, bool fileDone) {
        progress_.bytesWritten += bytes;
        if (!control_.progress) {
            return;
        }
        if (fileDone || progress_.bytesWritten >= lastReported_ + kProgressStep) {
            lastReported_ = progress_.bytesWritten;
            control_.progress(progress_);
        }
    }

    const ExtractionPlan& plan_;
    const ExtractControl& control_;
    ExtractResult& result_;
    ExtractProgress progress_;
    std::uint64_t lastReported_ = 0;
    FreeNames writtenNames_;
    // Every file and subfolder is made through the held folder, never through a path.
    TargetFolder target_{plan_.folder};
    std::set<EntryId> visited_;
    bool holding_ = false;  // the entry being written is held for conversion
    std::string held_;
};

}  // namespace

ExtractResult ExtractByPlan(const ExtractionPlan& plan, const ExtractControl& control) {
    ExtractResult result;
    if (plan.folder.empty()) {
        result.error = {PackErrorKind::NotFound, "no target folder given"};
        return result;
    }
    Extractor extractor(plan, control, result);
    std::map<EntryId, const PlannedEntry*> byId;
    std::vector<const PlannedEntry*> wanted;
    for (const PlannedEntry& planned : plan.entries) {
        if (!planned.leftOut.ok()) {
            extractor.Skip(planned, planned.leftOut);
        } else if (byId.emplace(planned.id, &planned).second) {
            wanted.push_back(&planned);
            extractor.progress().bytesExpected += planned.size;
        }
    }
    if (!wanted.empty()) {
        if (PackError e = extractor.OpenTarget(); !e.ok()) {
            result.error = e;
            return result;
        }
        std::map<EntryId, PackError> failedPacks;
        IdWalk walk;
        for (const auto& [id, planned] : byId) {
            walk.wanted.insert(id);
        }
        walk.onEntry = [&](const EntryId& id, const RawEntry& entry, EntryStream& data) {
            return extractor.Write(*byId.at(id), entry, data);
        };
        walk.onNestedError = [&](const EntryId& pack, const PackError& error) {
            failedPacks.emplace(pack, error);
        };
        walk.limits = plan.limits;
        result.error = WalkEntries(plan.pack, walk, control.cancel);
        if (result.error.ok()) {
            extractor.ReportUnreached(wanted, failedPacks);
        }
    }
    if (result.error.ok() && !plan.listingError.ok()) {
        result.error = plan.listingError;
    }
    if (result.error.ok() && result.written.empty()) {
        result.error = !result.skipped.empty()
                           ? PackError{result.skipped.front().why, "no entry could be extracted"}
                           : PackError{PackErrorKind::NotFound, "nothing to extract"};
    }
    return result;
}

ExtractResult ExtractPack(const std::filesystem::path& pack, const ExtractOptions& options,
                          const ExtractControl& control) {
    ExtractResult result;
    if (options.targetFolder.empty() && options.forVideo.empty()) {
        result.error = {PackErrorKind::NotFound, "no target folder given"};
        return result;
    }
    const PackListing index = ListPack(pack, {options.names, options.limits}, control.cancel);
    // Packs nested too deep are left closed, and a pack damaged halfway still gives what comes
    // before the damage: in both cases the entries listed are extracted and the error reported.
    if (!index.error.ok() && !index.errorIsDepthOnly &&
        index.error.kind != PackErrorKind::Damaged) {
        result.error = index.error;
        return result;
    }
    const std::vector<LanguageTag> tags = options.forVideo.empty()
                                              ? std::vector<LanguageTag>{}
                                              : GuessEntryLanguages(pack, index, control.cancel);
    const ExtractionPlan plan = MakePlan(pack, index, options, tags);
    if (plan.entries.empty()) {
        result.error = !index.error.ok() ? index.error
                                         : PackError{PackErrorKind::NotFound,
                                                     options.entries.empty() && options.ids.empty()
                                                         ? "the pack holds no subtitle"
                                                         : "the pack holds none of the entries"};
        return result;
    }
    return ExtractByPlan(plan, control);
}

}  // namespace varneth::pack
