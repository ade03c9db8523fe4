#include "batch_converter.h"

#include "batch_messages.h"
#include "conversion_steps.h"
#include "file_system.h"
#include "output_path.h"

#include <new>

namespace ulvex {

BatchConverter::Next BatchConverter::convertWavToMp3(const std::string& source) {
    targetPath_ = outputPath(source, settings_, ".mp3");
    sourcePath_ = source;
    std::optional<AudioError> failure;
    try {
        if (!fs::fileExists(source)) {
            tell(missingSourceMessage(source));
            return finishWavItem();
        }
        if (const auto why = protectedTarget(targetPath_)) {
            reportError(kProtectedTargetError, *why);
            return finishWavItem();
        }
        if (fs::fileExists(targetPath_) && !askOverwrite(targetPath_)) return finishWavItem();
        return copyWavBlocks();
    } catch (const AudioError& error) {
        failure = error;
    } catch (const std::bad_alloc&) {
        failure = work::outOfMemoryError();
    }
    reportError(failure->number(), failure->what());
    return finishWavItem();
}

BatchConverter::Next BatchConverter::copyWavBlocks() {
    work::WavBlockCopy copy(audioRead_, audioWrite_, sourcePath_, targetPath_);
    for (;;) {
        const auto block = copy.next();
        if (!block) return finishWrittenWavItem();
        showProgress(block->percent);
        yieldToEvents(1);
        if (block->last) return finishWrittenWavItem();
        if (cancelRequested_) {
            closeWavItem();
            return Next::stop;
        }
        yieldToEvents(4);
    }
}

BatchConverter::Next BatchConverter::finishWavItem() {
    closeWavItem();
    return Next::advance;
}

BatchConverter::Next BatchConverter::finishWrittenWavItem() {
    rememberWritten(targetPath_);
    return finishWavItem();
}

void BatchConverter::closeWavItem() {
    if (const std::optional<AudioError> failure = closeWavObjects()) reportError(failure->number(), failure->what());
}

std::optional<AudioError> BatchConverter::closeWavObjects() {
    std::optional<AudioError> failure;
    for (AudioFile* file : {&audioRead_, &audioWrite_}) {
        try {
            file->CloseAudio();
        } catch (const AudioError& error) {
            if (!failure) failure = error;
        }
    }
    return failure;
}

}  // namespace ulvex
