#pragma once
// The extraction plan handed to varneth-pack in its child: a new file of its own in the
// temporary folder, readable by the user alone (a plan names the user's folders and files),
// removed when the run is over. Creating it is the one part that differs between systems
// (plan_file_posix.cpp, plan_file_windows.cpp).
#include <cstdio>
#include <filesystem>
#include <string>

namespace varneth::pack {

class PlanFile {
  public:
    explicit PlanFile(const std::string& text);  // path() is empty when it could not be written
    ~PlanFile();
    PlanFile(const PlanFile&) = delete;
    PlanFile& operator=(const PlanFile&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Opens `file` for writing only when it does not exist yet (never through a link), readable and
// writable by the user alone; null on failure.
std::FILE* CreateUserOnlyFile(const std::filesystem::path& file);

}  // namespace varneth::pack
