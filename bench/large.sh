#!/usr/bin/env bash
# Time and memory stay flat with size: corvelle-cli splits a 1 GiB and a
# 6 GiB (LARGE_GIB) file into 100 MiB volumes and restores each, several rounds, the order
# alternating from round to round; GNU split and cat do the same beside them.
# Prints the median seconds per GiB of each size, their ratio (large / 1 GiB,
# flat is 1.0) for both tools, corvelle-cli's growth over GNU's (the same
# machine's growth taken out) and the peak RSS of each.
# Both files are made of the same random GiB, so neither is cheaper to read.
# Each time includes a sync of what was written: 1 GiB fits the page cache,
# 6 GiB may not, and without it the smaller case would not reach the disk.
# The GNU pair is there because writing several GiB costs more per GiB on
# some machines for reasons of their own (a guest whose free memory is made
# ready again page by page as the page cache takes it, a disk whose writes
# slow once its cache is full): what both tools show is the machine's.
#
#   bench/large.sh          ROUNDS=3 by default; BENCH_DIR picks the work directory
#                           (it needs some 20 GiB free); LARGE_GIB=4 sets the large size
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

rounds=${ROUNDS:-3}
big=${LARGE_GIB:-6}
gib=1073741824
blocks=12800  # 100 MiB in blocks of 8192 bytes

source bench/common.sh
build_release
cli="$here/build/release/bin/corvelle-cli"

work=${BENCH_DIR:-$here/build/bench-large}
rm -rf "$work"
mkdir -p "$work"/vols "$work"/restored "$work"/pieces
trap 'rm -rf "$work"' EXIT

free=$(df -B1 --output=avail "$work" | tail -1)
need=$((3 * (big + 1) - 1))
if ((free < need * gib)); then
  echo "bench/large.sh needs $need GiB free in $work, has $((free / gib)) GiB" >&2
  exit 1
fi

echo "making 1 GiB and $big GiB files in $work ..."
head -c "$gib" /dev/urandom >"$work/1g.bin"
for _ in $(seq "$big"); do cat "$work/1g.bin"; done >"$work/${big}g.bin"
sync


# corvelle-cli splits and restores one size; the first round checks the restored file.
cli_size() {
  local name=$1 round=$2
  rm -f "$work"/vols/* "$work"/pieces/* "$work"/restored/*
  sync
  measure "split_$name.txt" sh -c '"$1" split "$2" "$3" --size custom --blocks "$4" --mode overwrite &&
    sync "$3"*' sh "$cli" "$work/$name.bin" "$work/vols/" "$blocks"
  sync
  measure "restore_$name.txt" sh -c '"$1" restore "$2" "$3" --mode overwrite && sync "$3/$4"' sh \
    "$cli" "$work/vols/${name}_#1.vol" "$work/restored" "$name.bin"
  if ((round == 1)); then
    cmp "$work/$name.bin" "$work/restored/$name.bin" || { echo "restored $name differs" >&2; exit 1; }
  fi
}
# GNU split and cat do the same.
gnu_size() {
  local name=$1
  rm -f "$work"/vols/* "$work"/pieces/* "$work"/restored/*
  sync
  measure "gnu_split_$name.txt" sh -c 'split -b 104857600 "$1" "$2" && sync "$2"*' sh \
    "$work/$name.bin" "$work/pieces/part."
  sync
  measure "gnu_cat_$name.txt" sh -c 'cat "$1"* >"$2" && sync "$2"' sh "$work/pieces/part." \
    "$work/restored/$name.bin"
}
# One size, the two tools in the order the round gives.
run_size() {
  if (($2 % 2)); then cli_size "$1" "$2"; gnu_size "$1"; else gnu_size "$1"; cli_size "$1" "$2"; fi
}

for ((round = 1; round <= rounds; ++round)); do
  echo "round $round of $rounds"
  if ((round % 2)); then
    run_size 1g "$round"; run_size "${big}g" "$round"
  else
    run_size "${big}g" "$round"; run_size 1g "$round"
  fi
done

peak() { cat "$@" | awk '$2>m {m=$2} END {print m}'; }
per_gib() { awk -v t="$1" -v g="$2" 'BEGIN {printf "%.3f", t/g}'; }
# row LABEL FILE: the median seconds per GiB of both sizes and their ratio;
# sets `growth` to the ratio.
row() {
  local small large
  small=$(per_gib "$(median "${2}_1g.txt")" 1); large=$(per_gib "$(median "${2}_${big}g.txt")" "$big")
  growth=$(ratio "$large" "$small")
  printf '  %-14s %8s %8s %8s\n' "$1" "$small" "$large" "$growth"
}

m1=$(peak "$work"/split_1g.txt "$work"/restore_1g.txt)
m6=$(peak "$work/split_${big}g.txt" "$work/restore_${big}g.txt")

echo
echo "median of $rounds rounds, seconds per GiB:"
printf '  %-14s %8s %8s %8s\n' "" "1 GiB" "$big GiB" "ratio"
row "split" split; split_growth=$growth
row "GNU split" gnu_split; gnu_split_growth=$growth
row "restore" restore; restore_growth=$growth
row "cat" gnu_cat; gnu_cat_growth=$growth
echo "growth over GNU's (flat is 1.00): split $(ratio "$split_growth" "$gnu_split_growth"), restore $(ratio "$restore_growth" "$gnu_cat_growth")"
echo "peak RSS: 1 GiB $m1 KiB, $big GiB $m6 KiB, ratio $(ratio "$m6" "$m1") (flat is 1.00)"
