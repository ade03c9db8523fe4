#!/usr/bin/env bash
# The README's several-hosts recipe with GNU parallel, the hosts being two local slots (":"): every
# MPEG file decoded once, and a second run finds every output there and changes nothing.
set -euo pipefail
program_folder=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config PATH="$program_folder:$PATH"

tree=$scratch/music
mkdir -p "$tree/Fern Hollow" "$tree/Ärger/live"
sox -n -r 44100 -c 2 -b 16 "$scratch/one.wav" synth 1 sine 440 gain -4
lame --quiet -b 128 "$scratch/one.wav" "$scratch/one.mp3"
sources=("Fern Hollow/a b.mp3" "Fern Hollow/c.MP3" "Ärger/d.mpg" "Ärger/live/e f.mp3" "g.mp3" "-h.mp3" "i.Mp3")
for name in "${sources[@]}"; do cp "$scratch/one.mp3" "$tree/$name"; done
cp "$scratch/one.wav" "$tree/Fern Hollow/not taken.wav"

recipe() {
  (cd "$tree" &&
    find . -type f \( -iname '*.mp[123]' -o -iname '*.mpg' \) -print0 |
    parallel -0 -n 3 --sshlogin 1/:,1/: --workdir . ulvex-convert -q --)
}

recipe
for name in "${sources[@]}"; do
  made="$tree/${name%.*}.wav"
  [[ -s "$made" ]] || { echo "missing: $made"; exit 1; }
  cmp -s "$made" "$tree/g.wav" || { echo "differs from the others: $made"; exit 1; }
done
files=$(find "$tree" -type f | wc -l)
[[ $files -eq $((2 * ${#sources[@]} + 1)) ]] || { echo "unexpected files:"; find "$tree" -type f; exit 1; }

snapshot=$(cd "$tree" && find . -type f -printf '%p %s %T@ %i\n' | sort)
said=$(recipe 2>&1)
[[ -z "$said" ]] || { echo "the second run said: $said"; exit 1; }
[[ "$(cd "$tree" && find . -type f -printf '%p %s %T@ %i\n' | sort)" == "$snapshot" ]] ||
  { echo "the second run changed files"; exit 1; }
echo "recipe ok: ${#sources[@]} files decoded on two slots, nothing done again"
