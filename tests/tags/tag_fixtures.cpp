/*
 * Builds the inputs and reads the outputs of the tag tests. Sources are assembled byte by byte:
 * id3v2Tag and id3v1Tag lay out tags from frame text made by latin1, utf16 and utf8, and plainMp3
 * encodes one shared tone with lame on first use. sndfileFields and ffprobeFields read a WAV's
 * text through two independent readers and return it under the same INFO ids, through the
 * kReaderNames table, so tests can compare them with each other and with expected Fields.
 * riffLayout and wavData walk the RIFF chunks of a written file, writeWavWithInfo writes a WAV
 * with a LIST/INFO chunk before or after the data, and convertWithBatch runs a headless batch into
 * a folder and returns its messages.
 */
#include "tag_fixtures.h"

#include "fake_event_loop.h"
#include "headless_batch.h"
#include "media_probe.h"

#include <sndfile.h>

#include <array>
#include <chrono>
#include <stdexcept>

namespace ulvex::testing {

namespace {

// Four bytes, most significant first; syncSafe keeps 7 bits per byte, as ID3v2 sizes need, so 300
// becomes 00 00 02 2C, against 00 00 01 2C plain.
std::string bigEndian32(uint32_t value, bool syncSafe) {
    const int shift = syncSafe ? 7 : 8;
    const uint32_t mask = syncSafe ? 0x7F : 0xFF;
    std::string bytes(4, '\0');
    for (int i = 3; i >= 0; --i, value >>= shift) bytes[static_cast<size_t>(i)] = static_cast<char>(value & mask);
    return bytes;
}

// Low byte first, bytes bytes long: 16 over 4 bytes gives 10 00 00 00.
std::string littleEndian(uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i, value >>= 8) out += static_cast<char>(value & 0xFF);
    return out;
}

uint32_t readLittleEndian32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    // Each byte goes through unsigned char, so a byte of 0x80 or above adds its own value, not a
    // sign-extended one; at + 4 must not exceed the string's size.
    for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

// Cuts the text to size or pads it with NULs, as ID3v1's fixed-width fields need.
std::string fixedField(const std::string& text, size_t size) {
    std::string field = text.substr(0, size);
    field.resize(size, '\0');
    return field;
}

// The same field in each reader's own name.
struct ReaderName {
    // INFO chunk id, the key every Fields map uses.
    const char* info;
    // libsndfile's SF_STR_ constant for the same field.
    int sndfileString;
    // Key ffprobe prints after "TAG:".
    const char* ffprobeKey;
};
// Both readers return only these eight fields, so text under any other name stays out of every
// comparison.
constexpr std::array<ReaderName, 8> kReaderNames{{{"INAM", SF_STR_TITLE, "title"},
                                                  {"IART", SF_STR_ARTIST, "artist"},
                                                  {"IPRD", SF_STR_ALBUM, "album"},
                                                  {"ICRD", SF_STR_DATE, "date"},
                                                  {"ITRK", SF_STR_TRACKNUMBER, "track"},
                                                  {"IGNR", SF_STR_GENRE, "genre"},
                                                  {"ICMT", SF_STR_COMMENT, "comment"},
                                                  {"ICOP", SF_STR_COPYRIGHT, "copyright"}}};

}  // namespace

const std::string& plainMp3() {
    // The folder is a function static declared before mp3, so it exists when the lambda uses it
    // and outlives every caller until exit.
    static const fixtures::TempDir folder;
    // Built once per process; if lame fails, the throw leaves mp3 uninitialized and the next call
    // tries again.
    static const std::string mp3 = [] {
        const std::string wav = folder.file("tone.wav");
        const std::string made = folder.file("plain.mp3");
        fixtures::makeMusic(wav, 44100, 2, 1.0);
        if (!fixtures::run({"lame", "--quiet", "-b", "128", wav, made})) throw std::runtime_error("lame failed");
        return made;
    }();
    return mp3;
}

// The same eight fields as everyField, in a fixed order, for writers that need one, such as
// writeWavWithInfo.
const std::vector<std::pair<std::string, std::string>>& everyFieldInfo() {
    static const std::vector<std::pair<std::string, std::string>> info{
        {"INAM", "Morning Song"}, {"IART", "The Band"},      {"IPRD", "First Light"},  {"ICRD", "2004"}, {"ITRK", "7"},
        {"IGNR", "Rock"},         {"ICMT", "Recorded live"}, {"ICOP", "2004 The Band"}};
    return info;
}

