#!/usr/bin/env bash
# Splits and restores on filesystems whose copies share extents: a loop-mounted
# XFS image (mkfs.xfs -m reflink=1) and a btrfs image, 1 GiB into 100 MiB
# volumes, against GNU split and cat on the same filesystem, several rounds,
# the order alternating. Needs root (loop devices, drop_caches); prints one
# line and exits 0 otherwise. bench/run.sh runs it.
#
#   corvelle-cli split (xxh128 list), source in the cache   against split -b 104857600 (target 0.5)
#   corvelle-cli restore checking the list, caches dropped   against xxh128sum -c of split's pieces
#                                                            followed by cat of them (target 1.0);
#                                                            and xxh128sum -c alone, cold, for the
#                                                            part of either that is reading
#   corvelle-cli restore of a set without a list             against cat (target 3)
#   the space each job takes (df before and after, after a sync): a split takes its records and
#   its list, a restore nothing, where GNU split and cat take the whole file
#   a 4 GiB checked restore on XFS with 1 GiB free: completes without a question
#
#   bench/cow.sh     ROUNDS=5 by default; BENCH_DIR picks where the images go (6 GiB sparse
#                    each); BIG=0 leaves out the 4 GiB restore; COLD=3 cold-cache triples a
#                    round (a cold read moves more than anything else here: each triple is
#                    timed back to back, its order turning, and the ratio is also given as
#                    the median of the triples' own ratios)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

if ((EUID != 0)); then
  echo "copy-on-write filesystems: skipped (needs root for loop devices and drop_caches)"
  exit 0
fi
for tool in mkfs.xfs mkfs.btrfs xxh128sum; do
  command -v "$tool" >/dev/null || { echo "copy-on-write filesystems: skipped (no $tool)"; exit 0; }
done

rounds=${ROUNDS:-5}
volume=104857600
gib=1073741824
source bench/common.sh
build_release
cli="$here/build/release/bin/corvelle-cli"

base=${BENCH_DIR:-$here/build/bench-cow}
mounts=()
cleanup() {
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
  rm -rf "$base"
}
trap cleanup EXIT
rm -rf "$base"
mkdir -p "$base"
head -c "$gib" /dev/urandom >"$base/random.bin"

drop() { sync; echo 3 >/proc/sys/vm/drop_caches; }
# KiB in use on the filesystem holding $1, once written out.
used() { sync -f "$1"; df -k --output=used "$1" | tail -1; }

# mount_image NAME TYPE BYTES: a sparse image formatted and loop-mounted at $base/NAME.
mount_image() {
  local name=$1 type=$2 bytes=$3
  truncate -s "$bytes" "$base/$name.img"
  if [[ $type == xfs ]]; then mkfs.xfs -q -f -m reflink=1 "$base/$name.img"; else mkfs.btrfs -q -f "$base/$name.img" >/dev/null; fi
  mkdir -p "$base/$name"
  mount -o loop "$base/$name.img" "$base/$name"
  mounts+=("$base/$name")
}

# measure_space FILE DIR COMMAND...: times the command and appends the KiB it took to FILE.space.
measure_space() {
  local out=$1 dir=$2
  shift 2
  local before
  before=$(used "$dir")
  measure "$out" "$@"
  echo $(($(used "$dir") - before)) >>"$work/${out%.txt}.space"
}

