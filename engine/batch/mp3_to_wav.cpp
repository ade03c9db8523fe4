#include "batch_converter.h"

#include "batch_messages.h"
#include "file_system.h"
#include "output_path.h"

namespace ulvex {

namespace {

// The level the gain brings the peak to, on the decoder's 24-bit scale.
constexpr int32_t kGainTarget = 8388088;

}  // namespace

BatchConverter::Next BatchConverter::convertMp3ToWav(const std::string& source) {
    targetPath_ = outputPath(source, settings_, ".wav");
    sourcePath_ = source;
    if (!fs::fileExists(source)) {
        ++tally_.failed;
        tell(missingSourceMessage(source));
        return Next::advance;
    }
    if (fs::fileExists(targetPath_) && !askOverwrite(targetPath_)) {
        ++tally_.kept;
        return Next::advance;
    }
    try {
        Mp3Decoder& mp3 = decoder();
        mp3.CloseFile();
        if (settings_.wavDecodeToCD)
            mp3.OpenFile(targetPath_, 44100, 2);
        else
            mp3.OpenFile(targetPath_, 0, 0);
        // Without normalisation the level stays as decoded.
        const float gain = settings_.wavNormalize ? normalisationGain(mp3) : 1.0f;
        yieldToEvents(5);
        mp3.Decode(sourcePath_, gain);
    } catch (const AudioError& error) {
        ++tally_.failed;
        reportError(error.number(), error.what());
        return Next::advance;
    }
    updateTimer_.setEnabled(true);
    return Next::stop;
}

float BatchConverter::normalisationGain(Mp3Decoder& mp3) {
    // The decoder forgot every peak when the output was opened: this file's own peak is scanned.
    mp3.ScanPeaks(sourcePath_);
    throwIfEnded();  // the scan lets the event loop run
    int32_t peak = mp3.GetPeakLevel();
    if (peak == 0) peak = kGainTarget;
    const float gain = static_cast<float>(static_cast<double>(kGainTarget) / peak);
    return static_cast<float>(static_cast<double>(gain) * settings_.wavNormalizeValue / 100.0);
}

Mp3Decoder& BatchConverter::decoder() {
    if (!decoder_) decoder_ = makeDecoder_();
    return *decoder_;
}

}  // namespace ulvex
