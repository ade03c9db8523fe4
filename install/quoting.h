#pragma once

#include <string>

namespace ulvex {

// Each file format the menu entries are written in reads its text through its own escaping layer.

// One argument for the POSIX shell: '...' with each ' written as '\''.
std::string shellQuoted(const std::string& text);
// One argument of a desktop-entry Exec line: "..." with " ` $ \ escaped by a backslash. The same
// text is one argument to GLib's and KDE's command-line splitters and to the shell.
std::string execArgument(const std::string& text);
// Exec lines and Thunar commands expand %-codes: a literal % is written %%.
std::string percentsDoubled(const std::string& text);
// A key-file (desktop-entry) string value: \ written \\, a leading blank \s.
std::string keyFileValue(const std::string& text);
// Character data or an attribute value in XML.
std::string xmlEscaped(const std::string& text);

bool holdsControlCharacter(const std::string& text);

}  // namespace ulvex
