// Plays the browser build as a phone meets it: sound starts with the first real tap (under the
// autoplay policy phones apply), the game sits inside the screen's safe area, a move buzzes, a
// hidden tab pauses and goes quiet, the screen stays awake while a level is played, links go to
// the share sheet, the install offer comes once, full screen works, and the offline copy serves
// one page whatever the query and offers a new version as a reload.
//   node phone_test.js --dir build/web/site --serve web/serve.py
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const {fail, startServer, launch, waitForLine, checkLog} = require('./browser_test.js');

const args = process.argv.slice(2);
const dir = args[args.indexOf('--dir') + 1];
const portrait = {width: 390, height: 844};
const landscape = {width: 844, height: 390};
const began = Date.now();
const say = (text) => console.log(`phone: ${text} (${((Date.now() - began) / 1000).toFixed(0)} s)`);

// Page reads through the protocol without a user gesture: puppeteer's own evaluate counts as one,
// and would let sound start with no tap at all.
async function reader(page) {
  const cdp = await page.createCDPSession();
  return async (expression) => {
    const r = await cdp.send('Runtime.evaluate', {expression, returnByValue: true, awaitPromise: true, userGesture: false});
    if (r.exceptionDetails) fail(`page read ${expression}: ${r.exceptionDetails.exception ? r.exceptionDetails.exception.description : r.exceptionDetails.text}`);
    return r.result.value;
  };
}

// Polls a page read until it gives what `ok` accepts; the limit is generous, the test waits on
// the condition, not on the clock.
async function until(read, expression, ok, what, limitMs = 30000) {
  const end = Date.now() + limitMs;
  let last;
  while (Date.now() < end) {
    last = await read(expression);
    if (ok(last)) return last;
    await new Promise((r) => setTimeout(r, 50));
  }
  fail(`${what}: ${expression} gave ${JSON.stringify(last)} for ${limitMs / 1000} s`);
}

// Stubs for what a phone has and a headless browser lacks; each records its calls.
function stubs() {
  window.railslideCalls = {vibrate: [], share: [], wakeLock: [], released: 0};
  navigator.vibrate = (pattern) => {
    window.railslideCalls.vibrate.push(pattern);
    return true;
  };
  navigator.share = (data) => {
    window.railslideCalls.share.push(data);
    const answer = window.railslideShareAnswer || 'ok';
    if (answer === 'ok') return Promise.resolve();
    return Promise.reject(new DOMException('the test said no', answer));
  };
  navigator.canShare = () => true;
  // Headless Chromium offers the install of its own accord; only the test's offers count.
  window.addEventListener('beforeinstallprompt', (e) => { if (e.isTrusted) e.stopImmediatePropagation(); }, true);
  Object.defineProperty(navigator, 'wakeLock', {configurable: true, value: {
    request(type) {
      window.railslideCalls.wakeLock.push(type);
      const lock = new EventTarget();
      lock.released = false;
      lock.release = () => {
        lock.released = true;
        window.railslideCalls.released++;
        lock.dispatchEvent(new Event('release'));
        return Promise.resolve();
      };
      return Promise.resolve(lock);
    },
  }});
}

async function openPhone(browser, url, view, {stub = true, insets = null, german = false, init = null, waitForFrame = true, prepare = null} = {}) {
  const page = await browser.newPage();
  if (prepare) await prepare(page);
  if (stub) await page.evaluateOnNewDocument(stubs);
  if (german) await page.evaluateOnNewDocument(germanBrowser);
  if (init) await page.evaluateOnNewDocument(init);
  await page.setViewport({...view, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
  const cdp = await page.createCDPSession();
  if (insets) await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets});
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('pageerror: ' + e.message));
  await page.goto(url);
  const read = await reader(page);
  if (waitForFrame) await until(read, 'window.Module && Module.firstFrameMs || 0', (v) => v > 0, 'first frame');
  return {page, lines, read, cdp};
}

const frames = (read, n) => read(`new Promise((done) => {
  const target = Browser.mainLoop.currentFrameNumber + ${n};
  const check = () => (Browser.mainLoop.currentFrameNumber >= target ? done(true) : setTimeout(check, 2));
  check();
})`);

