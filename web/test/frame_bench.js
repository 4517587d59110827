// Frame times in a real browser while the game does its heaviest work on the frame loop: the
// hint searched on the hardest boards a player reaches, and the daily puzzle made on the days
// that take longest. Measurements only; nothing here passes or fails on a time.
//   scripts/web.sh test --bench --only hint|daily [--days all]
// Frames come at a 60 Hz display's pace (see display60), so the seconds reported are a phone's.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const {fail, launch, open, frames, centreOf, rectOf} = require('./browser_test.js');

const period = 1000 / 60;

// Headless Chromium runs frames as fast as they come; a display shows one each 1/60 s. Every
// frame callback of one real tick waits for the next vsync after the last frame shown, as on a
// 60 Hz screen, so a search's share per frame turns into the seconds a player waits.
function display60(page) {
  return page.evaluateOnNewDocument((p) => {
    const raf = window.requestAnimationFrame.bind(window);
    let firedAt = -1, next = 0;
    window.requestAnimationFrame = (callback) => raf(function wait(t) {
      if (t !== firedAt) {
        if (t < next) return raf(wait);
        firedAt = t;
        next = (Math.floor(t / p) + 1) * p;
      }
      callback(t);
    });
  }, period);
}

// The game's frames from here on: when each began, how long the game's own work took, and the
// hint's state at its end.
const record = (page) => page.evaluate(() => {
  window.railslideFrames = [];
  let began = 0;
  Module.preMainLoop = () => { began = performance.now(); };
  const counting = Module.postMainLoop;
  Module.postMainLoop = () => {
    counting();
    const work = performance.now() - began;
    window.railslideFrames.push([began, work, Module.ccall('railslide_hint_state', 'string', [], []), window.railslideScene]);
  };
});
const recorded = (page, from = 0) => page.evaluate((k) => window.railslideFrames.slice(k), from);

// A stretch of frames: the longest gap from one frame's start to the next (what the player sees),
// the longest of the game's own work, and how many gaps passed 50 ms.
function frameFigures(list) {
  let gap = 0, work = 0, over = 0;
  for (let i = 0; i < list.length; i++) {
    work = Math.max(work, list[i][1]);
    if (i > 0) {
      const g = list[i][0] - list[i - 1][0];
      gap = Math.max(gap, g);
      if (g > 50) over++;
    }
  }
  const works = list.map((f) => f[1]).sort((a, b) => a - b);
  return {frames: list.length, gap, work, over, medianWork: works.length ? works[Math.floor(works.length / 2)] : 0,
    seconds: list.length > 1 ? (list[list.length - 1][0] - list[0][0]) / 1000 : 0,
    // The longest, by where they came in the stretch (0 its start, 1 its end).
    longest: list.map((f, i) => [f[1], i / Math.max(1, list.length - 1)]).sort((a, b) => b[0] - a[0]).slice(0, 5)};
}
const shown = (f) => `longest frame ${f.gap.toFixed(1)} ms (game's work ${f.work.toFixed(1)} ms, median ${f.medianWork.toFixed(1)} ms), ${f.over} over 50 ms, ` +
  `${(f.frames / Math.max(f.seconds, 1e-9)).toFixed(0)} frames a second; longest work at ${f.longest.map(([w, at]) => `${w.toFixed(0)} ms @${at.toFixed(2)}`).join(', ')}`;

// Polls the page until `ok` accepts what `read` gives; the limit is generous, the wait is on the
// condition.
async function until(page, read, ok, what, limitMs = 300000, arg) {
  const end = Date.now() + limitMs;
  let last;
  while (Date.now() < end) {
    last = await page.evaluate(read, arg);
    if (ok(last)) return last;
    await new Promise((r) => setTimeout(r, 20));
  }
  fail(`${what}: still ${JSON.stringify(last)} after ${limitMs / 1000} s`);
}
const hintState = () => {
  const s = Module.ccall('railslide_hint_state', 'string', [], []);
  return s ? JSON.parse(s) : null;
};

// Stars for every board's hint: the game's own save with its money raised to 999. In the save's
// stream the money is the first value after the Save record's header, which holds no count or
// level, so this header (from railslide-save write, money 999, nothing else) is the game's too.
const saveHeader = 'AAEAAAD/////AQAAAAAAAAAMAgAAAEBSYWlsc2xpZGUsIFZlcnNpb249MS4wLjAuMCwgQ3VsdHVyZT1uZXV0cmFsLCBQdWJsaWNLZXlUb2tlbj1udWxsBQEAAAAEU2F2ZQYAAAAGc01vbmV5B3NUcmFpbnMGc1RyYWluCmxldmVsSW5kZXgKdG90YWxTdGFycwlsZXZlbE9wZW4ABwAABwcICAgICAgCAAAA5wMAAAoAAAAAAAAAAAoKCw==';

