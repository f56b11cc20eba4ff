#include "ui/pack/pack_window.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

#include "pack/base/name_parts.h"
#include "pack/child/pack_child_jobs.h"
#include "pack/naming/video_naming.h"
#include "pack/plan/extract_result.h"
#include "pack/system/files_by_name.h"
#include "ui/common/file_drop_target.h"
#include "ui/pack/grip_splitter.h"
#include "ui/pack/pack_entry_list.h"
#include "ui/pack/pack_episode_table.h"
#include "ui/pack/pack_extraction_run.h"
#include "ui/pack/pack_jobs.h"
#include "ui/pack/pack_options_panel.h"
#include "ui/pack/pack_preview.h"
#include "ui/pack/video_sync_run.h"

namespace varneth {

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Message(pack::PackErrorKind kind) {
    return FromUtf8(pack::UserMessage(kind));
}

}  // namespace

PackWindow::PackWindow(const QString& packPath, PackWindowHooks hooks, QWidget* parent)
    : QDialog(parent),
      hooks_(std::move(hooks)),
      pack_(packPath.toStdU16String()),
      packFile_(pack_),
      index_(std::make_shared<const pack::PackListing>()),
      languages_(std::make_shared<const std::vector<pack::LanguageTag>>()),
      episodeVideos_(std::make_shared<const std::vector<pack::FolderVideo>>()) {
    jobs_ = std::make_unique<PackJobs>();
    const QFileInfo info(packPath);
    setObjectName(QStringLiteral("packWindow"));
    setWindowTitle(QStringLiteral("字幕包 - ") + info.fileName());
    setWindowModality(Qt::ApplicationModal);

    list_ = new PackEntryList(this);
    listInfo_ = new QLabel(QStringLiteral("正在读取字幕包…"), this);
    listInfo_->setObjectName(QStringLiteral("listInfo"));
    listInfo_->setTextFormat(Qt::PlainText);
    // A damaged pack fails every preview the way it failed the list: the user is told once.
    const auto previewFailed = [this](const QString& text) {
        if (text != listingMessage_)
            ShowMessage(text);
    };
    preview_ = new PackPreview(*jobs_, previewFailed, &closing_, this);
    options_ = new PackOptionsPanel(info.absolutePath(), hooks_, this);
    episodeTable_ = new PackEpisodeTable(this);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("extractProgress"));
    cancelButton_ = new QPushButton(QStringLiteral("取消"), this);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setAutoDefault(false);
    extractButton_ = new QPushButton(QStringLiteral("解压"), this);
    extractButton_->setObjectName(QStringLiteral("extractButton"));
    extractButton_->setDefault(true);
    extractButton_->setEnabled(false);  // until the list has checked entries
    closeButton_ = new QPushButton(QStringLiteral("关闭"), this);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    closeButton_->setAutoDefault(false);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setTextFormat(Qt::PlainText);
    pairingHint_ = new QLabel(this);
    pairingHint_->setObjectName(QStringLiteral("pairingHint"));
    pairingHint_->setTextFormat(Qt::PlainText);
    pairingHint_->setWordWrap(true);
    pairingHint_->setVisible(false);
    // Texts that follow a name or a path (the entry being written, the pack's count and encoding)
    // take the width they are given and never ask for more: a long name must not widen the window.
    for (QLabel* label : {listInfo_, status_})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* listPane = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listPane);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(list_, 1);
    listLayout->addWidget(listInfo_);
    // The entries and the preview side by side, the pairing table below them across the whole
    // width: with the table showing, the entry list keeps the height of the top row.
    auto* entries = new GripSplitter(Qt::Horizontal, this);
    entries->setObjectName(QStringLiteral("entrySplitter"));
    entries->addWidget(listPane);
    entries->addWidget(preview_);
    entries->setStretchFactor(0, 1);
    entries->setStretchFactor(1, 1);
    entries->setChildrenCollapsible(false);
    episodePane_ = new QWidget(this);
    auto* episodeLayout = new QVBoxLayout(episodePane_);
    episodeLayout->setContentsMargins(0, 0, 0, 0);
    episodeLayout->addWidget(pairingHint_);
    episodeLayout->addWidget(episodeTable_, 1);
    ShowEpisodePane(false);
    splitter_ = new GripSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("packSplitter"));
    splitter_->addWidget(entries);
    splitter_->addWidget(episodePane_);
    splitter_->setStretchFactor(0, 2);
    splitter_->setStretchFactor(1, 3);
    splitter_->setChildrenCollapsible(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(progress_, 1);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(status_, 1);
    buttons->addWidget(extractButton_);
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter_, 1);
    layout->addWidget(options_);
    layout->addLayout(buttons);
    // Room for the lists on a 1920 × 1080 screen, and within the screen on a smaller or scaled one
    // (1280 × 720 at 150 %), leaving space for the frame and the task bar.
    const QRect screenRoom = screen()->availableGeometry();
    resize(std::min(1000, screenRoom.width() * 9 / 10),
           std::min(820, screenRoom.height() * 9 / 10));
    SetRunning(false);
    dropTarget_ = new FileDropTarget(
        this, QStringLiteral("松开鼠标：按这个视频命名字幕，或与这个文件夹里的剧集匹配"),
        [this](const QStringList& paths) { OnFilesDropped(paths); });

    connect(list_, &QTreeWidget::currentItemChanged, this, &PackWindow::OnSelectionChanged);
    connect(list_, &PackEntryList::checkedChanged, this, &PackWindow::OnCheckedChanged);
    connect(extractButton_, &QPushButton::clicked, this, &PackWindow::StartExtraction);
    connect(options_, &PackOptionsPanel::conversionChanged, this, &PackWindow::OnConversionChanged);
    connect(options_, &PackOptionsPanel::episodesChanged, this, &PackWindow::OnEpisodesChanged);
    connect(episodeTable_, &PackEpisodeTable::closeRequested, options_,
            &PackOptionsPanel::ForgetEpisodes);
    connect(episodeTable_, &PackEpisodeTable::pairingChosen, this,
            [this](const QString& key, int video) {
                episodeChanges_[key.toStdString()] = video;
                ShowEpisodes();
            });
    connect(closeButton_, &QPushButton::clicked, this, &PackWindow::reject);
    connect(cancelButton_, &QPushButton::clicked, this, [this] {
        CancelExtraction();
        cancelButton_->setEnabled(false);
        status_->setText(QStringLiteral("正在取消……"));
    });
    StartListing();
}

