#include "pack/sync/text_alignment.h"

#include <algorithm>
#include <unordered_map>

#include "pack/encoding/line_language.h"
#include "pack/subtitle/ass_syntax.h"
#include "pack/subtitle/subtitle_timing.h"
#include "pack/sync/frame_rate_stretches.h"
#include "pack/sync/piece_choice.h"
#include "pack/sync/spoken_cues.h"

namespace varneth::pack {
namespace {

// An anchor agrees with an offset within a quarter second: two timers of one line differ by a
// few frames, a wrong offset by seconds.
constexpr std::int64_t kAgreeMs = 250;
// Lines shorter than this many letters and digits, or of one word, recur too often ("Yes",
// "Thank you") to be matched by their words alone.
constexpr std::size_t kMinKeyLetters = 10;
// Fewer anchors than this make no fit worth writing.
constexpr std::size_t kMinAnchors = 5;
// As against speech: a stretch must bring 15 points more of the anchors into agreement than
// none, since a false stretch agrees with a stretch of the anchors by luck.
constexpr double kStretchGain = 0.15;
// A split must bring three more anchors into agreement: one line matched by chance to a line of
// a recap cannot pay for a split, the lines of a scene can.
constexpr double kSplitPenalty = 3;
constexpr std::size_t kCandidates = 8;
static_assert(kCandidates <= kMaxPieceCandidates);
// Refused below 60% of the anchors agreeing after the fit, and when the fit gains less than five
// points over the timing as it is.
constexpr double kMinAgreement = 0.6;
constexpr double kMinGain = 0.05;

struct Anchor {
    std::int64_t ourMs, theirMs;
};

struct Stretch {
    std::optional<FrameRateChange> change;
    std::int64_t Scale(std::int64_t ms) const { return change ? ScaleTime(ms, *change) : ms; }
};

std::string StripMarkup(std::string_view text) {
    std::string plain;
    char closing = 0;
    for (char c : text) {
        if (closing) {
            closing = c == closing ? 0 : closing;
            continue;
        }
        if (c == '<' || c == '{') {
            closing = c == '<' ? '>' : '}';
            continue;
        }
        plain += c;
    }
    return plain;
}

// Our cue's English words: its English lines, or all of it in a style named for English.
std::string EnglishOf(const SubtitleCue& cue, CueFormat format) {
    const std::string plain = PlainCueText(cue, format);
    const bool englishStyle = format == CueFormat::Ass && StyleNameSaysEnglish(cue.style);
    std::string english;
    std::size_t at = 0;
    while (at <= plain.size()) {
        std::size_t end = plain.find('\n', at);
        if (end == std::string::npos)
            end = plain.size();
        const std::string line = StripMarkup(std::string_view(plain).substr(at, end - at));
        if (englishStyle || SpokenLineLanguage(line) == LineLanguage::English)
            english += line + ' ';
        at = end + 1;
    }
    return english;
}

// The offsets where most anchors agree, best first, each the median of those agreeing.
std::vector<std::int64_t> Candidates(std::vector<std::int64_t> differences) {
    std::sort(differences.begin(), differences.end());
    struct Cluster {
        std::size_t count;
        std::int64_t median;
    };
    std::vector<Cluster> clusters;
    std::size_t end = 0;
    for (std::size_t first = 0; first < differences.size(); ++first) {
        end = std::max(end, first);
        while (end < differences.size() && differences[end] - differences[first] <= 2 * kAgreeMs)
            ++end;
        clusters.push_back({end - first, differences[(first + end - 1) / 2]});
    }
    std::stable_sort(clusters.begin(), clusters.end(),
                     [](const Cluster& a, const Cluster& b) { return a.count > b.count; });
    std::vector<std::int64_t> picked;
    for (const Cluster& cluster : clusters) {
        if (picked.size() == kCandidates)
            break;
        if (std::none_of(picked.begin(), picked.end(), [&](std::int64_t p) {
                return std::abs(p - cluster.median) <= 2 * kAgreeMs;
            }))
            picked.push_back(cluster.median);
    }
    return picked;
}

std::size_t Agreeing(const std::vector<std::int64_t>& differences, std::int64_t offset) {
    return static_cast<std::size_t>(
        std::count_if(differences.begin(), differences.end(),
                      [&](std::int64_t d) { return std::abs(d - offset) <= kAgreeMs; }));
}

}  // namespace

std::string AnchorKey(std::string_view text) {
    std::string key;
    std::size_t letters = 0;
    for (char c : StripMarkup(text)) {
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
            key += lower;
            ++letters;
        } else if (c == '\'') {
            continue;  // "don't" and "dont" are one word
        } else if (!key.empty() && key.back() != ' ') {
            key += ' ';
        }
    }
    while (!key.empty() && key.back() == ' ')
        key.pop_back();
    if (letters < kMinKeyLetters || key.find(' ') == std::string::npos)
        return {};
    return key;
}

bool HasEnglishToAnchor(const SubtitleDocument& document) {
    const std::vector<char> spoken = SpokenCues(document);
    std::size_t keyed = 0;
    for (std::size_t i = 0; i < document.cues.size() && keyed < kMinAnchors; ++i)
        if (spoken[i] && !AnchorKey(EnglishOf(document.cues[i], document.format)).empty())
            ++keyed;
    return keyed >= kMinAnchors;
}

