// The pack window's episode matching: the folder the pack was saved to proposes naming for its
// one video or pairing with its episodes; a folder chosen with "按剧集匹配…" is read on a worker
// and its pairing shown in the episode table, planned again whenever a choice changes.
#include <utility>

#include <QSplitter>

#include "pack/plan/extraction_plan.h"
#include "ui/pack/pack_entry_list.h"
#include "ui/pack/pack_episode_table.h"
#include "ui/pack/pack_jobs.h"
#include "ui/pack/pack_options_panel.h"
#include "ui/pack/pack_preview.h"
#include "ui/pack/pack_window.h"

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
    episodeTable_->setVisible(!folder.empty());
    if (folder.empty())
        return;
    // The pairing is what the user checks now: it takes half the height, list and preview the rest.
    if (auto* splitter = findChild<QSplitter*>(); splitter && wasHidden) {
        const int height = splitter->height();
        splitter->setSizes({height / 4, height / 2, height / 4});
    }
    episodeTable_->SetFolder(QString::fromStdU16String(folder.u16string()));
    if (folder == episodeFolder_ && !readingVideos_ &&
        episodeVideos_.error == pack::FolderError::None && !episodeVideos_.videos.empty()) {
        ShowEpisodes();
        return;
    }
    episodeFolder_ = folder;
    episodeChanges_.clear();
    ReadVideos(folder);
}

// Folder listing runs on a worker: a download folder may hold thousands of files.
void PackWindow::ReadVideos(const std::filesystem::path& folder) {
    readingVideos_ = true;
    episodeVideos_ = {};
    if (!episodeTable_->isHidden())
        episodeTable_->ShowNote(QStringLiteral("正在读取文件夹……"));
    jobs_->Start([this, folder]() -> PackJobs::Delivery {
        auto videos = std::make_shared<pack::FolderVideos>(pack::ListFolderVideos(folder));
        return [this, folder, videos] {
            if (folder != episodeFolder_)
                return;  // another folder was chosen meanwhile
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
                    options_->ProposeEpisodes(QString::fromStdU16String(folder.u16string()));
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
}

}  // namespace varneth
