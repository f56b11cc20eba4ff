#include <signal.h>
#include <sys/resource.h>

#include "file_size_cap.h"

namespace varneth::testing {

struct FileSizeCap::Saved {
    rlimit previous{};
};

FileSizeCap::FileSizeCap(std::uint64_t bytes) : saved_(new Saved) {
    signal(SIGXFSZ, SIG_IGN);  // a write past the cap fails rather than ending the process
    getrlimit(RLIMIT_FSIZE, &saved_->previous);
    rlimit small = saved_->previous;
    small.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &small);
}

FileSizeCap::~FileSizeCap() {
    setrlimit(RLIMIT_FSIZE, &saved_->previous);
}

bool FileSizeCap::available() {
    return true;
}

}  // namespace varneth::testing
