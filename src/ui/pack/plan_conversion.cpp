#include "ui/pack/plan_conversion.h"

#include "pack/nested_pack.h"

namespace varneth {

namespace {

// Only the formats the cue model reads become SRT; a .sub may be a VobSub bitmap.
bool WritesSrt(const pack::PlannedEntry& entry) {
    return entry.converted && entry.conversion.subtitle.format == pack::SubtitleTarget::Srt &&
           pack::HasExtensionAmong(entry.entry, {"ass", "ssa", "vtt"});
}

const pack::PackEntry* FindEntry(const pack::PackListing& index, const pack::EntryId& id) {
    for (const pack::PackEntry& entry : index.entries) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

}  // namespace

pack::LanguageTag TagAfterLines(pack::LanguageTag tag, pack::LineChoice lines) {
    using pack::LanguageTag;
    if (lines == pack::LineChoice::English)
        return tag == LanguageTag::Unknown ? tag : LanguageTag::Eng;
    if (lines == pack::LineChoice::Chinese) {
        if (tag == LanguageTag::ChsEng)
            return LanguageTag::Chs;
        if (tag == LanguageTag::ChtEng)
            return LanguageTag::Cht;
    }
    return tag;
}

std::string NamingPath(const pack::PlannedEntry& entry) {
    if (!WritesSrt(entry))
        return entry.entry;
    const std::size_t slash = entry.entry.rfind('/');
    const std::size_t dot = entry.entry.rfind('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? entry.entry.substr(0, dot) : entry.entry) + ".srt";
}

void ApplySubtitleConversion(pack::ExtractionPlan& plan, const pack::PackListing& index,
                             const pack::SubtitleConversion& conversion,
                             const std::map<pack::EntryId, pack::TextEncoding>& sourceEncodings,
                             const std::filesystem::path& forVideo) {
    if (conversion.changesNothing())
        return;
    std::optional<pack::VideoNamer> namer;
    if (!forVideo.empty())
        namer.emplace(forVideo);
    for (pack::PlannedEntry& planned : plan.entries) {
        const pack::PackEntry* entry =
            planned.leftOut.ok() ? FindEntry(index, planned.id) : nullptr;
        if (entry == nullptr || !entry->subtitle)
            continue;
        if (pack::IsConvertibleName(planned.entry)) {
            if (!planned.converted) {
                // MakePlan converts only for an encoding or a script; the source reading the user
                // chose counts here as well.
                planned.converted = true;
                if (const auto source = sourceEncodings.find(planned.id);
                    source != sourceEncodings.end())
                    planned.conversion.recode.source = source->second;
            }
            planned.conversion.subtitle = conversion;
            planned.tag = TagAfterLines(planned.tag, conversion.lines);
        }
        // Named again in the pack's order, as MakePlan named them, with the new tags and
        // extensions: a bilingual file kept in Chinese is "chs", not "chs.eng".
        if (namer) {
            planned.target = namer->TargetFor(NamingPath(planned), planned.tag);
        } else if (WritesSrt(planned)) {
            planned.target.replace_extension(".srt");
        }
    }
}

}  // namespace varneth
