#!/usr/bin/env bash
# Shows both programs at work on examples/.
set -uo pipefail
cd "$(dirname "$0")/.."

bold() { printf '\n\033[1m== %s\033[0m\n' "$*"; }

bold "libzelk: loading build/libzelk.node into Node.js"
node -e '
const zelk = require("./build/libzelk.node");
const fns = Object.keys(zelk);
console.log("exports:", fns.length ? fns.join(", ") : "(none yet)");
'

bold "libzelk: parse(), analyze() and printTree() on examples/hello.js and examples/shapes.ts"
node zelk/js/demo.js examples/hello.js examples/shapes.ts

bold "belvik: linting examples/monorepo"
build/belvik examples/monorepo
echo "(exit status $?)"

bold "belvik: the same, ignoring two rules and the react dependency"
build/belvik -r unsync-similar-dependencies -r root-package-dependencies -i react examples/monorepo | tail -n 3
echo "(exit status ${PIPESTATUS[0]})"
