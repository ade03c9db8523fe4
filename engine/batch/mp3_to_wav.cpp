#include "batch_converter.h"

#include "batch_messages.h"
#include "conversion_steps.h"
#include "file_system.h"
#include "output_path.h"

namespace ulvex {

BatchConverter::Next BatchConverter::convertMp3ToWav(const std::string& source) {
    targetPath_ = outputPath(source, settings_, ".wav");
    sourcePath_ = source;
    if (!fs::fileExists(source)) {
        ++tally_.failed;
        tell(missingSourceMessage(source));
        return Next::advance;
    }
    if (const auto why = protectedTarget(targetPath_)) {
        ++tally_.failed;
        reportError({ErrorSource::converter, kFileAlreadyExistsError, *why});
        return Next::advance;
    }
    const bool targetExists = fs::fileExists(targetPath_);
    if (targetExists && !askOverwrite(targetPath_)) {
        ++tally_.kept;
        return Next::advance;
    }
    replaceTarget_ = targetExists;
    if (workAhead_) {
        current_ = takeJob(work::ItemKind::mpegToWav);
        yieldToEvents(5);
        updateTimer_.setEnabled(true);
        // Work done ahead ends the item at the next turn of the event loop, not at the next tick.
        if (current_->finished()) updateTimer_.tickSoon();
        return Next::stop;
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
        reportError(error.error());
        return Next::advance;
    }
    updateTimer_.setEnabled(true);
    return Next::stop;
}

float BatchConverter::normalisationGain(Mp3Decoder& mp3) {
    // The decoder forgot every peak when the output was opened: this file's own peak is scanned.
    const float gain = work::normalisationGain(mp3, sourcePath_, settings_.wavNormalizeValue);
    throwIfEnded();  // the scan lets the event loop run
    return gain;
}

Mp3Decoder& BatchConverter::decoder() {
    if (!decoder_) decoder_ = makeDecoder_();
    return *decoder_;
}

}  // namespace ulvex
