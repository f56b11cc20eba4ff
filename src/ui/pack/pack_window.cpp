#include "ui/pack/pack_window.h"

#include <chrono>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "pack/video_naming.h"
#include "ui/pack/pack_entry_list.h"
#include "ui/pack/pack_extraction_run.h"
#include "ui/pack/pack_jobs.h"
#include "ui/pack/pack_options_panel.h"
#include "ui/pack/pack_preview.h"

namespace varneth {

namespace {

// Packs with more subtitles than this are guessed from their names alone: reading each one's text
// would hold the list back.
constexpr std::size_t kMostSubtitlesReadForLanguage = 32;
constexpr std::uint64_t kLanguageSampleBytes = 64 * 1024;

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Message(pack::PackErrorKind kind) {
    return FromUtf8(pack::UserMessage(kind));
}

std::string_view LastPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// On the listing worker: one guess per entry, from the name where it is clear, from the text of
// the subtitle otherwise.
std::vector<pack::LanguageTag> GuessLanguages(const std::filesystem::path& pack,
                                              const pack::PackListing& listing,
                                              const std::atomic<bool>& cancel) {
    std::vector<pack::LanguageTag> tags(listing.entries.size(), pack::LanguageTag::Unknown);
    std::size_t subtitles = 0;
    for (const pack::PackEntry& entry : listing.entries)
        subtitles += entry.subtitle ? 1 : 0;
    for (std::size_t i = 0; i < listing.entries.size() && !cancel; ++i) {
        const pack::PackEntry& entry = listing.entries[i];
        if (!entry.subtitle)
            continue;
        const std::string_view name = LastPart(entry.path);
        tags[i] = pack::GuessLanguage(name, {});
        if (tags[i] != pack::LanguageTag::Unknown || entry.encrypted ||
            subtitles > kMostSubtitlesReadForLanguage) {
            continue;
        }
        const pack::EntryBytes sample =
            pack::ReadEntry(pack, entry.path, kLanguageSampleBytes, pack::NamesEncoding::Auto);
        if (sample.error.ok()) {
            const std::string_view whole =
                sample.truncated ? WholeLines(sample.bytes) : std::string_view(sample.bytes);
            tags[i] = pack::GuessLanguage(name, pack::DecodeSubtitle(whole).utf8);
        }
    }
    return tags;
}

}  // namespace

PackWindow::PackWindow(const QString& packPath, PackWindowHooks hooks, QWidget* parent)
    : QDialog(parent), hooks_(std::move(hooks)), pack_(packPath.toStdU16String()) {
    jobs_ = std::make_unique<PackJobs>();
    const QFileInfo info(packPath);
    setObjectName(QStringLiteral("packWindow"));
    setWindowTitle(QStringLiteral("字幕包 - ") + info.fileName());
    setWindowModality(Qt::ApplicationModal);

    list_ = new PackEntryList(this);
    listInfo_ = new QLabel(QStringLiteral("正在读取字幕包……"), this);
    listInfo_->setObjectName(QStringLiteral("listInfo"));
    listInfo_->setTextFormat(Qt::PlainText);
    // A damaged pack fails every preview the way it failed the list: the user is told once.
    const auto previewFailed = [this](const QString& text) {
        if (text != listingMessage_)
            ShowMessage(text);
    };
    preview_ = new PackPreview(*jobs_, previewFailed, this);
    options_ = new PackOptionsPanel(info.absolutePath(), hooks_, this);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("extractProgress"));
    cancelButton_ = new QPushButton(QStringLiteral("取消"), this);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setAutoDefault(false);
    extractButton_ = new QPushButton(QStringLiteral("解压"), this);
    extractButton_->setObjectName(QStringLiteral("extractButton"));
    extractButton_->setDefault(true);
    extractButton_->setEnabled(false);  // until the list has checked entries
    closeButton_ = new QPushButton(QStringLiteral("关闭"), this);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    closeButton_->setAutoDefault(false);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setTextFormat(Qt::PlainText);

    auto* listPane = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listPane);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(list_, 1);
    listLayout->addWidget(listInfo_);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(listPane);
    splitter->addWidget(preview_);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(progress_, 1);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(status_, 1);
    buttons->addWidget(extractButton_);
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(options_);
    layout->addLayout(buttons);
    resize(760, 640);
    SetRunning(false);

    connect(list_, &QTreeWidget::currentItemChanged, this, &PackWindow::OnSelectionChanged);
    connect(list_, &PackEntryList::checkedChanged, this, &PackWindow::OnCheckedChanged);
    connect(extractButton_, &QPushButton::clicked, this, &PackWindow::StartExtraction);
    connect(closeButton_, &QPushButton::clicked, this, &PackWindow::reject);
    connect(cancelButton_, &QPushButton::clicked, this, [this] {
        cancel_ = true;
        cancelButton_->setEnabled(false);
        status_->setText(QStringLiteral("正在取消……"));
    });
    StartListing();
}

PackWindow::~PackWindow() {
    cancel_ = true;
    jobs_.reset();
}

void PackWindow::StartListing() {
    jobs_->Start([this, pack = pack_]() -> PackJobs::Delivery {
        auto listing = std::make_shared<pack::PackListing>(pack::ListPack(pack, {{}, &cancel_}));
        auto languages = std::make_shared<std::vector<pack::LanguageTag>>(
            GuessLanguages(pack, *listing, cancel_));
        return [this, listing, languages] { OnListed(*listing, *languages); };
    });
}

