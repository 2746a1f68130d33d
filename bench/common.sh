# Sourced by bench/run.sh and bench/large.sh: the release build they time and
# the helpers they time with. Each script sets `work` before it measures.

# Builds the programs as they ship.
build_release() {
  cmake --preset release >/dev/null
  cmake --build --preset release >/dev/null
}

# Runs a command under /usr/bin/time, appends "seconds peak-KiB" to $work/$1.
measure() {
  local out=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null
  cat "$work/time.txt" >>"$work/$out"
}

# The median of the first column of $work/$1.
median() { awk '{print $1}' "$work/$1" | sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a/b}'; }
