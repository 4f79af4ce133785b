'use strict';
// Throughput of "parse" and "printSource" beside the pinned peers, and of
// "analyze" and "parse" with checks beside "parse" and beside oxc-parser with
// its semantic errors, measured as users run them: every tool alone in a
// Node.js 22 process of its own, warmed up, then timed in batches of calls
// whose results are dropped, each batch timed as a whole so that garbage
// collection and page faults count. The rounds are interleaved across tools,
// one batch at a time, so a change in the machine's load falls on all of them
// alike.
//
// Besides the corpus files, the parsers run a workload of many files in a
// row: every .js file of 1 KB to 1 MB in the pinned development dependencies
// that every parser chosen parses clean, as a module where they all can, else
// as a CommonJS script.
//   node bench/parse.js [--rounds N] [--batch-ms N] [--tools a,b,...]
//                       [--no-workload] [--no-memory] [--verbose] [more files...]
// Prints MB/s per file (median of the rounds), each peer's ratio to ours, the
// cost of "analyze" and of the checks relative to "parse" and to oxc-parser's
// semantic errors, and the peak resident memory of each tool on each file in
// a fresh process.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { fork, execFileSync } = require('node:child_process');
const { tools, ours, node22, parseWord } = require('./tools.js');
const { modules, benchmarkFiles, workloadCandidates } = require('../zelk/js/test/corpus.js');

const root = path.join(__dirname, '..');
const addonPath = process.env.ZELK_ADDON || path.join(root, 'build', 'libzelk.node');

// [path, option word] pairs, for bench/threads.js.
exports.corpus = benchmarkFiles.map((f) => [f.path, parseWord(f)]);

function describe(file) {
  const lang = file.endsWith('.d.ts') ? 'dts' : (/\.[cm]?(tsx?|jsx)$/.exec(file)?.[1] ?? 'js');
  return { path: path.resolve(file), lang: lang === 'jsx' ? 'js' : lang, module: !file.endsWith('.cjs') };
}

const displayName = (f) => {
  const relative = path.relative(modules, f.path);
  return relative.startsWith('..') ? path.basename(f.path) : relative.replace(/^.*\/(?=[^/]+$)/, '');
};

// ---- The tool's own process -------------------------------------------------

// A call that throws or reports diagnostics means the file is not clean.
function clean(tool, call) {
  try {
    const result = call();
    return !(tool.diagnostics && tool.diagnostics(result) > 0);
  } catch {
    return false;
  }
}

// One pass over the workload's files, each as the driver chose.
function workloadPass(prepare, entries) {
  const calls = entries.map(({ path: p, module }) => prepare({ path: p, lang: 'js', module, source: fs.readFileSync(p, 'utf8') }));
  if (calls.some((c) => c === null)) return null;
  return () => {
    for (const call of calls) call();
  };
}

function serveTool(name) {
  const tool = tools.find((t) => t.name === name);
  let prepare = null;
  let prepared = [];
  let perBatch = [];
  process.on('message', (m) => {
    if (m.op === 'setup') {
      prepare = tool.load(m.addonPath);
      prepared = m.files.map((f) => {
        const file = { ...f, source: fs.readFileSync(f.path, 'utf8') };
        const call = prepare(file);
        if (call === null) return { call: null, why: '-' };
        try {
          call();
          return { call };
        } catch (e) {
          return { call: null, why: e.message === 'not implemented' ? 'n/a' : 'error', error: e.message };
        }
      });
      // Which candidates of the workload this tool parses clean, as a module
      // and as a CommonJS script.
      const candidates = tool.group === 'parse' ? m.candidates : [];
      const cleanAs = candidates.map((p) => {
        const source = fs.readFileSync(p, 'utf8');
        return [true, false].map((module) => {
          const call = prepare({ path: p, lang: 'js', module, source });
          return call !== null && clean(tool, call);
        });
      });
      perBatch = prepared.map(() => 1);
      process.send({ op: 'ready', files: prepared.map(({ why, error }) => ({ why, error })), cleanAs });
    } else if (m.op === 'workload') {
      const pass = tool.group === 'parse' ? workloadPass(prepare, m.entries) : null;
      prepared.push(pass === null ? { call: null, why: '-' } : { call: pass });
      perBatch.push(1);
      process.send({ op: 'workload', why: prepared[prepared.length - 1].why });
    } else if (m.op === 'warm') {
      const { call } = prepared[m.file];
      let calls = 0;
      const t0 = process.hrtime.bigint();
      let elapsed = 0;
      while (calls < 2 || elapsed < m.warmMs) {
        call();
        calls++;
        elapsed = Number(process.hrtime.bigint() - t0) / 1e6;
      }
      perBatch[m.file] = Math.max(1, Math.round(m.batchMs / (elapsed / calls)));
      process.send({ op: 'warm' });
    } else if (m.op === 'batch') {
      const { call } = prepared[m.file];
      const n = perBatch[m.file];
      const t0 = process.hrtime.bigint();
      for (let i = 0; i < n; i++) call();
      process.send({ op: 'batch', ms: Number(process.hrtime.bigint() - t0) / 1e6, calls: n });
    } else if (m.op === 'exit') {
      process.disconnect();
    }
  });
}

