#include "ui/pack/pack_episode_table.h"

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace varneth {

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A pairing box is as wide as its video's name, within these bounds in characters: release names
// run to some forty characters ("Eternal.Maze.S02E01.1080p.WEB-DL.mkv" is 36); a longer one is cut
// and named whole by the box's tooltip.
constexpr int kBoxMinCharacters = 20;
constexpr int kBoxMaxCharacters = 48;

// A row's choice of video, while the user opens it. It holds "none" and its own video until its
// list is opened: a folder of thousands of videos fills it only then.
class VideoBox : public QComboBox {
  public:
    VideoBox(QWidget* parent, std::shared_ptr<const std::vector<pack::FolderVideo>> videos,
             int video)
        : QComboBox(parent), videos_(std::move(videos)) {
        addItem(QStringLiteral("（不配对）"), pack::kNoVideo);
        if (video != pack::kNoVideo && videos_ && std::size_t(video) < videos_->size()) {
            addItem(FromUtf8((*videos_)[std::size_t(video)].name), video);
            setCurrentIndex(1);
        }
        setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        setMinimumContentsLength(kBoxMinCharacters);
        ShowNameAsTip();
        connect(this, &QComboBox::currentIndexChanged, this, &VideoBox::ShowNameAsTip);
    }
    void Fill() {
        if (filled_ || !videos_)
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
        setToolTip(currentData().toInt() == pack::kNoVideo ? QString() : currentText());
    }

    std::shared_ptr<const std::vector<pack::FolderVideo>> videos_;  // one copy for all rows
    bool filled_ = false;
};

// Paints each subtitle's pairing as a closed box, and makes the real box only for the row the
// user opens: thousands of rows, one widget at most.
class PairingDelegate : public QStyledItemDelegate {
  public:
    explicit PairingDelegate(EpisodeTableModel* model, QObject* parent)
        : QStyledItemDelegate(parent), model_(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!IsBox(index)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The row's own background (selection), then the box over it.
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        item.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        QStyleOptionComboBox box = BoxOption(option, index);
        style->drawComplexControl(QStyle::CC_ComboBox, &box, painter, widget);
        box.currentText = option.fontMetrics.elidedText(
            box.currentText, Qt::ElideRight,
            style->subControlRect(QStyle::CC_ComboBox, &box, QStyle::SC_ComboBoxEditField, widget)
                .width());
        style->drawControl(QStyle::CE_ComboBoxLabel, &box, painter, widget);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!IsBox(index)) {
            // Every row as high as a box: the view takes one row's height for all of them.
            QSize size = QStyledItemDelegate::sizeHint(option, index);
            size.setHeight(std::max(size.height(),
                                    BoxSize(option.widget, BoxOption(option.widget), 0).height()));
            return size;
        }
        const QStyleOptionComboBox box = BoxOption(option, index);
        return BoxSize(option.widget, box, static_cast<int>(box.currentText.size()));
    }

    // A box that shows `characters` of a name, within the bounds above.
    static QSize BoxSize(const QWidget* widget, const QStyleOptionComboBox& box, int characters) {
        characters = std::clamp(characters, kBoxMinCharacters, kBoxMaxCharacters);
        const QSize text(box.fontMetrics.horizontalAdvance(QLatin1Char('x')) * characters,
                         box.fontMetrics.height());
        QStyle* style = widget ? widget->style() : QApplication::style();
        return style->sizeFromContents(QStyle::CT_ComboBox, &box, text, widget);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* box = new VideoBox(parent, model_->videos(), index.data(Qt::EditRole).toInt());
        // A choice ends the editing at once: the window plans again and the row follows.
        connect(box, &QComboBox::activated, this, [this, box] {
            auto* self = const_cast<PairingDelegate*>(this);
            emit self->commitData(box);
            emit self->closeEditor(box);
        });
        return box;
    }
    void setEditorData(QWidget*, const QModelIndex&) const override {}  // made with its video
    // Only a choice that differs: a box opened and left (focus gone) must not turn a subtitle's
    // reason into a pairing the user "chose".
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        const QVariant video = static_cast<QComboBox*>(editor)->currentData();
        if (video.toInt() != index.data(Qt::EditRole).toInt())
            model->setData(index, video, Qt::EditRole);
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        editor->setGeometry(option.rect);
    }

    static QStyleOptionComboBox BoxOption(const QWidget* widget) {
        QStyleOptionComboBox box;
        box.initFrom(widget);
        box.frame = true;
        box.editable = false;
        return box;
    }

  private:
    static bool IsBox(const QModelIndex& index) {
        return index.column() == EpisodeTableModel::PairingColumn &&
               (index.flags() & Qt::ItemIsEditable);
    }
    static QStyleOptionComboBox BoxOption(const QStyleOptionViewItem& option,
                                          const QModelIndex& index) {
        QStyleOptionComboBox box = BoxOption(option.widget);
        box.rect = option.rect;
        box.state = option.state & (QStyle::State_Enabled | QStyle::State_Active);
        box.currentText = index.data(Qt::DisplayRole).toString();
        return box;
    }

    EpisodeTableModel* model_;
};

}  // namespace

