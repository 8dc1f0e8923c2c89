// SPDX-License-Identifier: MIT
// The game's sounds in headless Chromium held to the rule phones keep: a
// page's audio stays suspended until the player touches it. The game plays
// on silently until then, the first touch unlocks the sound, and every sound
// is traced either way.
'use strict';

const assert = require('node:assert/strict');
const { after, before, test } = require('node:test');

const web = require('./support.js');

let browser;
let server;

before(async () => {
    // As a phone's browser: no sound before a gesture.
    browser = await web.launch(['--autoplay-policy=user-gesture-required']);
    server = await web.rankingServer({ webRoot: web.pageDir });
});

after(async () => {
    await browser?.close();
    await server?.stop();
});

test('the sound waits for the first touch, then runs, and a round traces each sound', async () => {
    const context = await web.phone(browser);
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(web.pageUrl(server.origin, ['--trace', '/trace.jsonl', '--seed', '7', '--time-limit', '4']));
    await web.waitForEvent(page, (e) => e.type === 'scene' && e.name === 'Title');
    assert.equal(await page.evaluate(() => Module.tilebackAudioState()), 'suspended',
        'no sound before the page is touched');

    const result = await web.playRound(page);
    assert.equal(await page.evaluate(() => Module.tilebackAudioState()), 'running',
        'the first touch unlocked the sound');
    const sounds = (await web.readTrace(page)).filter((e) => e.type === 'sound').map((e) => e.name);
    assert.deepEqual(sounds.slice(0, 3), ['tap', 'tap', 'tap'], 'Start, a chain, a back number');
    for (const name of ['correct', 'path-complete', 'time-up']) {
        assert.ok(sounds.includes(name), `${name} in ${sounds}`);
    }
    assert.equal(sounds.includes('new-best'), result.newBest || result.newSettingBest);
    assert.deepEqual(errors, []);
    await context.close();
});
