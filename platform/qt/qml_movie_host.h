#pragma once

#include "movie_host.h"

#include <QMetaMethod>
#include <QObject>
#include <QPointer>
#include <QString>

namespace ulvex {

// The movie host over a QML document's root object: its setVariable/getVariable functions carry
// the variables, its fsCommand(string, string) signal the commands.
class QmlMovieHost final : public QObject, public MovieHost {
    Q_OBJECT
public:
    // Binds to the movie's root object. Returns what the root lacks of that contract ("" when it
    // keeps it); the host is unbound then.
    QString attach(QObject* root);

    void setCommandHandler(CommandHandler handler) override;

private slots:
    void onFsCommand(const QString& command, const QString& args);

private:
    void SetVariable(const std::string& path, const std::string& value) override;
    std::string GetVariable(const std::string& path) override;

    QPointer<QObject> root_;  // the view owns it; a reloaded movie leaves the host unbound
    QMetaMethod setVariable_;
    QMetaMethod getVariable_;
    CommandHandler handler_;
};

}  // namespace ulvex
