#pragma once
// The pack window tests' common ground: a scratch folder, the recorder that stands in for the
// window's boxes and pickers, and the waits for the window's workers.
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <memory>

#include "pack/base/pack_error.h"
#include "pack_window_fixture.h"
#include "ui/pack/pack_entry_list.h"
#include "ui/pack/pack_episode_table.h"
#include "ui/pack/pack_preview.h"
#include "ui/pack/pack_window.h"

namespace varneth::testing {

inline QString Message(pack::PackErrorKind kind) {
    return QString::fromUtf8(pack::UserMessage(kind).data());
}

inline QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QTreeWidgetItem* ItemNamed(PackEntryList* list, const QString& name) {
    const auto found = list->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The episode table as the user reads it: a video (or the group of the unpaired) by its row, a
// subtitle by its group's row and its own (`child`), in one of the table's columns.
inline QModelIndex EpisodeIndex(const PackEpisodeTable* table, int row, int child = -1,
                                int column = PackEpisodeTable::NameColumn) {
    const QAbstractItemModel* model = table->tree()->model();
    if (child < 0)
        return model->index(row, column);
    return model->index(child, column, model->index(row, 0));
}
inline QString EpisodeText(const PackEpisodeTable* table, int row, int child = -1,
                           int column = PackEpisodeTable::NameColumn) {
    return EpisodeIndex(table, row, child, column).data().toString();
}
// The videos' rows and the group of the unpaired; or the subtitles under one of them.
inline int EpisodeCount(const PackEpisodeTable* table, int row = -1) {
    const QAbstractItemModel* model = table->tree()->model();
    return model->rowCount(row < 0 ? QModelIndex() : model->index(row, 0));
}

class PackWindowTestBase : public QObject {
  protected:
    void Reset() {
        folder_ = std::make_unique<QTemporaryDir>();
        recorder_ = PackWindowRecorder{};
    }

    std::unique_ptr<PackWindow> Open(const std::filesystem::path& pack) {
        auto window =
            std::make_unique<PackWindow>(QString::fromStdString(pack.string()), recorder_.Hooks());
        window->show();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!window->listing(), 10000); }();
        return window;
    }
    static void WaitForPreview(PackWindow& window) {
        QTRY_VERIFY_WITH_TIMEOUT(!window.preview()->busy(), 10000);
    }
    static QString PreviewInfo(PackWindow& window) {
        return window.findChild<QLabel*>("previewInfo")->text();
    }
    static QString PreviewText(PackWindow& window) {
        return window.findChild<QPlainTextEdit*>("previewText")->toPlainText();
    }
    // Presses "解压" (by Enter, as the default button) and waits for the end.
    static void Extract(PackWindow& window) {
        QSignalSpy ended(&window, &PackWindow::extractionEnded);
        QTest::keyClick(window.findChild<PackEntryList*>(), Qt::Key_Return);
        QVERIFY(ended.wait(20000));
    }

    std::unique_ptr<QTemporaryDir> folder_;
    PackWindowRecorder recorder_;
};

}  // namespace varneth::testing
