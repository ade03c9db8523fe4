/*
 * Test double for DesktopSession that appends one text line to calls per call. notify keeps its
 * callback in activated so a test can run it later.
 */
#pragma once

#include "desktop_session.h"

#include <string>
#include <vector>

namespace ulvex::testing {

// Records what the desktop is told, one line per call, in order.
class FakeDesktopSession final : public DesktopSession {
public:
    void keepAwake(const std::string& reason) override { calls.push_back("keepAwake " + reason); }
    void allowSleep() override { calls.emplace_back("allowSleep"); }
    // std::to_string writes six decimals, so 0.5 is recorded as "progress 0.500000".
    void showProgress(double fraction) override { calls.push_back("progress " + std::to_string(fraction)); }
    void hideProgress() override { calls.emplace_back("hideProgress"); }
    void notify(const std::string& title, const std::string& body, Activated onActivated) override {
        calls.push_back("notify " + title + ": " + body);
        // Each notify replaces the callback kept from the previous one.
        activated = std::move(onActivated);
    }
    void deliverNow() override { calls.emplace_back("deliverNow"); }

    std::vector<std::string> calls;
    Activated activated;
};

}  // namespace ulvex::testing
