#pragma once
// Text from a server (a file name, a status line, an address) is shown as the characters it
// holds. Labels and message boxes that show it are set to Qt::PlainText, so markup stays text;
// this takes care of the bidirectional controls, which plain text still obeys: a right-to-left
// override would silently reorder what follows it ("a\u202Etrs.exe" shows as "aexe.srt").
#include <QString>

namespace varneth {

// `text` with every bidirectional control (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to
// U+2069) shown as U+FFFD; everything else unchanged.
QString LiteralText(const QString& text);

}  // namespace varneth
