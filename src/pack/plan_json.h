#pragma once
// An extraction plan, its progress and its result as JSON, for the window to hand a plan to
// varneth-pack in a capped child process and read back what it did. The window plans (its own
// bounded code); the child, which alone reads the pack, carries the plan out. Reading never
// throws: a text that is not a whole plan (or result) is refused as a whole.
#include <string>
#include <string_view>

#include "pack/extraction.h"
#include "pack/extraction_plan.h"

namespace varneth::pack {

std::string PlanToJson(const ExtractionPlan& plan);
bool PlanFromJson(std::string_view text, ExtractionPlan& out);

// One line, without its end: {"progress":{...}}.
std::string ProgressToJson(const ExtractProgress& progress);
bool ProgressFromJson(std::string_view line, ExtractProgress& out);

std::string ResultToJson(const ExtractResult& result);
bool ResultFromJson(std::string_view text, ExtractResult& out);

// True when every target of the plan lies inside its folder, by its words alone: an absolute
// folder, and targets below it with no "." or ".." on the way. A plan read from a file is
// checked before it is carried out.
[[nodiscard]] bool TargetsStayInFolder(const ExtractionPlan& plan);

}  // namespace varneth::pack