// Peak resident memory of a fresh process that loads the tool and makes a few
// calls on one file (three calls), or one pass over the workload (whose
// entries are in the file named by `spec.workload`); printed as JSON for the
// parent.
function measureMemory(name, spec, addon) {
  const tool = tools.find((t) => t.name === name);
  const prepare = tool.load(addon);
  let call;
  let times = 3;
  if (spec.workload) {
    call = tool.group === 'parse' ? workloadPass(prepare, JSON.parse(fs.readFileSync(spec.workload, 'utf8'))) : null;
    times = 1;
  } else {
    call = prepare({ ...spec, source: fs.readFileSync(spec.path, 'utf8') });
  }
  const before = process.resourceUsage().maxRSS * 1024;
  let why = null;
  if (call === null) why = '-';
  else {
    try {
      for (let i = 0; i < times; i++) call();
    } catch (e) {
      why = e.message === 'not implemented' ? 'n/a' : 'error';
    }
  }
  process.stdout.write(JSON.stringify({ before, peak: process.resourceUsage().maxRSS * 1024, why }));
}

// ---- The driver ---------------------------------------------------------------

class ToolProcess {
  constructor(tool, nodePath) {
    this.tool = tool;
    this.child = fork(__filename, ['--serve', tool.name], { execPath: nodePath, stdio: ['ignore', 'inherit', 'inherit', 'ipc'] });
    this.waiting = null;
    this.child.on('message', (m) => {
      const w = this.waiting;
      this.waiting = null;
      w?.resolve(m);
    });
    this.child.on('exit', (code) => {
      const w = this.waiting;
      this.waiting = null;
      w?.reject(new Error(`${tool.name}: its process exited with ${code}`));
    });
  }

  ask(message) {
    return new Promise((resolve, reject) => {
      this.waiting = { resolve, reject };
      this.child.send(message);
    });
  }
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 === 1 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

function table(header, rows) {
  const widths = header.map((h, i) => Math.max(h.length, ...rows.map((r) => String(r[i]).length)));
  const line = (cells) => cells.map((c, i) => (i === 0 ? String(c).padEnd(widths[i]) : String(c).padStart(widths[i]))).join('  ');
  return [line(header), ...rows.map(line)].join('\n');
}

function loadText() {
  return `${os.loadavg().map((l) => l.toFixed(1)).join(' ')} on ${os.cpus().length} cores`;
}

function parseArguments(argv) {
  const options = { rounds: 5, batchMs: 200, warmMs: 400, only: null, workload: true, memory: true, verbose: false, files: [] };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--rounds') options.rounds = Number(argv[++i]);
    else if (a === '--batch-ms') options.batchMs = Number(argv[++i]);
    else if (a === '--warm-ms') options.warmMs = Number(argv[++i]);
    else if (a === '--tools') options.only = argv[++i].split(',');
    else if (a === '--no-workload') options.workload = false;
    else if (a === '--no-memory') options.memory = false;
    else if (a === '--verbose') options.verbose = true;
    else options.files.push(describe(a));
  }
  return options;
}

// A ratio of two cells, or '-' where either is not a speed.
const ratio = (a, b) => (typeof a === 'number' && typeof b === 'number' ? (a / b).toFixed(2) : '-');

