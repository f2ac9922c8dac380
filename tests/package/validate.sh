#!/usr/bin/env bash
# The Debian package as Debian's own validators see it: cpack builds the .deb in the build
# folder, lintian must report no errors or warnings, and the desktop entry and the AppStream
# metainfo must pass desktop-file-validate and appstreamcli.
#
# usage: validate.sh BUILD-FOLDER SOURCE-FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
for tool in cpack lintian desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

cd "$build"
rm -f zintal_*.deb
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
deb=$(ls zintal_*.deb)
echo "lintian $deb"
if ! report=$(lintian --fail-on error,warning "$deb" 2>&1); then
  echo "$report"
  exit 1
fi

echo "desktop-file-validate zintal.desktop"
desktop-file-validate zintal.desktop
echo "appstreamcli validate zintal.metainfo.xml"
appstreamcli validate --no-net "$source/packaging/zintal.metainfo.xml"