const Fields& everyField() {
    static const Fields fields(everyFieldInfo().begin(), everyFieldInfo().end());
    return fields;
}

std::string everyFieldId3v23Tag() {
    // Same text as everyFieldInfo, one ID3v2.3 frame for each of the eight fields.
    return id3v2Tag(3, {{"TIT2", latin1("Morning Song")},
                        {"TPE1", latin1("The Band")},
                        {"TALB", latin1("First Light")},
                        {"TYER", latin1("2004")},
                        {"TRCK", latin1("7")},
                        {"TCON", latin1("Rock")},
                        {"COMM", latin1("Recorded live")},
                        {"TCOP", latin1("2004 The Band")}});
}

std::string repeated(const std::string& text, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += text;
    return out;
}

Id3Text latin1(std::string bytes) {
    // Encoding byte 0 (Latin-1); the bytes go in unchanged.
    return {'\0', std::move(bytes)};
}

Id3Text utf16(const std::u16string& text) {
    // Encoding 1 starts with the FF FE mark and stores each code unit low byte first: u"A" gives
    // FF FE 41 00.
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) bytes += littleEndian(unit, 2);
    return {'\1', bytes};
}

Id3Text utf8(std::string text) {
    // Encoding 3 (UTF-8), defined only from ID3v2.4 on.
    return {'\3', std::move(text)};
}

std::string id3v2Tag(int version, const std::vector<Id3Frame>& frames, size_t padding) {
    std::string body;
    for (const auto& frame : frames) {
        std::string payload(1, frame.text.encoding);
        // COMM needs a language and a description before its text; the empty description ends with
        // two NULs after a byte order mark in UTF-16, with one NUL otherwise.
        if (frame.id == "COMM") {
            payload += "eng";
            payload += frame.text.encoding == '\1' ? std::string("\xFF\xFE\0\0", 4) : std::string(1, '\0');
        }
        payload += frame.text.bytes;
        // Frame header: id, size (syncsafe only in version 4, plain in version 3) and two zero
        // flag bytes; TIT2 with latin1("Title") has a 6-byte payload and makes a 16-byte frame.
        body += frame.id + bigEndian32(static_cast<uint32_t>(payload.size()), version == 4) + std::string(2, '\0') +
                payload;
    }
    // Padding counts in the tag size but holds no frames.
    body.append(padding, '\0');
    // "ID3", major version, revision 0, flags 0, then the syncsafe body size; the 16-byte frame
    // alone makes a 26-byte tag.
    return "ID3" + std::string{static_cast<char>(version), '\0', '\0'} +
           bigEndian32(static_cast<uint32_t>(body.size()), true) + body;
}

std::string id3v1Tag(const std::string& title, const std::string& artist, const std::string& album,
                     const std::string& year, const std::string& comment, int track, int genre) {
    // 128 bytes: "TAG", 30 bytes each for title, artist and album, 4 for the year, a 28-byte
    // comment, a zero byte and a track byte (the ID3v1.1 layout), then the genre byte.
    return "TAG" + fixedField(title, 30) + fixedField(artist, 30) + fixedField(album, 30) + fixedField(year, 4) +
           fixedField(comment, 28) + '\0' + static_cast<char>(track) + static_cast<char>(genre);
}

void writeWavWithInfo(const std::string& path, const fixtures::Pcm& pcm,
                      const std::vector<std::pair<std::string, std::string>>& info, bool infoBeforeData) {
    std::string list = "INFO";
    for (const auto& [id, text] : info) {
        // Each entry is id, a length counting the closing NUL, the text and that NUL: "ab" gives a
        // length of 3 and 11 bytes, padded to 12.
        list += id + littleEndian(static_cast<uint32_t>(text.size() + 1), 4) + text + '\0';
        // list starts with the 4-byte "INFO" and every entry leaves it even, so an odd length
        // means the entry just added needs its pad byte, which its length does not count.
        if (list.size() % 2 != 0) list += '\0';
    }
    list = "LIST" + littleEndian(static_cast<uint32_t>(list.size()), 4) + list;
    const auto channels = static_cast<uint32_t>(pcm.channels);
    const auto rate = static_cast<uint32_t>(pcm.rate);
    // 16-byte PCM format chunk for 16-bit samples: byte rate is rate × channels × 2 and block
    // align channels × 2, so 44100 Hz stereo gives 176,400 and 4.
    const std::string format = "fmt " + littleEndian(16, 4) + littleEndian(1, 2) + littleEndian(channels, 2) +
                               littleEndian(rate, 4) + littleEndian(rate * channels * 2, 4) +
                               littleEndian(channels * 2, 2) + littleEndian(16, 2);
    const std::string data = "data" + littleEndian(static_cast<uint32_t>(pcm.samples.size() * 2), 4) +
                             std::string(reinterpret_cast<const char*>(pcm.samples.data()), pcm.samples.size() * 2);
    // infoBeforeData places LIST between fmt and data rather than after the data.
    const std::string body = "WAVE" + format + (infoBeforeData ? list + data : data + list);
    fixtures::writeBytes(path, "RIFF" + littleEndian(static_cast<uint32_t>(body.size()), 4) + body);
}

