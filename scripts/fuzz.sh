#!/usr/bin/env bash
# Runs each fuzz target built in build-fuzz for FUZZ_SECONDS (default 60),
# one after the other, on a corpus seeded from examples/ and node_modules.
# Inputs that fail are kept in build-fuzz/artifacts; the exit status is
# non-zero when any target failed.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
node_modules=${FUZZ_NODE_MODULES:-node_modules}
out=build-fuzz
mkdir -p "$out/artifacts" "$out/corpus/parse" "$out/corpus/lex" "$out/corpus/tree"
node zelk/fuzz/seed_corpus.js . "$node_modules" "$out/seeds" || exit 1

status=0
for target in parse lex tree; do
  echo "fuzz: $target for ${seconds}s"
  if ! "$out/zelk_${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$out/artifacts/$target-" \
      "$out/corpus/$target" "$out/seeds/$target" >"$out/$target.log" 2>&1; then
    echo "fuzz: $target failed; see $out/$target.log and $out/artifacts/"
    tail -n 40 "$out/$target.log"
    status=1
  fi
done
exit $status
