#pragma once
// The pack window's preview: the first lines of the selected subtitle as plain text (never
// markup), as the chosen conversion will write it, with the encoding and the script that were
// detected. The user may override the
// encoding; the preview follows at once, and the choice is kept per entry for the extraction.
// Entries are read and decoded on a worker (PackJobs); while one read runs, only the latest
// selection waits, so holding an arrow key does not pile up reads of a large pack. An entry is read
// by its id, in one pass that ends at it, and the read hears the window's closing.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QWidget>

#include "pack/base/entry_bytes.h"
#include "pack/base/pack_entry.h"
#include "pack/encoding/subtitle_text.h"
#include "pack/subtitle/subtitle_conversion.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace varneth {

class PackJobs;

inline constexpr int kPreviewLines = 200;
// What is read of an entry for its preview: far more than 200 lines of any subtitle, and enough
// for the encoding's detection, yet small enough to read and decode well within a frame or two.
inline constexpr std::uint64_t kPreviewBytes = 1 << 20;

// `bytes` cut after its last line end, so that a read cut short never ends inside a character
// (a UTF-16 line end keeps both of its bytes). Unchanged when it holds no line end.
std::string_view WholeLines(std::string_view bytes);
// The first `count` lines of text, line ends as they are; `more` says whether more follow.
std::string_view FirstLines(std::string_view text, int count, bool* more = nullptr);
// "GB18030", "Big5", ... as the preview names them.
QString EncodingText(pack::TextEncoding encoding);

class PackPreview : public QWidget {
    Q_OBJECT
  public:
    struct Decoded;  // made on a worker
    using ErrorSink = std::function<void(const QString& message)>;

    // `cancel`, set from the GUI thread when the window goes, ends a read on its way.
    PackPreview(PackJobs& jobs, ErrorSink reportError, const std::atomic<bool>* cancel,
                QWidget* parent = nullptr);

    void SetPack(std::filesystem::path pack);
    // Shows the entry `id`; `subtitle` and `readable` say whether there is text to show.
    void ShowEntry(const pack::EntryId& id, bool subtitle, bool readable);
    // The conversion the extraction will make; the text shown follows it at once.
    void SetConversion(const pack::SubtitleConversion& conversion);
    // The encodings the user chose, per entry.
    [[nodiscard]] const std::map<pack::EntryId, pack::TextEncoding>& overrides() const {
        return overrides_;
    }
    // True while a read or decode is on its way (tests wait for it).
    [[nodiscard]] bool busy() const { return inFlight_ > 0; }

  signals:
    void shown();  // the preview now shows the latest request's text

  private:
    void StartRead();
    void StartDecode(std::shared_ptr<const std::string> bytes, bool truncated);
    void OnDecoded(std::uint64_t request, const Decoded& decoded);
    void OnEncodingChosen(int index);
    void ShowNote(const QString& note);
    void ShowText();
    [[nodiscard]] std::optional<pack::TextEncoding> ChosenEncoding() const;

    PackJobs& jobs_;
    ErrorSink reportError_;
    const std::atomic<bool>* cancel_;
    std::filesystem::path pack_;

    pack::EntryId id_;  // the entry shown or on its way
    std::uint64_t request_ = 0;
    int inFlight_ = 0;                          // reads and decodes on their way
    bool reading_ = false;                      // a read runs
    bool readWaiting_ = false;                  // a newer selection waits for the running read
    std::shared_ptr<const std::string> bytes_;  // what was read of the entry shown
    bool truncated_ = false;
    std::map<pack::EntryId, pack::TextEncoding> overrides_;
    pack::SubtitleConversion conversion_;
    std::shared_ptr<const Decoded> shownText_;  // the decoded text on show, for a new conversion

    QComboBox* encodingBox_;
    QLabel* info_;
    QPlainTextEdit* text_;
};

}  // namespace varneth