Fields sndfileFields(const std::string& path) {
    Fields fields;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // A file libsndfile cannot open throws, failing the test, rather than reading as a file with
    // no fields.
    if (!file) throw std::runtime_error("libsndfile cannot open " + path);
    for (const auto& name : kReaderNames)
        if (const char* text = sf_get_string(file, name.sndfileString)) fields[name.info] = text;
    sf_close(file);
    return fields;
}

Fields ffprobeFields(const std::string& path) {
    // With nw=1 each tag prints as "TAG:key=value" on its own line, without section wrappers.
    const std::string output =
        capture({"ffprobe", "-v", "quiet", "-show_entries", "format_tags", "-of", "default=nw=1", path},
                ErrorOutput::captured)
            .output;
    std::map<std::string, std::string> byKey;
    // Points at the value of the last TAG line so continuation lines can join it; map elements
    // keep their address as later keys are inserted.
    std::string* last = nullptr;
    size_t start = 0;
    for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = output.substr(start, end - start);
        const size_t equals = line.find('=');
        // Lines before the first TAG line, while last is still null, are dropped.
        if (line.starts_with("TAG:") && equals != std::string::npos) {
            last = &byKey[line.substr(4, equals - 4)];
            *last = line.substr(equals + 1);
        } else if (last) {
            *last += "\n" + line;  // a value with line breaks goes on
        }
    }
    Fields fields;
    for (const auto& name : kReaderNames)
        if (const auto it = byKey.find(name.ffprobeKey); it != byKey.end()) fields[name.info] = it->second;
    return fields;
}

RiffLayout riffLayout(const std::string& path) {
    const std::string bytes = fixtures::readBytes(path);
    RiffLayout layout;
    // A file too short, or not RIFF/WAVE, gives no chunks and leaves sizeMatchesFile as RiffLayout
    // starts it.
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return layout;
    // 8ull makes the sum 64-bit, so a RIFF size near 4 GiB cannot wrap around.
    layout.sizeMatchesFile = readLittleEndian32(bytes, 4) + 8ull == bytes.size();
    // The walk stops once fewer than 8 bytes remain for a chunk header.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        layout.chunks.push_back(bytes.substr(at, 4));
        const uint32_t size = readLittleEndian32(bytes, at + 4);
        // An odd chunk size carries one pad byte: a 3-byte chunk moves at by 8 + 3 + 1 = 12.
        at += 8 + size + size % 2;
    }
    return layout;
}

std::string wavData(const std::string& path) {
    const std::string bytes = fixtures::readBytes(path);
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = readLittleEndian32(bytes, at + 4);
        // Returns the first data chunk's payload; substr stops at the file's end for a size that
        // runs past it, and a file without a data chunk gives an empty string.
        if (bytes.compare(at, 4, "data") == 0) return bytes.substr(at + 8, size);
        at += 8 + size + size % 2;
    }
    return {};
}

std::vector<std::string> convertWithBatch(const std::vector<std::string>& items, const std::string& out) {
    ConversionSettings settings;
    settings.mainDecodeInSameFolder = false;
    settings.mainDecodePath = out;
    FakeEventLoop events;
    HeadlessRunResult run =
        runHeadlessBatch(items, settings, events, std::chrono::milliseconds(2), std::chrono::minutes(2));
    // An unfinished batch throws rather than handing back partial messages.
    if (!run.finished) throw std::runtime_error("the batch never finished");
    return std::move(run.messages);
}

}  // namespace ulvex::testing
