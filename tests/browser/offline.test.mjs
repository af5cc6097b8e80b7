// The browser going offline: the game hears it from the browser (no request
// has to fail first) and shows its network notice when the player asks for
// something that needs the server.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { activeAt, collectFirstStartBonuses } from './game.mjs';
import { session, waitDump } from './harness.mjs';

test('the network notice shows once the browser is offline', { timeout: 300_000 }, async () => {
  const s = await session('offline');
  let passed = false;
  try {
    const phone = await s.open();
    await phone.load(s.server.pageUrl);
    await collectFirstStartBonuses(phone);
    assert.equal(activeAt(await phone.dump(), 'NetworkPopup'), false, 'online: no notice');

    await phone.context.setOffline(true);
    assert.equal(await phone.page.evaluate(() => navigator.onLine), false);
    // The running election's screen asks for the server on its visit.
    await phone.control('tap RankingButtons/RankingButton');
    await phone.control('wait-scene Ranking 30');
    await waitDump(phone, (dump) => activeAt(dump, 'NetworkPopup/Panel/Button'), 10, 'the network notice');

    // Back online, the notice closes on its button and stays closed.
    await phone.context.setOffline(false);
    await phone.control('wait 1');
    await phone.control('tap NetworkPopup/Panel/Button');
    await waitDump(phone, (dump) => !activeAt(dump, 'NetworkPopup/Panel/Button'), 10, 'the notice to close');
    passed = true;
  } finally {
    await s.end(passed);
  }
});
