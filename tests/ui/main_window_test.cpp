// The window on screen: its make, the movie host over a QML document, the skin, drops, closing.
#include "main_window.h"
#include "fake_dialogs.h"
#include "file_list_controller.h"
#include "qt_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <fstream>
#include <optional>

using namespace ulvex;
using ulvex::testing::FakeDialogs;

namespace {

// A movie that keeps the contract; its functions are untyped or typed, as a movie may write them.
QString contractMovie(bool typed) {
    // Fills %1 with setVariable's parameters and %2 with getVariable's head, both typed or both
    // untyped. getVariable gives "" for a path never set, and raise lets a test emit fsCommand
    // from outside.
    const QString parameters = typed ? "path: string, value: string" : "path, value";
    const QString getter = typed ? "function getVariable(path: string): string" : "function getVariable(path)";
    return QStringLiteral(R"(import QtQuick
Rectangle {
    color: "#C2BCBC"
    property var variables: ({})
    signal fsCommand(string command, string args)
    function setVariable(%1) { variables[path] = value }
    %2 { return variables[path] === undefined ? "" : variables[path] }
    function raise(command, args) { fsCommand(command, args) }
}
)")
        .arg(parameters, getter);
}

// QtTest runs each private slot as a test, and a slot with a _data twin once per data row. Every
// test makes its own window.
class MainWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    // Collects the message boxes the window shows, so a test can read their caption, icon and
    // text.
    FakeDialogs dialogs_;
    // Holds the code the window passed to its program-end callback; empty means the program was
    // not ended.
    std::optional<int> exitCode_;

    // The ofstream is a temporary, closed at the end of its statement, so the file is complete
    // before the path is returned.
    std::string write(const QString& name, const QString& text) {
        const std::string path = folder_.filePath(name).toStdString();
        std::ofstream(path) << text.toStdString();
        return path;
    }
    MainWindow::ProgramEnd recordEnd() {
        return [this](int code) { exitCode_ = code; };
    }

private slots:
    // Runs before every test so messages and an exit code from one test cannot leak into the next.
    void init() {
        dialogs_ = FakeDialogs{};
        exitCode_.reset();
    }

    void isAFramelessFixedWindowWithCaptionIconAndSeeThroughCorners() {
        MainWindow window(dialogs_, recordEnd());
        QCOMPARE(window.windowTitle(), QStringLiteral("Ulvex Converter"));
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        // Equal minimum and maximum sizes fix the window at 411 by 506.
        QCOMPARE(window.minimumSize(), QSize(411, 506));
        QCOMPARE(window.maximumSize(), QSize(411, 506));
        // The movie paints the ground inside the skin's outline; outside it the desktop shows.
        QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
        // The icon must offer a 32-pixel size and at least one size 64 wide or wider.
        const QList<QSize> sizes = window.windowIcon().availableSizes();
        QVERIFY(sizes.contains(QSize(32, 32)));
        QVERIFY(std::any_of(sizes.begin(), sizes.end(), [](const QSize& s) { return s.width() >= 64; }));
    }

    void movieHostCarriesVariablesAndCommands_data() {
        QTest::addColumn<bool>("typed");
        QTest::newRow("untyped functions") << false;
        QTest::newRow("typed functions") << true;
    }
    void movieHostCarriesVariablesAndCommands() {
        QFETCH(bool, typed);
        MainWindow window(dialogs_, recordEnd());
        window.loadMovie(write("mp3towav.qml", contractMovie(typed)));
        QVERIFY(!exitCode_);
        QVERIFY(dialogs_.messages.empty());

        MovieHost& movie = window.movie();
        // The movie's getVariable turns an unset path into "", which the host hands on as an empty
        // string.
        QCOMPARE(movie.GetVariable(MovieVariables::conversionSummary), std::string());  // never set
        // Blanks, a non-ASCII letter and a | must come back unchanged.
        movie.SetVariable(MovieVariables::mainOutPath, "/home/ülvex/Out | put");
        QCOMPARE(movie.GetVariable(MovieVariables::mainOutPath), std::string("/home/ülvex/Out | put"));

        std::vector<std::pair<std::string, std::string>> received;
        movie.setCommandHandler([&](const std::string& c, const std::string& a) { received.emplace_back(c, a); });
        // The root object is the movie's Rectangle. raise takes QVariant arguments because its
        // JavaScript parameters are untyped, and the handler must have run by the time
        // invokeMethod returns.
        auto* root = window.findChild<QQuickWidget*>()->rootObject();
        QMetaObject::invokeMethod(root, "raise", Q_ARG(QVariant, "presetUpdated"), Q_ARG(QVariant, "5"));
        QCOMPARE(received.size(), size_t{1});
        QCOMPARE(received[0].first, std::string("presetUpdated"));
        QCOMPARE(received[0].second, std::string("5"));
    }

