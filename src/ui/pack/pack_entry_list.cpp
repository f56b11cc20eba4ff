/*
 * Fills a tree widget with a pack's listing and tracks which extractable entries are checked. Show
 * builds an item for each entry with MakeItem and nests entries under their nested pack by depth.
 * It orders each level by GroupOf and LanguageRank, then records every checkable item with its
 * parsed id in checkable_. Each item's path, id, subtitle and readable flags live in data roles on
 * the name column, read back by PathOf, IdOf, IsSubtitle and IsReadable. The filling_ flag keeps
 * itemChanged quiet during Show, which emits checkedChanged once at its end.
 */
#include "ui/pack/pack_entry_list.h"

#include <algorithm>

#include <QHeaderView>

namespace varneth {

namespace {

using pack::EntryKind;
using pack::LanguageTag;
using pack::PackEntry;

// Qt::UserRole is the first role free for application data; all four roles are set on the name
// column only.
constexpr int kPathRole = Qt::UserRole;
constexpr int kSubtitleRole = Qt::UserRole + 1;
constexpr int kReadableRole = Qt::UserRole + 2;
constexpr int kIdRole = Qt::UserRole + 3;

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Lower comes first: subtitles by language, then packs inside the pack, other files, and last
// what cannot be extracted.
int GroupOf(const PackEntry& entry) {
    // Encrypted entries, and entries that are not files, sort last whatever else they are.
    if (entry.encrypted || entry.kind != EntryKind::File)
        return 3;
    if (entry.subtitle)
        return 0;
    return entry.nestedPack ? 1 : 2;
}

int LanguageRank(LanguageTag tag) {
    switch (tag) {
        case LanguageTag::Chs:
            return 0;
        case LanguageTag::ChsEng:
            return 1;
        case LanguageTag::ChtEng:
            return 2;
        case LanguageTag::Cht:
            return 3;
        case LanguageTag::Eng:
            return 4;
        case LanguageTag::Jpn:
            return 5;
        case LanguageTag::Unknown:
            break;
    }
    // Unknown ranks after every named language.
    return 6;
}

QString WhyNotExtracted(const PackEntry& entry) {
    // A nested pack that could not be fully read gets this note first, ahead of the other reasons,
    // which concern entries that are not files or are encrypted.
    if (!entry.error.ok() && entry.nestedPack)
        return QStringLiteral("无法读取其中的全部文件：") +
               FromUtf8(pack::UserMessage(entry.error.kind));
    if (entry.encrypted)
        return QStringLiteral("已加密，无法解压");
    switch (entry.kind) {
        case EntryKind::Link:
            return QStringLiteral("链接，不会解压");
        case EntryKind::Other:
            return QStringLiteral("不是普通文件，不会解压");
        default:
            return {};
    }
}

// The name below its parent: "inner.zip/a.srt" shows as "a.srt" under "inner.zip".
QString ShownName(const std::string& path, const std::string& parentPath) {
    std::string_view name = path;
    if (!parentPath.empty() && name.size() > parentPath.size() + 1 &&
        name.compare(0, parentPath.size(), parentPath) == 0 && name[parentPath.size()] == '/') {
        name.remove_prefix(parentPath.size() + 1);
    }
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QTreeWidgetItem* MakeItem(const PackEntry& entry, const std::string& parentPath,
                          LanguageTag language) {
    auto* item = new QTreeWidgetItem;
    // Qt makes every item checkable by default; only files we can write are.
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    item->setText(PackEntryList::NameColumn, ShownName(entry.path, parentPath));
    item->setToolTip(PackEntryList::NameColumn, QString::fromStdString(entry.path));
    // A size of zero leaves the cell blank.
    item->setText(PackEntryList::SizeColumn, entry.size > 0 ? SizeText(entry.size) : QString());
    item->setTextAlignment(PackEntryList::SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(PackEntryList::LanguageColumn,
                  entry.subtitle ? LanguageText(language) : QString());
    item->setData(PackEntryList::NameColumn, kPathRole, QString::fromStdString(entry.path));
    item->setData(PackEntryList::NameColumn, kIdRole, QString::fromStdString(ToString(entry.id)));
    item->setData(PackEntryList::NameColumn, kSubtitleRole, entry.subtitle);
    const QString why = WhyNotExtracted(entry);
    // A nested pack is not readable even with no reason, since its contents are listed below it.
    item->setData(PackEntryList::NameColumn, kReadableRole, why.isEmpty() && !entry.nestedPack);
    if (!why.isEmpty()) {
        // Shown, greyed, with a box that stays empty: the note says why.
        item->setText(PackEntryList::NoteColumn, why);
        item->setForeground(PackEntryList::NameColumn, QBrush(Qt::gray));
        // Setting a check state makes Qt draw the box, but without ItemIsUserCheckable the user
        // cannot tick it.
        item->setCheckState(PackEntryList::NameColumn, Qt::Unchecked);
    } else if (entry.nestedPack) {
        item->setText(PackEntryList::NoteColumn, QStringLiteral("字幕包，内容在下面"));
    } else {
        // A "pack" that would not open stays a file the user may take as it is.
        if (!entry.error.ok())
            item->setText(
                PackEntryList::NoteColumn,
                QStringLiteral("无法打开：") + FromUtf8(pack::UserMessage(entry.error.kind)));
        // Only this branch adds the flag back, so an item is checkable exactly when it is
        // readable. A pack that failed to open is checkable too, and only subtitles start checked.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(PackEntryList::NameColumn,
                            entry.subtitle ? Qt::Checked : Qt::Unchecked);
    }
    return item;
}

}  // namespace

QString LanguageText(LanguageTag tag) {
    switch (tag) {
        case LanguageTag::Chs:
            return QStringLiteral("简体");
        case LanguageTag::Cht:
            return QStringLiteral("繁体");
        case LanguageTag::ChsEng:
            return QStringLiteral("简英双语");
        case LanguageTag::ChtEng:
            return QStringLiteral("繁英双语");
        case LanguageTag::Eng:
            return QStringLiteral("英文");
        case LanguageTag::Jpn:
            return QStringLiteral("日文");
        case LanguageTag::Unknown:
            break;
    }
    return {};
}

QString SizeText(quint64 bytes) {
    // Example: 1023 gives "1023 字节" and 1536 gives "1.5 KB"; megabytes also keep one decimal.
    if (bytes < 1024)
        return QStringLiteral("%1 字节").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(static_cast<double>(bytes) / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

PackEntryList::PackEntryList(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("packEntries"));
    setHeaderLabels({QStringLiteral("名称"), QStringLiteral("大小"), QStringLiteral("语言"),
                     QStringLiteral("说明")});
    setRootIsDecorated(true);
    setUniformRowHeights(true);  // keeps a list of thousands of entries quick to lay out
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setStretchLastSection(true);
    header()->resizeSection(NameColumn, 300);
    header()->resizeSection(SizeColumn, 72);
    header()->resizeSection(LanguageColumn, 72);
    connect(this, &QTreeWidget::itemChanged, this, &PackEntryList::OnItemChanged);
}

void PackEntryList::Show(const pack::PackListing& listing,
                         const std::vector<LanguageTag>& languages) {
    // Without filling_, every check state set by MakeItem or changed by addChild would emit a
    // count. One count is emitted at the end instead.
    filling_ = true;
    setUpdatesEnabled(false);
    // checkable_ holds raw item pointers, so it is emptied before clear() deletes the items.
    checkable_.clear();
    clear();
    const std::vector<PackEntry>& entries = listing.entries;
    const auto languageOf = [&](std::size_t i) {
        return i < languages.size() ? languages[i] : LanguageTag::Unknown;
    };

    // Each entry's parent is the last pack opened one level up (entries of a nested pack follow
    // it); folders are structure only and get no row of their own.
    std::vector<int> parentOf(entries.size(), -1);
    std::vector<int> openPacks;  // by depth
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Negative depths are treated as top level.
        const int depth = std::max(0, entries[i].depth);
        // Example: depths 0 (outer.zip, nested), 1 (a.srt), 1 (in.zip, nested), 2 (b.srt), 1
        // (c.srt). a.srt and in.zip go under outer.zip and b.srt under in.zip. c.srt goes back
        // under outer.zip, because resizing to 1 drops in.zip.
        openPacks.resize(static_cast<std::size_t>(depth));
        if (depth > 0 && !openPacks.empty())
            parentOf[i] = openPacks.back();
        if (entries[i].nestedPack)
            openPacks.push_back(static_cast<int>(i));
    }
    const auto before = [&](std::size_t a, std::size_t b) {
        const int groupA = GroupOf(entries[a]), groupB = GroupOf(entries[b]);
        if (groupA != groupB)
            return groupA < groupB;
        // Ties keep listing order through stable_sort; only subtitles are ordered by language
        // within their group.
        return groupA == 0 && LanguageRank(languageOf(a)) < LanguageRank(languageOf(b));
    };

    std::vector<QTreeWidgetItem*> items(entries.size(), nullptr);
    std::vector<std::vector<std::size_t>> childrenOf(entries.size());
    std::vector<std::size_t> topLevelEntries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Folders get no item, so items[i] stays null for them. A folder is never a parent, since
        // only nested packs enter openPacks.
        if (entries[i].kind == EntryKind::Folder)
            continue;
        const int parent = parentOf[i];
        items[i] =
            MakeItem(entries[i], parent >= 0 ? entries[parent].path : std::string(), languageOf(i));
        (parent >= 0 ? childrenOf[static_cast<std::size_t>(parent)] : topLevelEntries).push_back(i);
    }
    // Each level is ordered on its own, so a nested pack's entries stay beneath it.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::vector<std::size_t>& children = childrenOf[i];
        std::stable_sort(children.begin(), children.end(), before);
        for (const std::size_t child : children)
            items[i]->addChild(items[child]);
    }
    std::stable_sort(topLevelEntries.begin(), topLevelEntries.end(), before);
    QList<QTreeWidgetItem*> topLevel;
    topLevel.reserve(static_cast<qsizetype>(topLevelEntries.size()));
    for (const std::size_t i : topLevelEntries)
        topLevel.push_back(items[i]);
    // The whole tree is built before it is added, so it goes in as one list of complete subtrees.
    addTopLevelItems(topLevel);
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        if ((*it)->flags() & Qt::ItemIsUserCheckable)
            checkable_.emplace_back(*it, IdOf(*it));
    }
    expandAll();
    // Whole names where a pack holds a few: measuring thousands of rows would hold the list back.
    if (entries.size() <= 200) {
        resizeColumnToContents(NameColumn);
        // The measured width gets 8 pixels of margin and is capped at 460.
        setColumnWidth(NameColumn, std::min(columnWidth(NameColumn) + 8, 460));
    }
    setUpdatesEnabled(true);
    filling_ = false;
    emit checkedChanged(CountChecked());
}

