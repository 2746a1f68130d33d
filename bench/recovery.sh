#!/usr/bin/env bash
# Recovery volumes against the split without them and against par2, side by
# side in one run, the order alternating from round to round:
#
#   1 GiB into 100 MiB volumes (--size custom --blocks 12800):
#     corvelle-cli split --recovery 2       against the same split without   (target 1.5)
#     corvelle-cli split --recovery 2       against par2 create -r20 over the
#                                           ten volumes of that split       (target 0.1)
#     corvelle-cli repair of one lost volume against a restore of the set   (target 1.0)
#   peak RSS of each corvelle-cli run (target 64 MiB)
#
#   bench/recovery.sh    ROUNDS=5 by default (par2 takes PAR2_ROUNDS=3 of them);
#                        BENCH_DIR picks the work directory
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

rounds=${ROUNDS:-5}
par2_rounds=${PAR2_ROUNDS:-3}
blocks=12800

source bench/common.sh
build_release
cli="$here/build/release/bin/corvelle-cli"

work_dir bench-recovery
random_gib "$work/source.bin"

plain() {
  fresh "$work"/plain
  measure plain.txt "$cli" split "$work/source.bin" "$work/plain/" --size custom --blocks "$blocks" \
    --mode overwrite
}
recovery() {
  fresh "$work"/rec
  measure recovery.txt "$cli" split "$work/source.bin" "$work/rec/" --size custom --blocks "$blocks" \
    --mode overwrite --recovery 2
}
par2() {
  rm -f "$work"/plain/*.par2
  sync
  measure par2.txt sh -c 'cd "$1" && par2 create -q -q -r20 source.par2 source_#*.vol' sh "$work/plain"
  rm -f "$work"/plain/*.par2
}
restore() {
  fresh "$work"/restored
  measure restore.txt "$cli" restore "$work/rec/source_#1.vol" "$work/restored" --mode overwrite
}
repair() {
  rm -f "$work/rec/source_#4.vol"
  sync
  measure repair.txt "$cli" repair "$work/rec/source_#4.vol"
}

for ((round = 0; round <= rounds; ++round)); do
  if ((round == 1)); then rm -f "$work"/*.txt; fi  # the warm-up round is not counted
  echo "round $round of $rounds$( ((round)) || echo ' (warm-up)')"
  if ((round % 2)); then
    plain; recovery
    ((round > par2_rounds)) || par2
    restore; repair
  else
    recovery; plain
    restore; repair
    ((round == 0 || round > par2_rounds)) || par2
  fi
  if ((round == 1)); then
    cmp "$work/source.bin" "$work/restored/source.bin" || { echo "restored file differs" >&2; exit 1; }
    (cd "$work/rec" && xxh128sum --quiet -c source.xxh128) || { echo "repaired set differs" >&2; exit 1; }
  fi
done

p=$(median plain.txt); r=$(median recovery.txt); q=$(median par2.txt)
s=$(median restore.txt); f=$(median repair.txt)
rss=$(cat "$work"/plain.txt "$work"/recovery.txt "$work"/restore.txt "$work"/repair.txt |
  awk '$2>m {m=$2} END {print m}')
echo
echo "median of $rounds rounds (par2: $(wc -l <"$work/par2.txt")), seconds:"
printf '  %-52s %7s\n' \
  "corvelle-cli split" "$p" \
  "corvelle-cli split --recovery 2" "$r" \
  "par2 create -r20 over the ten volumes" "$q" \
  "corvelle-cli restore of the set with recovery volumes" "$s" \
  "corvelle-cli repair of one lost volume" "$f"
echo "ratios:"
printf '  %-52s %5s  (target %s)\n' \
  "split --recovery 2 / split" "$(ratio "$r" "$p")" "1.5" \
  "split --recovery 2 / par2 create -r20" "$(ratio "$r" "$q")" "0.1" \
  "repair of one volume / restore" "$(ratio "$f" "$s")" "1.0"
echo "every round, seconds:"
for f in plain recovery par2 restore repair; do
  printf '  %-10s %s\n' "$f" "$(awk '{printf "%s ", $1}' "$work/$f.txt")"
done
for f in plain recovery restore repair; do
  printf '  peak RSS %-9s %s MiB\n' "$f" "$(awk '$2>m {m=$2} END {printf "%.1f", m/1024}' "$work/$f.txt")"
done
echo "corvelle-cli peak RSS: $(awk -v k="$rss" 'BEGIN {printf "%.1f", k/1024}') MiB (target 64 MiB)"
