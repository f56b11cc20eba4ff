#pragma once
// The pairing of a season pack with a folder of episodes, as the user checks it before anything is
// written: each video a row with its subtitles and the name each will get, a video without one
// too, then the subtitles left unpaired with the reason. A subtitle's pairing can be moved to
// another video, or cleared, in the box on its row; the window plans again and the rows follow.
// The rows are a model (episode_table_model.h) that a new plan updates in place, and the boxes
// are painted, not made: a box becomes a real one only while the user opens it, so a pack of
// thousands of subtitles costs no widget per row.
#include <memory>
#include <vector>

#include <QWidget>

#include "pack/episodes/folder_videos.h"
#include "ui/pack/episode_table_model.h"

class QComboBox;
class QLabel;
class QTreeView;

namespace varneth {

class PackEpisodeTable : public QWidget {
    Q_OBJECT
  public:
    enum Column {
        NameColumn = EpisodeTableModel::NameColumn,
        PairingColumn = EpisodeTableModel::PairingColumn,
        TargetColumn = EpisodeTableModel::TargetColumn
    };

    explicit PackEpisodeTable(QWidget* parent = nullptr);

    void SetFolder(const QString& folder);
    // The rows of a plan for `videos` (EpisodeTableRows). The same videos as shown keep the
    // table's place and open groups, and change only what differs.
    void Show(std::shared_ptr<const std::vector<pack::FolderVideo>> videos,
              EpisodeTableGroups groups);
    // A note instead of rows: the folder is being read, or could not be.
    void ShowNote(const QString& note);

    [[nodiscard]] QTreeView* tree() const { return tree_; }
    [[nodiscard]] EpisodeTableModel* model() const { return model_; }
    // The pairing box on the row of a pack entry opened, every video in it, as when the user opens
    // it; null when the entry has no row.
    [[nodiscard]] QComboBox* PairingBox(const QString& entry) const;

  signals:
    void pairingChosen(const QString& key, int video);  // kNoVideo: cleared
    void closeRequested();

  private:
    void OpenBox(const QModelIndex& index, bool popup) const;
    void FitPairingColumn();

    QLabel* folder_;
    EpisodeTableModel* model_;
    QTreeView* tree_;
};

}  // namespace varneth
