/* The decoder library libpellux.so: decodes MPEG audio (layers I, II and III) into 16-bit PCM WAV
 * files on a worker thread of its own. Paths are UTF-8. */
#ifndef PELLUX_H
#define PELLUX_H

#include <stdint.h> /* NOLINT(modernize-deprecated-headers): C callers include this too */

#ifdef __cplusplus
extern "C" {
#endif

#define PELLUX_API __attribute__((visibility("default")))

/* Results; anything negative is a failure. */
#define PELLUX_OK 0
#define PELLUX_NO_SUCH_HANDLE (-1)
#define PELLUX_SOURCE_UNREADABLE (-2) /* missing or unreadable source */
#define PELLUX_NOT_MPEG (-3)          /* no MPEG audio in the source */
#define PELLUX_OUTPUT_UNWRITABLE (-4) /* the WAV cannot be created */
#define PELLUX_WRITE_FAILED (-5)      /* writing the WAV failed (disk full, ...) */
#define PELLUX_WAV_TOO_LONG (-6)      /* the audio outgrew the 4 GiB of a WAV made without room for RF64 */
#define PELLUX_NO_SPACE (-7)          /* writing the WAV failed for want of room (ENOSPC, EDQUOT) */
/* Reading the source failed part-way (a failing disk, a pulled stick): the result is
 * PELLUX_READ_FAILED(e), e the system's error number (errno), 0 when it gave none. The WAV holds what
 * was decoded before the failure; the caller decides whether to keep it. */
#define PELLUX_READ_FAILED_BASE 1000
#define PELLUX_READ_FAILED(e) (-(PELLUX_READ_FAILED_BASE + (e)))

/* Full scale of GetPeakLevel. */
#define PELLUX_PEAK_FULL_SCALE 8388608

/* A new decoder: a handle > 0, or a negative result. */
PELLUX_API int32_t NewDecoder(void);
/* Stops and closes what the decoder is doing, then frees it. */
PELLUX_API int32_t DelDecoder(int32_t h);
/* Names the WAV that the next Decode writes: freq 0 keeps the source's rate, nch 0 its channel
 * count (1 or 2 otherwise). Nothing is created until audio arrives. Forgets the last peak. */
PELLUX_API int32_t Open(int32_t h, const char* wavPath, int32_t freq, int32_t nch);
/* Stops a running decode and finishes its WAV; returns how that decode ended. */
PELLUX_API int32_t Close(int32_t h);
/* Starts decoding mpegPath into the opened WAV, every sample multiplied by vol; returns at once. */
PELLUX_API int32_t Decode(int32_t h, const char* mpegPath, float vol);
/* Decodes mpegPath without writing and records its peak; returns when done. */
PELLUX_API int32_t ScanPeaks(int32_t h, const char* mpegPath);
/* The peak of the last ScanPeaks since the last Open, on the 24-bit scale; 0 when there is none. */
PELLUX_API int32_t GetPeakLevel(int32_t h);
/* The finished fraction of the current decode: 1.0 once it has ended and its WAV is complete. */
PELLUX_API float GetDone(int32_t h);
/* Stops decoding and scanning; a partial WAV is left complete. */
PELLUX_API int32_t Cancel(int32_t h);

#ifdef __cplusplus
}
#endif

#endif
