#!/usr/bin/env bash
# One long item in segments against the peer tool in the same run: a 10-minute 44.1 kHz stereo WAV
# to MP3 at 128 kbit/s CBR against lame, and a long MP3 to WAV against `mpg123 -w`, each on 1 and 2
# threads. Prints times and ratios, and what 8 cores would take by the segments' own times measured
# here. Run by hand on a release build: bench/segments/run_segments_bench.sh [BUILD_FOLDER]
# (ULVEX_BENCH_MINUTES=N sets the WAV's length, default 10; the MP3 is twice as long).
set -euo pipefail
driver=$(realpath "${1:-build}")/bench/segments_bench
minutes=${ULVEX_BENCH_MINUTES:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
seconds() {
  local TIMEFORMAT='%R' took
  took=$({ time "$@" >/dev/null 2>&1; } 2>&1)
  echo "$took"
}

echo "Making a $minutes-minute WAV and a $((2 * minutes))-minute MP3 ..."
sox -n -r 44100 -c 2 -b 16 "$work/long.wav" synth "$((minutes * 60))" sine 220-880 sine 330-1320 tremolo 5 40 gain -3
sox "$work/long.wav" "$work/long.wav" "$work/twice.wav"
lame --quiet -b 128 "$work/twice.wav" "$work/long.mp3"
rm "$work/twice.wav"

echo "cores: $(nproc); load before: $(cut -d' ' -f1-3 /proc/loadavg) (the machine is shared: the figures move with it)"
lame_s=$(seconds lame --quiet -b 128 "$work/long.wav" "$work/lame.mp3")
read -r enc1 _ _ _ _ < <("$driver" encode "$work/long.wav" "$work/ours1.mp3" 1)
read -r enc2 _ count est8 _ < <("$driver" encode "$work/long.wav" "$work/ours2.mp3" 2)
mpg123_s=$(seconds mpg123 -q -w "$work/mpg123.wav" "$work/long.mp3")
read -r dec1 _ _ _ _ < <("$driver" decode "$work/long.mp3" "$work/ours1.wav" 1)
read -r dec2 _ dcount dest8 _ < <("$driver" decode "$work/long.mp3" "$work/ours2.wav" 2)
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
cmp -s "$work/ours1.mp3" "$work/ours2.mp3" || echo "WARNING: the MP3s of 1 and 2 threads differ"
cmp -s "$work/ours1.wav" "$work/ours2.wav" || echo "WARNING: the WAVs of 1 and 2 threads differ"
echo
row() { printf '%-40s %8s %10s\n' "$@"; }
row "" "seconds" "/ peer"
row "WAV -> MP3  lame -b 128" "$lame_s"
row "            segments, 1 thread" "$enc1" "$(ratio "$enc1" "$lame_s")"
row "            segments, 2 threads ($count)" "$enc2" "$(ratio "$enc2" "$lame_s")"
row "            8 cores, from the segments' times" "$est8" "$(ratio "$est8" "$lame_s")"
row "MP3 -> WAV  mpg123 -w" "$mpg123_s"
row "            segments, 1 thread" "$dec1" "$(ratio "$dec1" "$mpg123_s")"
row "            segments, 2 threads ($dcount)" "$dec2" "$(ratio "$dec2" "$mpg123_s")"
row "            8 cores, from the segments' times" "$dest8" "$(ratio "$dest8" "$mpg123_s")"
