# Sourced by the command-line benchmarks: their scratch folder and music, timing a command and
# comparing two times.

# $work, a scratch folder removed on exit, is also HOME: an empty settings store, so that the
# programs run with the window's defaults.
make_scratch_home() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export HOME=$work XDG_CONFIG_HOME=$work/config LC_ALL=C
}

# SECONDS of the benchmarks' music (44.1 kHz stereo, two sweeping tones), to sox's output arguments.
make_music() {
  local seconds=$1
  shift
  sox -n -r 44100 -c 2 -b 16 "$@" synth "$seconds" sine 220-880 sine 330-1320 tremolo 5 40 gain -3
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# "WALL CPU": elapsed seconds, and user + system seconds of the command and its children.
timed() {
  local TIMEFORMAT='%R %U %S' times
  times=$({ time "$@" >/dev/null 2>&1; } 2>&1)
  awk '{ printf "%.2f %.2f", $1, $2 + $3 }' <<<"$times"
}
wall() { echo "${1% *}"; }
cpu() { echo "${1#* }"; }
