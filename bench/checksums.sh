#!/usr/bin/env bash
# The checksum list's cost in a split: corvelle-cli split of one file into
# 100 MiB volumes with --checksum none, xxh128 (the default) and sha256, the
# order rotating from round to round. Prints the median times and the ratios
# to the split without a list (targets, elapsed: xxh128 at most 1.05,
# sha256 at most 1.15),
# for the elapsed time and for the CPU time (user + system). The sums are
# taken on other threads while the volumes are written (SHA-256 from the
# cached source ahead of the copy, checked by an XXH3 read-back), so the CPU
# time grows by their work while the elapsed time should not.
#
#   bench/checksums.sh      ROUNDS=5, SIZE=1073741824 by default; BENCH_DIR picks the work directory
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

rounds=${ROUNDS:-5}
size=${SIZE:-1073741824}
blocks=12800  # 100 MiB in blocks of 8192 bytes

source bench/common.sh
build_release
cli="$here/build/release/bin/corvelle-cli"

work=${BENCH_DIR:-$here/build/bench-checksums}
rm -rf "$work"
mkdir -p "$work/out"
trap '[[ -n ${KEEP:-} ]] || rm -rf "$work"' EXIT
source="$work/source.bin"
echo "making a file of $size bytes in $work ..."
head -c "$size" /dev/urandom >"$source"
sync

split_with() {
  local kind=$1
  rm -f "$work"/out/*
  sync
  # Elapsed, then the CPU time (user, system).
  timed "%U %S" "$kind.txt" "$cli" split "$source" "$work/out/" \
    --size custom --blocks "$blocks" --mode overwrite --checksum "$kind"
  if [[ $kind == sha256 && ! -e "$work/checked" ]]; then
    (cd "$work/out" && sha256sum --status -c source.sha256) || { echo "the list does not check" >&2; exit 1; }
    touch "$work/checked"
  fi
}

kinds=(none xxh128 sha256)
for ((round = 1; round <= rounds; ++round)); do
  echo "round $round of $rounds"
  for ((i = 0; i < ${#kinds[@]}; ++i)); do
    split_with "${kinds[(i + round) % ${#kinds[@]}]}"
  done
done

# median FILE FIELD: FIELD 1 is the elapsed time, 2 the CPU time.
median() {
  awk -v f="$2" '{print (f == 1) ? $1 : $2 + $3}' "$work/$1.txt" | sort -n |
    awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a/b}'; }
echo
echo "median of $rounds rounds, seconds (elapsed, CPU):"
for kind in none xxh128 sha256; do
  printf '  %-28s %6s %6s\n' "split --checksum $kind" "$(median $kind 1)" "$(median $kind 2)"
done
echo "ratios to the split without a list (elapsed, CPU):"
for kind in xxh128 sha256; do
  echo "  $kind: $(ratio "$(median $kind 1)" "$(median none 1)") $(ratio "$(median $kind 2)" "$(median none 2)")"
done
echo "(targets: xxh128 at most 1.05, sha256 at most 1.15)"
