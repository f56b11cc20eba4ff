// The plan handed to the child names the user's folders and files: on Linux, where the
// temporary folder is everyone's, it is readable by the user alone whatever the umask, and it
// goes when the run is over.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "pack/child/plan_file.h"

namespace varneth::pack {
namespace {

TEST(PlanFile, IsTheUsersAloneWhateverTheUmaskAndGoesAfterTheRun) {
    const mode_t umaskBefore = ::umask(0);
    std::filesystem::path path;
    {
        const PlanFile plan("{\"plan\":1}");
        ::umask(umaskBefore);
        path = plan.path();
        ASSERT_FALSE(path.empty());
        struct stat status {};
        ASSERT_EQ(::lstat(path.c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_mode & 07777, mode_t(0600));
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), "{\"plan\":1}");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace varneth::pack