void PackWindow::OnListed(pack::PackListing& listing, std::vector<pack::LanguageTag>& languages) {
    listing_ = false;
    preview_->SetPack(pack_, names_);
    list_->Show(listing, languages);
    std::size_t files = 0;
    for (const pack::PackEntry& entry : listing.entries)
        files += entry.kind == pack::EntryKind::File ? 1 : 0;
    listInfo_->setText(
        QStringLiteral("共 %1 个文件　文件名编码：%2")
            .arg(files)
            .arg(FromUtf8(pack::NamesEncodingName(listing.namesEncoding)).toUpper()));
    if (QTreeWidgetItem* first = list_->FirstChecked())
        list_->setCurrentItem(first);
    else if (list_->topLevelItemCount() > 0)
        list_->setCurrentItem(list_->topLevelItem(0));
    emit listShown();
    // Entries read before an error stay on the list; the message says why the rest is missing.
    if (!listing.error.ok() && listing.error.kind != pack::PackErrorKind::Cancelled) {
        listingMessage_ = Message(listing.error.kind);
        ShowMessage(listingMessage_);
    }
}

void PackWindow::OnSelectionChanged() {
    QTreeWidgetItem* item = list_->currentItem();
    preview_->ShowEntry(PackEntryList::PathOf(item), PackEntryList::IsSubtitle(item),
                        PackEntryList::IsReadable(item));
}

void PackWindow::OnCheckedChanged(int checkedCount) {
    extractButton_->setEnabled(checkedCount > 0 && !extracting_);
}

void PackWindow::StartExtraction() {
    const std::vector<std::string> entries = list_->CheckedPaths();
    if (entries.empty() || extracting_ || listing_)
        return;
    const ExtractionChoice choice = options_->Choice();
    if (choice.forVideo.empty() && choice.targetFolder.empty()) {
        ShowMessage(QStringLiteral("请选择保存的文件夹。"));
        return;
    }
    PackExtractionRequest request;
    request.pack = pack_;
    request.entries = entries;
    request.sourceEncodings = preview_->overrides();
    request.options.targetFolder = choice.targetFolder;
    request.options.forVideo = choice.forVideo;
    request.options.names = names_;
    request.options.recode.encoding = choice.encoding;
    request.options.recode.script = choice.script;
    request.options.cancel = &cancel_;
    // Progress is passed on at most every 50 ms: the GUI thread repaints, it is not flooded.
    auto lastPost = std::make_shared<std::chrono::steady_clock::time_point>();
    // The worker holds the jobs themselves, not the member: while the window goes away, jobs_ is
    // already empty when their destructor waits for this worker.
    request.options.progress = [this, jobs = jobs_.get(),
                                lastPost](const pack::ExtractProgress& now) {
        const auto at = std::chrono::steady_clock::now();
        if (at - *lastPost < std::chrono::milliseconds(50))
            return;
        *lastPost = at;
        jobs->Post([this, now] { OnProgress(now); });
    };
    deletePack_ = choice.deletePack;
    cancel_ = false;
    SetRunning(true);
    status_->setText(QStringLiteral("正在解压……"));
    jobs_->Start([this, request = std::move(request)]() -> PackJobs::Delivery {
        auto result = std::make_shared<pack::ExtractResult>(RunPackExtraction(request));
        return [this, result] { OnExtracted(*result); };
    });
}

void PackWindow::OnProgress(const pack::ExtractProgress& progress) {
    if (!extracting_)
        return;
    if (progress.bytesExpected > 0) {
        progress_->setRange(0, 1000);
        progress_->setValue(static_cast<int>(
            std::min<std::uint64_t>(1000, progress.bytesWritten * 1000 / progress.bytesExpected)));
    }
    status_->setText(QStringLiteral("正在解压：%1").arg(FromUtf8(LastPart(progress.currentEntry))));
}

void PackWindow::OnExtracted(const pack::ExtractResult& result) {
    SetRunning(false);
    const bool cancelled = result.error.kind == pack::PackErrorKind::Cancelled;
    bool deleted = false;
    QString deleteFailure;
    if (result.error.ok() && deletePack_ && !result.written.empty()) {
        std::error_code error;
        deleted = std::filesystem::remove(pack_, error);
        if (!deleted)
            deleteFailure = QStringLiteral("\n\n字幕包没有删除，请检查文件夹的写入权限。");
    }
    status_->setText(cancelled ? QStringLiteral("已取消解压，已写入 %1 个文件。")
                                     .arg(static_cast<qsizetype>(result.written.size()))
                               : QString());
    emit extractionEnded();
    const QString summary = FromUtf8(ExtractionSummary(result, deleted)) + deleteFailure;
    if (!summary.isEmpty() && !closeWhenDone_)
        ShowMessage(summary);
    // A finished extraction is the end of the pack's road; after an error or a cancel the user
    // may try again with other choices.
    if (closeWhenDone_ || (result.error.ok() && !result.written.empty()))
        done(closeWhenDone_ ? QDialog::Rejected : QDialog::Accepted);
}

void PackWindow::reject() {
    if (extracting_) {
        cancel_ = true;
        closeWhenDone_ = true;
        status_->setText(QStringLiteral("正在取消……"));
        return;
    }
    QDialog::reject();
}

void PackWindow::SetRunning(bool running) {
    extracting_ = running;
    list_->setEnabled(!running);
    options_->setEnabled(!running);
    progress_->setVisible(running);
    progress_->setRange(0, 0);  // busy until the first progress
    cancelButton_->setVisible(running);
    cancelButton_->setEnabled(running);
    extractButton_->setEnabled(!running && !list_->CheckedPaths().empty());
}

void PackWindow::ShowMessage(const QString& text) {
    if (hooks_.showMessage)
        hooks_.showMessage(this, text);
}

void RunPackWindow(const QString& packPath) {
    PackWindow window(packPath);
    window.exec();
}

}  // namespace varneth
