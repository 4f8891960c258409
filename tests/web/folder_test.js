// The player's folder lives in the browser's storage: a level saved in the
// editor is stored as soon as the save is done, a new score too (its name
// entry and table the desktop's screens), and both are there after the
// page is loaded again; a second tab finds the game already open.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { test } = require('node:test');
const h = require('./harness');

// A TOP 20 table any score beats: scores 20 down to 1.
function lowScoreTable() {
  const table = Buffer.alloc(20 * 4 + 20 * 15);
  for (let i = 0; i < 20; i++) {
    table.writeInt32LE(20 - i, i * 4);
    table.write(`SLOW ${i + 1}`, 80 + i * 15, 'latin1');
  }
  return table;
}

test('a saved level and a score survive a reload', { timeout: 240000 }, async () => {
  const shipped = fs.readFileSync(path.join(h.setting('PAIRPIX_WEB_DATA'), 'RESOURCE.LVL'));
  await h.withBrowser(async ({ browser, url }) => {
    // A level created and saved in the editor, and a table of low scores
    // dropped into the folder meanwhile.
    let page = await h.openGame(browser, url, '?PAIRPIX_SCRIPT=level.txt');
    assert.match(await h.dropFile(page, 'RESOURCE.HI', lowScoreTable()), /RESOURCE\.HI/);
    await h.waitForGameFile(page, 'saved.png', 60000);
    await h.sleep(500);
    const level = await h.readGameFile(page, 'RESOURCE.LVL');
    assert.ok(!level.equals(shipped), 'the editor did not change the levels');
    const stored = await h.storedFile(page, 'RESOURCE.LVL');
    assert.ok(stored && stored.equals(level), 'the saved levels were not stored while the game ran');
    assert.strictEqual(await h.gameEnded(page), 0);
    await page.close();

    // A game that ends in the TOP 20 with a name (headless: at once), its
    // screens those of the desktop on the same table.
    page = await h.openGame(browser, url, '?PAIRPIX_SCRIPT=score.txt&PAIRPIX_VIDEO=headless&PAIRPIX_TIME_LIMIT=400');
    assert.strictEqual(await h.gameEnded(page), 0);
    const scores = await h.readGameFile(page, 'RESOURCE.HI');
    assert.ok(scores.includes(Buffer.from('WEB PLAYER')), 'the name is not in the table');
    const native = h.runNative('score.txt', { 'RESOURCE.HI': lowScoreTable() });
    assert.ok(scores.equals(fs.readFileSync(path.join(native, 'RESOURCE.HI'))), 'the table differs from the desktop\'s');
    for (const shot of ['name-entry.png', 'top20.png']) {
      const expected = fs.readFileSync(path.join(native, shot));
      assert.ok((await h.readGameFile(page, shot)).equals(expected), `${shot} differs from the desktop's`);
    }
    await page.close();

    page = await h.openGame(browser, url);
    await page.waitForFunction(() => window.pairpix.readFile('RESOURCE.LVL') !== null, { timeout: 30000 });
    assert.ok((await h.readGameFile(page, 'RESOURCE.LVL')).equals(level), 'the level is lost after the reload');
    assert.ok((await h.readGameFile(page, 'RESOURCE.HI')).equals(scores), 'the score is lost after the reload');

    // While this page plays, a second one on the same folder does not start.
    const second = await h.openGame(browser, url);
    await assert.rejects(h.gameEnded(second, 10000), /already open/);
    assert.match(await second.$eval('#message', (element) => element.textContent), /already open/);
  });
});
