#pragma once

#include <string>

namespace ulvex::fs {

// Helpers with the scripting runtime's semantics; paths use '/'.
bool fileExists(const std::string& path);
// Parent folder of the path's last component; "/" for a file in the root, "" without a folder.
std::string parentFolderName(const std::string& path);
// The last component without its last extension: "a.b.mp2" -> "a.b".
std::string baseName(const std::string& path);
// Text after the last dot of the last component; "" when it has no dot.
std::string extensionName(const std::string& path);

}  // namespace ulvex::fs
