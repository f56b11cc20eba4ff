#include "ui/pack/pack_episode_table.h"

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

}  // namespace

PackEpisodeTable::PackEpisodeTable(QWidget* parent)
    : QWidget(parent), folder_(new QLabel(this)), tree_(new QTreeWidget(this)) {
    setObjectName(QStringLiteral("episodeTable"));
    folder_->setObjectName(QStringLiteral("episodeFolder"));
    folder_->setTextFormat(Qt::PlainText);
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
}

void PackEpisodeTable::ShowNote(const QString& note) {
    tree_->clear();
    auto* item = new QTreeWidgetItem(tree_);
    item->setText(NameColumn, note);
}

void PackEpisodeTable::Show(const std::vector<pack::FolderVideo>& videos,
                            const std::vector<EpisodeRow>& rows) {
    tree_->clear();
    for (std::size_t v = 0; v < videos.size(); ++v) {
        auto* video = new QTreeWidgetItem(tree_);
        video->setText(NameColumn, FromUtf8(videos[v].name));
        bool any = false;
        for (const EpisodeRow& row : rows) {
            if (row.video != static_cast<int>(v))
                continue;
            AddSubtitleRow(video, row, videos);
            any = true;
        }
        // A missing episode shows at once.
        if (!any)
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
        AddSubtitleRow(unpaired, row, videos);
    }
    if (unpaired)
        unpaired->setExpanded(true);
}

void PackEpisodeTable::AddSubtitleRow(QTreeWidgetItem* parent, const EpisodeRow& row,
                                      const std::vector<pack::FolderVideo>& videos) {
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
    auto* box = new QComboBox;
    box->addItem(QStringLiteral("（不配对）"), kNoVideo);
    for (std::size_t v = 0; v < videos.size(); ++v)
        box->addItem(FromUtf8(videos[v].name), static_cast<int>(v));
    box->setCurrentIndex(box->findData(row.video));
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(14);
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
        if ((*it)->data(NameColumn, kEntryRole).toString() == entry)
            return qobject_cast<QComboBox*>(tree_->itemWidget(*it, PairingColumn));
    }
    return nullptr;
}

}  // namespace varneth
