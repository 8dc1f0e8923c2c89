// SPDX-License-Identifier: MIT
// The player's settings in the browser build: changed in scene "Settings"
// with touch, kept in the page's IndexedDB-backed folder beside the data
// file, and read back after a reload; the page's language as the phone's.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, test } = require('node:test');

const web = require('./support.js');

const shots = path.join(web.pageDir, '..', 'screenshots');
let browser;
let server;

before(async () => {
    browser = await web.launch();
    server = await web.rankingServer({ webRoot: web.pageDir });
    fs.mkdirSync(shots, { recursive: true });
});

after(async () => {
    await browser?.close();
    await server?.stop();
});

const trace = ['--trace', '/trace.jsonl'];

// What the page's folder holds as the settings file, parsed, or null.
async function storedSettings(page) {
    const text = await web.storedFile(page, '/data', '/data/storage/settings');
    return text === null ? null : JSON.parse(text.replace(/^\uFEFF/, ''));
}

test('a setting changed with a tap is kept in the page and still set after a reload', async () => {
    const context = await web.phone(browser);
    const page = await context.newPage();
    await page.goto(web.pageUrl(server.origin, [...trace, '--scene', 'Settings']));
    await web.waitForEvent(page, (e) => e.type === 'scene' && e.name === 'Settings');
    await page.waitForTimeout(500);
    for (const toggle of ['ColourCuesToggle', 'ReducedMotionToggle']) {
        const p = await web.uiCentre(page, 'Settings', `Canvas/${toggle}`);
        await page.touchscreen.tap(p.x, p.y);
        await page.waitForTimeout(300);
    }
    // Written once the change has stood a quarter of a second, then flushed
    // to IndexedDB.
    let stored = null;
    for (let i = 0; i < 50 && !(stored && stored.reducedMotion); ++i) {
        await page.waitForTimeout(100);
        stored = await storedSettings(page);
    }
    assert.equal(stored?.colourCues, true, JSON.stringify(stored));
    assert.equal(stored?.reducedMotion, true);
    const data = await web.storedFile(page, '/data', '/data/storage/data');
    assert.equal(data, null, 'the data file holds none of it');
    await page.screenshot({ path: path.join(shots, 'settings-540x960.png') });

    // A reload reads the file back: a tap on the toggle now turns it off.
    await page.reload();
    await web.waitForEvent(page, (e) => e.type === 'scene' && e.name === 'Settings');
    await page.waitForTimeout(500);
    const p = await web.uiCentre(page, 'Settings', 'Canvas/ColourCuesToggle');
    await page.touchscreen.tap(p.x, p.y);
    for (let i = 0; i < 50 && !(stored && stored.colourCues === false); ++i) {
        await page.waitForTimeout(100);
        stored = await storedSettings(page);
    }
    assert.equal(stored?.colourCues, false, JSON.stringify(stored));
    assert.equal(stored?.reducedMotion, true, 'the other setting came back from the file');
    await context.close();
});

// The picture of the Start button's label, well inside the button (which
// hides the decorative board behind it).
async function startLabel(page) {
    const centre = await web.menuButton(page, 'Start');
    const box = await web.canvasBox(page);
    const scale = Math.min(box.width / 1080, box.height / 1920);
    const w = 560 * scale;
    const h = 140 * scale;
    return page.screenshot({ clip: { x: centre.x - w / 2, y: centre.y - h / 2, width: w, height: h } });
}

async function titleOf(locale, args, size = { width: 540, height: 960 }) {
    const context = await browser.newContext({
        viewport: size, hasTouch: true, isMobile: true, locale });
    const page = await context.newPage();
    await page.goto(web.pageUrl(server.origin, [...trace, ...args]));
    await web.waitForEvent(page, (e) => e.type === 'scene' && e.name === 'Title');
    await page.waitForTimeout(900);
    const label = await startLabel(page);
    await page.screenshot({
        path: path.join(shots, `title-${locale}${args.join('')}-${size.width}x${size.height}.png`) });
    await context.close();
    return label;
}

test("a phone's language chooses the texts' when neither the player nor --lang has", async () => {
    const japanesePhone = await titleOf('ja-JP', []);
    const englishPhone = await titleOf('en-US', []);
    assert.ok(japanesePhone.equals(await titleOf('en-US', ['--lang', 'ja'])),
        'a Japanese phone shows the Japanese Start');
    assert.ok(englishPhone.equals(await titleOf('ja-JP', ['--lang', 'en'])),
        'an English phone the English one');
    assert.ok(!japanesePhone.equals(englishPhone));
    await titleOf('en-US', [], { width: 1280, height: 720 });
});
