#include "ui/pack/pack_episode_table.h"

#include <algorithm>
#include <memory>

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace varneth {

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr int kEntryRole = Qt::UserRole + 1;

// A pairing box is as wide as its video's name, within these bounds in characters: release names
// run to some forty characters ("Eternal.Maze.S02E01.1080p.WEB-DL.mkv" is 36); a longer one is cut
// and named whole by the box's tooltip.
constexpr int kBoxMinCharacters = 20;
constexpr int kBoxMaxCharacters = 48;

// A row's choice of video. It holds "none" and its own video until it is opened: a folder of
// thousands of videos must not put thousands of items in every row.
class VideoBox : public QComboBox {
  public:
    VideoBox(std::shared_ptr<const std::vector<pack::FolderVideo>> videos, int video)
        : videos_(std::move(videos)) {
        addItem(QStringLiteral("（不配对）"), kNoVideo);
        if (video != kNoVideo) {
            addItem(FromUtf8((*videos_)[std::size_t(video)].name), video);
            setCurrentIndex(1);
        }
        setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        setMinimumContentsLength(std::clamp(static_cast<int>(currentText().size()),
                                            kBoxMinCharacters, kBoxMaxCharacters));
        ShowNameAsTip();
        connect(this, &QComboBox::currentIndexChanged, this, &VideoBox::ShowNameAsTip);
    }
    void Fill() {
        if (filled_)
            return;
        filled_ = true;
        const int current = currentData().toInt();
        while (count() > 1)
            removeItem(1);
        for (std::size_t v = 0; v < videos_->size(); ++v)
            addItem(FromUtf8((*videos_)[v].name), static_cast<int>(v));
        setCurrentIndex(findData(current));
    }
    void showPopup() override {
        Fill();
        QComboBox::showPopup();
    }

  private:
    void ShowNameAsTip() {
        setToolTip(currentData().toInt() == kNoVideo ? QString() : currentText());
    }

    std::shared_ptr<const std::vector<pack::FolderVideo>> videos_;  // one copy for all rows
    bool filled_ = false;
};

}  // namespace

PackEpisodeTable::PackEpisodeTable(QWidget* parent)
    : QWidget(parent), folder_(new QLabel(this)), tree_(new QTreeWidget(this)) {
    setObjectName(QStringLiteral("episodeTable"));
    folder_->setObjectName(QStringLiteral("episodeFolder"));
    folder_->setTextFormat(Qt::PlainText);
    // A deep folder's path is cut, never a reason to widen the window; its tooltip names it whole.
    folder_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    tree_->setObjectName(QStringLiteral("episodeTree"));
    tree_->setHeaderLabels(
        {QStringLiteral("视频和字幕"), QStringLiteral("配对"), QStringLiteral("保存为")});
    tree_->setRootIsDecorated(true);
    tree_->setUniformRowHeights(true);
    tree_->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    tree_->header()->setSectionResizeMode(PairingColumn, QHeaderView::ResizeToContents);
    tree_->header()->setSectionResizeMode(TargetColumn, QHeaderView::Stretch);
    auto* close = new QPushButton(QStringLiteral("不按剧集匹配"), this);
    close->setObjectName(QStringLiteral("forgetEpisodes"));
    close->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(folder_, 1);
    top->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(tree_, 1);
    connect(close, &QPushButton::clicked, this, &PackEpisodeTable::closeRequested);
}

void PackEpisodeTable::SetFolder(const QString& folder) {
    folder_->setText(QStringLiteral("按剧集匹配：%1").arg(folder));
    folder_->setToolTip(folder);
}

void PackEpisodeTable::ShowNote(const QString& note) {
    tree_->clear();
    auto* item = new QTreeWidgetItem(tree_);
    item->setText(NameColumn, note);
}

void PackEpisodeTable::Show(const std::vector<pack::FolderVideo>& videos,
                            const std::vector<EpisodeRow>& rows) {
    tree_->clear();
    const auto shared = std::make_shared<const std::vector<pack::FolderVideo>>(videos);
    // One pass: rows of one video are grouped, never a scan of all rows per video.
    std::vector<std::vector<const EpisodeRow*>> rowsOf(videos.size());
    for (const EpisodeRow& row : rows)
        if (row.video >= 0 && row.video < static_cast<int>(videos.size()))
            rowsOf[std::size_t(row.video)].push_back(&row);
    for (std::size_t v = 0; v < videos.size(); ++v) {
        auto* video = new QTreeWidgetItem(tree_);
        video->setText(NameColumn, FromUtf8(videos[v].name));
        for (const EpisodeRow* row : rowsOf[v])
            AddSubtitleRow(video, *row, shared);
        // A missing episode shows at once.
        if (rowsOf[v].empty())
            video->setText(TargetColumn, QStringLiteral("（没有字幕）"));
        video->setExpanded(true);
    }
    QTreeWidgetItem* unpaired = nullptr;
    for (const EpisodeRow& row : rows) {
        if (row.video != kNoVideo)
            continue;
        if (!unpaired) {
            unpaired = new QTreeWidgetItem(tree_);
            unpaired->setText(NameColumn, QStringLiteral("没有配对的字幕（不解压）"));
        }
        AddSubtitleRow(unpaired, row, shared);
    }
    if (unpaired)
        unpaired->setExpanded(true);
}

void PackEpisodeTable::AddSubtitleRow(
    QTreeWidgetItem* parent, const EpisodeRow& row,
    const std::shared_ptr<const std::vector<pack::FolderVideo>>& videos) {
    auto* item = new QTreeWidgetItem(parent);
    item->setText(NameColumn, FromUtf8(row.entry));
    item->setData(NameColumn, kEntryRole, FromUtf8(row.entry));
    if (row.video != kNoVideo) {
        item->setText(TargetColumn, FromUtf8(pack::DisplayName(row.target.filename())));
    } else if (row.reason && !row.changed) {
        item->setText(TargetColumn, FromUtf8(pack::UnpairedMessage(*row.reason)));
    } else {
        item->setText(TargetColumn, QStringLiteral("已取消配对"));
    }
    auto* box = new VideoBox(videos, row.video);
    const QString key = FromUtf8(row.key);
    // Queued: the table is rebuilt in answer, and the box must not go away inside its own signal.
    connect(box, &QComboBox::activated, this, [this, box, key](int index) {
        const int video = box->itemData(index).toInt();
        QMetaObject::invokeMethod(
            this, [this, key, video] { emit pairingChosen(key, video); }, Qt::QueuedConnection);
    });
    tree_->setItemWidget(item, PairingColumn, box);
}

QComboBox* PackEpisodeTable::PairingBox(const QString& entry) const {
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        if ((*it)->data(NameColumn, kEntryRole).toString() == entry) {
            auto* box = static_cast<VideoBox*>(tree_->itemWidget(*it, PairingColumn));
            box->Fill();
            return box;
        }
    }
    return nullptr;
}

}  // namespace varneth
