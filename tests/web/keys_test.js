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

// A pad the browser reports (a standard-mapping pad, made up here in the
// page: headless chromium has none) moves through the menu as the arrows do.
test('a pad through the Gamepad API', { timeout: 120000 }, async () => {
  const native = h.runNative('title.txt');
  const menu = fs.readFileSync(path.join(native, 'menu.png'));
  const nextItem = fs.readFileSync(path.join(native, 'menu-editor.png'));
  await h.withBrowser(async ({ browser, url }) => {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
      const pad = { id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
                    timestamp: 1, axes: [0, 0, 0, 0], buttons };
      navigator.getGamepads = () => [pad, null, null, null];
      window.testPad = {
        connect() {
          const event = new Event('gamepadconnected');
          Object.defineProperty(event, 'gamepad', { value: pad });
          window.dispatchEvent(event);
        },
        set(button, pressed) {
          buttons[button] = { pressed, touched: pressed, value: pressed ? 1 : 0 };
          pad.timestamp += 1;
        },
      };
    });
    await page.goto(url + 'index.html', { waitUntil: 'load' });
    await page.evaluate(() => window.pairpix.ready);
    await h.sleep(1000);
    await page.keyboard.press('Space');
    await h.sleep(2000);
    await page.keyboard.press('Space');
    assert.ok(await h.waitForCanvas(page, menu), 'no menu');
    await page.evaluate(() => window.testPad.connect());
    await h.sleep(300);
    const DPAD_DOWN = 13;
    await page.evaluate((button) => window.testPad.set(button, true), DPAD_DOWN);
    await h.sleep(150);
    await page.evaluate((button) => window.testPad.set(button, false), DPAD_DOWN);
    assert.ok(await h.waitForCanvas(page, nextItem), 'the pad\'s d-pad did not move to the next item');
  });
});
