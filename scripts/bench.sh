#!/usr/bin/env bash
# Runs the benchmarks of the bench build (make bench): "parse" through the
# addon from Node.js, then every stage benchmark binary, then belvik against
# the I/O floor on synthetic monorepos. Arguments go to
# bench/parse.js; BENCH_ARGS goes to the stage benchmarks (for example
# BENCH_ARGS=--benchmark_filter=Lex).
set -euo pipefail
cd "$(dirname "$0")/.."
ZELK_ADDON="$PWD/build-bench/libzelk.node" node bench/parse.js "$@"
shopt -s nullglob
for b in build-bench/bench/*_bench; do
  echo "== ${b##*/}"
  # shellcheck disable=SC2086
  "$b" ${BENCH_ARGS:-}
done
echo "== belvik"
node bench/belvik/bench.js build-bench/belvik
