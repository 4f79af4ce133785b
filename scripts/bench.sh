#!/usr/bin/env bash
# Runs every benchmark binary of the bench build (make bench builds it).
# Extra arguments go to each binary, e.g. --benchmark_filter=Lex.
set -euo pipefail
cd "$(dirname "$0")/.."
shopt -s nullglob
binaries=(build-bench/bench/*_bench)
if [ ${#binaries[@]} -eq 0 ]; then
  echo "bench: no benchmark binaries in build-bench/bench (run make bench)" >&2
  exit 1
fi
for b in "${binaries[@]}"; do
  echo "== ${b##*/}"
  "$b" "$@"
done
