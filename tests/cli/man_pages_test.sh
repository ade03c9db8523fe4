#!/usr/bin/env bash
# Formats every manual page with every groff warning on; any warning or error fails.
set -euo pipefail
folder=$1
status=0
for page in "$folder"/*.1; do
  complaints=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$page" 2>&1) || status=1
  if [[ -n "$complaints" ]]; then
    echo "$page:"; echo "$complaints"; status=1
  fi
  # man itself reads it as a page: NAME section for whatis/apropos.
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>&1 | grep -q '^NAME' || { echo "$page: man -l shows no NAME"; status=1; }
done
exit $status
