#pragma once
// The name a planned subtitle is paired and named by when the window matches episodes: its own,
// with ".srt" when the plan writes it as SRT. Plain standard types: no Qt.
#include <map>

#include "pack/plan/extraction_plan.h"

namespace varneth {

// The name an entry is given a target by: its own, with ".srt" when it is written as SRT.
std::string NamingPath(const pack::PlannedEntry& entry);

}  // namespace varneth
