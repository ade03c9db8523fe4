# Sourced by the command-line benchmarks: timing a command and comparing two times.

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# "WALL CPU": elapsed seconds, and user + system seconds of the command and its children.
timed() {
  local TIMEFORMAT='%R %U %S' times
  times=$({ time "$@" >/dev/null 2>&1; } 2>&1)
  awk '{ printf "%.2f %.2f", $1, $2 + $3 }' <<<"$times"
}
wall() { echo "${1% *}"; }
cpu() { echo "${1#* }"; }
