// Input scripts played in the browser give the same screens, byte for
// byte, as the native program gives headless: the title and the menu, a
// game with its power-ups, level 1 cleared (its bonus, its picture, then
// level 2), the level manager and the layout editor.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { test } = require('node:test');
const h = require('./harness');

// Each script and the shots it takes.
const SCRIPTS = {
  'title.txt': ['menu.png', 'menu-editor.png'],
  'play.txt': ['play.png', 'auto-pairs.png', 'buy-time.png', 'lift-walls.png', 'free-pair.png', 'back.png'],
  'editor.txt': ['manager.png', 'new-picture.png', 'editor.png', 'edited.png'],
};

// Runs `script` in both and compares the shots. `scripts`: the folder the
// script is in (tests/web/scripts unless given). `earlier` names, for a shot
// of something that moves on the real clock, the desktop's shots of the
// moments just before it: the browser may show one of those, as it can run
// a few milliseconds behind the script's times. Resolves with the desktop's
// folder.
async function comparePlays(script, shots, { scripts, earlier = {} } = {}) {
  const native = h.runNative(scripts ? path.join(scripts, script) : script);
  await h.withBrowser(async ({ browser, url }) => {
    const page = await h.openGame(browser, url, `?PAIRPIX_SCRIPT=${script}`);
    assert.strictEqual(await h.gameEnded(page, 90000), 0, 'exit status');
    for (const shot of shots) {
      const accepted = [shot, ...(earlier[shot] || [])].map((name) => fs.readFileSync(path.join(native, name)));
      const actual = await h.readGameFile(page, shot);
      assert.ok(actual, `${shot} was not taken in the browser`);
      assert.ok(accepted.some((expected) => actual.equals(expected)), `${shot} differs from the desktop's`);
    }
  }, { roots: scripts ? [scripts] : [] });
  return native;
}

for (const [script, shots] of Object.entries(SCRIPTS)) {
  test(`${script} gives the desktop's screens in the browser`, { timeout: 180000 }, () => comparePlays(script, shots));
}

// The level bonus counts the time left a unit every 13 ms (its tone, then
// its pause): the shots of the steps before the one compared.
const COUNT_STEP_MS = 13;
const EARLIER_COUNT_SHOTS = ['count-1.png', 'count-2.png', 'count-3.png', 'count-4.png'];

// Level 1 cleared by the picks the level tool finds for it, a moment of its
// bonus count (and the four steps before it), its picture shown until a
// key, then level 2 half a unit into its countdown, whose score holds the
// whole bonus; then back to the menu to quit.
function clearingScript() {
  const levels = path.join(h.setting('PAIRPIX_WEB_DATA'), 'RESOURCE.LVL');
  const picks = execFileSync(h.setting('PAIRPIX_NATIVE_LEVELS_TOOL'), ['solve', levels, '1'], { encoding: 'utf8' });
  const counting = EARLIER_COUNT_SHOTS.slice().reverse().flatMap((shot) => [`shot ${shot}`, `wait ${COUNT_STEP_MS}`]);
  return ['seed 4242', 'clock 09:30:00', 'wait 2500', 'key space', 'wait 2000', 'key space', 'wait 1500',
          'key enter', 'wait 3000', picks.trimEnd(), 'wait 548', ...counting, 'shot count.png', 'wait 3400',
          'shot picture.png', 'key space', 'wait 2500', 'shot next-level.png', 'key esc', 'wait 2500', 'key down',
          'wait 200', 'key down', 'wait 200', 'key enter', 'wait 3000', 'quit', ''].join('\n');
}

test('a level cleared gives the desktop\'s bonus, picture and next level in the browser', { timeout: 180000 },
     async () => {
       const scripts = h.temporaryFolder('pairpix-cleared-');
       fs.writeFileSync(path.join(scripts, 'cleared.txt'), clearingScript());
       const native = await comparePlays('cleared.txt', ['count.png', 'picture.png', 'next-level.png'],
                                         { scripts, earlier: { 'count.png': EARLIER_COUNT_SHOTS } });
       // A screen that changes at every step: the bonus counts, the picks cleared the board.
       const read = (shot) => fs.readFileSync(path.join(native, shot), 'latin1');
       const steps = ['count.png', ...EARLIER_COUNT_SHOTS].map(read);
       assert.strictEqual(new Set(steps).size, steps.length, 'no bonus counted: level 1 was not cleared');
     });
