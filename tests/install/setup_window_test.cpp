// The setup window as the user sees it, and one run of "install -i" with the real Qt message box
// and window, each answered or closed the way a user would.
#include "custom_registry.h"
#include "desktop_folders.h"
#include "file_manager_entries.h"
#include "frm_setup_form.h"
#include "install_program.h"
#include "modinstall.h"
#include "qt_dialogs.h"
#include "scratch_desktop.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace ulvex {
namespace {

using testing::ScratchDesktop;

// The title really ends in a blank, and the centre check allows a Manhattan distance of up to 2
// pixels, so a rounding of one pixel on each axis still passes.
TEST(SetupWindow, LooksAsDescribed) {
    frmsetupForm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Setup "));
    EXPECT_EQ(form.size(), QSize(505, 500));
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "the size is fixed";
    EXPECT_FALSE(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form.windowIcon().availableSizes().contains(QSize(32, 32))) << "the converter's icon";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The offset between the window's centre and the centre of the screen's available area is
    // summed over x and y. For example, an offset of (1, 1) gives 2 and passes, while (2, 1) gives
    // 3 and fails.
    EXPECT_LE((form.geometry().center() - screen.center()).manhattanLength(), 2);

    const auto* picture = form.findChild<QLabel*>(QStringLiteral("picture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pos(), QPoint(0, 0));
    EXPECT_EQ(picture->pixmap().size(), QSize(509, 457));

    EXPECT_EQ(form.Label1->geometry(), QRect(8, 8, 489, 81));
    EXPECT_EQ(form.Label1->text().size(), 278);
    EXPECT_TRUE(form.Label1->text().endsWith(QStringLiteral("start the conversion ")));
    const QFontInfo font(form.Label1->font());
    // QFontInfo reports the family that was actually resolved, not the one requested, so a
    // substitute for Times New Roman is accepted as well.
    EXPECT_TRUE(font.family() == QStringLiteral("Times New Roman") ||
                font.family() == QStringLiteral("Liberation Serif"))
        << font.family().toStdString();
    EXPECT_EQ(font.pointSize(), 12);
    EXPECT_FALSE(font.bold());
    // The whole text fits in the label: nothing is cut off at its bottom.
    const QRect needed =
        QFontMetrics(form.Label1->font()).boundingRect(QRect(0, 0, 489, 1000), Qt::TextWordWrap, form.Label1->text());
    // The text is laid out word-wrapped at the label's width of 489 inside a box 1000 high, so its
    // height is not capped, and that height must not exceed the label's 81.
    EXPECT_LE(needed.height(), 81);

    EXPECT_EQ(form.cmdClose->geometry(), QRect(200, 456, 81, 33));
    EXPECT_EQ(form.cmdClose->text(), QStringLiteral("Close"));
    // A plain form has no Thunar notice. That label appears only in the install run where Thunar
    // is running.
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("thunarNotice")), nullptr);
}

TEST(SetupWindow, CloseEndsIt) {
    frmsetupForm form;
    // A 0 ms single shot fires only once exec() is running its event loop, so the click reaches
    // the shown modal form, and exec() returns once it closes.
    QTimer::singleShot(0, form.cmdClose, [&form] { QTest::mouseClick(form.cmdClose, Qt::LeftButton); });
    form.exec();
    EXPECT_FALSE(form.isVisible());
}

// What a user saw, in order: each modal message or window, closed as soon as it shows.
class ScreenWatcher {
public:
    // Every 20 ms the timer looks at the active modal widget. It records a message box and then
    // clicks its Ok button, or records a setup form and then closes it. It ignores any other modal
    // widget.
    ScreenWatcher() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* shown = QApplication::activeModalWidget();
            // When nothing modal is shown, or the widget is not visible, the tick does nothing and
            // waits for the next one.
            if (shown == nullptr || !shown->isVisible()) return;
            if (auto* box = qobject_cast<QMessageBox*>(shown)) {
                seen.push_back("message: " + box->text().toStdString() + " | " + box->windowTitle().toStdString());
                box->button(QMessageBox::Ok)->click();
            } else if (auto* form = qobject_cast<frmsetupForm*>(shown)) {
                const auto* notice = form->findChild<QLabel*>(QStringLiteral("thunarNotice"));
                seen.push_back("window: " + form->windowTitle().toStdString() +
                               (notice ? " | " + notice->text().toStdString() : ""));
                form->close();
            }
        });
        timer_.start(20);
    }
    std::vector<std::string> seen;

private:
    QTimer timer_;
};

// Builds the install path with the real Qt dialogs and the modal setup form. Whether Thunar runs
// is the fixed answer given by thunarRunning.
void runWithQtDialogs(const std::string& argumentText, bool thunarRunning) {
    QtDialogs dialogs;
    CustomRegistry registry(dialogs, installTitle);
    Modinstall modinstall(registry);
    FileManagerEntries entries("/opt/ulvex", DesktopFolders::ofUser());
    SetupTool tool{modinstall, entries, dialogs, [thunarRunning] { return thunarRunning; }, showSetupFormModal};
    runInstall(installCommandFor(argumentText), tool);
}

// All four runs share one ScratchDesktop, so each run starts from the state the run before it
// left.
TEST(SetupWindow, InstallShowsTheMessageThenTheWindow) {
    ScratchDesktop desktop;
    const std::string message = "message: " + registeredMessage + " | install";
    {
        ScreenWatcher watcher;
        runWithQtDialogs("-i", false);
        EXPECT_EQ(watcher.seen, (std::vector<std::string>{message, "window: Setup "}));
    }
    {
        ScreenWatcher watcher;
        runWithQtDialogs("-i", false);
        // A second "-i" on an unchanged desktop shows no message, only the window.
        EXPECT_EQ(watcher.seen, std::vector<std::string>{"window: Setup "}) << "nothing changed: no message";
    }
    {
        ScreenWatcher watcher;
        // Running "-u" shows nothing, even with Thunar running.
        runWithQtDialogs("-u", true);
        EXPECT_TRUE(watcher.seen.empty());
    }
    {
        // Thunar's action list changes again, and a running Thunar must be restarted to see it.
        ScreenWatcher watcher;
        runWithQtDialogs("-i", true);
        // This time the window carries the restart notice after " | ".
        EXPECT_EQ(watcher.seen, (std::vector<std::string>{message, "window: Setup  | " + thunarRestartNotice}));
    }
}

}  // namespace
}  // namespace ulvex

int main(int argc, char** argv) {
    // Headless also when CTest lists the tests.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication removes the arguments it recognises from argv first, and InitGoogleTest then
    // parses what is left. The QApplication must exist before any test creates widgets.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
