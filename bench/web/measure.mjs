// The figures of bench/web/run (which sets the environment the browser
// tests' harness reads). Options: --plays N (default 4), --visits N (later
// visits from the cache, default 3), --frames-seconds S (how long the quiz's
// frames are watched, default 3).

import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';

import {
  chooseFavourite, collectFirstStartBonuses, playFourChoiceRight, scoreToTop, startPlay, waitQuestion,
  writeOneKindCatalogue,
} from '../../tests/browser/game.mjs';
import { admin, Phone, ReferenceServer, required, scratchDir } from '../../tests/browser/harness.mjs';

const { values: options } = parseArgs({
  options: {
    plays: { type: 'string', default: '4' },
    visits: { type: 'string', default: '3' },
    'frames-seconds': { type: 'string', default: '3' },
  },
});
const plays = Math.min(10, Math.max(1, Number(options.plays)));
const visits = Math.min(10, Math.max(1, Number(options.visits)));
const framesSeconds = Math.min(30, Math.max(1, Number(options['frames-seconds'])));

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
// the tab's renderer processes and of the GPU process (its software GL keeps
// the textures).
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
  if (!browser) return { renderer: NaN, gpu: NaN };
  const under = (pid) => {
    for (let p = processes.get(pid); p; p = processes.get(p.parent)) if (p.parent === browser[0]) return true;
    return false;
  };
  const sum = (type) => [...processes.entries()]
    .filter(([pid, p]) => p.args.includes(`--type=${type}`) && under(pid))
    .reduce((total, [, p]) => total + p.pss, 0);
  return { renderer: sum('renderer'), gpu: sum('gpu-process') };
}

function percentile(sorted, p) {
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

function line(what, figure, aim, ok) {
  console.log(`${what.padEnd(44)} ${figure.padEnd(26)} aim ${aim.padEnd(14)} ${ok ? 'ok' : 'MISSED'}`);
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
  await phone.context.addInitScript(instrument);
  await phone.page.close();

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
    m.processes = processes.renderer + processes.gpu;
    memories.push(m);
    line(`memory after play ${play}: JS heap + wasm`, `${(m.total / MB).toFixed(1)} MB`, '<= 200 MB',
      m.total <= 200 * MB);
    line(`memory after play ${play}: renderer + GPU processes`, `${(m.processes / MB).toFixed(1)} MB`, '<= 200 MB',
      m.processes <= 200 * MB);
    console.log(`# play ${play}: JS heap ${(m.jsHeap / MB).toFixed(1)} MB, wasm memory ${(m.wasm / MB).toFixed(1)} MB;`
      + ` renderer processes ${(processes.renderer / MB).toFixed(1)} MB, GPU process ${(processes.gpu / MB).toFixed(1)} MB`
      + ' (proportional set sizes)');
  }
  if (memories.length > 1) {
    for (const [what, key] of [['JS heap + wasm', 'total'], ['renderer + GPU processes', 'processes']]) {
      const perPlay = (memories[memories.length - 1][key] - memories[0][key]) / (memories.length - 1);
      line(`memory growth per play: ${what}`, `${(perPlay / MB).toFixed(2)} MB`, 'flat (< 1 MB)', perPlay < MB);
    }
  }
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
