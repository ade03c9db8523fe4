#pragma once

#include <string>

namespace ulvex {

// The converter's name: its window title and the caption of its messages.
inline const std::string applicationTitle = "Ulvex Converter";
// The movie, in the program folder.
inline const std::string movieFileName = "/mp3towav.qml";

}  // namespace ulvex