async function main(options) {
  const nodePath = fs.existsSync(node22) ? node22 : process.execPath;
  if (nodePath !== node22) console.error(`bench: ${node22} is missing (run make setup); using ${process.execPath}`);
  const files = [...benchmarkFiles.filter((f) => fs.existsSync(f.path)), ...options.files].map((f) => ({
    ...f,
    name: displayName(f),
    bytes: fs.statSync(f.path).size,
  }));
  if (files.length === 0) throw new Error('bench: no corpus files (run make setup) and none given');
  const chosen = tools.filter((t) => options.only === null || options.only.includes(t.name));
  const version = execFileSync(nodePath, ['--version'], { encoding: 'utf8' }).trim();

  console.log(`Node.js ${version}; load average ${loadText()} at the start`);
  console.log(`${options.rounds} rounds of one batch (~${options.batchMs} ms) per tool and file, after ${options.warmMs} ms of warm-up`);

  const procs = chosen.map((tool) => new ToolProcess(tool, nodePath));
  const candidates = options.workload ? workloadCandidates() : [];
  const setup = { op: 'setup', addonPath, candidates, files: files.map(({ path: p, lang, module }) => ({ path: p, lang, module })) };
  const status = new Map(); // tool name -> per file { why, error }
  const cleanAs = new Map(); // tool name -> per candidate [as a module, as a script]
  await Promise.all(procs.map(async (p) => {
    try {
      const ready = await p.ask(setup);
      status.set(p.tool.name, ready.files);
      cleanAs.set(p.tool.name, ready.cleanAs);
    } catch (e) {
      status.set(p.tool.name, files.map(() => ({ why: 'error', error: e.message })));
      cleanAs.set(p.tool.name, null);
    }
  }));

  // The workload: the candidates every parser takes clean, as a module where
  // all of them can, else as a CommonJS script.
  const parsers = procs.filter((p) => p.tool.group === 'parse');
  let workload = [];
  if (candidates.length > 0 && parsers.length > 0) {
    const all = (k, as) => parsers.every((p) => cleanAs.get(p.tool.name)?.[k][as] === true);
    candidates.forEach((file, k) => {
      if (all(k, 0)) workload.push({ path: file, module: true });
      else if (all(k, 1)) workload.push({ path: file, module: false });
    });
    const bytes = workload.reduce((sum, w) => sum + fs.statSync(w.path).size, 0);
    const modules = workload.filter((w) => w.module).length;
    console.log(`workload: ${workload.length} of ${candidates.length} files clean in every parser ` +
      `(${modules} as modules, ${workload.length - modules} as scripts), ${(bytes / 1e6).toFixed(1)} MB`);
    for (const p of procs) {
      let why;
      try {
        why = (await p.ask({ op: 'workload', entries: workload })).why;
      } catch (e) {
        why = 'error';
      }
      status.get(p.tool.name).push({ why, error: why === 'error' ? 'its process ended' : undefined });
    }
    files.push({ name: `${workload.length} files`, bytes, workload: true });
  }

  const runs = (p, i) => status.get(p.tool.name)[i].why === undefined;
  const speeds = new Map(chosen.map((t) => [t.name, files.map(() => [])]));
  const order = (r) => procs.map((_, k) => procs[(k + r) % procs.length]);

  for (let i = 0; i < files.length; i++) {
    for (const p of procs) if (runs(p, i)) await p.ask({ op: 'warm', file: i, warmMs: options.warmMs, batchMs: options.batchMs });
  }
  for (let r = 0; r < options.rounds; r++) {
    for (let i = 0; i < files.length; i++) {
      for (const p of order(r)) {
        if (!runs(p, i)) continue;
        const { ms, calls } = await p.ask({ op: 'batch', file: i });
        speeds.get(p.tool.name)[i].push((files[i].bytes * calls) / 1e6 / (ms / 1000));
      }
    }
  }
  for (const p of procs) p.child.send({ op: 'exit' });
  console.log(`load average ${loadText()} at the end of the timed rounds`);

  if (options.verbose) {
    for (const [name, list] of speeds) {
      list.forEach((v, i) => v.length > 0 && console.log(`${name} on ${files[i].name}: ${v.map((x) => x.toFixed(1)).join(' ')}`));
    }
  }
  const cell = (name, i) => {
    const s = status.get(name)[i];
    return s.why !== undefined ? s.why : median(speeds.get(name)[i]);
  };
  for (const [group, mine] of Object.entries(ours)) {
    const members = chosen.filter((t) => t.group === group);
    if (members.length === 0) continue;
    const rows = files.filter((f) => group === 'parse' || !f.workload);
    const index = (f) => files.indexOf(f);
    const peers = members.filter((t) => t.name !== mine && !t.companion && !t.semantic);
    const companions = members.filter((t) => t.companion);
    const haveMine = members.some((t) => t.name === mine);
    console.log(`\n${group === 'parse' ? 'Parsing' : 'Printing (minified whitespace)'}: MB/s`);
    console.log(table(
      ['file', 'MB', ...members.map((t) => t.name)],
      rows.map((f) => [
        f.name,
        (f.bytes / 1e6).toFixed(2),
        ...members.map((t) => {
          const v = cell(t.name, index(f));
          return typeof v === 'number' ? v.toFixed(v < 10 ? 1 : 0) : v;
        }),
      ]),
    ));
    if (haveMine && companions.length > 0) {
      console.log(`\nTime of each call relative to "${mine}" on the same file`);
      console.log(table(
        ['file', ...companions.map((t) => t.name)],
        rows.map((f) => [f.name, ...companions.map((t) => ratio(cell(mine, index(f)), cell(t.name, index(f))))]),
      ));
    }
    // Our functions that do more than parse, beside the peer that does the
    // same work.
    const matched = companions.filter((t) => members.some((m) => m.name === t.against));
    if (matched.length > 0) {
      console.log('\nspeed / speed of the peer that does the same work (above 1: ours is faster)');
      console.log(table(
        ['file', ...matched.map((t) => `${t.name} / ${t.against}`)],
        rows.map((f) => [f.name, ...matched.map((t) => ratio(cell(t.name, index(f)), cell(t.against, index(f))))]),
      ));
    }
    if (!haveMine || peers.length === 0) continue;
    console.log(`\n"${mine}" speed / peer speed (above 1: "${mine}" is faster)`);
    console.log(table(
      ['file', ...peers.map((t) => t.name)],
      rows.map((f) => [f.name, ...peers.map((t) => ratio(cell(mine, index(f)), cell(t.name, index(f))))]),
    ));
  }
  // Speed means little where ours stops early: show its diagnostics.
  if (chosen.some((t) => t.name === 'parse') && fs.existsSync(addonPath)) {
    const zelk = require(addonPath);
    const { readHeader } = require(path.join(root, 'zelk', 'js', 'decode.js'));
    files.forEach((f) => {
      if (f.workload) return;
      const header = readHeader(new DataView(zelk.parse(fs.readFileSync(f.path, 'utf8'), parseWord(f))));
      if (header.diagnosticCount > 0) console.log(`parse on ${f.name}: ${header.diagnosticCount} diagnostics`);
    });
  }
  for (const [name, list] of status) {
    list.forEach((s, i) => {
      if (s.why === 'error') console.log(`${name} on ${files[i].name}: ${s.error}`);
    });
  }

  if (options.memory) {
    console.log('\nPeak resident memory (MB), a fresh process per tool and file: three calls on a file, one pass over the workload');
    const listFile = path.join(os.tmpdir(), `zelk-bench-workload-${process.pid}.json`);
    fs.writeFileSync(listFile, JSON.stringify(workload));
    const loaded = new Map();
    const peaks = files.map((f) => chosen.map((t) => {
      if (f.workload && t.group !== 'parse') return '-';
      const spec = f.workload ? { workload: listFile } : { path: f.path, lang: f.lang, module: f.module };
      const m = JSON.parse(execFileSync(nodePath, [__filename, '--memory', t.name, JSON.stringify(spec)],
        { encoding: 'utf8', env: { ...process.env, ZELK_ADDON: addonPath } }));
      if (!loaded.has(t.name)) loaded.set(t.name, m.before);
      return m.why !== null ? m.why : (m.peak / 1e6).toFixed(0);
    }));
    fs.rmSync(listFile, { force: true });
    console.log(table(['file', ...chosen.map((t) => t.name)], [
      ...files.map((f, i) => [f.name, ...peaks[i]]),
      ['(loaded, no call)', ...chosen.map((t) => (loaded.has(t.name) ? (loaded.get(t.name) / 1e6).toFixed(0) : '-'))],
    ]));
  }
  console.log('\n- the tool does not take this kind of file; n/a: not built yet');
}

if (require.main === module) {
  const argv = process.argv.slice(2);
  if (argv[0] === '--serve') serveTool(argv[1]);
  else if (argv[0] === '--memory') measureMemory(argv[1], JSON.parse(argv[2]), addonPath);
  else {
    main(parseArguments(argv)).catch((e) => {
      console.error(e.message);
      process.exit(1);
    });
  }
}
