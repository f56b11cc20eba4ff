#pragma once
// A splitter whose handle can be seen: the styles this program meets (Fusion, Windows) draw a
// splitter's handle as the background itself, so nothing told the user that the entries and the
// pairing table below them share their height and that the line between them moves. The handle
// is a little wider and carries a grip of dots in its middle.
#include <QSplitter>

namespace varneth {

class GripSplitter : public QSplitter {
    Q_OBJECT
  public:
    explicit GripSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

  protected:
    QSplitterHandle* createHandle() override;
};

}  // namespace varneth
