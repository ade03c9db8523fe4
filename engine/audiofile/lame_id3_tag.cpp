#include "lame_id3_tag.h"

#include <lame/lame.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace ulvex {

namespace {

constexpr std::string_view kCommentFrame = "COMM";
constexpr const char* kUnknownLanguage = "XXX";

// The frame for a field; null for a field that does not travel. A plain year goes where ID3v2.3
// keeps years, any longer date into the timestamp frame.
const char* frameFor(std::string_view info, std::string_view text) {
    if (info == tags::kDateInfo) return text.size() == 4 && tags::startsWithYear(text) ? "TYER" : "TDRC";
    for (const auto& field : tags::kTagFields)
        if (field.info == info) return field.id3;
    return nullptr;
}

// LAME takes UTF-16 with a byte order mark, ending in a zero.
std::vector<unsigned short> utf16(const std::u32string& text) {
    std::vector<unsigned short> units{0xFEFF};
    for (char32_t c : text) {
        if (c < 0x10000) {
            units.push_back(static_cast<unsigned short>(c));
        } else {
            c -= 0x10000;
            units.push_back(static_cast<unsigned short>(0xD800 + (c >> 10)));
            units.push_back(static_cast<unsigned short>(0xDC00 + (c & 0x3FF)));
        }
    }
    units.push_back(0);
    return units;
}

void addField(lame_global_flags* lame, const char* frame, const std::string& text) {
    const std::u32string points = tags::codePoints(text);
    const bool comment = frame == kCommentFrame;
    if (std::all_of(points.begin(), points.end(), [](char32_t c) { return c <= 0xFF; })) {
        std::string latin1;
        for (const char32_t c : points) latin1 += static_cast<char>(c);
        if (comment)
            id3tag_set_comment_latin1(lame, kUnknownLanguage, "", latin1.c_str());
        else
            id3tag_set_textinfo_latin1(lame, frame, latin1.c_str());
    } else {
        const std::vector<unsigned short> units = utf16(points);
        // An empty description with its own byte order mark: without one FFmpeg drops the comment.
        const std::vector<unsigned short> noDescription = utf16({});
        if (comment)
            id3tag_set_comment_utf16(lame, kUnknownLanguage, noDescription.data(), units.data());
        else
            id3tag_set_textinfo_utf16(lame, frame, units.data());
    }
}

}  // namespace

void addId3v2Fields(lame_global_struct* lame, const tags::TagMap& fields) {
    bool started = false;
    for (const auto& [info, text] : fields) {
        const char* frame = frameFor(info, text);
        if (!frame || text.empty()) continue;
        if (!started) {
            id3tag_init(lame);
            id3tag_add_v2(lame);
            id3tag_v2_only(lame);
            started = true;
        }
        addField(lame, frame, text);
    }
}

}  // namespace ulvex
