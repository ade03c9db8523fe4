/*
 * Yields by handling every pending Qt event once, then returning.
 */
#include "qt_event_loop.h"

#include <QCoreApplication>

namespace ulvex {

void QtEventLoop::yield() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace ulvex
