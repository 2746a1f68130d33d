#!/usr/bin/env bash
# Throughput of corvelle-cli and of the main window against GNU split and
# cat, side by side in one run, several rounds, the order alternating from
# round to round. Prints the median times and the ratios the targets are set
# in, then the growth from a 1 GiB to a 4 GiB source (bench/large.sh).
#
#   1 GiB cut into 100 MiB volumes (--size custom --blocks 12800) and joined:
#     corvelle-cli split            against split -b 104857600     (target 0.85)
#     corvelle-cli restore          against cat of split's pieces  (target 1.10),
#     of a set without a checksum list (copied through one buffer; cat's
#     copy_file_range is the slower copy on ext4)
#     and of one with its list (every byte read through memory and checked)
#     the split with its checksum list (xxh128, the default: the volumes are
#     copied the same way either way, and each closed volume is read back and
#     hashed on the hashing pool) against the split without one
#     (--checksum none)
#     the main window's split and restore against the terminal's (target 1.15),
#     and the longest wait of input posted to the window meanwhile (target 50 ms)
#   300 MiB cut with --size 1.4m (209 volumes) against split -b 1441792 (target 1.30)
#   corvelle-cli's peak RSS (target 8 MiB)
#   the split with a SHA-256 list against the split without one (target 1.15),
#     both into the same folder (see cli_split_sha)
#   corvelle-cli verify --data against xxh128sum -c of the same list (target 0.5)
#   as root, with the caches dropped before each: the split against split, the
#   restore checking its list against cat (no worse than in the cache)
# and then, as root, bench/cow.sh: the same jobs on loop-mounted XFS and btrfs;
# bench/stream.sh: the split from a pipe against GNU split from the same pipe.
#
# The window's time runs from the click to "Finished sucessfuly", in the
# process (bench/window_job.cpp drives the real TMainDialog offscreen); the
# others are whole processes under /usr/bin/time. Nothing is flushed to the
# disk: neither GNU tool flushes, and corvelle-cli flushes only removable
# media (BENCH_DIR must be on a fixed disk).
#
# A first round warms the caches and the programs' libraries and is not
# counted; every measured time is printed after the medians.
#
#   bench/run.sh     ROUNDS=9 by default; BENCH_DIR picks the work directory;
#                    STREAM=0 leaves out bench/stream.sh (STREAM_ROUNDS=5 rounds);
#                    RECOVERY=0 leaves out bench/recovery.sh (RECOVERY_ROUNDS=11 rounds, par2 3);
#                    SCALING=0 leaves out the 1 GiB / 4 GiB part (LARGE_ROUNDS=3 rounds);
#                    COW=0 the XFS and btrfs part (COW_ROUNDS=5 rounds)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

rounds=${ROUNDS:-9}
volume=104857600
blocks=12800  # 100 MiB in blocks of 8192 bytes

source bench/common.sh
build_release
cli="$here/build/release/bin/corvelle-cli"
window="$here/build/release/bin/corvelle-bench-window"

# Every tool reads and writes on the same filesystem.
work=${BENCH_DIR:-$here/build/bench}
rm -rf "$work"
mkdir -p "$work"/cli "$work"/none "$work"/win "$work"/gnu "$work"/small "$work"/gnusmall "$work"/restored
trap 'rm -rf "$work"' EXIT

echo "making a 1 GiB and a 300 MiB file in $work ..."
head -c 1073741824 /dev/urandom >"$work/source.bin"
head -c 314572800 "$work/source.bin" >"$work/small.bin"
sync  # their own write-back must not fall into the first round

# Cold rows only as root, who may drop the page cache.
cold=0
if ((EUID == 0)); then cold=1; fi
drop() { sync; echo 3 >/proc/sys/vm/drop_caches; }

