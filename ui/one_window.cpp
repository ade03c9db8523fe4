#include "one_window.h"

#include <QDir>
#include <QLocalSocket>
#include <QPointer>

#include <charconv>
#include <iterator>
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

std::string startActivationToken() {
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"})
        if (const QByteArray token = qgetenv(name); !token.isEmpty()) return token.toStdString();
    return "";
}

QByteArray encodeOpenRequest(const OpenRequest& request) {
    QByteArray payload;
    const auto add = [&payload](const std::string& field) {
        payload.append(field.data(), static_cast<qsizetype>(field.size()));
        payload.append('\0');
    };
    add(request.workingFolder);
    add(request.activationToken);
    for (const std::string& file : request.files) add(file);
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
    std::vector<std::string> fields;
    for (qsizetype start = 0; start < payload.size();) {
        const qsizetype nul = payload.indexOf('\0', start);
        fields.emplace_back(payload.constData() + start, static_cast<size_t>(nul - start));
        start = nul + 1;
    }
    if (fields.size() < 2) {
        request.state = OpenRequest::State::malformed;
        return request;
    }
    request.workingFolder = std::move(fields[0]);
    request.activationToken = std::move(fields[1]);
    request.files.assign(std::make_move_iterator(fields.begin() + 2), std::make_move_iterator(fields.end()));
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

bool OneWindow::handOver(const std::vector<std::string>& files, const std::string& workingFolder,
                         const std::string& activationToken) {
    if (socketPath_.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    // A socket file without a listener (its converter crashed) refuses at once.
    if (!socket.waitForConnected(kConnectWaitMs)) return false;
    socket.write(
        encodeOpenRequest({.workingFolder = workingFolder, .activationToken = activationToken, .files = files}));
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
                                     handler(request.files, request.workingFolder, request.activationToken);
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
