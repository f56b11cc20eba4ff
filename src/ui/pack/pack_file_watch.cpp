/*
 * Records the pack file's facts once, when the watch is built, and compares them with a fresh look
 * on each Now call. Refusal turns a Gone or Changed result into a message naming the refused
 * action.
 */
#include "ui/pack/pack_file_watch.h"

#include <utility>

namespace varneth {

PackFileWatch::PackFileWatch(std::filesystem::path file)
    : file_(std::move(file)), seen_(pack::native::LookAtFile(file_)) {}

PackFileWatch::Change PackFileWatch::Now() const {
    if (!seen_.exists)
        return Change::None;  // missing from the start: the reading says so itself
    const pack::native::FileFacts now = pack::native::LookAtFile(file_);
    if (!now.exists)
        return Change::Gone;
    // A difference in kind, size or modification time counts, so a rewrite of the same size is
    // still caught if its time moved.
    if (now.regular != seen_.regular || now.size != seen_.size || now.modified != seen_.modified)
        return Change::Changed;
    return Change::None;
}

QString PackFileWatch::Refusal(const QString& what) const {
    switch (Now()) {
        case Change::None:
            return {};
        case Change::Gone:
            return QStringLiteral("字幕包已被移走或删除，没有%1。").arg(what);
        case Change::Changed:
            return QStringLiteral("字幕包在打开后被改动了，没有%1。请关闭窗口后重新打开。")
                .arg(what);
    }
    return {};
}

}  // namespace varneth
