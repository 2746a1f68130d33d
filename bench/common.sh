# Sourced by the bench scripts: the release build they time and
# the helpers they time with. Each script sets `work` before it measures.

# Builds the programs as they ship.
build_release() {
  cmake --preset release >/dev/null
  cmake --build --preset release >/dev/null
}

# timed FORMAT FILE COMMAND...: runs the command under /usr/bin/time and
# appends "seconds fields" to $work/FILE, the fields as /usr/bin/time's
# FORMAT gives them. The seconds are taken to the millisecond around it
# (time's own %e has steps of 10 ms, 3 % of a job of a third of a second).
timed() {
  local format=$1 out=$2
  shift 2
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f "$format" -o "$work/time.txt" "$@" >/dev/null
  end=$(date +%s%N)
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f", (b - a) / 1e9}') $(cat "$work/time.txt")" \
    >>"$work/$out"
}

# Runs a command, appends "seconds peak-KiB" to $work/$1.
measure() { timed "%M" "$@"; }

# The median of the first column of $work/$1.
median() { awk '{print $1}' "$work/$1" | sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a/b}'; }

# work_dir NAME: sets `work` to an empty directory (BENCH_DIR, else
# build/NAME) that is removed when the script exits.
work_dir() {
  work=${BENCH_DIR:-$here/build/$1}
  rm -rf "$work"
  mkdir -p "$work"
  trap 'rm -rf "$work"' EXIT
}

# random_gib FILE: a GiB of random bytes, written out before anything is timed.
random_gib() {
  echo "making a 1 GiB file in $work ..."
  head -c 1073741824 /dev/urandom >"$1"
  sync
}

# fresh DIR...: empty directories, their old contents' write-back done.
fresh() { rm -rf "$@"; mkdir -p "$@"; sync; }
