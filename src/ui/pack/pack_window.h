#pragma once
// The pack window: what a downloaded pack holds, and its extraction. It lists the entries on a
// worker as soon as it opens, previews the selected subtitle, and extracts the checked entries on
// a worker behind a progress bar and a cancel button, so the window keeps painting and answering
// throughout. Every error of the pack library reaches the user as its Chinese message, in a
// message box the window owns. The listing is kept as the pack's index: the preview reads entries
// by id, and an extraction is planned from the index on the GUI thread and carried out on a
// worker. Whatever reads the pack runs in a capped child of varneth-pack (pack_child_jobs.h): a
// pack too costly to read says "字幕包太复杂或已损坏，已停止读取" and the window stays usable. At
// the end a short summary names the files written; the pack is deleted, when asked, only after a
// complete extraction. The subtitles may instead be paired with the videos of a folder of episodes
// (pack_episode_window.cpp), and converted as the options say; the preview shows the conversion.
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include <QDialog>

#include "pack/base/pack_entry.h"
#include "pack/episodes/folder_videos.h"
#include "pack/naming/video_naming.h"
#include "pack/plan/extraction_plan.h"
#include "ui/pack/pack_episode_plan.h"
#include "ui/pack/pack_file_watch.h"
#include "ui/pack/pack_window_hooks.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTreeWidgetItem;

namespace varneth {

class PackEntryList;
class PackEpisodeTable;
class PackJobs;
class PackOptionsPanel;
class PackPreview;
namespace platform {
class ChildCancel;
}
namespace pack {
struct ExtractResult;
struct ExtractProgress;
}  // namespace pack

class FileDropTarget;

class PackWindow : public QDialog {
    Q_OBJECT
  public:
    explicit PackWindow(const QString& packPath, PackWindowHooks hooks = DefaultPackWindowHooks(),
                        QWidget* parent = nullptr);
    ~PackWindow() override;  // ends its children at once and joins its workers

    // True from opening until the list has arrived, and while an extraction runs.
    [[nodiscard]] bool listing() const { return listing_; }
    [[nodiscard]] bool extracting() const { return extracting_; }
    [[nodiscard]] PackEntryList* entryList() const { return list_; }
    [[nodiscard]] PackPreview* preview() const { return preview_; }
    [[nodiscard]] PackEpisodeTable* episodeTable() const { return episodeTable_; }
    // True while the videos of a folder are read for the episode table.
    [[nodiscard]] bool readingVideos() const { return readingVideos_; }
    [[nodiscard]] FileDropTarget* dropTarget() const { return dropTarget_; }

    // A video given to the window (dropped on it): the subtitles are named for it, beside it.
    void TakeVideo(const QString& video);
    // A folder of episodes given to the window: the subtitles are paired with its videos.
    void TakeEpisodeFolder(const QString& folder);

  signals:
    void listShown();
    void extractionEnded();
    // The episode table shows the pairing for the choices of the moment.
    void episodesShown();

  public slots:
    void reject() override;  // during an extraction: cancels it, and closes once it has ended

  private:
    void StartListing();
    void OnListed(pack::PackListing& listing, std::vector<pack::LanguageTag>& languages);
    [[nodiscard]] pack::ExtractionPlan PlanExtraction() const;
    [[nodiscard]] pack::ExtractOptions EpisodeOptions() const;
    [[nodiscard]] EpisodePlan PlanForEpisodes() const;
    void StartEpisodePlan();
    struct PlannedTable;
    void OnEpisodesPlanned(const PlannedTable& planned);
    void ProposeFromPackFolder();
    void OnEpisodesChanged();
    void ReadVideos(const std::filesystem::path& folder);
    void ShowEpisodes();
    void ShowEpisodePane(bool shown);
    void UpdateExtractButton();
    void OnConversionChanged();
    void OnSelectionChanged();
    void OnCheckedChanged(int checkedCount);
    void StartExtraction();
    void CancelExtraction();
    void OnProgress(const pack::ExtractProgress& progress);
    void OnSyncProgress(const std::string& text, int permille);
    struct Finished;
    void OnExtracted(const Finished& finished);
    void SetRunning(bool running);
    void ShowMessage(const QString& text);
    void OnFilesDropped(const QStringList& paths);

    PackWindowHooks hooks_;
    std::filesystem::path pack_;
    PackFileWatch packFile_;  // the pack as the window first saw it
    // The pack's index and one language guess per entry, from the listing worker; shared,
    // read-only, with the workers that plan the episode table.
    std::shared_ptr<const pack::PackListing> index_;
    std::shared_ptr<const std::vector<pack::LanguageTag>> languages_;
    bool listing_ = true;
    bool extracting_ = false;
    bool closeWhenDone_ = false;
    bool deletePack_ = false;
    bool keptForUnpaired_ = false;  // deleting was asked, but a subtitle was left unpaired
    // Episode matching: the folder whose videos are read, its videos, the user's own pairings,
    // and the pairing of the pack's subtitles with the videos, made on a worker for index_.
    std::filesystem::path episodeFolder_;
    pack::FolderError episodeError_ = pack::FolderError::None;
    std::shared_ptr<const std::vector<pack::FolderVideo>> episodeVideos_;
    pack::PairingChanges episodeChanges_;
    std::shared_ptr<const pack::EpisodePairing> episodePairing_;
    std::shared_ptr<const pack::PackListing> pairedIndex_;  // the index episodePairing_ is for
    std::vector<EpisodeRow> extractedRows_;  // of the running extraction, for its summary
    bool readingVideos_ = false;
    int videoReads_ = 0;  // the latest folder read: an earlier one's videos are dropped
    // The table is planned on a worker, one plan at a time: choices made meanwhile are planned
    // together once it is back.
    bool planningEpisodes_ = false;
    bool planEpisodesAgain_ = false;
    bool videosFresh_ = false;  // read for the proposal that is being made
    bool nonePaired_ = false;   // the table shows no subtitle paired with a video
    bool proposalMade_ = false;
    QString listingMessage_;  // what the user was told about the list, if anything
    std::shared_ptr<platform::ChildCancel> extractionCancel_;  // while an extraction runs
    std::atomic<bool> closing_{false};                         // read by the preview's reads

    PackEntryList* list_;
    QLabel* listInfo_;
    PackPreview* preview_;
    PackOptionsPanel* options_;
    PackEpisodeTable* episodeTable_;
    QWidget* episodePane_;  // the table and the hint above it
    QLabel* pairingHint_;   // why subtitles stay unpaired, when some do
    QSplitter* splitter_;   // the entries and preview above, the pairing table below
    QProgressBar* progress_;
    QPushButton* cancelButton_;
    QPushButton* extractButton_;
    QPushButton* closeButton_;
    QLabel* status_;
    FileDropTarget* dropTarget_;
    std::unique_ptr<PackJobs> jobs_;  // last: joined before everything above goes away
};

}  // namespace varneth
