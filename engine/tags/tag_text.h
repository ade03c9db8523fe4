#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

// Text fields (title, artist, ...) carried from a source's tags into the converted file. Both
// directions use the one mapping below and the one text rule of cleanText.
namespace ulvex::tags {

// Text fields by their RIFF INFO id ("INAM", ...), as UTF-8.
using TagMap = std::map<std::string, std::string>;

struct TagField {
    const char* info;  // RIFF INFO id
    const char* id3;   // ID3v2 frame
};

// Title, artist, album, date, track, genre, comment, copyright. The date is also read from TYER and
// written there when it is a plain year (ID3v2.3 knows no other date frame).
inline constexpr std::array<TagField, 8> kTagFields{{{"INAM", "TIT2"},
                                                     {"IART", "TPE1"},
                                                     {"IPRD", "TALB"},
                                                     {"ICRD", "TDRC"},
                                                     {"ITRK", "TRCK"},
                                                     {"IGNR", "TCON"},
                                                     {"ICMT", "COMM"},
                                                     {"ICOP", "TCOP"}}};

inline constexpr std::string_view kDateInfo = "ICRD";
inline constexpr std::string_view kYearFrame = "TYER";

// A field's text is cut to this many bytes, on a UTF-8 character boundary.
inline constexpr size_t kMaxTextBytes = 1024;

// The text a field carries: up to its first NUL, as UTF-8 (bytes that are not UTF-8 are taken as
// Windows-1252, the usual encoding of older tags), cut to kMaxTextBytes, without trailing blanks.
// Empty when nothing is left.
std::string cleanText(std::string_view raw);
// Each field's cleanText; the fields left empty dropped.
TagMap cleanFields(const TagMap& fields);

bool isUtf8(std::string_view text);
// The code points of valid UTF-8 text.
std::u32string codePoints(std::string_view utf8);
// True for text that begins with a four-digit year, as an ID3 year or date must.
bool startsWithYear(std::string_view text);

}  // namespace ulvex::tags
