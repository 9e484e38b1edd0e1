#!/bin/sh
# Peak memory (GNU time's maximum resident set size) of the three runs whose
# memory follows what a movie inflates to rather than its file: info of a
# 1 MB CWS movie that inflates to 1 GiB, check of a 261 KB movie holding a
# 16384 x 16384 picture, and scan -j 2 over four copies of it; each without
# a limit (the defaults) and with --max-memory. Needs a build in build/ (or
# the program as $QUORVIN_CLI), python3 and GNU time.
#   bench/memory-limit.sh [SIZE]      (SIZE for --max-memory, 512M by default)
set -eu
cd "$(dirname "$0")/.."
cli=${QUORVIN_CLI:-build/cli/quorvin-cli}
limit=${1:-512M}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 tests/data/make-limit-movies.py --big "$work"
mkdir "$work/four"
for i in 1 2 3 4; do cp "$work/lossless-16384.swf" "$work/four/copy$i.swf"; done

peak() {
  /usr/bin/time -f '%M %x' "$@" 2>&1 >/dev/null | tail -1
}
printf '%-40s %16s %16s\n' run "KiB, no limit" "KiB, $limit"
for run in "info $work/cws-1g.swf" "check $work/lossless-16384.swf" "scan -j 2 $work/four"; do
  # shellcheck disable=SC2086
  free=$(peak "$cli" $run)
  # shellcheck disable=SC2086
  limited=$(peak "$cli" $run --max-memory "$limit")
  printf '%-40s %16s %16s\n' "$(echo "$run" | sed "s|$work/||")" "${free% *}" "${limited% *}"
done