// Raises the money in the game's data folder and in the browser's storage; the next load reads it.
const plantStars = (page) => page.evaluate((b64) => new Promise((done, failed) => {
  const file = '/libsdl/railslide/gameData.sv';
  if (!Module.FS.analyzePath(file).exists) return failed(new Error(`no ${file}`));
  const bytes = Module.FS.readFile(file);
  const rich = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
  const at = rich.length - 16;  // the money's place: the header, then 999 as four bytes
  if (!bytes.subarray(0, at).every((b, i) => b === rich[i])) return failed(new Error('the save does not start as expected'));
  bytes.set(rich.subarray(at, at + 4), at);
  Module.FS.writeFile(file, bytes);
  Module.FS.syncfs(false, (err) => (err ? failed(err) : done()));
}), saveHeader);

const keyOf = {R: 'ArrowRight', L: 'ArrowLeft', U: 'ArrowUp', D: 'ArrowDown'};
const statusName = ['move', 'solved', 'no solution', 'too hard', 'unsupported'];

// One board: level N played along the walk with the arrow keys, then left at rest, so the hint's
// search ahead of a press runs; its frames are timed, then HINT shows the answer, which must be
// the one the native tool found (else the walk did not reach the same board).
async function hintBoard(browser, base, board) {
  const context = await browser.createBrowserContext();
  try {
    const {page, lines} = await open(context, `${base}?seed=5&level=${board.level}`, display60);
    await plantStars(page);
    await page.reload();
    await page.waitForFunction(() => window.Module && Module.firstFrameMs, {timeout: 60000});
    // The "tap to play" card, pressed until it goes.
    await until(page, () => !!Module.ccall('railslide_node_rect', 'string', ['string'], ['Canvas/TapToPlay']), (v) => v, `level ${board.level}: the card`);
    for (let tries = 0; await rectOf(page, 'Canvas/TapToPlay'); tries++) {
      if (tries > 50) fail(`level ${board.level}: the "tap to play" card stays`);
      await page.keyboard.down('Enter');
      await frames(page, 2);
      await page.keyboard.up('Enter');
      await frames(page, 10);
    }
    // The level's own best line is searched first; the walk waits for it.
    await until(page, hintState, (s) => s && s.best >= 0, `level ${board.level}: its best line`);
    await record(page);
    for (let i = 0; i < board.walk.length; i++) {
      await page.keyboard.down(keyOf[board.walk[i]]);
      await frames(page, 1);
      await page.keyboard.up(keyOf[board.walk[i]]);
      await until(page, hintState, (s) => s.movesUsed === i + 1 && s.rest, `level ${board.level}: move ${i + 1} of the walk`, 60000);
    }
    // The player asks as the last tile lands, before any search ahead: the whole search is waited
    // for, from the frame of the press to the one that shows the answer.
    const from = await page.evaluate(() => window.railslideFrames.length);
    await page.keyboard.down('KeyH');
    await frames(page, 1);
    await page.keyboard.up('KeyH');
    const answer = await until(page, hintState, (s) => s.status !== undefined && !s.pending, `level ${board.level}: the hint after H`, 600000);
    const list = await recorded(page, from);
    const firstAsked = list.findIndex((f) => JSON.parse(f[2]).pending);
    const lastAsked = list.map((f) => JSON.parse(f[2]).pending).lastIndexOf(true);
    if (firstAsked < 0) fail(`level ${board.level}: no frame waited on the hint`);
    const whole = frameFigures(list.slice(firstAsked, lastAsked + 2));
    const during = frameFigures(list.slice(firstAsked, lastAsked + 1));
    if (await rectOf(page, 'Canvas/HintVideoOffer')) fail(`level ${board.level}: the hint asked for a video: the save's stars were not read`);
    const want = board.status === 0 ? `optimum ${board.optimum}` : statusName[board.status];
    const got = answer.status === 0 ? `optimum ${answer.optimum}` : statusName[answer.status];
    if (got !== want) fail(`level ${board.level} after ${board.walk.length} moves: the game's hint says ${got}, the native tool ${want}`);
    if (lines.some((l) => /^\[error\]|pageerror|Aborted/.test(l))) fail(`level ${board.level}: errors on the console: ${lines.join(' | ')}`);
    return {during, whole, answer};
  } finally {
    await context.close();
  }
}

