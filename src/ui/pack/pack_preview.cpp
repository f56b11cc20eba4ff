/*
 * Shows the start of a pack entry's subtitle text. The GUI thread picks the entry and the
 * encoding, a worker reads a capped prefix of the entry through a child and decodes it into a
 * Decoded, and a delivery back on the GUI thread shows the first lines with the chosen conversion
 * applied. Each read or decode is stamped with request_, and a delivery whose stamp is no longer
 * current is dropped. reading_ and readWaiting_ keep at most one read running and restart it once
 * for the latest selection. The bytes read are kept, so an encoding choice only decodes again, and
 * a conversion change only redraws from shownText_.
 */
#include "ui/pack/pack_preview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "pack/child/pack_child_jobs.h"
#include "ui/pack/pack_jobs.h"

namespace varneth {

using pack::Script;
using pack::TextEncoding;

// Made on a worker, from standard types only; the GUI thread turns it into text on screen.
struct PackPreview::Decoded {
    std::string utf8;  // all that was read, decoded
    // Set when the read stopped before the entry's end; ShowText then notes that only the first
    // lines are shown.
    bool truncated = false;
    TextEncoding encoding = TextEncoding::Utf8;
    // True when the encoding came from the box rather than from detection.
    bool forced = false;
    // False when some bytes could not be decoded; ShowText then adds a note.
    bool exact = true;
    Script script = Script::None;
    // When not ok, the other fields keep their defaults and OnDecoded shows only the error
    // message.
    pack::PackError error;
};

namespace {

// The encodings offered after "自动检测"; each item carries the enum's int as its data, which
// ChosenEncoding casts back.
constexpr TextEncoding kChoosable[] = {
    TextEncoding::Utf8,    TextEncoding::Gb18030,  TextEncoding::Big5,  TextEncoding::Utf16Le,
    TextEncoding::Utf16Be, TextEncoding::ShiftJis, TextEncoding::EucKr, TextEncoding::Windows1252,
};

// Script::None leaves the switch and falls through to the label for text without Chinese
// characters.
QString ScriptText(Script script) {
    switch (script) {
        case Script::Simplified:
            return QStringLiteral("简体");
        case Script::Traditional:
            return QStringLiteral("繁体");
        case Script::Mixed:
            return QStringLiteral("简繁混合");
        case Script::None:
            break;
    }
    return QStringLiteral("没有汉字");
}

// On a worker: the first lines of the text and what was found out about it.
void DecodeInto(PackPreview::Decoded& decoded, const std::string& bytes, bool truncated,
                std::optional<TextEncoding> forced) {
    // An empty `forced` leaves the encoding to detection; decoded.forced records only whether a
    // choice was passed.
    const pack::DecodedSubtitle text = pack::DecodeSubtitle(bytes, forced);
    decoded.utf8 = text.utf8;
    decoded.truncated = truncated;
    decoded.encoding = text.encoding;
    decoded.forced = forced.has_value();
    decoded.exact = text.exact;
    decoded.script = text.script;
}

}  // namespace

// Example: UTF-16LE bytes 'a',0,'\n',0,'b' give lastLineEnd 2 and end 3; byte 3 is '\0' and 3 is
// odd, so end becomes 4 and the result is 'a',0,'\n',0.
std::string_view WholeLines(std::string_view bytes) {
    const std::size_t lastLineEnd = bytes.rfind('\n');
    if (lastLineEnd == std::string_view::npos)
        return bytes;
    std::size_t end = lastLineEnd + 1;
    // "\n\0" is a UTF-16LE line end: the odd cut would leave half a character behind.
    if (end < bytes.size() && bytes[end] == '\0' && end % 2 == 1)
        ++end;
    return bytes.substr(0, end);
}

// Each pass moves `end` past the next '\n', or to the text's end when there is none. For "a\nb\nc"
// with count 2, the result is "a\nb\n" and *more is true. A count of 0 or less gives an empty
// view.
std::string_view FirstLines(std::string_view text, int count, bool* more) {
    std::size_t end = 0;
    for (int line = 0; line < count && end < text.size(); ++line) {
        const std::size_t lineEnd = text.find('\n', end);
        end = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
    }
    if (more)
        *more = end < text.size();
    return text.substr(0, end);
}

QString EncodingText(TextEncoding encoding) {
    const std::string_view name = pack::EncodingName(encoding);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

PackPreview::PackPreview(PackJobs& jobs, ErrorSink reportError, const std::atomic<bool>* cancel,
                         QWidget* parent)
    : QWidget(parent),
      jobs_(jobs),
      reportError_(std::move(reportError)),
      cancel_(cancel),
      encodingBox_(new QComboBox(this)),
      info_(new QLabel(this)),
      text_(new QPlainTextEdit(this)) {
    encodingBox_->setObjectName(QStringLiteral("previewEncoding"));
    // The -1 data marks automatic detection; ChosenEncoding maps any negative value to
    // std::nullopt.
    encodingBox_->addItem(QStringLiteral("自动检测"), -1);
    for (const TextEncoding encoding : kChoosable)
        encodingBox_->addItem(EncodingText(encoding), static_cast<int>(encoding));
    info_->setObjectName(QStringLiteral("previewInfo"));
    info_->setTextFormat(Qt::PlainText);
    // Beside the entry list the preview has half the width: a long note is cut, never a reason to
    // widen the window.
    info_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text_->setObjectName(QStringLiteral("previewText"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The shown lines each end in '\n', which leaves one more empty block after them, hence the
    // +1.
    text_->setMaximumBlockCount(kPreviewLines + 1);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("预览编码："), this));
    top->addWidget(encodingBox_);
    top->addWidget(info_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(text_, 1);
    // activated fires only on a user's choice, so ShowEntry restoring a saved override with
    // setCurrentIndex starts no decode.
    connect(encodingBox_, &QComboBox::activated, this, &PackPreview::OnEncodingChosen);
    ShowNote(QString());
}

void PackPreview::SetPack(std::filesystem::path pack) {
    pack_ = std::move(pack);
}

void PackPreview::ShowEntry(const pack::EntryId& id, bool subtitle, bool readable) {
    // Raising request_ makes every delivery for an earlier selection stale. Dropping bytes_ keeps
    // an encoding change from decoding the former entry's bytes.
    ++request_;
    id_ = id;
    bytes_.reset();
    const auto chosen = overrides_.find(id);
    encodingBox_->setCurrentIndex(
        chosen == overrides_.end() ? 0 : encodingBox_->findData(static_cast<int>(chosen->second)));
    if (!readable || !subtitle) {
        // The hint appears only for a readable non-subtitle entry with a non-empty chain;
        // otherwise the area is left empty. shown is emitted because nothing is pending.
        ShowNote(id.chain.empty() || !readable ? QString() : QStringLiteral("（只预览字幕文件）"));
        encodingBox_->setEnabled(false);
        emit shown();
        return;
    }
    encodingBox_->setEnabled(true);
    info_->setText(QStringLiteral("正在读取……"));
    // Only a flag is set here. The running read's delivery then reads id_ anew, so fast selection
    // changes add at most one extra read.
    if (reading_) {
        readWaiting_ = true;  // the running read is for an older selection
        return;
    }
    StartRead();
}

void PackPreview::StartRead() {
    reading_ = true;
    ++inFlight_;
    const std::uint64_t request = request_;
    // The entry is read by a capped child, which the jobs end at once when the window goes.
    jobs_.StartWithChildren([this, request, pack = pack_, id = id_, closing = cancel_,
                             forced = ChosenEncoding()](const platform::ChildCancel& cancel) {
        // A window already closing gets a cancelled error without a child being started.
        pack::EntryBytes entry = pack::IsCancelled(closing)
                                     ? pack::EntryBytes{{}, false, pack::CancelledError()}
                                     : pack::ReadEntryInChild(pack, id, kPreviewBytes, {}, &cancel);
        auto decoded = std::make_shared<Decoded>();
        std::shared_ptr<const std::string> bytes;
        if (!entry.error.ok()) {
            decoded->error = entry.error;
        } else {
            // A cut read is trimmed to whole lines before decoding, so the decoder never sees half
            // a character at its end.
            if (entry.truncated)
                entry.bytes.resize(WholeLines(entry.bytes).size());
            bytes = std::make_shared<const std::string>(std::move(entry.bytes));
            DecodeInto(*decoded, *bytes, entry.truncated, forced);
        }
        return PackJobs::Delivery([this, request, bytes, decoded, truncated = entry.truncated] {
            reading_ = false;
            --inFlight_;
            // A waiting selection wins: this result is discarded and a read of the current id_
            // with the current encoding starts. inFlight_ rises again there, so busy() stays true.
            if (readWaiting_) {
                readWaiting_ = false;
                StartRead();
                return;
            }
            // A newer ShowEntry that needed no read still raises request_, so this stale result is
            // dropped.
            if (request != request_)
                return;
            bytes_ = bytes;
            truncated_ = truncated;
            OnDecoded(request, *decoded);
        });
    });
}

void PackPreview::StartDecode(std::shared_ptr<const std::string> bytes, bool truncated) {
    ++inFlight_;
    // This raises request_ itself, so a decode still running for an earlier encoding choice is
    // dropped when it arrives. The bytes are shared between decodes.
    const std::uint64_t request = ++request_;
    jobs_.Start(
        [this, request, bytes, truncated, forced = ChosenEncoding()]() -> PackJobs::Delivery {
            auto decoded = std::make_shared<Decoded>();
            DecodeInto(*decoded, *bytes, truncated, forced);
            return [this, request, decoded] {
                --inFlight_;
                if (request == request_)
                    OnDecoded(request, *decoded);
            };
        });
}

void PackPreview::OnDecoded(std::uint64_t /*request*/, const Decoded& decoded) {
    // On failure the message replaces the text, and the sink is told (the window skips a message
    // it has already shown for the listing).
    if (!decoded.error.ok()) {
        const std::string_view message = pack::UserMessage(decoded.error.kind);
        const QString text =
            QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
        ShowNote(text);
        emit shown();
        if (reportError_)
            reportError_(text);
        return;
    }
    // The decoded text is kept so that SetConversion can redraw it without another decode.
    shownText_ = std::make_shared<const Decoded>(decoded);
    ShowText();
}

void PackPreview::SetConversion(const pack::SubtitleConversion& conversion) {
    if (conversion == conversion_)
        return;
    conversion_ = conversion;
    // While a note or an error is on show, the conversion is only stored; the next ShowText uses
    // it.
    if (shownText_)
        ShowText();
}

// The text as it will be written: the chosen conversion runs here, on the GUI thread, over at
// most what a preview reads (kPreviewBytes), which it converts well within a frame.
void PackPreview::ShowText() {
    const Decoded& decoded = *shownText_;
    pack::ConvertedSubtitle converted;
    // A conversion that changes nothing shows the decoded text directly, without running
    // ConvertSubtitle.
    const bool converting = !conversion_.changesNothing();
    if (converting)
        converted = pack::ConvertSubtitle(decoded.utf8, conversion_);
    const std::string_view text = converting ? std::string_view(converted.text) : decoded.utf8;
    bool more = false;
    const std::string_view first = FirstLines(text, kPreviewLines, &more);
    // Plain text only: whatever the subtitle holds ("<font>", "{\an8}") shows as it is written.
    text_->setPlainText(QString::fromUtf8(first.data(), static_cast<qsizetype>(first.size())));
    QString info = (decoded.forced ? QStringLiteral("编码：%1（手动选择）")
                                   : QStringLiteral("检测到的编码：%1"))
                       .arg(EncodingText(decoded.encoding)) +
                   QStringLiteral("　字形：%1").arg(ScriptText(decoded.script));
    if (!decoded.exact)
        info += QStringLiteral("　有无法解码的字节");
    if (converting && converted.changed)
        info += QStringLiteral("　显示转换后的结果");
    // dialogueNote counts only when the text changed. Otherwise, notes from a conversion mean it
    // could not apply, and the text is written unchanged.
    if (converting && converted.changed && !converted.dialogueNote.empty())
        info += QStringLiteral("（%1）").arg(QString::fromStdString(converted.dialogueNote));
    else if (converting && !converted.notes.empty())
        info += QStringLiteral("　不能转换，按原样写入");
    // The limit is noted when FirstLines left lines over, or when the read itself stopped early.
    if (more || decoded.truncated)
        info += QStringLiteral("　（只显示前 %1 行）").arg(kPreviewLines);
    info_->setText(info);
    emit shown();
}

void PackPreview::OnEncodingChosen(int /*index*/) {
    // The choice is stored or erased for id_; the window passes overrides() to the extraction
    // plan.
    if (const auto chosen = ChosenEncoding())
        overrides_[id_] = *chosen;
    else
        overrides_.erase(id_);
    // Bytes on hand are decoded again. A running read is flagged so that it restarts with the new
    // choice. Otherwise, an entry with a non-empty chain is read anew.
    if (bytes_)
        StartDecode(bytes_, truncated_);
    else if (reading_)
        readWaiting_ = true;  // the running read decodes with the former choice
    else if (!id_.chain.empty())
        StartRead();
}

void PackPreview::ShowNote(const QString& note) {
    // Clearing shownText_ keeps SetConversion from redrawing text over the note.
    shownText_.reset();
    text_->setPlainText(note);
    info_->clear();
}

std::optional<TextEncoding> PackPreview::ChosenEncoding() const {
    const int value = encodingBox_->currentData().toInt();
    if (value < 0)
        return std::nullopt;
    return static_cast<TextEncoding>(value);
}

}  // namespace varneth
