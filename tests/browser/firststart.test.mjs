// A first start in a phone's browser: the page from the server's /play/,
// cross-origin isolated, the player created on the server through the page's
// own origin, and the first start's popups taken through to the top screen.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { collectFirstStartBonuses, textAt } from './game.mjs';
import { session } from './harness.mjs';

test('a first start goes through the popups to the top screen', { timeout: 300_000 }, async () => {
  const s = await session('firststart');
  let passed = false;
  try {
    const phone = await s.open();
    await phone.load(s.server.pageUrl);
    // The isolation headers took: threads may share memory.
    assert.equal(await phone.page.evaluate(() => window.crossOriginIsolated), true);
    assert.equal(await phone.page.evaluate(() => typeof SharedArrayBuffer), 'function');

    await collectFirstStartBonuses(phone);
    await phone.control('expect-text Header/Coin/CoinText 1000');
    const dump = await phone.dump();
    assert.equal(textAt(dump, 'Header/Coin/CoinText'), '1000');

    // The server issued the first id above the 36 sample players, and only it.
    assert.equal((await s.server.api('get_user.py', { user_id: '37' })).ret, 1);
    assert.equal((await s.server.api('get_user.py', { user_id: '38' })).ret, 110);
    passed = true;
  } finally {
    await s.end(passed);
  }
});
