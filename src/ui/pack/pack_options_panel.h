#pragma once
// The options of one extraction, chosen in the pack window: the encoding and the script to write,
// the target folder or a video to name the subtitles for, and whether the pack stays. Nothing is
// kept between runs: every pack window starts from the defaults (keep, keep, the pack's folder,
// keep the pack).
#include <filesystem>

#include <QGroupBox>

#include "pack/subtitle_text.h"
#include "ui/pack/pack_window_hooks.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace varneth {

struct ExtractionChoice {
    pack::TargetEncoding encoding = pack::TargetEncoding::Keep;
    pack::ScriptChange script = pack::ScriptChange::Keep;
    std::filesystem::path targetFolder;
    std::filesystem::path forVideo;  // empty: named as in the pack, in targetFolder
    bool deletePack = false;
};

class PackOptionsPanel : public QGroupBox {
    Q_OBJECT
  public:
    PackOptionsPanel(const QString& packFolder, const PackWindowHooks& hooks,
                     QWidget* parent = nullptr);

    [[nodiscard]] ExtractionChoice Choice() const;

  private:
    void OnChooseFolder();
    void OnChooseVideo();
    void OnForgetVideo();

    const PackWindowHooks& hooks_;
    QString video_;
    QComboBox* encodingBox_;
    QComboBox* scriptBox_;
    QLineEdit* folderEdit_;
    QPushButton* folderButton_;
    QPushButton* videoButton_;
    QLabel* videoLabel_;
    QPushButton* forgetVideoButton_;
    QCheckBox* deletePackBox_;
};

}  // namespace varneth