cli_split() {
  fresh "$work"/cli
  measure cli_split.txt "$cli" split "$work/source.bin" "$work/cli/" --size custom --blocks "$blocks" \
    --mode overwrite
}
cli_split_none() {
  fresh "$work"/none
  measure cli_split_none.txt "$cli" split "$work/source.bin" "$work/none/" --size custom \
    --blocks "$blocks" --mode overwrite --checksum none
}
gnu_split() {
  fresh "$work"/gnu
  measure gnu_split.txt split -b "$volume" "$work/source.bin" "$work/gnu/part."
}
win_split() {
  fresh "$work"/win
  "$window" split "$work/source.bin" "$work/win" "$blocks" >>"$work/win_split.txt" 2>>"$work/window.log"
}
cli_restore() {
  fresh "$work"/restored
  measure cli_restore.txt "$cli" restore "$work/cli/source_#1.vol" "$work/restored" --mode overwrite
}
# A set without a checksum list: nothing to check, so the restore copies inside
# the system as cat does.
cli_restore_none() {
  fresh "$work"/restored
  measure cli_restore_none.txt "$cli" restore "$work/none/source_#1.vol" "$work/restored" --mode overwrite
}
gnu_cat() {
  fresh "$work"/restored
  measure gnu_cat.txt sh -c 'cat "$1"part.* >"$2"' sh "$work/gnu/" "$work/restored/cat.bin"
}
win_restore() {
  fresh "$work"/restored
  "$window" restore "$work/cli/source_#1.vol" "$work/restored" >>"$work/win_restore.txt" 2>>"$work/window.log"
}
cli_small() {
  fresh "$work"/small
  measure cli_small.txt "$cli" split "$work/small.bin" "$work/small/" --size 1.4m --mode overwrite
}
gnu_small() {
  fresh "$work"/gnusmall
  measure gnu_small.txt split -b 1441792 "$work/small.bin" "$work/gnusmall/part."
}
# The SHA-256 split writes where the split without a list does, and is
# compared with it. What a job writes takes new pages of the page cache, and
# how fast the kernel hands them over depends on where they come from: pages
# just freed by deleting a set written seconds before are ready at once,
# while in some guests (this bench's own machine among them) pages that
# stood free longer are made ready again as they are taken, at several
# seconds a GiB of kernel time. `none` is written several times a round, so
# each split there recycles the pages of the one before; a folder of its
# own, a round old, gave the SHA-256 split 3.5 to 4.6 s, and a split without
# a list into such a folder took as long (1.6 to 4.6 s, all of it kernel
# time), so that the ratio measured the pages, not the hash.
cli_split_sha() {
  fresh "$work"/none
  measure cli_split_sha.txt "$cli" split "$work/source.bin" "$work/none/" --size custom \
    --blocks "$blocks" --mode overwrite --checksum sha256
}
# Both read the volumes of the last xxh128 split.
cli_verify() { measure cli_verify.txt "$cli" verify --data "$work/cli/source_#1.vol"; }
xxh_check() {
  measure xxh_check.txt sh -c 'cd "$1" && xxh128sum --quiet -c source.xxh128' sh "$work/cli"
}
cold_rows() {
  ((cold)) || return 0
  if (($1)); then
    fresh "$work"/cold; drop
    measure cli_split_cold.txt "$cli" split "$work/source.bin" "$work/cold/" --size custom \
      --blocks "$blocks" --mode overwrite
    fresh "$work"/gnu; drop
    measure gnu_split_cold.txt split -b "$volume" "$work/source.bin" "$work/gnu/part."
    fresh "$work"/restored; drop
    measure cli_restore_cold.txt "$cli" restore "$work/cli/source_#1.vol" "$work/restored" --mode overwrite
    fresh "$work"/restored; drop
    measure gnu_cat_cold.txt sh -c 'cat "$1"part.* >"$2"' sh "$work/gnu/" "$work/restored/cat.bin"
  else
    fresh "$work"/restored; drop
    measure gnu_cat_cold.txt sh -c 'cat "$1"part.* >"$2"' sh "$work/gnu/" "$work/restored/cat.bin"
    fresh "$work"/restored; drop
    measure cli_restore_cold.txt "$cli" restore "$work/cli/source_#1.vol" "$work/restored" --mode overwrite
    fresh "$work"/gnu; drop
    measure gnu_split_cold.txt split -b "$volume" "$work/source.bin" "$work/gnu/part."
    fresh "$work"/cold; drop
    measure cli_split_cold.txt "$cli" split "$work/source.bin" "$work/cold/" --size custom \
      --blocks "$blocks" --mode overwrite
  fi
}

