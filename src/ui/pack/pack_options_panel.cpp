/*
 * Builds the group of extraction options in the pack window and reads them back as one
 * ExtractionChoice each time Choice is called; nothing is cached outside the widgets. Each combo
 * box stores its enum's int value as item data, and Choice casts it back. A video and a folder of
 * episodes exclude each other: proposing either clears the other. While either is set, the target
 * folder follows it and can't be edited, and only then can the sync box count. The folder, video
 * and episode pickers come from the hooks given to the constructor.
 */
#include "ui/pack/pack_options_panel.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace varneth {

namespace {

// Qt's pickers give '/' on Windows too: the native form keeps the targets built from these paths,
// and the summary that lists them, in one kind of separator.
std::filesystem::path PathOf(const QString& path) {
    // The UTF-16 form lets std::filesystem build the path without going through a narrow encoding,
    // so names outside the local code page survive.
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdU16String());
}

// A folder as the user's system writes it: "C:\Users\…" on Windows.
QString Shown(const QString& folder) {
    return QDir::toNativeSeparators(folder);
}

// Both frame-rate boxes list these in this order, so index 0 of each is the same rate and the
// default is no change.
constexpr pack::FrameRate kRates[] = {pack::FrameRate::Film23976, pack::FrameRate::Film24,
                                      pack::FrameRate::Pal25, pack::FrameRate::Ntsc2997,
                                      pack::FrameRate::Ntsc30};

QComboBox* RateBox(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    for (const pack::FrameRate rate : kRates) {
        const std::string_view text = pack::FrameRateName(rate);
        // The length is passed with the bytes, so the name's view need not end in a null
        // character.
        box->addItem(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())),
                     static_cast<int>(rate));
    }
    return box;
}

}  // namespace