// Sound waits for a real tap: the context stays suspended until one, and runs after it.
async function soundAfterTap(browser, base) {
  const {page, lines, read} = await openPhone(browser, base + '?seed=5', portrait);
  const state = 'Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"';
  const before = await until(read, state, (s) => s !== 'none', 'audio context');
  await frames(read, 20);
  const still = await read(state);
  if (before !== 'suspended' || still !== 'suspended') fail(`sound before any tap: ${before}, then ${still}; the policy should hold it suspended`);
  // A tap on an empty patch of grass: a real touch, down and up.
  await page.touchscreen.tap(portrait.width * 0.1, portrait.height * 0.97);
  await until(read, state, (s) => s === 'running', 'sound after a tap');
  checkLog(lines, 'sound');
  await page.close();
}

// The canvas, and so every part of the game, lies inside the emulated insets.
async function safeAreas(browser, base) {
  for (const [view, insets] of [[portrait, {top: 47, bottom: 34, left: 0, right: 0}],
    [landscape, {top: 0, bottom: 21, left: 47, right: 47}]]) {
    const {page, lines, read} = await openPhone(browser, base + '?seed=5', view, {insets});
    await frames(read, 5);
    const box = await read(`(() => { const r = document.getElementById('canvas').getBoundingClientRect();
      return [r.left, r.top, r.width, r.height, document.getElementById('canvas').width]; })()`);
    const want = [insets.left, insets.top, view.width - insets.left - insets.right, view.height - insets.top - insets.bottom];
    if (box.slice(0, 4).some((v, i) => Math.abs(v - want[i]) > 0.5)) fail(`${view.width} x ${view.height}: canvas at ${JSON.stringify(box.slice(0, 4))}, expected ${JSON.stringify(want)}`);
    // The game draws at the device's pixels of that box, not of the whole screen.
    if (Math.abs(box[4] - want[2] * 3) > 3) fail(`${view.width} x ${view.height}: the game draws ${box[4]} pixels wide in a box of ${want[2]} CSS pixels at scale 3`);
    const button = await until(read, `(() => { const b = document.getElementById('fullscreen');
      if (b.hidden) return null; const r = b.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; })()`, (b) => b !== null, 'full-screen button');
    if (button[3] > view.height - insets.bottom || button[2] > view.width - insets.right) fail(`the full-screen button at ${JSON.stringify(button)} lies outside the safe area`);
    if (shots) await page.screenshot({path: path.join(shots, `phone-${view.width}x${view.height}-insets.png`)});
    checkLog(lines, 'safe areas');
    await page.close();
  }
}

// A move buzzes; a level in play holds a wake lock, a hidden tab pauses, goes quiet and lets go
// of it; showing the tab again resumes all three.
async function levelOnPhone(browser, base) {
  const {page, lines, read, cdp} = await openPhone(browser, base + '?seed=5&level=1', portrait);
  await page.touchscreen.tap(portrait.width * 0.1, portrait.height * 0.97);  // sound on
  await frames(read, 30);
  await page.keyboard.press('Enter');  // the "tap to play" card
  await frames(read, 30);
  await until(read, 'window.railslideCalls.wakeLock.length', (n) => n >= 1, 'wake lock in a level');
  const buzzesBefore = await read('window.railslideCalls.vibrate.length');
  await page.keyboard.down('ArrowRight');
  await frames(read, 2);
  await page.keyboard.up('ArrowRight');
  const buzzes = await until(read, 'window.railslideCalls.vibrate.slice()', (v) => v.length > buzzesBefore, 'a move buzzes');
  if (!buzzes.every((b) => Number.isInteger(b) && b > 0 && b <= 1000)) fail('vibrate got ' + JSON.stringify(buzzes));

  const audio = 'Module.SDL2.audioContext.state';
  await until(read, audio, (s) => s === 'running', 'sound before hiding');
  // Hidden as a phone hides a tab: the page's visibility changes, its frames stop.
  await cdp.send('Emulation.setFocusEmulationEnabled', {enabled: false});
  const other = await browser.newPage();
  await other.bringToFront();
  await until(read, 'document.visibilityState', (s) => s === 'hidden', 'tab hidden');
  await until(read, audio, (s) => s === 'suspended', 'sound while hidden');
  await until(read, 'window.railslideCalls.released', (n) => n >= 1, 'wake lock let go while hidden');
  await until(read, 'Module.railslidePaused', (v) => v === true, 'game paused while hidden');
  await page.bringToFront();
  await other.close();
  await until(read, 'document.visibilityState', (s) => s === 'visible', 'tab shown');
  await until(read, 'Module.railslidePaused', (v) => v === false, 'game going on after showing the tab');
  await until(read, audio, (s) => s === 'running', 'sound after showing the tab');
  await until(read, 'window.railslideCalls.wakeLock.length', (n) => n >= 2, 'wake lock taken again');
  checkLog(lines, 'level on a phone');
  await page.close();
}