std::vector<std::string> PackEntryList::CheckedPaths() const {
    std::vector<std::string> paths;
    // Walks the whole tree and takes the path from item data; const_cast is needed because the
    // iterator takes a non-const tree.
    for (QTreeWidgetItemIterator it(const_cast<PackEntryList*>(this)); *it; ++it) {
        if (((*it)->flags() & Qt::ItemIsUserCheckable) &&
            (*it)->checkState(NameColumn) == Qt::Checked)
            paths.push_back(PathOf(*it));
    }
    return paths;
}

std::vector<pack::EntryId> PackEntryList::CheckedIds() const {
    std::vector<pack::EntryId> ids;
    for (const auto& [item, id] : checkable_) {
        if (item->checkState(NameColumn) == Qt::Checked)
            ids.push_back(id);
    }
    return ids;
}

pack::EntryId PackEntryList::IdOf(const QTreeWidgetItem* item) {
    if (!item)
        return {};
    const std::string text = item->data(NameColumn, kIdRole).toString().toStdString();
    // A null item, or an id that does not parse, gives a default EntryId.
    return pack::ParseEntryId(text).value_or(pack::EntryId{});
}

std::string PackEntryList::PathOf(const QTreeWidgetItem* item) {
    return item ? item->data(NameColumn, kPathRole).toString().toStdString() : std::string();
}

