// The figures of bench/web/run (which sets the environment the browser
// tests' harness reads). Options: --plays N (default 6, at most 10), --visits
// N (later visits from the cache, default 3), --frames-seconds S (how long
// the quiz's frames are watched, default 3), --minutes M (no play is begun
// after M minutes, default 30).

import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';

import {
  chooseFavourite, collectFirstStartBonuses, playFourChoiceRight, scoreToTop, startPlay, waitQuestion,
  writeOneKindCatalogue,
} from '../../tests/browser/game.mjs';
import { admin, Phone, ReferenceServer, required, scratchDir, within } from '../../tests/browser/harness.mjs';

const { values: options } = parseArgs({
  options: {
    plays: { type: 'string', default: '6' },
    visits: { type: 'string', default: '3' },
    'frames-seconds': { type: 'string', default: '3' },
    minutes: { type: 'string', default: '30' },
  },
});
const plays = Math.min(10, Math.max(1, Number(options.plays)));
const visits = Math.min(10, Math.max(1, Number(options.visits)));
const framesSeconds = Math.min(30, Math.max(1, Number(options['frames-seconds'])));
const minutes = Math.min(120, Math.max(1, Number(options.minutes)));
const deadline = Date.now() + minutes * 60_000;

const MB = 1024 * 1024;

// Before any of the page's scripts: the moment of the first drawn frame, and,
// while watching, the time each animation frame's callbacks take (the game's
// frame: its update, layout and drawing calls: `work`) and that time with the
// GL work they asked for finished too (gl.finish(): `drawn`), grouped by the
// frame they run in.
function instrument() {
  window.__vexBench = { firstFrame: null, watching: false, gl: null, frames: new Map() };
  const log = console.log.bind(console);
  console.log = (...args) => {
    if (window.__vexBench.firstFrame === null && args.some((a) => String(a).includes('first frame drawn'))) {
      window.__vexBench.firstFrame = performance.now();
    }
    log(...args);
  };
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((time) => {
    const start = performance.now();
    try {
      callback(time);
    } finally {
      const bench = window.__vexBench;
      if (bench.watching) {
        const worked = performance.now();
        if (bench.gl) bench.gl.finish();
        const frame = bench.frames.get(time) || { work: 0, drawn: 0 };
        frame.work += worked - start;
        frame.drawn += performance.now() - start;
        bench.frames.set(time, frame);
      }
    }
  });
}

// Bytes the page downloaded (as sent, compressed: CDP's encodedDataLength) and
// how many requests the cache answered, from now on.
async function countBytes(page) {
  const cdp = await page.context().newCDPSession(page);
  const count = { bytes: 0, requests: 0, fromCache: 0 };
  cdp.on('Network.loadingFinished', (e) => {
    count.bytes += e.encodedDataLength;
    count.requests += 1;
  });
  cdp.on('Network.requestServedFromCache', () => {
    count.fromCache += 1;
  });
  cdp.on('Network.responseReceived', (e) => {
    if (e.response.fromDiskCache) count.fromCache += 1;
  });
  await cdp.send('Network.enable');
  return count;
}

// One visit of the page in a new tab: the time from the navigation's start to
// its first drawn frame, and what it downloaded.
async function visit(phone, url) {
  const page = await phone.context.newPage();
  phone.watch(page);
  const count = await countBytes(page);
  const drawn = page.waitForEvent('console', {
    predicate: (m) => m.text().includes('first frame drawn'),
    timeout: 120_000,
  });
  await page.goto(url, { waitUntil: 'commit' });
  await drawn;
  const firstFrameMs = await page.evaluate(() => window.__vexBench.firstFrame);
  // What the first seconds of the game still fetch (the top screen's calls)
  // belong to the visit too.
  await page.waitForTimeout(2000);
  return { page, firstFrameMs, ...count };
}

