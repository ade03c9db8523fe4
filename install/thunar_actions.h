#pragma once

#include <optional>
#include <string>

namespace ulvex {

// Thunar's uca.xml is shared with the user's own actions: only the <action> whose <unique-id> is
// ours is ever added or removed, everything else stays byte for byte. std::nullopt when the text
// cannot be read as an <actions> list.
std::optional<std::string> ucaWithoutOurAction(const std::string& ucaXml, const std::string& actionId);
// Ours (removed first, so it is never there twice) placed just before </actions>.
std::optional<std::string> ucaWithOurAction(const std::string& ucaXml, const std::string& actionId,
                                            const std::string& actionXml);

inline const std::string emptyUcaXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n";

}  // namespace ulvex
