#pragma once
// The veil over a window while files are dragged over it: a light wash over the whole window and
// a short line in its middle. It takes no mouse, so the drop lands on the window beneath it, and
// it is a child laid over the controls, so none of them moves.
#include <QWidget>

namespace varneth {

class DropHint : public QWidget {
    Q_OBJECT
  public:
    DropHint(QWidget* window, const QString& text);

    [[nodiscard]] QString text() const { return text_; }
    void ShowOver();  // covers the whole window, above its controls

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text_;
};

}  // namespace varneth
