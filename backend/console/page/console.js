// The operators' console: one small script for every view. Each view lives
// at its own address (/console/, /console/players?q=..., ...); the script
// reads the view's data from /console/api/ and builds the page with DOM
// calls only (every text a player chose, such as a nickname, goes in as
// text, never as markup).
'use strict';

const kMemberColours = {
  '朝凪 ひより': '#FF8FB1',
  '月見里 しずく': '#7CC8FF',
  '柚木 ななせ': '#FFC861',
  '氷室 あおい': '#9C8CFF',
  '夏目 りんか': '#6FD6A8',
};
const kPalette = ['#FF8FB1', '#7CC8FF', '#FFC861', '#9C8CFF', '#6FD6A8', '#FF9F7C', '#5EC8F2', '#E08CFF'];
const kLivePollMs = 3000;
const kHealthPollMs = 5000;

function colourOf(name, index) {
  return kMemberColours[name] || kPalette[index % kPalette.length];
}

// h('td', {class: 'num'}, 'text', node, ...): an element with attributes and children.
function h(tag, attrs = {}, ...children) {
  const el = document.createElement(tag);
  for (const [key, value] of Object.entries(attrs)) {
    if (value === undefined || value === null || value === false) continue;
    if (key.startsWith('on')) el.addEventListener(key.slice(2), value);
    // Through the style object: the page's policy refuses style attributes.
    else if (key === 'style') Object.assign(el.style, value);
    else el.setAttribute(key, value === true ? '' : String(value));
  }
  for (const child of children.flat()) {
    if (child === undefined || child === null || child === false) continue;
    el.append(child instanceof Node ? child : document.createTextNode(String(child)));
  }
  return el;
}

const svgNs = 'http://www.w3.org/2000/svg';
function s(tag, attrs = {}, text) {
  const el = document.createElementNS(svgNs, tag);
  for (const [key, value] of Object.entries(attrs)) el.setAttribute(key, String(value));
  if (text !== undefined) el.textContent = text;
  return el;
}

const fmt = new Intl.NumberFormat('ja-JP');
const num = (n) => fmt.format(Number(n) || 0);

function table(headers, rows, { stack = true } = {}) {
  return h('div', { class: 'scroll' },
    h('table', { class: stack ? 'stack' : '' },
      h('thead', {}, h('tr', {}, headers.map((c) => h('th', { class: c.num ? 'num' : '' }, c.label ?? c)))),
      h('tbody', {}, rows.map((row) => h('tr', {}, row.map((cell, i) => {
        const head = headers[i];
        return h('td', { class: head.num ? 'num' : '', 'data-label': head.label ?? head }, cell);
      }))))));
}

// ---------------------------------------------------------------- talking to the server

class Closed extends Error {}

async function getData(view, params = {}) {
  const query = new URLSearchParams(params).toString();
  const res = await fetch(`/console/api/${view}${query ? `?${query}` : ''}`, { credentials: 'same-origin' });
  if (res.status === 401) {
    location.assign('/console/login');
    throw new Error('ログインが必要です');
  }
  if (res.status === 403) throw new Closed();
  if (!res.ok) throw new Error(`サーバーが ${res.status} を返しました`);
  return res.json();
}

async function change(action, body) {
  const res = await fetch(`/console/api/${action}`, {
    method: 'POST',
    credentials: 'same-origin',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (res.status === 401) location.assign('/console/login');
  let answer;
  try {
    answer = await res.json();
  } catch {
    answer = { ok: false, message: `サーバーが ${res.status} を返しました` };
  }
  return answer;
}

// Asks before a change: resolves true when the operator confirms.
function confirmChange(title, ...body) {
  const dialog = document.getElementById('confirm');
  document.getElementById('confirm-title').textContent = title;
  document.getElementById('confirm-body').replaceChildren(...body.map((b) => (b instanceof Node ? b : h('p', {}, b))));
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => resolve(dialog.returnValue === 'ok'), { once: true });
    dialog.returnValue = '';
    dialog.showModal();
  });
}

