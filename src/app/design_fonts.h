#pragma once
// The fonts of the window design. The design keeps its own font names; a system without one of
// them uses a font with the same character set and look.
#include <QFont>

namespace varneth {

inline constexpr const char* kFontYaHei = "微软雅黑";
inline constexpr const char* kFontKai = "楷体";
inline constexpr const char* kFontNewSong = "新宋体";

// Maps the design's font names to the fonts that stand in for them, and gives the application's
// own font the hinting of the design fonts. Idempotent; call before any window.
void PrepareDesignFonts();

// The family a design font is asked for by: its own name where it is installed (always on
// Windows, whose fonts they are), else the font that stands in for it.
QString DesignFamily(const char* family);

// A design font asked for by character height in pixels (the em height, without the line gap).
QFont DesignFont(const char* family, int characterHeight, bool bold = false);

}  // namespace varneth
