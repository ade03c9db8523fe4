#pragma once

#include <string>

namespace ulvex {

// The contents of the files that put "Convert to ...." into each file manager's right-click menu.
// `program` is the converter to start (an absolute path free of control characters and '%');
// `icon` is an icon file's absolute path or an icon theme name.

inline const std::string menuEntryName = "Convert to ....";
// Every file the setup tool writes carries this line, so that "-u" removes only its own files.
inline const std::string menuEntryMarker =
    "Written by Ulvex Converter's setup tool (install -i); install -u removes it.";
// The id of our action in Thunar's uca.xml.
inline const std::string thunarActionId = "ulvex-converter-convert-to";

std::string kdeServiceMenuText(const std::string& program, const std::string& icon);
std::string nemoActionText(const std::string& program, const std::string& icon);
// GNOME Files and Caja run it with the selected names relative to the viewed folder.
std::string fileManagerScriptText(const std::string& program);
std::string pcmanfmActionText(const std::string& program, const std::string& icon);
// One <action> element for Thunar's uca.xml, indented to sit inside <actions>.
std::string thunarActionXml(const std::string& program, const std::string& icon);
std::string mimePackageText();

}  // namespace ulvex
