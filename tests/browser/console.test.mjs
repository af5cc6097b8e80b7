// The operators' console in Debian's Chromium against a real server: the
// login (a wrong token refused and slowed), the live totals taking a vote
// cast through the game's endpoint, a bad quiz set's problems listed and a
// good one published (check_update.py answers its number), a reported quiz
// with its report, a cleared nickname in the audit log, and a screenshot of
// every page on a desktop and on a phone.

import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';

import { consoleSession, kDesktop, kPhone, within } from './harness.mjs';

const kToken = 'browser-console-token-0123456789';
const here = path.dirname(fileURLToPath(import.meta.url));
const kSampleQuizzes = path.join(here, '..', '..', 'backend', 'content', 'quizzes.json');

function shotsDir() {
  const dir = process.env.VEX_CONSOLE_SHOTS || path.join(process.env.VEX_BROWSER_OUT || '/tmp', 'console-shots');
  mkdirSync(dir, { recursive: true });
  return dir;
}

async function logIn(page, baseUrl, token = kToken) {
  await page.goto(`${baseUrl}/console/`);
  await page.waitForURL(`${baseUrl}/console/login`);
  await page.fill('input[name=token]', token);
  await Promise.all([page.waitForURL(/\/console\/(login\?.*)?$/), page.click('button[type=submit]')]);
}

// Opens a view and waits until its script has drawn it.
async function view(page, url) {
  await page.goto(url);
  await page.waitForSelector('body[data-ready]', { timeout: 20_000 });
}

test('a wrong token is refused and slowed; the right one logs in', { timeout: 120_000 }, async () => {
  const s = await consoleSession('console-login', { token: kToken });
  let passed = false;
  try {
    const page = await s.open();
    await logIn(page, s.server.baseUrl, 'not-the-token-at-all');
    await page.getByText('トークンが違います').waitFor();
    assert.equal(new URL(page.url()).pathname, '/console/login');
    // Straight away even the right token waits.
    await logIn(page, s.server.baseUrl);
    await page.getByText(/秒待ってから/).waitFor();
    await page.waitForTimeout(1200);
    await logIn(page, s.server.baseUrl);
    await page.waitForSelector('body[data-ready="live"]');
    const cookies = await page.context().cookies();
    const session = cookies.find((c) => c.name === 'vex_console');
    assert.ok(session, JSON.stringify(cookies));
    assert.equal(session.httpOnly, true);
    assert.equal(session.sameSite, 'Strict');
    assert.equal(session.path, '/console/');
    // The page's script cannot read it.
    assert.equal(await page.evaluate(() => document.cookie), '');
    passed = true;
  } finally {
    await s.end(passed);
  }
});

test('the live totals take a vote cast through the game\'s endpoint', { timeout: 120_000 }, async () => {
  const s = await consoleSession('console-live', { token: kToken });
  let passed = false;
  try {
    const page = await s.open();
    await logIn(page, s.server.baseUrl);
    await page.waitForSelector('body[data-ready="live"]');
    const row = page.locator('[data-group="vexilora"] [data-member="夏目 りんか"] .pts');
    const before = Number((await row.textContent()).replace(/[^0-9]/g, ''));
    assert.equal(before, await s.server.runningPoints('夏目 りんか'));
    assert.equal((await s.server.api('add_point.py', { name: '夏目 りんか', point: '4321' })).ret, 1);
    // Without a reload: the page polls every few seconds.
    await within(page.waitForFunction(
      ([want]) => document.querySelector('[data-group="vexilora"] [data-member="夏目 りんか"] .pts')?.textContent.replace(/[^0-9]/g, '') === want,
      [String(before + 4321)], { timeout: 15_000 }), 20_000, 'the vote in the live totals');
    passed = true;
  } finally {
    await s.end(passed);
  }
});

test('a bad quiz set lists its problems; a good one is published', { timeout: 180_000 }, async () => {
  const s = await consoleSession('console-quizsets', { token: kToken });
  let passed = false;
  try {
    const page = await s.open();
    await logIn(page, s.server.baseUrl);
    const first = Number((await s.server.api('check_update.py')).quiz_update);
    const sample = JSON.parse(readFileSync(kSampleQuizzes, 'utf8'));

    const bad = structuredClone(sample);
    delete bad.quiz[0].answer;
    bad.quiz[1].group = '12';
    bad.quiz[2].question_image = 'no_such_picture';
    await view(page, `${s.server.baseUrl}/console/quizsets`);
    await page.fill('#quiz-text', JSON.stringify(bad));
    await page.click('#check');
    const problems = page.locator('#check-result ul.problems li');
    await problems.first().waitFor();
    const listed = await problems.allTextContents();
    assert.equal(listed.length, 3, listed.join('\n'));
    assert.match(listed[0], /"answer" がないか/);
    assert.match(listed[1], /グループ 12/);
    assert.match(listed[2], /no_such_picture\.jpg/);
    assert.equal(await page.isDisabled('#publish'), true);
    await page.screenshot({ path: path.join(shotsDir(), 'quizsets-problems-desktop.png'), fullPage: false });

    await page.fill('#quiz-text', JSON.stringify(sample));
    await page.click('#check');
    await page.getByText('問題はありません').waitFor();
    assert.equal(await page.locator('#preview .quiz').count(), sample.quiz.length);
    await page.screenshot({ path: path.join(shotsDir(), 'quizsets-preview-desktop.png') });
    await page.click('#publish');
    await page.click('#confirm-ok');
    await page.getByText(`imported quiz set ${first + 1}`).waitFor();
    assert.equal(Number((await s.server.api('check_update.py')).quiz_update), first + 1);
    passed = true;
  } finally {
    await s.end(passed);
  }
});

