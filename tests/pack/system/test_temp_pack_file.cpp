#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "pack/system/temp_pack_file.h"
#include "support/environment.h"

namespace varneth::pack {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrivatePrefix = "varneth-temp-pack-";

// The temporary folder the system gives this process, pointed at a private one for the test. A
// death test's child runs the test again from its start, with the variables inherited: it finds
// the folder already private and leaves it to the parent.
class PrivateTemporaryFolder {
  public:
    PrivateTemporaryFolder() : folder_(fs::temp_directory_path()) {
        if (folder_.filename().string().starts_with(kPrivatePrefix)) {
            return;
        }
        owner_ = true;
        folder_ /= std::string(kPrivatePrefix) + std::to_string(std::random_device{}());
        fs::create_directories(folder_);
        const std::string name = folder_.string();
        for (std::size_t i = 0; i < kVariables.size(); ++i) {
            const char* before = std::getenv(kVariables[i]);
            before_[i] = before != nullptr ? std::optional<std::string>(before) : std::nullopt;
            testing::SetEnv(kVariables[i], name.c_str());
        }
    }
    ~PrivateTemporaryFolder() {
        if (!owner_) {
            return;
        }
        for (std::size_t i = 0; i < kVariables.size(); ++i) {
            if (before_[i]) {
                testing::SetEnv(kVariables[i], before_[i]->c_str());
            } else {
                testing::UnsetEnv(kVariables[i]);
            }
        }
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    PrivateTemporaryFolder(const PrivateTemporaryFolder&) = delete;
    PrivateTemporaryFolder& operator=(const PrivateTemporaryFolder&) = delete;
    [[nodiscard]] const fs::path& path() const { return folder_; }

  private:
    static constexpr std::array<const char*, 3> kVariables = {"TMPDIR", "TMP", "TEMP"};
    fs::path folder_;
    bool owner_ = false;
    std::array<std::optional<std::string>, 3> before_;
};

TEST(TempPackFile, ReadsBackWhatWasWrittenAtAnyOffset) {
    TempPackFile file;
    ASSERT_TRUE(file.valid());
    ASSERT_TRUE(file.Write("head-"));
    ASSERT_TRUE(file.Write(std::string(100'000, 'x') + "-tail"));
    EXPECT_EQ(file.size(), 100'010u);
    char buffer[16] = {};
    EXPECT_EQ(file.ReadAt(0, buffer, 5), 5);
    EXPECT_EQ(std::string(buffer, 5), "head-");
    EXPECT_EQ(file.ReadAt(100'005, buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), "-tail");
    EXPECT_EQ(file.ReadAt(100'010, buffer, sizeof buffer), 0);
}

// A process ended in the middle of reading a nested pack (a cap, a cancel, a closed window) runs
// no destructor: the system itself must take the copy away with the process's handles.
TEST(TempPackFileDeathTest, AProcessEndedWithItsCopyOpenLeavesNothingBehind) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const PrivateTemporaryFolder temporary;
    EXPECT_EXIT(
        {
            TempPackFile file;
            if (!file.valid() || !file.Write(std::string(1 << 20, 'x'))) {
                std::_Exit(1);
            }
            std::_Exit(7);
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_TRUE(fs::is_empty(temporary.path()));
}

}  // namespace
}  // namespace varneth::pack
