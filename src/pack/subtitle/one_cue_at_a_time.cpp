// SRT cues for players that show one cue at a time: a line repeated in cues that touch is one cue,
// and where cues overlap, the time is cut at every start and end, each piece showing the lines of
// every cue shown then, as players that merge cues would show them.
#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "pack/subtitle/dialogue_only.h"

namespace varneth::pack {
namespace {

constexpr std::int64_t kTouchMs = 40;  // less than one frame: a copy's rounding, not a pause
// More cues at once than a screen holds is no dialogue; merging them would only multiply text.
constexpr std::size_t kMaxTogether = 6;
constexpr std::string_view kTop = "{\\an8}";
// A piece shorter than this is a flicker, not something to read.
constexpr std::int64_t kFlickerMs = 200;

void FoldCopies(std::vector<SubtitleCue>& cues, DialogueCounts& counts) {
    std::unordered_map<std::string_view, std::size_t> last;
    last.reserve(cues.size());
    for (std::size_t i = 0; i < cues.size(); ++i) {
        const auto [found, added] = last.try_emplace(cues[i].text, i);
        if (added)
            continue;
        SubtitleCue& earlier = cues[found->second];
        if (earlier.endMs + kTouchMs >= cues[i].startMs) {
            if (cues[i].endMs > earlier.endMs) {
                earlier.endMs = cues[i].endMs;
                earlier.timesEdited = true;
            }
            cues[i].dropped = true;
            ++counts.copies;
        } else {
            found->second = i;
        }
    }
    std::erase_if(cues, [](const SubtitleCue& cue) { return cue.dropped; });
}

std::size_t CountOverlaps(const std::vector<SubtitleCue>& cues) {
    std::size_t overlaps = 0;
    std::int64_t shownUntil = std::numeric_limits<std::int64_t>::min();
    for (const SubtitleCue& cue : cues) {
        overlaps += cue.startMs < shownUntil;
        shownUntil = std::max(shownUntil, cue.endMs);
    }
    return overlaps;
}

bool StartsTop(std::string_view text) {
    return text.substr(0, kTop.size()) == kTop;
}

// The lines of the cues shown together: those at the top first, then in the order they started.
std::string Together(const std::vector<SubtitleCue>& cues, std::vector<std::size_t> shown) {
    std::stable_sort(shown.begin(), shown.end(), [&](std::size_t a, std::size_t b) {
        return StartsTop(cues[a].text) > StartsTop(cues[b].text);
    });
    const bool allTop = std::all_of(shown.begin(), shown.end(),
                                    [&](std::size_t i) { return StartsTop(cues[i].text); });
    std::string text(allTop ? kTop : "");
    for (std::size_t i = 0; i < shown.size(); ++i) {
        std::string_view line = cues[shown[i]].text;
        if (StartsTop(line))
            line.remove_prefix(kTop.size());
        if (i > 0)
            text.push_back('\n');
        text.append(line);
    }
    return text;
}

std::string_view WithoutTop(std::string_view text) {
    return StartsTop(text) ? text.substr(kTop.size()) : text;
}

bool HasLines(std::string_view text, std::string_view lines) {
    text = WithoutTop(text);
    lines = WithoutTop(lines);
    return text.size() > lines.size() && text.find(lines) != std::string_view::npos;
}

// A cue that runs a moment into the next one is sloppy timing, not two lines meant together: it
// ends where the next begins.
void TrimSmallOverlaps(std::vector<SubtitleCue>& cues) {
    constexpr std::size_t kLookAhead = 64;  // cues that start while this one shows, at most
    for (std::size_t i = 0; i < cues.size(); ++i) {
        SubtitleCue& cue = cues[i];
        for (std::size_t j = i + 1;
             j < cues.size() && j <= i + kLookAhead && cues[j].startMs < cue.endMs; ++j) {
            const SubtitleCue& later = cues[j];
            if (later.startMs > cue.startMs && cue.endMs - later.startMs < kFlickerMs &&
                cue.endMs <= later.endMs) {
                cue.endMs = later.startMs;
                cue.timesEdited = true;
                break;
            }
        }
    }
}

// Where one cue outlasts the other by a moment, the piece with its lines alone would flicker:
// the piece beside it, which shows those lines too, takes its time instead.
void AbsorbFlickers(std::vector<SubtitleCue>& pieces) {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SubtitleCue& piece = pieces[i];
        if (piece.endMs - piece.startMs >= kFlickerMs)
            continue;
        if (i > 0 && !pieces[i - 1].dropped && pieces[i - 1].endMs == piece.startMs &&
            HasLines(pieces[i - 1].text, piece.text)) {
            pieces[i - 1].endMs = piece.endMs;
            piece.dropped = true;
        } else if (i + 1 < pieces.size() && pieces[i + 1].startMs == piece.endMs &&
                   HasLines(pieces[i + 1].text, piece.text)) {
            pieces[i + 1].startMs = piece.startMs;
            piece.dropped = true;
        }
    }
    std::erase_if(pieces, [](const SubtitleCue& cue) { return cue.dropped; });
}

}  // namespace

