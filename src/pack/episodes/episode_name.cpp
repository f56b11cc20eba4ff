#include "pack/episodes/episode_name.h"

#include <cstddef>
#include <map>

#include "pack/episodes/episode_forms.h"
#include "pack/episodes/episode_noise.h"
#include "pack/episodes/episode_scan.h"

namespace varneth::pack {
namespace {

using episode_scan::IsDigit;

// A cleaned name with its digit runs taken out: names of one shape differ only in their numbers.
struct Shape {
    std::string key;                // the text with each digit run as '#'
    std::vector<std::string> runs;  // the digit runs, leading zeros dropped
};

Shape ShapeOf(std::string_view cleaned) {
    Shape shape;
    for (std::size_t i = 0; i < cleaned.size();) {
        if (!IsDigit(cleaned[i])) {
            shape.key.push_back(cleaned[i++]);
            continue;
        }
        std::size_t end = i;
        while (end < cleaned.size() && IsDigit(cleaned[end]))
            ++end;
        std::size_t first = i;
        while (first + 1 < end && cleaned[first] == '0')
            ++first;
        shape.key.push_back('#');
        shape.runs.emplace_back(cleaned.substr(first, end - first));
        i = end;
    }
    return shape;
}

// The one digit run that differs across a group of names of one shape; nullopt when none or more
// than one does (then the names say nothing for sure).
std::optional<std::size_t> VaryingRun(const std::vector<const Shape*>& group) {
    std::optional<std::size_t> varying;
    const std::size_t runs = group.front()->runs.size();
    for (std::size_t k = 0; k < runs; ++k) {
        for (const Shape* shape : group) {
            if (shape->runs[k] == group.front()->runs[k])
                continue;
            if (varying)
                return std::nullopt;
            varying = k;
            break;
        }
    }
    return varying;
}

}  // namespace

EpisodeName ReadEpisodeName(std::string_view utf8Name) {
    return ReadCleanedEpisodeName(CleanEpisodeName(utf8Name));
}

std::vector<EpisodeName> ReadEpisodeNames(const std::vector<std::string>& utf8Names) {
    std::vector<EpisodeName> names;
    std::vector<Shape> shapes;
    names.reserve(utf8Names.size());
    shapes.reserve(utf8Names.size());
    for (const std::string& utf8Name : utf8Names) {
        const std::string cleaned = CleanEpisodeName(utf8Name);
        names.push_back(ReadCleanedEpisodeName(cleaned));
        shapes.push_back(ShapeOf(cleaned));
    }

    // Every name counts as evidence of what varies, also one that a form already decided.
    std::map<std::string_view, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < shapes.size(); ++i)
        groups[shapes[i].key].push_back(i);
    for (const auto& [key, members] : groups) {
        if (members.size() < 2)
            continue;
        std::vector<const Shape*> group;
        for (const std::size_t i : members)
            group.push_back(&shapes[i]);
        const auto varying = VaryingRun(group);
        if (!varying)
            continue;
        for (const std::size_t i : members) {
            const std::string& run = shapes[i].runs[*varying];
            if (names[i].rule != EpisodeRule::None || run.size() > 4)
                continue;
            int episode = 0;
            for (const char digit : run)
                episode = episode * 10 + (digit - '0');
            names[i].episode = episode;
            names[i].rule = EpisodeRule::VaryingPart;
        }
    }
    return names;
}

std::string_view RuleName(EpisodeRule rule) {
    switch (rule) {
        case EpisodeRule::None:
            return "none";
        case EpisodeRule::SeasonEpisode:
            return "S01E01";
        case EpisodeRule::HanOrdinal:
            return "第N集";
        case EpisodeRule::EpisodeMark:
            return "E01";
        case EpisodeRule::Loose:
            return "[01]";
        case EpisodeRule::VaryingPart:
            return "varying part";
        case EpisodeRule::AfterTitle:
            return "after the title";
    }
    return "none";
}

}  // namespace varneth::pack