PackWindow::~PackWindow() {
    closing_ = true;
    jobs_.reset();  // kills the children first: never waits for a listing or a read to end
}

// The pack is listed, and its subtitles' languages guessed, in a capped child: a pack that
// makes the reading library run without end costs the child, never this window.
void PackWindow::StartListing() {
    jobs_->StartWithChildren([this, pack = pack_](
                                 const platform::ChildCancel& cancel) -> PackJobs::Delivery {
        auto index = std::make_shared<pack::PackIndex>(pack::IndexPackInChild(pack, {}, &cancel));
        return [this, index] { OnListed(index->listing, index->languages); };
    });
}

void PackWindow::CancelExtraction() {
    if (extractionCancel_)
        extractionCancel_->Cancel();
}

void PackWindow::OnListed(pack::PackListing& listing, std::vector<pack::LanguageTag>& languages) {
    listing_ = false;
    // A pack removed or rewritten while it was read: nothing of the reading is shown.
    if (const QString refusal = packFile_.Refusal(QStringLiteral("读取")); !refusal.isEmpty()) {
        listing = {};
        languages.clear();
        listInfo_->setText(refusal);
        ShowMessage(refusal);
        return;
    }
    preview_->SetPack(pack_);
    list_->Show(listing, languages);
    std::size_t files = 0;
    for (const pack::PackEntry& entry : listing.entries)
        files += entry.kind == pack::EntryKind::File ? 1 : 0;
    listInfo_->setText(
        QStringLiteral("共 %1 个文件　文件名编码：%2")
            .arg(files)
            .arg(FromUtf8(pack::NamesEncodingName(listing.namesEncoding)).toUpper()));
    if (QTreeWidgetItem* first = list_->FirstChecked())
        list_->setCurrentItem(first);
    else if (list_->topLevelItemCount() > 0)
        list_->setCurrentItem(list_->topLevelItem(0));
    index_ = std::make_shared<const pack::PackListing>(std::move(listing));
    languages_ = std::make_shared<const std::vector<pack::LanguageTag>>(std::move(languages));
    emit listShown();
    ProposeFromPackFolder();
    // Entries read before an error stay on the list; the message says why the rest is missing.
    // A nested pack that could not be read says so on its own row.
    if (!index_->error.ok() && index_->error.kind != pack::PackErrorKind::Cancelled) {
        listingMessage_ = Message(index_->error.kind);
        // Nothing read at all: the line under the list says why, never "共 0 个文件".
        if (index_->entries.empty())
            listInfo_->setText(listingMessage_);
        ShowMessage(listingMessage_);
    }
}