// A change with its confirmation; the answer shown in `where` (`doneText`
// on success, with the server's own words beneath), and done() after a success.
async function confirmAndChange({ title, body, action, data, where, doneText, done }) {
  if (!(await confirmChange(title, ...body))) return;
  const answer = await change(action, data);
  showAnswer(where, answer, doneText);
  if (answer.ok && done) await done(answer);
}

function showAnswer(where, answer, doneText) {
  const box = h('div', { class: `notice ${answer.ok ? 'good' : 'bad'}`, role: 'status' },
    answer.ok ? doneText || '' : 'できませんでした: ',
    answer.ok && doneText ? h('div', { class: 'muted' }, answer.message || '') : answer.message || '');
  if (answer.problems && answer.problems.length) {
    box.append(h('ul', { class: 'problems' }, answer.problems.map((p) => h('li', {}, p))));
  }
  where.replaceChildren(box);
}

// ---------------------------------------------------------------- quizzes as a player sees them

const kKinds = {
  1: '四択', 2: '○×', 3: '穴埋め', 4: '文字入力', 5: '穴埋め＋文字入力', 6: '並べ替え (上から)',
  7: '並べ替え (下から)', 8: '並べ替え', 9: '複数選択',
};
function kindOf(type) {
  const t = Number(type);
  if (kKinds[t]) return kKinds[t];
  if (t >= 10 && t <= 23) {
    const effects = ['モザイク', '2枚の写真', '縦バー', '横バー', '丸窓', '縦バー2本', '横バー2本'];
    return `画像${t % 2 === 0 ? '4' : '8'}択・${effects[Math.floor((t - 10) / 2)]}`;
  }
  return `種類 ${type}`;
}

function picture(key) {
  const img = h('img', { class: 'picture', src: `/images/vexilora/photos/${encodeURIComponent(key)}.jpg`, alt: key, loading: 'lazy' });
  img.addEventListener('error', () => img.replaceWith(h('div', { class: 'picture missing' }, `画像 ${key} がありません`)));
  return img;
}

const pills = (items, answers) => h('div', { class: 'choices' },
  items.map((c) => h('span', { class: `choice${answers.includes(c) ? ' answer' : ''}` }, c)));

// A quiz as the game puts it: its question, picture and choices; the right
// ones in green. The choice kinds draw their other choices from the list;
// a yes/no quiz inserts its answer (right: ○) or one of the list (×).
function quizCard(quiz, lists) {
  const type = Number(quiz.type);
  const list = lists[quiz.choice_id] || [];
  const answers = quiz.answer ? quiz.answer.split(';') : [];
  const card = h('div', { class: 'quiz', 'data-quiz': quiz.id },
    h('div', { class: 'row' }, h('span', { class: 'kind' }, kindOf(quiz.type)),
      h('span', { class: 'muted' }, `id ${quiz.id}・グループ ${quiz.group}${quiz.choice_id ? `・選択肢 ${quiz.choice_id}` : ''}`)),
    h('div', { class: 'question' }, quiz.question),
    quiz.question_image ? picture(quiz.question_image) : null);
  if (type === 2) {
    card.append(h('div', { class: 'row' }, h('div', { class: 'yesno' }, h('span', { class: 'answer' }, '○')),
      h('div', { class: 'question' }, `「${quiz.answer}」${quiz.question_ext}`)));
    if (list.length) card.append(h('div', { class: 'muted' }, '× になる言葉'), pills(list, []));
  } else if (type === 6 || type === 7) {
    card.append(h('ol', {}, list.map((c) => h('li', {}, c))));
  } else if (type === 8) {
    card.append(h('ol', {}, answers.map((c) => h('li', {}, c))));
  } else if (type === 3 || type === 5 || type === 4) {
    card.append(h('div', { class: 'answerline' }, '答え: ', h('b', {}, quiz.answer),
      type !== 4 ? h('span', { class: 'muted' }, ` (まぎらわしい文字: セット ${quiz.choice_id})`) : ''));
  } else {
    card.append(pills([...answers, ...list.filter((c) => !answers.includes(c))], answers));
  }
  if (quiz.answer_image) card.append(h('div', { class: 'muted' }, '答えの画像'), picture(quiz.answer_image));
  return card;
}

function listsOf(set) {
  const lists = {};
  for (const c of set.choice || []) (lists[c.choice_id] ||= []).push(c.choice);
  return lists;
}

