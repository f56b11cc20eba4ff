#pragma once
// The pairing of a season pack with a folder of episodes, as the user checks it before anything is
// written: each video a row with its subtitles and the name each will get, a video without one
// too, then the subtitles left unpaired with the reason. A subtitle's pairing can be moved to
// another video, or cleared, on its row; the window plans again and shows the new rows.
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "pack/episodes/folder_videos.h"
#include "ui/pack/pack_episode_plan.h"

class QComboBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace varneth {

class PackEpisodeTable : public QWidget {
    Q_OBJECT
  public:
    enum Column { NameColumn, PairingColumn, TargetColumn };

    explicit PackEpisodeTable(QWidget* parent = nullptr);

    void SetFolder(const QString& folder);
    void Show(const std::vector<pack::FolderVideo>& videos, const std::vector<EpisodeRow>& rows);
    // A note instead of rows: the folder is being read, or could not be.
    void ShowNote(const QString& note);

    [[nodiscard]] QTreeWidget* tree() const { return tree_; }
    // The pairing box on the row of a pack entry, every video in it, as when the user opens it;
    // null when the entry has no row.
    [[nodiscard]] QComboBox* PairingBox(const QString& entry) const;

  signals:
    void pairingChosen(const QString& key, int video);  // kNoVideo: cleared
    void closeRequested();

  private:
    void AddSubtitleRow(QTreeWidgetItem* parent, const EpisodeRow& row,
                        const std::shared_ptr<const std::vector<pack::FolderVideo>>& videos);

    QLabel* folder_;
    QTreeWidget* tree_;
};

}  // namespace varneth
