#pragma once

#include "desktop_session.h"
#include "movie_host.h"

#include <functional>
#include <string>

namespace ulvex {

// Stands between the program and the movie and follows the batch from what passes: Start, Cancel
// and Quit, the overall progress, the summary and the completion. It tells the desktop: the machine
// stays awake and the dock shows the progress while a batch runs, and a batch that ends while the
// window is not in front ends with a notification of its counts. Nothing passing through is changed.
class BatchWatch final : public MovieHost {
public:
    struct Parts {
        MovieHost& movie;
        DesktopSession& desktop;
        std::function<int()> fileCount;      // of the list, as Start finds it
        std::function<bool()> windowActive;  // the window has the keyboard
        DesktopSession::Activated bringToFront;
    };

    explicit BatchWatch(Parts parts);

    using MovieHost::GetVariable;
    using MovieHost::SetVariable;

    void setCommandHandler(CommandHandler handler) override;
    // The program ends other than by the movie's "quit": the window closed, a signal.
    void programEnds();

private:
    void SetVariable(const std::string& path, const std::string& value) override;
    std::string GetVariable(const std::string& path) override;

    void observeCommand(const std::string& command);
    void begin(int fileCount);
    void end();

    Parts parts_;
    bool running_ = false;
    int shownPercent_ = -1;
    std::string counts_;  // the summary's counts in words, once the batch has told them
};

// "12 files written, 1 failed" from the summary "written=12;kept=0;failed=1;folder=..."; "" when the
// text is not one.
std::string summaryCounts(const std::string& summary);

}  // namespace ulvex
