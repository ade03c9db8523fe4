#!/usr/bin/env bash
# The program folder is the product: build/bin holds exactly what `cmake --install` puts into
# <prefix>/lib/ulvex, and no test, benchmark or fuzzer.
set -euo pipefail
build=$1

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
listing() { (cd "$1" && find . ! -type d | sort); }
if ! diff <(listing "$build/bin") <(listing "$prefix/lib/ulvex"); then
  echo "build/bin (<) and the installed program folder (>) differ" >&2
  exit 1
fi
