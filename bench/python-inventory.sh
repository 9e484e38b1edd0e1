#!/bin/sh
# Times the Python module's inventory of COUNT small generated movies on one
# core (the archive job's lines made serially, in one process) against
# quorvin-cli pictures -j 1 over the same folder, as whole runs, after
# checking that both write the same lines; and the cost of one quorvin.open
# of a small movie. Beside them: quorvin-cli scan -j 1 and the module
# drawing every picture through pixels(), by one thread and by two threads
# of one process, which the module allows by letting go of Python's lock
# while it decodes. Needs a
# build in build/ (or the program as $QUORVIN_CLI and the module on
# $PYTHONPATH) and GNU time. With a FOLDER, COUNT copies of the movies in it
# (real ones, say) are timed instead of generated movies.
#   bench/python-inventory.sh [COUNT [FOLDER]]
set -eu
cd "$(dirname "$0")/.."
cli=${QUORVIN_CLI:-build/cli/quorvin-cli}
export PYTHONPATH=${PYTHONPATH:-$PWD/build/python}
python=/usr/bin/python3
count=${1:-3000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ $# -ge 2 ]; then
  mkdir "$work/small"
  set -- "$2"/*.swf
  copied=0
  while [ "$copied" -lt "$count" ]; do
    for movie in "$@"; do
      [ "$copied" -lt "$count" ] || break
      cp "$movie" "$work/small/$copied-$(basename "$movie")"
      copied=$((copied + 1))
    done
  done
else
  $python bench/make-scan-movies.py small "$work/small" "$count"
fi
cat >"$work/draw.py" <<'PY'
import sys
from concurrent.futures import ThreadPoolExecutor
import quorvin
from quorvin import archive

def draw(path):
    movie = quorvin.open(path)
    for picture in movie.pictures:
        if picture.problem is None:
            picture.pixels()

threads = int(sys.argv[1])
paths = archive.movie_paths(sys.argv[2:])
if threads == 1:
    for path in paths:
        draw(path)
else:
    with ThreadPoolExecutor(threads) as pool:
        list(pool.map(draw, paths, chunksize=32))
PY
cat >"$work/records.py" <<'PY'
import sys
from quorvin import archive
out = sys.stdout
for path in archive.movie_paths(sys.argv[1:]):
    for line in archive.batch_lines([path]):
        out.write(line + "\n")
PY
# Warms the page cache, and checks that the module writes what pictures does.
"$cli" pictures -j 1 "$work/small" | sort >"$work/by-cli"
$python "$work/records.py" "$work/small" | sort >"$work/by-module"
cmp -s "$work/by-cli" "$work/by-module" || { echo "the module's lines differ from quorvin-cli pictures'" >&2; exit 1; }

# The best of five runs each, taking turns, since the machine is shared.
for round in 1 2 3 4 5; do
  /usr/bin/time -f "%e %U %S" -o "$work/run" "$cli" pictures -j 1 "$work/small" >/dev/null
  cat "$work/run" >>"$work/times-pictures"
  /usr/bin/time -f "%e %U %S" -o "$work/run" $python "$work/records.py" "$work/small" >/dev/null
  cat "$work/run" >>"$work/times-records"
  /usr/bin/time -f "%e %U %S" -o "$work/run" "$cli" scan -j 1 "$work/small" >/dev/null
  cat "$work/run" >>"$work/times-scan"
  /usr/bin/time -f "%e %U %S" -o "$work/run" $python "$work/draw.py" 1 "$work/small"
  cat "$work/run" >>"$work/times-draw"
  /usr/bin/time -f "%e %U %S" -o "$work/run" $python "$work/draw.py" 2 "$work/small"
  cat "$work/run" >>"$work/times-draw2"
done
# The run of least wall time, as "wall cpu".
best() {
  sort -n "$1" | head -n 1 | awk '{ print $1, $2 + $3 }'
}
awk -v n="$count" -v scan="$(best "$work/times-scan")" -v draw="$(best "$work/times-draw")" \
    -v draw2="$(best "$work/times-draw2")" -v records="$(best "$work/times-records")" \
    -v pictures="$(best "$work/times-pictures")" 'BEGIN {
  split(scan, s, " "); split(draw, d, " "); split(draw2, d2, " "); split(records, r, " ")
  split(pictures, p, " ")
  printf "%d movies, whole runs on one core (wall s / processor s):\n", n
  printf "  quorvin-cli pictures -j 1:       %.2f / %.2f\n", p[1], p[2]
  printf "  module, archive lines serially:  %.2f / %.2f  ratio to pictures %.2f / %.2f (goal at most 1.3)\n",
    r[1], r[2], r[1] / p[1], r[2] / p[2]
  printf "  quorvin-cli scan -j 1:           %.2f / %.2f\n", s[1], s[2]
  printf "  module, every picture drawn:     %.2f / %.2f  ratio to scan %.2f / %.2f\n",
    d[1], d[2], d[1] / s[1], d[2] / s[2]
  printf "  module, drawn by 2 threads:      %.2f / %.2f  %.2f times as fast as 1 thread\n",
    d2[1], d2[2], d[1] / d2[1] }'

movie=$(find "$work/small" -name '*.swf' | sort | head -n 1)
$python -c "
import sys, timeit, quorvin
calls = 5000
seconds = min(timeit.repeat(lambda: quorvin.open(sys.argv[1]), number=calls, repeat=5))
print(f'quorvin.open of a movie of {sys.argv[2]} bytes: {seconds / calls * 1e6:.1f} microseconds a call')
" "$movie" "$(stat -c %s "$movie")"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
