// The pack window's episode matching: the folder the pack was saved to proposes naming for its
// one video or pairing with its episodes; a folder chosen with "按剧集匹配…" (the same one again
// too: its videos may have been renamed) is read on a worker and its pairing shown in the episode
// table, with a hint above it when subtitles stay unpaired. The pairing is made with the videos,
// on that worker; each choice while the table shows (an option, a check box, a step of the time
// shift, a pairing moved) is planned and named on a worker too, and the table takes only what
// changed, so the window thread never waits on thousands of names.
#include <algorithm>
#include <utility>

#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>

#include "pack/plan/extraction_plan.h"
#include "ui/pack/pack_entry_list.h"
#include "ui/pack/pack_episode_table.h"
#include "ui/pack/pack_jobs.h"
#include "ui/pack/pack_options_panel.h"
#include "ui/pack/pack_preview.h"
#include "ui/pack/pack_window.h"
#include "ui/pack/pairing_hint.h"

namespace varneth {

// What the table of a plan shows, made on the worker that planned it.
struct PackWindow::PlannedTable {
    int read = 0;  // the folder read it was planned for
    std::shared_ptr<const pack::PackListing> index;
    std::shared_ptr<const pack::EpisodePairing> pairing;
    EpisodeTableGroups groups;
    std::string hint;
    bool nonePaired = false;
};

// The checked entries, converted as chosen, for the episodes' folder.
pack::ExtractOptions PackWindow::EpisodeOptions() const {
    const ExtractionChoice choice = options_->Choice();
    pack::ExtractOptions options;
    options.targetFolder = episodeFolder_;
    options.ids = list_->CheckedIds();
    options.recode.encoding = choice.encoding;
    options.recode.script = choice.script;
    options.subtitle = choice.subtitle;
    options.sourceEncodings = preview_->overrides();
    return options;
}

// The checked entries planned for the episodes' folder, then paired with its videos: for an
// extraction, here and now, with the pairing kept when it is the current index's.
EpisodePlan PackWindow::PlanForEpisodes() const {
    const pack::ExtractOptions options = EpisodeOptions();
    std::shared_ptr<const pack::EpisodePairing> pairing = episodePairing_;
    if (!pairing || pairedIndex_ != index_)
        pairing = std::make_shared<const pack::EpisodePairing>(
            pack::PairWithVideos(*index_, *episodeVideos_));
    return pack::NameEpisodes(pack::MakePlan(pack_, *index_, options, *languages_), *index_,
                              *pairing, options.tags, episodeChanges_);
}

// The folder the pack was saved to usually holds the episode or the season it is for: one video
// is named for at once, several are matched by episode. The user may undo either.
void PackWindow::ProposeFromPackFolder() {
    if (index_->entries.empty())
        return;
    // A folder given before the list was there (dropped with the pack) is paired anew, now with
    // the pack's subtitles; a video given stays the choice.
    const ExtractionChoice choice = options_->Choice();
    if (!choice.episodes.empty()) {
        ReadVideos(episodeFolder_);
        return;
    }
    if (!choice.forVideo.empty())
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
    UpdateExtractButton();
}

// "解压" needs checked entries, and with the pairing table, a subtitle paired with a video.
void PackWindow::UpdateExtractButton() {
    const bool pairingShown = !episodeTable_->isHidden();
    extractButton_->setEnabled(!extracting_ && !list_->CheckedIds().empty() &&
                               !(pairingShown && nonePaired_));
}

// Folder listing runs on a worker: a download folder may hold thousands of files.
void PackWindow::ReadVideos(const std::filesystem::path& folder) {
    readingVideos_ = true;
    episodeError_ = pack::FolderError::None;
    episodeVideos_ = std::make_shared<const std::vector<pack::FolderVideo>>();
    episodePairing_.reset();
    pairedIndex_.reset();
    const int read = ++videoReads_;
    if (!episodeTable_->isHidden()) {
        pairingHint_->setVisible(false);
        episodeTable_->ShowNote(QStringLiteral("正在读取文件夹……"));
    }
    // The pairing is made here too, for the index of the moment: it reads every name.
    jobs_->Start([this, folder, read, index = index_]() -> PackJobs::Delivery {
        pack::FolderVideos listed = pack::ListFolderVideos(folder);
        auto pairing = std::make_shared<const pack::EpisodePairing>(
            pack::PairWithVideos(*index, listed.videos));
        auto videos =
            std::make_shared<const std::vector<pack::FolderVideo>>(std::move(listed.videos));
        return [this, read, folder, videos, pairing, index, error = listed.error] {
            if (read != videoReads_)
                return;  // the folder was chosen again, or another one, meanwhile
            readingVideos_ = false;
            episodeError_ = error;
            episodeVideos_ = videos;
            episodePairing_ = pairing;
            pairedIndex_ = index;
            if (std::exchange(proposalMade_, false)) {
                const ExtractionChoice choice = options_->Choice();
                const bool userChose = !choice.forVideo.empty() || !choice.episodes.empty();
                const std::size_t count = episodeVideos_->size();
                if (!userChose && episodeError_ == pack::FolderError::None && count == 1) {
                    const auto video = episodeVideos_->front().path;
                    options_->ProposeVideo(QString::fromStdU16String(video.u16string()));
                    return;
                }
                if (!userChose && episodeError_ == pack::FolderError::None && count > 1) {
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
    if (planningEpisodes_) {
        planEpisodesAgain_ = true;
        return;
    }
    if (episodeError_ != pack::FolderError::None || episodeVideos_->empty()) {
        pairingHint_->setVisible(false);
        const std::string_view message = pack::FolderErrorMessage(episodeError_);
        episodeTable_->ShowNote(
            episodeError_ != pack::FolderError::None
                ? QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()))
                : QStringLiteral("文件夹中没有视频。"));
        emit episodesShown();
        return;
    }
    StartEpisodePlan();
}

// Everything the worker reads is a copy or shared and read-only: the options of the moment, the
// index, the languages, the videos and the pairing when it is the index's.
void PackWindow::StartEpisodePlan() {
    planningEpisodes_ = true;
    planEpisodesAgain_ = false;
    std::shared_ptr<const pack::EpisodePairing> pairing =
        pairedIndex_ == index_ ? episodePairing_ : nullptr;
    jobs_->Start([this, pack = pack_, index = index_, languages = languages_,
                  videos = episodeVideos_, options = EpisodeOptions(), changes = episodeChanges_,
                  pairing = std::move(pairing), read = videoReads_]() -> PackJobs::Delivery {
        auto planned = std::make_shared<PlannedTable>();
        planned->read = read;
        planned->index = index;
        planned->pairing = pairing ? pairing
                                   : std::make_shared<const pack::EpisodePairing>(
                                         pack::PairWithVideos(*index, *videos));
        const EpisodePlan plan =
            pack::NameEpisodes(pack::MakePlan(pack, *index, options, *languages), *index,
                               *planned->pairing, options.tags, changes);
        planned->groups = EpisodeTableRows(plan.rows, videos->size());
        std::vector<std::string> videoNames;
        videoNames.reserve(videos->size());
        for (const pack::FolderVideo& video : *videos)
            videoNames.push_back(video.name);
        planned->hint = PairingHint(plan.rows, videoNames);
        planned->nonePaired = !plan.rows.empty() && std::none_of(plan.rows.begin(), plan.rows.end(),
                                                                 [](const EpisodeRow& row) {
                                                                     return row.video != kNoVideo;
                                                                 });
        // A folder of another show: its rows say so, not that this episode's video is missing.
        if (const std::string other = NoVideoReason(plan.rows, videoNames); !other.empty()) {
            const std::string_view noVideo = pack::UnpairedMessage(pack::UnpairedReason::NoVideo);
            for (EpisodeTableRow& row : planned->groups.back())
                if (row.target == noVideo)
                    row.target = other;
        }
        return [this, planned] { OnEpisodesPlanned(*planned); };
    });
}

void PackWindow::OnEpisodesPlanned(const PlannedTable& planned) {
    planningEpisodes_ = false;
    // A plan for videos or an index since replaced is dropped: their own plan follows.
    const bool current = planned.read == videoReads_ && planned.index == index_ &&
                         !readingVideos_ && !episodeTable_->isHidden();
    if (current) {
        episodePairing_ = planned.pairing;
        pairedIndex_ = planned.index;
        episodeTable_->Show(episodeVideos_, planned.groups);
        pairingHint_->setText(
            QString::fromUtf8(planned.hint.data(), static_cast<qsizetype>(planned.hint.size())));
        pairingHint_->setVisible(!planned.hint.empty());
        // Nothing to write beside the videos: "解压" waits for a pairing the user makes.
        nonePaired_ = planned.nonePaired;
        UpdateExtractButton();
        // When nothing pairs, the subtitles left out and their reasons are what the user needs:
        // the table opens at them, below the videos that all say "（没有字幕）".
        const QModelIndex unpaired = episodeTable_->model()->UnpairedGroup();
        if (planned.nonePaired && unpaired.isValid())
            episodeTable_->tree()->scrollTo(unpaired, QAbstractItemView::PositionAtTop);
    }
    // Choices made while this one was planned are planned together now.
    if (planEpisodesAgain_)
        ShowEpisodes();
    else if (current)
        emit episodesShown();
}

}  // namespace varneth
