// The joints are as clean as the rest: a sine's residual (worst joint frame against the worst other frame) and pink
// noise's signal-to-noise ratio around each joint, against the same measures over the whole file.
#include "split_fixtures.h"
#include "table_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ulvex::fixtures {
namespace {

constexpr int kRate = 44100;
constexpr size_t kFrame = 1152;
constexpr double kSeconds = 6.0;

// Per frame of the first channel: the energy of the source and of the decoded audio's difference
// from it.
struct FrameEnergies {
    std::vector<double> signal;
    std::vector<double> error;
};

FrameEnergies energies(const Pcm& source, const Pcm& decoded) {
    FrameEnergies result;
    const auto channels = static_cast<size_t>(source.channels);
    for (size_t frame = 0; (frame + 1) * kFrame <= std::min(source.frames(), decoded.frames()); ++frame) {
        double signal = 0.0;
        double error = 0.0;
        for (size_t i = frame * kFrame; i < (frame + 1) * kFrame; ++i) {
            const double s = source.samples[i * channels];
            const double d = decoded.samples[i * channels] - s;
            signal += s * s;
            error += d * d;
        }
        result.signal.push_back(signal);
        result.error.push_back(error);
    }
    return result;
}

// The frames that hear a joint: the encoder delay puts a cut at frame k of the stream 1105 samples
// before frame k of the source, and the overlap of the filter banks spreads it over a frame each side.
std::vector<bool> jointFrames(size_t frames) {
    const auto segmentFrames = static_cast<size_t>(std::lround(kShortSegmentSeconds * kRate / kFrame));
    std::vector<bool> near(frames, false);
    for (size_t cut = segmentFrames; cut < frames; cut += segmentFrames)
        for (size_t f = cut - 3; f < std::min(cut + 1, frames); ++f) near[f] = true;
    return near;
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

struct SoundRow {
    const char* name;
    LameMp3Format::Settings settings;
};

LameMp3Format::Settings settingsOf(int16_t preset, int32_t kbps) {
    LameMp3Format::Settings settings;
    settings.preset = preset;
    settings.bitrate = kbps;
    return settings;
}

const SoundRow kRows[] = {{"Cbr128", settingsOf(0, 128)}, {"StandardVbr", settingsOf(2, 0)}};

class JointSound : public ::testing::TestWithParam<SoundRow> {
protected:
    // The source and the gapless decode of its split encode.
    std::pair<Pcm, Pcm> splitAndDecode(const TempDir& dir) const {
        EXPECT_GT(encodeSplitFile(dir.file("source.wav"), dir.file("split.mp3"), GetParam().settings, 2).segments, 8u);
        return {readWav(dir.file("source.wav")), decodeWith("mpg123", dir.file("split.mp3"), dir.file("decoded.wav"))};
    }
};

TEST_P(JointSound, ASinesResidualIsNoLargerAtTheJointsThanElsewhere) {
    TempDir dir;
    makeTone(dir.file("source.wav"), kRate, 2, kSeconds, 1000.0, -6.0);
    const auto [source, decoded] = splitAndDecode(dir);
    ASSERT_EQ(decoded.frames(), source.frames());
    const FrameEnergies e = energies(source, decoded);
    const std::vector<bool> near = jointFrames(e.error.size());
    double worstAtJoints = 0.0;
    double worstElsewhere = 0.0;
    // The first and the last frame hold the encoder's start and end, which are no joints.
    for (size_t f = 1; f + 1 < e.error.size(); ++f)
        (near[f] ? worstAtJoints : worstElsewhere) = std::max(near[f] ? worstAtJoints : worstElsewhere, e.error[f]);
    ASSERT_GT(worstElsewhere, 0.0);
    // A click is tens of decibels above the coding noise; the noise of one frame wanders by a fraction
    // of one (a joint frame within 0.6 dB of the worst other frame over thirty dithered sources).
    const double overDecibels = 10.0 * std::log10(worstAtJoints / worstElsewhere);
    EXPECT_LE(overDecibels, 1.0) << "residual energy " << worstAtJoints << " at a joint, at most " << worstElsewhere
                                 << " elsewhere";
}

TEST_P(JointSound, PinkNoisesSignalToNoiseRatioAtTheJointsIsWithinOneDecibelOfTheMedian) {
    TempDir dir;
    makePinkNoise(dir.file("source.wav"), kRate, 2, kSeconds);
    const auto [source, decoded] = splitAndDecode(dir);
    ASSERT_EQ(decoded.frames(), source.frames());
    const FrameEnergies e = energies(source, decoded);
    const std::vector<bool> near = jointFrames(e.error.size());
    std::vector<double> perFrame;
    double jointSignal = 0.0;
    double jointError = 0.0;
    for (size_t f = 1; f + 1 < e.error.size(); ++f) {
        perFrame.push_back(10.0 * std::log10(e.signal[f] / e.error[f]));
        if (near[f]) {
            jointSignal += e.signal[f];
            jointError += e.error[f];
        }
    }
    const double atJoints = 10.0 * std::log10(jointSignal / jointError);
    const double typical = median(perFrame);
    EXPECT_NEAR(atJoints, typical, 1.0) << "dB at the joints against the median frame";
}

INSTANTIATE_TEST_SUITE_P(Table, JointSound, ::testing::ValuesIn(kRows), testing::RowName());

}  // namespace
}  // namespace ulvex::fixtures
