#!/usr/bin/env bash
# ulvex-convert on four workers with files of both kinds, for the ThreadSanitizer build: the run
# loop, the workers' finishing calls and the outputs named at their turn must not race; nor must the
# segments of a long item at the end, split over the workers the others leave idle.
set -euo pipefail
program_folder=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}"
sox -n -r 44100 -c 2 -b 16 "$scratch/a.wav" synth 2 sine 440 gain -4
lame --quiet -b 128 "$scratch/a.wav" "$scratch/b.mp3"
for i in 1 2 3; do cp "$scratch/a.wav" "$scratch/w$i.wav"; cp "$scratch/b.mp3" "$scratch/m$i.mp3"; done
printf 'no audio' > "$scratch/junk.mp3"
sox -n -r 44100 -c 2 -b 16 "$scratch/x.wav" synth 61 sine 440 gain -4
lame --quiet -b 128 "$scratch/x.wav" "$scratch/y.mp3"
status=0
"$program_folder/ulvex-convert" -j 4 --normalize -o "$scratch/out" "$scratch"/w*.wav "$scratch"/m*.mp3 \
  "$scratch/junk.mp3" "$scratch/x.wav" "$scratch/y.mp3" >"$scratch/said" 2>&1 || status=$?
cat "$scratch/said"
[[ $status -eq 1 ]] || { echo "exit status $status, expected 1 (the junk file)"; exit 1; }
if grep -q ThreadSanitizer "$scratch/said"; then echo "ThreadSanitizer reported"; exit 1; fi
[[ $(find "$scratch/out" -type f | wc -l) -eq 8 ]]
