#!/usr/bin/env bash
# cpack -G DEB, then the package unpacked (never installed) and its programs
# run from there; desktop-file-validate and lintian on the package.
# usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1) \
  || fail "cpack: $(cat "$tmp/cpack.log")"
deb=$tmp/out/corvelle_3.4-1_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "no $deb: $(ls "$tmp/out")"

depends=$(dpkg-deb -f "$deb" Depends)
grep -q "libqt6widgets6" <<<"$depends" || fail "Depends from shlibdeps lacks Qt: $depends"
grep -q "libc6" <<<"$depends" || fail "Depends from shlibdeps lacks libc6: $depends"

root=$tmp/root
dpkg-deb -x "$deb" "$root"
"$root/usr/bin/corvelle-cli" --version | grep -qx "Corvelle 3.4" || fail "--version from the package"
cli_round_trip "$root/usr/bin/corvelle-cli" "$tmp/cli"
[[ -f "$root/usr/share/corvelle/Corvelle.dat" ]] || fail "no shipped settings in the package"
desktop-file-validate "$root/usr/share/applications/corvelle.desktop" || fail "desktop-file-validate"

# lintian exits non-zero on an error; warnings are shown for the log.
lintian --allow-root --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1 || {
  cat "$tmp/lintian.log" >&2
  fail "lintian found errors"
}
cat "$tmp/lintian.log"
echo "package test passed"
