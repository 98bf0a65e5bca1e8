#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what the desktop
# reads (desktop entry, AppStream metadata, icons, manual page), then builds
# the Debian package and runs lintian on it (errors fail).
# usage: packaging/check_package.sh BUILD_DIR VERSION
set -euo pipefail
build=$(realpath "$1")
version=$2
id=io.github.tokivu.Clock
src=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d /tmp/tokivu-package.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

prefix="$tmp/usr"
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/tokivu" ] || fail "no bin/tokivu"
desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"

# One name everywhere the desktop matches them up.
desktop="$prefix/share/applications/$id.desktop" metainfo="$prefix/share/metainfo/$id.metainfo.xml"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry's icon is not $id"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metainfo launches no $id.desktop"
grep -q "ApplicationId = \"$id\"" "$src/../core/application_id.h" || fail "the program calls itself otherwise than $id"

# The texts that name the version by hand follow the project's.
grep -q "<release version=\"$version\"" "$src/$id.metainfo.xml" || fail "the metainfo has no release $version"
grep -q "^\.TH TOKIVU 1 .* \"tokivu $version\"" "$src/tokivu.1" || fail "the manual page is not for tokivu $version"
head -1 "$src/changelog" | grep -qF "tokivu ($version)" || fail "the changelog does not start with $version"

for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  got=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8]==b"\x89PNG\r\n\x1a\n" else "not a PNG")' "$icon" 2>&1) || true
  [ "$got" = "${size}x${size}" ] || fail "$icon: $got"
done
grep -q "<svg" "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "no scalable icon"

man_page="$prefix/share/man/man1/tokivu.1.gz"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man_page" 2>&1 >/dev/null) || fail "man cannot show $man_page"
[ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS"; do
  zgrep -q "^\.SH \"*$heading" "$man_page" || fail "the manual page has no $heading"
done

# The package, as make package builds it.
(cd "$build" && cpack -G DEB >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; fail "cpack"; }
deb="$build/tokivu_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb"
if [ -f "$deb" ]; then
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  grep -q "libqt6widgets6" <<<"$depends" || fail "the package's dependencies were not computed"
  grep -q "fonts-dejavu-extra" <<<"$depends" || fail "the package does not bring the read-outs' font"
  contents=$(dpkg-deb -c "$deb")
  grep -q " ./usr/bin/tokivu$" <<<"$contents" || fail "the package holds no /usr/bin/tokivu"
  lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian found errors"
fi

[ "$failures" -eq 0 ] && echo "installed files and package: all checks passed"
exit "$((failures > 0))"
