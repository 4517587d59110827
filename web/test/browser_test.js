// Plays the browser build in headless Chromium the way a phone meets it: the menu draws, a touch
// swipe moves a tile, autoplay finishes levels 1 to 3, a second visit finds the save, a reload
// without a network still plays, a ?code= link opens its level, and a level made in the editor
// is shared as a link that opens it.
//   node browser_test.js --dir build/web/site --serve web/serve.py [--shots DIR] [--bench]
'use strict';

const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const args = process.argv.slice(2);
const option = (name) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : undefined;
};
const dir = option('--dir');
const serveScript = option('--serve');
const shots = option('--shots');
const bench = args.includes('--bench');
const chromium = process.env.RAILSLIDE_CHROMIUM || '/usr/bin/chromium';
const width = 540, height = 960;
const began = Date.now();
const say = (text) => console.log(`browser: ${text} (${((Date.now() - began) / 1000).toFixed(0)} s)`);

function fail(message) {
  throw new Error(message);
}

// Screenshots are PNG; the probes need their pixels (8-bit RGB or RGBA, no interlace).
function decodePng(buffer) {
  let pos = 8, w = 0, h = 0, channels = 0;
  const idat = [];
  while (pos < buffer.length) {
    const length = buffer.readUInt32BE(pos);
    const type = buffer.toString('ascii', pos + 4, pos + 8);
    const data = buffer.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      w = data.readUInt32BE(0);
      h = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) fail('screenshot PNG is not 8-bit non-interlaced');
      channels = {2: 3, 6: 4}[data[9]] || fail('screenshot PNG colour type ' + data[9]);
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = w * channels;
  const out = Buffer.alloc(w * h * 3);
  let prev = Buffer.alloc(stride), line = Buffer.alloc(stride);
  for (let y = 0; y < h; y++) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (src[i] + p) & 0xff;
    }
    for (let x = 0; x < w; x++) line.copy(out, (y * w + x) * 3, x * channels, x * channels + 3);
    [prev, line] = [line, prev];
  }
  return {width: w, height: h, at: (x, y) => [...out.subarray((y * w + x) * 3, (y * w + x) * 3 + 3)]};
}

// Colour classes the probes look for, loose enough for SwiftShader's and a GPU's shading.
const looks = {
  orange: ([r, g, b]) => r > 200 && g > 120 && g < 200 && b < 90,
  green: ([r, g, b]) => g > 100 && g > r + 30 && g > b + 30,
  dirt: ([r, g, b]) => r > 70 && r < 170 && g > 50 && g < 120 && b < 90 && r > b + 20,
  cream: ([r, g, b]) => r > 200 && g > 190 && b > 150,
  white: ([r, g, b]) => r > 225 && g > 225 && b > 225,
  red: ([r, g, b]) => r > 100 && r > g + 60 && r > b + 60,
};

// Share of the pixels of a box (fractions of the page) that look like `kind`.
function share(image, fx0, fy0, fx1, fy1, kind) {
  let hits = 0, all = 0;
  for (let y = Math.round(fy0 * image.height); y < Math.round(fy1 * image.height); y++) {
    for (let x = Math.round(fx0 * image.width); x < Math.round(fx1 * image.width); x++, all++) {
      if (looks[kind](image.at(x, y))) hits++;
    }
  }
  return hits / all;
}

function probe(image, name, box, kind, least) {
  const got = share(image, ...box, kind);
  if (got < least) fail(`${name}: ${(got * 100).toFixed(0)}% of the box ${JSON.stringify(box)} is ${kind}, expected at least ${least * 100}%`);
}

function startServer(root = dir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [serveScript, '--port', '0', '--dir', root, '--quiet'], {stdio: ['ignore', 'pipe', 'inherit']});
    server.stdout.on('data', (chunk) => {
      const m = /127\.0\.0\.1:(\d+)/.exec(String(chunk));
      if (m) resolve({server, base: `http://127.0.0.1:${m[1]}/`});
    });
    server.on('exit', (code) => reject(new Error('the web server stopped with code ' + code)));
  });
}

async function launch(profile, extra = []) {
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    args: ['--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      // Headless Chromium paces SwiftShader frames far below the display rate unless told not to.
      '--disable-gpu-vsync', '--disable-frame-rate-limit', ...extra],
  });
}

// A phone-shaped page that collects the game's console lines.
async function open(browser, url, prepare = async () => {}) {
  const page = await browser.newPage();
  await prepare(page);
  // The game draws only frames that differ from the last one, so the test keeps the drawing
  // buffer for its copies of the canvas; and it counts the frames that were drawn.
  await page.evaluateOnNewDocument(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, attributes) {
      if (type === 'webgl2') attributes = {...attributes, preserveDrawingBuffer: true};
      return getContext.call(this, type, attributes);
    };
    window.railslideDrawn = 0;
    let drewThisFrame = false;
    const clear = WebGL2RenderingContext.prototype.clear;
    WebGL2RenderingContext.prototype.clear = function (mask) {
      drewThisFrame = true;
      return clear.call(this, mask);
    };
    window.addEventListener('DOMContentLoaded', () => {
      window.Module.postMainLoop = () => {
        if (drewThisFrame) window.railslideDrawn++;
        drewThisFrame = false;
      };
    });
  });
  await page.setViewport({width, height, deviceScaleFactor: 1, isMobile: true, hasTouch: true});
  const lines = [], levels = [];
  page.on('console', (m) => {
    lines.push(m.text());
    levels.push({type: m.type(), text: m.text()});
  });
  page.on('pageerror', (e) => lines.push('pageerror: ' + e.message));
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.firstFrameMs, {timeout: 30000});
  return {page, lines, levels};
}