// ---------------------------------------------------------------- plots

// Bars of values by label, drawn as SVG: one series or several side by side.
function barPlot(labels, series, { height = 180, tickEvery = 1 } = {}) {
  const width = 640;
  const left = 44;
  const bottom = 26;
  const top = 10;
  const max = Math.max(1, ...series.flatMap((one) => one.values));
  const svg = s('svg', { class: 'plot', viewBox: `0 0 ${width} ${height}`, role: 'img' });
  const inner = height - top - bottom;
  for (let i = 0; i <= 4; i += 1) {
    const y = top + inner - (inner * i) / 4;
    svg.append(s('line', { x1: left, x2: width, y1: y, y2: y, stroke: '#F1E6F5' }));
    svg.append(s('text', { x: left - 6, y: y + 4, 'text-anchor': 'end' }, num(Math.round((max * i) / 4))));
  }
  const slot = (width - left) / Math.max(1, labels.length);
  const barWidth = Math.max(1, Math.min(28, (slot * 0.8) / series.length));
  labels.forEach((label, i) => {
    const start = left + i * slot + (slot - barWidth * series.length) / 2;
    series.forEach((one, k) => {
      const value = one.values[i] || 0;
      const barHeight = (inner * value) / max;
      svg.append(s('rect', {
        x: start + k * barWidth, y: top + inner - barHeight,
        width: barWidth, height: barHeight, rx: Math.min(3, barWidth / 2), fill: one.colour,
      }));
    });
    if (i % tickEvery === 0) svg.append(s('text', { x: left + i * slot + slot / 2, y: height - 8, 'text-anchor': 'middle' }, label));
  });
  return svg;
}

function legend(series) {
  return h('div', { class: 'row muted' }, series.map((one) => h('span', {},
    h('span', { class: 'swatch', style: { background: one.colour } }), one.name)));
}

// ---------------------------------------------------------------- views

const views = {};

views[''] = async (main) => {
  const totals = h('section', { class: 'card', id: 'live' }, h('h1', {}, '選挙速報'));
  const hourly = h('section', { class: 'card', id: 'hourly' }, h('h2', {}, '1時間ごとの得票'));
  const controls = h('section', { class: 'card', id: 'election-controls' }, h('h2', {}, '選挙の操作'));
  main.replaceChildren(totals, hourly, controls);
  let controlsDrawn = false;

  const draw = (data) => {
    const e = data.running;
    if (!e) {
      totals.replaceChildren(h('h1', {}, '選挙速報'), h('p', {}, '開催中の選挙はありません'));
      return;
    }
    totals.replaceChildren(
      h('h1', {}, `第${e.number}回 選挙 開催中`),
      h('p', { class: 'muted' }, `期間 ${e.period}・合計 ${num(e.points)} 票・${data.now} 現在 (${kLivePollMs / 1000} 秒ごとに更新)`),
      h('div', { class: 'grid' }, e.groups.map((g) => {
        const top = Math.max(1, ...g.members.map((m) => m.points));
        return h('div', { 'data-group': g.app_id }, h('h3', {}, g.group),
          h('div', { class: 'bars' }, g.members.map((m, i) => h('div', { class: 'member', 'data-member': m.name },
            h('span', { class: `rank r${m.rank}` }, m.rank),
            h('span', {}, m.name),
            h('span', { class: 'track' }, h('span', { class: 'fill', style: { width: `${(100 * m.points) / top}%`, background: colourOf(m.name, i) } })),
            h('span', { class: 'pts' }, `${num(m.points)} 票`)))));
      })));
    const plots = data.hourly.filter((x) => x.hours.length);
    hourly.replaceChildren(h('h2', {}, '1時間ごとの得票'),
      ...(plots.length ? [] : [h('p', { class: 'muted' }, 'まだ記録がありません (サーバーは数秒ごとに合計を記録します)')]),
      ...plots.reverse().map((x) => h('div', { 'data-election': x.number },
        h('h3', {}, `第${x.number}回 (${x.period})${x.closed ? '' : ' 開催中'}`),
        barPlot(x.hours.map((hr) => hr.hour.slice(11, 13)), [{ name: '票', colour: x.closed ? '#B79CFF' : '#FF6FA5', values: x.hours.map((hr) => hr.votes) }],
          { tickEvery: Math.max(1, Math.ceil(x.hours.length / 24)) }),
        h('p', { class: 'muted' }, `${x.hours[0].hour} から ${x.hours[x.hours.length - 1].hour} まで`))));
    if (!controlsDrawn) {
      controlsDrawn = true;
      const answer = h('div', { role: 'status' });
      const ends = h('input', { name: 'ends', value: e.ends, size: 19, 'aria-label': '新しい終了日時' });
      controls.replaceChildren(h('h2', {}, '選挙の操作'),
        h('p', { class: 'muted' }, `第${e.number}回の終了予定: ${e.ends}`),
        h('div', { class: 'row' },
          h('button', { class: 'pill danger', id: 'close-election', onclick: () => confirmAndChange({
            title: `第${e.number}回の選挙をいま締め切りますか？`,
            body: ['得票はこの時点で確定し、次の選挙が始まります。取り消せません。'],
            action: 'close-election', data: {}, where: answer, doneText: '締め切りました', done: () => setTimeout(() => location.reload(), 800),
          }) }, 'いま締め切る')),
        h('h3', {}, '期間を変える'),
        h('div', { class: 'row' }, ends,
          h('button', { class: 'pill secondary', id: 'change-end', onclick: () => confirmAndChange({
            title: '終了日時を変えますか？', body: [`第${e.number}回: ${e.ends} → ${ends.value}`],
            action: 'election-end', data: { ends: ends.value }, where: answer, doneText: '終了日時を変えました',
          }) }, '終了日時を変える')),
        answer);
    }
  };
  draw(await getData('election'));
  setInterval(async () => {
    try {
      draw(await getData('election'));
    } catch (error) {
      totals.append(h('p', { class: 'notice bad' }, `更新できませんでした: ${error.message}`));
    }
  }, kLivePollMs);
};

