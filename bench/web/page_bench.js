// What the web page costs: the page's main thread on the idle menu and in
// play (music on), beside an empty page in the same browser; a click's
// frame beside a page that draws in its click handler; the first load
// compressed as a web host sends it; the time from the data's arrival to
// the title on the screen.
//
//   NODE_PATH=build/web-tests/node_modules PAIRPIX_WEB_SITE=build/web node bench/web/page_bench.js
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const h = require('../../tests/web/harness');

const SECONDS = 10;

// The main thread's busy share of one core over SECONDS (DevTools' TaskDuration).
async function mainThreadShare(page) {
  const before = await page.metrics();
  await h.sleep(SECONDS * 1000);
  const after = await page.metrics();
  return (after.TaskDuration - before.TaskDuration) / SECONDS;
}

// Milliseconds from a click on the canvas at screen pixel (x, y) to the
// first frame that differs (null when none comes within a second). The page
// is watched from the click's own event on, at every frame.
async function clickAnswer(page, x, y) {
  const watching = page.evaluate(() => new Promise((resolve) => {
    const canvas = document.getElementById('canvas');
    const context = canvas.getContext('2d');
    canvas.addEventListener('mousedown', () => {
      const clicked = performance.now();
      const before = context.getImageData(0, 0, canvas.width, canvas.height).data;
      const look = () => {
        const now = performance.now();
        const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
        if (pixels.some((value, i) => value !== before[i])) resolve(now - clicked);
        else if (now - clicked > 1000) resolve(null);
        else requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    }, { once: true, capture: true });
  }));
  await h.clickScreen(page, x, y);
  return watching;
}

// The same on a page that draws on the canvas in its own click handler:
// the browser's own time from a click to a frame.
async function anchorClickAnswer(browser, url) {
  const page = await browser.newPage();
  await page.goto(url + 'LICENSES.txt');
  await page.setContent('<canvas id="canvas" width="320" height="200" style="width:960px;height:600px"></canvas>');
  const watching = page.evaluate(() => new Promise((resolve) => {
    const canvas = document.getElementById('canvas');
    canvas.addEventListener('mousedown', () => {
      const clicked = performance.now();
      canvas.getContext('2d').fillRect(0, 0, 10, 10);
      requestAnimationFrame(() => resolve(performance.now() - clicked));
    }, { once: true });
  }));
  const box = await (await page.$('#canvas')).boundingBox();
  await page.mouse.click(box.x + 50, box.y + 50);
  const answer = await watching;
  await page.close();
  return answer;
}

const milliseconds = (value) => (value === null ? 'none' : value.toFixed(1) + ' ms');

const percent = (share) => (100 * share).toFixed(2) + ' %';

function firstLoadBytes(site) {
  let total = 0;
  for (const name of ['index.html', 'page.css', 'page.js', 'icon.png', 'pairpix.js', 'pairpix.wasm', 'pairpix.data']) {
    const file = path.join(site, name);
    if (fs.existsSync(file)) total += zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
  }
  return total;
}

// Seconds from the data's last byte to a screen at least half lit (the title).
async function titleAfterData(page) {
  await page.waitForFunction(() => {
    const canvas = document.getElementById('canvas');
    if (canvas.width === 0) return false;
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let lit = 0;
    for (let i = 0; i < pixels.length; i += 4) if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 48) lit++;
    return lit * 2 > canvas.width * canvas.height;
  }, { polling: 10, timeout: 20000 });
  return page.evaluate(() => {
    const data = performance.getEntriesByType('resource').find((entry) => entry.name.endsWith('pairpix.data'));
    return (performance.now() - data.responseEnd) / 1000;
  });
}

(async () => {
  const site = h.setting('PAIRPIX_WEB_SITE');
  await h.withBrowser(async ({ browser, url }) => {
    const empty = await browser.newPage();
    await empty.goto(url + 'LICENSES.txt');
    const anchor = await mainThreadShare(empty);
    await empty.close();

    const page = await h.openGame(browser, url);
    const title = await titleAfterData(page);
    // Past the title and the start of the demonstration to the menu.
    await h.sleep(1000);
    await page.keyboard.press('Space');
    await h.sleep(2000);
    await page.keyboard.press('Space');
    await h.sleep(2000);
    const menu = await mainThreadShare(page);
    await page.keyboard.press('Enter');
    await h.sleep(3000);
    const play = await mainThreadShare(page);
    // A tile picked: its hop.
    const answer = await clickAnswer(page, 60, 40);
    const anchorAnswer = await anchorClickAnswer(browser, url);

    const bytes = firstLoadBytes(site);
    console.log(`page main thread, empty page (anchor)   ${percent(anchor)} of a core`);
    console.log(`page main thread, idle menu, music on   ${percent(menu)} of a core  (${(menu / anchor).toFixed(1)} x the empty page; at most 1 %)`);
    console.log(`page main thread, in play, music on     ${percent(play)} of a core  (${(play / anchor).toFixed(1)} x the empty page; at most 3 %)`);
    console.log(`click to a frame, a page of its own (anchor)  ${milliseconds(anchorAnswer)}`);
    console.log(`click on a tile to its frame               ${milliseconds(answer)}  (${answer === null ? '-' : (answer / anchorAnswer).toFixed(1)} x the anchor)`);
    console.log(`first load, compressed                  ${(bytes / 1e6).toFixed(2)} MB  (at most 3.5 MB)`);
    console.log(`title after the data arrived            ${title.toFixed(2)} s  (at most 1 s)`);
  });
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
