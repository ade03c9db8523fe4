#pragma once

#include <string>

class QWidget;

namespace ulvex {

// Brings the window to the front on X11 for the launch whose startup id it was handed, and ends that
// launch's busy feedback. The window manager lets a window come forward when the request carries
// the time of the user's action, which a startup id ends with ("..._TIME<time>"). False when the
// program is not on X11.
bool activateOnX11(QWidget& window, const std::string& startupId);

// True on X11 when a compositing manager runs: the window's painted alpha is then its outline, and
// a shape mask would only cut the outline's soft edge to whole pixels.
bool x11Composited();

}  // namespace ulvex
