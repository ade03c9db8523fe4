/*
 * Sends notifications to the freedesktop notification server without waiting. Each notification is
 * remembered by the id the server answers with, together with its handler and, later, its
 * activation token. The constructor subscribes to the server's ActivationToken, ActionInvoked and
 * NotificationClosed signals. A token that arrives before the default action is handed to the
 * handler; otherwise the handler gets "". Any close removes the entry.
 */
#include "desktop_notifications.h"

#include "product_names.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace ulvex {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");
// A Notify answer later than this comes back as an error, so that notification gets no entry and
// clicking it does nothing.
constexpr int kAnswerWaitMs = 5000;

}  // namespace

DesktopNotifications::DesktopNotifications() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus nothing is subscribed; notify returns early in that case too.
    if (!bus.isConnected()) return;
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActivationToken"), this,
                SLOT(onActivationToken(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(onActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

void DesktopNotifications::notify(const QString& title, const QString& body, DesktopSession::Activated activated) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    const QString name = QString::fromStdString(desktopId);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Notify takes the app name, a replaced id of 0 (a new notification), the icon name, summary,
    // body, action key/label pairs, hints and an expiry of -1 (the server's default).
    call << QString::fromStdString(applicationTitle) << 0u << name << title << body
         << QStringList{kDefaultAction, QStringLiteral("Show")}
         << QVariantMap{{QStringLiteral("desktop-entry"), name},
                        {QStringLiteral("category"), QStringLiteral("transfer.complete")}}
         << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerWaitMs), this);
    // The handler moves into the lambda and is stored only once the server's id is known.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, activated = std::move(activated)] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> id = *watcher;
        if (!id.isError()) shown_[id.value()].activated = activated;
    });
}

// Ids not in shown_ are ignored, including those of other programs sharing the same server
// signals.
void DesktopNotifications::onActivationToken(uint id, const QString& token) {
    if (const auto found = shown_.find(id); found != shown_.end()) found->second.token = token;
}

void DesktopNotifications::onActionInvoked(uint id, const QString& action) {
    const auto found = shown_.find(id);
    if (found == shown_.end() || action != kDefaultAction) return;
    // The entry is copied, so the handler keeps what it needs even if the entry is erased while it
    // runs.
    const Shown picked = found->second;
    if (picked.activated) picked.activated(picked.token.toStdString());
}

// The close reason is ignored; after any close, a later action for this id finds nothing.
void DesktopNotifications::onClosed(uint id, uint) {
    shown_.erase(id);
}

}  // namespace ulvex