void OneCueAtATime(SubtitleDocument& document, DialogueCounts& counts) {
    std::vector<SubtitleCue>& cues = document.cues;
    FoldCopies(cues, counts);
    TrimSmallOverlaps(cues);
    const std::size_t overlaps = CountOverlaps(cues);
    if (overlaps == 0)
        return;

    std::vector<SubtitleCue> pieces;
    pieces.reserve(cues.size() + overlaps * 2);
    std::vector<std::size_t> shown;
    std::size_t next = 0;
    std::int64_t at = cues.front().startMs;
    while (next < cues.size() || !shown.empty()) {
        while (next < cues.size() && cues[next].startMs <= at)
            shown.push_back(next++);
        if (shown.size() > kMaxTogether) {
            counts.crowded = true;
            return;  // the cues stay as they were
        }
        std::int64_t until =
            next < cues.size() ? cues[next].startMs : std::numeric_limits<std::int64_t>::max();
        for (std::size_t i : shown)
            until = std::min(until, cues[i].endMs);
        if (!shown.empty() && until > at) {
            SubtitleCue piece = cues[shown.front()];
            piece.startMs = at;
            piece.endMs = until;
            piece.timesEdited = true;
            if (shown.size() > 1) {
                std::string text = Together(cues, shown);
                if (!pieces.empty() && pieces.back().endMs == at && pieces.back().text == text) {
                    pieces.back().endMs = until;
                } else {
                    piece.text = document.Own(std::move(text));
                    piece.textEdited = true;
                    pieces.push_back(piece);
                }
            } else if (!pieces.empty() && pieces.back().endMs == at &&
                       pieces.back().text == piece.text) {
                pieces.back().endMs = until;
            } else {
                pieces.push_back(piece);
            }
        }
        std::erase_if(shown, [&](std::size_t i) { return cues[i].endMs <= until; });
        at = shown.empty() && next < cues.size() ? std::max(until, cues[next].startMs) : until;
    }
    AbsorbFlickers(pieces);
    cues = std::move(pieces);
    counts.overlaps += overlaps;
}

std::string DialogueNote(const DialogueCounts& counts) {
    const auto number = [](std::size_t value) {
        std::string digits = std::to_string(value);
        for (std::size_t at = digits.size(); at > 3; at -= 3)
            digits.insert(at - 3, ",");
        return digits;
    };
    std::string note;
    if (counts.fellBack)
        note = "没有找到对白，特效行全部保留";
    if (counts.decoration > 0 || counts.copies > 0) {
        if (!note.empty())
            note += "，";
        note += "去掉 " + number(counts.decoration) + " 条特效/注释行，合并 " +
                number(counts.copies) + " 条重复行";
    }
    if (counts.overlaps > 0)
        note += (note.empty() ? "" : "，") + std::string("重叠的 ") + number(counts.overlaps) +
                " 条与前一条同屏显示";
    if (counts.crowded)
        note += (note.empty() ? "" : "，") + std::string("同时出现的字幕太多，重叠未合并");
    return note;
}

}  // namespace varneth::pack
