// The game's own steps as a player takes them in the page: the first start's
// popups, the favourite member, a play's questions, and a quiz catalogue of
// one kind of question for the server to hand out.

import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { activeAt, nodeAt, textAt, waitDump } from './harness.mjs';

const kSourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

// The favourite the plays vote for: the third row of the member list.
export const kFavourite = '氷室 あおい';

// The first start, on a new profile: the player is created, the heart gift
// shows over the login bonus card, then the card's coins.
export async function collectFirstStartBonuses(phone) {
  await phone.control('wait-scene Top 60');
  await phone.control('wait-for DailyHeartGiftPopup/Panel/DoneButton 60');
  await phone.control('wait 1');
  await phone.control('tap DailyHeartGiftPopup/Panel/DoneButton');
  await phone.control('wait 1');
  await phone.control('tap LoginBonusScreen/Card/DoneButton');
  await phone.control('wait-for LoginBonusPopup/Panel/DoneButton 10');
  await phone.control('wait 1');
  await phone.control('expect-text LoginBonusPopup/Panel/BonusText コインを1000枚GET!!');
  await phone.control('tap LoginBonusPopup/Panel/DoneButton');
  await phone.control('wait 2');
}

export async function chooseFavourite(phone) {
  await phone.control('tap UserMemberButton');
  await phone.control('wait-scene Member 30');
  await phone.control('wait 1');
  await phone.control('tap MemberList/Content/MemberRow3/Button');
  await phone.control('wait-scene Top 30');
  await phone.control('wait 2');
  await phone.control(`expect-text FavoriteCard/FavoriteNameText "${kFavourite}"`);
}

// Play → the first level → pre-play → the first question.
export async function startPlay(phone) {
  await phone.control('tap LevelButton');
  await phone.control('wait-scene Level 30');
  await phone.control('wait 1');
  await phone.control('tap LevelList/Content/Image1/Button');
  await phone.control('wait-scene Start 30');
  await phone.control('wait 1');
  await phone.control('tap StartButton');
  await phone.control('wait-scene Quiz 60');
}

// Waits for question `step` (1 to 10) to be open: its text written out and its
// answer timer running (two dumps a quarter second apart differ); the dump.
export async function waitQuestion(phone, step) {
  const stepText = `${step} / 10`;
  let lastTime = '';
  await waitDump(phone, (dump) => {
    const time = textAt(dump, 'TimerBar/TimeText');
    const running = lastTime !== '' && time !== lastTime;
    lastTime = textAt(dump, 'QuizBar/StepText') === stepText ? time : '';
    return running && textAt(dump, 'QuestionCard/QuestionText') !== '';
  }, 60, `question ${stepText}`);
  // Let the choices pop in.
  await phone.control('wait 0.5');
  return phone.dump();
}

// The answer screen after a question: whether it says right.
export async function answerShown(phone) {
  await phone.control('wait-for AnswerScreen/Panel/NextButton 20');
  await phone.control('wait 0.6');
  const dump = await phone.dump();
  return nodeAt(dump, 'AnswerScreen/WinLostImage')?.sprite === 'answerScreen/seikai001';
}

// Ten four-choice questions answered right from the catalogue's answers (by
// shown question), each through its answer screen; ends on the score screen.
export async function playFourChoiceRight(phone, answers) {
  const toggles = [1, 2, 3, 4].map((i) => `TypeChoice4View/Panel/Toggle${i}`);
  for (let step = 1; step <= 10; ++step) {
    let dump = await waitQuestion(phone, step);
    if (!activeAt(dump, 'TypeChoice4View')) throw new Error(`question ${step} is not a four-choice one`);
    // The question's text and its choices, once both are this question's.
    const rightToggle = (d) => {
      const answer = answers.get(textAt(d, 'QuestionCard/QuestionText'));
      return answer && toggles.find((t) => activeAt(d, t) && shown(textAt(d, `${t}/Text`)) === shown(answer));
    };
    dump = await waitDump(phone, rightToggle, 10, `question ${step}'s right answer among its choices`);
    const toggle = rightToggle(dump);
    await phone.control(`tap ${toggle}`);
    await phone.control('tap TypeChoice4View/Panel/OkButton');
    if (!(await answerShown(phone))) throw new Error(`question ${step}: ${textAt(dump, `${toggle}/Text`)} was not taken as right`);
    await phone.control('tap AnswerScreen/Panel/NextButton');
  }
  await phone.control('wait-scene Score 60');
}

// From the score screen, once the vote is counted (the favourite's standing
// shows), past a challenge reward or level-up offer, back to the top screen.
export async function scoreToTop(phone) {
  let dump = await waitDump(phone, (d) => textAt(d, 'FavoritePanel/RankingText').startsWith('現在'), 60,
    'the favourite\'s standing after the vote');
  if (activeAt(dump, 'BonusScreen/Popup/DoneButton')) {
    await phone.control('tap BonusScreen/Popup/DoneButton');
    await phone.control('wait 2');
    dump = await phone.dump();
  }
  if (activeAt(dump, 'LevelupScreen/Popup/NoButton')) {
    await phone.control('tap LevelupScreen/Popup/NoButton');
    await phone.control('wait 2');
  }
  await phone.control('tap Buttons/BackButton');
  await phone.control('wait-scene Top 30');
  return dump;
}

// The game shows catalogue texts with their spaces as ideographic spaces.
export function shown(text) {
  return text.replace(/[ \t\r\n]/g, '\u3000');
}

// A catalogue of the sample quizzes of one type only, spread over the eleven
// groups a level draws from (at least `perGroup` in each, repeated under new
// ids where the type has too few), written to `file` for `admin import-quiz`.
// Answers the quizzes by their shown question.
export function writeOneKindCatalogue(file, type, perGroup = 3) {
  const sample = JSON.parse(readFileSync(path.join(kSourceDir, 'backend', 'content', 'quizzes.json'), 'utf8'));
  const kind = sample.quiz.filter((q) => q.type === String(type));
  if (kind.length === 0) throw new Error(`no quiz of type ${type} in the sample catalogue`);
  const quizzes = [];
  const total = Math.max(kind.length, 11 * perGroup);
  for (let i = 0; i < total; ++i) {
    const q = kind[i % kind.length];
    quizzes.push({ ...q, id: String(i + 1), group: String((i % 11) + 1), question_image: '', answer_image: '' });
  }
  const used = new Set(quizzes.map((q) => q.choice_id).filter(Boolean));
  writeFileSync(file, JSON.stringify({ quiz: quizzes, choice: sample.choice.filter((c) => used.has(c.choice_id)) }));
  return new Map(quizzes.map((q) => [shown(q.question), q.answer]));
}

export { activeAt, nodeAt, textAt };
