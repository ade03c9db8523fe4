/*
 * Records a batch's observable steps as text lines for the tests. Trace keeps the lines. Before
 * each added line, and on take, it folds the FakeEventLoop events counted since its last check
 * into one "yield N" line. TracedMovie, TracedDialogs and TracedTimer wrap the fakes: each
 * variable set, message box and timer switch adds a line and then goes to the fake. Reads, file
 * dialogs and handler setup pass through without a line.
 */
#pragma once

#include "dialogs.h"
#include "fake_dialogs.h"
#include "fake_event_loop.h"
#include "fake_movie_host.h"
#include "fake_update_timer.h"
#include "movie_host.h"
#include "update_timer.h"

#include <map>
#include <string>
#include <vector>

namespace ulvex::testing {

// One line per observable step of a batch, in order; the yields between two steps appear as one
// "yield N" line.
class Trace {
public:
    // Holds the event loop by reference, so the loop must outlive the trace.
    explicit Trace(const FakeEventLoop& events) : events_(events) {}

    void add(const std::string& line) {
        // Yields that happened before this step are written ahead of it, keeping the lines in the
        // order things happened.
        flushYields();
        lines_.push_back(line);
    }
    std::vector<std::string> take() {
        flushYields();
        // Empties the lines; seen_ stays, so yields are counted from this point on.
        return std::exchange(lines_, {});
    }

private:
    void flushYields() {
        // For example, with count 9 and seen_ 3 the line is "yield 6". No line is written when
        // nothing new happened.
        if (events_.count > seen_) lines_.push_back("yield " + std::to_string(events_.count - seen_));
        seen_ = events_.count;
    }

    const FakeEventLoop& events_;
    int seen_ = 0;
    std::vector<std::string> lines_;
};

// The movie seen through the trace, with the batch's variables under short names.
class TracedMovie final : public MovieHost {
public:
    TracedMovie(FakeMovieHost& movie, Trace& trace) : movie_(movie), trace_(trace) {}

    void SetVariable(const std::string& path, const std::string& value) override {
        static const std::map<std::string, std::string> shortNames = {
            {"_root.conversionComplete", "complete"},
            {"_root.conversionSummary", "summary"},
            {"_root.global_mc.conversion_mc.overallProgress.reveal_mc._yscale", "overall"},
            {"_root.global_mc.conversion_mc.currentProgress.reveal_mc._yscale", "current"},
            {"_root.global_mc.conversion_mc.source", "source"},
            {"_root.global_mc.conversion_mc.dest", "dest"},
        };
        const auto name = shortNames.find(path);
        // For example, "current=50"; a path outside the map is traced in full.
        trace_.add((name == shortNames.end() ? path : name->second) + "=" + value);
        // The value still reaches the fake after tracing, so GetVariable sees it.
        movie_.SetVariable(path, value);
    }
    std::string GetVariable(const std::string& path) override { return movie_.GetVariable(path); }
    void setCommandHandler(CommandHandler handler) override { movie_.setCommandHandler(std::move(handler)); }

private:
    FakeMovieHost& movie_;
    Trace& trace_;
};

class TracedDialogs final : public Dialogs {
public:
    TracedDialogs(FakeDialogs& dialogs, Trace& trace) : dialogs_(dialogs), trace_(trace) {}

    MessageAnswer messageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                             MessageIcon icon) override {
        const MessageAnswer answer = dialogs_.messageBox(text, caption, buttons, icon);
        // The line is added after the fake has answered; the answer itself is not traced.
        trace_.add("message " + text);
        return answer;
    }
    std::string showOpen(const OpenFileRequest& request) override { return dialogs_.showOpen(request); }
    std::string pickFolder(const std::string& title, const std::string& start) override {
        return dialogs_.pickFolder(title, start);
    }

private:
    FakeDialogs& dialogs_;
    Trace& trace_;
};

class TracedTimer final : public UpdateTimer {
public:
    TracedTimer(FakeUpdateTimer& timer, Trace& trace) : timer_(timer), trace_(trace) {}

    void setEnabled(bool on) override {
        // Traced on every call, even when the timer is already in that state.
        trace_.add(on ? "timer on" : "timer off");
        timer_.setEnabled(on);
    }
    bool enabled() const override { return timer_.enabled(); }
    void setTickHandler(std::function<void()> handler) override { timer_.setTickHandler(std::move(handler)); }

private:
    FakeUpdateTimer& timer_;
    Trace& trace_;
};

}  // namespace ulvex::testing
