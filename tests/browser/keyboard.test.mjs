// The typed answer through the phone's keyboard path: real key presses (and
// an input method's composition) go into the page's hidden text input, which
// follows the question's answer field, and reach the game as typed text.
//
// The server hands out a catalogue of typed-answer questions only.

import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';

import {
  activeAt, answerShown, chooseFavourite, collectFirstStartBonuses, nodeAt, startPlay, textAt, waitQuestion,
  writeOneKindCatalogue,
} from './game.mjs';
import { admin, session, waitDump } from './harness.mjs';

// The typed answer's entry field, which the view opens with the question
// and which has the focus while it is up.
const kField = 'OnScreenKeyboard/Card/Field';
const kShownAnswer = 'TypeTextInputView/Panel/FormImage/Text';

function field(dump) {
  const node = nodeAt(dump, kField);
  return node && node.active ? node : null;
}

// Enter finishes the entry: the field goes and the view shows what was typed.
async function finishEntry(phone, text) {
  await phone.page.keyboard.press('Enter');
  await waitDump(phone, (d) => !field(d) && textAt(d, kShownAnswer) === text, 10, `"${text}" entered`);
}

test('the typed answer comes from real key presses into the hidden input', { timeout: 600_000 }, async () => {
  let answers;
  const s = await session('keyboard', {
    prepare: (dataDir, dir) => {
      const file = path.join(dir, 'typed.json');
      answers = writeOneKindCatalogue(file, 4);
      admin(dataDir, 'import-quiz', file);
    },
  });
  let passed = false;
  try {
    const phone = await s.open();
    const { page } = phone;
    await phone.load(s.server.pageUrl);
    await collectFirstStartBonuses(phone);
    await chooseFavourite(phone);
    await startPlay(phone);

    // Question 1: the right answer typed key by key (an input method commits
    // the Japanese letters), then Enter.
    let dump = await waitQuestion(phone, 1);
    assert.equal(activeAt(dump, 'TypeTextInputView'), true);
    const answer = answers.get(textAt(dump, 'QuestionCard/QuestionText'));
    assert.ok(answer, textAt(dump, 'QuestionCard/QuestionText'));
    // The field has the keyboard's focus: the page's own text input.
    assert.ok(['INPUT', 'TEXTAREA'].includes(await page.evaluate(() => document.activeElement?.tagName)));
    const typed = (d) => field(d)?.text;
    await page.keyboard.type(answer, { delay: 30 });
    await waitDump(phone, (d) => typed(d) === answer, 10, `"${answer}" in the answer field`);
    // A wrong letter typed and taken back with Backspace.
    await page.keyboard.type('x');
    await waitDump(phone, (d) => typed(d) === `${answer}x`, 10, 'the extra letter');
    await page.keyboard.press('Backspace');
    await waitDump(phone, (d) => typed(d) === answer, 10, 'the letter taken back');
    await finishEntry(phone, answer);
    await phone.control('tap TypeTextInputView/Panel/OkButton');
    assert.equal(await answerShown(phone), true, `"${answer}" was taken as right`);
    await phone.control('tap AnswerScreen/Panel/NextButton');

    // Question 2: a composition in progress shows in the field as it is
    // composed, and what the input method commits is what the game gets; a
    // wrong answer this time.
    dump = await waitQuestion(phone, 2);
    assert.equal(activeAt(dump, 'TypeTextInputView'), true);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Input.imeSetComposition', { text: 'へん', selectionStart: 2, selectionEnd: 2 });
    await waitDump(phone, (d) => field(d)?.composition === 'へん', 10, 'the composition shown');
    assert.equal(field(await phone.dump()).text, '', 'a composition is not text yet');
    await cdp.send('Input.insertText', { text: '返事' });
    dump = await waitDump(phone, (d) => field(d)?.text === '返事', 10, 'the committed text');
    assert.equal(field(dump).composition, undefined, 'no composition left');
    await finishEntry(phone, '返事');
    await phone.control('tap TypeTextInputView/Panel/OkButton');
    assert.equal(await answerShown(phone), false, '返事 is no answer of the catalogue');
    assert.ok(nodeAt(await phone.dump(), 'AnswerScreen/Panel/NextButton'));
    passed = true;
  } finally {
    await s.end(passed);
  }
});
