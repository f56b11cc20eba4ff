#pragma once
// The three commands of `varneth-pack`, each over the pack library. Each returns the process's
// exit status: 0 on success, and one status per kind of failure (see ExitStatus), so that a
// script can tell an encrypted pack from a full disk without reading the message.
#include <string>
#include <vector>

#include "pack/base/exit_status.h"

namespace varneth::pack::tool {

// A capped parent draws the progress line: each update goes to standard error as a line of its own.
void SendProgressToParent();

int Sniff(const std::vector<std::string>& args);
int List(const std::vector<std::string>& args);
int Extract(const std::vector<std::string>& args);

}  // namespace varneth::pack::tool
