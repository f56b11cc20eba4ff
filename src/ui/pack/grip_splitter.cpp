/*
 * A QSplitter with 9-pixel handles, each of which is a GripHandle. The handle paints seven small
 * dots in the palette's Dark colour, in a line through its centre along its length.
 */
#include "ui/pack/grip_splitter.h"

#include <QPainter>
#include <QSplitterHandle>

namespace varneth {

namespace {

class GripHandle : public QSplitterHandle {
  public:
    GripHandle(Qt::Orientation orientation, QSplitter* parent)
        : QSplitterHandle(orientation, parent) {}

  protected:
    void paintEvent(QPaintEvent* event) override {
        (void)event;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor dot = palette().color(QPalette::Dark);
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot);
        constexpr int kDots = 7, kGap = 6, kRadius = 1;
        const QPoint middle = rect().center();
        const bool across = orientation() == Qt::Vertical;  // a handle lying across the window
        for (int i = 0; i < kDots; ++i) {
            // Example: i - 3 times 6 gives offsets -18 to 18 in steps of 6, which centres the
            // seven dots.
            const int offset = (i - kDots / 2) * kGap;
            const QPoint at = across ? middle + QPoint(offset, 0) : middle + QPoint(0, offset);
            // The radius is kRadius + 1, so each dot is 4 pixels across.
            painter.drawEllipse(at, kRadius + 1, kRadius + 1);
        }
    }
};

}  // namespace

GripSplitter::GripSplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {
    setHandleWidth(9);
}

QSplitterHandle* GripSplitter::createHandle() {
    // QSplitter calls this for each new handle; the handle takes the splitter's orientation at
    // that moment.
    return new GripHandle(orientation(), this);
}

}  // namespace varneth