// A slow phone (the CPU slowed six times) draws the scene at fewer pixels to keep pace, unless
// the player fixed the scale.
async function renderScale(browser, base) {
  const query = '?seed=5&level=120&autoplay&dt=0.0333';
  const slow = await openPhone(browser, base + query, portrait);
  await slow.cdp.send('Emulation.setCPUThrottlingRate', {rate: 6});
  const scale = await until(slow.read, 'Module.railslideRenderScale || 1', (v) => v < 1, 'render scale on a slow phone', 120000);
  const framesTaken = await slow.read('Browser.mainLoop.currentFrameNumber');
  await waitForLine(slow.page, slow.lines, /^\[info\] platform: the 3-D scene now draws at \d+ % of the window's pixels, to keep pace$/, 5000, 'render scale');
  checkLog(slow.lines, 'render scale');
  await slow.page.close();

  const fixed = await openPhone(browser, base + query + '&render-scale=1', portrait);
  await fixed.cdp.send('Emulation.setCPUThrottlingRate', {rate: 6});
  // As many frames as the automatic scale needed to step, and two of its windows more.
  while ((await fixed.read('Browser.mainLoop.currentFrameNumber')) < framesTaken + 120) await frames(fixed.read, 30);
  const kept = await fixed.read('Module.railslideRenderScale || 1');
  if (kept !== 1) fail(`?render-scale=1 on a slow phone: drew at ${kept}`);
  await fixed.page.close();
  return scale;
}

// Links go to the share sheet; closing it is an answer, any other failure falls back to the
// clipboard or the shown link.
async function shareSheet(browser, base) {
  const {page, read} = await openPhone(browser, base + '?seed=5', portrait);
  const link = base + '?code=BIhEUB2xldmVsLWFpkhJgiI8';
  for (const [answer, state] of [['ok', 'shared'], ['AbortError', 'dismissed'], ['NotAllowedError', 'refused']]) {
    await read(`window.railslideShareAnswer = '${answer}'; window.railslideCalls.share.length = 0; Module.railslideCopyLink('${link}')`);
    const got = await until(read, 'Module.railslideLinkState', (s) => s !== 'pending', 'share ' + answer);
    const calls = await read('window.railslideCalls.share');
    if (got !== state || calls.length !== 1 || calls[0].url !== link) fail(`share answered ${answer}: state ${got}, share sheet got ${JSON.stringify(calls)}`);
  }
  await page.close();
}

// A German browser: the page's own texts come from the game's catalogue for its language.
function germanBrowser() {
  Object.defineProperty(navigator, 'languages', {configurable: true, get: () => ['de-DE', 'de']});
  Object.defineProperty(navigator, 'language', {configurable: true, get: () => 'de-DE'});
}

// The German of an English text, as po/de.po has it.
function german(english) {
  const po = fs.readFileSync(path.join(__dirname, '../../po/de.po'), 'utf8');
  const joined = (text) => text.split('\n').map((l) => l.trim()).filter((l) => l.startsWith('"'))
    .map((l) => JSON.parse(l)).join('');
  for (const entry of po.split(/\n\n+/)) {
    const m = /^msgid ((?:".*"\n?)+)msgstr ((?:".*"\n?)+)/m.exec(entry);
    if (m && joined(m[1]) === english) return joined(m[2]);
  }
  fail('po/de.po has no entry for ' + JSON.stringify(english));
}

// The German of the English text that starts so, as po/de.po has it.
function germanStarting(prefix) {
  const po = fs.readFileSync(path.join(__dirname, '../../po/de.po'), 'utf8');
  const joined = (text) => text.split('\n').map((l) => l.trim()).filter((l) => l.startsWith('"'))
    .map((l) => JSON.parse(l)).join('');
  for (const entry of po.split(/\n\n+/)) {
    const m = /^msgid ((?:".*"\n?)+)msgstr ((?:".*"\n?)+)/m.exec(entry);
    if (m && joined(m[1]).startsWith(prefix)) return joined(m[2]);
  }
  fail('po/de.po has no entry starting ' + JSON.stringify(prefix));
}

// Every text the loading notice shows, from the page's first line on.
function watchStatus() {
  window.railslideStatuses = [];
  new MutationObserver(() => {
    const e = document.getElementById('status');
    const said = e ? e.textContent : '';
    const list = window.railslideStatuses;
    if (said && list[list.length - 1] !== said) list.push(said);
  }).observe(document, {subtree: true, childList: true, characterData: true});
}

// Before the game runs, the page's own notices are in the language the game will show: the
// browser's, else the one the player chose in the settings; a start that fails says so in it.
async function noticesBeforeTheGame(browser, base) {
  const statuses = async (page, read) => {
    await until(read, 'window.Module && Module.firstFrameMs || 0', (v) => v > 0, 'first frame');
    return read('window.railslideStatuses');
  };
  const {page, read} = await openPhone(browser, base + '?seed=5', portrait, {german: true, init: watchStatus});
  const shown = await statuses(page, read);
  const want = [german('Loading'), german('Starting')];
  if (!shown.includes(want[0]) || shown.some((t) => !want.includes(t))) fail(`German browser: the page said ${JSON.stringify(shown)}, expected only ${JSON.stringify(want)}`);
  // LANGUAGE once: from the browser's language to the first of the list, English.
  await tapNode(page, read, 'MenuCanvas/MainScreen/SettingsButton');
  await tapNode(page, read, 'MenuCanvas/Settings/Language');
  await until(read, `Module.ccall('railslide_node_text', 'string', ['string'], ['MenuCanvas/Settings/Language'])`, (v) => v === 'LANGUAGE: ENGLISH', 'English chosen');
  await until(read, 'localStorage.getItem("railslide-language")', (v) => v === 'en', 'the page keeping the choice');
  await page.reload();
  const chosen = await statuses(page, read);
  if (!chosen.includes('Loading') || chosen.some((t) => !['Loading', 'Starting'].includes(t))) fail(`English chosen in a German browser: the page said ${JSON.stringify(chosen)} at the next start`);
  await page.close();

  // Failed starts, in the browser's German: no WebGL 2 at all, and a damaged download; each in a
  // context of its own, which no offline copy serves.
  let fresh = await browser.createBrowserContext();
  const noWebGl = await openPhone(fresh, base + '?seed=5', portrait, {german: true, init: () => { delete window.WebGL2RenderingContext; }, waitForFrame: false});
  const said = await until(noWebGl.read, 'document.getElementById("loading").classList.contains("failed") && document.getElementById("status").textContent', (v) => !!v, 'the page without WebGL 2');
  if (said !== germanStarting('This browser cannot show the game')) fail('without WebGL 2 in German the page said ' + JSON.stringify(said));
  await fresh.close();
  fresh = await browser.createBrowserContext();
  const broken = await openPhone(fresh, base + '?seed=5', portrait, {german: true, waitForFrame: false, prepare: async (p) => {
    await p.setRequestInterception(true);
    p.on('request', (r) => (r.url().endsWith('/railslide.wasm') ? r.respond({status: 404, body: 'gone'}) : r.continue()));
  }});
  const stopped = await until(broken.read, 'document.getElementById("loading").classList.contains("failed") && document.getElementById("status").textContent', (v) => !!v, 'the page without its code');
  const prefix = german('The game could not start: %s').replace('%s', '');
  if (!stopped.startsWith(prefix) || stopped.length <= prefix.length) fail(`a start that failed, in German: ${JSON.stringify(stopped)}, expected "${prefix}" and the browser's words`);
  await fresh.close();
}

// Where the menu's title, subtitle and buttons stand (CSS pixels), for the page's own boxes to
// keep clear of.
const menuParts = ['TitleShadow', 'Subtitle', 'MakeLevelButton', 'DailyButton', 'PlayButton', 'ContinueButton',
  'ShopButton', 'LevelsButton', 'SettingsButton'].map((n) => 'MenuCanvas/MainScreen/' + n);
async function clearOfMenu(read, boxId, view, what) {
  const boxes = await read(`(() => {
    const c = document.getElementById('canvas').getBoundingClientRect();
    const parts = {};
    for (const p of ${JSON.stringify(menuParts)}) {
      const t = Module.ccall('railslide_node_rect', 'string', ['string'], [p]);
      if (!t) continue;
      const [x0, y0, x1, y1, sw, sh] = t.trim().split(/\\s+/).map(Number);
      const kx = c.width / sw, ky = c.height / sh;
      parts[p] = [c.left + x0 * kx, c.top + (sh - y1) * ky, c.left + x1 * kx, c.top + (sh - y0) * ky];
    }
    const b = document.getElementById('${boxId}').getBoundingClientRect();
    return {parts, box: [b.left, b.top, b.right, b.bottom]};
  })()`);
  const [l, t, r, b] = boxes.box;
  if (l < 0 || t < 0 || r > view.width || b > view.height) fail(`${what}: the box ${JSON.stringify(boxes.box)} leaves the ${view.width} x ${view.height} page`);
  if (!boxes.parts['MenuCanvas/MainScreen/TitleShadow'] || !boxes.parts['MenuCanvas/MainScreen/PlayButton'] ||
    !Object.values(boxes.parts).flat().every(Number.isFinite)) fail(`${what}: the menu's title or PLAY is not shown: ${JSON.stringify(boxes.parts)}`);
  for (const [name, [pl, pt, pr, pb]] of Object.entries(boxes.parts)) {
    if (pl < r && l < pr && pt < b && t < pb) fail(`${what}: the box ${JSON.stringify(boxes.box.map(Math.round))} covers ${name} at ${JSON.stringify([pl, pt, pr, pb].map(Math.round))}`);
  }
}

// The browser's install offer: kept for the menu, shown there once, never again after an answer;
// in the player's language, under the title and clear of every button, upright or on its side.
async function installOffer(browser, base) {
  const offer = `(() => { const e = new Event('beforeinstallprompt', {cancelable: true});
    e.prompt = () => { window.railslidePrompted = (window.railslidePrompted || 0) + 1; return Promise.resolve(); };
    window.dispatchEvent(e); return e.defaultPrevented; })()`;
  const shown = '!document.getElementById("install").hidden';
  const {page, read} = await openPhone(browser, base + '?seed=5&level=1', portrait);
  if (!(await read(offer))) fail('install offer: the page did not keep the browser\'s prompt');
  await frames(read, 10);
  if (await read(shown)) fail('install offer shown inside a level');
  await page.close();
  // Offered before the game's first frame, as a browser may: a notch's inset then moves the menu
  // down after the offer is placed, and the offer moves with it.
  const early = () => window.addEventListener('DOMContentLoaded', () => {
    const e = new Event('beforeinstallprompt', {cancelable: true});
    e.prompt = () => { window.railslidePrompted = (window.railslidePrompted || 0) + 1; return Promise.resolve(); };
    window.dispatchEvent(e);
  });
  const menu = await openPhone(browser, base + '?seed=5', portrait, {german: true, insets: {top: 47, bottom: 34, left: 0, right: 0}, init: early});
  await until(menu.read, shown, (v) => v === true, 'install offer on the menu');
  await frames(menu.read, 10);
  await clearOfMenu(menu.read, 'install', portrait, 'install offer placed at the first frame');
  const said = await menu.read('[...document.querySelectorAll("#install span, #install button")].map((e) => e.textContent)');
  const want = ['Play Railslide like an app, even offline.', 'Install', 'Not now'].map(german);
  if (JSON.stringify(said) !== JSON.stringify(want)) fail(`install offer in German: ${JSON.stringify(said)}, expected ${JSON.stringify(want)}`);
  for (const view of [portrait, landscape]) {
    await menu.page.setViewport({...view, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    await until(menu.read, 'innerWidth', (w) => w === view.width, 'the page turned');
    await frames(menu.read, 10);
    await clearOfMenu(menu.read, 'install', view, `install offer at ${view.width} x ${view.height}`);
    if (shots) await menu.page.screenshot({path: path.join(shots, `phone-install-${view.width}x${view.height}.png`)});
  }
  await menu.page.tap('#install-yes');
  await until(menu.read, 'window.railslidePrompted || 0', (n) => n === 1, 'the browser\'s prompt');
  await until(menu.read, shown, (v) => v === false, 'install offer closed');
  await menu.page.close();
  const again = await openPhone(browser, base + '?seed=5', portrait);
  await again.read(offer);
  await frames(again.read, 10);
  if (await again.read(shown)) fail('install offer shown a second time');
  await again.page.close();
}

// A node of the game's menu, pressed by a touch where the layout puts it.
async function tapNode(page, read, nodePath) {
  const at = await until(read, `(() => {
    const t = Module.ccall('railslide_node_rect', 'string', ['string'], ['${nodePath}']);
    if (!t) return null;
    const [x0, y0, x1, y1, sw, sh] = t.trim().split(/\\s+/).map(Number);
    const c = document.getElementById('canvas').getBoundingClientRect();
    return [c.left + (x0 + x1) / 2 * c.width / sw, c.top + (sh - (y0 + y1) / 2) * c.height / sh];
  })()`, (v) => v !== null, nodePath + ' shown');
  await page.touchscreen.tap(at[0], at[1]);
}

// The page's button and the game's FULL SCREEN setting both reach the browser's full screen, and
// the setting says what the page shows.
async function fullScreen(browser, base) {
  const {page, read} = await openPhone(browser, base + '?seed=5', portrait);
  await until(read, 'document.getElementById("fullscreen").hidden', (v) => v === false, 'full-screen button on the menu');
  await page.tap('#fullscreen');
  await until(read, '!!document.fullscreenElement', (v) => v === true, 'full screen from the button');
  await page.tap('#fullscreen');
  await until(read, '!!document.fullscreenElement', (v) => v === false, 'full screen left from the button');

  const caption = `Module.ccall('railslide_node_rect', 'string', ['string'], ['MenuCanvas/Settings/FullScreen']) ? 'shown' : 'hidden'`;
  await tapNode(page, read, 'MenuCanvas/MainScreen/SettingsButton');
  await until(read, caption, (v) => v === 'shown', 'the settings panel');
  const press = async (on, what) => {
    await tapNode(page, read, 'MenuCanvas/Settings/FullScreen');
    await until(read, '!!document.fullscreenElement', (v) => v === on, what);
  };
  await press(true, 'FULL SCREEN in the settings turned on');
  await press(false, 'FULL SCREEN in the settings turned off');
  // Left by the browser's own means (Esc, a back gesture), the setting follows: one press goes
  // full screen again.
  await press(true, 'FULL SCREEN turned on again');
  // The panel stays open while the browser leaves full screen: its caption follows at once.
  const said = `Module.ccall('railslide_node_text', 'string', ['string'], ['MenuCanvas/Settings/FullScreen'])`;
  await until(read, said, (v) => v === 'FULL SCREEN: ON', 'the caption in full screen');
  await read('document.exitFullscreen()');
  await until(read, '!!document.fullscreenElement', (v) => v === false, 'full screen left by the browser');
  await until(read, said, (v) => v === 'FULL SCREEN: OFF', 'the open panel\'s caption after the browser left full screen');
  await press(true, 'FULL SCREEN after the browser had left it');
  await until(read, said, (v) => v === 'FULL SCREEN: ON', 'the caption after going full screen again');
  await page.close();
}

// The offline copy: one page kept whatever the query; a new build offered as a reload, which
// brings it.
async function offlineShell(browser) {
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'railslide-site-'));
  fs.cpSync(dir, site, {recursive: true});
  const {server, base} = await startServer(site);
  try {
    const first = await openPhone(browser, base + '?seed=5', portrait, {stub: false, german: true});
    await until(first.read, 'navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)', (v) => v === true, 'offline copy in charge');
    for (const query of ['?level=2', '?code=BIhEUB2xldmVsLWFpkhJgiI8', '']) {
      await first.page.goto(base + query);
      await until(first.read, 'window.Module && Module.firstFrameMs || 0', (v) => v > 0, 'page ' + query);
    }
    const pages = await first.read(`caches.keys().then(async (keys) => {
      const all = [];
      for (const k of keys) for (const r of await (await caches.open(k)).keys()) all.push(r.url);
      return all.filter((u) => !/\\.[a-z]+$/.test(new URL(u).pathname) || u.endsWith('.html'));
    })`);
    if (pages.length !== 1) fail('the offline copy keeps ' + pages.length + ' pages: ' + JSON.stringify(pages));

    // A new build: the worker's stamp changes; the running page offers the reload.
    const worker = path.join(site, 'service_worker.js');
    fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/const VERSION = '[^']*';/, "const VERSION = 'next-build';"));
    await first.read('navigator.serviceWorker.getRegistration().then((r) => r.update())');
    await until(first.read, '!document.getElementById("update").hidden', (v) => v === true, 'new version offered');
    const said = await first.read('[...document.querySelectorAll("#update span, #update button")].map((e) => e.textContent)');
    const want = ['A new version of Railslide is ready.', 'Reload'].map(german);
    if (JSON.stringify(said) !== JSON.stringify(want)) fail(`update notice in German: ${JSON.stringify(said)}, expected ${JSON.stringify(want)}`);
    if (shots) await first.page.screenshot({path: path.join(shots, 'phone-update-offer.png')});
    const reloaded = first.page.waitForNavigation();
    await first.page.tap('#update-reload');
    await reloaded;
    await until(first.read, 'window.Module && Module.firstFrameMs || 0', (v) => v > 0, 'reloaded page');
    const keys = await first.read('caches.keys()');
    if (JSON.stringify(keys) !== JSON.stringify(['railslide-next-build'])) fail('after the update the caches are ' + JSON.stringify(keys));
    checkLog(first.lines, 'offline shell');
    await first.page.close();
  } finally {
    server.kill();
    fs.rmSync(site, {recursive: true, force: true});
  }
}

