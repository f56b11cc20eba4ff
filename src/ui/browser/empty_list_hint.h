#pragma once
// Says why the subtitle list is empty. A load that got nothing from the site and a page that
// really holds no subtitles would otherwise look the same, and a user whose network is down would
// only ever see an empty list. The hint is one grey line drawn in the list's own viewport while
// the list has no rows: never a row (the rows stay the page's matches) and never a message box.
#include <QObject>
#include <QString>

class QTreeWidget;
class QWidget;

namespace varneth {

enum class EmptyListReason {
    None,             // nothing to say: rows are shown, or a load is still on its way
    SiteUnreachable,  // the listing request failed
    NoSubtitles,      // the page arrived and held no match
};

class EmptyListHint : public QObject {
    Q_OBJECT
  public:
    // Becomes a child of `list` and draws in its viewport.
    explicit EmptyListHint(QTreeWidget* list);

    void Show(EmptyListReason reason);
    // The line drawn now: empty while the list has rows or there is nothing to say.
    [[nodiscard]] QString text() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QTreeWidget* list_;
    QWidget* viewport_;  // the list's, where the line is drawn
    EmptyListReason reason_ = EmptyListReason::None;
};

}  // namespace varneth
