#pragma once

#include <functional>
#include <string>

namespace ulvex {

// The desktop around the window, for a batch that runs while the user looks away: the machine kept
// awake, the progress on the dock, a word at the end. Every call returns at once; where no desktop
// service answers, nothing happens and nothing is reported.
class DesktopSession {
public:
    // Runs with the token the shell handed over for coming to the front ("" when it gave none).
    using Activated = std::function<void(const std::string& activationToken)>;

    virtual ~DesktopSession() = default;
    // The machine does not suspend until allowSleep; reason says what runs.
    virtual void keepAwake(const std::string& reason) = 0;
    virtual void allowSleep() = 0;
    // fraction: 0 to 1, on the launcher's icon.
    virtual void showProgress(double fraction) = 0;
    virtual void hideProgress() = 0;
    // One notification under the program's name and icon; activated runs when the user picks it.
    virtual void notify(const std::string& title, const std::string& body, Activated activated) = 0;
    // The process ends next: what is still queued goes out now.
    virtual void deliverNow() = 0;
};

}  // namespace ulvex
