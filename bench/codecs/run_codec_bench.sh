#!/usr/bin/env bash
# Times the converter's codec libraries against the peer tools on the same generated files, in one
# run, and prints the ratios. Run by hand (not by the tests), on a release build:
#   cmake --build BUILD --target codec_bench_decode codec_bench_encode
#   bench/codecs/run_codec_bench.sh BUILD
# Each timing is the best of three runs; memory is the peak resident size (GNU time).
set -euo pipefail

build=${1:?usage: run_codec_bench.sh BUILD_FOLDER}
decode=$build/bench/codec_bench_decode
encode=$build/bench/codec_bench_encode
for tool in sox lame mpg123 ffmpeg /usr/bin/time "$decode" "$encode"; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/ulvex-codec-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Seconds of wall time, best of three.
best_time() {
    local best=""
    for _ in 1 2 3; do
        /usr/bin/time -f "%e" -o "$work/time" "$@" >/dev/null 2>&1
        local t
        t=$(cat "$work/time")
        if [[ -z $best ]] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
    done
    echo "$best"
}

# Peak resident size in kB.
peak_kb() {
    /usr/bin/time -f "%M" -o "$work/mem" "$@" >/dev/null 2>&1
    cat "$work/mem"
}

ratio() { awk "BEGIN{printf \"%.3f\", $1 / $2}"; }

echo "Making the test files (10 minutes of a music-like signal) ..."
synth() { sox -n -r "$1" -c "$2" -b 16 "$3" synth "$4" sine 200-2000 sine 300-3000 tremolo 6 40 gain -3; }
synth 44100 2 "$work/music.wav" 600
synth 22050 1 "$work/mono22.wav" 600
lame --quiet -b 64 "$work/mono22.wav" "$work/mono22.mp3"
# One minute without an info frame, repeated: CBR frames concatenate into a 60-minute file.
synth 44100 2 "$work/minute.wav" 60
lame --quiet -t -b 320 "$work/minute.wav" "$work/minute.mp3"
for _ in $(seq 60); do cat "$work/minute.mp3"; done >"$work/hour.mp3"
sox "$work/minute.wav" "$work/hour.wav" repeat 59

echo
echo "Encoding 10 minutes at 320 kbit/s CBR"
lame_s=$(best_time lame --quiet -b 320 "$work/music.wav" "$work/music.mp3")
ours_enc_s=$(best_time "$encode" "$work/music.wav" "$work/ours.mp3")
printf "  lame -b 320            %8.2f s\n  ours                   %8.2f s   ratio %s (goal <= 1.05)\n" \
    "$lame_s" "$ours_enc_s" "$(ratio "$ours_enc_s" "$lame_s")"

echo "Decoding that 320 kbit/s MP3 to WAV"
mpg123_s=$(best_time mpg123 -q -w "$work/ref.wav" "$work/music.mp3")
ffmpeg_s=$(best_time ffmpeg -nostdin -v error -y -i "$work/music.mp3" "$work/ff.wav")
ours_dec_s=$(best_time "$decode" "$work/music.mp3" "$work/ours.wav")
printf "  mpg123 -w              %8.2f s\n  ffmpeg                 %8.2f s\n  ours                   %8.2f s   ratio to mpg123 %s (goal <= 1.05), to ffmpeg %s (goal < 1)\n" \
    "$mpg123_s" "$ffmpeg_s" "$ours_dec_s" "$(ratio "$ours_dec_s" "$mpg123_s")" "$(ratio "$ours_dec_s" "$ffmpeg_s")"

echo "CD format (44.1 kHz stereo) from a 22.05 kHz mono MP3"
ffcd_s=$(best_time ffmpeg -nostdin -v error -y -i "$work/mono22.mp3" -ar 44100 -ac 2 "$work/ffcd.wav")
ourscd_s=$(best_time "$decode" "$work/mono22.mp3" "$work/ourscd.wav" 44100 2)
printf "  ffmpeg -ar 44100 -ac 2 %8.2f s\n  ours                   %8.2f s   ratio %s (goal < 1)\n" \
    "$ffcd_s" "$ourscd_s" "$(ratio "$ourscd_s" "$ffcd_s")"

echo "Peak memory, 1 minute against 60 minutes"
dec1=$(peak_kb "$decode" "$work/minute.mp3" "$work/m.wav")
dec60=$(peak_kb "$decode" "$work/hour.mp3" "$work/h.wav")
cd1=$(peak_kb "$decode" "$work/minute.mp3" "$work/m.wav" 48000 1)
cd60=$(peak_kb "$decode" "$work/hour.mp3" "$work/h.wav" 48000 1)
enc1=$(peak_kb "$encode" "$work/minute.wav" "$work/m.mp3")
enc60=$(peak_kb "$encode" "$work/hour.wav" "$work/h.mp3")
printf "  decode            %7d kB  %7d kB   difference %d kB\n" "$dec1" "$dec60" $((dec60 - dec1))
printf "  decode, resampled %7d kB  %7d kB   difference %d kB\n" "$cd1" "$cd60" $((cd60 - cd1))
printf "  encode            %7d kB  %7d kB   difference %d kB\n" "$enc1" "$enc60" $((enc60 - enc1))