test('a reported quiz shows with its report; a cleared nickname shows in the audit log', { timeout: 180_000 }, async () => {
  const s = await consoleSession('console-changes', { token: kToken, label: 'mika' });
  let passed = false;
  try {
    const page = await s.open();
    await logIn(page, s.server.baseUrl);
    const player = await s.server.api('get_user.py', { user_id: '1' });
    assert.ok(player.user_name, JSON.stringify(player));
    assert.equal((await s.server.api('report_mistake.py', { user_id: '1', quiz_id: '12' })).ret, 1);

    await view(page, `${s.server.baseUrl}/console/reports`);
    const report = page.locator('[data-reported="12"]');
    await report.waitFor();
    assert.match(await report.locator('h2').textContent(), /クイズ 12: 1 件/);
    assert.ok((await report.locator('.quiz .question').first().textContent()).length > 0);
    assert.match(await report.locator('table').textContent(), new RegExp(`1 ${player.user_name}`));

    await view(page, `${s.server.baseUrl}/console/players?q=${encodeURIComponent(player.user_name)}`);
    await page.click('button[data-action="clear-name"]');
    await page.click('#confirm-ok');
    await page.getByText('nickname of player vexilora/1 cleared').waitFor();
    assert.equal((await s.server.api('get_user.py', { user_id: '1' })).user_name, '');

    await view(page, `${s.server.baseUrl}/console/audit`);
    const entry = page.locator('tbody tr').first();
    assert.match(await entry.textContent(), /mika/);
    assert.match(await entry.textContent(), /ニックネームを消去: プレイヤー vexilora\/1/);
    assert.match(await entry.textContent(), new RegExp(player.user_name));
    await page.screenshot({ path: path.join(shotsDir(), 'audit-entry-desktop.png') });
    passed = true;
  } finally {
    await s.end(passed);
  }
});

test('every page, on a desktop and on a phone', { timeout: 240_000 }, async () => {
  const s = await consoleSession('console-pages', { token: kToken });
  let passed = false;
  try {
    // Something to show on every page.
    await s.server.api('report_mistake.py', { user_id: '3', quiz_id: '170' });
    // A vote after the server's first sample of the election's total, so that
    // the hour's plot has a bar.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await s.server.api('add_point.py', { name: '朝凪 ひより', point: '500' });
    const shots = shotsDir();
    for (const [device, name] of [[kDesktop, 'desktop'], [kPhone, 'phone']]) {
      const page = await s.open(device);
      await page.goto(`${s.server.baseUrl}/console/login`);
      await page.screenshot({ path: path.join(shots, `login-${name}.png`) });
      await logIn(page, s.server.baseUrl);
      await page.waitForSelector('body[data-ready]');
      for (const [pagePath, shot] of [['', 'live'], ['elections', 'elections'], ['players?q=1', 'players'],
        ['reports', 'reports'], ['quizsets', 'quizsets'], ['settings', 'settings'], ['audit', 'audit'], ['health', 'health']]) {
        await view(page, `${s.server.baseUrl}/console/${pagePath}`);
        assert.equal(await page.locator('.notice.bad').count(), 0, `${shot}: ${await page.locator('main').textContent()}`);
        // One column on a phone: nothing wider than the screen.
        const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
        assert.ok(overflow <= 0, `${shot} on a ${name} is ${overflow} px too wide`);
        await page.screenshot({ path: path.join(shots, `${shot}-${name}.png`), fullPage: true, scale: 'css' });
      }
    }
    passed = true;
  } finally {
    await s.end(passed);
  }
});

test('without a token the console says it is closed', { timeout: 60_000 }, async () => {
  const s = await consoleSession('console-closed');
  let passed = false;
  try {
    const page = await s.open(kPhone);
    await view(page, `${s.server.baseUrl}/console/`);
    await page.getByText('コンソールは閉じています').waitFor();
    assert.equal(await page.locator('nav').isVisible(), false);
    await page.screenshot({ path: path.join(shotsDir(), 'closed-phone.png') });
    passed = true;
  } finally {
    await s.end(passed);
  }
});
