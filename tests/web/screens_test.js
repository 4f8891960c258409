// Input scripts played in the browser give the same screens, byte for
// byte, as the native program gives headless: the title and the menu, a
// game with its power-ups, the level manager and the layout editor.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { test } = require('node:test');
const h = require('./harness');

// Each script and the shots it takes.
const SCRIPTS = {
  'title.txt': ['menu.png', 'menu-editor.png'],
  'play.txt': ['play.png', 'auto-pairs.png', 'buy-time.png', 'lift-walls.png', 'free-pair.png', 'back.png'],
  'editor.txt': ['manager.png', 'new-picture.png', 'editor.png', 'edited.png'],
};

for (const [script, shots] of Object.entries(SCRIPTS)) {
  test(`${script} gives the desktop's screens in the browser`, { timeout: 180000 }, async () => {
    const native = h.runNative(script);
    await h.withBrowser(async ({ browser, url }) => {
      const page = await h.openGame(browser, url, `?PAIRPIX_SCRIPT=${script}`);
      assert.strictEqual(await h.gameEnded(page, 90000), 0, 'exit status');
      for (const shot of shots) {
        const expected = fs.readFileSync(path.join(native, shot));
        const actual = await h.readGameFile(page, shot);
        assert.ok(actual, `${shot} was not taken in the browser`);
        assert.ok(actual.equals(expected), `${shot} differs from the desktop's`);
      }
    });
  });
}
