# Checks shared by the install and package tests: both programs as a user
# finds them under a prefix. Sourced; each function fails the script on error.

fail() { echo "FAIL: $*" >&2; exit 1; }

# A split and a restore with the installed corvelle-cli, run from a working
# directory that holds none of the shipped files; the restored file must be
# the source byte for byte.
cli_round_trip() {
  local cli=$1 work=$2
  mkdir -p "$work/out" "$work/back" "$work/cwd"
  head -c 40000 /dev/urandom > "$work/source.bin"
  (cd "$work/cwd" && "$cli" split --size custom --blocks 2 "$work/source.bin" "$work/out/") \
    >/dev/null || fail "split from $cli"
  # One block a volume; the last, shorter block still fits into volume 4.
  [[ -f "$work/out/source_#4.vol" && ! -e "$work/out/source_#5.vol" ]] || fail "split gave $(ls "$work/out")"
  (cd "$work/cwd" && "$cli" restore "$work/out/source_#1.vol" "$work/back") >/dev/null || fail "restore from $cli"
  cmp "$work/source.bin" "$work/back/source.bin" || fail "the restored file differs from the source"
}

# Every option that --help prints, for the program and for each command,
# stands in the manual page's source. The options are those of the usage
# lines: inside [ ] and on the "corvelle-cli ..." lines; prose that quotes
# another program's option ("sha256sum -c") does not count.
help_options_in_manual() {
  local cli=$1 page=$2
  local text options option
  text=$("$cli" --help)
  for command in $(sed -n 's/^  \([a-z]\+\) .*/\1/p' <<<"$text"); do
    text+=$'\n'$("$cli" "$command" --help)
  done
  options=$( { grep -oE '\[[^]]*\]' <<<"$text"; grep -E '^ *(usage: )?corvelle-cli ' <<<"$text"; } |
    grep -oE '(^|[^[:alnum:]-])--?[[:alpha:]][[:alnum:]-]*' | sed 's/^[^-]*//' | sort -u)
  [[ -n $options ]] || fail "no option found in --help"
  local source
  source=$(zcat -f "$page" | sed 's/\\-/-/g; s/\\f[BIRP]//g')
  for option in $options; do
    grep -qE -- "(^|[^[:alnum:]-])${option}([^[:alnum:]-]|$)" <<<"$source" \
      || fail "$option from --help is not in $page"
  done
}

# The manual page renders without a warning from the formatter.
manual_renders() {
  local page=$1 warnings
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man -l $page: $warnings"
  MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "EXIT STATUS\|SYNOPSIS" || fail "man -l $page shows nothing"
}
