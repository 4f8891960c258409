// The page around the game: loads the program (pairpix.js, .wasm, .data),
// keeps the player's folder in the browser's storage (IndexedDB), starts
// the game at once where sound needs no gesture and from the start button
// elsewhere, and says when the game has ended.
//
// Settings of the desktop's environment come as query parameters of the
// same name: index.html?PAIRPIX_SCRIPT=game.txt&PAIRPIX_SEED=7. The script
// named by PAIRPIX_SCRIPT is fetched from the page's folder first; with
// PAIRPIX_RECORD the recording is offered as a download at the end.
//
// "Save my levels" downloads the player's levels as a level pack (made by
// the program, as pairpix-levels pack makes one); a pack opened with "Open
// a level pack" or dropped on the page goes to the game as a file dropped
// on its window, which asks at the menu whether to install and play it.
//
// For tests: window.pairpix.readFile(path), window.pairpix.ended (a
// promise of the exit status), window.pairpix.ready (a promise that the
// folder is loaded and the program ready), window.pairpix.synced() (a promise that the
// player's folder is in storage), window.pairpix.loudness(ms) (the
// loudest moment of the sound over that time, 0 for silence).
(function () {
  'use strict';

  const SETTINGS = ['PAIRPIX_SCRIPT', 'PAIRPIX_RECORD', 'PAIRPIX_SEED', 'PAIRPIX_CLOCK',
                    'PAIRPIX_TIME_LIMIT', 'PAIRPIX_OPL', 'PAIRPIX_VIDEO', 'PAIRPIX_WAV'];
  // The player's folder, kept in IndexedDB, and the built-in data set.
  const PLAYER_FOLDER = '/player';
  const DATA_FOLDER = '/data';
  // The folder the game starts in: relative paths of the settings and of a
  // script's shots are files here.
  const START_FOLDER = '/';
  const LOCK_NAME = 'pairpix-player-folder';
  const LONGEST_TYPED_NAME = 38;

  const params = new URLSearchParams(location.search);
  const element = (id) => document.getElementById(id);
  const canvas = element('canvas');
  const panel = element('panel');
  const message = element('message');
  const loading = element('loading');
  const loadingFill = element('loading-fill');
  const startButton = element('start');
  const againButton = element('again');
  const recordingLink = element('recording');
  const note = element('note');

  let running = false;
  let runtimeReady = false;
  let finished = false;
  let resolveEnded, rejectEnded, resolveReady;
  // Resolved once the player's folder is loaded and the program is ready.
  const ready = new Promise((resolve) => { resolveReady = resolve; });
  const ended = new Promise((resolve, reject) => { resolveEnded = resolve; rejectEnded = reject; });
  ended.catch(() => {});

  // ---- Messages ----------------------------------------------------------------

  function showPanel(text) {
    panel.hidden = false;
    message.textContent = text;
  }

  function tell(text) {
    note.textContent = text;
    note.classList.add('news');
  }

  function fail(text, reason) {
    finished = true;
    loading.hidden = true;
    startButton.hidden = true;
    showPanel(text);
    rejectEnded(new Error(reason || text));
  }

  // ---- The player's folder in storage -------------------------------------------

  let syncing = false;
  let syncAgain = false;
  let syncWaiters = [];

  function syncFolder() {
    if (!window.FS) return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, (error) => {
      syncing = false;
      if (error) console.error('pairpix: the folder could not be stored', error);
      if (syncAgain) {
        syncAgain = false;
        syncFolder();
        return;
      }
      const waiters = syncWaiters;
      syncWaiters = [];
      waiters.forEach((resolve) => resolve());
    });
  }

  // The game has saved: the folder goes to storage once the game sleeps.
  let syncScheduled = false;
  function folderSaved() {
    if (syncScheduled) return;
    syncScheduled = true;
    setTimeout(() => { syncScheduled = false; syncFolder(); }, 0);
  }

  function synced() {
    if (!syncing && !syncScheduled) return Promise.resolve();
    return new Promise((resolve) => syncWaiters.push(resolve));
  }

  function loadFolder() {
    FS.mkdir(PLAYER_FOLDER);
    FS.mount(IDBFS, {}, PLAYER_FOLDER);
    addRunDependency('player-folder');
    FS.syncfs(true, (error) => {
      if (error) console.error('pairpix: the stored folder could not be read', error);
      removeRunDependency('player-folder');
    });
  }

  // A setting's file: relative to the folder the game starts in.
  function settingPath(path) {
    return path.startsWith('/') ? path : START_FOLDER + path;
  }

  // A file as a script's shot names it: relative to the folder the game
  // plays in, the player's.
  function gamePath(path) {
    return path.startsWith('/') ? path : PLAYER_FOLDER + '/' + path;
  }

  function readFile(path) {
    if (!window.FS) return null;
    try {
      const node = FS.lookupPath(gamePath(path), { follow: true }).node;
      if (FS.isDir(node.mode)) return null;
      return FS.readFile(gamePath(path));
    } catch (error) {
      return null;
    }
  }

  function writeFile(path, bytes) {
    const parts = path.split('/').filter((part) => part.length > 0);
    let folder = '';
    for (const part of parts.slice(0, -1)) {
      folder += '/' + part;
      try { FS.mkdir(folder); } catch (error) { /* already there */ }
    }
    FS.writeFile('/' + parts.join('/'), bytes);
  }

  // ---- Pictures dropped on the page or picked ------------------------------------

  // The name as the import dialog's field can take it: printable characters,
  // at most LONGEST_TYPED_NAME of them, the extension kept.
  function typeableName(name) {
    let safe = name.replace(/[^\x21-\x7e]/g, '_');
    if (safe.length > LONGEST_TYPED_NAME) {
      const dot = safe.lastIndexOf('.');
      const extension = dot > 0 && safe.length - dot <= 5 ? safe.slice(dot) : '';
      safe = safe.slice(0, LONGEST_TYPED_NAME - extension.length) + extension;
    }
    return safe || 'picture';
  }

  async function addPicture(file) {
    if (finished && !runtimeReady) {
      tell('The game did not load: the picture cannot be added.');
      return;
    }
    if (!runtimeReady) tell(`"${file.name}" is added once the game has loaded…`);
    await ready;
    const name = typeableName(file.name);
    const bytes = new Uint8Array(await file.arrayBuffer());
    FS.writeFile(PLAYER_FOLDER + '/' + name, bytes);
    syncFolder();
    await synced();
    tell(`"${file.name}" is in your folder as ${name}: in the level editor's import, type ${name}.`);
  }

  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    for (const file of event.dataTransfer.files) (isPack(file) ? openPack(file) : addPicture(file));
  });
  element('pick').addEventListener('click', (event) => {
    event.currentTarget.blur();
    element('pick-file').click();
  });
  element('pick-file').addEventListener('change', (event) => {
    for (const file of event.target.files) addPicture(file);
    event.target.value = '';
    canvas.focus();
  });

  // ---- Level packs: the player's levels saved, a pack opened --------------------

  const PACK_EXTENSION = '.pairpix';
  const SAVED_PACK = 'my-levels' + PACK_EXTENSION;
  const SAVED_PACK_TITLE = 'My levels';
  // Files handed to the game live outside the player's folder: they are
  // not kept in the browser's storage.
  const HANDED_FOLDER = '/tmp';

  function isPack(file) {
    return file.name.toLowerCase().endsWith(PACK_EXTENSION);
  }

  // A C string of the program's memory for the duration of `use`.
  function withCString(text, use) {
    const pointer = allocateUTF8(text);
    try { return use(pointer); } finally { _free(pointer); }
  }

  function offerDownload(bytes, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/zip' }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  async function saveLevels() {
    if (finished && !runtimeReady) {
      tell('The game did not load: there are no levels to save.');
      return;
    }
    await ready;
    const out = HANDED_FOLDER + '/' + SAVED_PACK;
    const result = withCString(out, (path) => withCString(SAVED_PACK_TITLE, (title) =>
      _pairpix_save_player_levels(path, title)));
    const bytes = result === 0 ? readFile(out) : null;
    try { FS.unlink(out); } catch (error) { /* none was written */ }
    if (!bytes) {
      tell('Your levels could not be saved as a pack (the console says why).');
      return;
    }
    offerDownload(bytes, SAVED_PACK);
    tell(`Your levels are saved as ${SAVED_PACK}: open it here or in pairpix on a desktop to play them.`);
  }

  async function openPack(file) {
    if (finished) {
      tell('The game has ended: play again to open a level pack.');
      return;
    }
    if (!runtimeReady) tell(`"${file.name}" is opened once the game has loaded…`);
    await ready;
    const path = HANDED_FOLDER + '/' + file.name.replace(/\//g, '_');
    FS.writeFile(path, new Uint8Array(await file.arrayBuffer()));
    withCString(path, (pointer) => _pairpix_open_file(pointer));
    wake();
    tell(`"${file.name}": the game asks at its menu whether to install and play it.`);
  }

  element('save-levels').addEventListener('click', (event) => {
    event.currentTarget.blur();
    saveLevels();
    canvas.focus();
  });
  element('open-pack').addEventListener('click', (event) => {
    event.currentTarget.blur();
    element('open-pack-file').click();
  });
  element('open-pack-file').addEventListener('change', (event) => {
    for (const file of event.target.files) openPack(file);
    event.target.value = '';
    canvas.focus();
  });

  // ---- Sound -----------------------------------------------------------------------

  // Every sound the page plays also goes to one analyser, for the loudness.
  let analyser = null;
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    const result = connect.call(this, target, ...rest);
    if (target instanceof AudioDestinationNode) {
      if (!analyser || analyser.context !== this.context) {
        analyser = this.context.createAnalyser();
        analyser.fftSize = 2048;
      }
      connect.call(this, analyser);
    }
    return result;
  };

  function loudness(milliseconds) {
    return new Promise((resolve) => {
      let loudest = 0;
      const samples = new Float32Array(2048);
      const started = performance.now();
      const look = () => {
        if (analyser) {
          analyser.getFloatTimeDomainData(samples);
          for (const sample of samples) loudest = Math.max(loudest, Math.abs(sample));
        }
        if (performance.now() - started >= milliseconds) resolve(loudest);
        else setTimeout(look, 20);
      };
      look();
    });
  }

  function soundNeedsGesture() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return false;
    const probe = new Context();
    const blocked = probe.state !== 'running';
    probe.close();
    return blocked;
  }

  // ---- Keys and events ---------------------------------------------------------------

  // Keys the game takes that the browser would act on (scrolling, moving the
  // focus, reloading, help, its menu).
  const GAME_KEYS = new Set(['Tab', 'Backspace', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
                             'PageUp', 'PageDown', 'Home', 'End', ' ', 'Enter', 'Escape']);
  function isGameKey(event) {
    return GAME_KEYS.has(event.key) || /^F([1-9]|1[0-2])$/.test(event.key);
  }

  window.addEventListener('keydown', (event) => {
    if (!running) return;
    // Space and Enter type characters: only their keypress is stopped.
    if (isGameKey(event) && event.key !== ' ' && event.key !== 'Enter') event.preventDefault();
  }, true);
  window.addEventListener('keypress', (event) => {
    if (running && (event.key === ' ' || event.key === 'Enter')) event.preventDefault();
  }, true);
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());

  // A sleeping game wakes on every input event, after SDL has queued it.
  const wake = () => { if (window.Module && Module.pairpixWake) Module.pairpixWake(); };
  for (const type of ['keydown', 'keyup', 'keypress', 'mousemove', 'mousedown', 'mouseup', 'wheel',
                      'touchstart', 'touchmove', 'touchend', 'focus', 'blur', 'resize',
                      'gamepadconnected', 'gamepaddisconnected']) {
    window.addEventListener(type, wake, { capture: true, passive: true });
  }
  document.addEventListener('visibilitychange', wake);
  document.addEventListener('fullscreenchange', wake);

  function toggleFullscreen() {
    const stage = element('stage');
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
    canvas.focus();
  }

  element('fullscreen').addEventListener('click', (event) => {
    event.currentTarget.blur();
    toggleFullscreen();
  });
  // Alt+Enter, as in the desktop's window.
  window.addEventListener('keydown', (event) => {
    if (running && event.key === 'Enter' && event.altKey && !event.repeat) {
      event.preventDefault();
      toggleFullscreen();
    }
  });

  // ---- The run ----------------------------------------------------------------------

  function gameEnded(status) {
    if (finished) return;
    finished = true;
    running = false;
    syncFolder();
    showPanel(status === 0 ? 'The game has ended. Thank you for playing!' : `The game has ended (status ${status}).`);
    const recording = params.get('PAIRPIX_RECORD');
    const bytes = recording ? readFile(settingPath(recording)) : null;
    if (bytes) {
      recordingLink.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
      recordingLink.download = recording.split('/').pop();
      recordingLink.hidden = false;
    }
    againButton.hidden = false;
    synced().then(() => resolveEnded(status));
  }

  function gameAborted(what) {
    if (finished) return;
    running = false;
    fail('The game stopped on an error. Reload the page to start again.', 'aborted: ' + what);
  }

  againButton.addEventListener('click', () => location.reload());

  function start() {
    if (running || finished || !runtimeReady) return;
    running = true;
    panel.hidden = true;
    startButton.hidden = true;
    canvas.focus();
    // main runs through asyncify's sleeps: its promise brings the status
    // once it has really returned.
    const argv = _malloc(8);
    HEAP32[argv >> 2] = allocateUTF8('pairpix');
    HEAP32[(argv >> 2) + 1] = 0;
    Promise.resolve(Module.ccall('main', 'number', ['number', 'number'], [1, argv], { async: true }))
      .then(gameEnded, (error) => gameAborted(String(error)));
  }

  startButton.addEventListener('click', start);

  // Asked once, as the page opens: later the answer may depend on what was
  // clicked meanwhile.
  const gestureNeeded = soundNeedsGesture();

  function runtimeInitialized() {
    runtimeReady = true;
    resolveReady();
    loading.hidden = true;
    if (gestureNeeded) {
      showPanel('Loaded. This browser plays sound only after a click:');
      startButton.hidden = false;
      startButton.focus();
    } else {
      start();
    }
  }

  // "Downloading data... (loaded/total)" from the data package's loader.
  function showStatus(text) {
    const progress = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
    if (progress) {
      loadingFill.style.width = Math.min(100, 100 * Number(progress[1]) / Number(progress[2])) + '%';
    }
  }

  function settingsFor(env, script) {
    for (const name of SETTINGS) {
      const value = params.get(name);
      if (value !== null && value !== '') env[name] = value;
    }
    env.PAIRPIX_HOME = PLAYER_FOLDER;
    env.PAIRPIX_DATA = DATA_FOLDER;
    if (script) writeFile(settingPath(params.get('PAIRPIX_SCRIPT')), script);
  }

  function loadProgram(script) {
    showPanel('Loading…');
    window.Module = {
      canvas: canvas,
      noInitialRun: true,
      preRun: [() => { loadFolder(); settingsFor(ENV, script); }],
      onRuntimeInitialized: runtimeInitialized,
      onAbort: gameAborted,
      setStatus: showStatus,
      pairpixFolderSaved: folderSaved,
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
    };
    const program = document.createElement('script');
    program.src = 'pairpix.js';
    program.onerror = () => fail('The game could not be loaded.', 'pairpix.js could not be loaded');
    document.body.appendChild(program);
  }

  async function fetchScript() {
    const path = params.get('PAIRPIX_SCRIPT');
    if (!path) return null;
    try {
      const response = await fetch(path, { cache: 'no-store' });
      if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
      return new Uint8Array(await response.arrayBuffer());
    } catch (error) {
      fail(`The input script ${path} could not be fetched (${error.message}).`,
           `script ${path} not fetched: ${error.message}`);
      return undefined;
    }
  }

  // One game on the folder at a time: the page holds the lock until it closes.
  function holdFolder() {
    if (!navigator.locks) return Promise.resolve(true);
    return new Promise((resolve) => {
      navigator.locks.request(LOCK_NAME, { ifAvailable: true }, (lock) => {
        resolve(lock !== null);
        if (lock === null) return undefined;
        return new Promise(() => {});
      });
    });
  }

  async function begin() {
    if (!(await holdFolder())) {
      fail('pairpix is already open in another tab or window of this browser: play there, ' +
           'or close it and reload this page.', 'already open');
      return;
    }
    const script = await fetchScript();
    if (script === undefined) return;
    loadProgram(script);
  }

  window.pairpix = { readFile, ended, ready, synced, loudness };
  begin();
})();
