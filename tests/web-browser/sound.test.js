// SPDX-License-Identifier: MIT
// The game's sounds in headless Chromium, which keeps the rule phones keep: a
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
    browser = await web.launch();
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
    // Read without a gesture of its own: Playwright's evaluate counts as one,
    // and a page touched before its audio opens would start it running.
    const cdp = await context.newCDPSession(page);
    const audioState = async () =>
        (await cdp.send('Runtime.evaluate', {
            expression: "window.Module && Module.tilebackAudioState ? Module.tilebackAudioState() : 'none'",
            returnByValue: true,
        })).result.value;
    await page.goto(web.pageUrl(server.origin, ['--trace', '/trace.jsonl', '--seed', '7', '--time-limit', '4']));
    let state = 'none';
    for (const until = Date.now() + 20000; state === 'none' && Date.now() < until;) {
        await new Promise((resolve) => setTimeout(resolve, 50));
        state = await audioState();
    }
    assert.equal(state, 'suspended', 'no sound before the page is touched');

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
