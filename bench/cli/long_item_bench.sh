#!/usr/bin/env bash
# One long file on every core: ulvex-convert on a single 10-minute WAV (to MP3, 128 kbit/s CBR) and a
# single long MP3 (to WAV), with its default jobs and with -j 1, beside lame and `mpg123 -w` on the
# same file in the same run; and the tail of a batch, a 2-minute file before the long one, beside
# the peers run two at a time under GNU parallel. Prints the times and ratios. Run by hand on a
# release build:
# bench/cli/long_item_bench.sh [PROGRAM_FOLDER]   (default build/bin; ULVEX_BENCH_WAV_MINUTES and
# ULVEX_BENCH_MP3_MINUTES change the lengths, 10 and 60 by default)
set -euo pipefail
program_folder=$(realpath "${1:-build/bin}")
wav_minutes=${ULVEX_BENCH_WAV_MINUTES:-10}
mp3_minutes=${ULVEX_BENCH_MP3_MINUTES:-60}
# shellcheck source=timing.sh
source "$(dirname "${BASH_SOURCE[0]}")/timing.sh"
# The window's defaults; the MP3 format is given to match lame's.
make_scratch_home

echo "Making a $wav_minutes-minute WAV and a $mp3_minutes-minute MP3 ..."
mkdir -p "$work"/{in,ours,ours1,peer,tail,peer2}
make_music $((wav_minutes * 60)) "$work/in/long.wav"
make_music $((mp3_minutes * 60)) -t wav - |
  lame --quiet -b 128 - "$work/in/concert.mp3"
make_music 120 "$work/in/short.wav"
lame --quiet -b 128 "$work/in/short.wav" "$work/in/short.mp3"
ours() { "$program_folder/ulvex-convert" -q --rate 44100 --bitrate 128 --mode joint "$@"; }

echo "cores: $(nproc); load before: $(cut -d' ' -f1-3 /proc/loadavg) (the machine is shared: the figures move with it)"
enc=$(timed ours -o "$work/ours" "$work/in/long.wav")
enc1=$(timed ours -j 1 -o "$work/ours1" "$work/in/long.wav")
lame=$(timed lame --quiet -b 128 -m j "$work/in/long.wav" "$work/peer/long.mp3")
dec=$(timed ours -o "$work/ours" "$work/in/concert.mp3")
dec1=$(timed ours -j 1 -o "$work/ours1" "$work/in/concert.mp3")
mpg123=$(timed mpg123 -q -w "$work/peer/concert.wav" "$work/in/concert.mp3")
# The tail: the long item starts while the short one still runs.
tail_enc=$(timed ours -o "$work/tail" "$work/in/short.wav" "$work/in/long.wav")
lame2=$(timed parallel --will-cite -j 2 lame --quiet -b 128 -m j {} "$work/peer2/{/.}.mp3" ::: "$work/in/short.wav" "$work/in/long.wav")
tail_dec=$(timed ours -o "$work/tail" "$work/in/short.mp3" "$work/in/concert.mp3")
mpg1232=$(timed parallel --will-cite -j 2 mpg123 -q -w "$work/peer2/{/.}.wav" {} ::: "$work/in/short.mp3" "$work/in/concert.mp3")
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
row() { printf '%-40s %8s %8s %8s\n' "$@"; }
row "" "seconds" "CPU s" "/ peer"
row "WAV -> MP3  ulvex-convert (goal <= 0.55)" "$(wall "$enc")" "$(cpu "$enc")" "$(ratio "$(wall "$enc")" "$(wall "$lame")")"
row "            ulvex-convert -j 1" "$(wall "$enc1")" "$(cpu "$enc1")" "$(ratio "$(wall "$enc1")" "$(wall "$lame")")"
row "            lame -b 128" "$(wall "$lame")" "$(cpu "$lame")"
row "MP3 -> WAV  ulvex-convert (goal <= 0.60)" "$(wall "$dec")" "$(cpu "$dec")" "$(ratio "$(wall "$dec")" "$(wall "$mpg123")")"
row "            ulvex-convert -j 1" "$(wall "$dec1")" "$(cpu "$dec1")" "$(ratio "$(wall "$dec1")" "$(wall "$mpg123")")"
row "            mpg123 -w" "$(wall "$mpg123")" "$(cpu "$mpg123")"
row "Tail: a 2-minute file, then the long one" "" "" ""
row "WAV -> MP3  ulvex-convert" "$(wall "$tail_enc")" "$(cpu "$tail_enc")" "$(ratio "$(wall "$tail_enc")" "$(wall "$lame2")")"
row "            lame, parallel -j 2" "$(wall "$lame2")" "$(cpu "$lame2")"
row "MP3 -> WAV  ulvex-convert" "$(wall "$tail_dec")" "$(cpu "$tail_dec")" "$(ratio "$(wall "$tail_dec")" "$(wall "$mpg1232")")"
row "            mpg123 -w, parallel -j 2" "$(wall "$mpg1232")" "$(cpu "$mpg1232")"
echo "(CPU s: user + system time; on a busy machine wall time exceeds CPU / cores.)"
cmp -s "$work/ours/long.mp3" "$work/ours1/long.mp3" || echo "the MP3s of the default jobs and -j 1 differ" >&2
cmp -s "$work/ours/concert.wav" "$work/ours1/concert.wav" || echo "the WAVs of the default jobs and -j 1 differ" >&2