SyncResult AlignToText(const SubtitleDocument& document, std::span<const ReferenceCue> reference) {
    SyncResult result;
    const std::vector<char> spoken = SpokenCues(document);
    struct Keyed {
        std::string key;
        std::int64_t ms;
    };
    std::vector<Keyed> ours;
    std::vector<std::int64_t> starts;  // every cue's start, for the places of the splits
    for (std::size_t i = 0; i < document.cues.size(); ++i) {
        if (document.cues[i].dropped)
            continue;
        starts.push_back(document.cues[i].startMs);
        if (!spoken[i])
            continue;
        ++result.spokenCues;
        if (std::string key = AnchorKey(EnglishOf(document.cues[i], document.format)); !key.empty())
            ours.push_back({std::move(key), document.cues[i].startMs});
    }
    std::sort(starts.begin(), starts.end());
    if (result.spokenCues == 0) {
        result.refusal = SyncRefusal::NoSpokenLines;
        return result;
    }
    if (reference.empty()) {
        result.refusal = SyncRefusal::NoReference;
        return result;
    }
    // Lines found once on each side.
    std::unordered_map<std::string, std::pair<int, int>> counts;
    for (const Keyed& line : ours)
        ++counts[line.key].first;
    std::unordered_map<std::string, std::int64_t> theirs;
    for (const ReferenceCue& cue : reference)
        if (std::string key = AnchorKey(cue.text); !key.empty()) {
            auto& count = counts[key];
            if (++count.second == 1)
                theirs[key] = cue.startMs;
        }
    std::vector<Anchor> anchors;
    for (const Keyed& line : ours)
        if (const auto& count = counts[line.key]; count.first == 1 && count.second == 1)
            anchors.push_back({line.ms, theirs[line.key]});
    std::sort(anchors.begin(), anchors.end(),
              [](const Anchor& a, const Anchor& b) { return a.ourMs < b.ourMs; });
    result.anchors = anchors.size();
    if (anchors.size() < kMinAnchors) {
        result.refusal = SyncRefusal::TooFewAnchors;
        return result;
    }
    const auto share = [&](std::size_t agreeing) {
        return static_cast<double>(agreeing) / static_cast<double>(anchors.size());
    };
    std::vector<std::int64_t> plain;
    for (const Anchor& a : anchors)
        plain.push_back(a.theirMs - a.ourMs);
    result.scoreBefore = share(Agreeing(plain, 0));

    // The stretch, each with its best single offset.
    Stretch stretch;
    std::vector<std::int64_t> differences = plain;
    const auto bestSingle = [&](const std::vector<std::int64_t>& d) {
        const std::vector<std::int64_t> candidates = Candidates(d);
        return share(Agreeing(d, candidates.front()));
    };
    const double unstretched = bestSingle(plain);
    double chosen = unstretched;
    for (const auto& change : FrameRateStretches()) {
        if (!change)
            continue;
        const Stretch candidate{change};
        std::vector<std::int64_t> d;
        for (const Anchor& a : anchors)
            d.push_back(a.theirMs - candidate.Scale(a.ourMs));
        const double fit = bestSingle(d);
        if (fit >= unstretched + kStretchGain && fit > chosen) {
            chosen = fit;
            stretch = candidate;
            differences = std::move(d);
        }
    }

    const std::vector<std::int64_t> candidates = Candidates(differences);
    const std::vector<std::size_t> pick = ChoosePieces(
        anchors.size(), candidates.size(), kSplitPenalty,
        [&](std::size_t i, std::size_t c) {
            return std::abs(differences[i] - candidates[c]) <= kAgreeMs ? 1.0 : 0.0;
        },
        [&](std::size_t i) { return anchors[i].ourMs != anchors[i - 1].ourMs; });
    // Each piece's offset: the median of its agreeing anchors.
    std::vector<std::int64_t> offsets(anchors.size());
    for (std::size_t first = 0; first < anchors.size();) {
        std::size_t last = first;
        while (last + 1 < anchors.size() && pick[last + 1] == pick[first])
            ++last;
        const std::int64_t candidate = candidates[pick[first]];
        std::vector<std::int64_t> agreeing;
        for (std::size_t i = first; i <= last; ++i)
            if (std::abs(differences[i] - candidate) <= kAgreeMs)
                agreeing.push_back(differences[i]);
        std::int64_t offset = candidate;
        if (!agreeing.empty()) {
            std::nth_element(agreeing.begin(), agreeing.begin() + agreeing.size() / 2,
                             agreeing.end());
            offset = agreeing[agreeing.size() / 2];
        }
        std::fill(offsets.begin() + static_cast<std::ptrdiff_t>(first),
                  offsets.begin() + static_cast<std::ptrdiff_t>(last) + 1, offset);
        first = last + 1;
    }

    result.map.frameRate = stretch.change;
    result.map.offsetMs = offsets[0];
    for (std::size_t i = 1; i < anchors.size(); ++i) {
        if (offsets[i] == offsets[i - 1])
            continue;
        // Between the two pieces' anchors the releases part where the lines pause longest: an
        // ad break or a recap falls between scenes.
        const auto from = std::upper_bound(starts.begin(), starts.end(), anchors[i - 1].ourMs);
        const auto to = std::upper_bound(starts.begin(), starts.end(), anchors[i].ourMs);
        std::int64_t at = anchors[i].ourMs, widest = -1;
        for (auto s = from; s != to; ++s)
            if (*s - *(s - 1) > widest) {
                widest = *s - *(s - 1);
                at = *s;
            }
        result.map.splits.push_back({at, offsets[i]});
    }
    std::size_t agreeing = 0;
    for (std::size_t i = 0; i < anchors.size(); ++i)
        agreeing += std::abs(differences[i] - offsets[i]) <= kAgreeMs;
    result.scoreAfter = share(agreeing);

    if (result.scoreAfter < kMinAgreement)
        result.refusal = SyncRefusal::PoorFit;
    else if (result.scoreAfter < result.scoreBefore + kMinGain)
        result.refusal = SyncRefusal::SmallGain;
    return result;
}

}  // namespace varneth::pack
