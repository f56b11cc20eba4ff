#pragma once
// The options of one extraction, chosen in the pack window: the encoding and the script to write,
// the subtitles' format, language and time, the target folder, a video to name the subtitles for
// or a folder of episodes to pair them with, and whether the pack stays. Nothing is kept between
// runs: every pack window starts from the defaults (keep everything, the pack's folder, keep the
// pack).
#include <filesystem>

#include <QGroupBox>

#include "pack/encoding/subtitle_text.h"
#include "pack/subtitle/subtitle_conversion.h"
#include "ui/pack/pack_window_hooks.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace varneth {

struct ExtractionChoice {
    pack::TargetEncoding encoding = pack::TargetEncoding::Keep;
    pack::ScriptChange script = pack::ScriptChange::Keep;
    std::filesystem::path targetFolder;
    std::filesystem::path forVideo;  // empty: named as in the pack, in targetFolder
    std::filesystem::path episodes;  // a folder of videos to pair the subtitles with
    pack::SubtitleConversion subtitle;
    // Each subtitle written for a video is then synchronised to it (only with a video or a
    // folder of episodes).
    bool syncToVideo = false;
    bool deletePack = false;
};

class PackOptionsPanel : public QGroupBox {
    Q_OBJECT
  public:
    PackOptionsPanel(const QString& packFolder, const PackWindowHooks& hooks,
                     QWidget* parent = nullptr);

    [[nodiscard]] ExtractionChoice Choice() const;
    // What the window proposes from the folder the pack was saved to; the user may undo it.
    void ProposeVideo(const QString& video);
    void ProposeEpisodes(const QString& folder);
    void ForgetEpisodes();

  signals:
    void conversionChanged();
    void episodesChanged();  // a folder of episodes was chosen, or given up

  private:
    QLayout* MakeConversionRow();
    void OnChooseEpisodes();
    void OnChooseFolder();
    void OnChooseVideo();
    void OnForgetVideo();
    void UpdateSyncBox();

    const PackWindowHooks& hooks_;
    const QString packFolder_;  // where the pack was saved, as the system writes it
    QString video_;
    QComboBox* encodingBox_;
    QComboBox* scriptBox_;
    QLineEdit* folderEdit_;
    QPushButton* folderButton_;
    QPushButton* videoButton_;
    QLabel* videoLabel_;
    QPushButton* forgetVideoButton_;
    QCheckBox* deletePackBox_;
    QComboBox* formatBox_;
    QComboBox* linesBox_;
    QCheckBox* dialogueOnlyBox_;
    QDoubleSpinBox* shiftBox_;
    QComboBox* fpsFromBox_;
    QComboBox* fpsToBox_;
    QCheckBox* syncBox_;
    QHBoxLayout* timeRow_ = nullptr;
    QPushButton* episodesButton_;
    QString episodes_;
};

}  // namespace varneth
