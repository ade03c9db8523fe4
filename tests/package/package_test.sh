#!/usr/bin/env bash
# The Debian package, made by CPack from this build, checked the way Debian checks a package: its
# control fields and dependencies, its file list, lintian, the AppStream file and the desktop entry.
#   package_test.sh BUILD_FOLDER SOURCE_FOLDER VERSION
set -uo pipefail
build=$1 source=$2 version=$3
if ! command -v dpkg-deb >/dev/null; then
  echo "SKIPPED: dpkg-deb is missing, so no Debian package can be made on this system"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1
fi
arch=$(dpkg --print-architecture)
deb=$work/out/ulvex-converter_${version}_$arch.deb
[[ -f $deb ]] || { ls "$work/out"; echo "FAIL: no $deb"; exit 1; }
tree=$work/tree
dpkg-deb -x "$deb" "$tree"
dpkg-deb -e "$deb" "$work/control"
program=$tree/usr/lib/ulvex

# Control fields.
for check in "Package ulvex-converter" "Version $version" "Architecture $arch" "Section sound"; do
  read -r name value <<<"$check"
  actual=$(dpkg-deb -f "$deb" "$name")
  [[ $actual == "$value" ]] || fail "$name is '$actual', not '$value'"
done
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
listed() {  # package, field value
  awk -v p="$1" 'BEGIN {RS = ", "} $1 == p {found = 1} END {exit !found}' <<<"$2"
}
needs() {  # package, why
  listed "$1" "$depends" || fail "Depends lacks $1 ($2)"
}
# A native window on a Wayland session.
listed qt6-wayland "$recommends" || fail "Recommends lacks qt6-wayland (Qt's Wayland plugin)"
# Nothing runs at installation or removal, so removing leaves only what dpkg itself removes.
extra=$(find "$work/control" -mindepth 1 ! -name control ! -name md5sums -printf '%f ')
[[ -z $extra ]] || fail "maintainer files in the package: $extra"

# Every library a binary links, from the package that has it on this system.
while IFS= read -r binary; do
  for library in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    [[ -e $program/$library ]] && continue
    path=$(ldd "$binary" | awk -v l="$library" '$1 == l {print $3} $1 ~ "/" l "$" {print $1}')
    owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(realpath "$path")" 2>/dev/null)
    owner=$(head -1 <<<"$owner" | cut -d: -f1)
    [[ -n $owner ]] || { fail "no package here has $library (${binary#"$tree"} links it)"; continue; }
    needs "$owner" "${binary#"$tree"} links $library"
  done
done < <(find "$program" -type f -exec sh -c 'head -c4 "$1" | grep -q ELF' _ {} \; -print)

# Every QML module the movie imports, and the modules those import in turn, from their packages.
qml_root=$(qtpaths6 --query QT_INSTALL_QML)
queue=$(grep -rhoE '^import +[A-Za-z][A-Za-z0-9.]*' "$source/ui/movie" --include='*.qml' | awk '{print $2}' | sort -u)
seen=""
while [[ -n $queue ]]; do
  module=$(head -1 <<<"$queue"); queue=$(tail -n +2 <<<"$queue")
  [[ " $seen " == *" $module "* ]] && continue
  seen+=" $module"
  qmldir=$qml_root/${module//.//}/qmldir
  # A module not installed here is not needed: the movie's own tests run on this system.
  [[ -f $qmldir ]] || continue
  needs "$(dpkg -S "$qmldir" | cut -d: -f1)" "the movie needs $module"
  queue+=$'\n'$(awk '($1 == "import" || $1 == "depends") {print $2}' "$qmldir")
  queue=$(grep -v '^$' <<<"$queue")
done
font=$(sed -n 's/.*fontFamily: *"\(.*\)".*/\1/p' "$source/ui/movie/mp3towav/Theme.qml")
font_file=$(fc-match -f '%{file}' "$font:style=Regular")
[[ $(fc-match -f '%{family}' "$font") == *"$font"* ]] || fail "font $font is not installed here"
needs "$(dpkg -S "$font_file" | cut -d: -f1)" "the movie's font $font"

# The program folder: the programs, the decoder library, and every file of the movie.
required=(usr/lib/ulvex/tavrik usr/lib/ulvex/install usr/lib/ulvex/libpellux.so usr/lib/ulvex/ulvex-converter.png
  usr/share/applications/ulvex-converter.desktop usr/share/icons/hicolor/scalable/apps/ulvex-converter.svg
  usr/share/doc/ulvex-converter/copyright usr/share/doc/ulvex-converter/changelog.gz)
for size in 32 48 64 128 256; do
  required+=("usr/share/icons/hicolor/${size}x$size/apps/ulvex-converter.png")
done
while IFS= read -r file; do
  required+=("usr/lib/ulvex/$file")
done < <(cd "$source/ui/movie" && find . -type f \( -name '*.qml' -o -name qmldir -o -name '*.png' -o -name '*.svg' -o -name '*.html' \) -printf '%P\n')
links=(tavrik)
if [[ -x $build/bin/ulvex-convert ]]; then
  required+=(usr/lib/ulvex/ulvex-convert)
  links+=(ulvex-convert)
fi
for file in "${required[@]}"; do
  [[ -f $tree/$file ]] || fail "the package lacks /$file"
done
for link in "${links[@]}"; do
  [[ $(readlink "$tree/usr/bin/$link") == "../lib/ulvex/$link" ]] || fail "/usr/bin/$link is no link to the program folder"
done
[[ ! -e $tree/usr/bin/install ]] || fail "/usr/bin/install would shadow install(1)"
outside=$(cd "$tree" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[[ -z $outside ]] || fail "files outside /usr: $outside"
zcat "$tree/usr/share/doc/ulvex-converter/changelog.gz" | head -1 | grep -q "^ulvex-converter ($version)" ||
  fail "the changelog's first entry is not version $version"

# Debian's, AppStream's and freedesktop's own checks.
lintian -I --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || fail "lintian"
grep -v 'running with root privileges' "$work/lintian.log"
# Every binary built with the distribution's hardening: lintian reports a missing part as info.
! grep -q 'hardening-' "$work/lintian.log" || fail "lintian finds binaries without hardening"
# What lintian cannot see for itself (its override for fortified functions): every production file
# was compiled with it.
production=$(grep '"command"' "$build/compile_commands.json" | grep -E -- "-c $source/(core|engine|settings|registry|platform|ui|install|cli)/")
[[ -n $production ]] && ! grep -qv -- '-D_FORTIFY_SOURCE=2' <<<"$production" ||
  fail "production code compiled without _FORTIFY_SOURCE"
appstreamcli validate --no-net "$tree"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"
appstreamcli validate-tree --no-net "$tree" >/dev/null || fail "appstreamcli validate-tree (desktop entry and metainfo disagree)"
desktop-file-validate "$tree"/usr/share/applications/*.desktop || fail "desktop-file-validate"
# The window's X11 class and Wayland app id are the desktop entry's name, so docks group them.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$tree/usr/share/applications/ulvex-converter.desktop")
[[ $wm_class == ulvex-converter ]] || fail "StartupWMClass is '$wm_class', not the desktop entry's name"

if ((failures)); then echo "$failures failure(s)"; exit 1; fi
echo "PASS: $(basename "$deb")"
