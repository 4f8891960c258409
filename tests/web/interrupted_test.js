// A browser that goes away in the middle of a save (the tab closed, the
// browser killed) leaves the levels in its storage as they were before the
// save or as the save made them, and the game starts on them again.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { test } = require('node:test');
const h = require('./harness');

// How long after the shot before the creation is confirmed (500 ms of the
// script's clock later) the browser is killed: from before the save,
// through it, to after it.
const DELAYS_MS = [380, 430, 460, 650];

test('a save cut short leaves the old levels or the new', { timeout: 300000 }, async () => {
  // created.txt creates level 31 in the manager (a save of the levels):
  // before it the levels are the data set's.
  const before = fs.readFileSync(path.join(h.setting('PAIRPIX_WEB_DATA'), 'RESOURCE.LVL'));
  const after = fs.readFileSync(path.join(h.runNative('created.txt'), 'RESOURCE.LVL'));
  assert.ok(!before.equals(after));
  const server = await h.serve([h.setting('PAIRPIX_WEB_SITE'), h.SCRIPTS]);
  try {
    for (const delay of DELAYS_MS) {
      let { browser, profile } = await h.launch();
      const page = await h.openGame(browser, server.url, '?PAIRPIX_SCRIPT=created.txt');
      await h.waitForGameFile(page, 'asked.png', 60000);
      await h.sleep(delay);
      browser.process().kill('SIGKILL');
      await new Promise((resolve) => browser.process().once('exit', resolve));

      ({ browser } = await h.launch({ profile }));
      try {
        const again = await h.openGame(browser, server.url);
        await again.evaluate(() => window.pairpix.ready);
        const stored = await h.readGameFile(again, 'RESOURCE.LVL');
        assert.ok(stored.equals(before) || stored.equals(after), `killed ${delay} ms after the creation: the levels are neither`);
        // The game starts on them: the title comes.
        await h.sleep(2000);
        const played = await h.readGameFile(again, 'RESOURCE.LVL');
        assert.ok(played.equals(before) || played.equals(after), `killed ${delay} ms after the creation: the start broke the levels`);
      } finally {
        await browser.close();
      }
    }
  } finally {
    await server.close();
  }
});