// The game's log lines reach the console at their own level: a clean start shows no error.
function checkConsoleLevels(levels, what) {
  const errors = levels.filter((l) => l.type === 'error');
  if (errors.length) fail(`${what}: console errors on a clean start:\n  ${errors.map((l) => l.text).join('\n  ')}`);
  const info = levels.filter((l) => l.text.startsWith('[info] '));
  if (!info.length) fail(`${what}: no [info] line reached the console`);
  const misfiled = info.filter((l) => l.type !== 'log');
  if (misfiled.length) fail(`${what}: [info] lines shown as ${misfiled[0].type}: ${misfiled[0].text}`);
  const warnings = levels.filter((l) => l.text.startsWith('[warning] ') && l.type !== 'warn');
  if (warnings.length) fail(`${what}: a [warning] line shown as ${warnings[0].type}`);
}

// A browser without WebGL 2: the page itself says so, in a player's words, with what to try,
// instead of a loading bar that stops for good.
async function withoutWebGl2(profile, base) {
  const browser = await launch(profile, ['--disable-webgl2']);
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true});
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    await page.goto(base);
    await page.waitForFunction(() => document.getElementById('loading').classList.contains('failed'), {timeout: 30000})
      .catch(() => fail('without WebGL 2: the page never said it cannot start; it shows "' + lines.join(' | ') + '"'));
    const said = await page.evaluate(() => document.getElementById('status').textContent);
    for (const words of [/WebGL 2/, /hardware acceleration/, /another browser/]) {
      if (!words.test(said)) fail(`without WebGL 2: the message lacks ${words}: "${said}"`);
    }
    if (/--headless/.test(said)) fail('without WebGL 2: desktop advice on the page: ' + said);
    const visible = await page.evaluate(() => getComputedStyle(document.getElementById('loading')).display !== 'none');
    if (!visible) fail('without WebGL 2: the message is hidden');
    if (shots) await page.screenshot({path: path.join(shots, 'no-webgl2.png')});
  } finally {
    await browser.close();
  }
}

// Level 1 solved by keys on a 390 x 844 page: the end-of-level banner and result window, for the
// screenshots only (their geometry is checked by the game's own test at this size).
async function bannerOnAPhone(browser, base) {
  const page = await browser.newPage();
  await page.setViewport({width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true});
  await page.goto(base + '?level=1&seed=5');
  await page.waitForFunction(() => window.Module && Module.firstFrameMs, {timeout: 30000});
  await frames(page, 30);
  for (const key of ['Enter', 'ArrowRight', 'ArrowUp', 'ArrowRight']) {
    await press(page, key);
    await frames(page, 20);
  }
  for (let i = 1; i <= 4; i++) {
    await frames(page, 30);
    await page.screenshot({path: path.join(shots, `banner-390-${i}.png`)});
  }
  await page.close();
}

// Waits until the game has drawn `n` more frames.
const frames = (page, n) => page.evaluate((count) => new Promise((done) => {
  const target = Browser.mainLoop.currentFrameNumber + count;
  const check = () => (Browser.mainLoop.currentFrameNumber >= target ? done() : setTimeout(check, 2));
  check();
}), n);

// The page's own copy of the game's canvas, taken right after a frame of the game
// (the compositor's screenshots starve behind an unpaced game loop).
async function shot(page, name) {
  const url = await page.evaluate(() => new Promise((done) => {
    const counting = Module.postMainLoop;
    Module.postMainLoop = () => {
      counting();
      Module.postMainLoop = counting;
      const canvas = document.getElementById('canvas');
      const copy = document.createElement('canvas');
      copy.width = canvas.width;
      copy.height = canvas.height;
      copy.getContext('2d').drawImage(canvas, 0, 0);
      done(copy.toDataURL('image/png'));
    };
  }));
  const png = Buffer.from(url.slice(url.indexOf(',') + 1), 'base64');
  if (shots) fs.writeFileSync(path.join(shots, `${name.startsWith('i20') ? '' : 'i17-'}${name}.png`), png);
  return decodePng(png);
}

function checkLog(lines, what) {
  const bad = lines.filter((l) => /^\[error\]|pageerror|Aborted|exception/i.test(l));
  if (bad.length) fail(`${what}: errors on the console:\n  ${bad.join('\n  ')}`);
}

async function waitForLine(page, lines, pattern, timeout, what) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    const hit = lines.find((l) => pattern.test(l));
    if (hit) return hit;
    await new Promise((r) => setTimeout(r, 100));
  }
  fail(`${what}: no console line like ${pattern} within ${timeout / 1000} s; got:\n  ${lines.join('\n  ')}`);
}

// A finger's swipe: down, a few frames of movement, up.
async function swipe(page, from, to, steps = 6, during = async () => {}) {
  await page.touchscreen.touchStart(from[0], from[1]);
  await frames(page, 1);
  for (let i = 1; i <= steps; i++) {
    await page.touchscreen.touchMove(from[0] + ((to[0] - from[0]) * i) / steps, from[1] + ((to[1] - from[1]) * i) / steps);
    await frames(page, 1);
    if (i === steps - 2) await during();
  }
  await page.touchscreen.touchEnd();
}