void PackWindow::OnSelectionChanged() {
    QTreeWidgetItem* item = list_->currentItem();
    preview_->ShowEntry(PackEntryList::IdOf(item), PackEntryList::IsSubtitle(item),
                        PackEntryList::IsReadable(item));
}

void PackWindow::OnCheckedChanged(int /*checkedCount*/) {
    UpdateExtractButton();
    if (!episodeTable_->isHidden())
        ShowEpisodes();
}

pack::ExtractionPlan PackWindow::PlanExtraction() const {
    const ExtractionChoice choice = options_->Choice();
    pack::ExtractOptions options;
    options.targetFolder = choice.targetFolder;
    options.forVideo = choice.forVideo;
    options.ids = list_->CheckedIds();
    options.recode.encoding = choice.encoding;
    options.recode.script = choice.script;
    options.subtitle = choice.subtitle;
    options.sourceEncodings = preview_->overrides();
    return pack::MakePlan(pack_, *index_, options, *languages_);
}

void PackWindow::OnConversionChanged() {
    preview_->SetConversion(options_->Choice().subtitle);
    ShowEpisodes();  // names follow the format and the language kept
}

// What a run hands back to the window: the extraction, and the syncs that followed it.
struct PackWindow::Finished {
    pack::ExtractResult result;
    std::size_t syncJobs = 0;  // the subtitles that were to be synchronised
    std::vector<VideoSyncOutcome> synced;
    bool syncCancelled = false;
};

