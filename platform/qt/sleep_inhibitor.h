#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

namespace ulvex {

// Keeps the machine from suspending: through the desktop portal where one answers (it also serves a
// sandboxed program), else through logind, whose lock is a file descriptor that the kernel closes
// however the program ends. Both are asked without waiting; the request made last wins.
class SleepInhibitor final : public QObject {
    Q_OBJECT
public:
    SleepInhibitor();
    ~SleepInhibitor() override;

    void hold(const QString& reason);
    void release();

private:
    void askLogind(const QString& reason, quint64 request);

    quint64 requests_ = 0;
    quint64 request_ = 0;  // of the hold that is wanted now; 0 while none is
    QString portalHandle_;
    QDBusUnixFileDescriptor logindLock_;
};

}  // namespace ulvex
