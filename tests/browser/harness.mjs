// What every browser test shares: a real vexilora-server on a free loopback
// port serving the page folder at /play/, Debian's Chromium driven by
// playwright-core in a phone-sized touch context, and the page's automation
// (window.vexiloraControl) with bounded waits.
//
// Settings, from the environment (ctest sets them):
//   VEX_WEB_PAGE_DIR     the browser build's page folder (BUILD_WEB/web)
//   VEXILORA_SERVER_BIN  the native vexilora-server
//   VEX_CHROMIUM         Chromium's binary (default: chromium on PATH)
//   VEX_BROWSER_DEPS     the folder npm ci installed playwright-core into
//                        (default: this folder's own node_modules)
//   VEX_BROWSER_OUT      where logs and screenshots of a run go (default: a
//                        folder under the system's temporary folder)

import { execFileSync, spawn } from 'node:child_process';
import { accessSync, constants, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';

const require = createRequire(
  process.env.VEX_BROWSER_DEPS ? path.join(process.env.VEX_BROWSER_DEPS, 'package.json') : import.meta.url);
const { chromium } = require('playwright-core');

// Chromium's own traffic off, so that a test talks to loopback only; WebGL on
// SwiftShader, the software GL of a machine without a GPU.
export const kChromiumArgs = [
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-default-apps',
  '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader',
];

// A phone held upright.
export const kPhone = {
  viewport: { width: 390, height: 844 },
  deviceScaleFactor: 3,
  isMobile: true,
  hasTouch: true,
  locale: 'ja-JP',
};

// How long the page may take to draw its first frame (the whole download and
// start on loopback, in software GL on a busy machine).
const kFirstFrameMs = 90_000;

export function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set`);
  return value;
}

export function findChromium() {
  if (process.env.VEX_CHROMIUM) return process.env.VEX_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not in this folder
      }
    }
  }
  throw new Error('no chromium on PATH (scripts/setup installs Debian\'s); or set VEX_CHROMIUM');
}

// A folder of this run's own, removed by the returned function.
export function scratchDir(name) {
  const base = process.env.VEX_BROWSER_OUT || tmpdir();
  mkdirSync(base, { recursive: true });
  const dir = mkdtempSync(path.join(base, `vex-browser-${name}-`));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

// Resolves with what `promise` gives, or rejects after `ms` saying `what`.
export function within(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out after ${ms} ms: ${what}`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

export class ReferenceServer {
  // Starts `vexilora-server serve` on a free loopback port with its data in
  // dataDir and the page folder at /play/, and resolves once it says where
  // it serves.
  static async start({ dataDir, pageDir, extra = [] }) {
    const server = new ReferenceServer();
    server.log = '';
    server.child = spawn(required('VEXILORA_SERVER_BIN'),
      ['serve', '--listen', '127.0.0.1:0', '--data', dataDir, '--web', pageDir, '--sample-players', ...extra],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    server.exited = new Promise((resolve) => server.child.on('exit', (code, signal) => resolve(code ?? signal)));
    const serving = new Promise((resolve, reject) => {
      const take = (chunk) => {
        server.log += chunk;
        const found = /serving (http:\/\/127\.0\.0\.1:\d+)/.exec(server.log);
        if (found) resolve(found[1]);
      };
      server.child.stdout.setEncoding('utf8').on('data', take);
      server.child.stderr.setEncoding('utf8').on('data', take);
      server.exited.then((code) => reject(new Error(`the server exited (${code}):\n${server.log}`)));
    });
    server.baseUrl = await within(serving, 30_000, 'the server\'s "serving" line');
    return server;
  }

  get pageUrl() {
    return `${this.baseUrl}/play/`;
  }

  // An endpoint's JSON answer, as the game reads it.
  async api(endpoint, params = {}) {
    const query = new URLSearchParams({ app_id: 'vexilora', ...params });
    const res = await within(fetch(`${this.baseUrl}/${endpoint}?${query}`), 10_000, endpoint);
    if (!res.ok) throw new Error(`${endpoint}: HTTP ${res.status}`);
    return res.json();
  }

  // The running election's points of a member.
  async runningPoints(member) {
    const election = await this.api('get_election_now.py');
    const row = election.ranking.find((m) => m.name === member);
    if (!row) throw new Error(`${member} is not in the running election: ${JSON.stringify(election)}`);
    return Number(row.point);
  }

  async stop() {
    if (this.child.exitCode === null && this.child.signalCode === null) this.child.kill('SIGTERM');
    return within(this.exited, 15_000, 'the server to stop');
  }
}

// One phone: Chromium, a touch context and the page's tab, with what the page
// logged. `profileDir` keeps the browser's storage (IndexedDB, the cache)
// from one launch to the next.
export class Phone {
  static async open({ profileDir }) {
    const phone = new Phone();
    phone.console = [];
    phone.context = await chromium.launchPersistentContext(profileDir, {
      executablePath: findChromium(),
      headless: true,
      args: kChromiumArgs,
      ...kPhone,
    });
    phone.page = phone.context.pages()[0] || (await phone.context.newPage());
    phone.watch(phone.page);
    return phone;
  }

  watch(page) {
    page.on('console', (message) => this.console.push(`[${message.type()}] ${message.text()}`));
    page.on('pageerror', (error) => this.console.push(`[pageerror] ${error.message}`));
  }

  // Opens (or reloads) the page and waits until it has drawn its first frame
  // and its automation answers.
  async load(url, { reload = false } = {}) {
    const drawn = this.page.waitForEvent('console', {
      predicate: (message) => message.text().includes('first frame drawn'),
      timeout: kFirstFrameMs,
    });
    if (reload) await this.page.reload({ waitUntil: 'commit' });
    else await this.page.goto(url, { waitUntil: 'commit' });
    await drawn;
    await this.page.waitForFunction(() => typeof window.vexiloraControl === 'function', null, { timeout: 10_000 });
  }

  // One automation command: the page's JSON answer; a refused command throws
  // with the answer and the end of the page's log.
  async control(line, { timeoutMs = 90_000 } = {}) {
    const reply = await within(this.page.evaluate((l) => window.vexiloraControl(l), line), timeoutMs, line);
    if (!reply || reply.ok !== true) {
      throw new Error(`"${line}" failed: ${JSON.stringify(reply)}\n${this.logTail()}`);
    }
    return reply;
  }

  // The scene's node tree and the persistent one above it (where popups
  // shown over every scene live), as one list to search.
  async dump() {
    const { dump } = await this.control('dump');
    return [dump.nodes, dump.persistent];
  }

  logTail(lines = 40) {
    return this.console.slice(-lines).join('\n');
  }

  async close(outDir, name) {
    if (outDir) writeFileSync(path.join(outDir, `${name}-console.txt`), this.console.join('\n'));
    await this.context.close();
  }
}

// The node at a "/"-joined path in a dump, or null.
export function nodeAt(node, wanted) {
  if (!node) return null;
  if (Array.isArray(node)) {
    for (const child of node) {
      const found = nodeAt(child, wanted);
      if (found) return found;
    }
    return null;
  }
  if (node.path === wanted) return node;
  return node.children ? nodeAt(node.children, wanted) : null;
}

export function textAt(dump, wanted) {
  const node = nodeAt(dump, wanted);
  return node ? node.text ?? '' : `<no ${wanted}>`;
}

export function activeAt(dump, wanted) {
  const node = nodeAt(dump, wanted);
  return Boolean(node && node.active);
}

// Waits in the page (`wait 0.25` at a time) until `done` holds on a fresh
// dump, for at most `seconds`; the last dump.
export async function waitDump(phone, done, seconds, what) {
  let dump = await phone.dump();
  for (let t = 0; !done(dump); t += 0.25) {
    if (t > seconds) throw new Error(`timed out waiting for ${what}\n${JSON.stringify(dump).slice(0, 3000)}`);
    await phone.control('wait 0.25');
    dump = await phone.dump();
  }
  return dump;
}

// `vexilora-server admin --data dataDir ...args`; its output.
export function admin(dataDir, ...args) {
  return execFileSync(required('VEXILORA_SERVER_BIN'), ['admin', '--data', dataDir, ...args],
    { encoding: 'utf8', timeout: 60_000 });
}

// A phone and a server for one test, with everything removed afterwards.
// `prepare(dataDir, dir)` runs before the server starts (admin commands on
// its new data folder).
export async function session(name, { prepare } = {}) {
  const scratch = scratchDir(name);
  const dataDir = path.join(scratch.dir, 'server');
  if (prepare) await prepare(dataDir, scratch.dir);
  const server = await ReferenceServer.start({ dataDir, pageDir: required('VEX_WEB_PAGE_DIR') });
  const profileDir = path.join(scratch.dir, 'profile');
  let phone = null;
  const s = {
    server,
    dir: scratch.dir,
    profileDir,
    get phone() {
      return phone;
    },
    async open() {
      phone = await Phone.open({ profileDir });
      return phone;
    },
    async closePhone() {
      if (phone) await phone.close(scratch.dir, name);
      phone = null;
    },
    async end(passed) {
      await s.closePhone();
      await server.stop();
      if (passed && !process.env.VEX_BROWSER_KEEP) scratch.remove();
      else console.log(`# kept ${scratch.dir}\n# server log:\n${server.log.slice(-4000)}`);
    },
  };
  return s;
}