const shots = args.includes('--shots') ? args[args.indexOf('--shots') + 1] : null;

async function main() {
  if (!dir) fail('usage: node phone_test.js --dir BUILD_WEB --serve SERVE_PY [--shots DIR]');
  if (shots) fs.mkdirSync(shots, {recursive: true});
  const {server, base} = await startServer(dir);
  const profiles = fs.mkdtempSync(path.join(os.tmpdir(), 'railslide-phone-'));
  // Each part in a browser of its own; --only NAME runs one of them.
  const parts = [
    ['sound', ['--autoplay-policy=document-user-activation-required'], soundAfterTap, 'sound stayed off until a real tap, and started with it'],
    ['safe-areas', [], safeAreas, 'the game lay inside the safe area, portrait and landscape'],
    ['level', [], levelOnPhone, 'a move buzzed; a level held the screen awake; a hidden tab paused, went quiet, and came back'],
    ['render-scale', [], renderScale, 'a slowed phone stepped its render scale down; a fixed scale stayed'],
    ['share', [], shareSheet, 'links went to the share sheet, with the clipboard as the fallback'],
    ['install', [], installOffer, 'the install offer came once, on the menu'],
    ['fullscreen', [], fullScreen, 'the full-screen button and the FULL SCREEN setting went full screen and back'],
    ['offline', [], (browser) => offlineShell(browser), 'the offline copy kept one page, and offered and brought a new version'],
    ['notices', [], noticesBeforeTheGame, 'the notices before the game were in the browser\'s language, then in the one chosen, and so was a failed start'],
  ];
  const only = args.includes('--only') ? args[args.indexOf('--only') + 1] : null;
  try {
    for (const [name, flags, run, done] of parts) {
      if (only && name !== only) continue;
      const browser = await launch(path.join(profiles, name), flags);
      try {
        await run(browser, base);
      } finally {
        await browser.close();
      }
      say(done);
    }
  } finally {
    server.kill();
    fs.rmSync(profiles, {recursive: true, force: true, maxRetries: 10, retryDelay: 200});
  }
}

main().then(() => console.log('phone: all passed'), (e) => {
  console.error('phone test failed: ' + e.message);
  process.exit(1);
});
