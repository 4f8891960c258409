// The page's own behaviour: the start button where sound needs a gesture,
// a script that cannot be fetched, the recording offered at the end.
'use strict';

const assert = require('assert');
const { test } = require('node:test');
const h = require('./harness');

test('where sound needs a gesture, the game waits for the start button', { timeout: 120000 }, async () => {
  await h.withBrowser(async ({ browser, url }) => {
    // Headless chromium lets every page play sound: here sound waits for
    // the page's first user activation, as a browser's autoplay rule has it.
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      const Context = window.AudioContext;
      window.AudioContext = class extends Context {
        get state() { return navigator.userActivation.hasBeenActive ? super.state : 'suspended'; }
      };
    });
    await page.goto(url + 'index.html?PAIRPIX_SCRIPT=title.txt', { waitUntil: 'load' });
    await page.waitForSelector('#start:not([hidden])', { timeout: 30000 });
    await h.sleep(500);
    assert.strictEqual(await h.readGameFile(page, 'RESOURCE.Z'), null, 'the game started before the click');
    await page.click('#start');
    assert.strictEqual(await h.gameEnded(page, 90000), 0);
    assert.ok(await h.readGameFile(page, 'menu.png'), 'the script did not run');
  });
});

test('a script that cannot be fetched does not start the game', { timeout: 60000 }, async () => {
  await h.withBrowser(async ({ browser, url }) => {
    const page = await h.openGame(browser, url, '?PAIRPIX_SCRIPT=missing/none.txt');
    await assert.rejects(h.gameEnded(page, 20000), /not fetched/);
    assert.match(await page.$eval('#message', (element) => element.textContent), /could not be fetched/);
    assert.strictEqual(await page.evaluate(() => typeof window.Module), 'undefined', 'the program was loaded');
  });
});

test('a recording is offered for download when the game ends', { timeout: 120000 }, async () => {
  await h.withBrowser(async ({ browser, url }) => {
    const page = await h.openGame(browser, url, '?PAIRPIX_SCRIPT=title.txt&PAIRPIX_RECORD=session.txt');
    assert.strictEqual(await h.gameEnded(page, 90000), 0);
    const link = await page.$eval('#recording', (element) => ({ hidden: element.hidden, name: element.download, href: element.href }));
    assert.strictEqual(link.hidden, false);
    assert.strictEqual(link.name, 'session.txt');
    const text = await page.evaluate(async (href) => (await fetch(href)).text(), link.href);
    assert.match(text, /^clock 10:00:00/m);
    assert.match(text, /^seed 5$/m);
    assert.match(text, /^key space$/m);
  });
});