// hooks_ is a reference, so the hooks object must outlive the panel.
PackOptionsPanel::PackOptionsPanel(const QString& packFolder, const PackWindowHooks& hooks,
                                   QWidget* parent)
    : QGroupBox(QStringLiteral("解压选项"), parent),
      hooks_(hooks),
      packFolder_(Shown(packFolder)),
      encodingBox_(new QComboBox(this)),
      scriptBox_(new QComboBox(this)),
      folderEdit_(new QLineEdit(Shown(packFolder), this)),
      folderButton_(new QPushButton(QStringLiteral("浏览…"), this)),
      videoButton_(new QPushButton(QStringLiteral("按视频命名…"), this)),
      videoLabel_(new QLabel(this)),
      forgetVideoButton_(new QPushButton(QStringLiteral("不按视频命名"), this)),
      deletePackBox_(new QCheckBox(QStringLiteral("解压后删除字幕包"), this)),
      formatBox_(new QComboBox(this)),
      linesBox_(new QComboBox(this)),
      dialogueOnlyBox_(new QCheckBox(QStringLiteral("只要对白"), this)),
      shiftBox_(new QDoubleSpinBox(this)),
      fpsFromBox_(RateBox(this, "fpsFrom")),
      fpsToBox_(RateBox(this, "fpsTo")),
      syncBox_(new QCheckBox(QStringLiteral("按视频对齐"), this)),
      episodesButton_(new QPushButton(QStringLiteral("按剧集匹配…"), this)) {
    setObjectName(QStringLiteral("packOptions"));
    encodingBox_->setObjectName(QStringLiteral("targetEncoding"));
    // Index 0 is keep, so a new window writes the encoding as found; scriptBox_ and formatBox_
    // follow the same rule.
    encodingBox_->addItem(QStringLiteral("保持原样"), static_cast<int>(pack::TargetEncoding::Keep));
    encodingBox_->addItem(QStringLiteral("UTF-8"), static_cast<int>(pack::TargetEncoding::Utf8));
    encodingBox_->addItem(QStringLiteral("UTF-8（带 BOM）"),
                          static_cast<int>(pack::TargetEncoding::Utf8Bom));
    encodingBox_->addItem(QStringLiteral("GB18030"),
                          static_cast<int>(pack::TargetEncoding::Gb18030));
    scriptBox_->setObjectName(QStringLiteral("targetScript"));
    scriptBox_->addItem(QStringLiteral("保持原样"), static_cast<int>(pack::ScriptChange::Keep));
    scriptBox_->addItem(QStringLiteral("转为简体"),
                        static_cast<int>(pack::ScriptChange::ToSimplified));
    scriptBox_->addItem(QStringLiteral("转为繁体"),
                        static_cast<int>(pack::ScriptChange::ToTraditional));
    folderEdit_->setObjectName(QStringLiteral("targetFolder"));
    folderButton_->setObjectName(QStringLiteral("chooseFolder"));
    videoButton_->setObjectName(QStringLiteral("nameForVideo"));
    videoLabel_->setObjectName(QStringLiteral("videoName"));
    videoLabel_->setTextFormat(Qt::PlainText);
    // It names a video: a long name is cut, never a reason to widen the window.
    videoLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    forgetVideoButton_->setObjectName(QStringLiteral("forgetVideo"));
    // Hidden until a video is proposed; OnForgetVideo hides it again.
    forgetVideoButton_->setVisible(false);
    deletePackBox_->setObjectName(QStringLiteral("deletePack"));
    episodesButton_->setObjectName(QStringLiteral("matchEpisodes"));
    for (QPushButton* button : {folderButton_, videoButton_, forgetVideoButton_, episodesButton_})
        button->setAutoDefault(false);  // Enter belongs to "解压"

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("编码："), this), 0, 0);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(encodingBox_);
    boxes->addSpacing(16);
    boxes->addWidget(new QLabel(QStringLiteral("字形："), this));
    boxes->addWidget(scriptBox_);
    boxes->addStretch(1);
    grid->addLayout(boxes, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("格式："), this), 1, 0);
    // MakeConversionRow creates timeRow_, so it must run before timeRow_ is added to the grid
    // below; before the call the member is null.
    grid->addLayout(MakeConversionRow(), 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("时间："), this), 2, 0);
    grid->addLayout(timeRow_, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("保存到："), this), 3, 0);
    grid->addWidget(folderEdit_, 3, 1);
    grid->addWidget(folderButton_, 3, 2);
    auto* video = new QHBoxLayout;
    video->addWidget(videoButton_);
    video->addWidget(episodesButton_);
    video->addWidget(videoLabel_, 1);
    video->addWidget(forgetVideoButton_);
    grid->addLayout(video, 4, 1, 1, 2);
    grid->addWidget(deletePackBox_, 5, 1, 1, 2);
    // Only column 1 stretches, so the folder edit and the video row take the extra width while the
    // labels and the browse button keep theirs.
    grid->setColumnStretch(1, 1);

    connect(folderButton_, &QPushButton::clicked, this, &PackOptionsPanel::OnChooseFolder);
    connect(videoButton_, &QPushButton::clicked, this, &PackOptionsPanel::OnChooseVideo);
    connect(forgetVideoButton_, &QPushButton::clicked, this, &PackOptionsPanel::OnForgetVideo);
    connect(episodesButton_, &QPushButton::clicked, this, &PackOptionsPanel::OnChooseEpisodes);
}

