#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

namespace ulvex {

// The window that explains the "Convert to ...." menu entry: the picture of a file manager's menu
// with the text above it and a Close button. Closing it by any means ends the setup tool.
class frmsetupForm final : public QDialog {
    Q_OBJECT
public:
    // A non-empty notice is shown beside the Close button.
    explicit frmsetupForm(const std::string& notice = "", QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void cmdClose_Click();
};

inline const char* const setupFormText =
    "This diagram below illustrates how to use this program to make a two way conversion between mp3 and wav "
    "files. Simply select the file(s) from your windows explorer, then right click it. From the menu that will "
    "appear, select \"Convert to ....\" and this will start the conversion ";

// Shows the window modally, centred on the screen, and returns when it has been closed.
void showSetupFormModal(const std::string& notice);

}  // namespace ulvex
