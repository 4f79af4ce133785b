#!/usr/bin/env bash
# Runs each fuzz target built in build-fuzz for FUZZ_SECONDS (default 60),
# one after the other, on a corpus seeded from examples/ and node_modules;
# then, through the release addon in build/, the tree mutation test and the
# printer's judgement by generated programs, each from a random seed for as
# long (ZELK_GEN_SEED chooses the generator's). Inputs that fail are kept in
# build-fuzz/artifacts, generated ones are printed with their seeds; the exit
# status is non-zero when anything failed.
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

# The mutation property of "printTree" and "analyzeTree" at random seeds,
# through the release addon. Each fault's seed is in mutation.log; a crash
# leaves the seed it ran in mutation.seed.
echo "fuzz: tree mutations for ${seconds}s"
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
cmake --build build -j "${JOBS:-2}" --target libzelk >/dev/null || exit 1
if ! ZELK_ADDON="$PWD/build/libzelk.node" ZELK_MUTATION_SECONDS="$seconds" ZELK_MUTATION_STATE="$out/mutation.seed" \
    ZELK_MUTATION_LOG="$out/mutation.log" node zelk/js/test/tree_mutation.test.js >"$out/mutation.out" 2>&1; then
  if [ -f "$out/mutation.seed" ]; then
    echo "fuzz: tree mutations crashed; replay: ZELK_MUTATION_SEED=$(cat "$out/mutation.seed") node zelk/js/test/tree_mutation.test.js"
  else
    echo "fuzz: tree mutations found $(wc -l <"$out/mutation.log") faults; each seed is in $out/mutation.log, replayed with"
    echo "  ZELK_MUTATION_SEED=<seed> node zelk/js/test/tree_mutation.test.js"
  fi
  head -n 20 "$out/mutation.log" 2>/dev/null
  grep -v '^#' "$out/mutation.out" | sed -n '/faults in/,$p' | head -n 120
  status=1
fi

gen_seed=${ZELK_GEN_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
echo "fuzz: generated programs for ${seconds}s from seed $gen_seed"
if ! ZELK_ADDON="$PWD/build/libzelk.node" ZELK_GEN_SECONDS="$seconds" ZELK_GEN_SEED="$gen_seed" \
    node zelk/js/test/print_generated.test.js >"$out/generated.log" 2>&1; then
  echo "fuzz: generated programs found faults; see $out/generated.log (each names the seed that replays it)"
  grep -A3 '; seed [0-9]*: ' "$out/generated.log" | head -n 60
  status=1
fi
exit $status
