#pragma once

#include "desktop_session.h"

#include <QObject>
#include <QString>

#include <map>

namespace ulvex {

// Notifications through the desktop's notification server, under the program's name and icon, each
// with a default action (clicking it) that runs the caller's handler with the shell's activation token.
class DesktopNotifications final : public QObject {
    Q_OBJECT
public:
    DesktopNotifications();

    void notify(const QString& title, const QString& body, DesktopSession::Activated activated);

private slots:
    void onActivationToken(uint id, const QString& token);
    void onActionInvoked(uint id, const QString& action);
    void onClosed(uint id, uint reason);

private:
    struct Shown {
        DesktopSession::Activated activated;
        QString token;
    };
    std::map<uint, Shown> shown_;
};

}  // namespace ulvex
