/*
 * Turns dropped paths into pack windows and one message. Open copies the paths and hands PackJobs
 * a task that classifies each file with KindOfDroppedFile and plans with PlanDrop. The task
 * returns a delivery that calls Carry with that plan. Carry opens one window per planned pack
 * through the openPack hook, giving each the lone video or episode folder, then shows the message
 * and emits opened.
 */
#include "ui/pack/drop_opener.h"

#include <QMessageBox>

#include "ui/pack/dropped_files.h"
#include "ui/pack/pack_jobs.h"
#include "ui/pack/pack_window.h"
#include "ui/pack/pack_windows.h"

namespace varneth {

namespace {

// An empty path becomes a null QString, so the default openPack hook's isEmpty checks skip
// TakeVideo and TakeEpisodeFolder when the plan has no video or folder.
QString Shown(const std::filesystem::path& path) {
    return path.empty() ? QString() : QString::fromStdU16String(path.u16string());
}

}  // namespace

DropOpenerHooks DefaultDropOpenerHooks(PackWindowHooks packHooks) {
    DropOpenerHooks hooks;
    hooks.openPack = [packHooks = std::move(packHooks)](const QString& pack, const QString& video,
                                                        const QString& episodes) {
        PackWindow* window = OpenPackWindow(pack, PackWindowOrigin::Drop, packHooks);
        // The video is tried first, but PlanDrop sets at most one of video and episodes, so a
        // window never gets both.
        if (!video.isEmpty())
            window->TakeVideo(video);
        else if (!episodes.isEmpty())
            window->TakeEpisodeFolder(episodes);
    };
    hooks.showMessage = [](const QString& text) {
        // Like the program's other boxes: one OK button, no icon, no owner, the text as text.
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("信息："), text, QMessageBox::Ok);
        // Plain text keeps a file name that looks like markup from being rendered as rich text.
        box.setTextFormat(Qt::PlainText);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    };
    return hooks;
}

DropOpener::DropOpener(DropOpenerHooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)), jobs_(std::make_unique<PackJobs>()) {}

DropOpener::~DropOpener() = default;

void DropOpener::Open(const QStringList& paths) {
    std::vector<std::filesystem::path> files;
    for (const QString& path : paths)
        files.emplace_back(path.toStdU16String());
    // The paths are moved into the task, so it works on its own copy; both the task and the
    // delivery it returns capture this.
    jobs_->Start([this, files = std::move(files)]() -> PackJobs::Delivery {
        std::vector<DroppedFile> looked;
        for (const std::filesystem::path& file : files)
            looked.push_back({file, KindOfDroppedFile(file)});
        // Held by shared_ptr so that copying the returned delivery copies only the pointer, not
        // the plan.
        auto plan = std::make_shared<DropPlan>(PlanDrop(looked));
        return [this, plan] { Carry(*plan); };
    });
}

void DropOpener::Carry(const DropPlan& plan) {
    // With no openPack hook no window opens, but the message still shows and opened is still
    // emitted.
    if (hooks_.openPack)
        for (const std::filesystem::path& pack : plan.packs)
            hooks_.openPack(Shown(pack), Shown(plan.video), Shown(plan.episodes));
    if (!plan.message.isEmpty() && hooks_.showMessage)
        hooks_.showMessage(plan.message);
    emit opened();
}

}  // namespace varneth
