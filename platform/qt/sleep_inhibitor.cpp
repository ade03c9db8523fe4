/*
 * hold sends one request without waiting: first to the portal's Inhibit on the session bus, then
 * to logind's Inhibit on the system bus when the portal fails or there is no session bus. Each
 * hold draws a new number from requests_ into request_. Its answers are kept only while that
 * number is still current, so a release or a later hold makes older answers stale. A stale portal
 * handle is closed and a stale logind descriptor is dropped. release clears the number and gives
 * up whatever is held.
 */
#include "sleep_inhibitor.h"

#include "product_names.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <utility>

namespace ulvex {

namespace {

// The Inhibit portal's flag bit for suspend.
constexpr uint kPortalSuspend = 4;
// An answer later than this does not matter any more: the call is dropped, the batch never waits.
constexpr int kAnswerWaitMs = 5000;

// Closing the request object ends the portal's inhibition; the call is sent without waiting for an
// answer.
void closePortalRequest(const QString& handle) {
    QDBusConnection::sessionBus().send(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"), handle,
                                       QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Close")));
}

template <class Reply>
void whenAnswered(const QDBusConnection& bus, const QDBusMessage& call, QObject* context, Reply reply) {
    // The watcher is parented to context, and the lambda is connected with context, so neither
    // outlives the inhibitor.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerWaitMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, reply] {
        watcher->deleteLater();
        reply(*watcher);
    });
}

}  // namespace

SleepInhibitor::SleepInhibitor() = default;

// Releasing here keeps neither lock alive past the object.
SleepInhibitor::~SleepInhibitor() {
    release();
}

void SleepInhibitor::hold(const QString& reason) {
    // Releasing first means a second hold replaces the first rather than stacking on it.
    release();
    // Numbering starts at 1, so 0 can stand for "no hold wanted".
    const quint64 request = ++requests_;
    request_ = request;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // The system bus may still work without a session bus, so logind is tried directly.
    if (!bus.isConnected()) {
        askLogind(reason, request);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
    // An empty window identifier means no parent window.
    call << QString() << kPortalSuspend << QVariantMap{{QStringLiteral("reason"), reason}};
    whenAnswered(bus, call, this, [this, reason, request](const QDBusPendingCall& answer) {
        const QDBusPendingReply<QDBusObjectPath> handle = answer;
        if (handle.isError()) {
            // When the portal fails and this hold is still wanted, logind is tried under the same
            // number.
            if (request == request_) askLogind(reason, request);
            return;
        }
        // A handle that arrives after a release or a newer hold is closed at once rather than
        // kept.
        if (request == request_)
            portalHandle_ = handle.value().path();
        else
            closePortalRequest(handle.value().path());  // the batch ended before the portal answered
    });
}

void SleepInhibitor::askLogind(const QString& reason, quint64 request) {
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    // The arguments to logind's Inhibit are what ("sleep"), who, why and the mode "block".
    call << QStringLiteral("sleep") << QString::fromStdString(applicationTitle) << reason << QStringLiteral("block");
    whenAnswered(bus, call, this, [this, request](const QDBusPendingCall& answer) {
        const QDBusPendingReply<QDBusUnixFileDescriptor> lock = answer;
        // A lock that comes too late is dropped here, which closes it.
        if (!lock.isError() && request == request_) logindLock_ = lock.value();
    });
}

void SleepInhibitor::release() {
    // Zeroing first makes every outstanding answer stale.
    request_ = 0;
    // std::exchange empties the member before the close is sent, so the handle cannot be closed
    // twice.
    if (!portalHandle_.isEmpty()) closePortalRequest(std::exchange(portalHandle_, QString()));
    // Replacing the descriptor gives up the logind lock held before.
    logindLock_ = QDBusUnixFileDescriptor();
}

}  // namespace ulvex