void PackWindow::StartExtraction() {
    if (list_->CheckedIds().empty() || extracting_ || listing_)
        return;
    const ExtractionChoice choice = options_->Choice();
    if (choice.forVideo.empty() && choice.targetFolder.empty()) {
        ShowMessage(QStringLiteral("请选择保存的文件夹。"));
        return;
    }
    if (const QString refusal = packFile_.Refusal(QStringLiteral("解压")); !refusal.isEmpty()) {
        ShowMessage(refusal);
        return;
    }
    extractedRows_.clear();
    pack::ExtractionPlan plan;
    if (!choice.episodes.empty()) {
        if (readingVideos_)
            return;
        EpisodePlan planned = PlanForEpisodes();
        extractedRows_ = std::move(planned.rows);
        if (std::none_of(extractedRows_.begin(), extractedRows_.end(),
                         [](const EpisodeRow& row) { return row.video != kNoVideo; })) {
            ShowMessage(QStringLiteral("没有与视频配对的字幕。"));
            return;
        }
        plan = std::move(planned.plan);
    } else {
        plan = PlanExtraction();
    }
    // Progress is passed on at most every 50 ms: the GUI thread repaints, it is not flooded.
    auto lastPost = std::make_shared<std::chrono::steady_clock::time_point>();
    // The worker holds the jobs themselves, not the member: while the window goes away, jobs_ is
    // already empty when their destructor waits for this worker.
    auto onProgress = [this, jobs = jobs_.get(), lastPost](const pack::ExtractProgress& now) {
        const auto at = std::chrono::steady_clock::now();
        if (at - *lastPost < std::chrono::milliseconds(50))
            return;
        *lastPost = at;
        jobs->Post([this, now] { OnProgress(now); });
    };
    // A subtitle left unpaired is still only in the pack: the pack stays, and the summary says why.
    const bool unpairedLeft =
        std::any_of(extractedRows_.begin(), extractedRows_.end(),
                    [](const EpisodeRow& row) { return row.video == kNoVideo; });
    // "按视频对齐": which video each written subtitle goes to, by its entry.
    std::map<std::string, std::filesystem::path> videoOfEntry;
    if (choice.syncToVideo && episodeVideos_) {
        for (const EpisodeRow& row : extractedRows_)
            if (row.video != kNoVideo &&
                static_cast<std::size_t>(row.video) < episodeVideos_->size())
                videoOfEntry[row.key] = (*episodeVideos_)[static_cast<std::size_t>(row.video)].path;
    }
    const bool sync = choice.syncToVideo;
    const std::filesystem::path forVideo = choice.forVideo;
    auto onSyncProgress = [this, jobs = jobs_.get(), lastPost](std::string text, int permille,
                                                               bool first) {
        const auto now = std::chrono::steady_clock::now();
        if (!first && now - *lastPost < std::chrono::milliseconds(50))
            return;
        *lastPost = now;
        jobs->Post([this, text = std::move(text), permille] { OnSyncProgress(text, permille); });
    };
    deletePack_ = choice.deletePack && !unpairedLeft;
    keptForUnpaired_ = choice.deletePack && unpairedLeft;
    SetRunning(true);
    status_->setText(QStringLiteral("正在解压……"));
    // Planned here, carried out by a capped child: it alone reads the pack.
    extractionCancel_ = jobs_->StartWithChildren(
        [this, plan = std::move(plan), onProgress = std::move(onProgress), sync, forVideo,
         videoOfEntry = std::move(videoOfEntry), onSyncProgress = std::move(onSyncProgress)](
            const platform::ChildCancel& cancel) -> PackJobs::Delivery {
            const pack::PackToolRun run{{}, pack::PackExtractCaps()};
            auto finished = std::make_shared<Finished>();
            finished->result = pack::ExtractInChild(plan, run, &cancel, onProgress);
            if (sync && finished->result.error.ok()) {
                // Each written subtitle is then heard against its video, one child each, with
                // caps of that video's length; the same cancel ends the one running.
                const std::vector<VideoSyncJob> syncs =
                    pack::SubtitlesToSync(finished->result, forVideo, videoOfEntry);
                finished->syncJobs = syncs.size();
                pack::SubtitleSyncRun syncRun = pack::RunSubtitleSyncs(
                    syncs,
                    [&](const VideoSyncJob& job, std::size_t i) {
                        const std::string text = SyncProgressText(syncs, i);
                        onSyncProgress(text, SyncRunPermille(i, syncs.size(), 0, 0), true);
                        return pack::SyncInChild(
                            job.subtitle, job.video, {}, &cancel,
                            [&](std::int64_t at, std::int64_t length) {
                                onSyncProgress(text, SyncRunPermille(i, syncs.size(), at, length),
                                               false);
                            });
                    },
                    [&] { return cancel.cancelled(); });
                finished->synced = std::move(syncRun.outcomes);
                finished->syncCancelled = syncRun.cancelled;
            }
            return [this, finished] { OnExtracted(*finished); };
        });
}

void PackWindow::OnProgress(const pack::ExtractProgress& progress) {
    if (!extracting_)
        return;
    if (progress.bytesExpected > 0) {
        progress_->setRange(0, 1000);
        progress_->setValue(static_cast<int>(
            std::min<std::uint64_t>(1000, progress.bytesWritten * 1000 / progress.bytesExpected)));
    }
    status_->setText(
        QStringLiteral("正在解压：%1").arg(FromUtf8(pack::LastPart(progress.currentEntry))));
}

