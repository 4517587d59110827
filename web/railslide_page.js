// The page's side of the game: options from the query string, the loading bar, saves kept in
// IndexedDB, touch hygiene and offline start-up. Runs before railslide.js.
'use strict';

// ?level=N, ?seed=N, ?dt=S, ?dev, ?autoplay and ?code=CODE mean what the command line's options
// mean. A bad value is reported and ignored, so a mistyped link still opens the game (a code of the
// right letters that the game refuses opens the menu, the reason in the console).
function railslideArguments(search) {
  const args = [];
  const problems = [];
  const params = new URLSearchParams(search);
  for (const [key, value] of params) {
    if (key === 'level') {
      if (/^[0-9]{1,9}$/.test(value) && Number(value) >= 1) args.push('--level', value);
      else problems.push(`?level must be a whole number, 1 or more (got "${value}"); ignored`);
    } else if (key === 'seed') {
      if (/^[0-9]{1,20}$/.test(value) && BigInt(value) <= 18446744073709551615n) args.push('--seed', value);
      else problems.push(`?seed must be a whole number from 0 to 18446744073709551615 (got "${value}"); ignored`);
    } else if (key === 'dt') {
      // Fixed seconds per frame, as --dt: a fast machine then plays faster than real time (tests).
      if (/^(0|[1-9][0-9]*)?(\.[0-9]+)?$/.test(value) && Number(value) > 0 && Number(value) <= 1) args.push('--dt', value);
      else problems.push(`?dt must be a number of seconds, more than 0 and at most 1 (got "${value}"); ignored`);
    } else if (key === 'code') {
      if (/^[A-Za-z0-9_-]{1,200}$/.test(value)) args.push('--code', value);
      else problems.push(`?code must be a level code of letters, digits, - and _ (got "${value}"); ignored`);
    } else if (key === 'dev' || key === 'autoplay') {
      if (value === '' || value === '1' || value === 'true') args.push('--' + key);
      else problems.push(`?${key} takes no value (got "${value}"); ignored`);
    } else {
      problems.push(`unknown option ?${key}; ignored (known: level, seed, dt, dev, autoplay, code)`);
    }
  }
  return {args, problems};
}

