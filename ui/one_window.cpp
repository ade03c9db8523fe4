#include "one_window.h"

#include <QDir>
#include <QLocalSocket>
#include <QPointer>

#include <charconv>
#include <utility>

namespace ulvex {

namespace {

const QByteArray kHeader = "ULVEX-OPEN ";
const QByteArray kAnswer = "OK\n";
// More than 32,767 long paths fit; a request beyond this is not one of ours.
constexpr qsizetype kLargestRequest = qsizetype{64} << 20;
// A running converter answers from its event loop, which never stops for long; one that does not
// answer in this time is taken for hung, and this start opens a window of its own.
constexpr int kAnswerWaitMs = 20000;
constexpr int kConnectWaitMs = 2000;
constexpr int kStartLockWaitMs = 30000;

}  // namespace

QByteArray encodeOpenRequest(const std::vector<std::string>& files, const std::string& workingFolder) {
    QByteArray payload(workingFolder.data(), static_cast<qsizetype>(workingFolder.size()));
    payload.append('\0');
    for (const std::string& file : files) {
        payload.append(file.data(), static_cast<qsizetype>(file.size()));
        payload.append('\0');
    }
    return kHeader + QByteArray::number(payload.size()) + '\n' + payload;
}

OpenRequest decodeOpenRequest(const QByteArray& bytes) {
    OpenRequest request;
    const qsizetype known = std::min(bytes.size(), kHeader.size());
    if (bytes.left(known) != kHeader.left(known)) {
        request.state = OpenRequest::State::malformed;
        return request;
    }
    const qsizetype newline = bytes.indexOf('\n');
    if (newline < 0) {
        // The length has at most nine digits.
        if (bytes.size() > kHeader.size() + 9) request.state = OpenRequest::State::malformed;
        return request;
    }
    const char* first = bytes.constData() + kHeader.size();
    const char* last = bytes.constData() + newline;
    qsizetype length = -1;
    const auto [end, error] = std::from_chars(first, last, length);
    if (error != std::errc() || end != last || first == last || length < 1 || length > kLargestRequest) {
        request.state = OpenRequest::State::malformed;
        return request;
    }
    if (bytes.size() - newline - 1 < length) return request;
    const QByteArray payload = bytes.mid(newline + 1, length);
    if (!payload.endsWith('\0')) {
        request.state = OpenRequest::State::malformed;
        return request;
    }
    qsizetype start = 0;
    bool folder = true;
    while (start < payload.size()) {
        const qsizetype nul = payload.indexOf('\0', start);
        std::string field(payload.constData() + start, static_cast<size_t>(nul - start));
        if (folder)
            request.workingFolder = std::move(field);
        else
            request.files.push_back(std::move(field));
        folder = false;
        start = nul + 1;
    }
    request.state = OpenRequest::State::complete;
    return request;
}

OneWindow::OneWindow() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir(runtime).exists()) return;
    socketPath_ = runtime + QStringLiteral("/ulvex-converter.socket");
    startLock_ = std::make_unique<QLockFile>(runtime + QStringLiteral("/ulvex-converter.lock"));
    // A lock left by a crashed start is recognised by its process id and taken over. One held by a
    // start that hangs is waited for only so long; this start then goes on as if it were the first.
    if (!startLock_->tryLock(kStartLockWaitMs)) startLock_.reset();
}

OneWindow::~OneWindow() = default;

bool OneWindow::handOver(const std::vector<std::string>& files, const std::string& workingFolder) {
    if (socketPath_.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    // A socket file without a listener (its converter crashed) refuses at once.
    if (!socket.waitForConnected(kConnectWaitMs)) return false;
    socket.write(encodeOpenRequest(files, workingFolder));
    QByteArray answer;
    while (answer.size() < kAnswer.size()) {
        if (!socket.waitForReadyRead(kAnswerWaitMs)) break;
        answer += socket.readAll();
    }
    return answer.startsWith(kAnswer);
}

void OneWindow::listen(FilesHandler handler) {
    if (socketPath_.isEmpty()) return;
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // No converter answered on it: the socket file is a crashed one's.
    QLocalServer::removeServer(socketPath_);
    if (server_->listen(socketPath_)) {
        QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(),
                         [this, handler = std::move(handler)] {
                             while (QLocalSocket* socket = server_->nextPendingConnection()) {
                                 QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                                 auto buffer = std::make_shared<QByteArray>();
                                 QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer, handler] {
                                     *buffer += socket->readAll();
                                     const OpenRequest request = decodeOpenRequest(*buffer);
                                     if (request.state == OpenRequest::State::incomplete) return;
                                     if (request.state == OpenRequest::State::malformed) {
                                         socket->abort();
                                         return;
                                     }
                                     socket->write(kAnswer);
                                     socket->flush();
                                     buffer->clear();
                                     // The handler may show a message box; the other start need not wait for it.
                                     const QPointer<QLocalSocket> guard(socket);
                                     handler(request.files, request.workingFolder);
                                     if (guard) guard->disconnectFromServer();
                                 });
                             }
                         });
    } else {
        server_.reset();
    }
    startLock_.reset();
}

}  // namespace ulvex
