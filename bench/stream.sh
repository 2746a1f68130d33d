#!/usr/bin/env bash
# A split from a pipe against GNU split from the same pipe, side by side in
# one run, the order alternating from round to round:
#
#   cat 1 GiB | corvelle-cli split - OUT --size custom --blocks 12800
#     with its checksum list (xxh128, the default) and with --checksum none,
#     against  cat 1 GiB | split -b 104857600 - OUT
#   and, for scale, corvelle-cli split of the same bytes from the file;
#   corvelle-cli restore VOLUME - | cat  (the set checked against its list)
#     against  cat of split's pieces | cat
#
# A stream's volumes are written as the bytes come and take their records
# when it has ended, so this row times the copy through the pipe, the
# records written afterwards and the list's sums.
#
#   bench/stream.sh    ROUNDS=5 by default; BENCH_DIR picks the work directory
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

rounds=${ROUNDS:-5}
volume=104857600
blocks=12800  # 100 MiB in blocks of 8192 bytes

source bench/common.sh
build_release
cli="$here/build/release/bin/corvelle-cli"

work_dir bench-stream
random_gib "$work/source.bin"

cli_stream() {
  fresh "$work"/stream
  measure cli_stream.txt sh -c 'cat "$1" | "$2" split - "$3" --size custom --blocks "$4" -q' \
    sh "$work/source.bin" "$cli" "$work/stream/source.vol" "$blocks"
}
cli_stream_none() {
  fresh "$work"/none
  measure cli_stream_none.txt sh -c \
    'cat "$1" | "$2" split - "$3" --size custom --blocks "$4" -q --checksum none' \
    sh "$work/source.bin" "$cli" "$work/none/source.vol" "$blocks"
}
gnu_stream() {
  fresh "$work"/gnu
  measure gnu_stream.txt sh -c 'cat "$1" | split -b "$2" - "$3"' \
    sh "$work/source.bin" "$volume" "$work/gnu/part."
}
cli_restore_pipe() {
  measure cli_restore_pipe.txt sh -c '"$1" restore "$2" - -q | cat >/dev/null' \
    sh "$cli" "$work/stream/source_#1.vol"
}
gnu_cat_pipe() {
  measure gnu_cat_pipe.txt sh -c 'cat "$1"part.* | cat >/dev/null' sh "$work/gnu/"
}
cli_file() {
  fresh "$work"/file
  measure cli_file.txt "$cli" split "$work/source.bin" "$work/file/" --size custom --blocks "$blocks" -q
}

for ((round = 0; round <= rounds; ++round)); do
  if ((round == 1)); then rm -f "$work"/*.txt; fi  # the warm-up round is not counted
  echo "round $round of $rounds$( ((round)) || echo ' (warm-up)')"
  if ((round % 2)); then
    cli_stream; gnu_stream; cli_stream_none; cli_file
    cli_restore_pipe; gnu_cat_pipe
  else
    cli_file; cli_stream_none; gnu_stream; cli_stream
    gnu_cat_pipe; cli_restore_pipe
  fi
  if ((round == 1)); then
    # Both sets give the source back.
    "$cli" restore "$work/stream/source_#1.vol" - -q | cmp - "$work/source.bin" ||
      { echo "the stream's set does not restore the source" >&2; exit 1; }
    cat "$work"/gnu/part.* | cmp - "$work/source.bin" || { echo "split's pieces differ" >&2; exit 1; }
  fi
done

st=$(median cli_stream.txt); sn=$(median cli_stream_none.txt); gs=$(median gnu_stream.txt)
fi_=$(median cli_file.txt); rp=$(median cli_restore_pipe.txt); cp_=$(median gnu_cat_pipe.txt)
echo
echo "median of $rounds rounds, seconds:"
printf '  %-52s %7s\n' \
  "cat | corvelle-cli split - (checksum list, xxh128)" "$st" \
  "cat | corvelle-cli split - --checksum none" "$sn" \
  "cat | split -b 104857600 -" "$gs" \
  "corvelle-cli split of the file" "$fi_" \
  "corvelle-cli restore VOLUME - | cat" "$rp" \
  "cat of split's pieces | cat" "$cp_"
echo "ratios:"
printf '  %-52s %5s\n' \
  "stream split / split from the pipe" "$(ratio "$st" "$gs")" \
  "stream split --checksum none / split from the pipe" "$(ratio "$sn" "$gs")" \
  "stream split / split of the file" "$(ratio "$st" "$fi_")" \
  "restore to a pipe / cat of split's pieces to a pipe" "$(ratio "$rp" "$cp_")"
echo "every round, seconds:"
for f in cli_stream cli_stream_none gnu_stream cli_file cli_restore_pipe gnu_cat_pipe; do
  printf '  %-18s %s\n' "$f" "$(awk '{printf "%s ", $1}' "$work/$f.txt")"
done
