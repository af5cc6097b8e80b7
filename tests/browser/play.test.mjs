// A whole play in the browser, ten questions answered with taps, and its
// vote counted by the server: the favourite's points in the running election
// grow by exactly the play's points, once.
//
// The server hands out a catalogue of four-choice questions only, so that the
// test knows every answer from the question shown.

import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';

import {
  chooseFavourite, collectFirstStartBonuses, kFavourite, playFourChoiceRight, scoreToTop, startPlay, textAt,
  writeOneKindCatalogue,
} from './game.mjs';
import { admin, session, waitDump } from './harness.mjs';

test('a whole play is answered and its vote counted by the server', { timeout: 600_000 }, async () => {
  let answers;
  const s = await session('play', {
    prepare: (dataDir, dir) => {
      const file = path.join(dir, 'choice4.json');
      answers = writeOneKindCatalogue(file, 1);
      admin(dataDir, 'import-quiz', file);
    },
  });
  let passed = false;
  try {
    const phone = await s.open();
    await phone.load(s.server.pageUrl);
    await collectFirstStartBonuses(phone);
    await chooseFavourite(phone);
    const pointsBefore = await s.server.runningPoints(kFavourite);
    await startPlay(phone);

    // Every answer right; the game shows each one so.
    await playFourChoiceRight(phone, answers);

    // Once the server has counted the vote, the score screen shows the
    // favourite's standing.
    const dump = await waitDump(phone, (d) => textAt(d, 'FavoritePanel/RankingText').startsWith('現在'), 60,
      'the favourite\'s standing after the vote');
    assert.equal(textAt(dump, 'ResultCard/CorrectText'), '10');
    const pointText = textAt(dump, 'ResultCard/PointText');
    assert.match(pointText, /^\d+ pt$/);
    const points = Number.parseInt(pointText, 10);
    assert.ok(points > 0, pointText);
    assert.equal(textAt(dump, 'FavoritePanel/NameText'), kFavourite);
    assert.equal(textAt(dump, 'FavoritePanel/PointText'), `${pointsBefore + points} pt`);
    assert.equal(await s.server.runningPoints(kFavourite), pointsBefore + points);
    // The player's favourite and points are on the server too. The admin
    // command seeded the data folder without the sample players, so the
    // page's player is the first one.
    const player = await s.server.api('get_user.py', { user_id: '1' });
    assert.equal(player.ret, 1);
    assert.equal(player.favorite_member, kFavourite);
    assert.ok(Number(player.user_point) > 0, JSON.stringify(player));

    // Back on the top screen the vote has still been sent only once.
    await scoreToTop(phone);
    await phone.control('wait 2');
    assert.equal(await s.server.runningPoints(kFavourite), pointsBefore + points);
    passed = true;
  } finally {
    await s.end(passed);
  }
});
