#pragma once
// The commands the window runs in a capped child process, each answering in JSON, so that the
// window's own process never reads a pack:
//   read PACK --id ID [--max-bytes N]   the entry's bytes on standard output, as they are; on
//                                       success the last line on standard error is
//                                       {"read":{"bytes":N,"truncated":true|false}}
//   languages PACK [--names-encoding E] the whole index with one language guess per entry
//   run-plan PLAN.json [--progress-json] carries out a plan (plan_json.h): progress, each entry
//                                       begun and each file written as JSON lines on standard
//                                       error, the result as JSON on standard output
// Failures end as the other commands' do: a "varneth-pack: " line and a typed exit status.
#include <string>
#include <vector>

namespace varneth::pack::tool {

// Runs `command` when it is one of these; false when it is not (or this build has no JSON).
bool RunChildCommand(const std::string& command, const std::vector<std::string>& args, int& status);

}  // namespace varneth::pack::tool
