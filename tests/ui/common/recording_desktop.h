/*
 * A Desktop that performs no hand-off. Each override appends its arguments to a public vector in
 * call order, so a test can read afterwards what would have been opened, shown or offered for
 * download.
 */
#pragma once
// A stand-in for the desktop that records every hand-off instead of making it.
#include <vector>

#include "text/text.h"
#include "ui/common/desktop.h"

namespace varneth::testing {

class RecordingDesktop : public Desktop {
  public:
    struct Message {
        Text text;
        Text title;
    };
    void OpenInBrowser(const Text& address) override { opened.push_back(address); }
    void ShowMessage(const Text& text, const Text& title) override {
        messages.push_back({text, title});
    }
    // Both vectors grow on every call, so index i in downloads and in downloadsAnsweredBy
    // describes the same call.
    void StartDownloadDialog(const Text& address, const Text& answeredBy) override {
        downloads.push_back(address);
        downloadsAnsweredBy.push_back(answeredBy);
    }

    std::vector<Text> opened;
    std::vector<Message> messages;
    std::vector<Text> downloads;
    std::vector<Text> downloadsAnsweredBy;
};

}  // namespace varneth::testing
