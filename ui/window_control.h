#pragma once

#include <functional>
#include <string>

namespace ulvex {

// What the window's procedures ask of the on-screen window itself.
class WindowControl {
public:
    virtual ~WindowControl() = default;
    // Plays the movie at path in the window; a movie that cannot be played ends the program.
    virtual void loadMovie(const std::string& path) = 0;
    // Loads the skin image whose alpha channel outlines the window; a missing one leaves a rectangle.
    virtual void loadSkin(const std::string& path) = 0;
    // Gives the window the outline of the loaded skin's window definition.
    virtual void applySkin(const std::string& windowDefinition) = 0;
    // Shows the window, not modal.
    virtual void showWindow() = 0;
    virtual void minimize() = 0;
    // The window follows the pressed mouse button until it is released.
    virtual void startSystemMove() = 0;
    // Opens a local file with the desktop's handler for its type; returns at once and runs
    // whenItFails later if no handler could open it.
    virtual void openWithDesktop(const std::string& path, std::function<void()> whenItFails) = 0;
    // Ends the program at once: no further handler runs.
    virtual void endProgram(int exitCode) = 0;
};

}  // namespace ulvex
