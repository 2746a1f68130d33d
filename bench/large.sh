#!/usr/bin/env bash
# Time and memory stay flat with size: corvelle-cli splits a 1 GiB and a
# 6 GiB (LARGE_GIB) file into 100 MiB volumes and restores each, several rounds, the order
# alternating from round to round. Prints the median seconds per GiB of each
# size, their ratio (large / 1 GiB, flat is 1.0) and the peak RSS of each.
# Both files are made of the same random GiB, so neither is cheaper to read.
# Each time includes a sync of what was written: 1 GiB fits the page cache,
# 6 GiB may not, and without it the smaller case would not reach the disk.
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
mkdir -p "$work"/vols "$work"/restored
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


# Splits and restores one size; the first round checks the restored file.
run_size() {
  local name=$1 round=$2
  rm -f "$work"/vols/* "$work"/restored/*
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

s1=$(per_gib "$(median split_1g.txt)" 1); s6=$(per_gib "$(median "split_${big}g.txt")" "$big")
r1=$(per_gib "$(median restore_1g.txt)" 1); r6=$(per_gib "$(median "restore_${big}g.txt")" "$big")
m1=$(peak "$work"/split_1g.txt "$work"/restore_1g.txt)
m6=$(peak "$work/split_${big}g.txt" "$work/restore_${big}g.txt")

echo
echo "median of $rounds rounds, seconds per GiB:"
printf '  %-10s %8s %8s %8s\n' "" "1 GiB" "$big GiB" "ratio" \
  "split" "$s1" "$s6" "$(ratio "$s6" "$s1")" \
  "restore" "$r1" "$r6" "$(ratio "$r6" "$r1")"
echo "peak RSS: 1 GiB $m1 KiB, $big GiB $m6 KiB, ratio $(ratio "$m6" "$m1") (flat is 1.00)"
