/*
 * Writes the given text into a new user-only file in the temporary folder and removes it on
 * destruction; path() stays empty when no attempt succeeded.
 */
#include "pack/child/plan_file.h"

#include <random>
#include <system_error>

namespace varneth::pack {

namespace fs = std::filesystem;

PlanFile::PlanFile(const std::string& text) {
    std::random_device random;
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec);
    // Eight random names at most: a name already taken fails creation and the next is tried, and a
    // partly written file is removed.
    for (int attempt = 0; attempt < 8 && path_.empty() && !ec; ++attempt) {
        const fs::path candidate = folder / ("varneth-plan-" + std::to_string(random()) + ".json");
        std::FILE* file = CreateUserOnlyFile(candidate);
        if (!file)
            continue;
        const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        if (std::fclose(file) == 0 && written)
            path_ = candidate;
        else
            fs::remove(candidate, ec);
    }
}

PlanFile::~PlanFile() {
    std::error_code ec;
    if (!path_.empty())
        fs::remove(path_, ec);
}

}  // namespace varneth::pack
