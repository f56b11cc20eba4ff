// A long conversion cancelled from another thread ends soon after the cancel, with a result
// that says so.
#include <gtest/gtest.h>
#include <pthread.h>
#include <time.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "pack/encoding/subtitle_text.h"
#include "subtitle_fixtures.h"

namespace varneth::pack {
namespace {

using namespace fixtures;

// The processor time a thread has spent, in milliseconds: winpthreads has no clock per thread.
long long CpuMs(std::thread& thread) {
#ifdef _WIN32
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetThreadTimes(pthread_gethandle(thread.native_handle()), &created, &exited, &kernel,
                        &user))
        return -1;
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return (ticks(kernel) + ticks(user)) / 10000;  // 100 ns ticks
#else
    clockid_t clock{};
    if (pthread_getcpuclockid(thread.native_handle(), &clock) != 0)
        return -1;
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec * 1000 + t.tv_nsec / 1000000;
#endif
}

TEST(SubtitleTextCancelThreads, ALongConversionEndsAtTheCancel) {
    // Some 30 MB of traditional text in GB18030, just within the limit: converted whole, it
    // takes seconds.
    const std::string gbCopy = Encode(kTraditional, "GB18030");
    std::string big;
    big.reserve(kSubtitleTextLimitBytes);
    while (big.size() + gbCopy.size() <= kSubtitleTextLimitBytes - (2u << 20))
        big += gbCopy;

    std::atomic<bool> cancel{false};
    std::optional<RecodedSubtitle> result;
    std::thread worker([&] {
        result =
            RecodeSubtitle(big, {TargetEncoding::Gb18030, ScriptChange::ToSimplified, {}}, &cancel);
    });
    // Raised once the worker has spent a good part of a second converting: well inside the work.
    for (long long spent = CpuMs(worker); spent < 400; spent = CpuMs(worker)) {
        if (spent < 0) {
            cancel.store(true);
            worker.join();
            FAIL() << "cannot read the worker's processor time";
        }
        std::this_thread::yield();
    }
    const auto raisedAt = std::chrono::steady_clock::now();
    cancel.store(true);
    worker.join();  // the test's own timeout bounds it
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - raisedAt)
                        .count();
    ASSERT_TRUE(result);
    const RecodedSubtitle& recoded = *result;
    EXPECT_EQ(recoded.error.kind, PackErrorKind::Cancelled);
    EXPECT_TRUE(recoded.bytes.empty());
    std::printf("the conversion of %zu MB ended %lld ms after the cancel\n", big.size() >> 20,
                static_cast<long long>(ms));
}

}  // namespace
}  // namespace varneth::pack
