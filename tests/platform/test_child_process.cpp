// The capped child: each cap ends a child that would otherwise run on, a cancel from another
// thread ends it at once, and a child that behaves is heard in full.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_test_platform.h"
#include "platform/child_process.h"
#include "support/environment.h"
#include "support/loopback_socket.h"

namespace varneth::platform {
namespace {

// Generous: only a broken cap would ever reach it, and then the test fails rather than hangs.
constexpr std::chrono::milliseconds kSafetyWall{60'000};

ChildOptions Helper(std::vector<std::string> arguments) {
    ChildOptions options;
    options.program = VARNETH_CHILD_HELPER;
    options.arguments = std::move(arguments);
    options.caps.wallTime = kSafetyWall;
    return options;
}

bool UnderThreadSanitizer() {
#if defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
    return true;
#endif
#endif
    return false;
}

bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

TEST(ChildProcess, ExitStatusOutputAndLinesOfAChildThatBehaves) {
    std::vector<std::pair<ChildStream, std::string>> lines;
    const ChildResult result =
        RunChild(Helper({"exit", "3"}), nullptr, [&](ChildStream stream, std::string_view line) {
            lines.emplace_back(stream, std::string(line));
        });
    ASSERT_EQ(result.end, ChildEnd::Exited) << result.startError;
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(result.output, "first out\nsecond out\n");
    EXPECT_EQ(result.errorTail, "first err\nsecond err");
    // The last error line has no line end: it arrives when the stream ends.
    const std::vector<std::pair<ChildStream, std::string>> expected{
        {ChildStream::Output, "first out"},
        {ChildStream::Output, "second out"},
        {ChildStream::Error, "first err"},
        {ChildStream::Error, "second err"}};
    std::vector<std::pair<ChildStream, std::string>> outputFirst;
    for (const ChildStream stream : {ChildStream::Output, ChildStream::Error}) {
        for (const auto& line : lines) {
            if (line.first == stream) {
                outputFirst.push_back(line);
            }
        }
    }
    EXPECT_EQ(outputFirst, expected);

    EXPECT_TRUE(RunChild(Helper({"exit", "0"})).succeeded());
}

TEST(ChildProcess, AProgramThatCannotStartSaysWhy) {
    ChildOptions options = Helper({});
    options.program = "/nonexistent/varneth-child";
    const ChildResult result = RunChild(options);
    EXPECT_EQ(result.end, ChildEnd::NotStarted);
    EXPECT_NE(result.startError.find("/nonexistent/varneth-child"), std::string::npos);
}

TEST(ChildProcess, TheMemoryCapRefusesAChildThatAllocatesWithoutEnd) {
    if (UnderThreadSanitizer()) {
        GTEST_SKIP() << "a thread-sanitized child has no memory cap";
    }
    if (testing::RunningUnderWine()) {
        GTEST_SKIP() << "wine does not enforce a job's memory limit: the child would take all";
    }
    ChildOptions options = Helper({"allocate"});
    options.caps.memoryBytes = 96u << 20;
    const ChildResult result = RunChild(options);
    ASSERT_EQ(result.end, ChildEnd::Exited) << ChildEndName(result.end);
    EXPECT_EQ(result.exitStatus, 42);  // its allocation was refused
    // What the child got, by its own count: the resident peak the system reports is no measure of
    // the cap, since a forked child starts out counting its parent's pages as its own.
    // A sanitized child's cap is its allocator's resident limit, looked at now and then, so it
    // stops the child but not at an exact figure.
    if (!UnderAddressSanitizer()) {
        EXPECT_LE(std::stoull(result.output) << 20, options.caps.memoryBytes);
    }
    EXPECT_GT(result.peakMemoryBytes, 0u);
}

TEST(ChildProcess, TheCpuCapEndsAChildThatSpins) {
    if (testing::RunningUnderWine()) {
        GTEST_SKIP() << "wine does not enforce a job's CPU time limit";
    }
    ChildOptions options = Helper({"spin"});
    options.caps.cpuTime = std::chrono::seconds(1);
    const ChildResult result = RunChild(options);
    EXPECT_EQ(result.end, ChildEnd::CpuTimeCap) << ChildEndName(result.end);
    // It spun until the cap, by the system's count: the limit is checked against CPU time sampled
    // at the scheduler's ticks, which on a loaded machine runs ahead of the run time measured for
    // the end's report (0.83 s was reported for the 1 s cap here).
    EXPECT_GE(result.cpuSeconds, 0.5);

    // A child deaf to the warning meets the hard limit a second later, and that is the cap too.
    options.arguments = {"deaf-spin"};
    const ChildResult deaf = RunChild(options);
    EXPECT_EQ(deaf.end, ChildEnd::CpuTimeCap) << ChildEndName(deaf.end) << " " << deaf.cpuSeconds;
    EXPECT_EQ(deaf.signal, kSignalOfAnEndedChild);
}

TEST(ChildProcess, TheWallTimeEndsAChildThatWaitsOnItsInput) {
    ChildOptions options = Helper({"read"});
    options.input = ChildInput::HeldOpen;
    options.caps.wallTime = std::chrono::milliseconds(300);
    const ChildResult result = RunChild(options);
    EXPECT_EQ(result.end, ChildEnd::WallTimeCap) << ChildEndName(result.end);
    EXPECT_EQ(result.signal, kSignalOfAnEndedChild);
    EXPECT_GE(result.wallSeconds, 0.3);

    options.input = ChildInput::Empty;  // the same child ends at once when its input is empty
    EXPECT_TRUE(RunChild(options).succeeded());
}

TEST(ChildProcess, ACancelFromAnotherThreadEndsTheChildAtOnce) {
    // Its safety wall time is reached only if the cancel went unheard.
    ChildOptions options = Helper({"started-read"});
    options.input = ChildInput::HeldOpen;
    ChildCancel cancel;
    std::promise<void> started;
    bool told = false;
    std::thread canceller([&, waiting = started.get_future()]() mutable {
        waiting.wait();
        cancel.Cancel();
    });
    const ChildResult result = RunChild(options, &cancel, [&](ChildStream, std::string_view line) {
        if (line == "started" && !told) {
            told = true;
            started.set_value();
        }
    });
    if (!told) {
        started.set_value();  // the canceller must not wait for a child that never spoke
    }
    canceller.join();
    EXPECT_EQ(result.end, ChildEnd::Cancelled) << ChildEndName(result.end);
    EXPECT_EQ(result.output, "started\n");

    // A raised cancel stays raised: the next child is not even started.
    EXPECT_EQ(RunChild(Helper({"exit", "0"}), &cancel).end, ChildEnd::Cancelled);
}

// A child that reports as it goes has said what it did, also when it is ended: every line it
// wrote before the cancel reaches the sink, none is left unread in the pipe.
TEST(ChildProcess, LinesWrittenBeforeACancelAllReachTheSink) {
    // The child connects here once it has written every line.
    int port = 0;
    const testing::Socket listener = testing::ListenOnLoopback(port);
    ASSERT_TRUE(listener.valid());
    ChildOptions options = Helper({"report-then-read", std::to_string(port)});
    options.input = ChildInput::HeldOpen;
    ChildCancel cancel;
    std::vector<std::string> lines;
    const ChildResult result =
        RunChild(options, &cancel, [&](ChildStream stream, std::string_view line) {
            if (stream != ChildStream::Error)
                return;
            lines.emplace_back(line);
            if (cancel.cancelled())
                return;
            // At the first line, once the child has written them all: most are still unread.
            testing::PollEntry connected{&listener, true, false};
            testing::PollSockets(&connected, 1, int(kSafetyWall.count()));
            cancel.Cancel();
        });
    EXPECT_EQ(result.end, ChildEnd::Cancelled) << ChildEndName(result.end);
    ASSERT_EQ(lines.size(), 2000u);
    for (std::size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], "line " + std::to_string(i));
}

TEST(ChildProcess, OutputBeyondItsCapEndsTheChild) {
    ChildOptions options = Helper({"flood"});
    options.caps.maxOutputBytes = 1u << 20;
    const ChildResult result = RunChild(options);
    EXPECT_EQ(result.end, ChildEnd::OutputCap) << ChildEndName(result.end);
    EXPECT_EQ(result.output.size(), options.caps.maxOutputBytes);
}

TEST(ChildProcess, WhatTheChildStartedEndsWithItAndReleasesTheWait) {
    // The copy left behind keeps the output pipe open after the helper has exited.
    ChildOptions options = Helper({"leave-behind"});
    const ChildResult result = RunChild(options);
    EXPECT_EQ(result.end, ChildEnd::Exited) << ChildEndName(result.end);
    EXPECT_EQ(result.output, "started\n");
}

}  // namespace
}  // namespace varneth::platform
