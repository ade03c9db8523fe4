/*
 * Holds the MP3 format a caller sets and turns it into LAME settings and a readable description.
 * The setters check their value and throw AudioError with kAudioBadFormatValue. Every setter
 * except SelectPreset puts the preset back to 0, so a preset holds only until some single value is
 * changed. configure applies a known preset on its own and ignores the other settings; without one
 * it applies frequency, bitrate and channel mode. describe reads its figures back from the LAME
 * handle, so it reports what configure left there.
 */
#include "lame_mp3_format.h"

#include "audio_file.h"
#include "conversion_error.h"

#include <lame/lame.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace ulvex {

namespace {

struct Preset {
    int16_t number;
    const char* name;
    // A quality of 0 or more selects LAME's default VBR mode at that level.
    int vbrQuality;  // V0..V9; -1 for constant bitrate
    int bitrate;     // kbit/s of a constant-bitrate preset
    int channels;    // 0: as the input
};

// LAME's proven settings.
constexpr std::array<Preset, 5> kPresets{{
    {1, "medium", 4, 0, 0},
    {2, "standard", 2, 0, 0},
    {3, "extreme", 0, 0, 0},
    {4, "insane", -1, 320, 0},
    {5, "voice", -1, 56, 1},
}};

// Maps the converter's channel-mode numbers to LAME's stereo modes.
struct ChannelModeValue {
    int32_t value;
    MPEG_mode mode;
};

// Any other non-zero value means joint stereo.
constexpr std::array<ChannelModeValue, 3> kChannelModes{{{1, STEREO}, {2, JOINT_STEREO}, {3, DUAL_CHANNEL}}};

// The nine rates that MPEG-1, MPEG-2 and MPEG-2.5 define; any other frequency is refused.
constexpr std::array<int32_t, 9> kMpegRates{8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

// Null for 0, which means no preset, and for any unknown number.
const Preset* findPreset(int16_t number) {
    const auto it = std::find_if(kPresets.begin(), kPresets.end(), [&](const Preset& p) { return p.number == number; });
    return it == kPresets.end() ? nullptr : &*it;
}

MPEG_mode stereoMode(int32_t channelMode) {
    for (const auto& m : kChannelModes)
        if (m.value == channelMode) return m.mode;
    return JOINT_STEREO;
}

// Joint stereo and any value not listed fall to the default.
const char* modeName(int mode) {
    switch (mode) {
        case STEREO:
            return "stereo";
        case DUAL_CHANNEL:
            return "dual channel";
        case MONO:
            return "mono";
        default:
            return "joint stereo";
    }
}

// The MPEG version follows from the sampling frequency (LAME's own version number does not
// tell MPEG-2.5 from MPEG-2).
const char* versionName(int rate) {
    // For example, 44100 gives MPEG-1, 22050 gives MPEG-2 and 11025 gives MPEG-2.5.
    if (rate >= 32000) return "MPEG-1";
    return rate >= 16000 ? "MPEG-2" : "MPEG-2.5";
}

[[noreturn]] void badValue(const std::string& what) {
    throw AudioError(kAudioBadFormatValue, what);
}

}  // namespace

void LameMp3Format::SelectPreset(int16_t preset) {
    // 0 is accepted and leaves no preset, so the individual settings apply.
    if (preset != 0 && !findPreset(preset))
        badValue("There is no MP3 preset number " + std::to_string(preset) + " (presets are 1 to " +
                 std::to_string(kPresets.size()) + ").");
    settings_.preset = preset;
}

void LameMp3Format::ChannelMode(int32_t mode) {
    settings_.preset = 0;
    settings_.channelMode = mode;
}

void LameMp3Format::BitRateQuality(int16_t /*quality*/) {
    // The position of the bitrate in the converter's table: the encoder takes the bitrate itself
    // from Bitrate, so there is nothing more to set.
    settings_.preset = 0;
}

void LameMp3Format::Frequency(int32_t hz) {
    // 0 passes the check and keeps the source's rate, since configure sets an output rate only
    // above 0.
    if (hz != 0 && std::find(kMpegRates.begin(), kMpegRates.end(), hz) == kMpegRates.end())
        badValue("MPEG audio has no sampling frequency of " + std::to_string(hz) + " Hz.");
    settings_.preset = 0;
    settings_.frequency = hz;
}

void LameMp3Format::Channels(int32_t channels) {
    // 0 is refused here, so channels can be set only to 1 or 2.
    if (channels != 1 && channels != 2)
        badValue("An MP3 file has 1 or 2 channels, not " + std::to_string(channels) + ".");
    settings_.preset = 0;
    settings_.channels = channels;
}

void LameMp3Format::Bitrate(int32_t kbps) {
    // 0 is accepted; configure then leaves LAME's rate control alone.
    if (kbps < 0) badValue("A bitrate of " + std::to_string(kbps) + " kbit/s does not exist.");
    settings_.preset = 0;
    settings_.bitrate = kbps;
}

int32_t LameMp3Format::channelsOf(const Settings& settings) {
    // A preset's own channel count wins: 0 means as the input, 1 is the voice preset's mono.
    const Preset* preset = findPreset(settings.preset);
    return preset ? preset->channels : settings.channels;
}

void LameMp3Format::configure(const Settings& settings, lame_global_struct* lame) {
    if (const Preset* preset = findPreset(settings.preset)) {
        if (preset->vbrQuality >= 0) {
            lame_set_VBR(lame, vbr_default);
            lame_set_VBR_q(lame, preset->vbrQuality);
        } else {
            lame_set_VBR(lame, vbr_off);
            lame_set_brate(lame, preset->bitrate);
        }
        // Presets with channels 0 leave the mode to LAME.
        if (preset->channels == 1) lame_set_mode(lame, MONO);
        return;
    }
    if (settings.frequency > 0) lame_set_out_samplerate(lame, settings.frequency);
    if (settings.bitrate > 0) {
        lame_set_VBR(lame, vbr_off);
        lame_set_brate(lame, settings.bitrate);
    }
    if (settings.channels == 1) lame_set_mode(lame, MONO);
    // With channels 0 no mode is set and LAME chooses.
    if (settings.channels == 2) lame_set_mode(lame, stereoMode(settings.channelMode));
}

std::string LameMp3Format::describe(const Settings& settings, lame_global_struct* lame, bool sourceKnown) {
    // With neither a known source nor a set frequency, LAME's output rate is not yet meaningful,
    // so no rate or version is named.
    const bool rateKnown = sourceKnown || settings.frequency > 0;
    std::string text = rateKnown ? std::string(versionName(lame_get_out_samplerate(lame))) + " Layer III, " +
                                       std::to_string(lame_get_out_samplerate(lame)) + " Hz, "
                                 : std::string("MPEG Layer III at the source's sampling frequency, ");
    // For example, frequency 22050 and bitrate 128 read back as "MPEG-2 Layer III, 22050 Hz, 128
    // kbit/s CBR".
    if (lame_get_VBR(lame) == vbr_off)
        text += std::to_string(lame_get_brate(lame)) + " kbit/s CBR";
    else
        text += "VBR V" + std::to_string(lame_get_VBR_q(lame));
    if (const Preset* preset = findPreset(settings.preset)) text += std::string(" (") + preset->name + ")";
    // Channel count 0 with the source unknown cannot name a mode yet.
    if (!sourceKnown && channelsOf(settings) == 0) return text + ", channels as the source";
    return text + ", " + modeName(lame_get_mode(lame));
}

}  // namespace ulvex
