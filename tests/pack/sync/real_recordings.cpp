/*
 * Loads real recordings and their cue timings from the build's media folders, caching each under a
 * lock, and joins the spoken ones into one long episode over a looped music bed. SrtOf writes
 * lines back as SRT, MovedLines shifts a subtitle by a known function while keeping the original
 * starts as truth, and JudgeStarts scores recovered starts against that truth.
 */
#include "real_recordings.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>

#include "pack/subtitle/subtitle_clock.h"
#include "pack/subtitle/subtitle_document.h"
#include "synthetic_episode.h"

namespace varneth::pack::testing {
namespace {

// Samples per millisecond at 16 kHz: 32000 samples are 2000 ms.
constexpr std::int64_t kSamplesPerMs = 16;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Recording Load(const std::string& name) {
    Recording recording;
    recording.samples = ReadRawSamples(std::string(VARNETH_SYNC_MEDIA) + "/" + name + ".f32");
    const std::string srt = ReadText(std::string(VARNETH_REAL_MEDIA) + "/" + name + ".srt");
    const SubtitleDocument document = ReadSrt(srt);
    // Cues the reader marks as dropped are left out of the lines.
    for (const SubtitleCue& cue : document.cues)
        if (!cue.dropped)
            recording.lines.push_back({cue.startMs, cue.endMs, std::string(cue.text)});
    return recording;
}

void Append(Recording& out, const Recording& part, float gain) {
    // Lines of the appended part are offset by the length already present: after 32000 samples, a
    // line at 500 ms lands at 2500 ms.
    const std::int64_t at = static_cast<std::int64_t>(out.samples.size()) / kSamplesPerMs;
    for (float s : part.samples)
        out.samples.push_back(s * gain);
    for (const TimedLine& line : part.lines)
        out.lines.push_back({line.startMs + at, line.endMs + at, line.text});
}

void AppendSilence(Recording& out, std::int64_t ms) {
    out.samples.resize(out.samples.size() + static_cast<std::size_t>(ms * kSamplesPerMs), 0.0f);
}

}  // namespace

const Recording& RealRecording(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, Recording> loaded;
    // The lock makes the first use of a name load it once even across threads, and std::map keeps
    // references to its values valid through later inserts, so the returned reference stays
    // usable.
    const std::lock_guard lock(mutex);
    auto found = loaded.find(name);
    if (found == loaded.end())
        found = loaded.emplace(name, Load(name)).first;
    return found->second;
}

const std::vector<std::string>& RealSpeechNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        std::istringstream list(VARNETH_REAL_RECORDINGS);
        for (std::string name; std::getline(list, name, ',');)
            if (name.rfind("zxx.", 0) != 0)
                all.push_back(name);
        return all;
    }();
    return names;
}

const Recording& JoinedEpisode() {
    static const Recording episode = [] {
        Recording out;
        // A fixed seed, so every run builds the same episode.
        Random random(32);
        AppendSilence(out, 2000);
        const Recording& bed = RealRecording("zxx.librosa-hungarian-dance5");
        int n = 0;
        for (const std::string& name : RealSpeechNames()) {
            // Every third recording follows a stretch of music alone, as a scene change would.
            if (++n % 3 == 0) {
                const auto from = out.samples.size();
                AppendSilence(out, static_cast<std::int64_t>(random.Uniform(10'000, 20'000)));
                // A whole number of seconds, 0 to 19, into the bed, so these stretches need not
                // all begin on the same music.
                const std::size_t offset = static_cast<std::size_t>(random.Below(20)) * 16000;
                // i counts from the start of the episode, so the bed index is the offset plus that
                // position, wrapped by the modulo.
                for (std::size_t i = from; i < out.samples.size(); ++i)
                    out.samples[i] += 0.8f * bed.samples[(offset + i) % bed.samples.size()];
            }
            Append(out, RealRecording(name), 1.0f);
            AppendSilence(out, static_cast<std::int64_t>(random.Uniform(1000, 3000)));
        }
        // The bed under everything, looped.
        for (std::size_t i = 0; i < out.samples.size(); ++i)
            out.samples[i] += 0.25f * bed.samples[i % bed.samples.size()];
        return out;
    }();
    return episode;
}

std::string SrtOf(const std::vector<TimedLine>& lines) {
    std::string srt;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        srt += std::to_string(i + 1) + "\n";
        AppendSrtTime(srt, lines[i].startMs);
        srt += " --> ";
        AppendSrtTime(srt, lines[i].endMs);
        srt += "\n" + lines[i].text + "\n\n";
    }
    return srt;
}

std::vector<TimedLine> MovedLines(const std::vector<TimedLine>& lines,
                                  const std::function<std::int64_t(std::int64_t)>& move,
                                  std::vector<std::int64_t>& truth) {
    std::vector<TimedLine> moved;
    truth.clear();
    for (const TimedLine& line : lines) {
        const std::int64_t start = move(line.startMs);
        if (start < 0)
            continue;
        // The end is kept at least 1 ms after the start; with a move subtracting 3000, a line at
        // 1000 ms is dropped and one from 4000 to 5000 ms becomes 1000 to 2000 ms.
        moved.push_back({start, std::max(move(line.endMs), start + 1), line.text});
        truth.push_back(line.startMs);
    }
    return moved;
}

StartErrors JudgeStarts(const std::vector<std::int64_t>& starts,
                        const std::vector<std::int64_t>& truth) {
    StartErrors errors;
    std::vector<std::int64_t> absolute, signedErrors;
    // Starts and truth are paired by position, up to the shorter of the two.
    for (std::size_t i = 0; i < starts.size() && i < truth.size(); ++i) {
        signedErrors.push_back(starts[i] - truth[i]);
        absolute.push_back(std::abs(starts[i] - truth[i]));
    }
    if (absolute.empty())
        return errors;
    errors.within100 = static_cast<double>(std::count_if(absolute.begin(), absolute.end(),
                                                         [](std::int64_t e) { return e <= 100; })) /
                       static_cast<double>(absolute.size());
    // With an even count this picks the upper of the two middle values: absolute errors 10, 20,
    // 30, 40 give 30. The signed median is chosen on its own, so it need not come from the same
    // line.
    const auto middle = absolute.size() / 2;
    std::nth_element(absolute.begin(), absolute.begin() + middle, absolute.end());
    std::nth_element(signedErrors.begin(), signedErrors.begin() + middle, signedErrors.end());
    errors.medianMs = absolute[middle];
    errors.medianSignedMs = signedErrors[middle];
    return errors;
}

}  // namespace varneth::pack::testing
