// A plan, its result, its progress and a pack's index survive the trip through JSON whole, every
// field set away from its default; a text that is not one is refused as a whole; and a plan read
// back keeps its targets inside its folder or is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pack/json/listing_json.h"
#include "pack/json/plan_json.h"

namespace varneth::pack {
namespace {

// Sets every field of a plan away from its default. The paths hold Chinese characters, and the
// second entry is left out as encrypted, so both kinds of entry are covered.
ExtractionPlan FullPlan() {
    ExtractionPlan plan;
    plan.pack = "/down/季.zip";
    plan.folder = "/out/字幕";
    plan.overwrite = true;
    plan.limits = {7, 8, 9, 2, 500, 4096};
    // The detail holds quotes, so string escaping is exercised.
    plan.listingError = {PackErrorKind::Damaged, "truncated \"after\" 3"};
    PlannedEntry a;
    // This id is written to JSON as "3/0/12", as the broken "id" case below relies on.
    a.id = {{3, 0, 12}};
    a.entry = "inner.zip/第01集.简体.ass";
    a.size = 12345;
    a.target = "/out/字幕/Show.S01E01.chs.srt";
    a.converted = true;
    a.conversion.recode = {TargetEncoding::Gb18030, ScriptChange::ToTraditional,
                           TextEncoding::Big5};
    // The negative value and the frame rate change both have to survive the trip.
    a.conversion.subtitle = {SubtitleTarget::Srt, LineChoice::English, -1500,
                             FrameRateChange{FrameRate::Pal25, FrameRate::Film23976}, false};
    a.conversion.tags = NamingProfile::Iso;
    a.tag = LanguageTag::ChtEng;
    PlannedEntry b;
    b.id = {{4}};
    b.entry = "locked.srt";
    b.target = "/out/字幕/locked.srt";
    b.leftOut = {PackErrorKind::Encrypted, "needs a passphrase"};
    plan.entries = {a, b};
    return plan;
}

TEST(PlanJson, APlanComesBackAsItWent) {
    const ExtractionPlan plan = FullPlan();
    ExtractionPlan back;
    ASSERT_TRUE(PlanFromJson(PlanToJson(plan), back));
    // On failure, both plans are streamed so the differing field can be seen.
    EXPECT_EQ(back, plan) << back << "\n" << plan;
    ExtractionPlan empty;
    // The default plan must also go round and come back equal.
    ASSERT_TRUE(PlanFromJson(PlanToJson(ExtractionPlan{}), empty));
    EXPECT_EQ(empty, ExtractionPlan{});
}

TEST(PlanJson, WhatIsNotAWholePlanIsRefused) {
    const std::string good = PlanToJson(FullPlan());
    // If the search text is missing, the unchanged text is returned. The EXPECT_NE reports that,
    // and the EXPECT_FALSE then fails as well, because the text is still a good plan.
    const auto changed = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // Each text breaks a different rule: an empty text, the wrong top-level type, a text cut in
    // half, an enumeration above and below its range, an id that does not parse, a number where a
    // boolean belongs, and a negative size.
    const std::string broken[] = {
        "",
        "[]",
        good.substr(0, good.size() / 2),
        changed("\"tag\":3", "\"tag\":99"),  // an enumeration out of range
        changed("\"tag\":3", "\"tag\":-1"),
        changed("\"id\":\"3/0/12\"", "\"id\":\"x\""),  // not an entry id
        changed("\"overwrite\":true", "\"overwrite\":1"),
        changed("\"size\":12345", "\"size\":-5"),
    };
    // Each read starts from a full plan and is compared with a fresh one afterwards. This proves a
    // refusal writes nothing into the plan.
    for (const std::string& text : broken) {
        ExtractionPlan plan = FullPlan();
        EXPECT_FALSE(PlanFromJson(text, plan)) << text;
        EXPECT_EQ(plan, FullPlan()) << "a refused text leaves the plan as it was";
    }
}

// The check does not tidy paths: "/out/./a.srt" and "/out/../etc/a.srt" both count as outside. A
// target equal to the folder itself, or a relative target, is also outside.
TEST(PlanJson, TargetsMustStayInTheFolder) {
    struct Case {
        const char* folder;
        const char* target;
        bool inside;
        bool folderSound;  // what decides once the entry is left out, never written
    };
    const Case cases[] = {
        {"/out", "/out/a.srt", true, true},
        {"/out", "/out/sub/a.srt", true, true},
        {"/out", "/elsewhere/a.srt", false, true},
        {"/out", "/out/../etc/a.srt", false, true},
        {"/out", "/out/./a.srt", false, true},
        {"/out", "/out", false, true},
        {"/out", "a.srt", false, true},
        {"out", "out/a.srt", false, false},  // relative: it would depend on where the child runs
        {"/out/../x", "/out/../x/a.srt", false, false},
    };
    // "/out" has no drive on Windows, so is not absolute there: the cases' absolute paths take
    // the drive of the system's own root folder.
    const std::string drive = std::filesystem::temp_directory_path().root_name().string();
    // Only paths beginning with '/' get the drive. On Windows, "/out" becomes, for example,
    // "C:/out". Where root_name is empty, the path is unchanged.
    const auto onThisSystem = [&](const char* path) {
        return path[0] == '/' ? drive + path : std::string(path);
    };
    for (const Case& c : cases) {
        ExtractionPlan plan;
        plan.folder = onThisSystem(c.folder);
        PlannedEntry entry;
        entry.id = {{0}};
        entry.target = onThisSystem(c.target);
        plan.entries.push_back(entry);
        EXPECT_EQ(TargetsStayInFolder(plan), c.inside) << c.folder << " " << c.target;
        // Once the entry is marked as left out, its target is no longer judged. The second
        // expectation then measures only whether the folder is absolute and free of "..".
        plan.entries.back().leftOut = {PackErrorKind::Encrypted, ""};
        EXPECT_EQ(TargetsStayInFolder(plan), c.folderSound) << c.folder << " " << c.target;
    }
}

TEST(PlanJson, AResultAndAProgressComeBackAsTheyWent) {
    // The result holds one written file with two notes and a remark, two skipped entries (the
    // second with an empty id) and an overall error. The fields are then compared one by one.
    ExtractResult result;
    result.written.push_back({"a/b.srt",
                              "/out/b.srt",
                              {{1, 2}},
                              {FileNote::Lossy, FileNote::NotText},
                              {"kept as it is"}});
    result.skipped.push_back({"c.srt", PackErrorKind::Encrypted, {{5}}, "locked"});
    result.skipped.push_back({"missing.srt", PackErrorKind::NotFound, {}, "no such entry"});
    result.error = {PackErrorKind::DiskFull, "no space"};
    ExtractResult back;
    ASSERT_TRUE(ResultFromJson(ResultToJson(result), back));
    ASSERT_EQ(back.written.size(), 1u);
    EXPECT_EQ(back.written[0].entry, "a/b.srt");
    EXPECT_EQ(back.written[0].file, "/out/b.srt");
    EXPECT_EQ(back.written[0].id, (EntryId{{1, 2}}));
    EXPECT_EQ(back.written[0].notes, result.written[0].notes);
    EXPECT_EQ(back.written[0].remarks, result.written[0].remarks);
    ASSERT_EQ(back.skipped.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back.skipped[i].entry, result.skipped[i].entry);
        EXPECT_EQ(back.skipped[i].why, result.skipped[i].why);
        EXPECT_EQ(back.skipped[i].id, result.skipped[i].id);
        EXPECT_EQ(back.skipped[i].detail, result.skipped[i].detail);
    }
    EXPECT_EQ(back.error, result.error);
    // A text with only "written" lacks the other fields, so it is refused.
    EXPECT_FALSE(ResultFromJson("{\"written\":[]}", back));

