// Plays the movie headless, sets it up scene by scene as the program would, and saves each
// scene as a picture cut to the window's outline (the alpha of mask.png).
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QUrl>
#include <cstdio>

namespace {

// Runs a local event loop for ms milliseconds, so timers, animations and rendering continue, which
// a plain sleep would block.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A step is ["set", path, value], ["prop", name, value], ["call", function, argument?] or
// ["tab", count]: the Tab key pressed count times, to show where the keyboard is.
bool apply(QQuickView& view, QQuickItem* movie, const QJsonArray& step) {
    // A step of any other kind returns false and is counted as a failure.
    const QString kind = step.at(0).toString();
    if (kind == "tab") {
        for (int i = 0; i < step.at(1).toInt(); ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
            // sendEvent delivers the key synchronously to the window, which passes it on to the
            // item that has focus.
            QGuiApplication::sendEvent(&view, &press);
            QGuiApplication::sendEvent(&view, &release);
        }
        return true;
    }
    // Both the path and the value go through toString(). A JSON number or bool therefore arrives
    // as an empty string, so values for "set" must be written as JSON strings.
    if (kind == "set")
        return QMetaObject::invokeMethod(movie, "setVariable", Q_ARG(QVariant, step.at(1).toString()),
                                         Q_ARG(QVariant, step.at(2).toString()));
    // toVariant() keeps numbers and bools typed. setProperty returns false when the movie declares
    // no such property.
    if (kind == "prop") return movie->setProperty(step.at(1).toString().toUtf8(), step.at(2).toVariant());
    if (kind == "call") {
        const QByteArray name = step.at(1).toString().toUtf8();
        // The optional third element is passed as one QVariant. invokeMethod returns false when
        // the movie has no such function.
        if (step.size() > 2) return QMetaObject::invokeMethod(movie, name, Q_ARG(QVariant, step.at(2).toVariant()));
        return QMetaObject::invokeMethod(movie, name);
    }
    return false;
}

// DestinationIn keeps each pixel of the shot only as far as the mask, stretched to the shot's
// size, is opaque. Without a mask the shot is returned uncut.
QImage cutToOutline(QImage shot, const QImage& mask) {
    shot = shot.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull()) return shot;
    QPainter painter(&shot);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(QRect(QPoint(0, 0), shot.size()), mask);
    return shot;
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: movie_shots MOVIE.qml SCENES.json OUTPUT_FOLDER\n");
        return 2;
    }
    const QString moviePath = args.at(1);
    QFile scenesFile(args.at(2));
    if (!scenesFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(2)));
        return 1;
    }
    const QJsonObject scenes = QJsonDocument::fromJson(scenesFile.readAll()).object();
    const QDir out(args.at(3));
    QDir().mkpath(out.path());
    // mask.png is looked for next to the movie file. If it is missing, the image is null and the
    // shots are saved uncut.
    const QImage mask(QFileInfo(moviePath).dir().filePath("mask.png"));

    int failures = 0;
    for (const QJsonValue& sceneValue : scenes.value("scenes").toArray()) {
        const QJsonObject scene = sceneValue.toObject();
        const QString name = scene.value("name").toString();
        // A fresh view for every scene keeps state from one scene out of the next.
        QQuickView view;
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setColor(Qt::transparent);
        view.setSource(QUrl::fromLocalFile(moviePath));
        auto* movie = qobject_cast<QQuickItem*>(view.rootObject());
        if (!movie) {
            std::fprintf(stderr, "%s: the movie did not load\n", qPrintable(name));
            return 1;
        }
        // Every shot is taken at a fixed 411 by 506.
        view.resize(411, 506);
        view.show();
        settle(50);
        // The shared "startup" steps run first in every scene, followed by that scene's own steps.
        for (const QJsonValue& list : {scenes.value("startup"), scene.value("steps")}) {
            for (const QJsonValue& step : list.toArray()) {
                if (!apply(view, movie, step.toArray())) {
                    std::fprintf(stderr, "%s: step failed: %s\n", qPrintable(name),
                                 QJsonDocument(step.toArray()).toJson(QJsonDocument::Compact).constData());
                    ++failures;
                }
            }
        }
        // The wait gives the last steps time to render before the window is grabbed.
        settle(150);
        const QString file = out.filePath(name + ".png");
        if (!cutToOutline(view.grabWindow(), mask).save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(file));
        }
    }
    // The program still goes through every scene, and a failed step or save only makes it exit
    // with 1 at the end.
    return failures == 0 ? 0 : 1;
}
