// Level packs in the browser: "Save my levels" downloads the player's
// levels as the very pack the desktop's tool makes of the same folder, and
// a pack opened on the page is installed into the player's folder, kept in
// the browser's storage and played as the desktop plays it.
'use strict';

const assert = require('assert');
const { execFileSync, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { after, test } = require('node:test');
const h = require('./harness');

const LEVEL_COUNT_SIZE = 2;
const LEVEL_RECORD_SIZE = 135;

function levelsTool(...args) {
  return execFileSync(h.setting('PAIRPIX_NATIVE_LEVELS_TOOL'), args,
                      { encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'], timeout: 60000 });
}

// Folders of this test's own files, removed at its end.
const scratchFolders = [];
function scratch(name) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), `pairpix-${name}-`));
  scratchFolders.push(folder);
  return folder;
}
after(() => scratchFolders.forEach((folder) => fs.rmSync(folder, { recursive: true, force: true })));

// The browser's downloads go into `folder`.
async function allowDownloads(browser, folder) {
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
}

// The browser writes a download under another name and renames it when whole.
async function waitForDownload(file, timeout = 20000) {
  const end = Date.now() + timeout;
  while (!fs.existsSync(file)) {
    if (Date.now() > end) throw new Error(`${path.basename(file)} was not downloaded`);
    await h.sleep(100);
  }
  return fs.readFileSync(file);
}

test('Save my levels downloads the player\'s levels as a pack', { timeout: 180000 }, async () => {
  const downloads = scratch('downloads');
  const shipped = fs.readFileSync(path.join(h.setting('PAIRPIX_WEB_DATA'), 'RESOURCE.LVL'));
  await h.withBrowser(async ({ browser, url }) => {
    await allowDownloads(browser, downloads);
    // A level made and saved in the editor first.
    const page = await h.openGame(browser, url, '?PAIRPIX_SCRIPT=level.txt');
    await h.waitForGameFile(page, 'saved.png', 60000);
    await page.click('#save-levels');
    const saved = await waitForDownload(path.join(downloads, 'my-levels.pairpix'));
    assert.match(await page.$eval('#note', (element) => element.textContent), /saved as my-levels\.pairpix/);

    // The player's folder as the page has it, packed by the desktop's tool.
    const folder = path.join(scratch('player'), 'player');
    fs.mkdirSync(path.join(folder, 'PICTURES'), { recursive: true });
    const levels = await h.readGameFile(page, 'RESOURCE.LVL');
    assert.ok(!levels.equals(shipped), 'the editor did not change the levels');
    fs.writeFileSync(path.join(folder, 'RESOURCE.LVL'), levels);
    const pictures = await page.evaluate(() => FS.readdir('/player/PICTURES').filter((name) => !name.startsWith('.')));
    assert.ok(pictures.length > 0, 'the player\'s folder has no pictures');
    for (const name of pictures) {
      fs.writeFileSync(path.join(folder, 'PICTURES', name), await h.readGameFile(page, 'PICTURES/' + name));
    }
    const desktop = path.join(scratch('desktop'), 'my-levels.pairpix');
    levelsTool('pack', folder, desktop, '--title', 'My levels');
    assert.ok(saved.equals(fs.readFileSync(desktop)), 'the saved pack differs from the desktop tool\'s');

    // It reads back with the player's levels (the check of each level fails
    // the new one, which has no password yet: its status is not asked).
    const check = spawnSync(h.setting('PAIRPIX_NATIVE_LEVELS_TOOL'), ['check', path.join(downloads, 'my-levels.pairpix')],
                            { encoding: 'utf8', timeout: 60000 });
    assert.match(check.stdout, new RegExp(`level pack "My levels", ${levels.readInt16LE(0)} levels`));
    const unpacked = path.join(scratch('unpacked'), 'pack');
    levelsTool('unpack', path.join(downloads, 'my-levels.pairpix'), unpacked);
    assert.ok(fs.readFileSync(path.join(unpacked, 'RESOURCE.LVL')).equals(levels), 'the pack holds other levels');
  });
});

test('an opened pack is installed, kept and played', { timeout: 240000 }, async () => {
  // A pack of one level: the shipped level 2 as its level 1, over the
  // shipped picture 1.
  const data = h.setting('PAIRPIX_WEB_DATA');
  const shipped = fs.readFileSync(path.join(data, 'RESOURCE.LVL'));
  const record = shipped.subarray(LEVEL_COUNT_SIZE + LEVEL_RECORD_SIZE, LEVEL_COUNT_SIZE + 2 * LEVEL_RECORD_SIZE);
  const level = Buffer.concat([Buffer.from([1, 0]), record]);
  level.writeInt16LE(1, LEVEL_COUNT_SIZE);
  const picture = fs.readFileSync(path.join(data, 'PICTURES', '1.Z'));
  const work = scratch('pack');
  fs.mkdirSync(path.join(work, 'kitchen', 'PICTURES'), { recursive: true });
  fs.writeFileSync(path.join(work, 'kitchen', 'RESOURCE.LVL'), level);
  fs.writeFileSync(path.join(work, 'kitchen', 'PICTURES', '1.Z'), picture);
  const pack = path.join(work, 'kitchen.pairpix');
  levelsTool('pack', path.join(work, 'kitchen'), pack, '--title', 'Kitchen tiles');

  // The desktop playing that level: the menu, then PLAY.
  const menu = fs.readFileSync(path.join(h.runNative('title.txt'), 'menu.png'));
  const play = fs.readFileSync(path.join(h.runNative('play.txt', { 'RESOURCE.LVL': level }), 'play.png'));
  const shippedPlay = fs.readFileSync(path.join(h.runNative('play.txt'), 'play.png'));
  assert.ok(!play.equals(shippedPlay), 'the pack\'s level looks like the shipped level 1');

  await h.withBrowser(async ({ browser, url }) => {
    const page = await h.openGame(browser, url, '?PAIRPIX_SEED=4242');
    await h.sleep(1000);
    await page.keyboard.press('Space');
    await h.sleep(2000);
    await page.keyboard.press('Space');
    assert.ok(await h.waitForCanvas(page, menu), 'no menu');

    await (await page.$('#open-pack-file')).uploadFile(pack);
    await page.waitForFunction(() => /asks at its menu/.test(document.getElementById('note').textContent),
                               { timeout: 10000 });
    await h.sleep(1000);
    await page.keyboard.press('y');
    await page.waitForFunction(() => document.title === 'Kitchen tiles - pairpix', { timeout: 20000 });

    assert.ok((await h.readGameFile(page, 'packs/kitchen/RESOURCE.LVL')).equals(level), 'the pack\'s levels are not installed');
    assert.ok((await h.readGameFile(page, 'packs/kitchen/PICTURES/1.Z')).equals(picture), 'the pack\'s picture is not installed');
    assert.ok((await h.readGameFile(page, 'RESOURCE.LVL')).equals(shipped), 'the player\'s own levels changed');
    await page.evaluate(() => window.pairpix.synced());
    const stored = await h.storedFile(page, 'packs/kitchen/RESOURCE.LVL');
    assert.ok(stored && stored.equals(level), 'the installed pack is not in the browser\'s storage');

    // PLAY from the menu plays the pack's level 1 (the board; the panel at
    // the left counts the time).
    await h.sleep(500);
    await page.keyboard.press('Enter');
    assert.ok(await h.waitForCanvas(page, play, { left: 45 }), 'PLAY does not play the pack\'s level');
  });
});
