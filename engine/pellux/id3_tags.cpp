#include "id3_tags.h"

#include "id3_genres.h"

#include <string_view>
#include <vector>

namespace pellux {

namespace {

using ulvex::tags::cleanText;
using ulvex::tags::TagMap;

constexpr std::string_view kGenreInfo = "IGNR";
constexpr std::string_view kCommentFrame = "COMM";

// The values of a text: ID3v2.4 separates several with NULs, earlier versions end the text at the
// first NUL. Empty values are left out.
std::vector<std::string> valuesOf(const mpg123_string* text, bool severalValues) {
    std::vector<std::string> values;
    if (!text || !text->p) return values;
    std::string_view rest(text->p, text->fill);
    while (!rest.empty()) {
        const size_t end = rest.find('\0');
        if (std::string value = cleanText(rest.substr(0, end)); !value.empty()) values.push_back(std::move(value));
        if (end == std::string_view::npos || !severalValues) break;
        rest.remove_prefix(end + 1);
    }
    return values;
}

std::string joined(const std::vector<std::string>& values) {
    std::string text;
    for (const auto& value : values) text += (text.empty() ? "" : "; ") + value;
    return cleanText(text);
}

// Like libmpg123's own title and artist, the last of repeated frames counts.
const mpg123_string* lastFrame(const mpg123_id3v2& v2, std::string_view id) {
    const mpg123_string* found = nullptr;
    for (size_t i = 0; i < v2.texts; ++i)
        if (std::string_view(v2.text[i].id, 4) == id) found = &v2.text[i].text;
    return found;
}

void put(TagMap& tags, std::string_view info, std::string text) {
    if (!text.empty()) tags.emplace(info, std::move(text));
}

TagMap fromId3v2(const mpg123_id3v2& v2) {
    const bool severalValues = v2.version >= 4;
    TagMap tags;
    for (const auto& field : ulvex::tags::kTagFields) {
        // libmpg123 keeps the comment without a description apart from those that programs store
        // for themselves (iTunNORM, ...).
        std::vector<std::string> values = field.id3 == kCommentFrame
                                              ? valuesOf(v2.comment, false)
                                              : valuesOf(lastFrame(v2, field.id3), severalValues);
        if (field.info == ulvex::tags::kDateInfo && values.empty()) {
            values = valuesOf(lastFrame(v2, ulvex::tags::kYearFrame), severalValues);
            // A year frame that does not hold a year is damaged.
            if (!values.empty() && !ulvex::tags::startsWithYear(values.front())) values.clear();
        }
        if (field.info == kGenreInfo)
            for (auto& value : values) value = genreText(value);
        put(tags, field.info, joined(values));
    }
    return tags;
}

template <size_t N>
std::string v1Text(const char (&field)[N]) {
    return cleanText(std::string_view(field, N));
}

TagMap fromId3v1(const mpg123_id3v1& v1) {
    TagMap tags;
    put(tags, "INAM", v1Text(v1.title));
    put(tags, "IART", v1Text(v1.artist));
    put(tags, "IPRD", v1Text(v1.album));
    if (const std::string year = v1Text(v1.year); ulvex::tags::startsWithYear(year)) put(tags, "ICRD", year);
    // ID3v1.1 keeps the track number in the comment's last byte, behind a NUL.
    const bool hasTrack = v1.comment[28] == '\0' && v1.comment[29] != '\0';
    if (hasTrack) put(tags, "ITRK", std::to_string(static_cast<unsigned char>(v1.comment[29])));
    put(tags, "ICMT", cleanText(std::string_view(v1.comment, hasTrack ? 28 : 30)));
    if (const char* genre = genreName(v1.genre)) put(tags, kGenreInfo, genre);
    return tags;
}

}  // namespace

TagMap infoTagsOf(const mpg123_id3v1* v1, const mpg123_id3v2* v2) {
    if (v2) {
        TagMap tags = fromId3v2(*v2);
        if (!tags.empty()) return tags;
    }
    return v1 ? fromId3v1(*v1) : TagMap{};
}

}  // namespace pellux