// "格式" (keep or SRT, and for SRT whether only dialogue and songs stay) and "双语" (both lines, or
// one language) on one row, and "时间" (a shift in seconds, a frame-rate change, and the sync to
// the video) on the next (timeRow_), applied to every subtitle chosen.
QLayout* PackOptionsPanel::MakeConversionRow() {
    formatBox_->setObjectName(QStringLiteral("subtitleFormat"));
    formatBox_->addItem(QStringLiteral("保持原样"), static_cast<int>(pack::SubtitleTarget::Keep));
    formatBox_->addItem(QStringLiteral("SRT"), static_cast<int>(pack::SubtitleTarget::Srt));
    // On with SRT, as an SRT is written for a TV; it means nothing for a format kept.
    dialogueOnlyBox_->setObjectName(QStringLiteral("dialogueOnly"));
    dialogueOnlyBox_->setChecked(true);
    // Format starts at keep (index 0), so the box starts disabled; the lambda below enables it
    // only while SRT is selected.
    dialogueOnlyBox_->setEnabled(false);
    dialogueOnlyBox_->setToolTip(QStringLiteral("去掉特效、注释和画面文字，歌词保留为普通字幕"));
    linesBox_->setObjectName(QStringLiteral("subtitleLines"));
    linesBox_->addItem(QStringLiteral("保留双语"), static_cast<int>(pack::LineChoice::Both));
    linesBox_->addItem(QStringLiteral("只要中文"), static_cast<int>(pack::LineChoice::Chinese));
    linesBox_->addItem(QStringLiteral("只要英文"), static_cast<int>(pack::LineChoice::English));
    linesBox_->addItem(QStringLiteral("只要日文"), static_cast<int>(pack::LineChoice::Japanese));
    shiftBox_->setObjectName(QStringLiteral("timeShift"));
    shiftBox_->setDecimals(1);
    shiftBox_->setSingleStep(0.1);
    // Within the 99 hours every subtitle format can hold.
    shiftBox_->setRange(-359999.9, 359999.9);
    shiftBox_->setSuffix(QStringLiteral(" 秒"));
    shiftBox_->setToolTip(QStringLiteral("正数推后，负数提前"));

    auto* row = new QHBoxLayout;
    row->addWidget(formatBox_);
    row->addWidget(dialogueOnlyBox_);
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("双语："), this));
    row->addWidget(linesBox_);
    row->addStretch(1);
    // Time on a row of its own: with the sync beside them, format and time on one row would
    // widen the window past a laptop's screen at 150 %.
    timeRow_ = new QHBoxLayout;
    timeRow_->addWidget(shiftBox_);
    timeRow_->addSpacing(8);
    timeRow_->addWidget(new QLabel(QStringLiteral("帧率"), this));
    timeRow_->addWidget(fpsFromBox_);
    timeRow_->addWidget(new QLabel(QStringLiteral("→"), this));
    timeRow_->addWidget(fpsToBox_);
    timeRow_->addSpacing(16);
    timeRow_->addWidget(syncBox_);
    timeRow_->addStretch(1);
    // Only format, lines, frame rates, shift and dialogue-only emit conversionChanged; encoding,
    // script, folder and video changes don't.
    for (QComboBox* box : {formatBox_, linesBox_, fpsFromBox_, fpsToBox_})
        connect(box, &QComboBox::currentIndexChanged, this, &PackOptionsPanel::conversionChanged);
    connect(shiftBox_, &QDoubleSpinBox::valueChanged, this, &PackOptionsPanel::conversionChanged);
    connect(formatBox_, &QComboBox::currentIndexChanged, this, [this] {
        dialogueOnlyBox_->setEnabled(formatBox_->currentData().toInt() ==
                                     static_cast<int>(pack::SubtitleTarget::Srt));
    });
    connect(dialogueOnlyBox_, &QCheckBox::toggled, this, &PackOptionsPanel::conversionChanged);
    // Only a subtitle written for a video has a video to be heard against.
    syncBox_->setObjectName(QStringLiteral("syncToVideo"));
    // Called here so the sync box starts disabled, with its hint tooltip, as no video or episodes
    // are set yet.
    UpdateSyncBox();
    return row;
}

ExtractionChoice PackOptionsPanel::Choice() const {
    ExtractionChoice choice;
    choice.encoding = static_cast<pack::TargetEncoding>(encodingBox_->currentData().toInt());
    choice.script = static_cast<pack::ScriptChange>(scriptBox_->currentData().toInt());
    // Surrounding spaces typed into the edit are dropped; an empty edit gives an empty path.
    choice.targetFolder = PathOf(folderEdit_->text().trimmed());
    if (!video_.isEmpty())
        choice.forVideo = PathOf(video_);
    if (!episodes_.isEmpty())
        choice.episodes = PathOf(episodes_);
    choice.deletePack = deletePackBox_->isChecked();
    choice.subtitle.format = static_cast<pack::SubtitleTarget>(formatBox_->currentData().toInt());
    choice.subtitle.lines = static_cast<pack::LineChoice>(linesBox_->currentData().toInt());
    choice.subtitle.dialogueOnly = dialogueOnlyBox_->isChecked();
    // Seconds become whole milliseconds, rounded to nearest: 2.3 gives 2299.999… before rounding
    // and 2300 after, and -1.5 gives -1500.
    choice.subtitle.shiftMs = std::llround(shiftBox_->value() * 1000.0);
    const auto from = static_cast<pack::FrameRate>(fpsFromBox_->currentData().toInt());
    const auto to = static_cast<pack::FrameRate>(fpsToBox_->currentData().toInt());
    // Equal rates leave fps unset, so the default 23.976 to 23.976 asks for no conversion at all.
    if (from != to)
        choice.subtitle.fps = pack::FrameRateChange{from, to};
    // A box left checked from an earlier video counts as off once the video or episodes are
    // forgotten and the box is disabled.
    choice.syncToVideo = syncBox_->isEnabled() && syncBox_->isChecked();
    return choice;
}

