/*
 * Serializes an extraction plan, the messages its extracting child reports, and the final result
 * as JSON, and reads each back without exceptions. A plan goes out whole. Progress, begun and
 * written messages are one-line objects keyed by their kind, and a result lists written and
 * skipped entries plus an error. Each reader parses into a local and assigns the caller's value
 * only after every field is accepted. TargetsStayInFolder separately checks that each target a
 * plan will write lies under its folder.
 */
#include "pack/json/plan_json.h"

#include "pack/json/json_values.h"

namespace varneth::pack {
namespace {

using json::Json;

// source and fps are optional; when absent their keys are left out, and GetConversion resets them
// on reading.
Json ConversionValue(const Conversion& c) {
    Json recode = {{"encoding", int(c.recode.encoding)}, {"script", int(c.recode.script)}};
    if (c.recode.source)
        recode["source"] = int(*c.recode.source);
    Json subtitle = {{"format", int(c.subtitle.format)},
                     {"lines", int(c.subtitle.lines)},
                     {"shiftMs", c.subtitle.shiftMs},
                     {"dialogueOnly", c.subtitle.dialogueOnly}};
    if (c.subtitle.fps)
        subtitle["fps"] = {{"from", int(c.subtitle.fps->from)}, {"to", int(c.subtitle.fps->to)}};
    return {{"recode", recode}, {"subtitle", subtitle}, {"tags", int(c.tags)}};
}

bool GetConversion(const Json& value, Conversion& out) {
    // contains is checked for recode and subtitle before the const operator[] reads them below.
    if (!value.is_object() || !value.contains("recode") || !value.contains("subtitle"))
        return false;
    const Json& recode = value["recode"];
    const Json& subtitle = value["subtitle"];
    // Each enumeration is bounded by its last value: encoding by Gb18030, script by ToTraditional,
    // format by Srt, lines by Japanese, and tags by Iso.
    if (!json::GetEnum(recode, "encoding", out.recode.encoding, TargetEncoding::Gb18030) ||
        !json::GetEnum(recode, "script", out.recode.script, ScriptChange::ToTraditional) ||
        !json::GetEnum(subtitle, "format", out.subtitle.format, SubtitleTarget::Srt) ||
        !json::GetEnum(subtitle, "lines", out.subtitle.lines, LineChoice::Japanese) ||
        !json::GetNumber(subtitle, "shiftMs", out.subtitle.shiftMs) ||
        !json::GetBool(subtitle, "dialogueOnly", out.subtitle.dialogueOnly) ||
        !json::GetEnum(value, "tags", out.tags, NamingProfile::Iso)) {
        return false;
    }
    // Reset first, so a reused Conversion does not keep a source from an earlier read when this
    // value has none.
    out.recode.source.reset();
    if (recode.contains("source")) {
        TextEncoding source{};
        if (!json::GetEnum(recode, "source", source, TextEncoding::Windows1252))
            return false;
        out.recode.source = source;
    }
    out.subtitle.fps.reset();
    if (subtitle.contains("fps")) {
        FrameRateChange fps;
        // Both rates share one range, up to Ntsc30.
        if (!json::GetEnum(subtitle["fps"], "from", fps.from, FrameRate::Ntsc30) ||
            !json::GetEnum(subtitle["fps"], "to", fps.to, FrameRate::Ntsc30))
            return false;
        out.subtitle.fps = fps;
    }
    return true;
}

Json LimitsValue(const ExtractLimits& l) {
    return {{"maxEntries", l.maxEntries},       {"maxEntryBytes", l.maxEntryBytes},
            {"maxTotalBytes", l.maxTotalBytes}, {"maxDepth", l.maxDepth},
            {"bombRatio", l.bombRatio},         {"bombFloor", l.bombFloor}};
}

// All six limits are required and must be integer JSON numbers, since GetNumber accepts no others;
// an unsigned field also refuses a negative number.
bool GetLimits(const Json& value, ExtractLimits& out) {
    return value.is_object() && json::GetNumber(value, "maxEntries", out.maxEntries) &&
           json::GetNumber(value, "maxEntryBytes", out.maxEntryBytes) &&
           json::GetNumber(value, "maxTotalBytes", out.maxTotalBytes) &&
           json::GetNumber(value, "maxDepth", out.maxDepth) &&
           json::GetNumber(value, "bombRatio", out.bombRatio) &&
           json::GetNumber(value, "bombFloor", out.bombFloor);
}

bool GetPlannedEntry(const Json& value, PlannedEntry& out) {
    // A planned entry, like a listed one, must have a non-empty id. leftOut is an error whose ok
    // state marks the entry to be written.
    return value.is_object() && json::GetId(value, "id", out.id) && !out.id.chain.empty() &&
           json::GetString(value, "entry", out.entry) && json::GetNumber(value, "size", out.size) &&
           json::GetPath(value, "target", out.target) &&
           json::GetBool(value, "converted", out.converted) && value.contains("conversion") &&
           GetConversion(value["conversion"], out.conversion) &&
           json::GetEnum(value, "tag", out.tag, LanguageTag::Unknown) &&
           json::GetError(value, "leftOut", out.leftOut);
}

Json Parse(std::string_view text) {
    // With exceptions off, malformed text becomes a discarded value, which each caller then
    // rejects as not an object.
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

Json WrittenValue(const WrittenFile& file) {
    Json notes = Json::array();
    // Notes go out as their numbers and remarks as strings, one array each.
    for (const FileNote note : file.notes)
        notes.push_back(int(note));
    Json remarks = Json::array();
    for (const std::string& remark : file.remarks)
        remarks.push_back(remark);
    return {{"id", ToString(file.id)},
            {"entry", file.entry},
            {"file", json::PathValue(file.file)},
            {"notes", notes},
            {"remarks", remarks}};
}

bool GetWritten(const Json& item, WrittenFile& file) {
    if (!item.is_object() || !json::GetId(item, "id", file.id) ||
        !json::GetString(item, "entry", file.entry) || !json::GetPath(item, "file", file.file) ||
        !item.contains("notes") || !item["notes"].is_array()) {
        return false;
    }
    for (const Json& note : item["notes"]) {
        // Notes are bounded by hand to 0..NotText, the same check GetEnum makes for a keyed value.
        if (!note.is_number_integer() || note.get<int>() < 0 ||
            note.get<int>() > int(FileNote::NotText))
            return false;
        file.notes.push_back(static_cast<FileNote>(note.get<int>()));
    }
    // What a conversion met travels as text; an older answer without it has none.
    if (item.contains("remarks")) {
        if (!item["remarks"].is_array())
            return false;
        for (const Json& remark : item["remarks"]) {
            if (!remark.is_string())
                return false;
            file.remarks.push_back(remark.get<std::string>());
        }
    }
    return true;
}

}  // namespace

std::string PlanToJson(const ExtractionPlan& plan) {
    Json entries = Json::array();
    for (const PlannedEntry& e : plan.entries) {
        entries.push_back({{"id", ToString(e.id)},
                           {"entry", e.entry},
                           {"size", e.size},
                           {"target", json::PathValue(e.target)},
                           {"converted", e.converted},
                           {"conversion", ConversionValue(e.conversion)},
                           {"tag", int(e.tag)},
                           {"leftOut", json::ErrorValue(e.leftOut)}});
    }
    // Paths pass through PathValue as UTF-8 text, and GetPath turns that text back into a path
    // through std::u8string.
    const Json document = {{"pack", json::PathValue(plan.pack)},
                           {"folder", json::PathValue(plan.folder)},
                           {"overwrite", plan.overwrite},
                           {"limits", LimitsValue(plan.limits)},
                           {"listingError", json::ErrorValue(plan.listingError)},
                           {"entries", entries}};
    return json::Dump(document);
}

bool PlanFromJson(std::string_view text, ExtractionPlan& out) {
    const Json document = Parse(text);
    // limits is checked for presence here because document["limits"] is read below without another
    // check.
    if (!document.is_object() || !document.contains("entries") || !document["entries"].is_array() ||
        !document.contains("limits")) {
        return false;
    }
    ExtractionPlan plan;
    if (!json::GetPath(document, "pack", plan.pack) ||
        !json::GetPath(document, "folder", plan.folder) ||
        !json::GetBool(document, "overwrite", plan.overwrite) ||
        !GetLimits(document["limits"], plan.limits) ||
        !json::GetError(document, "listingError", plan.listingError)) {
        return false;
    }
    for (const Json& item : document["entries"]) {
        // Each entry is appended and then read into; a failure discards the local plan, leaving
        // `out` as it was.
        if (!GetPlannedEntry(item, plan.entries.emplace_back()))
            return false;
    }
    out = std::move(plan);
    return true;
}

std::string ProgressToJson(const ExtractProgress& p) {
    // Dump writes no line breaks, so each progress message fills exactly one line of output.
    return json::Dump({{"progress",
                        {{"bytesWritten", p.bytesWritten},
                         {"bytesExpected", p.bytesExpected},
                         {"filesWritten", p.filesWritten},
                         {"currentEntry", p.currentEntry}}}});
}

bool ProgressFromJson(std::string_view line, ExtractProgress& out) {
    const Json document = Parse(line);
    // A line without a "progress" key, such as a begun or written message, returns false here; the
    // reader uses this to tell message kinds apart.
    if (!document.is_object() || !document.contains("progress"))
        return false;
    const Json& p = document["progress"];
    ExtractProgress progress;
    if (!p.is_object() || !json::GetNumber(p, "bytesWritten", progress.bytesWritten) ||
        !json::GetNumber(p, "bytesExpected", progress.bytesExpected) ||
        !json::GetNumber(p, "filesWritten", progress.filesWritten) ||
        !json::GetString(p, "currentEntry", progress.currentEntry)) {
        return false;
    }
    out = std::move(progress);
    return true;
}

std::string EntryBegunToJson(const PlannedEntry& entry) {
    // Announces an entry by its id and path before its file is written.
    return json::Dump({{"begun", {{"id", ToString(entry.id)}, {"entry", entry.entry}}}});
}

bool EntryBegunFromJson(std::string_view line, EntryId& id, std::string& entry) {
    const Json document = Parse(line);
    if (!document.is_object() || !document.contains("begun"))
        return false;
    const Json& begun = document["begun"];
    EntryId readId;
    std::string readEntry;
    if (!begun.is_object() || !json::GetId(begun, "id", readId) ||
        !json::GetString(begun, "entry", readEntry)) {
        return false;
    }
    // Both outputs change only when the id and the entry were both read.
    id = std::move(readId);
    entry = std::move(readEntry);
    return true;
}

std::string FileWrittenToJson(const WrittenFile& file) {
    return json::Dump({{"written", WrittenValue(file)}});
}

bool FileWrittenFromJson(std::string_view line, WrittenFile& out) {
    const Json document = Parse(line);
    WrittenFile file;
    // The written file is read into a local, so a refused line leaves `out` unchanged.
    if (!document.is_object() || !document.contains("written") ||
        !GetWritten(document["written"], file)) {
        return false;
    }
    out = std::move(file);
    return true;
}

std::string ResultToJson(const ExtractResult& result) {
    Json written = Json::array();
    for (const WrittenFile& file : result.written)
        written.push_back(WrittenValue(file));
    Json skipped = Json::array();
    for (const SkippedEntry& s : result.skipped) {
        skipped.push_back({{"id", ToString(s.id)},
                           {"entry", s.entry},
                           {"kind", int(s.why)},
                           {"detail", s.detail}});
    }
    // "complete" is derived from the result for other readers; ResultFromJson does not read it
    // back.
    return json::Dump({{"written", written},
                       {"skipped", skipped},
                       {"error", json::ErrorValue(result.error)},
                       {"complete", result.complete()}});
}

bool ResultFromJson(std::string_view text, ExtractResult& out) {
    const Json document = Parse(text);
    if (!document.is_object() || !document.contains("written") || !document["written"].is_array() ||
        !document.contains("skipped") || !document["skipped"].is_array()) {
        return false;
    }
    ExtractResult result;
    for (const Json& item : document["written"]) {
        if (!GetWritten(item, result.written.emplace_back()))
            return false;
    }
    for (const Json& item : document["skipped"]) {
        SkippedEntry& s = result.skipped.emplace_back();
        // Skipped kinds share PackErrorKind's range with errors, up to TooCostly; unlike planned
        // entries, an empty id is accepted.
        if (!item.is_object() || !json::GetId(item, "id", s.id) ||
            !json::GetString(item, "entry", s.entry) ||
            !json::GetEnum(item, "kind", s.why, PackErrorKind::TooCostly) ||
            !json::GetString(item, "detail", s.detail)) {
            return false;
        }
    }
    // The error is read after both lists, so a result with good lists but no error is still
    // refused.
    if (!json::GetError(document, "error", result.error))
        return false;
    out = std::move(result);
    return true;
}

bool TargetsStayInFolder(const ExtractionPlan& plan) {
    const std::filesystem::path& folder = plan.folder;
    // A relative folder, or one with . or .. parts, is refused outright, because
    // lexically_relative compares parts without resolving them.
    if (!folder.is_absolute())
        return false;
    for (const std::filesystem::path& part : folder) {
        if (part == "." || part == "..")
            return false;
    }
    for (const PlannedEntry& entry : plan.entries) {
        if (!entry.leftOut.ok())
            continue;  // never written
        // With folder /out, /out/a.srt gives a.srt and passes. /out itself gives ".", /other/a
        // gives ../other/a, and a relative target gives an empty path; all three are refused.
        const std::filesystem::path relative = entry.target.lexically_relative(folder);
        if (relative.empty() || relative == "." || *relative.begin() == "..")
            return false;
        // lexically_relative keeps . and .. as they are, so /out/x/../../etc gives x/../../etc and
        // passes the first check; refusing any such part catches it.
        for (const std::filesystem::path& part : entry.target) {
            if (part == "." || part == "..")
                return false;
        }
    }
    return true;
}

}  // namespace varneth::pack