    void movieThatCannotPlayIsReportedWithFileAndLineThenEnds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Each row expects one of two kinds of text. It is either the file name with a line (4 for
        // the incomplete height, 2 for the unresolvable import) or the complaint that the contract
        // is not kept.
        QTest::newRow("syntax error") << "import QtQuick\nRectangle {\n    width: 10\n    height: }\n"
                                      << "mp3towav.qml:4:";
        QTest::newRow("missing import") << "import QtQuick\nimport Ulvex.Nowhere 1.0\nRectangle {}\n"
                                        << "mp3towav.qml:2:";
        QTest::newRow("contract not kept") << "import QtQuick\nRectangle {}\n"
                                           << "lacks signal fsCommand";
    }
    void movieThatCannotPlayIsReportedWithFileAndLineThenEnds() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        MainWindow window(dialogs_, recordEnd());
        const std::string path = write("mp3towav.qml", text);
        window.loadMovie(path);
        // A movie that fails must end the program with code 1 and show exactly one stop box that
        // includes the file's folder.
        QCOMPARE(exitCode_, std::optional<int>(1));
        QCOMPARE(dialogs_.messages.size(), size_t{1});
        const auto& shown = dialogs_.messages[0];
        QCOMPARE(shown.caption, std::string("Ulvex Converter"));
        QVERIFY(shown.icon == MessageIcon::Stop);
        QVERIFY2(QString::fromStdString(shown.text).contains(folder_.path()), shown.text.c_str());
        QVERIFY2(QString::fromStdString(shown.text).contains(expected), shown.text.c_str());
    }

    void skinOutlinesTheWindow() {
        // Corners cut away, as a skin outlines a window.
        QImage skin(411, 506, QImage::Format_ARGB32);
        skin.fill(Qt::white);
        // Only the 20 by 20 top-left corner is transparent; the rest is opaque white.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) skin.setPixel(x, y, qRgba(0, 0, 0, 0));
        const QString path = folder_.filePath("mask.png");
        QVERIFY(skin.save(path));

        MainWindow window(dialogs_, recordEnd());
        window.loadSkin(path.toStdString());
        window.applySkin("Main");
        // (5, 5) lies in the cut corner, while the centre and the far corner pixel (410, 505) stay
        // inside the mask.
        QVERIFY(!window.mask().contains(QPoint(5, 5)));
        QVERIFY(window.mask().contains(QPoint(200, 250)));
        QVERIFY(window.mask().contains(QPoint(410, 505)));
    }

    void missingSkinLeavesARectangle() {
        MainWindow window(dialogs_, recordEnd());
        window.loadSkin(folder_.filePath("absent.png").toStdString());
        window.applySkin("Main");
        // An empty mask means no mask at all, so the whole rectangle shows.
        QVERIFY(window.mask().isEmpty());
    }

    void localFilesDroppedAnywhereReachTheDropHandler_data() {
        QTest::addColumn<bool>("onMovie");
        QTest::newRow("on the movie") << true;
        QTest::newRow("on the window") << false;
    }
    void localFilesDroppedAnywhereReachTheDropHandler() {
        QFETCH(bool, onMovie);
        MainWindow window(dialogs_, recordEnd());
        window.loadMovie(write("mp3towav.qml", contractMovie(false)));
        std::vector<std::vector<std::string>> drops;
        window.setDropHandler([&](const std::vector<std::string>& paths) { drops.push_back(paths); });
        // The same drop goes to the QQuickWidget child in one row and to the window itself in the
        // other, and both must reach the one handler.
        QWidget* target = onMovie ? static_cast<QWidget*>(window.findChild<QQuickWidget*>()) : &window;

        QMimeData data;
        // Of three URLs only the two local files count. The web URL is left out, while the blank
        // in a name and the capitals in .WAV are kept.
        data.setUrls({QUrl::fromLocalFile("/music/a b.mp3"), QUrl("https://example.org/c.wav"),
                      QUrl::fromLocalFile("/music/d.WAV")});
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
        // Events are processed before counting, so a handler reached through the event loop is
        // counted too.
        QCoreApplication::processEvents();
        QCOMPARE(drops.size(), size_t{1});
        QCOMPARE(drops[0], (std::vector<std::string>{"/music/a b.mp3", "/music/d.WAV"}));
    }

    void dragsWithoutLocalFilesAreRefused() {
        MainWindow window(dialogs_, recordEnd());
        QMimeData data;
        data.setText("just text");
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // A new event starts accepted, so it is ignored first; otherwise the check could not tell
        // a refusal from no handling.
        enter.ignore();
        QCoreApplication::sendEvent(&window, &enter);
        QVERIFY(!enter.isAccepted());
    }

    // The folder chooser: modal over the window, with the title, existing folders only, starting in
    // the folder given; the chosen folder's path, or "" when cancelled.
    void folderChooserOverTheWindow_data() {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<bool>("withStartFolder");
        QTest::newRow("chosen, as the converter asks") << true << false;
        QTest::newRow("chosen, from a start folder") << true << true;
        QTest::newRow("cancelled") << false << false;
    }
    void folderChooserOverTheWindow() {
        QFETCH(bool, choose);
        QFETCH(bool, withStartFolder);
        const QString start = folder_.filePath("start");
        const QString chosen = folder_.filePath("Music out");
        QDir().mkpath(start);
        QDir().mkpath(chosen);
        MainWindow window(dialogs_, recordEnd());
        window.show();
        QtDialogs picker(&window);

        QFileDialog* seen = nullptr;
        QString seenTitle, seenFolder;
        QTimer poll;
        // pickFolder blocks in the dialog's own event loop. A 10 ms timer therefore polls for the
        // modal dialog, checks how it was set up, and then accepts or rejects it.
        connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            poll.stop();
            seen = dialog;
            seenTitle = dialog->windowTitle();
            seenFolder = dialog->directory().absolutePath();
            QVERIFY(dialog->parentWidget() == &window);
            QVERIFY(dialog->isModal());
            QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
            QVERIFY(dialog->testOption(QFileDialog::ShowDirsOnly));
            if (choose) {
                dialog->setDirectory(chosen);
                static_cast<QDialog*>(dialog)->accept();  // as the Choose button does
            } else {
                dialog->reject();
            }
        });
        poll.start(10);
        // An empty start folder is passed when none is wanted, as the converter asks.
        const std::string result = picker.pickFolder("Output Path", withStartFolder ? start.toStdString() : "");

        QVERIFY(seen != nullptr);
        QCOMPARE(seenTitle, QStringLiteral("Output Path"));
        // The start folder is checked only when one was passed; with "" the dialog's folder is
        // left unchecked.
        if (withStartFolder) QCOMPARE(seenFolder, start);
        QCOMPARE(QString::fromStdString(result), choose ? chosen : QString());
    }

    void openDialogGivesTheConverterFullPaths_data() {
        QTest::addColumn<QStringList>("chosen");
        QTest::newRow("one file") << QStringList{"A/one.mp3"};
        QTest::newRow("one folder") << QStringList{"A/one.mp3", "A/two.wav"};
        QTest::newRow("several folders, as Recent gives them")
            << QStringList{"A/one.mp3", "B/one.mp3", "B/C/three.mp2"};
    }
    void openDialogGivesTheConverterFullPaths() {
        QFETCH(QStringList, chosen);
        QStringList typed;
        std::vector<std::string> expected;
        for (const QString& name : chosen) {
            const QString path = folder_.filePath(name);
            QDir().mkpath(QFileInfo(path).absolutePath());
            std::ofstream(path.toStdString()) << "x";
            // Each full path is quoted, so a path with blanks stays one name and the names joined
            // by blanks stay separate entries.
            typed << '"' + path + '"';
            expected.push_back(path.toStdString());
        }
        MainWindow window(dialogs_, recordEnd());
        window.show();
        QtDialogs picker(&window);
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            poll.stop();
            // Full paths typed into the name field, as a search or the Recent place selects them.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed.join(' '));
            static_cast<QDialog*>(dialog)->accept();  // as the Open button does
        });
        poll.start(10);
        const std::string text = picker.showOpen(
            {.title = "Open", .filter = "All (*.mp3)|*.mp3;*.mp2;*.wav;|", .maxFileSize = 9000, .multiSelect = true});
        const TextArray files = FileListController::GetArrayOfFilenames(text);
        // With one file the first element of the array is skipped; with several, every element is
        // compared with the full paths typed.
        std::vector<std::string> paths(files.elements.begin() + (chosen.size() == 1 ? 1 : 0), files.elements.end());
        QCOMPARE(paths, expected);
    }

    // The desktop's opener is xdg-open: a stand-in on the PATH exits as the real one does when a
    // program took the file (0) or none could (3), or is not there at all.
    void openingWithTheDesktopReportsWhenNothingOpensTheFile_data() {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<bool>("fails");
        QTest::newRow("a program took it") << QStringLiteral("exit 0") << false;
        QTest::newRow("no program for it") << QStringLiteral("exit 3") << true;
        QTest::newRow("no xdg-open") << QString() << true;
    }
    void openingWithTheDesktopReportsWhenNothingOpensTheFile() {
        QFETCH(QString, opener);
        QFETCH(bool, fails);
        // Each data row gets its own bin folder and log, named after its tag, so rows do not see
        // each other's opener.
        const QString bin = folder_.filePath(QStringLiteral("bin-%1").arg(QTest::currentDataTag()));
        QDir().mkpath(bin);
        const QString log = folder_.filePath(QStringLiteral("opened-%1").arg(QTest::currentDataTag()));
        if (!opener.isEmpty()) {
            write(QStringLiteral("bin-%1/xdg-open").arg(QTest::currentDataTag()),
                  QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n%2\n").arg(log, opener));
            QFile::setPermissions(bin + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        // PATH holds only the row's bin folder while openWithDesktop runs, and is restored as soon
        // as it returns.
        qputenv("PATH", bin.toUtf8());
        MainWindow window(dialogs_, recordEnd());
        int failures = 0;
        window.openWithDesktop("/opt/ulvex/ulvex.html", [&] { ++failures; });
        qputenv("PATH", path);
        // Every run ends with its process object gone.
        QTRY_VERIFY_WITH_TIMEOUT(window.findChildren<QProcess*>().isEmpty(), 60000);
        // The failure callback runs once when the opener exits with 3 or cannot be found, and not
        // at all when it exits with 0.
        QCOMPARE(failures, fails ? 1 : 0);
        if (!opener.isEmpty()) {
            QFile opened(log);
            QVERIFY(opened.open(QIODevice::ReadOnly));
            // The opener must have received the page path as its argument, byte for byte.
            QCOMPARE(opened.readAll(), QByteArray("/opt/ulvex/ulvex.html"));
        }
    }

    void overwriteQuestionKeepsTheFileOnEnter() {
        MainWindow window(dialogs_, recordEnd());
        window.show();
        QtDialogs boxes(&window);
        QString seenText, seenCaption;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            poll.stop();
            seenText = box->text();
            seenCaption = box->windowTitle();
            // Return presses the default button, so the answer shows that No is the default and
            // the file is kept.
            QTest::keyClick(box, Qt::Key_Return);
        });
        poll.start(10);
        const MessageAnswer answer = boxes.messageBox("This file /m/a.wav exits. Do you want to overwrite it ??",
                                                      "Ulvex Converter", MessageButtons::YesNo, MessageIcon::None);
        QCOMPARE(answer, MessageAnswer::No);
        QCOMPARE(seenText, QStringLiteral("This file /m/a.wav exits. Do you want to overwrite it ??"));
        QCOMPARE(seenCaption, QStringLiteral("Ulvex Converter"));
    }

    void closingTheWindowRunsTheCloseHandler() {
        MainWindow window(dialogs_, recordEnd());
        int closes = 0;
        window.setCloseHandler([&] { ++closes; });
        window.show();
        // close() goes through the window's close handling, which must call the handler exactly
        // once.
        window.close();
        QCOMPARE(closes, 1);
    }
};

}  // namespace

// QTEST_MAIN makes the QApplication the widgets need and runs the slots. The moc include is needed
// because Q_OBJECT is declared in this .cpp.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