void PackWindow::OnSyncProgress(const std::string& text, int permille) {
    if (!extracting_)
        return;
    // One bar for the whole run: it never falls back to busy between files.
    progress_->setRange(0, 1000);
    progress_->setValue(permille);
    status_->setText(FromUtf8(text));
}

void PackWindow::OnExtracted(const Finished& finished) {
    const pack::ExtractResult& result = finished.result;
    extractionCancel_.reset();
    SetRunning(false);
    const bool cancelled = result.error.kind == pack::PackErrorKind::Cancelled;
    bool deleted = false;
    QString deleteFailure;
    // Only a complete extraction of a pack read whole lets the pack go: an entry left out, or one
    // of a nested pack that could not be read, is still in it.
    if (result.complete() && index_->complete() && deletePack_ && !result.written.empty()) {
        // By the system's own call: mingw's runtime stops at 260 characters.
        deleted = !pack::native::RemoveFile(pack_);
        if (!deleted)
            deleteFailure = QStringLiteral("\n\n字幕包没有删除，请检查文件夹的写入权限。");
    } else if ((deletePack_ || keptForUnpaired_) && result.error.ok() && !result.written.empty()) {
        deleteFailure = QStringLiteral("\n\n字幕包中还有没有解压的文件，没有删除。");
    }
    status_->setText(cancelled ? QStringLiteral("已取消解压，已写入 %1 个文件。")
                                     .arg(static_cast<qsizetype>(result.written.size()))
                               : QString());
    emit extractionEnded();
    QString summary = FromUtf8(extractedRows_.empty() ? ExtractionSummary(result, deleted)
                                                      : EpisodeSummary(result, *episodeVideos_,
                                                                       extractedRows_, deleted)) +
                      deleteFailure;
    const QString syncSummary =
        finished.syncJobs > 0
            ? FromUtf8(VideoSyncSummary(finished.synced, finished.syncJobs, finished.syncCancelled))
            : QString();
    if (finished.syncJobs > 0 && hooks_.showSyncSummary && !closeWhenDone_) {
        // A list that fits any screen, with the refusals first and their best maps offered.
        if (finished.syncCancelled) {
            const std::size_t rest =
                finished.syncJobs - std::min(finished.syncJobs, finished.synced.size());
            summary += QStringLiteral("\n\n已取消对齐") +
                       (rest > 0 ? QStringLiteral("，其余 %1 个字幕保持原时间。")
                                       .arg(static_cast<qsizetype>(rest))
                                 : QStringLiteral("。"));
        }
        hooks_.showSyncSummary(this, summary, finished.synced);
    } else {
        if (!syncSummary.isEmpty() && !summary.isEmpty())
            summary += QStringLiteral("\n\n") + syncSummary;
        if (!summary.isEmpty() && !closeWhenDone_)
            ShowMessage(summary);
    }
    // A complete extraction is the end of the pack's road; after an error, a cancel or an entry
    // left out the user may try again with other choices.
    if (closeWhenDone_ || (result.complete() && !result.written.empty()))
        done(closeWhenDone_ ? QDialog::Rejected : QDialog::Accepted);
}

void PackWindow::reject() {
    if (extracting_) {
        CancelExtraction();
        closeWhenDone_ = true;
        status_->setText(QStringLiteral("正在取消……"));
        return;
    }
    QDialog::reject();
}

void PackWindow::SetRunning(bool running) {
    extracting_ = running;
    list_->setEnabled(!running);
    options_->setEnabled(!running);
    episodeTable_->setEnabled(!running);
    progress_->setVisible(running);
    progress_->setRange(0, 0);  // busy until the first progress
    cancelButton_->setVisible(running);
    cancelButton_->setEnabled(running);
    UpdateExtractButton();
}

void PackWindow::ShowMessage(const QString& text) {
    if (hooks_.showMessage)
        hooks_.showMessage(this, text);
}

}  // namespace varneth
