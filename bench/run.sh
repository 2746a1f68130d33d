#!/usr/bin/env bash
# Throughput of corvelle-cli against GNU split and cat, side by side in one
# run: a 1 GiB file cut into 100 MiB volumes and joined back, several rounds,
# the order alternating from round to round. Prints the median times, the
# ratios (corvelle-cli time / GNU time) and corvelle-cli's peak RSS.
#
# corvelle-cli flushes every volume and the restored file to the disk when it
# closes them (so that a disk can be taken out safely); split and cat do not.
# The "+sync" rows time the GNU tools followed by a sync of their output files,
# which is the like-for-like comparison.
#
#   bench/run.sh            ROUNDS=5 by default; BENCH_DIR picks the work directory
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

rounds=${ROUNDS:-5}
size=1073741824
volume=104857600
blocks=12800  # 100 MiB in blocks of 8192 bytes

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
cli="$here/build/release/bin/corvelle-cli"

# Both tools read and write on the same filesystem.
work=${BENCH_DIR:-$here/build/bench}
rm -rf "$work"
mkdir -p "$work"/corvelle "$work"/gnu "$work"/restored
trap 'rm -rf "$work"' EXIT

source="$work/source.bin"
echo "making a 1 GiB file in $work ..."
head -c "$size" /dev/urandom >"$source"
sync  # its own write-back must not fall into the first round

# Runs a command under /usr/bin/time, appends "seconds peak-KiB" to a file.
measure() {
  local out=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null
  cat "$work/time.txt" >>"$work/$out"
}

cli_split() {
  rm -f "$work"/corvelle/*
  sync
  measure cli_split.txt "$cli" split "$source" "$work/corvelle/" \
    --size custom --blocks "$blocks" --mode overwrite
}
gnu_split() {
  rm -f "$work"/gnu/*
  sync
  measure gnu_split.txt split -b "$volume" "$source" "$work/gnu/part."
}
gnu_split_sync() {
  rm -f "$work"/gnu/*
  sync
  measure gnu_split_sync.txt sh -c 'split -b "$1" "$2" "$3" && sync "$3"*' sh \
    "$volume" "$source" "$work/gnu/part."
}
cli_restore() {
  rm -f "$work"/restored/*
  sync
  measure cli_restore.txt "$cli" restore "$work/corvelle/source_#1.vol" "$work/restored" \
    --mode overwrite
}
gnu_cat() {
  rm -f "$work"/restored/*
  sync
  measure gnu_cat.txt sh -c 'cat "$1"part.* >"$2"' sh "$work/gnu/" "$work/restored/cat.bin"
}
gnu_cat_sync() {
  rm -f "$work"/restored/*
  sync
  measure gnu_cat_sync.txt sh -c 'cat "$1"part.* >"$2" && sync "$2"' sh \
    "$work/gnu/" "$work/restored/cat.bin"
}

for ((round = 1; round <= rounds; ++round)); do
  echo "round $round of $rounds"
  # Each restore reads the set its split wrote; the order swaps every round.
  if ((round % 2)); then
    cli_split; gnu_split; gnu_split_sync
    cli_restore
    if ((round == 1)); then
      cmp "$source" "$work/restored/source.bin" || { echo "restored file differs" >&2; exit 1; }
    fi
    gnu_cat; gnu_cat_sync
  else
    gnu_split_sync; gnu_split; cli_split
    gnu_cat_sync; gnu_cat
    cli_restore
  fi
done

median() { awk '{print $1}' "$work/$1" | sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a/b}'; }

cs=$(median cli_split.txt); gs=$(median gnu_split.txt); gss=$(median gnu_split_sync.txt)
cr=$(median cli_restore.txt); gc=$(median gnu_cat.txt); gcs=$(median gnu_cat_sync.txt)
rss=$(cat "$work"/cli_split.txt "$work"/cli_restore.txt | awk '$2>m {m=$2} END {print m}')

echo
echo "median of $rounds rounds, seconds:"
printf '  %-28s %6s\n' "corvelle-cli split" "$cs" "split -b 104857600" "$gs" \
  "split -b 104857600 + sync" "$gss" "corvelle-cli restore" "$cr" "cat" "$gc" "cat + sync" "$gcs"
echo "ratios (target at most 1.5):"
echo "  split:   $(ratio "$cs" "$gs") against split, $(ratio "$cs" "$gss") against split + sync"
echo "  restore: $(ratio "$cr" "$gc") against cat, $(ratio "$cr" "$gcs") against cat + sync"
echo "corvelle-cli peak RSS: $rss KiB ($(awk -v k="$rss" 'BEGIN {printf "%.1f", k/1024}') MiB; target under 16 MiB)"