views.elections = async (main) => {
  const data = await getData('elections');
  const rows = data.elections.map((e) => [
    `第${e.number}回`, e.period,
    h('div', {}, e.winners.map((w) => h('div', {}, `${w.group}: `, w.winner ? h('b', {}, w.winner) : '勝者なし', w.winner ? ` (${num(w.points)} 票)` : ''))),
    h('div', {}, e.overall.map((o) => h('div', {}, o.top.length ? o.top.map((p) => `${p.rank}位 ${p.name}`).join('、') : '得票なし'))),
  ]);
  main.replaceChildren(h('section', { class: 'card' }, h('h1', {}, '選挙の記録'),
    h('p', { class: 'muted' }, `締め切った選挙 ${data.elections.length} 回 (新しい順)`),
    table(['回', '期間', '各グループの1位', '総合 (上位3人)'], rows)));
};

function userRow(u, where, refresh) {
  const label = u.name || `ファン${u.id}番さん (ニックネームなし)`;
  return [
    u.icon ? h('img', { class: 'icon', src: u.icon, alt: '' }) : '',
    `${u.id}`, label, u.favorite || '-', `${u.level}`, num(u.point_total),
    h('div', { class: 'row' },
      u.name ? h('button', { class: 'pill small danger', 'data-action': 'clear-name', onclick: () => confirmAndChange({
        title: 'ニックネームを消しますか？', body: [`プレイヤー ${u.id}: 「${u.name}」を消します。ほかのデータはそのままです。`],
        action: 'clear-name', data: { app_id: u.app_id, user_id: String(u.id) }, where, done: refresh, doneText: 'ニックネームを消しました',
      }) }, 'ニックネームを消す') : null,
      u.icon ? h('button', { class: 'pill small danger', 'data-action': 'remove-icon', onclick: () => confirmAndChange({
        title: 'アイコンを削除しますか？', body: [`プレイヤー ${u.id} (${label}) のアイコンを削除します。`],
        action: 'remove-icon', data: { app_id: u.app_id, user_id: String(u.id) }, where, done: refresh, doneText: 'アイコンを削除しました',
      }) }, 'アイコンを削除') : null),
  ];
}

