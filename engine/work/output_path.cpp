/*
 * Derives an item's output path from its source and the output-folder settings, and recognises WAV
 * sources by their extension.
 */
#include "output_path.h"

#include "ascii_text.h"
#include "file_system.h"

namespace ulvex {

std::string outputPath(const std::string& source, const ConversionSettings& settings, const std::string& extension) {
    const std::string folder = settings.mainDecodeInSameFolder ? fs::parentFolderName(source) : settings.mainDecodePath;
    // A root folder already ends with the separator.
    const std::string separator = !folder.empty() && folder.back() == '/' ? "" : "/";
    // An empty folder still gets the separator, so the result starts at the file system root.
    return folder + separator + fs::baseName(source) + extension;
}

bool isWavItem(const std::string& item) {
    return asciiLower(fs::extensionName(item)) == "wav";
}

}  // namespace ulvex
