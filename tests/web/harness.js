// What the browser tests share: a static server on 127.0.0.1 for the web
// build (and a folder of test files beside it), Debian's chromium driven by
// puppeteer-core, and the page's test hooks.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.txt': 'text/plain', '.png': 'image/png', '.json': 'application/json',
};

// Serves `roots` in turn (the first that has the file answers) on a free
// port of 127.0.0.1. Resolves with { url, close }.
function serve(roots) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const relative = path.normalize(name === '/' ? '/index.html' : name).replace(/^([/\\])+/, '');
    if (relative.startsWith('..')) {
      response.writeHead(403).end();
      return;
    }
    for (const root of roots) {
      const file = path.join(root, relative);
      if (fs.existsSync(file) && fs.statSync(file).isFile()) {
        response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                                  'Cache-Control': 'no-store' });
        fs.createReadStream(file).pipe(response);
        return;
      }
    }
    response.writeHead(404).end('not found');
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({ url: `http://127.0.0.1:${port}/`, close: () => new Promise((done) => server.close(done)) });
    });
  });
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(folder, name);
      if (fs.existsSync(file)) return file;
    }
  }
  throw new Error('chromium is not on PATH (set CHROMIUM)');
}

// A browser with sound allowed without a gesture, in a
// profile folder of its own: `profile` reuses one (the storage survives).
async function launch({ profile } = {}) {
  const userDataDir = profile || temporaryFolder('pairpix-web-');
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--mute-audio',
                '--disable-background-timer-throttling', '--disable-renderer-backgrounding'];
  args.push('--autoplay-policy=no-user-gesture-required');
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args, userDataDir });
  return { browser, profile: userDataDir };
}

// Opens the page with the query and waits for its hooks.
async function openGame(browser, url, query = '') {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 860 });
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.goto(url + 'index.html' + query, { waitUntil: 'load' });
  await page.waitForFunction(() => window.pairpix !== undefined);
  return page;
}

// The exit status once the game ended (throws when it aborted or did not
// start), within `timeout` ms.
async function gameEnded(page, timeout = 60000) {
  return page.evaluate((limit) => Promise.race([
    window.pairpix.ended,
    new Promise((resolve, reject) => setTimeout(() => reject(new Error('the game did not end in time')), limit)),
  ]), timeout);
}

// A file of the game's file system, as a Buffer (null when absent).
async function readGameFile(page, file) {
  const bytes = await page.evaluate((name) => {
    const data = window.pairpix.readFile(name);
    return data ? Array.from(data) : null;
  }, file);
  return bytes ? Buffer.from(bytes) : null;
}

// Waits until the game's screen (a script's shot) shows up as a file.
async function waitForGameFile(page, file, timeout = 30000) {
  await page.waitForFunction((name) => window.pairpix.readFile(name) !== null, { timeout, polling: 50 }, file);
  return readGameFile(page, file);
}

