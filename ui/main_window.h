#pragma once

#include "dialogs.h"
#include "qml_movie_host.h"
#include "window_control.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QQuickWidget;

namespace ulvex {

// The converter's one window: frameless, outlined by its skin, the movie filling it.
class MainWindow final : public QWidget, public WindowControl {
    Q_OBJECT
public:
    using ProgramEnd = std::function<void(int exitCode)>;
    using CloseHandler = std::function<void()>;
    using DropHandler = std::function<void(const std::vector<std::string>& paths)>;

    static constexpr int kWidth = 411;
    static constexpr int kHeight = 506;

    // dialogs shows the movie's load errors; endProgram ends the process.
    MainWindow(Dialogs& dialogs, ProgramEnd endProgram);

    MovieHost& movie() { return movieHost_; }
    // Runs when the window is closed by the system (the close button, a shortcut, the task bar).
    void setCloseHandler(CloseHandler handler) { closeHandler_ = std::move(handler); }
    // Receives the local files dropped anywhere on the window.
    void setDropHandler(DropHandler handler) { dropHandler_ = std::move(handler); }

    void loadMovie(const std::string& path) override;
    void loadSkin(const std::string& path) override;
    void applySkin(const std::string& windowDefinition) override;
    void showWindow() override;
    // Shows the window restored and above the others, for the user who asked for it again;
    // activationToken is the one the shell gave that request ("" for none).
    void bringToFront(const std::string& activationToken);
    void minimize() override;
    void startSystemMove() override;
    void openWithDesktop(const std::string& path, std::function<void()> whenItFails) override;
    void endProgram(int exitCode) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes drags of local files wherever they reach the window; true when the event was one.
    bool handleFileDrag(QEvent* event);
    void failToLoad(const QString& reason);

    Dialogs& dialogs_;
    ProgramEnd endProgram_;
    CloseHandler closeHandler_;
    DropHandler dropHandler_;
    QQuickWidget* view_;
    QmlMovieHost movieHost_;
    QImage skin_;
};

}  // namespace ulvex
