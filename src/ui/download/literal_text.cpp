#include "ui/download/literal_text.h"

namespace varneth {

namespace {

// Unicode's Bidi_Control characters: the marks, embeddings, overrides and isolates.
bool IsBidiControl(char16_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

QString LiteralText(const QString& text) {
    QString shown = text;
    for (QChar& c : shown) {
        // The replacement character marks the place: dropping the control would hide that the
        // name holds one.
        if (IsBidiControl(c.unicode()))
            c = QChar::ReplacementCharacter;
    }
    return shown;
}

}  // namespace varneth
