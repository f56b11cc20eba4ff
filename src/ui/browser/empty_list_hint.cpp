#include "ui/browser/empty_list_hint.h"

#include <QEvent>
#include <QPainter>
#include <QTreeWidget>

namespace varneth {

namespace {

// Dark enough to read on the list's silver empty area, light enough to read as a remark.
const QColor kHintGrey(88, 88, 88);
constexpr int kSideMargin = 8;

}  // namespace

EmptyListHint::EmptyListHint(QTreeWidget* list)
    : QObject(list), list_(list), viewport_(list->viewport()) {
    setObjectName(QStringLiteral("emptyListHint"));
    viewport_->installEventFilter(this);
}

void EmptyListHint::Show(EmptyListReason reason) {
    if (reason == reason_)
        return;
    reason_ = reason;
    viewport_->update();
}

QString EmptyListHint::text() const {
    if (list_->topLevelItemCount() > 0)
        return {};
    switch (reason_) {
        case EmptyListReason::SiteUnreachable:
            return QString::fromUtf8("无法连接到字幕站，请检查网络后重试");
        case EmptyListReason::NoSubtitles:
            return QString::fromUtf8("本页没有字幕");
        case EmptyListReason::None:
            break;
    }
    return {};
}

bool EmptyListHint::eventFilter(QObject* watched, QEvent* event) {
    // Compared by address only: the viewport's last events arrive while the list is being
    // destroyed.
    if (watched != viewport_ || event->type() != QEvent::Paint)
        return false;
    const QString line = text();
    if (line.isEmpty())
        return false;
    // Drawn before the list paints its (absent) rows: the viewport's background is already
    // filled, and a list without rows draws nothing over it.
    QPainter painter(viewport_);
    painter.setFont(list_->font());
    painter.setPen(kHintGrey);
    const QRect area = viewport_->rect().adjusted(kSideMargin, 0, -kSideMargin, 0);
    const QString shown = painter.fontMetrics().elidedText(line, Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, shown);
    return false;
}

}  // namespace varneth