views.players = async (main) => {
  const q = new URLSearchParams(location.search).get('q') || '';
  const data = await getData('players', q ? { q } : {});
  const answer = h('div', { role: 'status' });
  const refresh = () => setTimeout(() => location.reload(), 800);
  const days = data.days;
  const series = [
    { name: '新規', colour: '#FF6FA5', values: days.map((d) => d.created) },
    { name: 'アクティブ', colour: '#7CC8FF', values: days.map((d) => d.active) },
    { name: 'プレイ', colour: '#FFC861', values: days.map((d) => d.plays) },
  ];
  const search = h('section', { class: 'card' }, h('h1', {}, 'プレイヤー検索'),
    h('form', { class: 'row', method: 'get', action: '/console/players' },
      h('input', { name: 'q', value: q, placeholder: 'ID またはニックネーム', 'aria-label': 'ID またはニックネーム' }),
      h('button', { class: 'pill' }, '検索')),
    answer,
    q ? (data.found.length
      ? table(['', 'ID', 'ニックネーム', '推し', 'Lv', '累計', '操作'], data.found.map((u) => userRow(u, answer, refresh)))
      : h('p', { class: 'muted' }, `「${q}」に当たるプレイヤーはいません`)) : null);
  const perDay = h('section', { class: 'card' }, h('h2', {}, '日ごとのプレイヤー (30日)'),
    days.length ? [legend(series), barPlot(days.map((d) => d.day.slice(5)), series, { tickEvery: Math.max(1, Math.ceil(days.length / 10)) })] : h('p', { class: 'muted' }, 'まだ記録がありません'),
    table([{ label: '日付' }, { label: '新規', num: true }, { label: 'アクティブ', num: true }, { label: 'プレイ', num: true }],
      days.slice().reverse().map((d) => [d.day, num(d.created), num(d.active), num(d.plays)])));
  const periods = [['total', '累計'], ['month', '今月'], ['week', '今週']];
  const rankings = h('section', { class: 'card' }, h('h2', {}, 'ランキング'),
    data.rankings.map((g) => h('div', {}, h('h3', {}, g.group),
      h('div', { class: 'grid' }, periods.map(([key, name]) => h('div', {},
        h('b', {}, `${name} (${num(g.periods[key].ranked)} 人)`),
        g.periods[key].top.length === 0 ? h('p', { class: 'muted' }, 'まだ誰もいません') : table(['順位', 'ニックネーム', { label: 'ポイント', num: true }],
          g.periods[key].top.map((u) => [`${u.rank}`, u.name || `ファン${u.id}番さん`, num(u[`point_${key}`])]), { stack: false })))))));
  main.replaceChildren(search, perDay, rankings);
};

function quizActions(quiz, where, after) {
  const editor = h('textarea', { 'aria-label': '直したクイズ (JSON)', rows: 8 }, JSON.stringify(quiz, null, 1));
  editor.hidden = true;
  const save = h('button', { class: 'pill small', hidden: true, onclick: () => {
    let corrected;
    try {
      corrected = JSON.parse(editor.value);
    } catch (error) {
      showAnswer(where, { ok: false, message: `JSON として読めません: ${error.message}` });
      return;
    }
    confirmAndChange({
      title: `クイズ ${quiz.id} を直して公開しますか？`,
      body: ['新しい番号のクイズセットとして公開し、ゲームはダウンロードし直します。', h('pre', { class: 'diff' }, JSON.stringify(corrected, null, 1))],
      action: 'correct-quiz', data: { quiz: corrected }, where, done: after, doneText: '直して公開しました',
    });
  } }, '直して公開');
  return h('div', {},
    h('div', { class: 'row' },
      h('button', { class: 'pill small secondary', onclick: () => { editor.hidden = !editor.hidden; save.hidden = editor.hidden; } }, '直す'),
      h('button', { class: 'pill small danger', 'data-action': 'withdraw', onclick: () => confirmAndChange({
        title: `クイズ ${quiz.id} を取り下げますか？`, body: ['このクイズを除いた新しい番号のクイズセットを公開します。', quiz.question],
        action: 'withdraw-quiz', data: { id: quiz.id }, where, done: after, doneText: '取り下げました',
      }) }, '取り下げる'),
      save),
    editor);
}

