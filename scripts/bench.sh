#!/usr/bin/env bash
# Runs the benchmarks against the addon of the bench build (make bench).
set -euo pipefail
cd "$(dirname "$0")/.."
ZELK_ADDON="$PWD/build-bench/libzelk.node" node bench/parse.js "$@"
