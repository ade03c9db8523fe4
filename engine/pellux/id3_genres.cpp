/*
 * Turns the text of an ID3 genre field into readable names using the 192-entry genre table. A
 * value that is a whole number is looked up directly. Otherwise, leading "(n)" references are
 * resolved one by one and joined with "; ". Any text after the references replaces them, and a
 * leading "((" stands for a literal parenthesis. Text that fits neither form is returned as it is.
 */
#include "id3_genres.h"

#include <array>
#include <charconv>

namespace pellux {

namespace {

// The ID3v1 genres with Winamp's extensions, 0..191, named as FFmpeg names them (133 by its
// later name).
constexpr std::array<const char*, 192> kGenres{"Blues",
                                               "Classic Rock",
                                               "Country",
                                               "Dance",
                                               "Disco",
                                               "Funk",
                                               "Grunge",
                                               "Hip-Hop",
                                               "Jazz",
                                               "Metal",
                                               "New Age",
                                               "Oldies",
                                               "Other",
                                               "Pop",
                                               "R&B",
                                               "Rap",
                                               "Reggae",
                                               "Rock",
                                               "Techno",
                                               "Industrial",
                                               "Alternative",
                                               "Ska",
                                               "Death Metal",
                                               "Pranks",
                                               "Soundtrack",
                                               "Euro-Techno",
                                               "Ambient",
                                               "Trip-Hop",
                                               "Vocal",
                                               "Jazz+Funk",
                                               "Fusion",
                                               "Trance",
                                               "Classical",
                                               "Instrumental",
                                               "Acid",
                                               "House",
                                               "Game",
                                               "Sound Clip",
                                               "Gospel",
                                               "Noise",
                                               "AlternRock",
                                               "Bass",
                                               "Soul",
                                               "Punk",
                                               "Space",
                                               "Meditative",
                                               "Instrumental Pop",
                                               "Instrumental Rock",
                                               "Ethnic",
                                               "Gothic",
                                               "Darkwave",
                                               "Techno-Industrial",
                                               "Electronic",
                                               "Pop-Folk",
                                               "Eurodance",
                                               "Dream",
                                               "Southern Rock",
                                               "Comedy",
                                               "Cult",
                                               "Gangsta",
                                               "Top 40",
                                               "Christian Rap",
                                               "Pop/Funk",
                                               "Jungle",
                                               "Native American",
                                               "Cabaret",
                                               "New Wave",
                                               "Psychedelic",
                                               "Rave",
                                               "Showtunes",
                                               "Trailer",
                                               "Lo-Fi",
                                               "Tribal",
                                               "Acid Punk",
                                               "Acid Jazz",
                                               "Polka",
                                               "Retro",
                                               "Musical",
                                               "Rock & Roll",
                                               "Hard Rock",
                                               "Folk",
                                               "Folk-Rock",
                                               "National Folk",
                                               "Swing",
                                               "Fast Fusion",
                                               "Bebop",
                                               "Latin",
                                               "Revival",
                                               "Celtic",
                                               "Bluegrass",
                                               "Avantgarde",
                                               "Gothic Rock",
                                               "Progressive Rock",
                                               "Psychedelic Rock",
                                               "Symphonic Rock",
                                               "Slow Rock",
                                               "Big Band",
                                               "Chorus",
                                               "Easy Listening",
                                               "Acoustic",
                                               "Humour",
                                               "Speech",
                                               "Chanson",
                                               "Opera",
                                               "Chamber Music",
                                               "Sonata",
                                               "Symphony",
                                               "Booty Bass",
                                               "Primus",
                                               "Porn Groove",
                                               "Satire",
                                               "Slow Jam",
                                               "Club",
                                               "Tango",
                                               "Samba",
                                               "Folklore",
                                               "Ballad",
                                               "Power Ballad",
                                               "Rhythmic Soul",
                                               "Freestyle",
                                               "Duet",
                                               "Punk Rock",
                                               "Drum Solo",
                                               "A Cappella",
                                               "Euro-House",
                                               "Dance Hall",
                                               "Goa",
                                               "Drum & Bass",
                                               "Club-House",
                                               "Hardcore Techno",
                                               "Terror",
                                               "Indie",
                                               "BritPop",
                                               "Afro-Punk",
                                               "Polsk Punk",
                                               "Beat",
                                               "Christian Gangsta Rap",
                                               "Heavy Metal",
                                               "Black Metal",
                                               "Crossover",
                                               "Contemporary Christian",
                                               "Christian Rock",
                                               "Merengue",
                                               "Salsa",
                                               "Thrash Metal",
                                               "Anime",
                                               "Jpop",
                                               "Synthpop",
                                               "Abstract",
                                               "Art Rock",
                                               "Baroque",
                                               "Bhangra",
                                               "Big Beat",
                                               "Breakbeat",
                                               "Chillout",
                                               "Downtempo",
                                               "Dub",
                                               "EBM",
                                               "Eclectic",
                                               "Electro",
                                               "Electroclash",
                                               "Emo",
                                               "Experimental",
                                               "Garage",
                                               "Global",
                                               "IDM",
                                               "Illbient",
                                               "Industro-Goth",
                                               "Jam Band",
                                               "Krautrock",
                                               "Leftfield",
                                               "Lounge",
                                               "Math Rock",
                                               "New Romantic",
                                               "Nu-Breakz",
                                               "Post-Punk",
                                               "Post-Rock",
                                               "Psytrance",
                                               "Shoegaze",
                                               "Space Rock",
                                               "Trop Rock",
                                               "World Music",
                                               "Neoclassical",
                                               "Audiobook",
                                               "Audio Theatre",
                                               "Neue Deutsche Welle",
                                               "Podcast",
                                               "Indie Rock",
                                               "G-Funk",
                                               "Dubstep",
                                               "Garage Rock",
                                               "Psybient"};

// A whole decimal number, or -1.
int numberOf(std::string_view text) {
    // from_chars leaves value untouched when it fails, so a failed parse returns the -1 start
    // value.
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed. "12a", an empty string, and a number out of int range all
    // give -1. "-5" parses to -5, which genreName then rejects.
    return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : -1;
}

// One reference of ID3v2.3's "(n)" form: a genre number, RX (remix) or CR (cover).
std::string referenceName(std::string_view reference) {
    // "RX" gives "Remix" and "CR" gives "Cover". "17" gives "Rock", while "999" or "abc" are kept
    // as written.
    if (reference == "RX") return "Remix";
    if (reference == "CR") return "Cover";
    const char* name = genreName(numberOf(reference));
    return name ? name : std::string(reference);
}

}  // namespace

// Returns null outside 0..191; for example, 192 or -1 both give nullptr.
const char* genreName(int number) {
    return number >= 0 && number < static_cast<int>(kGenres.size()) ? kGenres[static_cast<size_t>(number)] : nullptr;
}

std::string genreText(std::string_view value) {
    // A whole-number value is looked up first, so "17" returns "Rock" at once.
    if (const char* name = genreName(numberOf(value))) return name;
    std::string names;
    // Consumes one leading "(...)" group per pass. A second '(' right after the first marks the
    // "((" escape and stops the loop.
    while (value.size() >= 2 && value[0] == '(' && value[1] != '(') {
        // An opening parenthesis with no closing one ends the loop, leaving the rest of the text
        // to be returned.
        const size_t close = value.find(')');
        if (close == std::string_view::npos) break;
        // "(17)(RX)" builds "Rock; Remix". An empty "()" resolves to an empty name, and a "; "
        // separator is still added before it when names already holds a name.
        names += (names.empty() ? "" : "; ") + referenceName(value.substr(1, close - 1));
        value.remove_prefix(close + 1);
    }
    // "((Foo)" enters no loop pass and is returned as "(Foo)".
    if (value.starts_with("((")) value.remove_prefix(1);
    // Text after the references refines them: it is the more precise name.
    return value.empty() ? names : std::string(value);
}

}  // namespace pellux
