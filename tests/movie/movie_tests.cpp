// Runs the Qt Quick tests of the movie. They find the movie in the program folder through the
// context property movieUrl, and the program folder's data files through programFolder.
#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>
#include <QtQuickTest>

class MovieTestSetup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->rootContext()->setContextProperty(
            "movieUrl", QUrl::fromLocalFile(QDir(ULVEX_PROGRAM_DIR).filePath("mp3towav.qml")));
        engine->rootContext()->setContextProperty("programFolder", QUrl::fromLocalFile(ULVEX_PROGRAM_DIR "/"));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(movie, MovieTestSetup)

#include "movie_tests.moc"