// A key held for a few frames, as a person's finger holds it.
async function press(page, key) {
  await page.keyboard.down(key);
  await frames(page, 2);
  await page.keyboard.up(key);
  await frames(page, 1);
}

// Where a node of the game stands on the page (CSS pixels, y down), by its path as the layout
// dump names it; null when it is missing or hidden.
async function rectOf(page, path) {
  return page.evaluate((p) => {
    const text = Module.ccall('railslide_node_rect', 'string', ['string'], [p]);
    if (!text) return null;
    const [x0, y0, x1, y1, sw, sh] = text.trim().split(/\s+/).map(Number);
    const c = document.getElementById('canvas').getBoundingClientRect();
    const kx = c.width / sw, ky = c.height / sh;
    return {x: c.left + x0 * kx, y: c.top + (sh - y1) * ky, w: (x1 - x0) * kx, h: (y1 - y0) * ky};
  }, path);
}
async function centreOf(page, path) {
  const r = await rectOf(page, path);
  if (!r) fail('no visible ' + path + ' on the page');
  return [r.x + r.w / 2, r.y + r.h / 2];
}
// A node's box as fractions of the page, shrunk by `inset` of its size on every side.
async function boxOf(page, path, inset = 0.15) {
  const r = await rectOf(page, path);
  if (!r) fail('no visible ' + path + ' on the page');
  return [(r.x + inset * r.w) / width, (r.y + inset * r.h) / height, (r.x + (1 - inset) * r.w) / width,
    (r.y + (1 - inset) * r.h) / height];
}
const playButton = 'MenuCanvas/MainScreen/PlayButton';
const tapToPlay = 'Canvas/TapToPlay';
// A button's colour without its caption: the strip at its left end.
async function edgeOf(page, path) {
  const r = await rectOf(page, path);
  if (!r) fail('no visible ' + path + ' on the page');
  return [(r.x + 0.06 * r.w) / width, (r.y + 0.3 * r.h) / height, (r.x + 0.22 * r.w) / width, (r.y + 0.7 * r.h) / height];
}

// Waits, a few frames at a time up to a generous limit, until a node of the game shows (or, with
// `shown` false, has gone): a loaded machine takes more frames to get there, never fewer.
async function untilNode(page, path, shown, what) {
  for (let i = 0; i < 300; i++) {
    if (Boolean(await rectOf(page, path)) === shown) return;
    await frames(page, 3);
  }
  fail(`${what}: ${path} ${shown ? 'never showed' : 'never went away'}`);
}

// A probe of what the game settles into (a board gliding in, a tile sliding): shots up to
// `limit` frames apart, until the box holds, then the probe as usual on the last one.
async function probeSettled(page, name, box, kind, least, shotName, limit = 600) {
  for (let waited = 0; ; waited += 10) {
    const image = await shot(page, shotName);
    if (share(image, ...box, kind) >= least || waited >= limit) {
      probe(image, name, box, kind, least);
      return image;
    }
    await frames(page, 10);
  }
}

async function tap(page, x, y) {
  await page.touchscreen.touchStart(x, y);
  await frames(page, 2);
  await page.touchscreen.touchEnd();
}

async function menuAndSwipe(browser, base) {
  const {page, lines, levels} = await open(browser, base + '?seed=5');
  await frames(page, 10);
  checkConsoleLevels(levels, 'clean start');
  const menu = await shot(page, 'menu');
  probe(menu, 'menu PLAY button', await edgeOf(page, playButton), 'orange', 0.9);
  probe(menu, 'menu grass', [0.0, 0.93, 0.1, 1.0], 'green', 0.9);

  // PLAY opens level 1, where the middle tile sits left of the empty slot.
  await tap(page, ...(await centreOf(page, playButton)));
  await untilNode(page, tapToPlay, true, 'PLAY');
  await frames(page, 60);
  // The game scene asks for 30 frames a second; in the browser its frames still wait for the
  // display's (1 is emscripten's requestAnimationFrame timing), never a timer that outruns it.
  const timing = await page.evaluate(() => [Browser.mainLoop.timingMode, Browser.mainLoop.timingValue]);
  if (timing[0] !== 1 || timing[1] !== 1) fail(`the game scene's frame loop runs on timing ${JSON.stringify(timing)}, not one frame per display frame`);
  await tap(page, 0.5 * width, 0.82 * height);  // the "tap to play" card
  await untilNode(page, tapToPlay, false, 'the tap on the card');
  const slot = level1Slot, middle = level1Middle;
  // The first level's lesson marks the empty slot until the first move, so only the tile is probed.
  await probeSettled(page, 'level 1 middle tile', middle, 'cream', 0.8, 'level');
  await swipe(page, [0.49 * width, 0.61 * height], [0.72 * width, 0.61 * height], 6, () => shot(page, 'mid-slide'));
  const after = await probeSettled(page, 'slot after the swipe', slot, 'cream', 0.8, 'after-swipe');
  probe(after, 'where the tile was', middle, 'dirt', 0.8);
  checkLog(lines, 'menu and swipe');
  await page.close();
}

const levelLine = /^level (\d+): moves (\d+), stars (\d+), money (\d+)$/;

