#!/bin/sh
# Times quorvin-cli scan over 10,000 small generated movies with one worker
# and with two, and measures the peak memory of a scan with two workers over
# a folder that holds one movie of 500 MB. Needs a build in build/ (or the
# program as $QUORVIN_CLI), python3 and GNU time.
#   bench/scan-bench.sh [COUNT] [MB]
set -eu
cd "$(dirname "$0")/.."
cli=${QUORVIN_CLI:-build/cli/quorvin-cli}
count=${1:-10000}
megabytes=${2:-500}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 bench/make-scan-movies.py small "$work/small" "$count"
"$cli" scan -j 1 "$work/small" >/dev/null  # warm the page cache

# The best of five runs each, alternating, since the machine is shared; the
# processor time beside it shows what running in parallel costs in work.
for round in 1 2 3 4 5; do
  for workers in 1 2; do
    /usr/bin/time -f "%e %U %S" -o "$work/run" "$cli" scan -j "$workers" "$work/small" >/dev/null
    cat "$work/run" >>"$work/times-$workers"
  done
done
best() {
  sort -n "$1" | head -n 1
}
awk -v n="$count" -v one="$(best "$work/times-1")" -v two="$(best "$work/times-2")" 'BEGIN {
  split(one, a, " "); split(two, b, " ")
  printf "scan of %d movies: 1 worker %.0f movies/s, 2 workers %.0f movies/s, ratio %.2f (goal: at least 1.6 on 2 cores)\n",
    n, n / a[1], n / b[1], a[1] / b[1]
  printf "processor time in those runs: 1 worker %.2f s, 2 workers %.2f s\n", a[2] + a[3], b[2] + b[3] }'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

mkdir "$work/large"
python3 bench/make-scan-movies.py large "$work/large/movie.swf" "$megabytes"
/usr/bin/time -v "$cli" scan -j 2 "$work/large" 2>"$work/time" >/dev/null
peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")
echo "scan -j 2 of a folder with one movie of $megabytes MB" \
  "($(du -m "$work/large/movie.swf" | cut -f1) MB compressed): peak $((peak / 1024)) MB"
