#pragma once

#include <string>

namespace ulvex {

// The converter's name: its window title and the caption of its messages.
inline const std::string applicationTitle = "Ulvex Converter";
// The desktop entry's name without ".desktop", and so the window's Wayland app id and X11 class,
// its icon's name and the name it gives itself on the session bus.
inline const std::string desktopId = "ulvex-converter";
// The movie, in the program folder.
inline const std::string movieFileName = "/mp3towav.qml";

}  // namespace ulvex