bool PackEntryList::IsSubtitle(const QTreeWidgetItem* item) {
    return item && item->data(NameColumn, kSubtitleRole).toBool();
}

bool PackEntryList::IsReadable(const QTreeWidgetItem* item) {
    return item && item->data(NameColumn, kReadableRole).toBool();
}

QTreeWidgetItem* PackEntryList::FirstChecked() const {
    for (QTreeWidgetItemIterator it(const_cast<PackEntryList*>(this)); *it; ++it) {
        // Only subtitles count, so a checked file of another kind is skipped; the first one in
        // tree order wins.
        if (IsSubtitle(*it) && (*it)->checkState(NameColumn) == Qt::Checked)
            return *it;
    }
    return nullptr;
}

QTreeWidgetItem* PackEntryList::ItemFor(const std::string& path) const {
    for (QTreeWidgetItemIterator it(const_cast<PackEntryList*>(this)); *it; ++it) {
        // Compares the full path in the pack, not the shown name.
        if (PathOf(*it) == path)
            return *it;
    }
    return nullptr;
}

void PackEntryList::OnItemChanged(QTreeWidgetItem* /*item*/, int column) {
    // Check boxes live in the name column, so changes to other columns are ignored.
    if (!filling_ && column == NameColumn)
        emit checkedChanged(CountChecked());
}

int PackEntryList::CountChecked() const {
    // Counts from checkable_, the list Show rebuilt, rather than walking the tree.
    return static_cast<int>(std::count_if(
        checkable_.begin(), checkable_.end(),
        [](const auto& item) { return item.first->checkState(NameColumn) == Qt::Checked; }));
}

}  // namespace varneth
