// Real keys and clicks through the browser reach the game, and its music
// and sound effects are heard.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { test } = require('node:test');
const h = require('./harness');

// The loudest sample of a stretch (1 is full scale) above which it counts
// as heard; silence is 0.
const HEARD = 0.01;

test('keys, clicks, music and effects', { timeout: 180000 }, async () => {
  const menu = fs.readFileSync(path.join(h.runNative('title.txt'), 'menu.png'));
  const manager = fs.readFileSync(path.join(h.runNative('editor.txt'), 'manager.png'));
  await h.withBrowser(async ({ browser, url }) => {
    const page = await h.openGame(browser, url);
    await h.sleep(1000);
    assert.ok(await page.evaluate(() => window.pairpix.loudness(3000)) > HEARD, 'the title song is not heard');

    await page.keyboard.press('Space');
    await h.sleep(2000);
    await page.keyboard.press('Space');
    assert.ok(await h.waitForCanvas(page, menu), 'Space did not lead to the menu');

    await page.keyboard.press('Enter');
    await h.sleep(3000);
    // F1 stops the music and F2 the effects (the countdown's clicks): quiet.
    await page.keyboard.press('F1');
    await page.keyboard.press('F2');
    await h.sleep(700);
    assert.ok(await page.evaluate(() => window.pairpix.loudness(1500)) < HEARD, 'F1 and F2 did not silence the game');
    // F2 again, and the pick of a tile sounds.
    await page.keyboard.press('F2');
    await h.sleep(300);
    await h.clickScreen(page, 60, 40);
    assert.ok(await page.evaluate(() => window.pairpix.loudness(600)) > HEARD, 'the pick of a tile is not heard');

    await page.keyboard.press('Escape');
    await h.sleep(2500);
    await h.clickScreen(page, 160, 135);
    // The manager's panel at the left (the pointer stands elsewhere).
    assert.ok(await h.waitForCanvas(page, manager, { right: 40 }), 'the click on LEVEL EDITOR did not open the manager');
  });
});
