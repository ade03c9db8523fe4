#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ulvex {

// One converter window per user. The first start listens on a local socket in the user's runtime
// folder; a later start hands its files, with its working folder and the activation token the
// desktop gave it, to that window and ends: the window needs that token to come to the front.
class OneWindow {
public:
    using FilesHandler = std::function<void(const std::vector<std::string>& files, const std::string& workingFolder,
                                            const std::string& activationToken)>;

    // Holds the start lock until listen: two starts at the same moment must not both become the
    // first. Without a runtime folder every start opens its own window.
    OneWindow();
    ~OneWindow();
    OneWindow(const OneWindow&) = delete;
    OneWindow& operator=(const OneWindow&) = delete;

    // Gives the files to the converter already open; false when none answers (none runs, or a
    // crashed one left its socket behind), and this start opens the window itself.
    bool handOver(const std::vector<std::string>& files, const std::string& workingFolder,
                  const std::string& activationToken);
    // Takes files from later starts from now on; the handler runs on the UI thread.
    void listen(FilesHandler handler);

    // The socket's path, for messages; empty without a runtime folder.
    const QString& socketPath() const { return socketPath_; }

private:
    QString socketPath_;
    std::unique_ptr<QLockFile> startLock_;
    std::unique_ptr<QLocalServer> server_;
};

// The token this start was given for bringing a window to the front: XDG_ACTIVATION_TOKEN on
// Wayland, DESKTOP_STARTUP_ID on X11; "" when started without one (from a terminal).
std::string startActivationToken();

struct OpenRequest {
    enum class State { incomplete, malformed, complete } state = State::incomplete;
    std::string workingFolder{};
    std::string activationToken{};
    std::vector<std::string> files{};
};

// The request a later start sends: "ULVEX-OPEN <bytes>\n", then the working folder, the activation
// token and the file arguments, each ended by a NUL (no path or token holds one).
QByteArray encodeOpenRequest(const OpenRequest& request);
// Reads the request that bytes begin with; bytes that can never become one are malformed.
OpenRequest decodeOpenRequest(const QByteArray& bytes);

}  // namespace ulvex
