/*
 * Builds the episode table's rows and serves them as a two-level Qt model. EpisodeTableRows sorts
 * plan rows into one group per video plus an unpaired group, computing each row's target text up
 * front. Show either resets the model, for new videos or after a note, or merges group by group
 * through UpdateGroup, which sends only the change signals needed. The top-level rows are the
 * groups in video order, then the unpaired group, which is shown only while it has rows. A child's
 * internal id encodes its group, and parent and RowAt decode it.
 */
#include "ui/pack/episode_table_model.h"

#include <QMetaObject>

namespace varneth {

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Zero marks a top-level row, which is why child ids are shifted by one: the children of group 0
// carry id 1.
constexpr quintptr kTopLevel = 0;  // a child's internal id is its group plus one

std::string TargetText(const pack::EpisodeRow& row) {
    // A paired row shows its target's file name. An unpaired row shows its reason unless changed
    // is set, and otherwise the unpaired-by-choice text.
    if (row.video != pack::kNoVideo)
        return pack::DisplayName(row.target.filename());
    if (row.reason && !row.changed)
        return std::string(pack::UnpairedMessage(*row.reason));
    return "已取消配对";
}

// Compares keys only, in order: equal keys mean the same subtitles in the same places, even if
// their video or target text differs.
bool SameSubtitles(const std::vector<EpisodeTableRow>& a, const std::vector<EpisodeTableRow>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key)
            return false;
    return true;
}

}  // namespace

EpisodeTableGroups EpisodeTableRows(const std::vector<pack::EpisodeRow>& rows,
                                    std::size_t videoCount) {
    EpisodeTableGroups groups(videoCount + 1);
    for (const pack::EpisodeRow& row : rows) {
        // A video index out of range, negative ones included, sends the row to the last group and
        // is stored as kNoVideo.
        const bool paired = row.video >= 0 && std::size_t(row.video) < videoCount;
        groups[paired ? std::size_t(row.video) : videoCount].push_back(
            {row.key, row.entry, paired ? row.video : pack::kNoVideo, TargetText(row)});
    }
    return groups;
}

EpisodeTableModel::EpisodeTableModel(QObject* parent) : QAbstractItemModel(parent) {}

void EpisodeTableModel::Show(std::shared_ptr<const std::vector<pack::FolderVideo>> videos,
                             EpisodeTableGroups groups) {
    // A null videos pointer, or a group count other than videos plus one, leaves the model exactly
    // as it was.
    if (!videos || groups.size() != videos->size() + 1)
        return;  // not made for these videos: nothing shown is better than rows out of place
    // The pointers are compared, not the lists they point to, so only a new list resets the model;
    // a note on show forces a reset too.
    if (videos != videos_ || !note_.isEmpty()) {
        beginResetModel();
        note_.clear();
        videos_ = std::move(videos);
        groups_ = std::move(groups);
        endResetModel();
        return;
    }
    // With the same videos, the video rows stay and only their children change.
    const std::size_t unpaired = VideoCount();
    for (std::size_t group = 0; group < unpaired; ++group)
        UpdateGroup(group, std::move(groups[group]));
    // The unpaired group's top-level row exists only while it has rows, so it appearing or going
    // is a row insert or removal at index VideoCount.
    const bool wasShown = UnpairedShown();
    const bool nowShown = !groups[unpaired].empty();
    const int row = static_cast<int>(unpaired);
    if (wasShown && nowShown) {
        UpdateGroup(unpaired, std::move(groups[unpaired]));
    } else if (nowShown) {
        // Example: with three videos the unpaired heading is inserted as top-level row 3.
        beginInsertRows({}, row, row);
        groups_[unpaired] = std::move(groups[unpaired]);
        endInsertRows();
    } else if (wasShown) {
        beginRemoveRows({}, row, row);
        groups_[unpaired].clear();
        endRemoveRows();
    }
}

