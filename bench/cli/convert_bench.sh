#!/usr/bin/env bash
# ulvex-convert with its default jobs on 20 one-minute WAVs (to MP3) and 20 one-minute MP3s (to
# WAV), beside the peer tools on the same files: lame and `mpg123 -w` run one after another, and
# the same two at a time under GNU parallel. Prints the times and ratios. Run by hand on a release
# build: bench/cli/convert_bench.sh [PROGRAM_FOLDER]   (default build/bin; ULVEX_BENCH_FILES=N for
# a quick look with fewer files)
set -euo pipefail
program_folder=$(realpath "${1:-build/bin}")
files=${ULVEX_BENCH_FILES:-20}
# shellcheck source=timing.sh
source "$(dirname "${BASH_SOURCE[0]}")/timing.sh"
# The window's defaults; the MP3 format is given to match lame's.
make_scratch_home

echo "Making $files one-minute WAV files and $files one-minute MP3 files ..."
mkdir -p "$work/in"
make_music 60 "$work/in/track0.wav"
lame --quiet -b 128 "$work/in/track0.wav" "$work/in/song0.mp3"
for ((i = 1; i < files; ++i)); do
  cp "$work/in/track0.wav" "$work/in/track$i.wav"
  cp "$work/in/song0.mp3" "$work/in/song$i.mp3"
done
wavs=("$work"/in/track*.wav)
mp3s=("$work"/in/song*.mp3)
mkdir -p "$work"/{ours-mp3,ours-wav,lame,lame2,mpg123,mpg1232}

lame_each() { for f in "${wavs[@]}"; do lame --quiet -b 128 "$f" "$work/lame/$(basename "$f" .wav).mp3"; done; }
mpg123_each() { for f in "${mp3s[@]}"; do mpg123 -q -w "$work/mpg123/$(basename "$f" .mp3).wav" "$f"; done; }

echo "cores: $(nproc); load before: $(cut -d' ' -f1-3 /proc/loadavg) (the machine is shared: the figures move with it)"
ours_enc=$(timed "$program_folder/ulvex-convert" -q --rate 44100 --bitrate 128 --mode joint -o "$work/ours-mp3" "${wavs[@]}")
lame_seq=$(timed lame_each)
lame_par=$(timed parallel --will-cite -j 2 lame --quiet -b 128 {} "$work/lame2/{/.}.mp3" ::: "${wavs[@]}")
ours_dec=$(timed "$program_folder/ulvex-convert" -q -o "$work/ours-wav" "${mp3s[@]}")
mpg123_seq=$(timed mpg123_each)
mpg123_par=$(timed parallel --will-cite -j 2 mpg123 -q -w "$work/mpg1232/{/.}.wav" {} ::: "${mp3s[@]}")
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
row() { printf '%-34s %8s %8s %10s %10s\n' "$@"; }
row "" "seconds" "CPU s" "/ 1 by 1" "/ 2 at once"
row "WAV -> MP3  ulvex-convert" "$(wall "$ours_enc")" "$(cpu "$ours_enc")" \
  "$(ratio "$(wall "$ours_enc")" "$(wall "$lame_seq")")" "$(ratio "$(wall "$ours_enc")" "$(wall "$lame_par")")"
row "            lame, one by one" "$(wall "$lame_seq")" "$(cpu "$lame_seq")"
row "            lame, parallel -j 2" "$(wall "$lame_par")" "$(cpu "$lame_par")"
row "MP3 -> WAV  ulvex-convert" "$(wall "$ours_dec")" "$(cpu "$ours_dec")" \
  "$(ratio "$(wall "$ours_dec")" "$(wall "$mpg123_seq")")" "$(ratio "$(wall "$ours_dec")" "$(wall "$mpg123_par")")"
row "            mpg123 -w, one by one" "$(wall "$mpg123_seq")" "$(cpu "$mpg123_seq")"
row "            mpg123 -w, parallel -j 2" "$(wall "$mpg123_par")" "$(cpu "$mpg123_par")"
echo "(CPU s: user + system time of all processes; on a busy machine wall time exceeds CPU / cores.)"
for folder in ours-mp3 ours-wav; do
  made=$(find "$work/$folder" -type f | wc -l)
  [[ $made -eq $files ]] || echo "ulvex-convert wrote $made files into $folder instead of $files" >&2
done
