/*
 * Turns raw tag bytes into the UTF-8 text a field keeps. decodeOne reads one strictly valid UTF-8
 * character, and isUtf8 and codePoints walk text with it. When the bytes as a whole are not UTF-8,
 * cleanText rereads them as Windows-1252 through fromWindows1252 and appendUtf8. cleanFields
 * applies cleanText to every field and drops those left empty.
 */
#include "tag_text.h"

#include <algorithm>
#include <optional>

namespace ulvex::tags {

namespace {

// Windows-1252 at 0x80..0x9F; its five unassigned places keep their Latin-1 meaning.
constexpr std::array<char16_t, 32> kWindows1252{0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// One character: its code point and the number of bytes it took.
struct Decoded {
    char32_t codePoint;
    size_t length;
};

// The character at the start of text; nothing for bytes that are not UTF-8 (overlong forms,
// surrogates and values beyond U+10FFFF included).
std::optional<Decoded> decodeOne(std::string_view text) {
    // The text must not be empty; both callers check before calling.
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return Decoded{lead, 1};
    size_t length = 0;
    char32_t value = 0;
    // The lead byte's high bits give the sequence length and its low bits the first payload bits.
    // A stray continuation byte (0x80..0xBF) or a lead of 0xF8 and above reaches the final else.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text.
    if (text.size() < length) return std::nullopt;
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (next & 0x3F);
    }
    // Indexed by length: the smallest value that needs that many bytes. For example, C0 80 decodes
    // to 0, which is below 0x80, so it is rejected as overlong.
    constexpr std::array<char32_t, 5> kShortest{0, 0, 0x80, 0x800, 0x10000};
    if (value < kShortest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return Decoded{value, length};
}

// Writes at most three bytes. Its only caller passes Latin-1 values or table entries, all below
// U+10000.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string fromWindows1252(std::string_view bytes) {
    std::string text;
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        // Only 0x80..0x9F go through the table; every other byte is its own Latin-1 code point.
        // For example, 0x80 becomes U+20AC (E2 82 AC) and 0xE9 becomes C3 A9.
        appendUtf8(text, b >= 0x80 && b < 0xA0 ? kWindows1252[b - 0x80] : b);
    }
    return text;
}

bool isContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

bool isUtf8(std::string_view text) {
    while (!text.empty()) {
        const auto decoded = decodeOne(text);
        if (!decoded) return false;
        text.remove_prefix(decoded->length);
    }
    return true;
}

std::u32string codePoints(std::string_view utf8) {
    std::u32string result;
    while (!utf8.empty()) {
        const auto decoded = decodeOne(utf8);
        // Stops at the first invalid sequence and keeps what came before it.
        if (!decoded) break;
        result += decoded->codePoint;
        utf8.remove_prefix(decoded->length);
    }
    return result;
}

TagMap cleanFields(const TagMap& fields) {
    TagMap clean;
    for (const auto& [id, raw] : fields)
        if (std::string text = cleanText(raw); !text.empty()) clean.emplace(id, std::move(text));
    return clean;
}

std::string cleanText(std::string_view raw) {
    raw = raw.substr(0, raw.find('\0'));
    // The whole text is taken one way or the other; encodings are never mixed within a field.
    std::string text = isUtf8(raw) ? std::string(raw) : fromWindows1252(raw);
    if (text.size() > kMaxTextBytes) {
        size_t end = kMaxTextBytes;
        while (end > 0 && isContinuation(text[end])) --end;
        text.resize(end);
    }
    // Only trailing blanks go; an all-blank text becomes empty.
    const size_t last = text.find_last_not_of(" \t\r\n");
    text.resize(last == std::string::npos ? 0 : last + 1);
    return text;
}

bool startsWithYear(std::string_view text) {
    // Only the first four bytes are checked: "12345" passes, "12a4" does not.
    return text.size() >= 4 && std::all_of(text.begin(), text.begin() + 4, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace ulvex::tags
