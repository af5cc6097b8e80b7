// Characters outside the page's preloaded fonts: the page fetches the whole
// face as a file of its own the first time the game shows such a character,
// and only then, and the character is drawn from it instead of the
// missing-glyph box.
//
// The nickname field shows what is typed: 鷗 (outside the preloaded fonts,
// in the whole face) is compared with U+E000, a private-use character that
// no face has, which stays the box. A fetch that fails is tried again once
// the browser is back online.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { chooseFavourite, collectFirstStartBonuses, nodeAt } from './game.mjs';
import { session, waitDump, within } from './harness.mjs';

const kField = 'EditUserPopup/Panel/UserNameInput';
const kCanvas = { width: 750, height: 1334 };

function isFallbackFont(url) {
  return /\/play\/fallback\.[0-9a-f]{12}\.otf$/.test(new URL(url).pathname);
}

// A screenshot of the field's first letter, its caret (right of the
// letter, blinking) left out: the canvas's letterbox in the page's CSS
// pixels, as the game fits its picture to the window.
async function firstLetter(phone) {
  const node = nodeAt(await phone.dump(), kField);
  const { width, height } = phone.page.viewportSize();
  const scale = Math.min(width / kCanvas.width, height / kCanvas.height);
  const left = (width - kCanvas.width * scale) / 2;
  const top = (height - kCanvas.height * scale) / 2;
  const [x, y, w, h] = node.rect;
  const cx = x + w / 2;
  const cy = y + h / 2;
  // One letter of the field's size-36 text is about 36 units wide, centred.
  const clip = { x: left + (cx - 16) * scale, y: top + (cy - 22) * scale, width: 28 * scale, height: 44 * scale };
  return phone.page.screenshot({ clip });
}

// How many pixels of two screenshots of one size differ clearly, decoded by
// the page itself.
async function differingPixels(phone, a, b) {
  return phone.page.evaluate(async ([pngA, pngB]) => {
    const pixels = async (base64) => {
      const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${base64}`)).blob());
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    };
    const [one, two] = [await pixels(pngA), await pixels(pngB)];
    if (one.length !== two.length) return -1;
    let count = 0;
    for (let i = 0; i < one.length; i += 4) {
      const channel = (c) => Math.abs(one[i + c] - two[i + c]);
      if (Math.max(channel(0), channel(1), channel(2)) > 48) ++count;
    }
    return count;
  }, [a.toString('base64'), b.toString('base64')]);
}

async function typeInField(phone, text) {
  await phone.control(`type ${text}`);
  await waitDump(phone, (d) => nodeAt(d, kField)?.text === text, 10, `"${text}" in the nickname field`);
  await phone.control('wait 0.5');
}

test('a character outside the preloaded fonts is drawn from the fallback font, fetched only then',
  { timeout: 600_000 }, async () => {
    const s = await session('fallbackfont');
    let passed = false;
    try {
      const phone = await s.open();
      const fetched = [];
      phone.page.on('request', (request) => {
        if (isFallbackFont(request.url())) fetched.push(request.url());
      });
      await phone.load(s.server.pageUrl);
      await collectFirstStartBonuses(phone);
      await chooseFavourite(phone);
      // The first visit's screens show only characters of the preloaded fonts.
      assert.deepEqual(fetched, [], 'the fallback font was fetched with nothing to draw from it');

      // The player ranking asks a player without a nickname for one.
      await phone.control('tap RankingButtons/UserRankingButton');
      await phone.control(`wait-for ${kField} 10`);
      await phone.control('wait 1');
      const fallbackAnswer = phone.page.waitForResponse((r) => isFallbackFont(r.url()), { timeout: 60_000 });
      const loaded = phone.page.waitForEvent('console', {
        predicate: (message) => message.text().includes('the fallback font is in use'),
        timeout: 90_000,
      });
      await typeInField(phone, '鷗');
      const answer = await fallbackAnswer;
      assert.equal(answer.status(), 200);
      // Precompressed, and cached for good under its hashed name.
      const headers = await answer.allHeaders();
      assert.equal(headers['content-encoding'], 'br');
      assert.match(headers['cache-control'], /immutable/);
      await within(loaded, 90_000, 'the fallback font handed to the game');
      await phone.control('wait 0.5');
      const drawn = await firstLetter(phone);
      // Drawn again only when something changes: the same letter, the same pixels.
      await phone.control('wait 0.5');
      assert.equal(await differingPixels(phone, drawn, await firstLetter(phone)), 0, 'the letter holds still');

      // The box, as the game draws a character no face has.
      await phone.control('key backspace');
      await typeInField(phone, '\uE000');
      const box = await firstLetter(phone);
      const differing = await differingPixels(phone, drawn, box);
      assert.ok(differing > 100, `鷗 is drawn as the missing-glyph box (${differing} pixels differ)`);

      // Back to 鷗: the same glyph as before, and the font was fetched once.
      await phone.control('key backspace');
      await typeInField(phone, '鷗');
      assert.equal(await differingPixels(phone, drawn, await firstLetter(phone)), 0, '鷗 is drawn as before');
      assert.equal(fetched.length, 1, `the fallback font was fetched ${fetched.length} times`);
      passed = true;
    } finally {
      await s.end(passed);
    }
  });

test('a fallback font that could not be fetched is fetched again once the browser is back online',
  { timeout: 600_000 }, async () => {
    const s = await session('fallbackfont-offline');
    let passed = false;
    try {
      const phone = await s.open();
      await phone.load(s.server.pageUrl);
      await collectFirstStartBonuses(phone);
      await chooseFavourite(phone);
      await phone.control('tap RankingButtons/UserRankingButton');
      await phone.control(`wait-for ${kField} 10`);
      await phone.control('wait 1');

      const failed = phone.page.waitForEvent('console', {
        predicate: (message) => message.text().includes('the fallback font could not be loaded'),
        timeout: 60_000,
      });
      await phone.context.setOffline(true);
      await typeInField(phone, '鷗');
      await failed;
      const loaded = phone.page.waitForEvent('console', {
        predicate: (message) => message.text().includes('the fallback font is in use'),
        timeout: 90_000,
      });
      await phone.context.setOffline(false);
      await loaded;
      passed = true;
    } finally {
      await s.end(passed);
    }
  });
