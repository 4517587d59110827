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
    } else if (key === 'render-scale') {
      // A weak phone draws the 3-D scene at a fraction of its pixels, as --render-scale does.
      if (/^[01](\.[0-9]+)?$/.test(value) && Number(value) >= 0.25 && Number(value) <= 1) args.push('--render-scale', value);
      else problems.push(`?render-scale must be a number from 0.25 to 1 (got "${value}"); ignored`);
    } else if (key === 'dev' || key === 'autoplay') {
      if (value === '' || value === '1' || value === 'true') args.push('--' + key);
      else problems.push(`?${key} takes no value (got "${value}"); ignored`);
    } else {
      problems.push(`unknown option ?${key}; ignored (known: level, seed, dt, dev, autoplay, code, render-scale)`);
    }
  }
  return {args, problems};
}

// The page's notices from before the game runs, by language (from po/, filled in as the build
// copies this script into the site).
const pageTexts = {};

// The language the game will show, before it runs: the player's choice as the page last heard
// it, else the browser's languages matched as the game matches them (the language and region,
// else the language alone, else another region of it); English where nothing matches.
function railslidePageLanguage(saved, wishes, shipped) {
  if (saved && (saved === 'en' || shipped.includes(saved))) return saved;
  for (const wish of wishes) {
    const [lang, region] = String(wish).replace('-', '_').split('_');
    if (!lang) continue;
    if (lang === 'en' || lang === 'C' || lang === 'POSIX') return 'en';
    const full = region ? `${lang}_${region.toUpperCase()}` : lang;
    const hit = shipped.find((c) => c === full) || shipped.find((c) => c === lang) ||
      shipped.find((c) => c.split('_')[0] === lang);
    if (hit) return hit;
  }
  return 'en';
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
  // The tab's icon is drawn from its SVG on this thread, which the game's start needs: it comes
  // once the first frame is shown (or the start has failed).
  const addIcon = () => {
    const icon = document.getElementById('icon');
    if (icon.type) return;
    icon.type = 'image/svg+xml';
    icon.href = 'icon.svg';
  };
  const fail = (text) => {
    addIcon();
    failed = true;
    loading.classList.add('failed');
    loading.style.display = '';
    status.textContent = text;
  };
  // The game draws with WebGL 2; without it nothing would ever appear, so the page says why in a
  // player's words. A browser that has never heard of it is told at once; one that has it switched
  // off is told when the game asks for its context (a context made here only to ask would cost a
  // tenth of a second before the first frame).
  const webgl2 = typeof WebGL2RenderingContext !== 'undefined';
  const noWebGl2 = 'This browser cannot show the game: it needs WebGL 2, which is switched off or not ' +
    'available here. Try switching on hardware acceleration (graphics acceleration) in the ' +
    "browser's settings, updating the browser, or another browser such as a recent Firefox, " +
    'Chrome, Edge or Safari.';

  // The page's texts in the game's language (the player's choice, else the browser's): from the
  // game once it runs, from the page's own table before.
  let savedLanguage = '';
  try { savedLanguage = localStorage.getItem('railslide-language') || ''; } catch (e) { /* private mode */ }
  const pageLanguage = railslidePageLanguage(savedLanguage, navigator.languages || [navigator.language || ''], Object.keys(pageTexts));
  const text = (english) => {
    try {
      if (typeof Module !== 'undefined' && Module.calledRun && Module._railslide_page_text) return Module.ccall('railslide_page_text', 'string', ['string'], [english]);
    } catch (e) { /* the game stopped: the page's own table */ }
    return (pageTexts[pageLanguage] || {})[english] || english;
  };
  // A notice with the browser's own words in it, which stay as they came.
  const textWith = (english, detail) => text(english).replace('%s', () => String(detail));
  document.documentElement.lang = pageLanguage.replace('_', '-');
  status.textContent = text('Loading');
  const translatePage = () => {
    for (const e of document.querySelectorAll('[data-text]')) e.textContent = text(e.dataset.text);
    for (const e of document.querySelectorAll('[data-label]')) {
      e.title = text(e.dataset.label);
      e.setAttribute('aria-label', e.title);
    }
  };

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

  // The compiler starts on the game's code as it downloads, before railslide.js (which would ask
  // for it only once it has itself arrived and run): on a slow phone that is most of a second.
  // A server that sends the code under another type gets it compiled whole instead. (A worker
  // compiling it away from this thread starts too slowly to win: no sooner at 4x CPU, later at 1x.)
  const compileWhole = () => fetch('railslide.wasm').then((r) => r.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes));
  const compiledGame = !webgl2 || typeof WebAssembly !== 'object' ? null
    : WebAssembly.compileStreaming ? WebAssembly.compileStreaming(fetch('railslide.wasm')).catch(compileWhole)
      : compileWhole();
  // The compiled code's arrival on the page's clock, for the start-up bench.
  if (compiledGame) compiledGame.then(() => performance.mark('railslide:compiled'), () => {});
  // The saves are copied into the game's memory, which exists only once the code is instantiated:
  // a quick database must wait for a slow compile.
  let instantiated = () => {};
  const gameInstantiated = compiledGame ? new Promise((resolve) => { instantiated = resolve; }) : Promise.resolve();

  // The saves' database opens while the game's code downloads, not once railslide.js has run:
  // in a fresh profile that took a slow phone a tenth of a second on the way to the first frame.
  // The file system takes an open database of its name as its own (see preInit), and this asks
  // for it as the file system does: the same version, store and index.
  const savesFolder = '/libsdl', savesVersion = 21, savesStore = 'FILE_DATA';
  const savesDb = webgl2 && typeof indexedDB !== 'undefined' ? new Promise((resolve) => {
    let request;
    try {
      request = indexedDB.open(savesFolder, savesVersion);
    } catch (e) {
      resolve(null);
      return;
    }
    request.onupgradeneeded = () => {
      const db = request.result;
      const store = db.objectStoreNames.contains(savesStore) ? request.transaction.objectStore(savesStore) : db.createObjectStore(savesStore);
      if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', {unique: false});
    };
    request.onsuccess = () => resolve(request.result);
    // The file system then tries for itself and reports what is wrong.
    request.onerror = (e) => {
      e.preventDefault();
      resolve(null);
    };
  }) : Promise.resolve(null);

  var Module = window.Module = {
    canvas,
    arguments: [...args, '--report-first-frame'],
    railslideSyncData: syncData,
    print(text) {
      if (text === 'first-frame') {
        // performance.now() counts from the navigation.
        Module.firstFrameMs = performance.now();
        loading.style.display = 'none';
        setTimeout(addIcon, 0);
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
    setStatus(what) {
      // The file packager reports "Downloading data... (loaded/total)".
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(what || '');
      if (m) show(0.9 * Number(m[1]) / Number(m[2]), text('Loading'));
      else if (what) show(downloaded, text('Starting'));  // the runtime's own "Running..."
    },
    monitorRunDependencies(left) {
      if (left !== 0) return;
      show(0.95, text('Starting'));
      // With a status to show, the runtime would start main only after two timer turns.
      delete Module.setStatus;
    },
    // As soon as railslide.js has run, before the game's code is ready: the saves' reading from
    // IndexedDB then overlaps the compiling.
    preInit: [() => {
      const FS = Module.FS;
      Module.ENV.RAILSLIDE_CONTENT_DIR = '/content';
      Module.ENV.RAILSLIDE_FONT_DIR = '/fonts';
      // The interface follows the browser's languages as it follows LANGUAGE on a desktop.
      const languages = (navigator.languages || [navigator.language || '']).map((l) => l.replace('-', '_'));
      if (languages.length && languages[0]) Module.ENV.LANGUAGE = languages.join(':');
      // SDL's data folder for the save file and preferences: /libsdl/railslide.
      FS.mkdir(savesFolder);
      FS.mount(Module.IDBFS, {}, savesFolder);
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
      Promise.all([savesDb, gameInstantiated]).then(([db]) => {
        const IDBFS = Module.IDBFS;
        if (db && IDBFS.DB_VERSION === savesVersion && IDBFS.DB_STORE_NAME === savesStore && !IDBFS.dbs[savesFolder]) IDBFS.dbs[savesFolder] = db;
        else if (db) db.close();
        FS.syncfs(true, (err) => {
          if (err) console.error('railslide: browser storage could not be read, progress starts afresh: ' + err);
          Module.removeRunDependency('railslide-storage');
        });
      });
    }],
    noInitialRun: !webgl2,
    // The game's code compiles while railslide.js is still on its way (see below).
    instantiateWasm: compiledGame ? (imports, receive) => {
      compiledGame.then((module) => WebAssembly.instantiate(module, imports)).then((instance) => {
        receive(instance);
        instantiated();
      },
        (e) => fail(textWith('The game could not start: %s', e)));
      return {};
    } : undefined,
    onAbort(what) { fail(textWith('The game stopped: %s', what)); },
    // Sharing a level: the share sheet, else the clipboard, else the link shown for copying by
    // hand. The game asks how it went (railslideLinkState).
    railslideCopyLink(link) {
      translatePage();
      Module.railslideLinkState = 'pending';
      // A phone's share sheet reaches the player's apps; the clipboard is the fallback.
      if (navigator.share && (!navigator.canShare || navigator.canShare({url: link}))) {
        navigator.share({url: link}).then(() => {
          console.log('railslide: link shared: ' + link);
          Module.railslideLinkState = 'shared';
        }, (e) => {
          // Closing the sheet is the player's answer, not a failure to fall back from.
          if (e && e.name === 'AbortError') Module.railslideLinkState = 'dismissed';
          else copyToClipboard(link);
        });
        return;
      }
      copyToClipboard(link);
    },
    // Opens a level code in the running game, as ?code= does at the start; false when refused.
    railslideOpenCode(code) {
      return Module.ccall('railslide_open_code', 'number', ['string'], [code]) === 0;
    },
    // The game's rumble: a phone buzzes where a desktop's controller rumbles.
    railslideVibrate(ms) {
      if (navigator.vibrate) navigator.vibrate(ms);
    },
    // FULL SCREEN in the game's settings: the whole page, so the page's own buttons stay usable.
    railslideFullscreen(on) { setFullscreen(on); },
    // The game says which screen is up and whether it is paused: the page keeps the screen awake
    // while a level is played and offers to install the game from the menu.
    railslideScreen(name, paused, language) {
      // A new scene or a closed panel is where a new language choice shows: the page follows,
      // and keeps the choice for its notices of the next start.
      translatePage();
      try {
        if (language) localStorage.setItem('railslide-language', language);
        else localStorage.removeItem('railslide-language');
      } catch (e) { /* private mode: the browser's language next time */ }
      phone.screen = name;
      phone.paused = Module.railslidePaused = paused;
      phone.update();
    },
  };

  // Where the browser refuses the clipboard, the page shows the link, selected, to copy by hand.
  const copyToClipboard = (link) => {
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
  };

  Module.railslideNoWebGl2 = () => fail(text(noWebGl2));
  if (!webgl2) {
    fail(text(noWebGl2));
    console.error('railslide: no WebGL 2 in this browser; the game was not started');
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
  window.addEventListener('error', (e) => { if (!Module.firstFrameMs) fail(textWith('The game could not start: %s', e.message)); });

  // Focus goes to the canvas so the keyboard works after a click.
  canvas.addEventListener('pointerdown', () => canvas.focus());

  // Phones start sound only from a gesture that ends (a touch's end, a click, a key), never from
  // a touch's start, which SDL listens for; so the page resumes the audio context itself, on
  // every such gesture until it runs. A hidden tab suspends it, and showing the tab resumes it.
  const audioContext = () => (Module.SDL2 && Module.SDL2.audioContext) || null;
  const gestures = ['pointerup', 'touchend', 'click', 'keydown'];
  const unlockAudio = () => {
    const context = audioContext();
    if (!context || document.hidden) return;
    if (context.state === 'running') {
      for (const type of gestures) window.removeEventListener(type, unlockAudio, true);
    } else {
      context.resume().catch(() => {});
    }
  };
  for (const type of gestures) window.addEventListener(type, unlockAudio, true);
  let suspendedByPage = false;
  document.addEventListener('visibilitychange', () => {
    const context = audioContext();
    if (!context) return;
    if (document.hidden && context.state === 'running') {
      suspendedByPage = true;
      context.suspend();
    } else if (!document.hidden && suspendedByPage) {
      suspendedByPage = false;
      context.resume().catch(() => {});
    }
    phone.update();
  });

  // Full screen for the whole page; the button hides where the browser has none (iPhone Safari).
  const fullscreenButton = document.getElementById('fullscreen');
  const fullscreenElement = () => document.fullscreenElement || document.webkitFullscreenElement || null;
  const setFullscreen = (on) => {
    const root = document.documentElement;
    if (on && !fullscreenElement()) {
      const request = root.requestFullscreen || root.webkitRequestFullscreen;
      if (request) Promise.resolve(request.call(root, {navigationUI: 'hide'})).catch((e) => console.warn('railslide: no full screen: ' + e));
    } else if (!on && fullscreenElement()) {
      const exit = document.exitFullscreen || document.webkitExitFullscreen;
      if (exit) Promise.resolve(exit.call(document)).catch(() => {});
    }
  };
  const fullscreenAvailable = !!(document.fullscreenEnabled || document.webkitFullscreenEnabled);
  // However the page enters or leaves full screen (the browser's Esc or back gesture too), the
  // game's FULL SCREEN setting follows.
  for (const type of ['fullscreenchange', 'webkitfullscreenchange']) {
    document.addEventListener(type, () => {
      if (Module.calledRun && Module._railslide_page_fullscreen_changed) Module._railslide_page_fullscreen_changed(fullscreenElement() ? 1 : 0);
    });
  }
  if (fullscreenAvailable) {
    fullscreenButton.addEventListener('click', () => {
      setFullscreen(!fullscreenElement());
      canvas.focus();
    });
  }

  // The screen stays awake while a level is played, and the install prompt the browser offers is
  // shown once, on the menu.
  const installBox = document.getElementById('install');
  const phone = {
    screen: '', paused: false, lock: null, asking: false, installEvent: null,
    update() {
      // The game's scenes: "Menu", and "Main" where levels are played.
      const playing = this.screen === 'Main' && !this.paused && !document.hidden;
      if (playing && !this.lock && !this.asking && navigator.wakeLock) {
        this.asking = true;
        navigator.wakeLock.request('screen').then((lock) => {
          this.asking = false;
          this.lock = lock;
          lock.addEventListener('release', () => { if (this.lock === lock) this.lock = null; });
          if (!(this.screen === 'Main' && !this.paused && !document.hidden)) this.update();
        }, (e) => {
          this.asking = false;
          console.log('railslide: the screen may dim while playing: ' + e.message);
        });
      } else if (!playing && this.lock) {
        const lock = this.lock;
        this.lock = null;
        lock.release().catch(() => {});
      }
      Module.railslideAwake = !!this.lock;
      const offer = this.screen === 'Menu' && this.installEvent && !installOffered();
      const wasHidden = installBox.hidden;
      installBox.hidden = !offer;
      if (offer && wasHidden) followMenu();
      // On the menu only, in a corner the menu leaves free; in a level, FULL SCREEN in the settings.
      fullscreenButton.hidden = !(this.screen === 'Menu' && fullscreenAvailable);
    },
  };
  // Where a node of the game stands on the page (CSS pixels), by its layout path; null when hidden.
  const nodeBox = (nodePath) => {
    const found = Module.ccall('railslide_node_rect', 'string', ['string'], [nodePath]);
    if (!found) return null;
    const [x0, y0, x1, y1, sw, sh] = found.trim().split(/\s+/).map(Number);
    const c = canvas.getBoundingClientRect();
    const kx = c.width / sw, ky = c.height / sh;
    return {left: c.left + x0 * kx, top: c.top + (sh - y1) * ky, right: c.left + x1 * kx, bottom: c.top + (sh - y0) * ky};
  };
  // The offer sits under the menu's title, where the vehicle shows, and beside the buttons when
  // the screen is wide enough to put them in a column of their own: never over the title or a
  // button. The menu lays itself out again with the window, so the offer follows it.
  const placeInstallOffer = () => {
    let heading, actions;
    try {
      heading = nodeBox('MenuCanvas/MainScreen/Subtitle');
      actions = nodeBox('MenuCanvas/MainScreen/DailyButton') || nodeBox('MenuCanvas/MainScreen/PlayButton');
    } catch (e) {
      return;  // the game stopped; the box keeps its place from the style sheet
    }
    if (!heading) return;
    const top = Math.round(heading.bottom + 8) + 'px';
    const right = actions && actions.left > heading.right ? Math.round(window.innerWidth - actions.left + 8) + 'px' : '';
    if (installBox.style.top !== top) installBox.style.top = top;
    if (installBox.style.right !== right) installBox.style.right = right;
  };
  // The menu lays itself out again whenever the game's canvas changes (a turn, a notch's inset
  // arriving, the interface size): while shown, the offer follows it frame by frame.
  const followMenu = () => {
    if (installBox.hidden) return;
    placeInstallOffer();
    requestAnimationFrame(followMenu);
  };
  const installOffered = () => {
    try { return localStorage.getItem('railslide-install-offered') === '1'; } catch (e) { return false; }
  };
  const installAnswered = () => {
    try { localStorage.setItem('railslide-install-offered', '1'); } catch (e) { /* private mode */ }
    phone.installEvent = null;
    phone.update();
    canvas.focus();
  };
  window.addEventListener('beforeinstallprompt', (e) => {
    e.preventDefault();
    phone.installEvent = e;
    phone.update();
  });
  document.getElementById('install-yes').addEventListener('click', () => {
    const event = phone.installEvent;
    installAnswered();
    if (event) event.prompt().catch(() => {});
  });
  document.getElementById('install-no').addEventListener('click', installAnswered);
  for (const type of ['keydown', 'keypress', 'keyup']) installBox.addEventListener(type, (e) => e.stopPropagation());

  // A new version installed in the background: offered as a reload, never forced mid-level.
  const updateBox = document.getElementById('update');
  let reloading = false;
  const offerUpdate = (registration) => {
    translatePage();
    updateBox.hidden = false;
    document.getElementById('update-reload').onclick = () => {
      if (registration.waiting) registration.waiting.postMessage('railslide-update');
      else location.reload();
    };
  };
  // No pinch zoom, double-tap zoom or scrolling of the page under a swipe (iOS ignores the
  // viewport's user-scalable).
  for (const type of ['gesturestart', 'gesturechange', 'dblclick']) {
    document.addEventListener(type, (e) => e.preventDefault(), {passive: false});
  }
  document.addEventListener('touchmove', (e) => e.preventDefault(), {passive: false});

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    const hadWorker = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      // The first visit's worker taking over changes nothing the player sees.
      if (!hadWorker || reloading) return;
      reloading = true;
      location.reload();
    });
    navigator.serviceWorker.register('service_worker.js').then((registration) => {
      const watch = (worker) => worker.addEventListener('statechange', () => {
        if (worker.state === 'installed' && navigator.serviceWorker.controller) offerUpdate(registration);
      });
      if (registration.waiting && navigator.serviceWorker.controller) offerUpdate(registration);
      if (registration.installing) watch(registration.installing);
      registration.addEventListener('updatefound', () => watch(registration.installing));
    }).catch((e) => console.warn('railslide: no offline copy: ' + e));
  }
}

if (typeof module !== 'undefined') module.exports = {railslideArguments, railslidePageLanguage};
