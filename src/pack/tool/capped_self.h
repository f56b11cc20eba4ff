#pragma once
// varneth-pack run from a script bounds itself with the caps the window gives it: the command runs
// again as this program's own capped child, with --no-limits, and a cap met is the typed "too
// costly" status. See capped_self.cpp for why a child rather than limits on this process.
#include <string>
#include <vector>

namespace varneth::pack::tool {

inline constexpr const char* kNoLimitsFlag = "--no-limits";
// Given by a capped parent whose standard error is a terminal: the child ends each progress
// update with a line end, so that the parent can draw it as it comes.
inline constexpr const char* kProgressToParentFlag = "--progress-to-parent";

// True for the commands that read a pack, and so run capped.
bool ReadsAPack(const std::string& command);

// Runs `command args...` in the capped child and returns the exit status to end with.
int RunCapped(const std::string& command, const std::vector<std::string>& args);

}  // namespace varneth::pack::tool
