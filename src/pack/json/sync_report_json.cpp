/*
 * Writes a synchronisation report and its progress lines as JSON and reads them back. Parsing
 * never throws, and a report is filled in a local copy that replaces `out` only when every field
 * and every cue is present with the right type, so a refused text leaves the caller's report as it
 * was.
 */
#include "pack/json/sync_report_json.h"

#include <utility>

#include "pack/json/json_values.h"

namespace varneth::pack {
namespace {

using json::Json;

Json Parse(std::string_view text) {
    // Every caller next tests is_object, which a discarded value fails, so malformed text is
    // refused there.
    return Json::parse(text, nullptr, false);  // a discarded value, never an exception
}

// Takes any JSON number, integer or fractional, as a double; a missing key or a value of another
// type refuses.
bool GetDouble(const Json& object, const char* key, double& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return false;
    out = it->get<double>();
    return true;
}

}  // namespace

// "accepted" is written from report.accepted() for readers of the text; SyncReportFromJson reads
// no key of that name.
std::string SyncReportToJson(const SyncReport& report) {
    Json cues = Json::array();
    for (const SyncReportCue& cue : report.firstCues)
        cues.push_back({{"beforeMs", cue.beforeMs}, {"afterMs", cue.afterMs}, {"text", cue.text}});
    const Json document = {{"sync",
                            {{"accepted", report.accepted()},
                             {"error", json::ErrorValue(report.error)},
                             {"mediaError", report.mediaError},
                             {"refusal", report.refusal},
                             {"message", report.message},
                             {"reference", report.reference},
                             {"offsetMs", report.offsetMs},
                             {"scale", report.scale},
                             {"frameRate", report.frameRate},
                             {"splits", report.splits},
                             {"scoreBefore", report.scoreBefore},
                             {"scoreAfter", report.scoreAfter},
                             {"startsBefore", report.startsBefore},
                             {"startsAfter", report.startsAfter},
                             {"summary", report.summary},
                             {"suggestion", report.suggestion},
                             {"clarity", report.clarity},
                             {"firstCues", std::move(cues)},
                             {"written", json::PathValue(report.written)}}}};
    return json::Dump(document) + "\n";
}

bool SyncReportFromJson(std::string_view text, SyncReport& out) {
    const Json document = Parse(text);
    if (!document.is_object() || !document.contains("sync") || !document["sync"].is_object())
        return false;
    const Json& s = document["sync"];
    // Filled locally so that a refusal anywhere below leaves `out` unchanged; only the final move
    // replaces it.
    SyncReport report;
    // The chain stops at the first key that is missing or of the wrong type; scale, the scores,
    // the starts and clarity go through GetDouble, which takes any number.
    if (!json::GetError(s, "error", report.error) ||
        !json::GetString(s, "mediaError", report.mediaError) ||
        !json::GetString(s, "refusal", report.refusal) ||
        !json::GetString(s, "message", report.message) ||
        !json::GetString(s, "reference", report.reference) ||
        !json::GetNumber(s, "offsetMs", report.offsetMs) || !GetDouble(s, "scale", report.scale) ||
        !json::GetString(s, "frameRate", report.frameRate) ||
        !json::GetNumber(s, "splits", report.splits) ||
        !GetDouble(s, "scoreBefore", report.scoreBefore) ||
        !GetDouble(s, "scoreAfter", report.scoreAfter) ||
        !GetDouble(s, "startsBefore", report.startsBefore) ||
        !GetDouble(s, "startsAfter", report.startsAfter) ||
        !json::GetString(s, "summary", report.summary) ||
        !json::GetString(s, "suggestion", report.suggestion) ||
        !GetDouble(s, "clarity", report.clarity) || !json::GetPath(s, "written", report.written) ||
        !s.contains("firstCues") || !s["firstCues"].is_array())
        return false;
    for (const Json& item : s["firstCues"]) {
        // The cue is appended before its fields are checked; a bad item abandons the whole local
        // report, so a half-filled cue never reaches `out`.
        SyncReportCue& cue = report.firstCues.emplace_back();
        if (!item.is_object() || !json::GetNumber(item, "beforeMs", cue.beforeMs) ||
            !json::GetNumber(item, "afterMs", cue.afterMs) ||
            !json::GetString(item, "text", cue.text))
            return false;
    }
    out = std::move(report);
    return true;
}

std::string SyncProgressToJson(std::int64_t positionMs, std::int64_t durationMs) {
    // No line break is added here, unlike the report.
    return json::Dump({{"syncProgress", {{"positionMs", positionMs}, {"durationMs", durationMs}}}});
}

bool SyncProgressFromJson(std::string_view line, std::int64_t& positionMs,
                          std::int64_t& durationMs) {
    // Any line that is not an object holding syncProgress is refused; positionMs may already be
    // written when durationMs then turns out to be missing.
    const Json document = Parse(line);
    if (!document.is_object() || !document.contains("syncProgress"))
        return false;
    const Json& p = document["syncProgress"];
    return p.is_object() && json::GetNumber(p, "positionMs", positionMs) &&
           json::GetNumber(p, "durationMs", durationMs);
}

}  // namespace varneth::pack
