/*
 * Pairs a pack's subtitles with a folder of videos: PlanForFolder lists the pack, guesses each
 * entry's language and plans the episodes against the folder, returning the plan and the match
 * with any error. Extract --episodes carries out that plan, and Match prints the match as text or
 * JSON without extracting anything.
 */
#include "episode_commands.h"

#include <cstdio>

#include "arguments.h"
#include "conversion_flags.h"
#include "pack/extract/entry_languages.h"
#include "pack/json/episode_match_report.h"
#include "pack/system/utf8_path.h"

namespace varneth::pack::tool {

// A listing error stops the plan unless it is only depth or damage, so the entries listed before
// damage or above packs too deep are still paired.
FolderPlan PlanForFolder(const std::string& pack, const std::string& folder,
                         const ExtractOptions& options, const std::atomic<bool>* cancel) {
    FolderPlan out;
    const std::filesystem::path packFile = PathFromUtf8(pack);
    const PackListing index = ListPack(packFile, {options.names, options.limits}, cancel);
    // As for any extraction: what was listed before damage, or above packs too deep, is paired.
    if (!index.error.ok() && !index.errorIsDepthOnly &&
        index.error.kind != PackErrorKind::Damaged) {
        out.error = index.error;
        return out;
    }
    const std::vector<LanguageTag> tags = GuessEntryLanguages(packFile, index, cancel);
    // Checked after the language guesses and before planning; on a cancel the returned plan is
    // empty.
    if (IsCancelled(cancel)) {
        out.error = CancelledError();
        return out;
    }
    out.planned = PlanEpisodes(packFile, index, tags, PathFromUtf8(folder), options);
    // A folder that cannot be read is reported as NotFound, such as "cannot read the folder F: "
    // and the error's key, but out.planned stays filled, which Match relies on.
    if (out.planned.match.error != FolderError::None) {
        out.error = {PackErrorKind::NotFound,
                     "cannot read the folder " + folder + ": " +
                         std::string(FolderErrorKey(out.planned.match.error))};
    }
    return out;
}

int Match(const std::vector<std::string>& args) {
    std::vector<std::string_view> withValue = ConversionFlags();
    withValue.push_back("--names-encoding");
    // Parse takes exactly two files here, PACK then FOLDER, read below as files[0] and files[1].
    const Parsed parsed = Parse(args, withValue, {"--json"}, 2);
    if (!parsed.error.empty()) {
        return Usage(parsed.error + " (match PACK FOLDER)");
    }
    ExtractOptions options;
    std::string error;
    if (!ReadConversion(parsed, options, error)) {
        return Usage(error);
    }
    if (auto v = parsed.value("--names-encoding"); v && !ParseNamesEncoding(*v, options.names)) {
        return Usage("unknown names encoding " + *v);
    }
    // No cancel flag: match installs no signal handler.
    const FolderPlan planned = PlanForFolder(parsed.files[0], parsed.files[1], options, nullptr);
    // Only an error other than the folder's ends here with nothing printed; with a folder error
    // the match is still printed, and the status is that error's afterwards.
    if (!planned.error.ok() && planned.planned.match.error == FolderError::None) {
        return Fail(planned.error);
    }
    const EpisodeMatch& match = planned.planned.match;
    const std::string out =
        parsed.has("--json") ? EpisodeMatchJson(match) : EpisodeMatchText(match);
    std::fputs(out.c_str(), stdout);
    return planned.error.ok() ? 0 : Fail(planned.error);
}

}  // namespace varneth::pack::tool
