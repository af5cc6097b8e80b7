// A reload keeps the player: the records the page saved (IndexedDB) bring
// back the same player and wallet, no second player is created, and the
// day's bonuses are not paid twice.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { activeAt, collectFirstStartBonuses, textAt } from './game.mjs';
import { nodeAt, session, within } from './harness.mjs';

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

// A save the game was told had landed is kept even when the tab goes at that
// very instant, before the browser's storage has been written back: the page
// is stopped dead at the first change of the player's data after the music
// is switched off (a setting kept only on the phone; nothing more runs in the
// page, no write-back included), and the tab is closed. The page opened again
// has the music off.
test('a save outlives its tab closed before the write-back', { timeout: 300_000 }, async () => {
  const s = await session('closedtab');
  let passed = false;
  try {
    const phone = await s.open();
    await phone.load(s.server.pageUrl);
    await collectFirstStartBonuses(phone);
    const toProfile = async () => {
      await phone.control('tap Header/ProfileButton');
      await phone.control('wait-scene Profile 30');
      await phone.control('wait 1');
    };
    await toProfile();
    assert.equal(nodeAt(await phone.dump(), 'SoundCard/BgmRow/Toggle').isOn, true);

    const stopped = phone.page.waitForEvent('console', {
      predicate: (message) => message.text().startsWith('stopped at '),
      timeout: 60_000,
    });
    phone.page.evaluate(() => {
      const persist = Module.vexPersist;
      Module.vexPersist = function() {
        persist.apply(this, arguments);
        console.log(`stopped at ${arguments[0]}`);
        for (;;) { /* the tab's last instant */ }
      };
      window.vexiloraControl('tap SoundCard/BgmRow/Toggle');
    }).catch(() => { /* the page is closed under it */ });
    const last = (await stopped).text();
    await within(phone.page.close({ runBeforeUnload: false }), 30_000, 'the stopped tab to close');

    phone.page = await phone.context.newPage();
    phone.watch(phone.page);
    await phone.load(s.server.pageUrl);
    await phone.control('wait-scene Top 60');
    await phone.control('wait 2');
    await toProfile();
    assert.equal(nodeAt(await phone.dump(), 'SoundCard/BgmRow/Toggle').isOn, false, last);
    passed = true;
  } finally {
    await s.end(passed);
  }
});
