#!/usr/bin/env bash
# What an install puts on a desktop, as a file manager and a user meet it: the desktop entry opens
# a file and claims the DOS executables issues are, the icon comes at every hicolor size and
# scalable, the manual pages and the authoring guide are there, the reader page for shelves when
# the build made it, and both programs keep the same manners on their command lines (NAME
# VERSION, exit 2 and one line for a bad one).
#
# usage: installed.sh BUILD-FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null
root=$dest/usr
failed=0
fail() { echo "FAIL: $*"; failed=1; }

desktop=$root/share/applications/zintal.desktop
grep -qx 'Exec=zintal-reader %f' "$desktop" || fail "desktop entry: no 'Exec=zintal-reader %f'"
grep -q '^MimeType=.*application/x-ms-dos-executable;' "$desktop" ||
  fail "desktop entry: no MIME type for DOS executables"
for size in 16 24 32 48 64 128 256; do
  icon=$root/share/icons/hicolor/${size}x${size}/apps/zintal.png
  [[ -f $icon ]] || { fail "no $size-pixel icon"; continue; }
  # The PNG header's width and height.
  read -r w h < <(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3*256+$4, $7*256+$8}')
  [[ $w == "$size" && $h == "$size" ]] || fail "the $size-pixel icon is ${w}x$h"
done
[[ -f $root/share/icons/hicolor/scalable/apps/zintal.svg ]] || fail "no scalable icon"
[[ -f $root/share/doc/zintal/authoring.md ]] || fail "no authoring guide"
page=$(zcat "$root/share/man/man1/zintool.1.gz")
for command in new picture pack check extract preview graft site; do
  grep -q "^\.BI $command " <<<"$page" || fail "zintool(1) does not list $command"
done

# With the page built (the web tests make it), it is installed and zintool site finds it there.
if [[ -f $build/web/site/index.html ]]; then
  [[ ! -e $root/share/zintal/web/zintal01.dat ]] || fail "the page's built-in issue was installed"
  "$root/bin/zintool" site "$dest/shelf" "$build/zintal01.exe" >/dev/null ||
    fail "zintool site did not find the installed page"
  cmp -s "$root/share/zintal/web/zintal.wasm" "$dest/shelf/reader/zintal.wasm" ||
    fail "the shelf's reader page is not the installed one"
fi

for program in zintal-reader zintool; do
  version=$("$root/bin/$program" --version)
  [[ $version =~ ^$program\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$program --version: $version"
done
usage() {  # EXPECTED-PROGRAM ARGS...: exit 2, one line on stderr naming --help
  local status=0 err
  err=$("$root/bin/$@" 2>&1 >/dev/null) || status=$?
  [[ $status == 2 ]] || fail "$*: exit $status, not 2"
  [[ $(wc -l <<<"$err") == 1 && $err == *"--help"* ]] || fail "$*: said '$err'"
}
usage zintal-reader --scale 0
usage zintal-reader --bogus
usage zintal-reader a b
usage zintool
usage zintool --bogus
exit $failed
