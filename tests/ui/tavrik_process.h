#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ulvex::testing {

// The real converter started headless from a copy of the program folder whose movie is the
// scripted test movie, with its own home folder and registry store.
class TavrikProcess {
public:
    // steps: the JavaScript array the test movie plays, one step per timer tick.
    explicit TavrikProcess(const QString& steps) {
        copyProgram();
        QFile::copy(QStringLiteral(ULVEX_SCRIPTED_MOVIE), programFolder() + "/mp3towav.qml");
        QFile script(programFolder() + "/steps.js");
        script.open(QIODevice::WriteOnly);
        script.write(("var steps = " + steps + ";\n").toUtf8());
    }
    // With the real movie and everything it loads.
    static constexpr struct RealMovie {
    } realMovie{};
    explicit TavrikProcess(RealMovie) {
        copyProgram();
        copyTree(QStringLiteral(ULVEX_PROGRAM_DIR), programFolder(), {"mp3towav*", "ulvex*"});
    }

    QString programFolder() const { return root_.filePath("program"); }
    QString home() const { return root_.filePath("home"); }
    QString storePath() const { return home() + "/.config/ulvex/registry.db"; }
    // Private to this run unless another run's is set with setEnvironment("XDG_RUNTIME_DIR", ...).
    QString runtimeFolder() const { return root_.path(); }
    void setWorkingFolder(const QString& folder) { workingFolder_ = folder; }

    void setEnvironment(const QString& name, const QString& value) { extraEnvironment_.insert(name, value); }

    void start(const QStringList& arguments = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("QT_MESSAGE_PATTERN", "%{message}");
        environment.insert("HOME", home());
        environment.remove("XDG_CONFIG_HOME");
        environment.insert("XDG_RUNTIME_DIR", runtimeFolder());
        environment.insert(extraEnvironment_);
        process_.setProcessEnvironment(environment);
        if (!workingFolder_.isEmpty()) process_.setWorkingDirectory(workingFolder_);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setProgram(programFolder() + "/tavrik");
        process_.setArguments(arguments);
        process_.start();
        process_.waitForStarted(-1);
    }

    // Reads what the movie logs until it logs line (true) or the program ends first (false).
    bool waitForLine(const std::string& line) {
        for (;;) {
            while (process_.canReadLine()) {
                const std::string read = process_.readLine().trimmed().toStdString();
                lines_.push_back(read);
                if (read == line) return true;
            }
            if (process_.state() == QProcess::NotRunning) return false;
            process_.waitForReadyRead(-1);
        }
    }

    // Waits for the end; the exit code, or -1 when the program did not exit normally.
    int finish() {
        process_.closeWriteChannel();
        process_.waitForFinished(-1);
        while (process_.canReadLine()) lines_.push_back(process_.readLine().trimmed().toStdString());
        const std::string rest = process_.readAll().toStdString();
        if (!rest.empty()) lines_.push_back(rest);
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

    void signal(int number) { ::kill(static_cast<pid_t>(process_.processId()), number); }

    // The variables the program wrote, in order.
    std::vector<std::pair<std::string, std::string>> writes() const {
        const std::string marker = "ulvex-movie set ";
        std::vector<std::pair<std::string, std::string>> found;
        for (const std::string& line : lines_) {
            if (line.rfind(marker, 0) != 0) continue;
            const std::string assignment = line.substr(marker.size());
            const auto equals = assignment.find('=');
            found.emplace_back(assignment.substr(0, equals), assignment.substr(equals + 1));
        }
        return found;
    }
    const std::vector<std::string>& lines() const { return lines_; }

    // The settings values in the store, read with the sqlite3 tool.
    std::map<std::string, std::string> storedSettings() const {
        QProcess sqlite;
        sqlite.start("sqlite3", {"-separator", "\t", storePath(),
                                 "SELECT v.name, v.data FROM vals v JOIN keys s ON v.key = s.id "
                                 "JOIN keys p ON s.parent = p.id "
                                 "WHERE s.name = 'Settings' AND p.name = 'Zorvik-UlvexConversion'"});
        sqlite.waitForFinished(-1);
        std::map<std::string, std::string> values;
        for (const QByteArray& row : sqlite.readAllStandardOutput().split('\n')) {
            const auto tab = row.indexOf('\t');
            if (tab >= 0) values[row.left(tab).toStdString()] = row.mid(tab + 1).toStdString();
        }
        return values;
    }
    // Whether the settings key exists in the store (the start creates it).
    bool settingsKeyExists() const {
        QProcess sqlite;
        sqlite.start("sqlite3", {storePath(), "SELECT count(*) FROM keys WHERE name = 'Settings'"});
        sqlite.waitForFinished(-1);
        return sqlite.readAllStandardOutput().trimmed() == "1";
    }

private:
    void copyProgram() {
        QDir().mkpath(programFolder());
        QDir().mkpath(home());
        copyTree(QStringLiteral(ULVEX_PROGRAM_DIR), programFolder(), {"tavrik", "libpellux.so", "mask.png"});
    }
    static void copyTree(const QString& from, const QString& to, const QStringList& patterns) {
        const QDir source(from);
        for (const QFileInfo& entry : source.entryInfoList(patterns, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString target = to + "/" + entry.fileName();
            if (entry.isDir()) {
                QDir().mkpath(target);
                copyTree(entry.filePath(), target, {"*"});
            } else {
                QFile::copy(entry.filePath(), target);
            }
        }
    }

    QProcessEnvironment extraEnvironment_;
    QString workingFolder_;
    QTemporaryDir root_;
    QProcess process_;
    std::vector<std::string> lines_;
};

}  // namespace ulvex::testing
