#pragma once

#include "desktop_notifications.h"
#include "desktop_session.h"
#include "sleep_inhibitor.h"

namespace ulvex {

// The desktop session over D-Bus: logind or the portal for sleep, the notification server, and the
// launcher entry that KDE Plasma's task manager, Dash to Dock and Ubuntu Dock read.
class DBusDesktopSession final : public DesktopSession {
public:
    void keepAwake(const std::string& reason) override;
    void allowSleep() override;
    void showProgress(double fraction) override;
    void hideProgress() override;
    void notify(const std::string& title, const std::string& body, Activated activated) override;
    void deliverNow() override;

private:
    SleepInhibitor inhibitor_;
    DesktopNotifications notifications_;
};

}  // namespace ulvex
