// The pack window's episode matching: the folder the pack was saved to proposes naming for its
// one video or pairing with its episodes; a folder chosen with "按剧集匹配…" (the same one again
// too: its videos may have been renamed) is read on a worker and its pairing shown in the episode
// table, planned again whenever a choice changes, with a hint above it when subtitles stay
// unpaired.
#include <algorithm>
#include <utility>

#include <QLabel>
#include <QSplitter>
#include <QTreeWidget>

#include "pack/plan/extraction_plan.h"
#include "ui/pack/pack_entry_list.h"
#include "ui/pack/pack_episode_table.h"
#include "ui/pack/pack_jobs.h"
#include "ui/pack/pack_options_panel.h"
#include "ui/pack/pack_preview.h"
#include "ui/pack/pack_window.h"
#include "ui/pack/pairing_hint.h"

namespace varneth {

// The checked entries planned for the episodes' folder, then paired with its videos.
EpisodePlan PackWindow::PlanForEpisodes() const {
    const ExtractionChoice choice = options_->Choice();
    pack::ExtractOptions options;
    options.targetFolder = episodeFolder_;
    options.ids = list_->CheckedIds();
    options.recode.encoding = choice.encoding;
    options.recode.script = choice.script;
    options.subtitle = choice.subtitle;
    options.sourceEncodings = preview_->overrides();
    pack::ExtractionPlan flat = pack::MakePlan(pack_, index_, options, languages_);
    // The pairing is kept between calls: a change of options names again, it does not read again.
    return pack::PairPlannedEntries(std::move(flat), index_, episodeVideos_.videos, options.tags,
                                    episodeChanges_, &episodeReading_);
}

// The folder the pack was saved to usually holds the episode or the season it is for: one video
// is named for at once, several are matched by episode. The user may undo either.
void PackWindow::ProposeFromPackFolder() {
    if (index_.entries.empty())
        return;
    proposalMade_ = true;
    const std::filesystem::path folder = pack_.parent_path();
    episodeFolder_ = folder;
    ReadVideos(folder);
}

void PackWindow::OnEpisodesChanged() {
    const std::filesystem::path folder = options_->Choice().episodes;
    const bool wasHidden = episodeTable_->isHidden();
    ShowEpisodePane(!folder.empty());
    if (folder.empty())
        return;
    // The pairing is what the user checks now: it takes the larger part of the height.
    if (wasHidden) {
        const int height = splitter_->height();
        splitter_->setSizes({height * 2 / 5, height * 3 / 5});
    }
    episodeTable_->SetFolder(QString::fromStdU16String(folder.u16string()));
    // Only the videos just read for the window's own proposal are taken as they are: a folder the
    // user chooses, even the same one again, is read anew, since its videos may have been renamed.
    if (std::exchange(videosFresh_, false) && folder == episodeFolder_ && !readingVideos_) {
        ShowEpisodes();
        return;
    }
    episodeFolder_ = folder;
    episodeChanges_.clear();  // they name videos by their place in the old list
    ReadVideos(folder);
}

void PackWindow::ShowEpisodePane(bool shown) {
    episodePane_->setVisible(shown);
    episodeTable_->setVisible(shown);
}

// Folder listing runs on a worker: a download folder may hold thousands of files.
void PackWindow::ReadVideos(const std::filesystem::path& folder) {
    readingVideos_ = true;
    episodeVideos_ = {};
    const int read = ++videoReads_;
    if (!episodeTable_->isHidden()) {
        pairingHint_->setVisible(false);
        episodeTable_->ShowNote(QStringLiteral("正在读取文件夹……"));
    }
    jobs_->Start([this, folder, read]() -> PackJobs::Delivery {
        auto videos = std::make_shared<pack::FolderVideos>(pack::ListFolderVideos(folder));
        return [this, read, folder, videos] {
            if (read != videoReads_)
                return;  // the folder was chosen again, or another one, meanwhile
            readingVideos_ = false;
            episodeVideos_ = std::move(*videos);
            if (std::exchange(proposalMade_, false)) {
                const ExtractionChoice choice = options_->Choice();
                const bool userChose = !choice.forVideo.empty() || !choice.episodes.empty();
                const std::size_t count = episodeVideos_.videos.size();
                if (!userChose && episodeVideos_.error == pack::FolderError::None && count == 1) {
                    const auto video = episodeVideos_.videos.front().path;
                    options_->ProposeVideo(QString::fromStdU16String(video.u16string()));
                    return;
                }
                if (!userChose && episodeVideos_.error == pack::FolderError::None && count > 1) {
                    videosFresh_ = true;
                    options_->ProposeEpisodes(QString::fromStdU16String(folder.u16string()));
                    videosFresh_ = false;
                    return;
                }
            }
            ShowEpisodes();
        };
    });
}

void PackWindow::ShowEpisodes() {
    if (episodeTable_->isHidden() || readingVideos_)
        return;
    pairingHint_->setVisible(false);
    if (episodeVideos_.error != pack::FolderError::None) {
        const std::string_view message = pack::FolderErrorMessage(episodeVideos_.error);
        episodeTable_->ShowNote(
            QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())));
        return;
    }
    if (episodeVideos_.videos.empty()) {
        episodeTable_->ShowNote(QStringLiteral("文件夹中没有视频。"));
        return;
    }
    const EpisodePlan planned = PlanForEpisodes();
    episodeTable_->Show(episodeVideos_.videos, planned.rows);
    std::vector<std::string> videoNames;
    videoNames.reserve(episodeVideos_.videos.size());
    for (const pack::FolderVideo& video : episodeVideos_.videos)
        videoNames.push_back(video.name);
    const std::string hint = PairingHint(planned.rows, videoNames);
    pairingHint_->setText(QString::fromUtf8(hint.data(), static_cast<qsizetype>(hint.size())));
    pairingHint_->setVisible(!hint.empty());
    // When nothing pairs, the subtitles left out and their reasons are what the user needs: the
    // table opens at them, below the videos that all say "（没有字幕）".
    const bool nonePaired =
        std::none_of(planned.rows.begin(), planned.rows.end(),
                     [](const EpisodeRow& row) { return row.video != kNoVideo; });
    QTreeWidget* tree = episodeTable_->tree();
    if (nonePaired && !planned.rows.empty() && tree->topLevelItemCount() > 0)
        tree->scrollToItem(tree->topLevelItem(tree->topLevelItemCount() - 1),
                           QAbstractItemView::PositionAtTop);
}

}  // namespace varneth
