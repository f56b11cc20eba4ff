#pragma once
// The command line of one `varneth-pack` command read into a value: flags, options with a value
// (repeatable, the last one counts), and the files named; and the two ways a command ends early,
// a usage message or a pack error with its exit status.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pack/base/pack_error.h"

namespace varneth::pack::tool {

struct Parsed {
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> flags;
    std::optional<std::string> file;  // the first file named
    std::vector<std::string> files;   // every file named, in order
    std::string error;

    [[nodiscard]] bool has(std::string_view flag) const;
    [[nodiscard]] std::optional<std::string> value(std::string_view name) const;
};

// `files` is how many files the command takes, all of them required.
Parsed Parse(const std::vector<std::string>& args, const std::vector<std::string_view>& withValue,
             const std::vector<std::string_view>& flags, std::size_t files = 1);

// Prints the message and returns the usage status.
int Usage(const std::string& message);
// Prints the error and returns its exit status.
int Fail(const PackError& error);

}  // namespace varneth::pack::tool
