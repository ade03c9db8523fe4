/*
 * Writes the run's messages to stdout and stderr. itemDone keeps the counts and prints one line
 * per item, while showProgress redraws a single bar line. line() first wipes the bar, so ordinary
 * lines never land on it. finish() ends the bar and prints the summary or the interruption notice.
 */
#include "run_report.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace ulvex::cli {

namespace {

std::string twoDigits(long long n) {
    // Only reached with values from clockText, which are never negative.
    return (n < 10 ? "0" : "") + std::to_string(n);
}

std::string fileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // Only '/' separates folders here; a path without one is its own name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cut to at most `width` characters on the screen, counting UTF-8 sequences as one.
std::string fitted(const std::string& text, int width) {
    int shown = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes (10xxxxxx) do not start a character, so they are never counted
        // or cut at.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // With width 3, "héllo" keeps "hél": é's two bytes count as one, and the cut falls before
        // the second l.
        if (shown == width) return text.substr(0, i);
        ++shown;
    }
    return text;
}

}  // namespace

std::string clockText(std::chrono::seconds duration) {
    const long long s = std::max<long long>(0, duration.count());
    // For example, 3725 seconds gives 1:02:05 and 65 seconds gives 01:05; negative durations show
    // as 00:00.
    if (s >= 3600) return std::to_string(s / 3600) + ":" + twoDigits(s / 60 % 60) + ":" + twoDigits(s % 60);
    return twoDigits(s / 60) + ":" + twoDigits(s % 60);
}

RunReport::RunReport(Mode mode, bool quiet, bool dryRun, size_t total)
    : mode_(mode), quiet_(quiet), dryRun_(dryRun), total_(total) {}

int RunReport::terminalWidth() {
    winsize size{};
    // When stdout is not a terminal or reports no width, the bar is fitted to 80 columns.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

void RunReport::line(FILE* stream, const std::string& text) {
    // Wipes the bar first, so the line starts at the left edge instead of after the bar's text.
    clearBar();
    std::fputs((text + "\n").c_str(), stream);
    // Lines of both streams keep their order when they end up in one file.
    std::fflush(stream);
}

void RunReport::clearBar() {
    if (!barShown_) return;
    // A carriage return followed by "erase to end of line" wipes the bar in place.
    std::fputs("\r\033[K", stdout);
    std::fflush(stdout);
    barShown_ = false;
}

void RunReport::itemDone(const PlannedItem& item, PlannedItem::Step result, const std::string& reason) {
    ++done_;
    const std::string arrow = item.target.empty() ? "" : " -> " + item.target;
    switch (result) {
        case PlannedItem::Step::convert:
            ++converted_;
            // A dry run says "replace" for an item whose target exists and -f was given, and
            // "convert" otherwise.
            if (!quiet_ && mode_ == Mode::lines)
                line(stdout,
                     (dryRun_ ? (item.replaces ? "replace " : "convert ") : "converted ") + item.source + arrow);
            break;
        case PlannedItem::Step::exists:
            ++existing_;
            if (!quiet_ && mode_ == Mode::lines) line(stdout, "exists " + item.source + arrow);
            break;
        case PlannedItem::Step::failed:
            ++failed_;
            // Failures are printed in every mode, quiet included, and always on stderr.
            line(stderr, "failed " + item.source + arrow + ": " + reason);
            break;
    }
}

void RunReport::showProgress(const std::vector<std::pair<std::string, float>>& running) {
    if (mode_ != Mode::bar || quiet_) return;
    // Finished items count whole and running ones by their share. Example: total 10, 3 done, two
    // at 0.5 gives 0.4. After 60 s that leaves 60·0.6/0.4 = 90 s, shown as 01:30, with 8 of 20
    // marks filled.
    float fraction = static_cast<float>(done_);
    std::string names;
    for (const auto& [source, part] : running) {
        fraction += std::clamp(part, 0.0f, 1.0f);
        names += (names.empty() ? "" : ", ") + fileName(source);
    }
    // An empty run counts as complete rather than dividing by zero.
    fraction = total_ ? fraction / static_cast<float>(total_) : 1.0f;
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_);
    std::string left = "--:--";
    // Below 1% done the estimate is too unsteady to show, so "--:--" stays.
    if (fraction > 0.01f)
        left = clockText(std::chrono::seconds(std::lround(elapsed.count() * (1.0f - fraction) / fraction)));
    constexpr int kBarWidth = 20;
    const int filled = static_cast<int>(fraction * kBarWidth);
    std::string text = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '-') + "] " +
                       std::to_string(done_) + "/" + std::to_string(total_) + "  " + clockText(elapsed) + " elapsed, " +
                       left + " left  " + names;
    // The text is kept one column short of the terminal width and cleared to the end of the line,
    // so a shorter redraw leaves no old characters behind.
    std::fputs(("\r" + fitted(text, terminalWidth() - 1) + "\033[K").c_str(), stdout);
    std::fflush(stdout);
    barShown_ = true;
}

void RunReport::finish(bool interrupted) {
    clearBar();
    if (interrupted) {
        // The interruption notice is printed even in quiet mode, and it replaces the summary.
        line(stderr, "ulvex-convert: interrupted; " + std::to_string(converted_) + " of " + std::to_string(total_) +
                         " converted, nothing half-made left behind");
        return;
    }
    if (quiet_) return;
    if (dryRun_)
        line(stdout, "dry run: " + std::to_string(converted_) + " to convert, " + std::to_string(existing_) +
                         " exist, " + std::to_string(failed_) + " failed");
    else
        line(stdout, std::to_string(converted_) + " converted, " + std::to_string(existing_) + " exist, " +
                         std::to_string(failed_) + " failed");
}

}  // namespace ulvex::cli
