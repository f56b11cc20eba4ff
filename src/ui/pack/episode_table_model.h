#pragma once
// The rows of the episode table as a model: each video a row with its subtitles beneath it, then
// the subtitles left unpaired. A season pack holds thousands of subtitles and the user changes
// options while the table shows, so a new plan is laid over the rows shown: only the groups whose
// subtitles changed tell the view, a group that keeps its subtitles only the cells whose text
// changed. Only other videos (another folder read) rebuild it. The texts arrive as UTF-8, made on
// the worker that named them (EpisodeTableRows); a cell becomes a QString only when it is shown.
#include <memory>
#include <string>
#include <vector>

#include <QAbstractItemModel>

#include "pack/episodes/folder_videos.h"
#include "pack/plan/episode_plan.h"

namespace varneth {

// One subtitle as a row shows it.
struct EpisodeTableRow {
    std::string key;    // the entry's id, as the plan keys it
    std::string entry;  // its path in the pack
    int video = pack::kNoVideo;
    std::string target;  // the name it gets, or why it gets none
    bool operator==(const EpisodeTableRow&) const = default;
};

// The rows of a plan by group: one group per video, in the videos' order, then the unpaired.
using EpisodeTableGroups = std::vector<std::vector<EpisodeTableRow>>;
EpisodeTableGroups EpisodeTableRows(const std::vector<pack::EpisodeRow>& rows,
                                    std::size_t videoCount);

class EpisodeTableModel : public QAbstractItemModel {
    Q_OBJECT
  public:
    enum Column { NameColumn, PairingColumn, TargetColumn, ColumnCount };
    static constexpr int kKeyRole = Qt::UserRole + 1;    // a subtitle's key
    static constexpr int kEntryRole = Qt::UserRole + 2;  // a subtitle's path in the pack
    static constexpr int kVideoRole = Qt::UserRole + 3;  // a subtitle's video, or kNoVideo

    explicit EpisodeTableModel(QObject* parent = nullptr);

    // `groups` as EpisodeTableRows gives them for `videos`. Other videos than those shown reset
    // the model; the same videos change only what differs.
    void Show(std::shared_ptr<const std::vector<pack::FolderVideo>> videos,
              EpisodeTableGroups groups);
    // A note in place of the rows: the folder is being read, or could not be.
    void ShowNote(const QString& note);

    [[nodiscard]] const std::shared_ptr<const std::vector<pack::FolderVideo>>& videos() const {
        return videos_;
    }
    // The row of the group of unpaired subtitles; invalid when every subtitle is paired.
    [[nodiscard]] QModelIndex UnpairedGroup() const;
    // The subtitle of this path in the pack, in `column`; invalid when it has no row.
    [[nodiscard]] QModelIndex IndexOfEntry(const QString& entry, int column) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // On a subtitle's pairing: asks for another video (kNoVideo: none) through pairingChosen;
    // the rows change when the plan made for it comes back.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  signals:
    void pairingChosen(const QString& key, int video);

  private:
    [[nodiscard]] std::size_t VideoCount() const { return videos_ ? videos_->size() : 0; }
    [[nodiscard]] bool UnpairedShown() const;
    // The group a top-level row stands for.
    [[nodiscard]] std::size_t GroupOfRow(int row) const;
    [[nodiscard]] const EpisodeTableRow* RowAt(const QModelIndex& index) const;
    void UpdateGroup(std::size_t group, std::vector<EpisodeTableRow> rows);

    std::shared_ptr<const std::vector<pack::FolderVideo>> videos_;
    EpisodeTableGroups groups_;  // one more than the videos: the unpaired last
    QString note_;               // shown alone while there are no videos
};

}  // namespace varneth
