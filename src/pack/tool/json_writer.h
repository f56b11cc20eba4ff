#pragma once
// The few JSON pieces `varneth-pack list --json` writes: a string with every character that JSON
// forbids escaped (names from a pack may hold anything), and nothing more.
#include <string>
#include <string_view>

namespace varneth::pack::tool {

// A JSON string literal, quotes included; invalid UTF-8 is never produced because names are
// decoded before they get here.
std::string JsonString(std::string_view utf8);

}  // namespace varneth::pack::tool
