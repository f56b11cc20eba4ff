// ASS override blocks into SRT: what a TV's SRT renderer can show (italics, bold) is kept as tags;
// what it cannot (fonts, colours, moves, karaoke timing, vector drawings) is dropped. A drawing
// must never leak its commands ("m 0 0 l 100 0 …") into the text.
#include <array>

#include "pack/subtitle/srt_text.h"

namespace varneth::pack {
namespace {

bool AllDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

int Value(std::string_view digits) {
    int value = 0;
    for (char c : digits.substr(0, 6))
        value = value * 10 + (c - '0');
    return value;
}

class SrtBuilder {
  public:
    void Block(std::string_view block) {
        std::size_t slash;
        while ((slash = block.find('\\')) != std::string_view::npos) {
            block.remove_prefix(slash + 1);
            const std::string_view tag = block.substr(0, block.find_first_of("\\("));
            if (tag.empty())
                continue;
            const std::string_view value = tag.substr(1);
            // Only a name followed by digits alone: "\blur", "\bord", "\iclip", "\pos" are others.
            if (tag[0] == 'i' && AllDigits(value))
                wantItalic_ = !value.empty() && Value(value) != 0;
            else if (tag[0] == 'b' && AllDigits(value))
                wantBold_ = !value.empty() && (Value(value) == 1 || Value(value) >= 600);
            else if (tag[0] == 'p' && AllDigits(value) && !value.empty())
                drawing_ = Value(value) != 0;
            else if (tag[0] == 'r')
                wantItalic_ = wantBold_ = false;
        }
    }

    void Text(char c) {
        if (drawing_)
            return;
        if (c == ' ' || c == '\t') {
            spaces_.push_back(c);
            return;
        }
        // Spaces go outside the tags: after those that close, before those that open.
        CloseTags();
        line_.append(spaces_);
        spaces_.clear();
        OpenTags();
        line_.push_back(c);
    }

    void HardSpace() {
        if (!drawing_)
            spaces_.append("\xC2\xA0");
    }

    void Break() {
        if (!drawing_)
            EndLine();
    }

    std::string Finish() {
        EndLine();
        // Tags still open close on the last line that shows something.
        for (std::size_t i = open_.size(); i-- > 0;)
            if (open_[i] != 0)
                out_.append(open_[i] == 'i' ? "</i>" : "</b>");
        return out_;
    }

  private:
    // Spaces at the end of a line go; a line of nothing but spaces goes whole.
    void EndLine() {
        if (!line_.empty()) {
            if (!out_.empty())
                out_.push_back('\n');
            out_.append(line_);
        }
        line_.clear();
        spaces_.clear();
    }

    // Tags open and close just before text, so an empty line or a drawing leaves none behind.
    [[nodiscard]] bool IsOpen(char tag) const { return open_[0] == tag || open_[1] == tag; }

    void CloseTags() {
        const bool closeItalic = IsOpen('i') && !wantItalic_;
        const bool closeBold = IsOpen('b') && !wantBold_;
        if (!closeItalic && !closeBold)
            return;
        // Closing the outer tag closes the inner one too; it reopens if still wanted.
        const bool outer = (open_[0] == 'i' && closeItalic) || (open_[0] == 'b' && closeBold);
        for (std::size_t i = open_.size(); i-- > (outer ? 0 : 1);) {
            if (open_[i] != 0)
                line_.append(open_[i] == 'i' ? "</i>" : "</b>");
            open_[i] = 0;
        }
    }

    void OpenTags() {
        if (wantItalic_ && !IsOpen('i'))
            Open('i');
        if (wantBold_ && !IsOpen('b'))
            Open('b');
    }

    void Open(char tag) {
        open_[open_[0] == 0 ? 0 : 1] = tag;
        line_.append(tag == 'i' ? "<i>" : "<b>");
    }

    std::string out_;
    std::string line_;
    std::string spaces_;          // written only when something visible follows on the line
    std::array<char, 2> open_{};  // open tags, outer first
    bool wantItalic_ = false, wantBold_ = false, drawing_ = false;
};

}  // namespace

std::string AssTextToSrt(std::string_view assText) {
    SrtBuilder builder;
    bool braceCanClose = true;  // false once a "{" found no "}": none can follow it either
    for (std::size_t i = 0; i < assText.size(); ++i) {
        const char c = assText[i];
        if (c == '{' && braceCanClose) {
            const std::size_t close = assText.find('}', i);
            if (close != std::string_view::npos) {
                builder.Block(assText.substr(i + 1, close - i - 1));
                i = close;
                continue;
            }
            braceCanClose = false;  // an unterminated "{" is shown as text
        }
        if (c == '\\' && i + 1 < assText.size()) {
            const char next = assText[i + 1];
            if (next == 'N' || next == 'n') {
                builder.Break();
                ++i;
                continue;
            }
            if (next == 'h') {
                builder.HardSpace();
                ++i;
                continue;
            }
        }
        builder.Text(c);
    }
    return builder.Finish();
}

}  // namespace varneth::pack