    const ExtractProgress progress{123, 456, 7, "inner.zip/第01集.srt"};
    ExtractProgress read;
    ASSERT_TRUE(ProgressFromJson(ProgressToJson(progress), read));
    EXPECT_EQ(read.bytesWritten, 123u);
    EXPECT_EQ(read.bytesExpected, 456u);
    EXPECT_EQ(read.filesWritten, 7);
    EXPECT_EQ(read.currentEntry, progress.currentEntry);
    // An object with an unknown key and none of the progress fields is refused.
    EXPECT_FALSE(ProgressFromJson("{\"read\":{}}", read));

    // The lines of a run as it goes: a file written with its notes, an entry begun; neither is
    // taken for the other, nor for progress or the whole result.
    WrittenFile file;
    ASSERT_TRUE(FileWrittenFromJson(FileWrittenToJson(result.written[0]), file));
    EXPECT_EQ(file.entry, "a/b.srt");
    EXPECT_EQ(file.file, "/out/b.srt");
    EXPECT_EQ(file.id, (EntryId{{1, 2}}));
    EXPECT_EQ(file.notes, result.written[0].notes);
    EXPECT_EQ(file.remarks, result.written[0].remarks);
    PlannedEntry planned;
    planned.id = {{3, 0}};
    planned.entry = "inner.zip/第01集.srt";
    EntryId id;
    std::string entry;
    ASSERT_TRUE(EntryBegunFromJson(EntryBegunToJson(planned), id, entry));
    EXPECT_EQ(id, planned.id);
    EXPECT_EQ(entry, planned.entry);
    // Each run line must be refused by the reader of any other kind of line, so a stream of mixed
    // lines cannot be misread.
    EXPECT_FALSE(EntryBegunFromJson(FileWrittenToJson(result.written[0]), id, entry));
    EXPECT_FALSE(FileWrittenFromJson(EntryBegunToJson(planned), file));
    EXPECT_FALSE(FileWrittenFromJson(ResultToJson(result), file));
    EXPECT_FALSE(FileWrittenFromJson(ProgressToJson(progress), file));
}

// The listing carries an error marked as depth only and three entries: a nested pack with its own
// error, an entry inside it at depth 1 with Big5 names, and a folder. There is one language per
// entry.
TEST(PlanJson, AnIndexComesBackWholeWithItsLanguages) {
    PackListing listing;
    listing.namesEncoding = NamesEncoding::Gb18030;
    listing.error = {PackErrorKind::LimitReached, "too deep"};
    listing.errorIsDepthOnly = true;
    PackEntry nested{{{2}},
                     "inner.zip",
                     99,
                     false,
                     false,
                     true,
                     EntryKind::File,
                     0,
                     NamesEncoding::Gb18030,
                     {PackErrorKind::Damaged, "cut short"}};
    PackEntry inside{{{2, 0}}, "inner.zip/简体.srt", 5, true, true, false, EntryKind::File,
                     1,        NamesEncoding::Big5,  {}};
    PackEntry folder{
        {{3}}, "dir", 0, false, false, false, EntryKind::Folder, 0, NamesEncoding::Utf8, {}};
    listing.entries = {nested, inside, folder};
    const std::vector<LanguageTag> languages = {LanguageTag::Unknown, LanguageTag::Chs,
                                                LanguageTag::Unknown};
    PackListing back;
    std::vector<LanguageTag> backLanguages;
    ASSERT_TRUE(IndexFromJson(IndexToJson(listing, languages), back, backLanguages));
    EXPECT_EQ(backLanguages, languages);
    EXPECT_EQ(back.namesEncoding, listing.namesEncoding);
    EXPECT_EQ(back.error, listing.error);
    EXPECT_TRUE(back.errorIsDepthOnly);
    ASSERT_EQ(back.entries.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const PackEntry& a = back.entries[i];
        const PackEntry& b = listing.entries[i];
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.path, b.path);
        EXPECT_EQ(a.size, b.size);
        EXPECT_EQ(a.encrypted, b.encrypted);
        EXPECT_EQ(a.subtitle, b.subtitle);
        EXPECT_EQ(a.nestedPack, b.nestedPack);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.depth, b.depth);
        EXPECT_EQ(a.namesEncoding, b.namesEncoding);
        EXPECT_EQ(a.error, b.error);
    }
    // An entry object with no fields is refused, not filled with defaults.
    EXPECT_FALSE(IndexFromJson("{\"entries\":[{}]}", back, backLanguages));
}

}  // namespace
}  // namespace varneth::pack
