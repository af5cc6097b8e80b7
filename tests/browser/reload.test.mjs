// A reload keeps the player: the records the page saved (IndexedDB) bring
// back the same player and wallet, no second player is created, and the
// day's bonuses are not paid twice.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { activeAt, collectFirstStartBonuses, textAt } from './game.mjs';
import { session } from './harness.mjs';

test('a reload keeps the same player and wallet', { timeout: 300_000 }, async () => {
  const s = await session('reload');
  let passed = false;
  try {
    let phone = await s.open();
    await phone.load(s.server.pageUrl);
    await collectFirstStartBonuses(phone);
    await phone.control('expect-text Header/Coin/CoinText 1000');

    // The same tab reloaded, then the browser closed and opened again on the
    // same profile.
    for (const how of ['reload', 'reopen']) {
      if (how === 'reload') {
        await phone.load(s.server.pageUrl, { reload: true });
      } else {
        await s.closePhone();
        phone = await s.open();
        await phone.load(s.server.pageUrl);
      }
      await phone.control('wait-scene Top 60');
      // The visit's requests and whatever popups they would bring.
      await phone.control('wait 5');
      const dump = await phone.dump();
      assert.equal(textAt(dump, 'Header/Coin/CoinText'), '1000', how);
      assert.equal(activeAt(dump, 'DailyHeartGiftPopup'), false, how);
      assert.equal(activeAt(dump, 'LoginBonusScreen'), false, how);
      assert.equal((await s.server.api('get_user.py', { user_id: '37' })).ret, 1, how);
      assert.equal((await s.server.api('get_user.py', { user_id: '38' })).ret, 110, `${how}: a second player`);
    }
    passed = true;
  } finally {
    await s.end(passed);
  }
});
