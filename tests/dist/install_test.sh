#!/usr/bin/env bash
# cmake --install into a temporary prefix, then both programs run from there
# and find their shipped files in <prefix>/share/corvelle/.
# usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"
tmp=$(mktemp -d)
gui_pid=""
cleanup() {
  if [[ -n $gui_pid ]]; then
    kill "$gui_pid" 2>/dev/null || true
    wait "$gui_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
prefix=$tmp/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"

for file in bin/corvelle bin/corvelle-cli \
    share/corvelle/Corvelle.dat share/corvelle/Corvelle.html share/corvelle/instruct.txt \
    share/corvelle/release.txt share/applications/corvelle.desktop \
    share/mime/packages/corvelle.xml share/metainfo/example.corvelle.corvelle.metainfo.xml \
    share/corvelle/screenshots/main-window.png \
    share/man/man1/corvelle.1.gz share/man/man1/corvelle-cli.1.gz \
    share/bash-completion/completions/corvelle-cli \
    share/icons/hicolor/scalable/apps/corvelle.svg; do
  [[ -f "$prefix/$file" ]] || fail "not installed: $file"
done
for size in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/corvelle.png
  file "$png" | grep -q "PNG image data, $size x $size" || fail "icon $png: $(file "$png")"
done
[[ ! -e "$prefix/bin/Corvelle.dat" ]] || fail "shipped files belong under share/, not bin/"

# The terminal program.
"$prefix/bin/corvelle-cli" --version | head -1 | grep -qx "corvelle-cli (Corvelle) 3.4" || fail "--version"
cli_round_trip "$prefix/bin/corvelle-cli" "$tmp/cli"

# The window program answers --help and --version on standard output, with
# no window and no display.
gui_says() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/corvelle" "$@"; }
[[ $(gui_says --version) == "Corvelle 3.4" ]] || fail "corvelle --version: $(gui_says --version 2>&1)"
gui_says --help | grep -q '^usage: corvelle \[FILE\]' || fail "corvelle --help: $(gui_says --help 2>&1)"
gui_says -h | grep -q 'corvelle-cli --help' || fail "corvelle -h"

# The window program, offscreen, from a working directory without the shipped
# files: the first start copies the preferences of share/corvelle/Corvelle.dat
# (Size=1, where the built-in default is 0) into a registry of its own.
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_DATA_HOME=$tmp/home/.local/share
export XDG_DATA_DIRS=$prefix/share:/usr/local/share:/usr/share
export CORVELLE_REGISTRY_DIR=$tmp/registry QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$CORVELLE_REGISTRY_DIR" "$XDG_CONFIG_HOME"
# A default the user chose with xdg-mime: no start of the program takes it.
chosen=$'[Default Applications]\napplication/x-corvelle-volume=other.desktop;\n'
printf '%s' "$chosen" >"$XDG_CONFIG_HOME/mimeapps.list"
(cd "$tmp" && exec "$prefix/bin/corvelle") >"$tmp/gui.log" 2>&1 &
gui_pid=$!
hive=$CORVELLE_REGISTRY_DIR/HKEY_CURRENT_USER.reg
classes=$CORVELLE_REGISTRY_DIR/HKEY_CLASSES_ROOT.reg
for _ in $(seq 1 100); do
  # The association is taken last, as the main window's creation ends.
  grep -qs 'Corvelle_File' "$classes" && break
  kill -0 "$gui_pid" 2>/dev/null || fail "corvelle ended early: $(cat "$tmp/gui.log")"
  sleep 0.2
done
grep -q '"Size"="1"' "$hive" 2>/dev/null || fail "corvelle did not read the installed Corvelle.dat: $(cat "$hive" 2>&1)"
kill -0 "$gui_pid" 2>/dev/null || fail "corvelle ended early: $(cat "$tmp/gui.log")"
# It reads and writes the user's own copy, made from the shipped file.
cmp "$XDG_CONFIG_HOME/corvelle/Corvelle.dat" "$prefix/share/corvelle/Corvelle.dat" \
  || fail "no user copy of the settings file"
# Taking the .vol association back, with its desktop entry installed (in the
# prefix, on XDG_DATA_DIRS), left the user's default and its folder alone.
[[ $(cat "$XDG_CONFIG_HOME/mimeapps.list") == "${chosen%$'\n'}" ]] \
  || fail "start-up changed mimeapps.list: $(cat "$XDG_CONFIG_HOME/mimeapps.list")"
[[ $(ls -A "$XDG_CONFIG_HOME" | sort | tr '\n' ' ') == "corvelle mimeapps.list " ]] \
  || fail "start-up wrote beside mimeapps.list: $(ls -A "$XDG_CONFIG_HOME")"

# Desktop entry, metainfo and the MIME type as a desktop reads them.
desktop-file-validate "$prefix/share/applications/corvelle.desktop" || fail "desktop-file-validate"
metainfo=$prefix/share/metainfo/example.corvelle.corvelle.metainfo.xml
appstreamcli validate --pedantic --no-net "$metainfo" >/dev/null \
  || fail "appstreamcli validate: $(appstreamcli validate --pedantic --no-net "$metainfo")"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "project_license"
file "$prefix/share/corvelle/screenshots/main-window.png" | grep -q "PNG image data, 640 x 482" \
  || fail "the screenshot the metainfo names"
update-mime-database "$prefix/share/mime" || fail "update-mime-database"
grep -q '^application/x-corvelle-volume:\*\.vol$' "$prefix/share/mime/globs" \
  || fail "the .vol glob is not in the MIME database"

# Manual pages and the options they must describe.
for page in corvelle corvelle-cli; do manual_renders "$prefix/share/man/man1/$page.1.gz"; done
help_options_in_manual "$prefix/bin/corvelle-cli" "$prefix/share/man/man1/corvelle-cli.1.gz"

# Bash completion: commands, then the command's options, then option values.
complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _corvelle_cli; echo "${COMPREPLY[*]}"' \
    _ "$prefix/share/bash-completion/completions/corvelle-cli" "$@"
}
[[ $(complete_words corvelle-cli res) == restore ]] || fail "completion of a command: $(complete_words corvelle-cli res)"
complete_words corvelle-cli split --me | grep -qw -- --method || fail "completion of an option"
[[ $(complete_words corvelle-cli split --mode o) == overwrite ]] || fail "completion of a value"
# Values after "=", as bash splits the word there.
[[ $(complete_words corvelle-cli split --size = 1) == 1.4m ]] || fail "completion of --size=1"
[[ $(complete_words corvelle-cli split --checksum =) == "xxh128 sha256 none" ]] \
  || fail "completion of --checksum="
