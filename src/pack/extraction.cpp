/*
 * Extracts the chosen entries of a pack into a target folder, or beside a video under names built
 * from it. ExtractPack lists the pack and chooses the named entries, or every subtitle when none
 * are named. It records named paths that are missing, creates the folder, and then walks the pack,
 * passing each chosen entry to Extractor::OnEntry. OnEntry streams the entry into a PartFile:
 * directly, or for a recoded subtitle by collecting it whole and writing the recoded bytes. It
 * then names and commits the file through one FreeNames shared by the run. Unsupported, encrypted
 * and unrecodable entries are recorded as skipped, and the walk goes on.
 */
#include "pack/extraction.h"

#include <algorithm>
#include <set>

#include "pack/pack_walk.h"
#include "pack/part_file.h"
#include "pack/video_naming.h"

namespace varneth::pack {
namespace {

// Each read asks the pack reader for up to 256 KiB.
constexpr std::size_t kChunk = 256 * 1024;
// Enough of a subtitle's text to guess its language from its characters.
constexpr std::size_t kLanguageSample = 256 * 1024;
// Progress is reported after each 1 MiB of bytes and at the end of every file.
constexpr std::uint64_t kProgressStep = 1 << 20;

// A subtitle converted to one script is tagged for that script, whatever its name said.
LanguageTag AfterScriptChange(LanguageTag tag, ScriptChange change) {
    // Only Chinese tags swap script: toward traditional, Chs becomes Cht and ChsEng becomes
    // ChtEng, and the reverse toward simplified; any other tag or change is left as it is.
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

class Extractor {
  public:
    // With a video given, files go to the video's folder and are named by its namer; otherwise
    // they go to targetFolder.
    Extractor(const ExtractOptions& options, ExtractResult& result)
        : options_(options),
          result_(result),
          folder_(options.forVideo.empty() ? options.targetFolder : options.forVideo.parent_path()),
          namer_(options.forVideo) {}

    const std::filesystem::path& folder() const { return folder_; }
    ExtractProgress& progress() { return progress_; }

    PackError OnEntry(const std::string& path, const RawEntry& entry, PackReader& reader,
                      ProducedBytes& produced) {
        if (entry.kind != EntryKind::File) {
            // Links, folders and devices are never created from a pack.
            result_.skipped.push_back({path, PackErrorKind::Unsupported});
            return {};
        }
        if (entry.encrypted) {
            result_.skipped.push_back({path, PackErrorKind::Encrypted});
            return {};
        }
        progress_.currentEntry = path;
        const bool subtitle = IsSubtitleName(path);
        // Only subtitles are recoded, and only when the recode options change something; all other
        // files are copied byte for byte.
        const bool recode = subtitle && !options_.recode.changesNothing();
        const bool forVideo = subtitle && !options_.forVideo.empty();
        const std::filesystem::path relative = SafeRelativePath(path, options_.keepFolders);
        PartFile part;
        // The part file is created in the folder of the entry's relative path, which is created if
        // missing.
        if (PackError e = part.Create(target_, relative.parent_path()); !e.ok()) {
            return e;
        }
        std::string whole;   // the subtitle, when it is rewritten
        std::string sample;  // its beginning, for the language guess
        std::string buffer(kChunk, '\0');
        for (;;) {
            if (IsCancelled(options_.cancel)) {
                return CancelledError();
            }
            const std::int64_t n = reader.Read(buffer.data(), buffer.size());
            if (n < 0) {
                return reader.error();
            }
            if (n == 0) {
                break;
            }
            const std::string_view chunk(buffer.data(), std::size_t(n));
            // produced counts the bytes against the pack's limits before anything is kept, and its
            // error ends the entry.
            if (PackError e = produced.Add(chunk.size(), reader); !e.ok()) {
                return e;
            }
            if (recode) {
                // A recoded subtitle is kept whole in memory, since recoding needs all of it;
                // every other entry goes straight to the part file.
                whole.append(chunk);
            } else if (PackError e = part.Write(chunk); !e.ok()) {
                return e;
            }
            // The sample keeps at most kLanguageSample bytes: with 200 KiB kept and a 256 KiB
            // chunk, only 56 KiB more is appended.
            if (forVideo && sample.size() < kLanguageSample) {
                sample.append(chunk.substr(0, kLanguageSample - sample.size()));
            }
            // Progress counts the bytes read from the pack, not the recoded bytes.
            Progress(chunk.size(), false);
        }
        if (recode) {
            RecodedSubtitle recoded = RecodeSubtitle(whole, options_.recode);
            // A subtitle that cannot be recoded is recorded as skipped with its reason; the
            // PartFile destructor discards its temporary file, and the walk goes on.
            if (!recoded.error.ok()) {
                result_.skipped.push_back({path, recoded.error.kind});
                return {};
            }
            if (PackError e = part.Write(recoded.bytes); !e.ok()) {
                return e;
            }
            if (forVideo) {
                // After recoding, the sample is taken from the recoded bytes, so the language
                // guess reads the text as it will be written.
                sample = recoded.bytes.substr(0, kLanguageSample);
            }
        }
        std::filesystem::path wanted = folder_ / relative;
        if (forVideo) {
            const std::string name = relative.filename().string();
            // The guess uses the entry's file name and decoded text; the tag is then adjusted for
            // any script change before the namer builds the name beside the video.
            const LanguageTag guessed = GuessLanguage(name, DecodeSubtitle(sample).utf8);
            wanted = namer_.TargetFor(name, AfterScriptChange(guessed, options_.recode.script));
        }
        std::filesystem::path written;
        // keptLast is left at 0, so any number goes before the last extension: "name (2).ext".
        if (PackError e = part.Commit(wanted, options_.overwrite, writtenNames_, written);
            !e.ok()) {
            return e;
        }
        result_.written.push_back({path, written});
        ++progress_.filesWritten;
        Progress(0, true);
        return {};
    }

  private:
    void Progress(std::uint64_t bytes, bool fileDone) {
        progress_.bytesWritten += bytes;
        if (!options_.progress) {
            return;
        }
        // lastReported_ moves to the current total, so a report at the end of a file restarts the
        // 1 MiB step from there.
        if (fileDone || progress_.bytesWritten >= lastReported_ + kProgressStep) {
            lastReported_ = progress_.bytesWritten;
            options_.progress(progress_);
        }
    }

    const ExtractOptions& options_;
    ExtractResult& result_;
    std::filesystem::path folder_;
    VideoNamer namer_;
    ExtractProgress progress_;
    std::uint64_t lastReported_ = 0;
    FreeNames writtenNames_;
    // Every file and subfolder is made through the held folder, never through a path.
    TargetFolder target_{folder_};
};

}  // namespace

ExtractResult ExtractPack(const std::filesystem::path& pack, const ExtractOptions& options) {
    ExtractResult result;
    // Without a target folder or a video there is nowhere to write.
    if (options.targetFolder.empty() && options.forVideo.empty()) {
        result.error = {PackErrorKind::NotFound, "no target folder given"};
        return result;
    }
    const DetailedListing listed =
        ListPackDetailed(pack, options.names, options.cancel, options.limits);
    // Packs nested too deep are left closed, and a pack damaged halfway still gives what comes
    // before the damage: in both cases the entries listed are extracted and the error reported.
    if (!listed.listing.error.ok() && !listed.errorIsDepthOnly &&
        listed.listing.error.kind != PackErrorKind::Damaged) {
        result.error = listed.listing.error;
        return result;
    }
    const std::set<std::string> requested(options.entries.begin(), options.entries.end());
    std::set<std::string> chosen;
    std::uint64_t expected = 0;
    for (const PackEntry& entry : listed.listing.entries) {
        // With no entries named, every subtitle is chosen; otherwise only the named paths that the
        // listing holds.
        const bool asked =
            options.entries.empty() ? entry.subtitle : requested.count(entry.path) != 0;
        if (asked) {
            chosen.insert(entry.path);
            // expected sums the listed sizes of the chosen entries and becomes bytesExpected.
            expected += entry.size;
        }
    }
    // Each named path missing from the listing is reported as NotFound, and the other entries are
    // still extracted.
    for (const std::string& asked : requested) {
        if (chosen.count(asked) == 0) {
            result.skipped.push_back({asked, PackErrorKind::NotFound});
        }
    }
    // If nothing was chosen and the listing failed, the listing's error explains why.
    if (chosen.empty() && !listed.listing.error.ok()) {
        result.error = listed.listing.error;
        return result;
    }
    if (chosen.empty()) {
        result.error = {PackErrorKind::NotFound, options.entries.empty()
                                                     ? "the pack holds no subtitle"
                                                     : "the pack holds none of the entries"};
        return result;
    }
    Extractor extractor(options, result);
    std::error_code ec;
    // The folder is created by path before the TargetFolder opens it at the first entry.
    std::filesystem::create_directories(extractor.folder(), ec);
    if (ec) {
        result.error = ErrorFromErrno(ec.value(), "cannot create " + extractor.folder().string());
        return result;
    }
    extractor.progress().bytesExpected = expected;

    SelectedWalk walk;
    walk.encodings = listed.encodings;
    walk.wanted = [&](std::string_view path) { return chosen.count(std::string(path)) != 0; };
    walk.wantedInside = [&](std::string_view prefix) {
        // lower_bound finds the first chosen path not less than prefix; paths sharing a prefix
        // sort together, so only that one needs checking.
        const auto next = chosen.lower_bound(std::string(prefix));
        return next != chosen.end() && next->starts_with(prefix);
    };
    walk.onEntry = [&](const std::string& path, const RawEntry& entry, PackReader& reader,
                       ProducedBytes& produced) {
        return extractor.OnEntry(path, entry, reader, produced);
    };
    walk.limits = options.limits;
    walk.cancel = options.cancel;
    result.error = WalkSelected(pack, walk);
    // A walk that succeeded still reports a listing error (too deep or damaged), so a partial
    // extraction is not taken as complete.
    if (result.error.ok() && !listed.listing.error.ok()) {
        result.error = listed.listing.error;
    }
    // If every entry was skipped and none was written, the reason of the first skip becomes the
    // error.
    if (result.error.ok() && result.written.empty() && !result.skipped.empty()) {
        result.error = {result.skipped.front().why, "no entry could be extracted"};
    }
    return result;
}

}  // namespace varneth::pack
