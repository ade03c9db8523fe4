/*
 * Sits between the movie and the desktop. Commands and variables always pass through to the movie,
 * and while they pass it watches them. A start command on a non-empty list begins a batch: it
 * keeps the machine awake and shows progress. Progress variables move the desktop's bar, and the
 * summary is turned into words by summaryCounts. A completion, cancel or quit ends the batch, and
 * a completion shows a notification when the window is not active. running_ is what tells a batch
 * in progress from an idle one.
 */
#include "batch_watch.h"

#include "ascii_text.h"
#include "movie_variables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

namespace ulvex {

namespace {

// Zero takes the plural: 0 gives "0 files", and 1 gives "1 file".
std::string counted(long count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The count "name=N" among the summary's fields before its folder, or -1.
long field(const std::string& summary, const std::string& name) {
    const std::string_view counts = std::string_view(summary).substr(0, summary.find(";folder="));
    const std::string key = name + "=";
    size_t start = 0;
    // `<=` lets a field that ends exactly at the end of the text still be read. Once start passes
    // the end, the loop stops.
    while (start <= counts.size()) {
        const size_t stop = std::min(counts.find(';', start), counts.size());
        const std::string_view part = counts.substr(start, stop - start);
        // The key includes "=", so a name that merely begins with the key, such as "writtenX=", is
        // not matched.
        if (part.starts_with(key)) {
            long value = -1;
            const char* last = part.data() + part.size();
            const auto [end, error] = std::from_chars(part.data() + key.size(), last, value);
            return error == std::errc() && end == last && part.size() > key.size() ? value : -1;
        }
        start = stop + 1;
    }
    return -1;
}

}  // namespace

// For written=3, kept=1 and failed=0 this gives "3 files written, 1 left as it was". If any of the
// three counts is missing or ill-formed, the result is empty.
std::string summaryCounts(const std::string& summary) {
    const long written = field(summary, "written");
    const long kept = field(summary, "kept");
    const long failed = field(summary, "failed");
    if (written < 0 || kept < 0 || failed < 0) return "";
    std::string words = counted(written, "file written", "files written");
    if (kept > 0) words += ", " + counted(kept, "left as it was", "left as they were");
    if (failed > 0) words += ", " + std::to_string(failed) + " failed";
    return words;
}

BatchWatch::BatchWatch(Parts parts) : parts_(std::move(parts)) {}

void BatchWatch::setCommandHandler(CommandHandler handler) {
    // The order around the handler matters. A quit is seen before the handler, which may end the
    // process. A start is seen first only while no batch runs, so that a second start cannot
    // restart the batch. A cancel is seen after the handler has acted.
    parts_.movie.setCommandHandler(
        [this, handler = std::move(handler)](const std::string& command, const std::string& args) {
            // Commands are compared without regard to case.
            const std::string lowered = asciiLower(command);
            // Quit ends the process inside the handler: the desktop hears of it first.
            if (lowered == "quit" || (lowered == "startconversion" && !running_)) observeCommand(lowered);
            if (handler) handler(command, args);
            if (lowered == "cancel") observeCommand(lowered);
        });
}

void BatchWatch::observeCommand(const std::string& command) {
    if (command == "startconversion") {
        // A start on an empty list, or one the batch ignores, converts nothing.
        if (const int count = parts_.fileCount(); count > 0) begin(count);
        return;
    }
    if (command == "quit") {
        programEnds();
        return;
    }
    if (running_) end();
}

void BatchWatch::programEnds() {
    if (running_) end();
    // The notification of a batch that ended just now must not be lost with the process.
    parts_.desktop.deliverNow();
}

void BatchWatch::begin(int fileCount) {
    running_ = true;
    // Clears the percent and the counts left from the previous batch.
    shownPercent_ = 0;
    counts_.clear();
    parts_.desktop.keepAwake("Converting " + counted(fileCount, "file", "files"));
    parts_.desktop.showProgress(0);
}

void BatchWatch::end() {
    running_ = false;
    parts_.desktop.hideProgress();
    parts_.desktop.allowSleep();
}

void BatchWatch::SetVariable(const std::string& path, const std::string& value) {
    passSet(parts_.movie, path, value);
    // Each variable reaches the movie first, and it is watched only while a batch runs.
    if (!running_) return;
    if (path == MovieVariables::overallProgress.path()) {
        // The movie's bar is shown from the top: the value is what is still to do, in percent.
        double left = 0;
        // A value that does not parse, or is not finite, is ignored. For "37.5", what is done is
        // 62.5, which the cast cuts to 62.
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), left);
        if (error != std::errc() || !std::isfinite(left)) return;
        const int percent = static_cast<int>(std::clamp(100.0 - left, 0.0, 100.0));
        // Only a change of a whole percent reaches the desktop.
        if (percent == shownPercent_) return;
        shownPercent_ = percent;
        parts_.desktop.showProgress(percent / 100.0);
    } else if (path == MovieVariables::conversionSummary.path()) {
        // If the summary is ill-formed, the counts are empty and the notification shows no counts.
        counts_ = summaryCounts(value);
    } else if (path == MovieVariables::conversionComplete.path() && value == "true") {
        end();
        // The notification is skipped when the window is already active.
        if (!parts_.windowActive()) parts_.desktop.notify("Conversion finished", counts_, parts_.bringToFront);
    }
}

std::string BatchWatch::GetVariable(const std::string& path) {
    return passGet(parts_.movie, path);
}

}  // namespace ulvex