// A group that keeps its subtitles in their order tells only the rows that changed; any other
// change replaces its rows.
void EpisodeTableModel::UpdateGroup(std::size_t group, std::vector<EpisodeTableRow> rows) {
    // shown refers into groups_, so the moves below change the model's own rows.
    std::vector<EpisodeTableRow>& shown = groups_[group];
    const QModelIndex parent = createIndex(static_cast<int>(group), 0, kTopLevel);
    const bool wasEmpty = shown.empty();
    // Example: keys a, b, c both before and after, with only b's target changed: first and last
    // are both 1, and one dataChanged covers row 1 across every column.
    if (SameSubtitles(shown, rows)) {
        int first = -1;
        int last = -1;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (shown[i] == rows[i])
                continue;
            shown[i] = std::move(rows[i]);
            last = static_cast<int>(i);
            first = first < 0 ? last : first;
        }
        if (first >= 0)
            emit dataChanged(index(first, 0, parent), index(last, ColumnCount - 1, parent));
        return;
    }
    // Each begin/end pair is sent only when there are rows, since Qt's begin calls take a first
    // and last row and an empty group would give last -1.
    if (!shown.empty()) {
        beginRemoveRows(parent, 0, static_cast<int>(shown.size()) - 1);
        shown.clear();
        endRemoveRows();
    }
    if (!rows.empty()) {
        beginInsertRows(parent, 0, static_cast<int>(rows.size()) - 1);
        shown = std::move(rows);
        endInsertRows();
    }
    // A video's own row says when it has no subtitle.
    if (group < VideoCount() && wasEmpty != shown.empty()) {
        const QModelIndex target = createIndex(static_cast<int>(group), TargetColumn, kTopLevel);
        emit dataChanged(target, target);
    }
}

void EpisodeTableModel::ShowNote(const QString& note) {
    beginResetModel();
    // Dropping videos_ also makes the next Show reset, since its pointer then differs.
    videos_.reset();
    groups_.clear();
    note_ = note;
    endResetModel();
}

bool EpisodeTableModel::UnpairedShown() const {
    // The size check makes it false after ShowNote empties groups_, so back() is never called on
    // an empty vector.
    return groups_.size() == VideoCount() + 1 && !groups_.back().empty();
}

std::size_t EpisodeTableModel::GroupOfRow(int row) const {
    // Used by index, rowCount and data to map a top-level row to its group in groups_.
    return static_cast<std::size_t>(row);  // the videos in order, then the unpaired
}

QModelIndex EpisodeTableModel::UnpairedGroup() const {
    return UnpairedShown() ? createIndex(static_cast<int>(VideoCount()), 0, kTopLevel)
                           : QModelIndex();
}

QModelIndex EpisodeTableModel::IndexOfEntry(const QString& entry, int column) const {
    // A linear pass over every group that returns the first row whose entry matches.
    const std::string wanted = entry.toStdString();
    for (std::size_t group = 0; group < groups_.size(); ++group) {
        const std::vector<EpisodeTableRow>& rows = groups_[group];
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].entry == wanted)
                return createIndex(static_cast<int>(i), column, quintptr(group + 1));
    }
    return {};
}

QModelIndex EpisodeTableModel::index(int row, int column, const QModelIndex& parent) const {
    // hasIndex checks the row and column against rowCount and columnCount for this parent, so rows
    // below a subtitle or past the end come back invalid.
    if (!hasIndex(row, column, parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, kTopLevel);
    return createIndex(row, column, quintptr(GroupOfRow(parent.row()) + 1));
}

QModelIndex EpisodeTableModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kTopLevel)
        return {};
    // The parent is column 0 of the top-level row, matching the parent index UpdateGroup builds.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, kTopLevel);
}

int EpisodeTableModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        // With a note shown the model is a single top-level row with no children.
        if (!note_.isEmpty())
            return 1;
        return static_cast<int>(VideoCount()) + (UnpairedShown() ? 1 : 0);
    }
    // Only column 0 of a top-level row has children; subtitles and the other columns have none.
    if (parent.internalId() != kTopLevel || parent.column() != 0 || !note_.isEmpty())
        return 0;
    const std::size_t group = GroupOfRow(parent.row());
    return group < groups_.size() ? static_cast<int>(groups_[group].size()) : 0;
}

int EpisodeTableModel::columnCount(const QModelIndex&) const {
    return ColumnCount;
}

// Returns null for heading rows and for an index whose row is past the end of its group.
const EpisodeTableRow* EpisodeTableModel::RowAt(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == kTopLevel)
        return nullptr;
    const std::size_t group = index.internalId() - 1;
    if (group >= groups_.size() || std::size_t(index.row()) >= groups_[group].size())
        return nullptr;
    return &groups_[group][std::size_t(index.row())];
}

QVariant EpisodeTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (const EpisodeTableRow* row = RowAt(index)) {
        const bool paired = row->video != pack::kNoVideo;
        switch (role) {
            case Qt::DisplayRole:
                if (index.column() == NameColumn)
                    return FromUtf8(row->entry);
                if (index.column() == TargetColumn)
                    return FromUtf8(row->target);
                // The video's name is read from videos_ by the stored index, which
                // EpisodeTableRows kept in range or set to kNoVideo.
                return paired ? FromUtf8((*videos_)[std::size_t(row->video)].name)
                              : QStringLiteral("（不配对）");
            case Qt::ToolTipRole:  // a long video name is cut in its box
                return index.column() == PairingColumn && paired
                           ? FromUtf8((*videos_)[std::size_t(row->video)].name)
                           : QVariant();
            case Qt::EditRole:
            // The pairing editor reads the current video through either role, getting kNoVideo for
            // an unpaired row.
            case kVideoRole:
                return row->video;
            case kKeyRole:
                return FromUtf8(row->key);
            case kEntryRole:
                return FromUtf8(row->entry);
            default:
                return {};
        }
    }
    // Heading rows and the note row have display text only.
    if (role != Qt::DisplayRole)
        return {};
    if (!note_.isEmpty())
        return index.column() == NameColumn ? note_ : QVariant();
    const std::size_t group = GroupOfRow(index.row());
    // Rows below VideoCount are video headings; the one row past them is the unpaired heading.
    if (group < VideoCount()) {
        if (index.column() == NameColumn)
            return FromUtf8((*videos_)[group].name);
        // A missing episode shows at once.
        if (index.column() == TargetColumn && groups_[group].empty())
            return QStringLiteral("（没有字幕）");
        return {};
    }
    return index.column() == NameColumn ? QStringLiteral("没有配对的字幕（不解压）") : QVariant();
}

QVariant EpisodeTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
        case NameColumn:
            return QStringLiteral("视频和字幕");
        case PairingColumn:
            return QStringLiteral("配对");
        case TargetColumn:
            return QStringLiteral("保存为");
        default:
            return {};
    }
}

Qt::ItemFlags EpisodeTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Heading rows are selectable but never editable.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (RowAt(index) == nullptr)
        return flags;
    // A subtitle is a leaf: the view lays thousands of them out without asking for children.
    flags |= Qt::ItemNeverHasChildren;
    if (index.column() == PairingColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool EpisodeTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const EpisodeTableRow* row = RowAt(index);
    if (row == nullptr || index.column() != PairingColumn || role != Qt::EditRole)
        return false;
    // Accepts kNoVideo up to the last video index. Anything else is refused and nothing is
    // emitted.
    const int video = value.toInt();
    if (video < pack::kNoVideo || video >= static_cast<int>(VideoCount()))
        return false;
    // Queued: the window plans again in answer, and the editor that asked must not see its rows
    // change under it while it commits.
    QMetaObject::invokeMethod(
        this, [this, key = FromUtf8(row->key), video] { emit pairingChosen(key, video); },
        Qt::QueuedConnection);
    return true;
}

}  // namespace varneth
