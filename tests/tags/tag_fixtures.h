#pragma once

#include "codec_fixtures.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Sources with tags built byte by byte, and what independent readers (libsndfile, ffprobe) find in
// the converted files.
namespace ulvex::testing {

// Text fields by RIFF INFO id, as UTF-8.
using Fields = std::map<std::string, std::string>;

// A one-second stereo tone as LAME writes it (an info frame, no tags), made once per run.
const std::string& plainMp3();

// Every mapped field once with plain ASCII text, as (INFO id, text) pairs in the readers' order.
const std::vector<std::pair<std::string, std::string>>& everyFieldInfo();
// The same fields.
const Fields& everyField();
// An ID3v2.3 tag holding the same fields as Latin-1 frames.
std::string everyFieldId3v23Tag();

// `text` written `times` times over.
std::string repeated(const std::string& text, size_t times);

// ID3v2 text as a tag stores it: the encoding byte, then the encoded bytes.
struct Id3Text {
    char encoding;
    std::string bytes;
};
Id3Text latin1(std::string bytes);  // bytes already in Latin-1
Id3Text utf16(const std::u16string& text);
Id3Text utf8(std::string text);  // ID3v2.4 only

struct Id3Frame {
    std::string id;  // COMM is written with language "eng" and no description
    Id3Text text;
};

// An ID3v2.3 or ID3v2.4 tag holding the frames, then `padding` zero bytes.
std::string id3v2Tag(int version, const std::vector<Id3Frame>& frames, size_t padding = 0);
// A 128-byte ID3v1.1 tag; texts in Latin-1 bytes, track 0 for none.
std::string id3v1Tag(const std::string& title, const std::string& artist, const std::string& album,
                     const std::string& year, const std::string& comment, int track, int genre);

// A 16-bit WAV of `pcm` with a LIST/INFO chunk holding the (id, raw text) pairs, after the data or
// before it.
void writeWavWithInfo(const std::string& path, const fixtures::Pcm& pcm,
                      const std::vector<std::pair<std::string, std::string>>& info, bool infoBeforeData = false);

// The mapped fields of a file as libsndfile reads them (WAV INFO; ID3v2 of an MP3).
Fields sndfileFields(const std::string& path);
// The mapped fields of a file as ffprobe reads them.
Fields ffprobeFields(const std::string& path);

// The chunk ids of a RIFF file in order, and whether its RIFF size covers exactly the file.
struct RiffLayout {
    std::vector<std::string> chunks;
    bool sizeMatchesFile = false;
};
RiffLayout riffLayout(const std::string& path);
// The bytes of a WAV's data chunk.
std::string wavData(const std::string& path);

// Converts items with the real batch (decoder library, audio-file library, stored default settings)
// into the folder `out`; the messages the batch showed.
std::vector<std::string> convertWithBatch(const std::vector<std::string>& items, const std::string& out);

}  // namespace ulvex::testing
