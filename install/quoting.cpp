/*
 * Escaping helpers, one per text layer the menu-entry files pass through: shell words,
 * desktop-entry Exec arguments, %-code expansion, key-file values and XML. Each walks the text one
 * character at a time and builds a new string. Callers compose them, so the order in which they
 * are applied decides which layer sees which escape.
 */
#include "quoting.h"

#include <cstdint>

namespace ulvex {

// Example: it's becomes 'it'\''s, which closes the quote, adds an escaped quote and reopens it.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string execArgument(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        // Only these four characters get a backslash; spaces and everything else pass unchanged
        // inside the double quotes.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string percentsDoubled(const std::string& text) {
    std::string doubled;
    for (const char c : text) {
        if (c == '%') doubled += '%';
        doubled += c;
    }
    return doubled;
}

std::string keyFileValue(const std::string& text) {
    std::string escaped;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\')
            escaped += "\\\\";
        else if (c == ' ' && i == 0)
            escaped += "\\s";
        else
            escaped += c;
    }
    return escaped;
}

std::string xmlEscaped(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&apos;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

bool holdsControlCharacter(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes 0x00 to 0x1F and DEL count, while bytes 0x80 and above, as in UTF-8 text, do not.
        if (byte < 0x20 || byte == 0x7f) return true;
    }
    return false;
}

}  // namespace ulvex
