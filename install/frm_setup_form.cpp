/*
 * Builds the setup window by hand with fixed pixel positions: a picture filling the top, the
 * explanatory label over it, a Close button at the bottom and an optional notice to its right. The
 * window is then centred on the primary screen's free area. showSetupFormModal creates it on the
 * stack and runs it modally, returning after it closes.
 */
#include "frm_setup_form.h"

#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace ulvex {

namespace {

// Times New Roman where it is installed, its metric twin Liberation Serif otherwise.
QFont labelFont() {
    QFont font;
    // The families are tried in order; if neither is installed, the serif style hint guides the
    // fallback.
    font.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")});
    font.setStyleHint(QFont::Serif);
    font.setPointSize(12);
    font.setWeight(QFont::Normal);
    return font;
}

}  // namespace

frmsetupForm::frmsetupForm(const std::string& notice, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Setup "));
    setWindowIcon(QIcon(QStringLiteral(":/install/ulvex-32.png")));
    // The size is fixed because every child is placed at absolute coordinates.
    setFixedSize(505, 500);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setPixmap(QPixmap(QStringLiteral(":/install/setup-picture.png")));
    // The picture covers rows 0 to 456. The button at y 456 and the notice at y 457 fill the strip
    // below it, up to the window's 500-pixel height.
    picture->setGeometry(0, 0, 509, 457);

    // Created after the picture, so as a later sibling it is drawn on top of it.
    Label1 = new QLabel(QString::fromUtf8(setupFormText), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 8, 489, 81);
    Label1->setFont(labelFont());
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(200, 456, 81, 33);
    // Close rejects the dialog, so exec returns just as it does for the title bar's close button.
    connect(cmdClose, &QPushButton::clicked, this, &frmsetupForm::cmdClose_Click);

    if (!notice.empty()) {
        auto* note = new QLabel(QString::fromStdString(notice), this);
        note->setObjectName(QStringLiteral("thunarNotice"));
        // x 289 starts right of the button, which ends at 200 + 81 = 281; the notice ends at 289 +
        // 212 = 501, within the 505-pixel width.
        note->setGeometry(289, 457, 212, 42);
        note->setWordWrap(true);
        QFont small = note->font();
        // 0.85 of the inherited size: for example 10 pt becomes 8.5 pt.
        small.setPointSizeF(small.pointSizeF() * 0.85);
        note->setFont(small);
    }

    // Without a primary screen the window keeps the placement Qt gives it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
}

void frmsetupForm::cmdClose_Click() {
    reject();
}

void showSetupFormModal(const std::string& notice) {
    // Without a parent it is a top-level window; exec blocks in its own event loop until the
    // window closes.
    frmsetupForm form(notice);
    form.exec();
}

}  // namespace ulvex
