#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: ulvex-convert on the PATH converts through the decoder
# library of the installed program folder, and man finds both manual pages.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
sox -n -r 22050 -c 1 -b 16 "$scratch/a.wav" synth 1 sine 440 gain -4
lame --quiet "$scratch/a.wav" "$scratch/b.mp3"
PATH="$scratch/prefix/bin:$PATH" ulvex-convert "$scratch/a.wav" "$scratch/b.mp3"
[[ -s "$scratch/a.mp3" && -s "$scratch/b.wav" ]]
for page in ulvex-convert tavrik; do
  found=$(MANPATH="$scratch/prefix/share/man" man -w "$page")
  [[ "$found" == "$scratch/prefix/share/man/man1/$page.1" ]] || { echo "man -w $page: $found"; exit 1; }
done