[[ $(complete_words corvelle-cli split --size=7) == --size=720k ]] || fail "completion of --size=7"
# A file name with a blank is one candidate, not two.
mkdir -p "$tmp/names" && touch "$tmp/names/my report.pdf"
completed=$(cd "$tmp/names" && bash -c 'source "$1"; COMP_WORDS=(corvelle-cli split my); COMP_CWORD=2; _corvelle_cli; printf "%s|" "${COMPREPLY[@]}"' \
  _ "$prefix/share/bash-completion/completions/corvelle-cli")
[[ $completed == "my report.pdf|" ]] || fail "completion of a file name with a blank: $completed"
# A restore's DESTDIR and a split's OUTPUT: directories only.
mkdir -p "$tmp/names/my folder"
in_names() { (cd "$tmp/names" && complete_words "$@"); }
[[ $(in_names corvelle-cli restore x.vol my) == "my folder" ]] || fail "completion of DESTDIR"
[[ $(in_names corvelle-cli split --size = 720k "my report.pdf" -m multi my) == "my folder" ]] \
  || fail "completion of OUTPUT: $(in_names corvelle-cli split --size = 720k "my report.pdf" -m multi my)"
[[ $(in_names corvelle-cli restore my | wc -w) == 4 ]] || fail "completion of VOLUME"

echo "install test passed"
