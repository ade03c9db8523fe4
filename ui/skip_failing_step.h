#pragma once

#include "audio_file.h"

#include <functional>

namespace ulvex {

// Runs one step of setting up the MP3 format; a step that the format or the writer refuses is
// skipped, what it would set stays as it was, and the caller goes on with the next step.
inline void skipFailingStep(const std::function<void()>& step) {
    try {
        step();
    } catch (const AudioError&) {
    }
}

}  // namespace ulvex
