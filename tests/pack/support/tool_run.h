#pragma once
// varneth-pack run as a child for the tests: its exit status, standard output and standard error,
// with a standard input that never ends (the tool must not wait on it), and its peak memory.
#include <string>
#include <vector>

namespace varneth::pack {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
    long maxRssKb = 0;  // the child's peak resident memory
};

// Reads both pipes until the child ends; kills it after 20 s.
ToolRun RunTool(const std::vector<std::string>& args);

}  // namespace varneth::pack
