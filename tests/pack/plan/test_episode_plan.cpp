// The episode plan as the window makes it: the pairing made once for a pack and a folder, then
// named again for each choice (the entries checked, the format, the user's own pairings), and the
// unpaired listed in the order a person counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/plan/episode_plan.h"

namespace varneth::pack {
namespace {

PackListing Listing(const std::vector<std::string>& paths) {
    PackListing index;
    for (std::uint32_t i = 0; i < paths.size(); ++i) {
        PackEntry entry;
        entry.id = EntryId{{i}};
        entry.path = paths[i];
        entry.subtitle = !paths[i].ends_with(".txt");
        index.entries.push_back(entry);
    }
    return index;
}

std::vector<FolderVideo> Videos(const std::vector<std::string>& names) {
    std::vector<FolderVideo> videos;
    for (const std::string& name : names)
        videos.push_back({std::filesystem::path("/season") / name, name});
    return videos;
}

EpisodePlan Named(const PackListing& index, const EpisodePairing& pairing,
                  const std::vector<EntryId>& checked, SubtitleTarget format,
                  const PairingChanges& changes = {}) {
    ExtractOptions options;
    options.targetFolder = "/season";
    options.ids = checked;
    options.subtitle.format = format;
    const std::vector<LanguageTag> tags(index.entries.size(), LanguageTag::Chs);
    return NameEpisodes(MakePlan("/season/pack.zip", index, options, tags), index, pairing,
                        NamingProfile::Chs, changes);
}

std::vector<std::string> Targets(const EpisodePlan& plan) {
    std::vector<std::string> targets;
    for (const EpisodeRow& row : plan.rows)
        targets.push_back(row.video == kNoVideo ? row.entry + " -"
                                                : row.target.filename().string());
    return targets;
}

// Unchecking a subtitle or choosing SRT names again over the same pairing: the siblings that
// made the pairing sure stay read, whatever is checked.
TEST(EpisodePlan, AChoiceNamesAgainOverThePairingMadeOnce) {
    const PackListing index =
        Listing({"Show - 01.ass", "Show - 02.ass", "Show - 03.ass", "readme.txt"});
    const EpisodePairing pairing =
        PairWithVideos(index, Videos({"Show.S01E01.mkv", "Show.S01E02.mkv"}));
    const std::vector<EntryId> all = {EntryId{{0}}, EntryId{{1}}, EntryId{{2}}, EntryId{{3}}};

    const EpisodePlan kept = Named(index, pairing, all, SubtitleTarget::Keep);
    EXPECT_EQ(Targets(kept), (std::vector<std::string>{"Show.S01E01.chs.ass", "Show.S01E02.chs.ass",
                                                       "Show - 03.ass -"}));
    ASSERT_TRUE(kept.rows[2].reason);
    EXPECT_EQ(*kept.rows[2].reason, UnpairedReason::NoVideo);
    // The text file is chosen, but no episode: left out with its reason, never written.
    EXPECT_FALSE(kept.plan.entries[3].leftOut.ok());

    const EpisodePlan srt =
        Named(index, pairing, {EntryId{{1}}, EntryId{{2}}}, SubtitleTarget::Srt);
    EXPECT_EQ(Targets(srt), (std::vector<std::string>{"Show.S01E02.chs.srt", "Show - 03.ass -"}));

    // The user moves E03 to the first video and clears E02.
    const EpisodePlan moved =
        Named(index, pairing, all, SubtitleTarget::Keep,
              {{ToString(EntryId{{2}}), 0}, {ToString(EntryId{{1}}), kNoVideo}});
    EXPECT_EQ(Targets(moved),
              (std::vector<std::string>{"Show.S01E01.chs.ass", "Show.S01E01.2.chs.ass",
                                        "Show - 02.ass -"}));
    EXPECT_TRUE(moved.rows[1].changed);
    EXPECT_FALSE(moved.rows[2].reason);  // cleared by the user, not for a reason of its own
}

// The unpaired, whatever order the pack lists them in, read as a person counts.
TEST(EpisodePlan, TheUnpairedAreInNaturalOrder) {
    struct Case {
        const char* why;
        std::vector<std::string> pack;
        std::vector<std::string> unpaired;
    };
    const Case cases[] = {
        {"tens before units in the pack",
         {"Show E01.srt", "Show E02.srt", "Show E11.srt", "Show E12.srt", "Show E03.srt"},
         {"Show E03.srt", "Show E11.srt", "Show E12.srt"}},
        {"numbers without zeros in front",
         {"Show - 10.ass", "Show - 9.ass", "Show - 100.ass"},
         {"Show - 9.ass", "Show - 10.ass", "Show - 100.ass"}},
        {"folders first, then the names in them",
         {"b/Show S01E05.srt", "a/Show S01E10.srt", "a/Show S01E04.srt"},
         {"a/Show S01E04.srt", "a/Show S01E10.srt", "b/Show S01E05.srt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const PackListing index = Listing(c.pack);
        // Episodes 1 and 2 have videos; the rest stay unpaired.
        const EpisodePairing pairing =
            PairWithVideos(index, Videos({"Show.S01E01.mkv", "Show.S01E02.mkv"}));
        std::vector<EntryId> all;
        for (const PackEntry& entry : index.entries)
            all.push_back(entry.id);
        std::vector<std::string> unpaired;
        for (const EpisodeRow& row : Named(index, pairing, all, SubtitleTarget::Keep).rows)
            if (row.video == kNoVideo)
                unpaired.push_back(row.entry);
        EXPECT_EQ(unpaired, c.unpaired);
    }
}

}  // namespace
}  // namespace varneth::pack
