#pragma once
// The pack window's list of entries: the decoded name, the size, the language guess and, for an
// entry that cannot be extracted, why. Subtitles are checked, the simplified or bilingual one
// first; a pack inside the pack shows its own entries beneath it. Only files that can be written
// carry a check box the user can change. Rows are known by the entry's id: two entries of one
// name are two rows, each previewed and extracted on its own. A pack inside the pack that could
// not be read says why on its row.
#include <string>
#include <utility>
#include <vector>

#include <QTreeWidget>

#include "pack/base/pack_entry.h"
#include "pack/naming/video_naming.h"

namespace varneth {

class PackEntryList : public QTreeWidget {
    Q_OBJECT
  public:
    enum Column { NameColumn, SizeColumn, LanguageColumn, NoteColumn };

    explicit PackEntryList(QWidget* parent = nullptr);

    // `languages` holds one guess per entry of `listing` (Unknown for what is not a subtitle).
    void Show(const pack::PackListing& listing, const std::vector<pack::LanguageTag>& languages);

    // The listed paths and the ids of the checked entries, in the list's order.
    [[nodiscard]] std::vector<std::string> CheckedPaths() const;
    [[nodiscard]] std::vector<pack::EntryId> CheckedIds() const;
    // The listed path and the id of an item; empty for none.
    [[nodiscard]] static std::string PathOf(const QTreeWidgetItem* item);
    [[nodiscard]] static pack::EntryId IdOf(const QTreeWidgetItem* item);
    [[nodiscard]] static bool IsSubtitle(const QTreeWidgetItem* item);
    [[nodiscard]] static bool IsReadable(const QTreeWidgetItem* item);  // a file, not encrypted
    // The first checked subtitle, which the window previews at first.
    [[nodiscard]] QTreeWidgetItem* FirstChecked() const;
    [[nodiscard]] QTreeWidgetItem* ItemFor(const std::string& path) const;

  signals:
    void checkedChanged(int checkedCount);

  private:
    void OnItemChanged(QTreeWidgetItem* item, int column);
    int CountChecked() const;

    bool filling_ = false;
    // The items a user can check, in the list's order, with their ids read once: a check box
    // clicked in a pack of thousands asks for them again, and must not read every item's text.
    std::vector<std::pair<QTreeWidgetItem*, pack::EntryId>> checkable_;
};

// "简体", "繁体", "简英双语", "繁英双语", "英文"; empty for Unknown.
QString LanguageText(pack::LanguageTag tag);
// "812 字节", "35.2 KB", "4.8 MB".
QString SizeText(quint64 bytes);

}  // namespace varneth