views.reports = async (main) => {
  const data = await getData('reports');
  const after = () => setTimeout(() => location.reload(), 800);
  main.replaceChildren(h('section', { class: 'card' }, h('h1', {}, '間違い報告'),
    h('p', { class: 'muted' }, `報告 ${num(data.total)} 件・報告の多い順・クイズセット ${data.quiz_set}`),
    data.quizzes.length ? null : h('p', {}, 'まだ報告はありません')),
  ...data.quizzes.map((r) => {
    const where = h('div', { role: 'status' });
    const lists = r.quiz ? { [r.quiz.choice_id]: r.choices } : {};
    return h('section', { class: 'card', 'data-reported': r.quiz_id },
      h('h2', {}, `クイズ ${r.quiz_id}: ${num(r.count)} 件の報告`),
      r.quiz ? quizCard(r.quiz, lists) : h('p', { class: 'muted' }, 'いまのクイズセットにはありません (取り下げ済み)'),
      h('h3', {}, '報告したプレイヤー'),
      table(['日時', 'プレイヤー'], r.reports.map((w) => [w.when, `${w.user_id || '(不明)'} ${w.name ?? ''}`.trim()])),
      r.quiz ? quizActions(r.quiz, where, after) : null, where);
  }));
};

views.quizsets = async (main) => {
  const data = await getData('quizset');
  const result = h('div', { id: 'check-result', role: 'status' });
  const preview = h('div', { class: 'grid', id: 'preview' });
  const file = h('input', { type: 'file', accept: '.json,application/json', 'aria-label': 'クイズセットのファイル' });
  const text = h('textarea', { id: 'quiz-text', placeholder: '{"quiz": [...], "choice": [...]}', 'aria-label': 'クイズセット (JSON)' });
  const publish = h('button', { class: 'pill', id: 'publish', disabled: true }, '公開する');
  file.addEventListener('change', async () => {
    if (file.files[0]) text.value = await file.files[0].text();
  });
  const check = async () => {
    publish.disabled = true;
    const answer = await change('check-quiz-set', { text: text.value });
    preview.replaceChildren();
    if (!answer.ok) {
      showAnswer(result, { ok: false, message: `${answer.problems ? answer.problems.length : 0} 件の問題があります。公開できません。`, problems: answer.problems });
      return;
    }
    showAnswer(result, { ok: true }, `問題はありません: クイズ ${answer.quizzes} 問、選択肢 ${answer.choices} 件。下はゲームでの見え方です。`);
    const lists = listsOf(answer.set);
    preview.replaceChildren(...answer.set.quiz.map((q) => quizCard(q, lists)));
    publish.disabled = false;
  };
  publish.addEventListener('click', () => confirmAndChange({
    title: 'このクイズセットを公開しますか？', body: [`いまのクイズセット ${data.number} の次の番号で公開し、ゲームはダウンロードし直します。`],
    action: 'publish-quiz-set', data: { text: text.value }, where: result, doneText: '公開しました', done: () => { publish.disabled = true; setTimeout(() => location.reload(), 1200); },
  }));
  const lists = listsOf(data.set);
  const find = h('input', { placeholder: 'クイズの id', 'aria-label': 'クイズの id', size: 8 });
  const found = h('div', {});
  const look = () => {
    const quiz = data.set.quiz.find((q) => q.id === find.value.trim());
    const where = h('div', { role: 'status' });
    found.replaceChildren(quiz ? h('div', {}, quizCard(quiz, lists), quizActions(quiz, where, () => setTimeout(() => location.reload(), 800)), where)
      : h('p', { class: 'muted' }, 'その id のクイズはありません'));
  };
  main.replaceChildren(
    h('section', { class: 'card' }, h('h1', {}, 'クイズセット'),
      h('p', {}, `公開中: クイズセット ${data.number} (クイズ ${data.set.quiz.length} 問、選択肢 ${data.set.choice.length} 件)`),
      h('h2', {}, '新しいクイズセットを確かめて公開する'),
      h('div', { class: 'row' }, file), text,
      h('div', { class: 'row' }, h('button', { class: 'pill secondary', id: 'check', onclick: check }, '確かめる'), publish),
      result),
    h('section', { class: 'card' }, h('h2', {}, '公開中のクイズを直す・取り下げる'),
      h('div', { class: 'row' }, find, h('button', { class: 'pill small secondary', onclick: look }, '表示')), found),
    h('section', { class: 'card' }, h('h2', {}, 'ゲームでの見え方'), preview));
};

