#!/bin/sh
# The README's recipe for many machines, run with this machine as the only
# host (--sshlogin : runs the jobs here, without ssh): GNU Parallel hands
# batches of a file list to quorvin-cli scan and gathers the JSON lines, which
# must be those of one scan over the same files. Exits with 77 (skipped)
# where GNU Parallel is missing.
#   parallel-scan.sh QUORVIN_CLI TEST_DATA_FOLDER
set -eu
cli=$1
data=$2
if ! command -v parallel >/dev/null 2>&1; then
  echo "GNU Parallel is not installed: skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

find "$data/check" "$data/compressed" "$data/colour.jpg" -type f | sort >"$work/files"
parallel --will-cite --sshlogin : --jobs 2 -N 4 "$cli" scan -j 1 :::: "$work/files" \
  >"$work/parallel.jsonl" 2>"$work/parallel.err"
"$cli" scan --sorted --files-from "$work/files" >"$work/one.jsonl" 2>/dev/null

files=$(wc -l <"$work/files")
records=$(wc -l <"$work/parallel.jsonl")
if [ "$records" -ne "$files" ]; then
  echo "FAILED: $records records for $files files" >&2
  cat "$work/parallel.err" >&2
  exit 1
fi
sort "$work/parallel.jsonl" >"$work/a"
sort "$work/one.jsonl" >"$work/b"
if ! cmp -s "$work/a" "$work/b"; then
  echo "FAILED: the records of GNU Parallel differ from those of one scan" >&2
  diff "$work/a" "$work/b" | head -n 20 >&2
  exit 1
fi
echo "$records records through GNU Parallel, the same as one scan's"
