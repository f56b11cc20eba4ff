/*
 * Collects a child's output as it is read: standard output up to maxOutput_, and standard error
 * cut back to its tail. Both streams are split into lines for the sink, each keeping its own
 * partial line.
 */
#include "platform/child_output.h"

namespace varneth::platform {
namespace {

constexpr std::size_t kLongestLine = 64u << 10;

}  // namespace

bool ChildOutput::Add(ChildStream stream, std::string_view bytes) {
    bool withinCap = true;
    if (stream == ChildStream::Output) {
        // Keeps only what fits: with a cap of 10, 8 bytes held and 5 arriving, 2 are kept, Add
        // returns false, and only those 2 reach the sink.
        if (output_.size() + bytes.size() > maxOutput_) {
            bytes = bytes.substr(0, maxOutput_ - output_.size());
            withinCap = false;
        }
        output_ += bytes;
    } else {
        error_ += bytes;
        // Trims only past twice the tail, so the erase runs now and then rather than on each
        // piece; TakeErrorTail later cuts to the exact tail.
        if (error_.size() > 2 * kErrorTailBytes) {
            error_.erase(0, error_.size() - kErrorTailBytes);
        }
    }
    Deliver(stream, bytes, false);
    return withinCap;
}

void ChildOutput::End(ChildStream stream) {
    Deliver(stream, {}, true);
}

void ChildOutput::Deliver(ChildStream stream, std::string_view bytes, bool atEnd) {
    if (!onLine_) {
        return;
    }
    std::string& pending = pendingLine_[stream == ChildStream::Output ? 0 : 1];
    pending += bytes;
    std::size_t from = 0;
    for (std::size_t at = pending.find('\n'); at != std::string::npos;
         at = pending.find('\n', from)) {
        onLine_(stream, std::string_view(pending).substr(from, at - from));
        from = at + 1;
    }
    pending.erase(0, from);
    // A partial line over 64 KiB, or whatever remains at the stream's end, goes out as one line
    // without a line end.
    if (pending.size() > kLongestLine || (atEnd && !pending.empty())) {
        onLine_(stream, pending);
        pending.clear();
    }
}

std::string ChildOutput::TakeErrorTail() {
    if (error_.size() > kErrorTailBytes) {
        error_.erase(0, error_.size() - kErrorTailBytes);
    }
    return std::move(error_);
}

}  // namespace varneth::platform
