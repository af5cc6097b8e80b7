// The figures of bench/web/run (which sets the environment the browser
// tests' harness reads). Options: --plays N (default 4), --visits N (later
// visits from the cache, default 3), --frames-seconds S (how long the quiz's
// frames are watched, default 3).

import path from 'node:path';
import { parseArgs } from 'node:util';

import {
  chooseFavourite, collectFirstStartBonuses, playFourChoiceRight, scoreToTop, startPlay, waitQuestion,
  writeOneKindCatalogue,
} from '../../tests/browser/game.mjs';
import { admin, Phone, ReferenceServer, required, scratchDir, within } from '../../tests/browser/harness.mjs';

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

// Before any of the page's scripts: the moment of the first drawn frame, and
// the time each animation frame's callbacks take (the game's frame: its
// update, layout and drawing calls), grouped by the frame they run in.
function instrument() {
  window.__vexBench = { firstFrame: null, watching: false, frames: new Map() };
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
      if (bench.watching) bench.frames.set(time, (bench.frames.get(time) || 0) + performance.now() - start);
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

// The tab's memory: what the browser's own measurement of the page's memory
// says (it may take a while: it waits for a garbage collection), and the
// JavaScript heap in use with the wasm memory beside it.
async function memory(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  await cdp.send('HeapProfiler.collectGarbage');
  const { metrics } = await cdp.send('Performance.getMetrics');
  const jsHeap = metrics.find((m) => m.name === 'JSHeapUsedSize')?.value ?? NaN;
  const wasm = await page.evaluate(() => {
    const memories = [globalThis.wasmMemory, globalThis.Module?.wasmMemory].filter(Boolean);
    if (memories.length) return memories[0].buffer.byteLength;
    const heap = globalThis.Module?.HEAP8 ?? globalThis.HEAP8;
    return heap ? heap.buffer.byteLength : NaN;
  });
  let tab = NaN;
  try {
    tab = await within(page.evaluate(async () => (await performance.measureUserAgentSpecificMemory()).bytes), 60_000,
      'measureUserAgentSpecificMemory');
  } catch (error) {
    console.log(`# the browser's memory measurement: ${error.message.split('\n')[0]}`);
  }
  await cdp.detach();
  return { tab, jsHeap, wasm };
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
const phone = await Phone.open({ profileDir: path.join(scratch.dir, 'profile') });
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
        window.__vexBench.frames.clear();
        window.__vexBench.watching = true;
      });
      await phone.page.waitForTimeout(framesSeconds * 1000);
      const frames = await phone.page.evaluate(() => {
        window.__vexBench.watching = false;
        return [...window.__vexBench.frames.entries()];
      });
      const work = frames.map(([, ms]) => ms).sort((a, b) => a - b);
      const stamps = frames.map(([t]) => t).sort((a, b) => a - b);
      const gaps = stamps.slice(1).map((t, i) => t - stamps[i]).sort((a, b) => a - b);
      line(`quiz frame: work per frame, median of ${work.length}`, `${percentile(work, 50).toFixed(2)} ms`,
        '<= 8 ms', percentile(work, 50) <= 8);
      console.log(`# quiz frame: p95 ${percentile(work, 95).toFixed(2)} ms, max ${work[work.length - 1]?.toFixed(2)} ms;`
        + ` frame interval median ${percentile(gaps, 50).toFixed(2)} ms, p95 ${percentile(gaps, 95).toFixed(2)} ms`);
      // The rest of this play from its first question.
      await playFourChoiceRight(phone, answers);
    } else {
      await playFourChoiceRight(phone, answers);
    }
    await scoreToTop(phone);
    await phone.control('wait 2');
    const m = await memory(phone.page);
    memories.push(m);
    const shown = Number.isNaN(m.tab) ? m.jsHeap + (Number.isNaN(m.wasm) ? 0 : m.wasm) : m.tab;
    line(`memory after play ${play}`, `${(shown / MB).toFixed(1)} MB`, '<= 200 MB', shown <= 200 * MB);
    console.log(`# play ${play}: tab ${(m.tab / MB).toFixed(1)} MB, JS heap ${(m.jsHeap / MB).toFixed(1)} MB, `
      + `wasm memory ${(m.wasm / MB).toFixed(1)} MB`);
  }
  if (memories.length > 1) {
    const value = (m) => (Number.isNaN(m.tab) ? m.jsHeap + (Number.isNaN(m.wasm) ? 0 : m.wasm) : m.tab);
    const perPlay = (value(memories[memories.length - 1]) - value(memories[0])) / (memories.length - 1);
    line(`memory growth per play (plays 1 to ${memories.length})`, `${(perPlay / MB).toFixed(2)} MB`, 'flat (< 1 MB)',
      perPlay < MB);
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