const kSettings = [
  ['app_version', 'アプリの最新バージョン (これより古いゲームに更新を勧める)'],
  ['app_release', 'リリース中 (0 / 1)'],
  ['review', 'レビューのお願いを出す (0 / 1)'],
  ['demo_mode', 'デモモード (0 / 1)'],
  ['require_secret', 'すべてのプレイヤーに秘密の鍵を求める (0 / 1)'],
  ['election_period', '新しい選挙の長さ (month または 30d、12h など)'],
  ['max_vote_points', '1回の投票の上限'],
];

views.settings = async (main) => {
  const data = await getData('settings');
  const answer = h('div', { role: 'status' });
  const rows = kSettings.map(([key, meaning]) => {
    const value = data.settings[key] ?? '';
    const flag = ['app_release', 'review', 'demo_mode', 'require_secret'].includes(key);
    const input = flag
      ? h('select', { name: key, 'aria-label': key }, ['0', '1'].map((v) => h('option', { value: v, selected: v === value }, v === '1' ? '1 (オン)' : '0 (オフ)')))
      : h('input', { name: key, value, size: 10, 'aria-label': key });
    return [h('div', {}, h('b', {}, key), h('div', { class: 'muted' }, meaning)), value,
      h('div', { class: 'row' }, input, h('button', { class: 'pill small', 'data-setting': key, onclick: () => confirmAndChange({
        title: `${key} を変えますか？`, body: [`${value} → ${input.value}`], action: 'set', data: { key, value: input.value },
        where: answer, doneText: '変えました', done: () => setTimeout(() => location.reload(), 800),
      }) }, '変える'))];
  });
  main.replaceChildren(h('section', { class: 'card' }, h('h1', {}, '設定'),
    h('p', { class: 'muted' }, '変更はすべてのサーバーに1秒以内に届きます'), answer,
    table(['項目', 'いまの値', '変更'], rows)));
};

// The log keeps what was done in the words of the admin commands; shown in Japanese.
const kWhat = [
  [/^nickname cleared: player (.+)$/, 'ニックネームを消去: プレイヤー $1'],
  [/^icon removed: player (.+)$/, 'アイコンを削除: プレイヤー $1'],
  [/^setting (.+)$/, '設定 $1 を変更'],
  [/^election (\d+) closed early$/, '第$1回の選挙を締め切り'],
  [/^election (\d+) length changed$/, '第$1回の選挙の期間を変更'],
  [/^quiz set uploaded \(quiz set (\d+)\)$/, 'クイズセットを公開 (クイズセット $1)'],
  [/^quiz corrected: (.+) \(quiz set (\d+)\)$/, 'クイズ $1 を修正 (クイズセット $2)'],
  [/^quiz withdrawn: (.+) \(quiz set (\d+)\)$/, 'クイズ $1 を取り下げ (クイズセット $2)'],
];
function whatText(what) {
  for (const [pattern, text] of kWhat) if (pattern.test(what)) return what.replace(pattern, text);
  return what;
}

views.audit = async (main) => {
  const data = await getData('audit');
  main.replaceChildren(h('section', { class: 'card' }, h('h1', {}, '操作記録'),
    data.entries.length ? table(['日時', '誰が', '何を', '前', '後'], data.entries.map((e) => [
      e.when, e.who, whatText(e.what), h('pre', { class: 'diff' }, e.before), h('pre', { class: 'diff' }, e.after)]))
      : h('p', { class: 'muted' }, 'まだ操作はありません')));
};

const kFigures = {
  store_bytes: 'データベースの大きさ',
  log_bytes: '書き込みログ (WAL) の大きさ: チェックポイントで縮む',
  votes_queued: '書き込み待ちの投票',
  connections_open: 'データベースへの接続',
  connections_waited_for: '接続を待つ処理',
  players: 'プレイヤー',
  players_named: 'ニックネームのあるプレイヤー',
  mistake_reports: '間違い報告',
  closed_elections: '締め切った選挙',
  quiz_set: '公開中のクイズセット',
  running_points: '開催中の選挙の票',
};

