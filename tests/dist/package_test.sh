#!/usr/bin/env bash
# The Debian package as a packager makes it: dpkg-buildpackage -b on a copy
# of the source tree, twice in two places, and the .deb files compared byte
# for byte; lintian on the first, whose programs then run unpacked (never
# installed). Skips (77) where dpkg-buildpackage or a build dependency is
# missing.
# usage: package_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"
command -v dpkg-buildpackage >/dev/null || { echo "SKIP: no dpkg-buildpackage"; exit 77; }
missing=$(cd "$source_dir" && dpkg-checkbuilddeps -P nocheck 2>&1) || { echo "SKIP: $missing"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The package is built without its tests (the suite that runs this is them)
# and both builds run at once, two jobs each.
build() {
  local at=$1
  mkdir -p "$at/corvelle"
  tar -C "$source_dir" --exclude=./build --exclude-vcs --exclude='./obj-*' -cf - . | tar -C "$at/corvelle" -xf -
  (cd "$at/corvelle" && DEB_BUILD_OPTIONS="nocheck parallel=2" dpkg-buildpackage -us -uc -b) \
    >"$at/build.log" 2>&1 || { tail -40 "$at/build.log" >&2; fail "dpkg-buildpackage in $at"; }
}
build "$tmp/one" & first=$!
build "$tmp/two" & second=$!
wait "$first" || fail "the first build"
wait "$second" || fail "the second build"

arch=$(dpkg --print-architecture)
deb=$tmp/one/corvelle_3.4-1_$arch.deb
[[ -f $deb ]] || fail "no $deb: $(ls "$tmp/one")"
# Reproducible: every package of the two builds the same, byte for byte.
for one in "$tmp"/one/*.deb; do
  cmp "$one" "$tmp/two/$(basename "$one")" || fail "$(basename "$one") differs between two builds"
done

[[ $(dpkg-deb -f "$deb" Depends) =~ (^|, )qt6-qpa-plugins(,|$) ]] || fail "Depends: $(dpkg-deb -f "$deb" Depends)"
for needed in xdg-utils libqt6widgets6 libc6 libssl3 libisal2; do
  grep -q "$needed" <<<"$(dpkg-deb -f "$deb" Depends)" || fail "Depends lacks $needed"
done
[[ $(dpkg-deb -f "$deb" Suggests) == xxhash ]] || fail "Suggests: $(dpkg-deb -f "$deb" Suggests)"

root=$tmp/root
dpkg-deb -x "$deb" "$root"
"$root/usr/bin/corvelle-cli" --version | head -1 | grep -qx "corvelle-cli (Corvelle) 3.4" \
  || fail "--version from the package"
cli_round_trip "$root/usr/bin/corvelle-cli" "$tmp/cli"
[[ -f "$root/usr/share/corvelle/Corvelle.dat" ]] || fail "no shipped settings in the package"
grep -q "^License: GPL-3+" "$root/usr/share/doc/corvelle/copyright" || fail "copyright"
desktop-file-validate "$root/usr/share/applications/corvelle.desktop" || fail "desktop-file-validate"

# lintian at every level: no error and no warning but the one every first
# upload gets.
lintian --allow-root --pedantic --display-level '>=pedantic' --tag-display-limit 0 \
  "$tmp/one/corvelle_3.4-1_$arch.changes" >"$tmp/lintian.log" 2>&1 || true
cat "$tmp/lintian.log"
if grep -E '^[EW]: ' "$tmp/lintian.log" | grep -v ' initial-upload-closes-no-bugs '; then
  fail "lintian found errors or warnings"
fi
echo "package test passed"