void PackOptionsPanel::OnChooseFolder() {
    // An unset hook leaves the button doing nothing.
    if (!hooks_.pickFolder)
        return;
    const QString folder = hooks_.pickFolder(window(), folderEdit_->text());
    // An empty result, as from a cancelled picker, keeps the folder already shown.
    if (!folder.isEmpty())
        folderEdit_->setText(Shown(folder));
}

void PackOptionsPanel::OnChooseVideo() {
    if (!hooks_.pickVideo)
        return;
    // The picker opens in the current video's folder if one is set, else in the target folder.
    const QString start = video_.isEmpty() ? folderEdit_->text() : QFileInfo(video_).absolutePath();
    const QString video = hooks_.pickVideo(window(), start);
    if (!video.isEmpty())
        ProposeVideo(video);
}

void PackOptionsPanel::ProposeVideo(const QString& video) {
    // Episodes are dropped first, so the two modes never hold at once; ForgetEpisodes emits
    // episodesChanged only if episodes were set.
    ForgetEpisodes();
    video_ = video;
    // The subtitles land beside the video, so the folder follows it.
    const QFileInfo info(video_);
    // completeBaseName drops only the last suffix: "Show.S01E02.mkv" shows as "Show.S01E02".
    videoLabel_->setText(QStringLiteral("命名为“%1”，保存在视频旁边").arg(info.completeBaseName()));
    videoLabel_->setToolTip(Shown(video_));
    // Choice reads the folder from this edit, so the target folder becomes the video's folder even
    // though the edit is disabled.
    folderEdit_->setText(Shown(info.absolutePath()));
    folderEdit_->setEnabled(false);
    folderButton_->setEnabled(false);
    forgetVideoButton_->setVisible(true);
    UpdateSyncBox();
}

void PackOptionsPanel::OnChooseEpisodes() {
    if (!hooks_.pickFolder)
        return;
    // The folder chosen last, else the pack's own: the episodes are usually where it was saved.
    const QString start = episodes_.isEmpty() ? packFolder_ : episodes_;
    const QString folder = hooks_.pickFolder(window(), start);
    if (!folder.isEmpty())
        ProposeEpisodes(folder);
}

void PackOptionsPanel::ProposeEpisodes(const QString& folder) {
    // The video is forgotten first; this also hides the forget-video button and resets the label,
    // which is then set for episodes.
    OnForgetVideo();
    // Stored in native form so Choice's PathOf and the shown folder match.
    episodes_ = Shown(folder);
    videoLabel_->setText(QStringLiteral("按剧集匹配，保存在各集视频旁边"));
    videoLabel_->setToolTip(QString());
    // The target folder shows the episodes folder while the edit is locked.
    folderEdit_->setText(Shown(folder));
    folderEdit_->setEnabled(false);
    folderButton_->setEnabled(false);
    UpdateSyncBox();
    emit episodesChanged();
}

void PackOptionsPanel::ForgetEpisodes() {
    if (episodes_.isEmpty())
        return;
    episodes_.clear();
    // The target folder keeps the episodes folder it was given; only the edit and the browse
    // button are unlocked.
    videoLabel_->clear();
    folderEdit_->setEnabled(true);
    folderButton_->setEnabled(true);
    UpdateSyncBox();
    emit episodesChanged();
}

void PackOptionsPanel::OnForgetVideo() {
    // Unlike ForgetEpisodes this always resets, even with no video set, and emits nothing.
    video_.clear();
    videoLabel_->clear();
    videoLabel_->setToolTip(QString());
    folderEdit_->setEnabled(true);
    folderButton_->setEnabled(true);
    forgetVideoButton_->setVisible(false);
    UpdateSyncBox();
}

void PackOptionsPanel::UpdateSyncBox() {
    // The sync box counts only with a video or a folder of episodes, as only then does a subtitle
    // have a video to follow.
    const bool paired = !video_.isEmpty() || !episodes_.isEmpty();
    syncBox_->setEnabled(paired);
    syncBox_->setToolTip(paired ? QStringLiteral("解压后按视频自带的英文字幕或视频的语音调整时间；"
                                                 "对不上的字幕保持原时间")
                                : QStringLiteral("先按视频命名或按剧集匹配"));
}

}  // namespace varneth