async function hintBench(browser, base, args) {
  let boards = JSON.parse(fs.readFileSync(path.join(__dirname, 'hint_boards.json'), 'utf8')).boards;
  // --boards N: the first N only, for a quick look.
  if (args.includes('--boards')) boards = boards.slice(0, Number(args[args.indexOf('--boards') + 1]));
  const all = [];
  for (const board of boards) {
    const r = await hintBoard(browser, base, board);
    all.push(r);
    console.log(`bench: hint, level ${board.level} after ${board.walk.length} moves (${board.left} left), ${statusName[board.status]}${board.status === 0 ? ` in ${board.optimum}` : ''} as natively: ` +
      `answered ${r.whole.seconds.toFixed(2)} s after the press, ${r.whole.frames} frames (native ${board.nativeMs} ms, ${r.answer.states} arrangements); ` +
      `while it waited ${shown(r.during)}`);
  }
  const worst = (key) => Math.max(...all.map((r) => r.during[key]));
  console.log(`bench: hint, ${all.length} boards: longest wait ${Math.max(...all.map((r) => r.whole.seconds)).toFixed(2)} s, ` +
    `longest frame while waiting ${worst('gap').toFixed(1)} ms (game's work ${worst('work').toFixed(1)} ms), ${all.reduce((n, r) => n + r.during.over, 0)} frames over 50 ms`);
}

// The page's clock says noon (UTC) of the day in the address's fragment, and runs on from there;
// the game takes its date from it.
function dayClock(page) {
  return page.evaluateOnNewDocument(() => {
    const real = Date.now.bind(Date);
    const loaded = real();
    const m = /^#(\d{4}-\d\d-\d\d)$/.exec(location.hash);
    if (m) Date.now = () => Date.parse(`${m[1]}T12:00:00Z`) + (real() - loaded);
  });
}

// DAILY pressed on the menu of that day: the frames from the press until the game scene opens on
// the day's level.
async function dailyDay(page, base, day) {
  await page.goto('about:blank');
  await page.goto(`${base}?seed=5#${day}`);
  await page.waitForFunction(() => window.Module && Module.firstFrameMs, {timeout: 60000});
  await page.evaluate(() => {
    const screen = Module.railslideScreen;
    window.railslideScene = '';
    Module.railslideScreen = (name, paused) => { window.railslideScene = name; screen(name, paused); };
  });
  await frames(page, 10);
  await record(page);
  const button = await centreOf(page, 'MenuCanvas/MainScreen/DailyButton');
  await page.touchscreen.touchStart(...button);
  await frames(page, 2);
  await page.touchscreen.touchEnd();
  await until(page, () => window.railslideScene, (s) => s === 'Main', `${day}: the daily puzzle`, 600000);
  const list = await recorded(page);
  // Up to the frame that loaded the game scene; that one builds the level, not the puzzle.
  const opened = list.findIndex((f) => f[3] === 'Main');
  return frameFigures(list.slice(0, opened < 0 ? list.length : opened));
}

async function dailyBench(browser, base, args) {
  const days = [];
  // --days all, FROM:TO (both days in), or D1,D2,...; else the slowest days natively.
  const asked = args.includes('--days') ? args[args.indexOf('--days') + 1] : '';
  if (asked === 'all' || asked.includes(':')) {
    const [from, to] = asked === 'all' ? ['2027-01-01', '2027-12-31'] : asked.split(':');
    for (let t = Date.parse(from + 'T00:00:00Z'); t <= Date.parse(to + 'T00:00:00Z'); t += 86400000) days.push(new Date(t).toISOString().slice(0, 10));
  } else if (asked) {
    days.push(...asked.split(','));
  } else {
    days.push(...JSON.parse(fs.readFileSync(path.join(__dirname, 'hint_boards.json'), 'utf8')).dailyDays);
  }
  const context = await browser.createBrowserContext();
  const page = (await open(context, `${base}?seed=5`, async (p) => { await display60(p); await dayClock(p); })).page;
  const all = [];
  try {
    for (const day of days) {
      const f = await dailyDay(page, base, day);
      all.push([day, f]);
      console.log(`bench: daily ${day}: made in ${f.seconds.toFixed(2)} s over ${f.frames} frames; ${shown(f)}`);
    }
  } finally {
    await context.close();
  }
  const worst = all.reduce((a, b) => (b[1].gap > a[1].gap ? b : a));
  const slowest = all.reduce((a, b) => (b[1].seconds > a[1].seconds ? b : a));
  console.log(`bench: daily, ${all.length} days: longest frame ${worst[1].gap.toFixed(1)} ms on ${worst[0]}, ` +
    `${all.reduce((n, d) => n + d[1].over, 0)} frames over 50 ms; slowest ${slowest[0]}, ${slowest[1].seconds.toFixed(2)} s`);
}

async function run(which, base, args) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'railslide-frames-'));
  const browser = await launch(profile);
  try {
    if (which === 'hint') await hintBench(browser, base, args);
    else if (which === 'daily') await dailyBench(browser, base, args);
    else fail(`--only ${which}: the benchmarks are start, hint and daily`);
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 200});
  }
}

module.exports = {run};
