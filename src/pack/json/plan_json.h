#pragma once
// An extraction plan, its progress and its result as JSON, for the window to hand a plan to
// varneth-pack in a capped child process and read back what it did. The window plans (its own
// bounded code); the child, which alone reads the pack, carries the plan out. Reading never
// throws: a text that is not a whole plan (or result) is refused as a whole.
#include <string>
#include <string_view>

#include "pack/plan/extract_result.h"
#include "pack/plan/extraction_plan.h"

namespace varneth::pack {

std::string PlanToJson(const ExtractionPlan& plan);
bool PlanFromJson(std::string_view text, ExtractionPlan& out);

// One line, without its end: {"progress":{...}}.
std::string ProgressToJson(const ExtractProgress& progress);
bool ProgressFromJson(std::string_view line, ExtractProgress& out);

// One line each, without its end, as an extraction goes: {"begun":{"id":...,"entry":...}} as an
// entry is begun, {"written":{...}} (a file as the result lists it) as its file is renamed into
// place. A run ended from outside never prints its result; these lines have said what it did.
std::string EntryBegunToJson(const PlannedEntry& entry);
bool EntryBegunFromJson(std::string_view line, EntryId& id, std::string& entry);
std::string FileWrittenToJson(const WrittenFile& file);
bool FileWrittenFromJson(std::string_view line, WrittenFile& out);

std::string ResultToJson(const ExtractResult& result);
bool ResultFromJson(std::string_view text, ExtractResult& out);

// True when every target of the plan lies inside its folder, by its words alone: an absolute
// folder, and targets below it with no "." or ".." on the way. A plan read from a file is
// checked before it is carried out.
[[nodiscard]] bool TargetsStayInFolder(const ExtractionPlan& plan);

}  // namespace varneth::pack
