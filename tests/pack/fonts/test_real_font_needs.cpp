// Real fansub scripts no one here wrote (../shared/fixtures/real-subtitles): each lists the
// families its drawn lines use, and a few of them, checked by hand in the files, draw the
// characters they should. Prints each file's families with their faces and character counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "font_summary.h"
#include "pack/encoding/subtitle_text.h"
#include "pack/fonts/font_needs.h"

namespace varneth::pack {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(RealFontNeeds, PrintAll) {
    const std::filesystem::path folder = VARNETH_REAL_SUBTITLES;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".ass" && entry.path().extension() != ".ssa")
            continue;
        const DecodedSubtitle decoded = DecodeSubtitle(ReadFile(entry.path()));
        const AssFontNeeds needs = ReadAssFontNeeds(decoded.utf8);
        std::cout << name << "\n";
        for (const FontFamilyNeed& family : needs.families) {
            std::cout << "  " << family.family << (family.vertical ? " @" : "") << " events "
                      << family.events << " chars " << family.characters.size();
            for (const FontFaceNeed& face : family.faces)
                std::cout << " [" << FontFaceName(face.face) << " " << face.characters.size()
                          << "]";
            if (family.characters.size() < 40)
                std::cout << " " << testing::Characters(family.characters);
            std::cout << "\n";
        }
        for (const std::string& note : needs.notes)
            std::cout << "  note: " << note << "\n";
        for (const EmbeddedFont& font : needs.embedded.fonts)
            std::cout << "  embedded " << font.fileName << " " << font.size << " " << font.problem
                      << "\n";
    }
}

}  // namespace
}  // namespace varneth::pack
