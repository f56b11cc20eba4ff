/*
 * Maps each naming profile to and from its command-line word, and gives the tag text a profile
 * writes for a guessed language: the chs profile uses TagText as it stands, and the iso profile
 * writes its own spellings, which end in an ISO code.
 */
#include "pack/naming/naming_profile.h"

namespace varneth::pack {

std::string_view NamingProfileName(NamingProfile profile) {
    return profile == NamingProfile::Iso ? "iso" : "chs";
}

// Compares against each profile's own name, so parsing accepts exactly what NamingProfileName
// prints, in that case only; `out` is left untouched when nothing matches.
bool ParseNamingProfile(std::string_view name, NamingProfile& out) {
    for (NamingProfile profile : {NamingProfile::Chs, NamingProfile::Iso})
        if (name == NamingProfileName(profile)) {
            out = profile;
            return true;
        }
    return false;
}

std::string_view ProfileTagText(LanguageTag tag, NamingProfile profile) {
    if (profile == NamingProfile::Chs)
        return TagText(tag);
    switch (tag) {
        case LanguageTag::Chs:
            return "chs.zh";
        case LanguageTag::Cht:
            return "cht.zh";
        case LanguageTag::ChsEng:
            return "chs.eng.zh";
        case LanguageTag::ChtEng:
            return "cht.eng.zh";
        case LanguageTag::Eng:
            return "en";
        case LanguageTag::Jpn:
            return "ja";
        case LanguageTag::Unknown:
            return {};
    }
    // Reached only for a value outside the listed cases, which then gets the same empty tag as
    // Unknown.
    return {};
}

}  // namespace varneth::pack