// Plays `count` levels from wherever the save stands; returns the per-level lines.
async function autoplay(browser, base, count, what, fresh = true) {
  // Game time runs at 1/30 s a frame: faster than the clock, so the test stays short.
  const {page, lines} = await open(browser, base + '?autoplay&seed=5&dt=0.0333');
  const seen = [];
  const first = Number(levelLine.exec(await waitForLine(page, lines, levelLine, 120000, what))[1]);
  for (let n = first; n < first + count; n++) {
    const line = await waitForLine(page, lines, new RegExp(`^level ${n}: `), 120000, what);
    const m = levelLine.exec(line) || fail(`${what}: malformed line "${line}"`);
    // The shipped move limits make the solver's answer worth three stars, 1 coin a star.
    if (m[3] !== '3' || (fresh && Number(m[4]) !== 3 * n)) fail(`${what}: level ${n} gave "${line}", expected 3 stars and money ${3 * n}`);
    if (n === 1) {
      await frames(page, 150);  // the result window slides in after the ride
      await shot(page, 'result');
    }
    seen.push(line);
  }
  // The save is written when a level ends; let it reach browser storage before leaving.
  await page.waitForFunction(() => !Module.railslideSyncing, {timeout: 10000});
  checkLog(lines, what);
  await page.close();
  return {seen, lines};
}

// What browser storage holds for the game: every file's bytes and time, as one string.
const stored = (page) => page.evaluate(() => new Promise((done, failed) => {
  const request = indexedDB.open('/libsdl');
  request.onerror = () => failed(String(request.error));
  request.onsuccess = () => {
    const db = request.result;
    if (!db.objectStoreNames.contains('FILE_DATA')) return done('');
    const files = [];
    const cursor = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').openCursor();
    cursor.onerror = () => failed(String(cursor.error));
    cursor.onsuccess = () => {
      const c = cursor.result;
      if (!c) {
        db.close();
        return done(files.join('\n'));
      }
      const {timestamp, contents} = c.value;
      files.push(`${c.key} ${Number(timestamp)} ${contents ? Array.from(contents).join(',') : 'folder'}`);
      c.continue();
    };
  };
}));

// The notice strip stands where it covers no button: under the menu's top bar, at the top of a
// level's screen.
// The notice strip's red edge, wherever the notice found room on the screen; null while none shows.
async function noticeBoxOf(page) {
  for (const root of ['MenuCanvas', 'Canvas']) {
    const r = await rectOf(page, `${root}/SaveNotice/Strip`);
    if (r) return [(r.x + 0.02 * r.w) / width, (r.y + 0.2 * r.h) / height, (r.x + 0.1 * r.w) / width, (r.y + 0.8 * r.h) / height];
  }
  return null;
}

// Two tabs of one origin: the second plays without saving and says so; the first goes on saving.
async function twoTabs(browser, base) {
  const query = '?autoplay&seed=5&dt=0.0333';
  const first = await open(browser, base + query);
  await waitForLine(first.page, first.lines, /^level 2: /, 120000, 'first tab');
  await first.page.waitForFunction(() => !Module.railslideSyncing, {timeout: 10000});
  if (await noticeBoxOf(first.page)) fail('first tab: shows the second-tab notice');
  // Frozen, the first tab keeps its lock and storage stays still while the second one plays.
  const cdp = await first.page.createCDPSession();
  await cdp.send('Page.setWebLifecycleState', {state: 'frozen'});

  const second = await open(browser, base + query);
  const before = await stored(second.page);
  if (!before.includes('railslide')) fail('two tabs: the first tab saved nothing to browser storage:\n' + before);
  await frames(second.page, 10);
  const notice = await noticeBoxOf(second.page);
  if (!notice) fail('second tab: no notice shows');
  probe(await shot(second.page, 'second-tab'), 'second tab notice', notice, 'red', 0.8);
  await waitForLine(second.page, second.lines, /this copy plays without saving/, 1000, 'second tab');
  await waitForLine(second.page, second.lines, /^level 2: /, 120000, 'second tab');
  await frames(second.page, 30);
  if ((await stored(second.page)) !== before) fail('second tab: its play changed the stored save');
  checkLog(second.lines, 'second tab');
  await second.page.close();

  await cdp.send('Page.setWebLifecycleState', {state: 'active'});
  const next = Number(levelLine.exec(first.lines.filter((l) => levelLine.test(l)).pop())[1]) + 1;
  await waitForLine(first.page, first.lines, new RegExp(`^level ${next}: `), 120000, 'first tab after the second');
  const end = Date.now() + 10000;
  while ((await stored(first.page)) === before) {
    if (Date.now() > end) fail('first tab: finished level ' + next + ' but saved nothing');
    await new Promise((r) => setTimeout(r, 200));
  }
  if (first.lines.some((l) => /without saving/.test(l))) fail('first tab: plays without saving');
  checkLog(first.lines, 'first tab');
  await first.page.close();
}

// Level 1's code (railslide-levels code content/levels/levels.json --level 1).
const levelOneCode = 'BIhEUB2xldmVsLWFpkhJgiI8';
const level1Slot = [0.63, 0.45, 0.74, 0.5], level1Middle = [0.45, 0.45, 0.55, 0.5];

