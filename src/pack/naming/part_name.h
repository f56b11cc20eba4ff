#pragma once
// The temporary name of a file being written: ".varneth-" + 8 letters or digits + ".part", in
// the folder of the file it becomes. The extraction makes it; whoever cleans up after a child
// ended from outside (a cancel, a cap, a crash) recognises it by the same rule, here alone.
#include <string>
#include <string_view>

namespace varneth::pack {

// A new name, random enough that two writers in one folder never meet.
[[nodiscard]] std::string NewPartName();

[[nodiscard]] bool IsPartName(std::string_view name);

}  // namespace varneth::pack
