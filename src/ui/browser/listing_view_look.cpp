#include "ui/browser/listing_view_look.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeWidget>

namespace varneth {

namespace {

// Paints each cell on the text background, then its right and bottom grid line.
class GridDelegate : public QStyledItemDelegate {
  public:
    GridDelegate(const ListLook& look, QObject* parent)
        : QStyledItemDelegate(parent), look_(look) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem cell(option);
        cell.state &= ~QStyle::State_MouseOver;  // no hot tracking
        if (cell.state & QStyle::State_Selected) {
            // The selection is painted here, not by the style: the Windows style paints its own
            // light selection and leaves the rows' cyan text on it, where it can hardly be read.
            const QPalette::ColorGroup group =
                cell.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
            painter->fillRect(cell.rect, cell.palette.color(group, QPalette::Highlight));
            cell.palette.setColor(QPalette::Text,
                                  cell.palette.color(group, QPalette::HighlightedText));
            cell.state &= ~QStyle::State_Selected;
        } else {
            painter->fillRect(cell.rect, look_.textBackground);
        }
        QStyledItemDelegate::paint(painter, cell, index);
        painter->save();
        painter->setPen(look_.gridLines);
        const QRect& r = cell.rect;
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }

    // A title the column cuts shows whole as its tooltip; one that fits shows none. The text is
    // the site's: shown as text, never as markup.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        const QRect room = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &cell, view);
        if (cell.text.isEmpty() || cell.fontMetrics.horizontalAdvance(cell.text) <= room.width()) {
            QToolTip::hideText();
            return true;
        }
        QToolTip::showText(event->globalPos(), Qt::convertFromPlainText(cell.text),
                           view->viewport(), option.rect);
        return true;
    }

  private:
    ListLook look_;
};

// The list activates a row on a double-click only, whatever the desktop's style would say.
class DoubleClickActivation : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ItemView_ActivateItemOnSingleClick)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

void ApplyListLook(QTreeWidget* list, const ListLook& look) {
    QPalette palette = list->palette();
    palette.setColor(QPalette::Text, look.text);
    palette.setColor(QPalette::Base, look.emptyBackground);
    palette.setColor(QPalette::AlternateBase, look.textBackground);
    // The same selection whether the list has the focus or not; the delegate paints it.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, look.selectedBackground);
        palette.setColor(group, QPalette::HighlightedText, look.selectedText);
    }
    list->setPalette(palette);
    list->setAlternatingRowColors(false);
    list->setItemDelegate(new GridDelegate(look, list));

    // The proxy wraps a style of its own: the application's style stays with the application.
    auto* style = new DoubleClickActivation(QStyleFactory::create(list->style()->name()));
    style->setParent(list);
    list->setStyle(style);
    list->setMouseTracking(false);
    list->viewport()->setAttribute(Qt::WA_Hover, false);
}

}  // namespace varneth