// A ?code= link opens the level it names: level 1's code shows level 1's board, which plays.
async function linkOpensLevel(browser, base) {
  const {page, lines} = await open(browser, `${base}?code=${levelOneCode}&seed=5`);
  await waitForLine(page, lines, new RegExp(`^\\[info\\] Playing a shared level: ${levelOneCode}$`), 5000, 'link');
  await untilNode(page, tapToPlay, true, 'link');
  await frames(page, 60);
  await tap(page, 0.5 * width, 0.82 * height);  // the "tap to play" card
  await untilNode(page, tapToPlay, false, 'the tap on the card');
  await probeSettled(page, 'linked level 1 middle tile', level1Middle, 'cream', 0.8, 'i20c-browser-link');
  // The first level's lesson pulses a mark over the empty slot, so its share of dirt comes and goes.
  await probeSettled(page, 'linked level 1 empty slot', level1Slot, 'dirt', 0.8, 'i20c-browser-link');
  await swipe(page, [0.49 * width, 0.61 * height], [0.72 * width, 0.61 * height]);
  await probeSettled(page, 'linked level: slot after the swipe', level1Slot, 'cream', 0.8, 'link-after-swipe');
  checkLog(lines, 'link');
  await page.close();

  // A link whose code was mistyped (one letter in the middle) opens the menu and says so on the
  // screen.
  const damaged = levelOneCode.slice(0, 12) + (levelOneCode[12] === 'A' ? 'B' : 'A') + levelOneCode.slice(13);
  const refused = await open(browser, `${base}?code=${damaged}&seed=5`);
  await waitForLine(refused.page, refused.lines, /^railslide: --code: level code refused: .*checksum.*; the menu opens instead$/, 5000, 'mistyped link');
  await frames(refused.page, 10);
  const menu = await shot(refused.page, 'mistyped-link');
  probe(menu, 'mistyped link: the menu', await edgeOf(refused.page, playButton), 'orange', 0.9);
  const notice = await noticeBoxOf(refused.page);
  if (!notice) fail('mistyped link: no notice shows');
  probe(menu, 'mistyped link: the notice', notice, 'red', 0.8);
  if (refused.lines.some((l) => /Playing a shared level/.test(l))) fail('mistyped link: a level was played');
  await refused.page.close();
}


