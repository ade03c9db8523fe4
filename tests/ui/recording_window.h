#pragma once

#include "window_control.h"

#include <functional>
#include <string>
#include <vector>

namespace ulvex::testing {

// Records what the window was asked to do, one line per request.
class RecordingWindow final : public WindowControl {
public:
    void loadMovie(const std::string& path) override { record("load movie " + path); }
    void loadSkin(const std::string& path) override { record("load skin " + path); }
    void applySkin(const std::string& windowDefinition) override { record("apply skin " + windowDefinition); }
    void showWindow() override { record("show"); }
    void minimize() override { record("minimize"); }
    void startSystemMove() override { record("move"); }
    void openWithDesktop(const std::string& path, std::function<void()> whenItFails) override {
        record("open " + path);
        if (!opens) whenItFails();
    }
    void endProgram(int exitCode) override { record("end " + std::to_string(exitCode)); }

    std::vector<std::string> actions;
    bool opens = true;  // whether the desktop has a handler for the files opened
    // Runs at each request, for tests that place it among other things that happen.
    std::function<void(const std::string& action)> observer;

private:
    void record(const std::string& action) {
        actions.push_back(action);
        if (observer) observer(action);
    }
};

}  // namespace ulvex::testing
