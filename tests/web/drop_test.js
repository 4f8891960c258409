// A picture dropped on the page goes into the player's folder under its
// own name, and the level editor's import makes the level's picture of it,
// the same as the desktop makes of the same file.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { test } = require('node:test');
const h = require('./harness');

test('a dropped picture is imported', { timeout: 180000 }, async () => {
  const picture = h.samplePicture();
  const native = h.runNative('import.txt', { 'sunset.png': picture });
  await h.withBrowser(async ({ browser, url }) => {
    const page = await h.openGame(browser, url, '?PAIRPIX_SCRIPT=import.txt');
    const said = await h.dropFile(page, 'sunset.png', picture);
    assert.match(said, /in your folder as sunset\.png/);
    assert.ok((await h.readGameFile(page, 'sunset.png')).equals(picture), 'the file is not in the folder as dropped');
    assert.strictEqual(await h.gameEnded(page, 90000), 0);
    const made = await h.readGameFile(page, 'PICTURES/31.Z');
    assert.ok(made, 'no picture was made for level 31');
    assert.ok(made.equals(fs.readFileSync(path.join(native, 'PICTURES', '31.Z'))), 'the picture differs from the desktop\'s');
    const shot = await h.readGameFile(page, 'imported.png');
    assert.ok(shot && shot.equals(fs.readFileSync(path.join(native, 'imported.png'))), 'the editor shows another picture');
  });
});