// The editor makes the blank level; COPY LINK puts the page's link to it on the clipboard, or,
// where the browser refuses, shows it; either way the link opens that level.
async function shareLink(browser, base, clipboard) {
  const context = browser.defaultBrowserContext();
  await context.overridePermissions(base, clipboard ? ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write'] : []);
  const {page, lines} = await open(browser, base + '?seed=5');
  await frames(page, 10);
  await tap(page, ...(await centreOf(page, 'MenuCanvas/MainScreen/MakeLevelButton')));
  await frames(page, 10);
  if (clipboard) {
    // A 4 x 6 board by taps and a key, a fixed corner painted on it.
    for (let i = 0; i < 4; i++) await tap(page, ...(await centreOf(page, 'MenuCanvas/EditorUI/WidthButton')));  // 6, 7, 3, 4
    await press(page, 'h');  // HEIGHT 6
    for (let i = 0; i < 2; i++) await tap(page, ...(await centreOf(page, 'MenuCanvas/EditorUI/BrushButton')));  // fixed ground
    // The slot at column 3, row 5 (from the bottom) of the editor's 7 x 7 grid.
    const corner = 'MenuCanvas/EditorUI/Slot' + (5 * 7 + 3);
    await tap(page, ...(await centreOf(page, corner)));
    await frames(page, 10);
    const painted = await shot(page, 'i20c-browser-editor-painting');
    // The top right slot of a 4 x 6 board is green; a 5 x 5 board has plain tiles there.
    probe(painted, 'painted fixed corner', await boxOf(page, corner, 0.2), 'green', 0.6);
  }
  await tap(page, ...(await centreOf(page, 'MenuCanvas/EditorUI/MakeButton')));
  const made = await waitForLine(page, lines, /^\[info\] Made a level: /, 20000, 'editor');
  const code = /^\[info\] Made a level: (\S+)$/.exec(made) || fail('editor: made no level: ' + made);
  await frames(page, 10);
  if (clipboard) await shot(page, 'i20c-browser-editor-proven');
  await tap(page, ...(await centreOf(page, 'MenuCanvas/EditorUI/CopyLinkButton')));
  const expected = `${base}?code=${code[1]}`;
  await waitForLine(page, lines, new RegExp(`^\\[info\\] Sharing the link ${expected.replace(/[.?]/g, '\\$&')}$`), 5000, 'share');
  let link;
  if (clipboard) {
    await waitForLine(page, lines, /^railslide: link copied: /, 5000, 'share');
    link = await page.evaluate(() => navigator.clipboard.readText());
  } else {
    await waitForLine(page, lines, /kept the clipboard closed/, 5000, 'share refused');
    link = await page.evaluate(() => document.getElementById('share').style.display !== 'none' &&
      document.getElementById('share-link').value);
  }
  if (link !== expected) fail(`share (clipboard ${clipboard}): got the link ${JSON.stringify(link)}, expected ${expected}`);
  await frames(page, 10);
  if (!clipboard) await shot(page, 'share-refused');
  if (clipboard) {
    // Kept, the level is offered as the same link from "my levels".
    await tap(page, ...(await centreOf(page, 'MenuCanvas/EditorUI/KeepButton')));
    await frames(page, 5);
    await tap(page, ...(await centreOf(page, 'MenuCanvas/EditorUI/MyLevelsButton')));
    await frames(page, 10);
    const fresh = lines.splice(0);  // from here on, only the lines of this share
    await tap(page, ...(await centreOf(page, 'MenuCanvas/MyLevelsUI/CopyLinkButton')));
    await waitForLine(page, lines, /^railslide: link copied: /, 5000, 'my levels share');
    const again = lines.find((l) => l.startsWith('[info] Sharing the link '));
    if (again !== `[info] Sharing the link ${expected}`) fail(`my levels: shared ${again}, expected ${expected}`);
    lines.unshift(...fresh);
    if ((await page.evaluate(() => navigator.clipboard.readText())) !== expected) fail('my levels: the clipboard does not hold the link');
    // Renamed by typing: the name kept in the data folder changes, the code stays.
    await tap(page, ...(await centreOf(page, 'MenuCanvas/MyLevelsUI/RenameButton')));
    await frames(page, 2);
    for (const key of ['Backspace', ...'canal', 'Enter']) await press(page, key);
    await frames(page, 5);
    const kept = await page.evaluate(() => {
      const find = (dir) => {
        for (const name of Module.FS.readdir(dir)) {
          if (name === '.' || name === '..') continue;
          const p = `${dir}/${name}`;
          if (name === 'my-levels.json') return p;
          if (Module.FS.isDir(Module.FS.stat(p).mode)) {
            const hit = find(p);
            if (hit) return hit;
          }
        }
        return null;
      };
      const file = find('/libsdl');
      return file && JSON.parse(Module.FS.readFile(file, {encoding: 'utf8'}));
    });
    const names = kept ? kept.levels.map((l) => `${l.name}=${l.code}`) : [];
    if (JSON.stringify(names) !== JSON.stringify([`My level canal=${code[1]}`])) fail('my levels: kept ' + JSON.stringify(names));
  }
  checkLog(lines, 'share');

  // The running game opens a code from the page too.
  if (!(await page.evaluate((c) => Module.railslideOpenCode(c), levelOneCode))) fail('railslideOpenCode refused level 1');
  await waitForLine(page, lines, new RegExp(`^\\[info\\] Playing a shared level: ${levelOneCode}$`), 5000, 'open code');
  await page.close();

  const opened = await open(browser, link);
  await waitForLine(opened.page, opened.lines, new RegExp(`^\\[info\\] Playing a shared level: ${code[1]}$`), 5000, 'shared link');
  checkLog(opened.lines, 'shared link');
  await opened.page.close();
}

// A player's cold load: one running browser (its start-up is no part of a page's load), each
// load in a fresh context of its own, with nothing cached (an incognito context starts empty).
async function benchmark(base) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'railslide-bench-'));
  const browser = await launch(profile);
  const fresh = async (query, measure, cpuSlowdown = 1) => {
    const context = await browser.createBrowserContext();
    try {
      const {page} = await open(context, base + query, async (p) => {
        if (cpuSlowdown > 1) await (await p.createCDPSession()).send('Emulation.setCPUThrottlingRate', {rate: cpuSlowdown});
      });
      return await measure(page);
    } finally {
      await context.close();
    }
  };
  // What a first visit downloads, as a static host sends it compressed.
  const served = ['index.html', 'railslide_page.js', 'railslide.js', 'railslide.wasm', 'railslide.data'];
  const sizes = served.map((f) => zlib.gzipSync(fs.readFileSync(path.join(dir, f)), {level: 9}).length);
  console.log(`bench: download ${(sizes.reduce((a, b) => a + b) / 1e6).toFixed(3)} MB gzipped (${served.map((f, i) => `${f} ${(sizes[i] / 1e3).toFixed(0)} kB`).join(', ')})`);
  // Where the time goes: the files' arrival and the game's own marks of its start-up.
  const startUp = (page) => page.evaluate(() => {
    const at = {};
    for (const e of performance.getEntriesByType('resource')) {
      const name = e.name.split('/').pop();
      if (/^railslide\.(js|wasm|data)$/.test(name)) at[name] = e.responseEnd;
    }
    for (const m of performance.getEntriesByType('mark')) if (m.name.startsWith('railslide:')) at[m.name.slice(10)] = m.startTime;
    at.shown = Module.firstFrameMs;
    return at;
  });
  const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
  try {
    // A browser that has run a page before: its GPU process is up, as on a player's phone.
    await fresh('?seed=5', () => null);
    for (const slowdown of [1, 4]) {
      const runs = [];
      for (let i = 0; i < 5; i++) runs.push(await fresh('?seed=5', startUp, slowdown));
      const shown = runs.map((r) => r.shown);
      console.log(`bench: first frame after navigation${slowdown > 1 ? `, CPU slowed ${slowdown}x` : ''}: median ${median(shown).toFixed(0)} ms (runs: ${shown.map((f) => f.toFixed(0)).join(', ')})`);
      const phases = Object.keys(runs[0]).filter((k) => runs.every((r) => k in r)).sort((a, b) => runs[0][a] - runs[0][b]);
      console.log(`bench:   medians, ms from navigation: ${phases.map((k) => `${k} ${median(runs.map((r) => r[k])).toFixed(0)}`).join(', ')}`);
    }
    const levels = JSON.parse(fs.readFileSync(path.join(__dirname, '../../content/levels/levels.json'))).levels;
    const cells = (l) => l.grid.length * l.grid[0].length;
    let largest = 0;
    levels.forEach((l, i) => { if (cells(l) > cells(levels[largest])) largest = i; });
    for (const [name, query] of [['menu', '?seed=5'], [`level ${largest + 1} (largest)`, `?seed=5&level=${largest + 1}`]]) {
      const fps = await fresh(query, async (page) => {
        await new Promise((r) => setTimeout(r, 3000));  // past the start-up and the music synthesis
        // Counted inside the page: the frames the game drew over 5 s of the page's clock.
        // A frame that would look like the last one is not drawn, so both counts are shown.
        return page.evaluate(() => new Promise((done) => {
          const d0 = window.railslideDrawn, f0 = Browser.mainLoop.currentFrameNumber, t0 = performance.now();
          const tick = () => {
            const t = performance.now() - t0;
            if (t < 5000) requestAnimationFrame(tick);
            else done([(window.railslideDrawn - d0) / (t / 1000), (Browser.mainLoop.currentFrameNumber - f0) / (t / 1000)]);
          };
          requestAnimationFrame(tick);
        }));
      });
      console.log(`bench: ${name} at ${width} x ${height} on SwiftShader: ${fps[1].toFixed(0)} frames per second, ${fps[0].toFixed(0)} of them drawn`);
    }
    // A level's start: the developer panel's SKIP from the level before the largest, after a
    // player's look at that board; the longest frame (the game's own work in it, from the loop's
    // start to its end) of the 60 after the press, and how many of them were drawn (a frame is
    // left undrawn while the GPU still draws the one before last).
    for (const slowdown of [1, 4]) {
      const longest = [], drawn = [], at = [];
      for (let i = 0; i < 3; i++) {
        longest.push(await fresh(`?seed=5&dev&level=${largest}`, async (page) => {
          await page.evaluate(() => {
            window.railslideWork = [];
            let began = 0;
            Module.preMainLoop = () => { began = performance.now(); };
            const counting = Module.postMainLoop;
            Module.postMainLoop = () => { counting(); window.railslideWork.push(performance.now() - began); };
          });
          await frames(page, 30);
          if (slowdown > 1) await (await page.createCDPSession()).send('Emulation.setCPUThrottlingRate', {rate: slowdown});
          await new Promise((r) => setTimeout(r, 3000));
          const from = await page.evaluate(() => [window.railslideWork.length, window.railslideDrawn]);
          await tap(page, ...(await centreOf(page, 'Canvas/DevPanel/SKIP')));
          await frames(page, 60);
          const [works, drew] = await page.evaluate((k) => [window.railslideWork.slice(k, k + 60), window.railslideDrawn], from[0]);
          drawn.push(drew - from[1]);
          const work = Math.max(...works);
          at.push(works.indexOf(work));
          return work;
        }));
      }
      const runs = longest.map((v, i) => `${v.toFixed(0)} at frame ${at[i]}`).join(', ');
      longest.sort((a, b) => a - b);
      console.log(`bench: start of level ${largest + 1} (SKIP from ${largest})${slowdown > 1 ? `, CPU slowed ${slowdown}x` : ''}: longest frame median ${longest[1].toFixed(0)} ms (runs: ${runs} after the press); frames drawn of about 60: ${drawn.join(', ')}`);
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 200});
  }
}

