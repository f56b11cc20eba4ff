#include "ui/pack/pack_options_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace varneth {

namespace {

std::filesystem::path PathOf(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

}  // namespace

PackOptionsPanel::PackOptionsPanel(const QString& packFolder, const PackWindowHooks& hooks,
                                   QWidget* parent)
    : QGroupBox(QStringLiteral("解压选项"), parent),
      hooks_(hooks),
      encodingBox_(new QComboBox(this)),
      scriptBox_(new QComboBox(this)),
      folderEdit_(new QLineEdit(packFolder, this)),
      folderButton_(new QPushButton(QStringLiteral("浏览…"), this)),
      videoButton_(new QPushButton(QStringLiteral("按视频命名…"), this)),
      videoLabel_(new QLabel(this)),
      forgetVideoButton_(new QPushButton(QStringLiteral("不按视频命名"), this)),
      deletePackBox_(new QCheckBox(QStringLiteral("解压后删除字幕包"), this)) {
    setObjectName(QStringLiteral("packOptions"));
    encodingBox_->setObjectName(QStringLiteral("targetEncoding"));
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
    forgetVideoButton_->setObjectName(QStringLiteral("forgetVideo"));
    forgetVideoButton_->setVisible(false);
    deletePackBox_->setObjectName(QStringLiteral("deletePack"));
    for (QPushButton* button : {folderButton_, videoButton_, forgetVideoButton_})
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
    grid->addWidget(new QLabel(QStringLiteral("保存到："), this), 1, 0);
    grid->addWidget(folderEdit_, 1, 1);
    grid->addWidget(folderButton_, 1, 2);
    auto* video = new QHBoxLayout;
    video->addWidget(videoButton_);
    video->addWidget(videoLabel_, 1);
    video->addWidget(forgetVideoButton_);
    grid->addLayout(video, 2, 1, 1, 2);
    grid->addWidget(deletePackBox_, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    connect(folderButton_, &QPushButton::clicked, this, &PackOptionsPanel::OnChooseFolder);
    connect(videoButton_, &QPushButton::clicked, this, &PackOptionsPanel::OnChooseVideo);
    connect(forgetVideoButton_, &QPushButton::clicked, this, &PackOptionsPanel::OnForgetVideo);
}

ExtractionChoice PackOptionsPanel::Choice() const {
    ExtractionChoice choice;
    choice.encoding = static_cast<pack::TargetEncoding>(encodingBox_->currentData().toInt());
    choice.script = static_cast<pack::ScriptChange>(scriptBox_->currentData().toInt());
    choice.targetFolder = PathOf(folderEdit_->text().trimmed());
    if (!video_.isEmpty())
        choice.forVideo = PathOf(video_);
    choice.deletePack = deletePackBox_->isChecked();
    return choice;
}

void PackOptionsPanel::OnChooseFolder() {
    if (!hooks_.pickFolder)
        return;
    const QString folder = hooks_.pickFolder(window(), folderEdit_->text());
    if (!folder.isEmpty())
        folderEdit_->setText(folder);
}

void PackOptionsPanel::OnChooseVideo() {
    if (!hooks_.pickVideo)
        return;
    const QString start = video_.isEmpty() ? folderEdit_->text() : QFileInfo(video_).absolutePath();
    const QString video = hooks_.pickVideo(window(), start);
    if (video.isEmpty())
        return;
    video_ = video;
    // The subtitles land beside the video, so the folder follows it.
    const QFileInfo info(video_);
    videoLabel_->setText(QStringLiteral("命名为“%1”，保存在视频旁边").arg(info.completeBaseName()));
    folderEdit_->setText(info.absolutePath());
    folderEdit_->setEnabled(false);
    folderButton_->setEnabled(false);
    forgetVideoButton_->setVisible(true);
}

void PackOptionsPanel::OnForgetVideo() {
    video_.clear();
    videoLabel_->clear();
    folderEdit_->setEnabled(true);
    folderButton_->setEnabled(true);
    forgetVideoButton_->setVisible(false);
}

}  // namespace varneth
