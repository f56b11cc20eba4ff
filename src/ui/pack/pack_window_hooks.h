#pragma once
// The pack window's hand-offs to the user that tests replace: its message boxes and the two file
// pickers. By default real dialogs, each owned by the pack window.
#include <functional>
#include <vector>

#include <QString>

#include "ui/pack/video_sync_run.h"

class QWidget;

namespace varneth {

struct PackWindowHooks {
    // A message box with one OK button, owned by `owner`; returns when it is dismissed.
    std::function<void(QWidget* owner, const QString& text)> showMessage;
    // The video to name the subtitles for, starting in `folder`; empty when the user declines.
    std::function<QString(QWidget* owner, const QString& folder)> pickVideo;
    // The folder to extract into, starting at `folder`; empty when the user declines.
    std::function<QString(QWidget* owner, const QString& folder)> pickFolder;
    // What "按视频对齐" came to: the extraction's summary above a list of the subtitles. Where it
    // is not set, the whole summary goes to showMessage as text.
    std::function<void(QWidget* owner, const QString& heading,
                       const std::vector<VideoSyncOutcome>& outcomes)>
        showSyncSummary;
};

PackWindowHooks DefaultPackWindowHooks();

}  // namespace varneth