run_fs() {
  local type=$1
  mount_image "$type" "$type" $((6 * gib))
  work="$base/$type"
  mkdir -p "$work"/cli "$work"/none "$work"/gnu "$work"/restored
  cp "$base/random.bin" "$work/source.bin"
  # The sets each restore reads, and the list of GNU split's pieces.
  "$cli" split "$work/source.bin" "$work/none/" --size 100M --mode overwrite --checksum none -q
  split -b "$volume" "$work/source.bin" "$work/gnu/part."
  (cd "$work/gnu" && xxh128sum part.* >"$work/pieces.xxh128")
  sync

  cli_split() {
    rm -rf "$work"/cli; mkdir -p "$work"/cli; cat "$work/source.bin" >/dev/null; sync
    measure_space cli_split.txt "$work" "$cli" split "$work/source.bin" "$work/cli/" --size 100M --mode overwrite
  }
  gnu_split() {
    rm -rf "$work"/gnu2; mkdir -p "$work"/gnu2; cat "$work/source.bin" >/dev/null; sync
    measure_space gnu_split.txt "$work" split -b "$volume" "$work/source.bin" "$work/gnu2/part."
  }
  cli_restore_cold() {
    rm -rf "$work"/restored; mkdir -p "$work"/restored; drop
    measure_space cli_restore_cold.txt "$work" "$cli" restore "$work/cli/source_#1.vol" "$work/restored" --mode overwrite
  }
  check_cat_cold() {
    rm -rf "$work"/restored; mkdir -p "$work"/restored; drop
    measure_space check_cat_cold.txt "$work" sh -c 'cd "$1" && xxh128sum --quiet -c "$2" && cat part.* >"$3"' \
      sh "$work/gnu" "$work/pieces.xxh128" "$work/restored/cat.bin"
  }
  xxh_cold() {
    drop
    measure xxh_cold.txt sh -c 'cd "$1" && xxh128sum --quiet -c "$2"' sh "$work/gnu" "$work/pieces.xxh128"
  }
  # One cold triple, its order turning with $1; each time is also kept by triple.
  cold_triple() {
    local order=("cli_restore_cold" "check_cat_cold" "xxh_cold") i
    for ((i = 0; i < 3; ++i)); do "${order[(i + $1) % 3]}"; done
    paste -d' ' <(tail -1 "$work/cli_restore_cold.txt" | cut -d' ' -f1) \
      <(tail -1 "$work/check_cat_cold.txt" | cut -d' ' -f1) >>"$work/cold_pairs.txt"
  }
  cli_restore_none() {
    rm -rf "$work"/restored; mkdir -p "$work"/restored; sync
    measure_space cli_restore_none.txt "$work" "$cli" restore "$work/none/source_#1.vol" "$work/restored" --mode overwrite
  }
  gnu_cat() {
    rm -rf "$work"/restored; mkdir -p "$work"/restored; sync
    measure_space gnu_cat.txt "$work" sh -c 'cat "$1"part.* >"$2"' sh "$work/gnu/" "$work/restored/cat.bin"
  }
  local triple=0
  for ((round = 0; round <= rounds; ++round)); do
    if ((round == 1)); then rm -f "$work"/*.txt "$work"/*.space; fi
    if ((round % 2)); then
      cli_split; gnu_split
      if ((round == 1)); then
        cli_restore_cold
        cmp "$work/source.bin" "$work/restored/source.bin" || { echo "restored file differs" >&2; exit 1; }
        rm -f "$work/cli_restore_cold.txt" "$work/cli_restore_cold.space"
      fi
      cli_restore_none; gnu_cat
    else
      gnu_split; cli_split; gnu_cat; cli_restore_none
    fi
    for ((k = 0; k < ${COLD:-3}; ++k)); do cold_triple $((triple++)); done
  done
  local cs gs cr kc cn gc
  cs=$(median cli_split.txt); gs=$(median gnu_split.txt); cr=$(median cli_restore_cold.txt)
  kc=$(median check_cat_cold.txt); cn=$(median cli_restore_none.txt); gc=$(median gnu_cat.txt)
  space() { sort -n "$work/$1.space" | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
  echo
  echo "$type, median of $rounds rounds: seconds, and KiB the job took on the filesystem"
  printf '  %-52s %7s %9s\n' \
    "corvelle-cli split (xxh128 list)" "$cs" "$(space cli_split)" \
    "split -b 104857600" "$gs" "$(space gnu_split)" \
    "corvelle-cli restore checking the list, cold cache" "$cr" "$(space cli_restore_cold)" \
    "xxh128sum -c of split's pieces, then cat, cold" "$kc" "$(space check_cat_cold)" \
    "corvelle-cli restore of a set without a list" "$cn" "$(space cli_restore_none)" \
    "cat of split's pieces" "$gc" "$(space gnu_cat)"
  printf '  %-52s %7s\n' "xxh128sum -c of split's pieces alone, cold" "$(median xxh_cold.txt)"
  local paired
  paired=$(awk '{print $1 / $2}' "$work/cold_pairs.txt" | sort -n |
    awk '{v[NR]=$1} END {printf "%.2f", (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}')
  echo "ratios:"
  printf '  %-52s %5s  (target %s)\n' \
    "split with its list / split" "$(ratio "$cs" "$gs")" "0.5" \
    "checked restore, cold / xxh128sum -c + cat, cold" "$(ratio "$cr" "$kc")" "1.0" \
    "  the same, median of $(wc -l <"$work/cold_pairs.txt") back-to-back pairs" "$paired" "1.0" \
    "restore, no list / cat" "$(ratio "$cn" "$gc")" "3"
  echo "every round, seconds:"
  for f in cli_split gnu_split cli_restore_cold check_cat_cold xxh_cold cli_restore_none gnu_cat; do
    printf '  %-18s %s\n' "$f" "$(awk '{printf "%s ", $1}' "$work/$f.txt")"
  done
  umount "$base/$type"
  rm -f "$base/$type.img"
}

run_fs xfs
run_fs btrfs

if [[ ${BIG:-1} != 0 ]]; then
  # 4 GiB restored beside its volumes with 1 GiB free: the data are shared,
  # so the room it lacks for a copy is not needed.
  mount_image big xfs $((5 * gib + gib / 2))
  work="$base/big"
  mkdir -p "$work"/vols "$work"/restored
  for _ in 1 2 3 4; do cat "$base/random.bin"; done >"$work/source.bin"
  "$cli" split "$work/source.bin" "$work/vols/" --size 100M --mode overwrite -q
  rm -f "$work/source.bin"
  sync -f "$work"
  free=$(df -B1 --output=avail "$work" | tail -1)
  fallocate -l $((free - gib)) "$work/filler"
  sync -f "$work"
  echo
  echo "4 GiB checked restore on XFS with $(( $(df -B1 --output=avail "$work" | tail -1) >> 20 )) MiB free:"
  if "$cli" restore "$work/vols/source_#1.vol" "$work/restored" --mode overwrite </dev/null; then
    echo "  completed without a question"
  else
    echo "  FAILED (exit $?)"
  fi
  umount "$base/big"
fi
