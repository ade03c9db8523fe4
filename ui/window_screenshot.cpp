/*
 * Waits a fixed time after the call, grabs the window, clips the picture to the window's mask when
 * one is set, saves it as PNG and exits the event loop with 0 on success or 1 on failure.
 */
#include "window_screenshot.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace ulvex {

namespace {

// The movie's first frames settle within this time.
constexpr int kSettleMs = 1000;

}  // namespace

void screenshotOnceShown(QWidget& window, const QString& pngPath) {
    // The timer's context is the window, so the capture does not run if the window is destroyed
    // first.
    QTimer::singleShot(kSettleMs, &window, [&window, pngPath] {
        QImage picture = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Without a mask the grab is saved as it is.
        if (!window.mask().isEmpty()) {
            QImage shaped(picture.size(), QImage::Format_ARGB32);
            // The same device pixel ratio keeps the grab drawn at its own size, aligned with the
            // mask.
            shaped.setDevicePixelRatio(picture.devicePixelRatio());
            shaped.fill(Qt::transparent);
            QPainter painter(&shaped);
            painter.setClipRegion(window.mask());
            painter.drawImage(0, 0, picture);
            painter.end();
            picture = shaped;
        }
        const bool saved = picture.save(pngPath, "PNG");
        if (!saved) std::fprintf(stderr, "tavrik: cannot write %s\n", qPrintable(pngPath));
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

}  // namespace ulvex