// The settings the tests are run with (CTest gives them).
function setting(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (the tests are run by ctest)`);
  return value;
}

const SITE = () => setting('PAIRPIX_WEB_SITE');
const SCRIPTS = path.join(__dirname, 'scripts');

// The temporary folders made here, removed when the test process ends.
const madeFolders = [];
process.on('exit', () => {
  for (const folder of madeFolders) fs.rmSync(folder, { recursive: true, force: true });
});

// A fresh folder under the system's temporary folder.
function temporaryFolder(prefix) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  madeFolders.push(folder);
  return folder;
}

// Runs the native program headless on `script` (a file of tests/web/scripts,
// or a path) in a fresh player's folder filled from the web build's data
// set, with `files` (name: bytes) put in the folder first. Resolves with the
// folder.
function runNative(script, files = {}) {
  const { execFileSync } = require('child_process');
  const folder = temporaryFolder('pairpix-native-');
  const home = path.join(folder, 'player');
  fs.mkdirSync(home);
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(home, name), bytes);
  execFileSync(setting('PAIRPIX_NATIVE_PROGRAM'), [], {
    cwd: folder,
    stdio: ['ignore', 'ignore', 'inherit'],
    timeout: 120000,
    env: { ...process.env, PAIRPIX_VIDEO: 'headless', PAIRPIX_HOME: home, PAIRPIX_DATA: setting('PAIRPIX_WEB_DATA'),
           PAIRPIX_SCRIPT: path.resolve(SCRIPTS, script), PAIRPIX_TIME_LIMIT: '300' },
  });
  return home;
}

// A browser on a server of the web build and the test scripts; `use` gets
// { browser, url, profile } and the browser is closed after it.
async function withBrowser(use, options = {}) {
  const server = await serve([SITE(), SCRIPTS, ...(options.roots || [])]);
  const { browser, profile } = await launch(options);
  try {
    return await use({ browser, url: server.url, profile });
  } finally {
    await browser.close();
    await server.close();
  }
}

// Whether the game's canvas shows the PNG `expected` (the screen the native
// program saved) in the columns [left, right) of every row.
async function canvasShows(page, expected, left = 0, right = 320) {
  return page.evaluate(async (bytes, from, to) => {
    const picture = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: 'image/png' }));
    const canvas = document.getElementById('canvas');
    if (canvas.width !== picture.width || canvas.height !== picture.height) return false;
    const scratch = new OffscreenCanvas(picture.width, picture.height);
    const context = scratch.getContext('2d');
    context.drawImage(picture, 0, 0);
    const want = context.getImageData(0, 0, picture.width, picture.height).data;
    const have = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    for (let y = 0; y < picture.height; y++) {
      for (let x = from; x < to; x++) {
        const at = (y * picture.width + x) * 4;
        for (let c = 0; c < 3; c++) if (want[at + c] !== have[at + c]) return false;
      }
    }
    return true;
  }, Array.from(expected), left, right);
}

// Waits until the canvas shows `expected` (see canvasShows); false after `timeout` ms.
async function waitForCanvas(page, expected, { left = 0, right = 320, timeout = 10000 } = {}) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    if (await canvasShows(page, expected, left, right)) return true;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return false;
}

// Clicks the canvas at screen pixel (x, y) of the 320 x 200 screen.
async function clickScreen(page, x, y) {
  const box = await (await page.$('#canvas')).boundingBox();
  await page.mouse.click(box.x + (x + 0.5) * box.width / 320, box.y + (y + 0.5) * box.height / 200);
}

// A file of the player's folder as the browser's storage holds it (the
// IndexedDB the page keeps the folder in), as a Buffer; null when absent.
async function storedFile(page, name) {
  const bytes = await page.evaluate((file) => new Promise((resolve, reject) => {
    const opening = indexedDB.open('/player');
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const database = opening.result;
      const reading = database.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').get('/player/' + file);
      reading.onsuccess = () => {
        database.close();
        const entry = reading.result;
        resolve(entry && entry.contents ? Array.from(entry.contents) : null);
      };
      reading.onerror = () => reject(reading.error);
    };
  }), name);
  return bytes ? Buffer.from(bytes) : null;
}

// Drops a file with `name` and `bytes` on the page, as a file dragged from
// the desktop, and waits until the page says where it went.
async function dropFile(page, name, bytes) {
  return page.evaluate(async (file, data) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(data)], file));
    await window.pairpix.ready;
    const before = document.getElementById('note').textContent;
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    for (let i = 0; i < 100 && document.getElementById('note').textContent === before; i++) {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    return document.getElementById('note').textContent;
  }, name, Array.from(bytes));
}

// A PNG of 320 x 200 true-colour pixels, made here: a sky shading down to a
// sea, and a sun.
function pngChunk(type, data) {
  const zlib = require('zlib');
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(zlib.crc32(body) >>> 0);
  return Buffer.concat([length, body, crc]);
}

function samplePicture(width = 320, height = 200) {
  const zlib = require('zlib');
  const rows = [];
  for (let y = 0; y < height; y++) {
    const row = Buffer.alloc(1 + width * 3);
    for (let x = 0; x < width; x++) {
      const sun = (x - 200) ** 2 + (y - 80) ** 2 < 900;
      const sea = y > 120;
      const red = sun ? 250 : sea ? 20 : 200 - y;
      const green = sun ? 200 : sea ? 60 + (x % 16) : 90 + y / 2;
      const blue = sun ? 60 : sea ? 120 + y / 4 : 160;
      row.set([red, green, blue].map(Math.round), 1 + x * 3);
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), pngChunk('IHDR', header),
                        pngChunk('IDAT', zlib.deflateSync(Buffer.concat(rows))), pngChunk('IEND', Buffer.alloc(0))]);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

module.exports = { temporaryFolder, samplePicture, storedFile, dropFile, canvasShows, waitForCanvas, clickScreen, sleep, serve, launch, openGame, gameEnded, readGameFile, waitForGameFile, runNative, withBrowser,
                   setting, SCRIPTS };