PackEpisodeTable::PackEpisodeTable(QWidget* parent)
    : QWidget(parent),
      folder_(new QLabel(this)),
      model_(new EpisodeTableModel(this)),
      tree_(new QTreeView(this)) {
    setObjectName(QStringLiteral("episodeTable"));
    folder_->setObjectName(QStringLiteral("episodeFolder"));
    folder_->setTextFormat(Qt::PlainText);
    // A deep folder's path is cut, never a reason to widen the window; its tooltip names it whole.
    folder_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    tree_->setObjectName(QStringLiteral("episodeTree"));
    tree_->setModel(model_);
    tree_->setItemDelegate(new PairingDelegate(model_, tree_));
    tree_->setRootIsDecorated(true);
    tree_->setUniformRowHeights(true);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A click on a box opens it (below); the keyboard opens it with F2 or by typing.
    tree_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                           QAbstractItemView::SelectedClicked);
    tree_->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    // As wide as the longest video name, measured once per folder: fitting the column to its
    // contents would measure thousands of rows again on every change of a plan.
    tree_->header()->setSectionResizeMode(PairingColumn, QHeaderView::Interactive);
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
    connect(model_, &EpisodeTableModel::pairingChosen, this, &PackEpisodeTable::pairingChosen);
    connect(tree_, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == PairingColumn && (index.flags() & Qt::ItemIsEditable))
            OpenBox(index, true);
    });
    // Every group open: a new plan that brings a group in opens it too.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        tree_->expandAll();
        FitPairingColumn();
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (parent.isValid()) {
                    tree_->expand(parent);
                    return;
                }
                for (int row = first; row <= last; ++row)
                    tree_->expand(model_->index(row, 0));
            });
}

void PackEpisodeTable::SetFolder(const QString& folder) {
    folder_->setText(QStringLiteral("按剧集匹配：%1").arg(folder));
    folder_->setToolTip(folder);
}

void PackEpisodeTable::ShowNote(const QString& note) {
    model_->ShowNote(note);
}

void PackEpisodeTable::Show(std::shared_ptr<const std::vector<pack::FolderVideo>> videos,
                            EpisodeTableGroups groups) {
    model_->Show(std::move(videos), std::move(groups));
}

void PackEpisodeTable::FitPairingColumn() {
    int characters = 0;
    if (const auto& videos = model_->videos()) {
        for (const pack::FolderVideo& video : *videos)
            characters = std::max(characters, static_cast<int>(FromUtf8(video.name).size()));
    }
    const QStyleOptionComboBox box = PairingDelegate::BoxOption(tree_);
    tree_->header()->resizeSection(PairingColumn,
                                   PairingDelegate::BoxSize(tree_, box, characters).width());
}

void PackEpisodeTable::OpenBox(const QModelIndex& index, bool popup) const {
    tree_->setCurrentIndex(index);
    tree_->edit(index);
    auto* box = static_cast<VideoBox*>(tree_->indexWidget(index));
    if (box != nullptr && popup)
        box->showPopup();
}

QComboBox* PackEpisodeTable::PairingBox(const QString& entry) const {
    const QModelIndex index = model_->IndexOfEntry(entry, PairingColumn);
    if (!index.isValid())
        return nullptr;
    tree_->scrollTo(index);
    OpenBox(index, false);
    auto* box = static_cast<VideoBox*>(tree_->indexWidget(index));
    if (box != nullptr)
        box->Fill();
    return box;
}

}  // namespace varneth
