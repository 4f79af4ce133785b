#!/usr/bin/env node
// Writes a synthetic monorepo for timing belvik: a private root with
// `packages/*` and `apps/*` workspaces and N packages whose manifests carry
// realistic dependency sets (sorted, as real projects keep them), internal
// `workspace:*` references, and a few packages pinned to an older version
// of a shared dependency, so the version rules have something to report.
//
// usage: node generate.js <directory> <package count> [seed]
'use strict';

const fs = require('fs');
const path = require('path');

const [dir, countText, seedText] = process.argv.slice(2);
if (!dir || !countText) {
  console.error('usage: node generate.js <directory> <package count> [seed]');
  process.exit(2);
}
const count = Number(countText);

// Deterministic pseudo-random numbers (mulberry32), so runs are comparable.
let seed = Number(seedText || 1) >>> 0;
function random() {
  seed = (seed + 0x6d2b79f5) >>> 0;
  let t = seed;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const pick = (list) => list[Math.floor(random() * list.length)];

// name -> [current version, older version]
const runtime = {
  react: ['^18.3.1', '^17.0.2'], 'react-dom': ['^18.3.1', '^17.0.2'], lodash: ['^4.17.21', '^4.17.15'],
  axios: ['^1.7.2', '^0.27.2'], zod: ['^3.23.8', '^3.20.0'], express: ['^4.19.2', '^4.17.1'],
  'date-fns': ['^3.6.0', '^2.30.0'], uuid: ['^10.0.0', '^9.0.1'], chalk: ['^5.3.0', '^4.1.2'],
  commander: ['^12.1.0', '^9.5.0'], dotenv: ['^16.4.5', '^16.0.0'], 'node-fetch': ['^3.3.2', '^2.7.0'],
  rxjs: ['^7.8.1', '^6.6.7'], immer: ['^10.1.1', '^9.0.21'], clsx: ['^2.1.1', '^1.2.1'],
  'react-router-dom': ['^6.24.0', '^5.3.4'], 'styled-components': ['^6.1.11', '^5.3.11'],
  '@tanstack/react-query': ['^5.50.1', '^4.36.1'], 'socket.io': ['^4.7.5', '^4.5.0'],
  pino: ['^9.2.0', '^8.0.0'], yaml: ['^2.4.5', '^2.0.0'], semver: ['^7.6.2', '^7.3.0'],
  'fast-glob': ['^3.3.2', '^3.2.0'], ws: ['^8.18.0', '^7.5.9'], sharp: ['^0.33.4', '^0.32.6'],
};
const development = {
  typescript: ['^5.5.3', '^5.0.4'], vitest: ['^2.0.2', '^1.6.0'], eslint: ['^9.6.0', '^8.57.0'],
  prettier: ['^3.3.2', '^2.8.8'], '@types/node': ['^20.14.10', '^18.19.0'], '@types/react': ['^18.3.3', '^17.0.80'],
  tsup: ['^8.1.0', '^7.2.0'], rimraf: ['^5.0.8', '^3.0.2'], 'ts-node': ['^10.9.2', '^10.9.1'],
  '@testing-library/react': ['^16.0.0', '^14.3.1'], jest: ['^29.7.0', '^28.1.3'], vite: ['^5.3.3', '^4.5.3'],
};

function write(file, value) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, JSON.stringify(value, null, 2) + '\n');
}

function sorted(object) {
  return Object.fromEntries(Object.entries(object).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)));
}

fs.rmSync(dir, { recursive: true, force: true });
write(path.join(dir, 'package.json'), {
  name: 'synthetic-monorepo',
  private: true,
  packageManager: 'pnpm@9.5.0',
  workspaces: ['packages/*', 'apps/*'],
  devDependencies: { prettier: development.prettier[0], typescript: development.typescript[0] },
});

const names = [];
for (let i = 0; i < count; i++) {
  const app = i % 10 === 9;
  const name = app ? `app-${i}` : `lib-${i}`;
  const dependencies = {};
  const devDependencies = {};
  // About one package in two hundred lags behind on one dependency.
  const lagging = random() < 0.005;
  for (let k = 3 + Math.floor(random() * 8); k > 0; k--) {
    const dep = pick(Object.keys(runtime));
    dependencies[dep] = runtime[dep][lagging && k === 1 ? 1 : 0];
  }
  for (let k = 2 + Math.floor(random() * 5); k > 0; k--) {
    const dep = pick(Object.keys(development));
    devDependencies[dep] = development[dep][0];
  }
  for (let k = Math.floor(random() * 3); k > 0 && names.length > 0; k--) {
    dependencies[`@synthetic/${pick(names)}`] = 'workspace:*';
  }
  const manifest = {
    name: `@synthetic/${name}`,
    version: '1.0.0',
    private: app || undefined,
    main: 'dist/index.js',
    scripts: { build: 'tsup src/index.ts', test: 'vitest run' },
    dependencies: sorted(dependencies),
    devDependencies: sorted(devDependencies),
  };
  if (dependencies.react) manifest.peerDependencies = { react: '>=17' };
  write(path.join(dir, app ? 'apps' : 'packages', name, 'package.json'), manifest);
  fs.writeFileSync(path.join(dir, app ? 'apps' : 'packages', name, 'README.md'), `# ${name}\n`);
  names.push(name);
}
