# Sourced by bench/run.sh and bench/large.sh: the release build they time and
# the helpers they time with. Each script sets `work` before it measures.

# Builds the programs as they ship.
build_release() {
  cmake --preset release >/dev/null
  cmake --build --preset release >/dev/null
}

# Runs a command under /usr/bin/time, appends "seconds peak-KiB" to $work/$1.
# The seconds are taken to the millisecond around it (time's own %e has
# steps of 10 ms, 3 % of a job of a third of a second).
measure() {
  local out=$1
  shift
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/time.txt" "$@" >/dev/null
  end=$(date +%s%N)
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f", (b - a) / 1e9}') $(cat "$work/time.txt")" \
    >>"$work/$out"
}

# The median of the first column of $work/$1.
median() { awk '{print $1}' "$work/$1" | sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a/b}'; }