views.health = async (main) => {
  const figure = ([k, v]) => [kFigures[k] || k, k.endsWith('bytes') ? `${(v / 1024 / 1024).toFixed(2)} MB` : num(v)];
  const draw = (data) => {
    const store = Object.entries(data.store).map(figure);
    main.replaceChildren(
      h('section', { class: 'card' }, h('h1', {}, 'サーバーの状態'),
        h('p', { class: 'muted' }, `${data.now} 現在・起動から ${num(Math.round(data.uptime_s / 60))} 分 (このサーバーの値、${kHealthPollMs / 1000} 秒ごとに更新)`),
        table([{ label: 'エンドポイント' }, { label: '毎秒 (直近1分)', num: true }, { label: 'p99 (ms)', num: true }, { label: '最大 (ms)', num: true }, { label: '累計', num: true }],
          data.requests.map((r) => [r.endpoint, r.per_second.toFixed(2), r.p99_ms.toFixed(2), r.slowest_ms.toFixed(2), num(r.total)]))),
      h('section', { class: 'card' }, h('h2', {}, 'ストア'), table(['項目', '値'], store)),
      h('section', { class: 'card' }, h('h2', {}, '件数'), table(['項目', '値'], Object.entries(data.counts).map(figure))));
  };
  draw(await getData('health'));
  setInterval(async () => {
    try {
      draw(await getData('health'));
    } catch (error) {
      main.prepend(h('p', { class: 'notice bad' }, `更新できませんでした: ${error.message}`));
    }
  }, kHealthPollMs);
};

// ---------------------------------------------------------------- the login page and the start

function loginPage(main) {
  const params = new URLSearchParams(location.search);
  const notice = params.get('failed') ? h('p', { class: 'notice bad', role: 'alert' }, 'トークンが違います')
    : params.get('wait') ? h('p', { class: 'notice bad', role: 'alert' }, `${params.get('wait')} 秒待ってからもう一度どうぞ`) : null;
  main.replaceChildren(h('section', { class: 'card login' }, h('h1', {}, 'ログイン'),
    h('p', { class: 'muted' }, '運営者のトークンを入れてください'), notice,
    h('form', { method: 'post', action: '/console/login' },
      h('p', {}, h('input', { type: 'password', name: 'token', autocomplete: 'current-password', required: true, 'aria-label': 'トークン' })),
      h('button', { class: 'pill', type: 'submit' }, 'ログイン'))));
}

function closedPage(main) {
  main.replaceChildren(h('section', { class: 'card login' }, h('h1', {}, 'コンソールは閉じています'),
    h('p', {}, 'トークンがまだ設定されていません。サーバーで次のように設定してください。'),
    h('pre', { class: 'diff' }, 'vexilora-server admin --data DIR set-console-token < token.txt')));
}

async function start() {
  const main = document.getElementById('main');
  const view = location.pathname.replace(/^\/console\/?/, '').replace(/\/$/, '');
  if (view === 'login') {
    loginPage(main);
    return;
  }
  document.getElementById('nav').hidden = false;
  document.getElementById('logout').hidden = false;
  for (const a of document.querySelectorAll('nav a')) a.classList.toggle('here', a.dataset.view === view);
  document.querySelector('nav a.here')?.scrollIntoView({ inline: 'center', block: 'nearest' });
  const render = views[view];
  try {
    if (!render) throw new Error('このページはありません');
    await render(main);
    document.title = `${document.querySelector('nav a.here')?.textContent || ''} | ヴェクシローラ 運営コンソール`;
  } catch (error) {
    if (error instanceof Closed) {
      document.getElementById('nav').hidden = true;
      document.getElementById('logout').hidden = true;
      closedPage(main);
    } else {
      main.replaceChildren(h('section', { class: 'card' }, h('p', { class: 'notice bad' }, error.message)));
    }
  }
  document.body.dataset.ready = view || 'live';
}

start();
