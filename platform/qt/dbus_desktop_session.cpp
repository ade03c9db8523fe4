#include "dbus_desktop_session.h"

#include "product_names.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace ulvex {

namespace {

// Any bus client may send it; the docks match the application by the URI.
void updateLauncherEntry(const QVariantMap& properties) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage update =
        QDBusMessage::createSignal(QStringLiteral("/com/zorvik/UlvexConverter/LauncherEntry"),
                                   QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    update << QStringLiteral("application://%1.desktop").arg(QString::fromStdString(desktopId)) << properties;
    bus.send(update);
}

}  // namespace

void DBusDesktopSession::keepAwake(const std::string& reason) {
    inhibitor_.hold(QString::fromStdString(reason));
}

void DBusDesktopSession::allowSleep() {
    inhibitor_.release();
}

void DBusDesktopSession::showProgress(double fraction) {
    updateLauncherEntry({{QStringLiteral("progress"), fraction}, {QStringLiteral("progress-visible"), true}});
}

void DBusDesktopSession::hideProgress() {
    updateLauncherEntry({{QStringLiteral("progress"), 0.0}, {QStringLiteral("progress-visible"), false}});
}

void DBusDesktopSession::notify(const std::string& title, const std::string& body, Activated activated) {
    notifications_.notify(QString::fromStdString(title), QString::fromStdString(body), std::move(activated));
}

void DBusDesktopSession::deliverNow() {
    // The bus daemon answers in the order it was written to: once it has answered this, it has
    // everything sent before. Bounded, so a hung daemon cannot hold the program's end.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    bus.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")),
        QDBus::Block, 1000);
}

}  // namespace ulvex