if (typeof window !== 'undefined') {
  const status = document.getElementById('status');
  const fill = document.getElementById('fill');
  const loading = document.getElementById('loading');
  const canvas = document.getElementById('canvas');
  const {args, problems} = railslideArguments(location.search);
  // The game still opens, so an ignored option is a warning.
  for (const p of problems) console.warn('railslide: ' + p);

  // The download is most of the wait; the last part of the bar is the game loading its content.
  let downloaded = 0, failed = false;
  const show = (fraction, text) => {
    if (failed) return;
    fill.style.width = Math.round(Math.min(1, Math.max(downloaded, fraction)) * 100) + '%';
    downloaded = Math.max(downloaded, fraction);
    if (text) status.textContent = text;
  };
  const fail = (text) => {
    failed = true;
    loading.classList.add('failed');
    loading.style.display = '';
    status.textContent = text;
  };
  // The game draws with WebGL 2; without it nothing would ever appear, so the page says why at
  // once, in a player's words, and does not start the game.
  const webgl2 = (() => {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  })();

  // Writes land in memory first; this copies the data folder to IndexedDB, one copy at a time.
  // IDBFS applies a copy in a single transaction, so a closed tab leaves the last whole copy.
  let syncing = false, again = false;
  const syncData = () => {
    // A tab without the lock must not overwrite what the tab that holds it saves.
    if (!Module.railslideHoldsLock) return;
    Module.railslideSyncing = true;
    if (syncing) { again = true; return; }
    syncing = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.error('railslide: saving to browser storage failed: ' + err);
      if (again) { again = false; syncData(); } else Module.railslideSyncing = false;
    });
  };

  var Module = window.Module = {
    canvas,
    arguments: [...args, '--report-first-frame'],
    railslideSyncData: syncData,
    print(text) {
      if (text === 'first-frame') {
        // performance.now() counts from the navigation.
        Module.firstFrameMs = performance.now();
        loading.style.display = 'none';
        return;
      }
      console.log(text);
    },
    // The game's log says how serious a line is; the console shows it at that level, so a clean
    // start shows no errors.
    printErr(text) {
      if (text.startsWith('[info] ')) console.log(text);
      else if (text.startsWith('[warning] ')) console.warn(text);
      else console.error(text);
    },
    setStatus(text) {
      // The file packager reports "Downloading data... (loaded/total)".
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) show(0.9 * Number(m[1]) / Number(m[2]), 'Loading');
      else if (text) show(downloaded, text.replace(/\.\.\..*$/, ''));
    },
    monitorRunDependencies(left) {
      if (left === 0) show(0.95, 'Starting');
    },
    preRun: [() => {
      const FS = Module.FS;
      Module.ENV.RAILSLIDE_CONTENT_DIR = '/content';
      Module.ENV.RAILSLIDE_FONT_DIR = '/fonts';
      // The interface follows the browser's languages as it follows LANGUAGE on a desktop.
      const languages = (navigator.languages || [navigator.language || '']).map((l) => l.replace('-', '_'));
      if (languages.length && languages[0]) Module.ENV.LANGUAGE = languages.join(':');
      // SDL's data folder for the save file and preferences: /libsdl/railslide.
      FS.mkdir('/libsdl');
      FS.mount(Module.IDBFS, {}, '/libsdl');
      Module.addRunDependency('railslide-storage');
      // The browser's counterpart of the data folder's lock: one tab of this origin holds it
      // until it closes, and a second tab plays without saving, as a second copy on a desktop does.
      // The game asks before its first save, which comes after main has started.
      Module.railslideHoldsLock = true;
      if (navigator.locks) {
        Module.addRunDependency('railslide-lock');
        navigator.locks.request('railslide-data', {ifAvailable: true}, (lock) => {
          Module.railslideHoldsLock = lock !== null;
          Module.removeRunDependency('railslide-lock');
          return lock ? new Promise(() => {}) : undefined;
        }).catch((e) => {
          console.warn('railslide: no tab lock, this tab saves as if alone: ' + e);
          Module.removeRunDependency('railslide-lock');
        });
      }
      FS.syncfs(true, (err) => {
        if (err) console.error('railslide: browser storage could not be read, progress starts afresh: ' + err);
        Module.removeRunDependency('railslide-storage');
      });
    }],
    noInitialRun: !webgl2,
    onAbort(what) { fail('The game stopped: ' + what); },
    // Sharing a level: the link goes to the browser's clipboard; where the browser refuses, the
    // page shows it, selected, to be copied by hand. The game asks how it went (railslideLinkState).
    railslideCopyLink(link) {
      Module.railslideLinkState = 'pending';
      const refused = (why) => {
        console.warn('railslide: the browser kept the clipboard closed (' + why + '); the link is shown');
        showLink(link);
        Module.railslideLinkState = 'refused';
      };
      if (!navigator.clipboard || !navigator.clipboard.writeText) return refused('no clipboard');
      navigator.clipboard.writeText(link).then(() => {
        console.log('railslide: link copied: ' + link);
        Module.railslideLinkState = 'copied';
      }, (e) => refused(e && e.name ? e.name : String(e)));
    },
    // Opens a level code in the running game, as ?code= does at the start; false when refused.
    railslideOpenCode(code) {
      return Module.ccall('railslide_open_code', 'number', ['string'], [code]) === 0;
    },
  };

  if (!webgl2) {
    fail('This browser cannot show the game: it needs WebGL 2, which is switched off or not ' +
      'available here. Try switching on hardware acceleration (graphics acceleration) in the ' +
      "browser's settings, updating the browser, or another browser such as a recent Firefox, " +
      'Chrome, Edge or Safari.');
    console.error('railslide: no WebGL 2 context; the game was not started');
  }

  const shareBox = document.getElementById('share');
  const shareLink = document.getElementById('share-link');
  const showLink = (link) => {
    shareLink.value = link;
    shareBox.style.display = '';
    shareLink.focus();
    shareLink.select();
  };
  // The game listens for keys on the window: keys typed in the box (Ctrl+C) stay the box's.
  for (const type of ['keydown', 'keypress', 'keyup']) shareBox.addEventListener(type, (e) => e.stopPropagation());
  document.getElementById('share-close').addEventListener('click', () => {
    shareBox.style.display = 'none';
    canvas.focus();
  });
  window.addEventListener('error', (e) => { if (!Module.firstFrameMs) fail('The game could not start: ' + e.message); });

  // Browsers only start sound after a touch or a click; SDL resumes its audio context on the first
  // one. Focus goes to the canvas so the keyboard works after a click.
  canvas.addEventListener('pointerdown', () => canvas.focus());
  // No pinch zoom, double-tap zoom or scrolling of the page under a swipe (iOS ignores the
  // viewport's user-scalable).
  for (const type of ['gesturestart', 'gesturechange', 'dblclick']) {
    document.addEventListener(type, (e) => e.preventDefault(), {passive: false});
  }
  document.addEventListener('touchmove', (e) => e.preventDefault(), {passive: false});

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('service_worker.js').catch((e) => console.warn('railslide: no offline copy: ' + e));
  }
}

if (typeof module !== 'undefined') module.exports = {railslideArguments};
