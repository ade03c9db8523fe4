#pragma once

#include <QString>

class QWidget;

namespace ulvex {

// Writes a picture of the window as the user sees it, its outline transparent, once it has been
// painted; then ends the program. For looking at the window without a screen.
void screenshotOnceShown(QWidget& window, const QString& pngPath);

}  // namespace ulvex