// The tab's memory: the JavaScript heap in use (after a garbage collection)
// and the wasm memory beside it.
async function memory(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  await cdp.send('HeapProfiler.collectGarbage');
  const { metrics } = await cdp.send('Performance.getMetrics');
  await cdp.detach();
  const jsHeap = metrics.find((m) => m.name === 'JSHeapUsedSize').value;
  const wasm = await page.evaluate(() => (globalThis.wasmMemory ?? globalThis.Module.wasmMemory).buffer.byteLength);
  return { jsHeap, wasm, total: jsHeap + wasm };
}

// The memory of the browser's processes for this profile, from the kernel:
// proportional set sizes (a page shared by n processes counts 1/n in each) of
// the tab's renderer processes and of the GPU process. Shared pages count
// here; Chromium's own figure (memoryDump) leaves them out.
function processMemory(profileDir) {
  const processes = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      // Chromium's child processes rewrite their command line as one string.
      const args = readFileSync(`/proc/${name}/cmdline`, 'utf8').split(/[\0 ]/);
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      const pss = Number(/^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${name}/smaps_rollup`, 'utf8'))?.[1] ?? 0) * 1024;
      processes.set(Number(name), { args, parent, pss });
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  const browser = [...processes.entries()]
    .find(([, p]) => p.args.includes(`--user-data-dir=${profileDir}`) && !p.args.some((a) => a.startsWith('--type=')));
  if (!browser) return { renderer: NaN, gpu: NaN, gpuPid: null };
  const under = (pid) => {
    for (let p = processes.get(pid); p; p = processes.get(p.parent)) if (p.parent === browser[0]) return true;
    return false;
  };
  const sum = (type) => [...processes.entries()]
    .filter(([pid, p]) => p.args.includes(`--type=${type}`) && under(pid))
    .reduce((total, [, p]) => total + p.pss, 0);
  const gpuPid = [...processes.keys()]
    .find((pid) => processes.get(pid).args.includes('--type=gpu-process') && under(pid));
  return { renderer: sum('renderer'), gpu: sum('gpu-process'), gpuPid };
}

// A process's memory footprint as Chromium counts it on Linux (its task
// manager's "memory footprint", memory-infra's private_footprint_bytes):
// its anonymous resident pages and its swap, the memory it alone costs.
// Shared memory (the buffers it hands the GPU process) is not in it.
function footprint(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const kB = (field) => Number(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(status)?.[1] ?? 0) * 1024;
  return kB('RssAnon') + kB('VmSwap');
}

// A short trace of the tab, its first event naming the process each of the
// page's frames runs in.
async function traced(page, categories, during = async () => {}) {
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', (e) => events.push(...e.value));
  const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', {
    transferMode: 'ReportEvents',
    traceConfig: {
      // (devtools.timeline: the event naming the processes of the tab's frames)
      includedCategories: [...categories, 'disabled-by-default-devtools.timeline', '__metadata'],
      excludedCategories: ['*'],
      memoryDumpConfig: { triggers: [] },
    },
  });
  await during(cdp);
  await cdp.send('Tracing.end');
  await within(complete, 60_000, 'the trace');
  await cdp.detach();
  const { origin } = new URL(page.url());
  const started = events.find((e) => e.name === 'TracingStartedInBrowser');
  const tabPid = started?.args.data.frames
    .find((f) => f.isOutermostMainFrame && new URL(f.url).origin === origin)?.processId;
  if (!tabPid) throw new Error('the trace names no process for the tab');
  return { events, tabPid };
}

// Chromium's own account of its memory: a global memory dump (memory-infra,
// after a garbage collection everywhere) taken through DevTools' tracing:
// each process's footprint and what its allocators hold (effective sizes:
// each block counted once, where it belongs), top-level and one level down.
// The game's renderer never answers with its allocators: a V8 isolate of a
// page thread waiting in Atomics.wait (the game's worker threads) never runs
// its part of the dump. Such a dump also stays unfinished in the renderer
// with what it gathered, about 2 MB each time, so the plays are measured
// from the kernel (footprint, mappedMemory) and this is taken once, after.
async function memoryDump(page) {
  const { events, tabPid } = await traced(page, ['disabled-by-default-memory-infra'], (cdp) =>
    cdp.send('Tracing.requestMemoryDump', { deterministic: true, levelOfDetail: 'detailed' }));
  const names = new Map();
  for (const e of events) if (e.name === 'process_name') names.set(e.pid, e.args.name);
  const gpuPid = [...names.entries()].find(([, name]) => name === 'GPU Process')?.[0];
  const bytes = (attr) => (attr ? parseInt(attr.value, 16) : 0);
  const dumps = new Map();
  for (const e of events) {
    if (e.ph !== 'v' || !e.args?.dumps) continue;
    const d = dumps.get(e.pid) ?? { footprint: NaN, allocators: {} };
    const totals = e.args.dumps.process_totals;
    if (totals?.private_footprint_bytes) d.footprint = parseInt(totals.private_footprint_bytes, 16);
    for (const [name, dump] of Object.entries(e.args.dumps.allocators ?? {})) {
      if (name.split('/').length <= 2) d.allocators[name] = bytes(dump.attrs?.effective_size);
    }
    dumps.set(e.pid, d);
  }
  const tab = dumps.get(tabPid);
  const gpu = dumps.get(gpuPid);
  if (!tab || !gpu) throw new Error(`the memory dump lacks the tab (${tabPid}) or the GPU process (${gpuPid})`);
  return { tab: tab.footprint, gpu: gpu.footprint, allocators: tab.allocators, gpuAllocators: gpu.allocators };
}

// Where the renderer's private memory lies, from the kernel's map of it.
// Chromium reserves large address ranges and commits pages inside them, so
// a run of adjacent anonymous mappings is one reservation, and its size
// tells what it is: V8's sandbox (a terabyte and more: the JavaScript heaps,
// array buffers such as the preloaded files, and the wasm memory, told
// apart as the writable mapping of exactly its size), the pools of
// PartitionAlloc (Blink's objects, malloc) and Oilpan's cage (8 GB and
// more). Beside them: code compiled from JavaScript and wasm (executable
// anonymous pages), pages of the program's files it wrote to (relocations),
// and the rest (thread stacks, small heaps). Shared memory (command and
// transfer buffers to the GPU process) is given apart: it is not in the
// footprint.
function mappedMemory(pid, wasmBytes) {
  const parts = { wasm: 0, sandbox: 0, pools: 0, code: 0, files: 0, other: 0, shared: 0 };
  const regions = [];
  let region = null;
  for (const row of readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
    const mapping = /^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ (\d+)/.exec(row);
    if (mapping) {
      region = {
        start: parseInt(mapping[1], 16), end: parseInt(mapping[2], 16), perms: mapping[3], file: mapping[4] !== '0',
        anonymous: 0, resident: 0,
      };
      regions.push(region);
      continue;
    }
    const field = /^(Anonymous|Rss):\s+(\d+) kB/.exec(row);
    if (field && region) region[field[1] === 'Rss' ? 'resident' : 'anonymous'] = Number(field[2]) * 1024;
  }
  // Each anonymous private mapping with the size of the reservation it lies in.
  const GB = 1024 * MB;
  for (let i = 0; i < regions.length;) {
    let j = i + 1;
    const anonymous = (r) => !r.file && r.perms[3] === 'p';
    if (anonymous(regions[i])) {
      while (j < regions.length && anonymous(regions[j]) && regions[j].start === regions[j - 1].end) ++j;
    }
    const reserved = regions[j - 1].end - regions[i].start;
    for (const r of regions.slice(i, j)) {
      if (r.perms[3] === 's') parts.shared += r.resident;
      else if (r.file) parts.files += r.anonymous;
      else if (r.perms[2] === 'x') parts.code += r.anonymous;
      else if (r.perms.startsWith('rw') && r.end - r.start === wasmBytes && !parts.wasm) parts.wasm = r.anonymous;
      else if (reserved >= 512 * GB) parts.sandbox += r.anonymous;
      else if (reserved >= 8 * GB) parts.pools += r.anonymous;
      else parts.other += r.anonymous;
    }
    i = j;
  }
  return parts;
}

// A process's allocators from a memory dump, largest first: those above a
// tenth of a megabyte, each with its parts above that.
function breakdown(allocators) {
  const mb = (b) => (b / MB).toFixed(1);
  const big = (name) => allocators[name] >= MB / 10;
  const top = Object.keys(allocators).filter((n) => !n.includes('/') && big(n))
    .sort((a, b) => allocators[b] - allocators[a]);
  return top.map((name) => {
    const parts = Object.keys(allocators).filter((n) => n.startsWith(`${name}/`) && big(n))
      .sort((a, b) => allocators[b] - allocators[a]).map((n) => `${n.slice(name.length + 1)} ${mb(allocators[n])}`);
    return `${name} ${mb(allocators[name])}${parts.length ? ` (${parts.join(', ')})` : ''}`;
  }).join('; ');
}

// Where the tab's memory lies, from the kernel's map of its renderer.
function tabParts(pid, m) {
  const p = mappedMemory(pid, m.wasm);
  const mb = (b) => (b / MB).toFixed(1);
  return `V8's sandbox ${mb(p.sandbox)} MB (the JavaScript heap ${mb(m.jsHeap)} MB in use in it, besides array`
    + ` buffers) and the wasm memory in it ${mb(p.wasm)} MB; PartitionAlloc's pools and Oilpan ${mb(p.pools)} MB;`
    + ` compiled code ${mb(p.code)} MB; written pages of the program's files ${mb(p.files)} MB; the rest`
    + ` ${mb(p.other)} MB; shared memory beside them ${mb(p.shared)} MB`;
}

// The least-squares slope of `values` against their index: the growth from
// one play to the next, steadier than the first and last alone.
function slope(values) {
  const n = values.length;
  const meanX = (n - 1) / 2;
  const meanY = values.reduce((a, b) => a + b, 0) / n;
  let num = 0;
  let den = 0;
  values.forEach((y, x) => {
    num += (x - meanX) * (y - meanY);
    den += (x - meanX) ** 2;
  });
  return num / den;
}

async function blankPage(page) {
  await page.setContent('<!doctype html><meta name="viewport" content="width=device-width, initial-scale=1">'
    + '<body style="margin: 0"></body>');
  const canvas = await page.evaluate(() => {
    const c = document.createElement('canvas');
    c.width = Math.round(innerWidth * devicePixelRatio);
    c.height = Math.round(innerHeight * devicePixelRatio);
    document.body.append(c);
    const gl = c.getContext('webgl2', { alpha: false, antialias: false, depth: true, stencil: false });
    gl.clearColor(1, 1, 1, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    return { width: c.width, height: c.height };
  });
  await page.waitForTimeout(2000);
  const base = await memoryDump(page);
  console.log(`# a blank WebGL2 page (${canvas.width} x ${canvas.height}), before the game: the tab`
    + ` ${(base.tab / MB).toFixed(1)} MB, GPU process ${(base.gpu / MB).toFixed(1)} MB (footprints);`
    + ` the tab's allocators (MB): ${breakdown(base.allocators)}; the GPU process's: ${breakdown(base.gpuAllocators)}`);
}

function percentile(sorted, p) {
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

// A figure beside its aim; `ok` null: a figure shown beside another's aim.
function line(what, figure, aim, ok) {
  const verdict = ok === null ? '' : ok ? 'ok' : 'MISSED';
  console.log(`${what.padEnd(52)} ${figure.padEnd(26)} aim ${aim.padEnd(14)} ${verdict}`.trimEnd());
}

const scratch = scratchDir('bench');
const dataDir = path.join(scratch.dir, 'server');
const answers = writeOneKindCatalogue(path.join(scratch.dir, 'choice4.json'), 1);
admin(dataDir, 'import-quiz', path.join(scratch.dir, 'choice4.json'));
const server = await ReferenceServer.start({ dataDir, pageDir: required('VEX_WEB_PAGE_DIR') });
const profileDir = path.join(scratch.dir, 'profile');
const phone = await Phone.open({ profileDir });
let failed = false;
try {
  // What a blank page costs, first, in the browser as it starts: a WebGL2
  // canvas the size of the page at its pixel density (the game's canvas) with
  // the context attributes SDL asks for through EGL, cleared once.
  await blankPage(phone.page);
  await phone.page.close();
  await phone.context.addInitScript(instrument);

  const first = await visit(phone, server.pageUrl);
  line('first visit: downloaded (compressed)', `${(first.bytes / MB).toFixed(2)} MB in ${first.requests} requests`,
    '<= 12 MB', first.bytes <= 12 * MB);
  line('first visit: first frame drawn', `${(first.firstFrameMs / 1000).toFixed(2)} s`, '<= 3 s',
    first.firstFrameMs <= 3000);
  phone.page = first.page;
  await collectFirstStartBonuses(phone);
  await first.page.close();

  const later = [];
  for (let i = 0; i < visits; ++i) {
    const v = await visit(phone, server.pageUrl);
    later.push(v);
    if (i + 1 < visits) await v.page.close();
  }
  const times = later.map((v) => v.firstFrameMs).sort((a, b) => a - b);
  const median = percentile(times, 50);
  line(`later visit (cache): first frame, median of ${visits}`, `${(median / 1000).toFixed(2)} s`, '<= 1 s',
    median <= 1000);
  const last = later[later.length - 1];
  console.log(`# later visit: ${(last.bytes / 1024).toFixed(0)} KB in ${last.requests} requests, `
    + `${last.fromCache} from the cache`);

  phone.page = last.page;
  await phone.control('wait-scene Top 60');
  await chooseFavourite(phone);
  const { tabPid } = await traced(phone.page, []);
  const memories = [];
  for (let play = 1; play <= plays; ++play) {
    await startPlay(phone);
    if (play === 1) {
      // The frames of a question on screen, its timer running.
      await waitQuestion(phone, 1);
      await phone.page.evaluate(() => {
        const bench = window.__vexBench;
        const canvas = document.getElementById('canvas');
        bench.gl = canvas.getContext('webgl2') || canvas.getContext('webgl');
        bench.frames.clear();
        bench.watching = true;
      });
      await phone.page.waitForTimeout(framesSeconds * 1000);
      const frames = await phone.page.evaluate(() => {
        window.__vexBench.watching = false;
        return [...window.__vexBench.frames.entries()];
      });
      const sorted = (key) => frames.map(([, f]) => f[key]).sort((a, b) => a - b);
      const drawn = sorted('drawn');
      const work = sorted('work');
      const stamps = frames.map(([t]) => t).sort((a, b) => a - b);
      const gaps = stamps.slice(1).map((t, i) => t - stamps[i]).sort((a, b) => a - b);
      line(`quiz frame: drawn, median of ${drawn.length}`, `${percentile(drawn, 50).toFixed(2)} ms`, '<= 8 ms',
        percentile(drawn, 50) <= 8);
      console.log(`# quiz frame drawn: p95 ${percentile(drawn, 95).toFixed(2)} ms, max `
        + `${drawn[drawn.length - 1]?.toFixed(2)} ms; the frame's own work: median ${percentile(work, 50).toFixed(2)} ms,`
        + ` p95 ${percentile(work, 95).toFixed(2)} ms; frames every ${percentile(gaps, 50).toFixed(2)} ms (median)`);
      // The rest of this play from its first question.
      await playFourChoiceRight(phone, answers);
    } else {
      await playFourChoiceRight(phone, answers);
    }
    await scoreToTop(phone);
    await phone.control('wait 2');
    const m = await memory(phone.page);
    const processes = processMemory(profileDir);
    // The median of a few readings over two seconds on the top screen, so
    // that a frame in flight does not count. The GPU process holds one to
    // three of the canvas's drawing buffers (11 MB each here) as they are
    // handed round and recycled, and how many changes from play to play:
    // its figure moves by whole buffers, the range of the readings beside it.
    const tabs = [];
    const gpus = [];
    for (let i = 0; i < 5; ++i) {
      if (i > 0) await phone.control('wait 0.5');
      tabs.push(footprint(tabPid));
      gpus.push(footprint(processes.gpuPid));
    }
    m.tab = percentile(tabs.sort((a, b) => a - b), 50);
    m.gpu = percentile(gpus.sort((a, b) => a - b), 50);
    const gpuRange = `${(gpus[0] / MB).toFixed(1)}-${(gpus[gpus.length - 1] / MB).toFixed(1)}`;
    m.processes = processes.renderer + processes.gpu;
    memories.push(m);
    if (play === 1) {
      const canvas = await phone.page.evaluate(() => {
        const c = document.getElementById('canvas');
        const gl = c.getContext('webgl2') || c.getContext('webgl');
        const { alpha, antialias, depth, stencil } = gl.getContextAttributes();
        const version = gl instanceof WebGL2RenderingContext ? 'WebGL2' : 'WebGL';
        return `${c.width} x ${c.height}, ${version}, alpha ${alpha}, antialias ${antialias}, depth ${depth},`
          + ` stencil ${stencil}`;
      });
      console.log(`# the game's canvas: ${canvas}`);
    }
    line(`memory after play ${play}: the tab (footprint)`, `${(m.tab / MB).toFixed(1)} MB`, '<= 200 MB',
      m.tab <= 200 * MB);
    line(`memory after play ${play}: GPU process (footprint)`, `${(m.gpu / MB).toFixed(1)} MB (${gpuRange})`,
      'shared, flat', null);
    console.log(`# play ${play}: the tab: ${tabParts(tabPid, m)}`);
    console.log(`# play ${play}: JS heap ${(m.jsHeap / MB).toFixed(1)} MB, wasm memory ${(m.wasm / MB).toFixed(1)} MB;`
      + ` as measured before (proportional set sizes, shared pages in): renderer processes`
      + ` ${(processes.renderer / MB).toFixed(1)} MB + GPU process ${(processes.gpu / MB).toFixed(1)} MB`
      + ` = ${(m.processes / MB).toFixed(1)} MB`);
    if (play < plays && Date.now() > deadline) {
      console.log(`# stopped after play ${play} of ${plays}: the run's ${minutes} minutes are up`);
      break;
    }
  }
  if (memories.length > 1) {
    for (const [what, key] of [['the tab (footprint)', 'tab'], ['GPU process (footprint)', 'gpu'],
      ['JS heap + wasm', 'total'], ['renderer + GPU processes (PSS)', 'processes']]) {
      const perPlay = slope(memories.map((m) => m[key]));
      line(`growth per play over ${memories.length}: ${what}`, `${(perPlay / MB).toFixed(2)} MB`, 'flat (< 1 MB)',
        perPlay < MB);
    }
  }
  // Chromium's own dump, once the plays are measured: each dump that waits
  // for the game's renderer leaves what it gathered there for good.
  const dump = await memoryDump(phone.page);
  console.log(`# Chromium's memory dump after play ${memories.length}: the tab ${(dump.tab / MB).toFixed(1)} MB, GPU`
    + ` process ${(dump.gpu / MB).toFixed(1)} MB (footprints); the GPU process's allocators (MB):`
    + ` ${breakdown(dump.gpuAllocators)}; the tab's: `
    + `${breakdown(dump.allocators) || 'none came (the game\'s threads wait in Atomics.wait)'}`);

} catch (error) {
  failed = true;
  console.error(error.stack || error);
  console.error(phone.logTail());
} finally {
  await phone.close(scratch.dir, 'bench');
  await server.stop();
  if (failed) console.error(`# kept ${scratch.dir}`);
  else scratch.remove();
}
process.exitCode = failed ? 1 : 0;
