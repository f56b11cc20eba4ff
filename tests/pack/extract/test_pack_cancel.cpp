/*
 * Cancels a running extraction from the test thread once the worker has written more than 1 MiB of
 * a 60 MB entry. It checks that the earlier, whole entry stays and that nothing of the cut entry
 * is left.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "pack/extract/extraction.h"
#include "pack_builder.h"

namespace varneth::pack {
namespace {

using testing::FilesUnder;
using testing::Item;
using testing::kSrt;
using testing::ScratchFolder;
using testing::WritePack;

TEST(ExtractPack, CancelFromAnotherThreadLeavesNoPartialFile) {
    ScratchFolder folder;
    std::string large(60'000'000, '\0');
    for (std::size_t i = 0; i < large.size(); i += 4096) {
        // Writes each 4 KiB block's index into its first byte, so the large entry is not one run
        // of zeros.
        large[i] = char(i / 4096);
    }
    ASSERT_TRUE(WritePack(folder / "p.tar", {{"first.srt", kSrt}, {"large.srt", large}},
                          {"pax", "", "", ""}));
    // The pack is already on disk, so the 60 MB copy is not kept for the rest of the test.
    large.clear();
    std::atomic<bool> cancel{false};
    std::atomic<bool> started{false};
    ExtractOptions options;
    options.targetFolder = folder / "out";
    ExtractControl control;
    control.cancel = &cancel;
    control.progress = [&](const ExtractProgress& p) {
        if (p.bytesWritten > (1 << 20)) {
            started = true;
        }
    };
    ExtractResult result;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = ExtractPack(folder / "p.tar", options, control);
        done = true;
    });
    // Checking done as well ends the wait if extraction finishes before progress passes 1 MiB, so
    // the loop cannot spin forever; the expectations then fail instead.
    while (!started && !done) {
        std::this_thread::yield();
    }
    cancel = true;
    worker.join();
    EXPECT_EQ(result.error.kind, PackErrorKind::Cancelled);
    EXPECT_EQ(FilesUnder(folder / "out"), std::vector<std::string>{"first.srt"});
}

}  // namespace
}  // namespace varneth::pack