// The query string: good values become the command line's options, bad ones are named and dropped.
function checkQueryOptions() {
  const {railslideArguments} = require(path.join(__dirname, '..', 'railslide_page.js'));
  const cases = [
    ['?level=3&seed=42&dev&autoplay&dt=0.0333', ['--level', '3', '--seed', '42', '--dev', '--autoplay', '--dt', '0.0333'], []],
    ['?seed=18446744073709551615', ['--seed', '18446744073709551615'], []],
    ['?level=0', [], ['?level must be a whole number, 1 or more (got "0"); ignored']],
    ['?level=2x&seed=1', ['--seed', '1'], ['?level must be a whole number, 1 or more (got "2x"); ignored']],
    ['?seed=-1', [], ['?seed must be a whole number from 0 to 18446744073709551615 (got "-1"); ignored']],
    ['?seed=18446744073709551616', [], ['?seed must be a whole number from 0 to 18446744073709551615 (got "18446744073709551616"); ignored']],
    ['?dt=0', [], ['?dt must be a number of seconds, more than 0 and at most 1 (got "0"); ignored']],
    ['?autoplay=no', [], ['?autoplay takes no value (got "no"); ignored']],
    ['?levle=2', [], ['unknown option ?levle; ignored (known: level, seed, dt, dev, autoplay, code, render-scale)']],
    ['?code=BIhEUB2xldmVsLWFpkhJgiI8&seed=1', ['--code', 'BIhEUB2xldmVsLWFpkhJgiI8', '--seed', '1'], []],
    ['?code=BIhE%20UB2', [], ['?code must be a level code of letters, digits, - and _ (got "BIhE UB2"); ignored']],
    ['?render-scale=0.5', ['--render-scale', '0.5'], []],
    ['?render-scale=1', ['--render-scale', '1'], []],
    ['?render-scale=0.2', [], ['?render-scale must be a number from 0.25 to 1 (got "0.2"); ignored']],
    ['?render-scale=half', [], ['?render-scale must be a number from 0.25 to 1 (got "half"); ignored']],
  ];
  for (const [query, args, problems] of cases) {
    const got = railslideArguments(query);
    if (JSON.stringify(got) !== JSON.stringify({args, problems})) {
      fail(`query ${query}: got ${JSON.stringify(got)}, expected ${JSON.stringify({args, problems})}`);
    }
  }
}

