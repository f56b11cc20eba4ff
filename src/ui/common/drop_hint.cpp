/*
 * Lays the drop veil over its window as a hidden child that takes no mouse or focus. ShowOver
 * stretches it over the parent's current rectangle and raises it above the controls. Each paint
 * washes the window in translucent white, draws a dashed frame and centres the hint in a larger
 * bold font.
 */
#include "ui/common/drop_hint.h"

#include <QPainter>

namespace varneth {

DropHint::DropHint(QWidget* window, const QString& text) : QWidget(window), text_(text) {
    setObjectName(QStringLiteral("dropHint"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void DropHint::ShowOver() {
    // Sized on each showing, so a window resized since the last drag is still fully covered.
    setGeometry(parentWidget()->rect());
    raise();
    show();
}

void DropHint::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255, 200));
    const QColor accent(0, 96, 192);
    QPen border(accent, 3, Qt::DashLine);
    painter.setPen(border);
    painter.drawRect(rect().adjusted(6, 6, -7, -7));
    QFont font = painter.font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(accent);
    painter.drawText(rect().adjusted(24, 24, -24, -24), Qt::AlignCenter | Qt::TextWordWrap, text_);
}

}  // namespace varneth
