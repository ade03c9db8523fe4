#include "main_window.h"

#include "product_names.h"
#include "x11_window.h"

#include <QAccessibleWidget>
#include <QBitmap>
#include <QCloseEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace ulvex {

namespace {

// A plain widget is announced as a filler; the converter's one window is a frame with its title.
QAccessibleInterface* accessibleWindow(const QString& className, QObject* object) {
    if (className != QLatin1String(MainWindow::staticMetaObject.className()) || !object->isWidgetType()) return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

std::vector<std::string> localFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    return paths;
}

}  // namespace

MainWindow::MainWindow(Dialogs& dialogs, ProgramEnd endProgram)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      dialogs_(dialogs),
      endProgram_(std::move(endProgram)),
      view_(new QQuickWidget(this)) {
    static const bool accessibleAsWindow = (QAccessible::installFactory(accessibleWindow), true);
    Q_UNUSED(accessibleAsWindow)
    setWindowTitle(QString::fromStdString(applicationTitle));
    QIcon icon;
    for (const int side : {32, 48, 64, 128, 256}) icon.addFile(QStringLiteral(":/ulvex/ulvex-%1.png").arg(side));
    setWindowIcon(icon);
    setFixedSize(kWidth, kHeight);
    // The movie draws the window's rounded outline with soft edges at any scale; what lies outside
    // it stays see-through, on X11 with a compositor as on Wayland.
    setAttribute(Qt::WA_TranslucentBackground);
    setAcceptDrops(true);

    // The view renders into a window of its own that is never shown; screen readers would list it as
    // a second, empty top-level window named "Offscreen". Only popups are left out of that list.
    view_->quickWindow()->setFlags(view_->quickWindow()->flags() | Qt::Popup);
    view_->setResizeMode(QQuickWidget::SizeRootObjectToView);
    view_->setAttribute(Qt::WA_AlwaysStackOnTop);
    view_->setClearColor(Qt::transparent);
    view_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

void MainWindow::loadMovie(const std::string& path) {
    view_->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    if (view_->status() == QQuickWidget::Error) {
        QStringList lines;
        for (const QQmlError& error : view_->errors())
            lines << QStringLiteral("%1:%2: %3")
                         .arg(error.url().isLocalFile() ? error.url().toLocalFile() : error.url().toString())
                         .arg(error.line())
                         .arg(error.description());
        failToLoad(lines.join('\n'));
        return;
    }
    const QString broken = movieHost_.attach(view_->rootObject());
    if (!broken.isEmpty()) failToLoad(QString::fromStdString(path) + QStringLiteral(": ") + broken);
}

void MainWindow::failToLoad(const QString& reason) {
    dialogs_.messageBox("The movie could not be played:\n" + reason.toStdString(), applicationTitle, MessageButtons::Ok,
                        MessageIcon::Stop);
    endProgram(1);
}

void MainWindow::loadSkin(const std::string& path) {
    skin_ = QImage(QString::fromStdString(path));
}

void MainWindow::applySkin(const std::string&) {
    // The one skin image defines the one window, "Main". Under an X11 compositor the painted outline
    // is the window's shape already; on Wayland the mask only says where clicks land.
    if (skin_.isNull() || !skin_.hasAlphaChannel() || x11Composited()) {
        clearMask();
        return;
    }
    const QImage shape = skin_.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation).createAlphaMask();
    setMask(QBitmap::fromImage(shape));
}

void MainWindow::showWindow() {
    show();
}

void MainWindow::bringToFront(const std::string& activationToken) {
    if (isMinimized()) showNormal();
    show();
    raise();
    // A Wayland compositor lets only a window that shows the token of the user's action come forward
    // (and out of the task bar); Qt reads it from this variable when it asks for the keyboard.
    if (!activationToken.empty() && QGuiApplication::platformName() == QLatin1String("wayland"))
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(activationToken));
    activateWindow();
    if (!activationToken.empty()) activateOnX11(*this, activationToken);
}

void MainWindow::minimize() {
    showMinimized();
}

void MainWindow::startSystemMove() {
    if (QWindow* window = windowHandle()) window->startSystemMove();
}

// xdg-open, as Qt's own desktop services use it, but waited for: it reports by its exit status
// whether any program took the file, where QDesktopServices only tells that it was started.
void MainWindow::openWithDesktop(const std::string& path, std::function<void()> whenItFails) {
    auto* opener = new QProcess(this);
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    connect(opener, &QProcess::finished, this, [opener, whenItFails](int exitCode, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || exitCode != 0) whenItFails();
        opener->deleteLater();
    });
    connect(opener, &QProcess::errorOccurred, this, [opener, whenItFails](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        whenItFails();
        opener->deleteLater();
    });
    opener->start(QStringLiteral("xdg-open"), {QString::fromStdString(path)});
}

void MainWindow::endProgram(int exitCode) {
    endProgram_(exitCode);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (closeHandler_) closeHandler_();
    event->accept();
}

bool MainWindow::event(QEvent* event) {
    return handleFileDrag(event) || QWidget::event(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The movie would otherwise see the drags first and refuse them.
    if (watched == view_ && handleFileDrag(event)) return true;
    return QWidget::eventFilter(watched, event);
}

bool MainWindow::handleFileDrag(QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (localFiles(drag->mimeData()).empty()) return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            std::vector<std::string> paths = localFiles(drop->mimeData());
            if (paths.empty()) return false;
            drop->acceptProposedAction();
            // Handled once the drag has ended, so that a message box does not hold the drag source.
            QMetaObject::invokeMethod(
                this,
                [this, paths = std::move(paths)] {
                    if (dropHandler_) dropHandler_(paths);
                },
                Qt::QueuedConnection);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace ulvex