// The language of the page's notices before the game runs: the kept choice, else the browser's
// wishes matched as the game matches them.
function checkPageLanguage() {
  const {railslidePageLanguage} = require(path.join(__dirname, '..', 'railslide_page.js'));
  const shipped = ['de', 'fr', 'pt_BR'];
  const cases = [
    ['de', ['fr-FR'], 'de'], ['en', ['de-DE'], 'en'], ['', ['de-AT', 'fr'], 'de'], ['', ['pt-PT'], 'pt_BR'],
    ['', ['pt-br'], 'pt_BR'], ['', ['ja', 'fr'], 'fr'], ['', ['en-US', 'de'], 'en'], ['xx', ['ja'], 'en'], ['', [''], 'en'],
  ];
  for (const [saved, wishes, want] of cases) {
    const got = railslidePageLanguage(saved, wishes, shipped);
    if (got !== want) fail(`page language for ${JSON.stringify({saved, wishes})}: ${got}, expected ${want}`);
  }
}

async function main() {
  if (!dir || !serveScript) fail('usage: node browser_test.js --dir BUILD_WEB --serve SERVE_PY [--shots DIR] [--bench]');
  checkQueryOptions();
  checkPageLanguage();
  if (shots) fs.mkdirSync(shots, {recursive: true});
  const {server, base} = await startServer();
  const profiles = fs.mkdtempSync(path.join(os.tmpdir(), 'railslide-browser-'));
  const profile = path.join(profiles, 'visits');
  try {
    if (bench) {
      // --only start, hint or daily: one of the benchmarks (frame_bench.js has the last two).
      const only = option('--only');
      if (!only || only === 'start') await benchmark(base);
      if (only && only !== 'start') await require('./frame_bench.js').run(only, base, args);
      else if (!only) await require('./frame_bench.js').run('hint', base, args);
      return;
    }
    await withoutWebGl2(path.join(profiles, 'no-webgl2'), base);
    say('without WebGL 2 the page said so and what to try');
    let browser = await launch(path.join(profiles, 'swipe'));
    await menuAndSwipe(browser, base);
    say('menu drew, a touch swipe moved a tile; the console showed each line at its level');
    if (shots) await bannerOnAPhone(browser, base);
    await browser.close();

    // Autoplay on a fresh profile, then a second visit in a new browser on the same profile.
    browser = await launch(profile);
    const first = await autoplay(browser, base, 3, 'first visit');
    await browser.close();
    if (!/^level 1: /.test(first.seen[0])) fail('first visit: a fresh profile started at ' + first.seen[0]);
    say('autoplay finished levels 1 to 3');

    // The save holds the money of three levels' stars: replaying any level keeps it (a lost save
    // would start again with 3 after level 1).
    browser = await launch(profile);
    const second = await autoplay(browser, base, 1, 'second visit', false);
    await browser.close();
    const [, , , , money] = levelLine.exec(second.seen[0]);
    if (second.lines.includes('[info] No existing save.') || Number(money) < 9) {
      fail('second visit: the save was not found (' + second.seen[0] + ')');
    }
    // The preferences live beside the save: lost, the save would be taken for one of the old
    // level order and its stars moved on every visit.
    const moved = second.lines.find((l) => /Level order \d+ to \d+/.test(l));
    if (moved) fail('second visit: the preferences were lost: ' + moved);
    say('the second visit went on from the save: ' + second.seen[0]);

    // Offline: once the service worker holds the files, a reload without a network still plays.
    browser = await launch(profile);
    const {page} = await open(browser, base);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.setOfflineMode(true);
    await page.reload();
    await page.waitForFunction(() => window.Module && Module.firstFrameMs, {timeout: 30000});
    await frames(page, 5);
    probe(await shot(page, 'offline'), 'offline menu PLAY button', await edgeOf(page, playButton), 'orange', 0.9);
    await browser.close();
    say('a reload without a network played');

    browser = await launch(path.join(profiles, 'link'));
    await linkOpensLevel(browser, base);
    say('a ?code= link opened its level; a mistyped one opened the menu, saying why');
    await shareLink(browser, base, true);
    say('a made level shared as a link on the clipboard, and the link opened it');
    await shareLink(browser, base, false);
    say('with the clipboard refused, the link was shown, and it opened the level');
    await browser.close();

    browser = await launch(path.join(profiles, 'tabs'));
    await twoTabs(browser, base);
    await browser.close();
    say('a second tab played without saving; the first went on saving');
  } finally {
    server.kill();
    fs.rmSync(profiles, {recursive: true, force: true, maxRetries: 10, retryDelay: 200});
  }
}

// The phone test (phone_test.js) and the frame benchmark (frame_bench.js) drive the same build
// with these.
module.exports = {fail, decodePng, share, probe, startServer, launch, waitForLine, checkLog, open, frames, press, centreOf, rectOf};

if (require.main === module) {
  main().then(() => console.log('browser: all passed'), (e) => {
    console.error('browser test failed: ' + e.message);
    process.exit(1);
  });
}