for ((round = 0; round <= rounds; ++round)); do
  if ((round == 1)); then rm -f "$work"/*.txt; fi  # the warm-up round is not counted
  echo "round $round of $rounds$( ((round)) || echo ' (warm-up)')"
  # The cold rows of the round before dropped what the others read from the cache.
  if ((cold)); then cat "$work"/*.bin "$work"/cli/* "$work"/none/* "$work"/gnu/* >/dev/null 2>&1 || true; fi
  # Each restore reads the set its split wrote; the order swaps every round.
  if ((round % 2)); then
    cli_split; cli_split_none; gnu_split; win_split
    cli_restore
    if ((round == 1)); then
      cmp "$work/source.bin" "$work/restored/source.bin" || { echo "restored file differs" >&2; exit 1; }
    fi
    gnu_cat; cli_restore_none; win_restore
    cli_small; gnu_small
    cli_split_sha; cli_split_none; cli_verify; xxh_check
    cold_rows 1
  else
    win_split; gnu_split; cli_split_none; cli_split
    win_restore; cli_restore_none; gnu_cat; cli_restore
    gnu_small; cli_small
    xxh_check; cli_verify; cli_split_none; cli_split_sha
    cold_rows 0
  fi
done


cs=$(median cli_split.txt); cn=$(median cli_split_none.txt); gs=$(median gnu_split.txt)
ws=$(median win_split.txt); cr=$(median cli_restore.txt); gc=$(median gnu_cat.txt)
cq=$(median cli_restore_none.txt); wr=$(median win_restore.txt); ct=$(median cli_small.txt); gt=$(median gnu_small.txt)
lag=$(cat "$work"/win_split.txt "$work"/win_restore.txt | awk '$2>m {m=$2} END {print m}')
rss=$(cat "$work"/cli_split.txt "$work"/cli_split_none.txt "$work"/cli_restore.txt "$work"/cli_restore_none.txt \
  "$work"/cli_small.txt |
  awk '$2>m {m=$2} END {print m}')

echo
echo "median of $rounds rounds, seconds:"
printf '  %-44s %7s\n' \
  "corvelle-cli split (checksum list, xxh128)" "$cs" \
  "corvelle-cli split --checksum none" "$cn" \
  "split -b 104857600" "$gs" \
  "main window split (click to finished)" "$ws" \
  "corvelle-cli restore (checks the list)" "$cr" \
  "corvelle-cli restore of a set without a list" "$cq" \
  "cat of split's pieces" "$gc" \
  "main window restore (click to finished)" "$wr" \
  "corvelle-cli split 300 MiB --size 1.4m" "$ct" \
  "split -b 1441792, 300 MiB" "$gt" \
  "corvelle-cli split --checksum sha256" "$(median cli_split_sha.txt)" \
  "corvelle-cli verify --data" "$(median cli_verify.txt)" \
  "xxh128sum -c of the same list" "$(median xxh_check.txt)"
if ((cold)); then
  printf '  %-44s %7s\n' \
    "corvelle-cli split, caches dropped" "$(median cli_split_cold.txt)" \
    "split -b 104857600, caches dropped" "$(median gnu_split_cold.txt)" \
    "corvelle-cli restore (checks the list), cold" "$(median cli_restore_cold.txt)" \
    "cat of split's pieces, caches dropped" "$(median gnu_cat_cold.txt)"
fi
echo "ratios:"
printf '  %-52s %5s  (target %s)\n' \
  "corvelle-cli split / split" "$(ratio "$cs" "$gs")" "0.85" \
  "corvelle-cli split --checksum none / split" "$(ratio "$cn" "$gs")" "0.85" \
  "corvelle-cli restore, no list / cat" "$(ratio "$cq" "$gc")" "1.10" \
  "corvelle-cli restore, checking the list / cat" "$(ratio "$cr" "$gc")" "-" \
  "window split / corvelle-cli split" "$(ratio "$ws" "$cs")" "1.15" \
  "window restore / corvelle-cli restore" "$(ratio "$wr" "$cr")" "1.15" \
  "300 MiB --size 1.4m / split -b 1441792" "$(ratio "$ct" "$gt")" "1.30" \
  "hashing: split with list / split --checksum none" "$(ratio "$cs" "$cn")" "1.05" \
  "split with a SHA-256 list / split --checksum none" "$(ratio "$(median cli_split_sha.txt)" "$cn")" "1.15" \
  "verify --data / xxh128sum -c" "$(ratio "$(median cli_verify.txt)" "$(median xxh_check.txt)")" "0.5"
if ((cold)); then
  printf '  %-52s %5s  (target %s)\n' \
    "split / split, caches dropped" \
    "$(ratio "$(median cli_split_cold.txt)" "$(median gnu_split_cold.txt)")" "-" \
    "checked restore / cat, caches dropped" \
    "$(ratio "$(median cli_restore_cold.txt)" "$(median gnu_cat_cold.txt)")" "-"
fi
echo "every round, seconds:"
for f in cli_split cli_split_none gnu_split win_split cli_restore cli_restore_none gnu_cat win_restore \
  cli_small gnu_small cli_split_sha cli_verify xxh_check cli_split_cold gnu_split_cold cli_restore_cold \
  gnu_cat_cold; do
  [[ -f "$work/$f.txt" ]] || continue
  printf '  %-18s %s\n' "$f" "$(awk '{printf "%s ", $1}' "$work/$f.txt")"
done
echo "longest wait of input at the window during a job: $lag ms (target 50 ms)"
echo "corvelle-cli peak RSS: $rss KiB ($(awk -v k="$rss" 'BEGIN {printf "%.1f", k/1024}') MiB; target 8 MiB)"

if [[ ${COW:-1} != 0 ]]; then
  echo
  echo "on filesystems that share extents (bench/cow.sh):"
  ROUNDS=${COW_ROUNDS:-5} BENCH_DIR="$work-cow" bench/cow.sh
fi

if [[ ${SCALING:-1} != 0 ]]; then
  echo
  echo "growth with size (bench/large.sh, 1 GiB against 4 GiB):"
  rm -rf "$work"
  LARGE_GIB=4 ROUNDS=${LARGE_ROUNDS:-3} bench/large.sh
fi

if [[ ${STREAM:-1} != 0 ]]; then
  echo
  echo "a split from a pipe (bench/stream.sh):"
  rm -rf "$work"
  ROUNDS=${STREAM_ROUNDS:-5} BENCH_DIR="$work-stream" bench/stream.sh
fi

if [[ ${RECOVERY:-1} != 0 ]]; then
  echo
  echo "recovery volumes (bench/recovery.sh):"
  rm -rf "$work"
  ROUNDS=${RECOVERY_ROUNDS:-11} bench/recovery.sh
fi
