/*
 * Derives an item's output path from its source and the settings, and tells WAV items apart by
 * extension alone.
 */
#include "output_path.h"

#include "file_system.h"

#include <algorithm>
#include <cctype>

namespace ulvex {

std::string outputPath(const std::string& source, const ConversionSettings& settings, const std::string& extension) {
    const std::string folder = settings.mainDecodeInSameFolder ? fs::parentFolderName(source) : settings.mainDecodePath;
    // A root folder already ends with the separator.
    const std::string separator = !folder.empty() && folder.back() == '/' ? "" : "/";
    return folder + separator + fs::baseName(source) + extension;
}

bool isWavItem(const std::string& item) {
    std::string ext = fs::extensionName(item);
    // Lowercased, so "WAV" and "Wav" match as well.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == "wav";
}

}  // namespace ulvex
