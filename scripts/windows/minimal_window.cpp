// The yardstick for the start-up figure under wine: the least a Qt Widgets program does to show
// one window with a label in the design's Chinese font. It prints the line the demo prints at its
// first paint, so figures.sh times both the same way; the two side by side under wine tell what
// the program adds from what wine and Qt's Windows platform cost any window.
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <cstdio>

namespace {
class FirstPaint : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // Runs once the first frame is drawn, the label's text in it.
            QTimer::singleShot(0, qApp, [] {
                std::puts("the window is shown");
                std::fflush(stdout);
            });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool seen_ = false;
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label(QString::fromUtf8("第七信号 The Seventh Signal 中英双语"));
    QFont font(QString::fromUtf8("楷体"));
    font.setPixelSize(19);
    label.setFont(font);
    label.resize(560, 520);
    FirstPaint probe;
    label.installEventFilter(&probe);
    label.show();
    return app.exec();
}
