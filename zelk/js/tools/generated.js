'use strict';
// What the generators share: run as a script, a generator writes its file,
// or with --check exits non-zero while the committed file is stale.
const fs = require('node:fs');
const path = require('node:path');

function writeOrCheck(outPath, text, argv = process.argv) {
  const name = path.relative(path.join(__dirname, '..', '..', '..'), outPath);
  if (!argv.includes('--check')) {
    fs.writeFileSync(outPath, text);
    return;
  }
  const current = fs.existsSync(outPath) ? fs.readFileSync(outPath, 'utf8') : '';
  if (current !== text) {
    console.error(`${name} is stale: run node ${path.relative(process.cwd(), require.main.filename)}`);
    process.exit(1);
  }
}

module.exports = { writeOrCheck };
