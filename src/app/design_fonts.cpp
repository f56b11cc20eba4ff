#include "app/design_fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>

namespace varneth {

namespace {

// FreeType's hinter analyses each Chinese glyph's outline before it is drawn, the largest part of
// the main window's first frame; unhinted, that frame comes a sixth sooner, and at these sizes
// the text looks the same. Windows draws the design's fonts with the system's own renderer and
// their own hints.
#ifdef _WIN32
constexpr QFont::HintingPreference kTextHinting = QFont::PreferDefaultHinting;
#else
constexpr QFont::HintingPreference kTextHinting = QFont::PreferNoHinting;
#endif

// Each design font with the font of the same character set and look that stands in for it.
struct Substitution {
    const char* designName;
    const char* standIn;
};
constexpr Substitution kSubstitutions[] = {
    {kFontYaHei, "WenQuanYi Micro Hei"},
    {kFontKai, "AR PL UKai CN"},
    {kFontNewSong, "AR PL UMing CN"},
};

}  // namespace

void PrepareDesignFonts() {
    for (const Substitution& s : kSubstitutions) {
        const QString name = QString::fromUtf8(s.designName);
        if (!QFont::substitutes(name).contains(QString::fromLatin1(s.standIn)))
            QFont::insertSubstitution(name, QString::fromLatin1(s.standIn));
    }
    QFont font = QApplication::font();
    if (font.hintingPreference() != kTextHinting) {
        font.setHintingPreference(kTextHinting);
        QApplication::setFont(font);
    }
}

QString DesignFamily(const char* family) {
    const QString name = QString::fromUtf8(family);
#ifndef _WIN32
    // Asked for by a name that is not installed, Qt searches fontconfig's fallbacks for that name
    // before it tries the stand-in, once for each script: a millisecond of the first frame for
    // every design font. (Windows knows its fonts by localised names as well; there the design's
    // name is always asked for.)
    if (!QFontDatabase::families().contains(name)) {
        for (const Substitution& s : kSubstitutions)
            if (name == QString::fromUtf8(s.designName))
                return QString::fromLatin1(s.standIn);
    }
#endif
    return name;
}

QFont DesignFont(const char* family, int characterHeight, bool bold) {
    QFont font(DesignFamily(family));
    // The design asks for a character height, the em square without internal leading (what a
    // negative height asks for on Windows). Qt's pixel size is that same em size as FreeType
    // scales it; the line height Qt reports (ascent + descent) is larger, about 1.2 em for these
    // fonts. So the design's number is passed on unchanged.
    font.setPixelSize(characterHeight);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(kTextHinting);
    return font;
}

}  // namespace varneth
