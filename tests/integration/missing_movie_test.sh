#!/usr/bin/env bash
# The real converter, started without its movie on a virtual display: it shows the stop message
# captioned "Ulvex Converter", reads no settings, and ends with a failure status once the message
# is answered.
set -euo pipefail
program_dir=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program" "$work/home"
cp -a "$program_dir/." "$work/program/"
rm -f "$work/program/mp3towav.qml"

export HOME=$work/home XDG_RUNTIME_DIR=$work
unset XDG_CONFIG_HOME QT_QPA_PLATFORM
cat >"$work/session" <<SESSION
#!/usr/bin/env bash
"$work/program/tavrik" /music/a.mp3 &
pid=\$!
for _ in \$(seq 1 200); do
  window=\$(xdotool search --onlyvisible --name '^Ulvex Converter\$' 2>/dev/null | head -n 1) && [[ -n \$window ]] && break
  sleep 0.1
done
[[ -n \${window:-} ]] || { echo "no message box appeared"; kill \$pid; exit 2; }
xdotool windowactivate --sync "\$window" 2>/dev/null || true
xdotool key --window "\$window" Return
status=0
wait \$pid || status=\$?
echo "exit \$status"
SESSION
chmod +x "$work/session"
out=$(xvfb-run -a -s "-screen 0 800x600x24" "$work/session" 2>&1)
echo "$out"
grep -qx "exit 1" <<<"$out" || { echo "FAIL: expected the converter to end with status 1"; exit 1; }

# The settings were not read, so nothing beyond the two keys made before the check is stored.
values=$(sqlite3 "$HOME/.config/ulvex/registry.db" "SELECT count(*) FROM vals" 2>/dev/null || echo 0)
[[ $values == 0 ]] || { echo "FAIL: $values values were stored"; exit 1; }
echo "PASS"
