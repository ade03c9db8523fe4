/*
 * Forwards each Mp3Decoder call to the loaded library's C entry points, passing this object's
 * decoder handle. The first negative result of Open or Decode since OpenFile is kept, so that
 * CloseFile reports it even when the library's Close returns success. The expected order of calls
 * is OpenFile, Decode, then CloseFile.
 */
#include "pellux_mp3_decoder.h"

#include "audio_file.h"
#include "pellux.h"
#include "pellux_library.h"
#include "program_folder.h"

#include <utility>

namespace ulvex {

// Ties the converter's DecoderResult values to the library's own constants, so raw results can be
// passed straight to decoderErrorText and decodeFailure.
static_assert(kDecoderOk == PELLUX_OK && kDecoderNoSuchHandle == PELLUX_NO_SUCH_HANDLE &&
              kDecoderSourceUnreadable == PELLUX_SOURCE_UNREADABLE && kDecoderNotMpeg == PELLUX_NOT_MPEG &&
              kDecoderOutputUnwritable == PELLUX_OUTPUT_UNWRITABLE && kDecoderWriteFailed == PELLUX_WRITE_FAILED &&
              kDecoderWavTooLong == PELLUX_WAV_TOO_LONG && kDecoderNoSpace == PELLUX_NO_SPACE &&
              kDecoderReadFailed == PELLUX_READ_FAILED(0));

std::string PelluxMp3Decoder::defaultLibraryPath() {
    return programFolder() + "/libpellux.so";
}

PelluxMp3Decoder::PelluxMp3Decoder(const std::string& libraryPath)
    : library_(&bindPelluxLibrary(libraryPath)), handle_(library_->NewDecoder()) {
    // A handle of zero or below throws; the destructor does not run then, so DelDecoder is never
    // called for it.
    if (handle_ <= 0)
        throw AudioError(kLibraryNotLoadedError, "The decoder library " + libraryPath + " cannot create a decoder.");
}

PelluxMp3Decoder::~PelluxMp3Decoder() {
    library_->DelDecoder(handle_);
}

void PelluxMp3Decoder::OpenFile(const std::string& path, int32_t freq, int32_t nch) {
    // Reset before Open, so a refusal kept for the previous file cannot be reported for this one.
    refusal_ = 0;
    keepRefusal(library_->Open(handle_, path.c_str(), freq, nch));
}

int32_t PelluxMp3Decoder::CloseFile() {
    const int32_t closed = library_->Close(handle_);
    // Resets the kept refusal for the next file. A kept refusal wins over Close's result: Open
    // returning -4 and Close returning 0 gives -4.
    const int32_t refused = std::exchange(refusal_, 0);
    return refused < 0 ? refused : closed;
}

void PelluxMp3Decoder::Decode(const std::string& path, float vol) {
    keepRefusal(library_->Decode(handle_, path.c_str(), vol));
}

void PelluxMp3Decoder::ScanPeaks(const std::string& path) {
    // The scan's own result is discarded; callers read the outcome through GetPeakLevel.
    library_->ScanPeaks(handle_, path.c_str());
}

int32_t PelluxMp3Decoder::GetPeakLevel() {
    return library_->GetPeakLevel(handle_);
}

float PelluxMp3Decoder::GetDone() {
    return library_->GetDone(handle_);
}

void PelluxMp3Decoder::Cancel() {
    library_->Cancel(handle_);
}

}  // namespace ulvex
