#pragma once
// What the parent keeps of a child's output, the same on every platform: standard output up to
// its cap, the tail of standard error, and complete lines handed to the caller's sink as they
// arrive. The platform sides only read the pipes and feed it.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/child_process.h"

namespace varneth::platform {

class ChildOutput {
  public:
    ChildOutput(std::size_t maxOutput, const ChildLineSink& onLine)
        : maxOutput_(maxOutput), onLine_(onLine) {}

    // False when standard output went past its cap (what fits is kept).
    bool Add(ChildStream stream, std::string_view bytes);
    void End(ChildStream stream);  // the stream's last line, even without its line end

    std::string TakeOutput() { return std::move(output_); }
    std::string TakeErrorTail();

  private:
    void Deliver(ChildStream stream, std::string_view bytes, bool atEnd);

    std::size_t maxOutput_;
    const ChildLineSink& onLine_;
    std::string output_;
    std::string error_;
    std::string pendingLine_[2];
};

}  // namespace varneth::platform
