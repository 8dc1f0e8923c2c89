// SPDX-License-Identifier: MIT
// The page as an installed web app: after one visit its service worker keeps
// its files, so the game starts and plays with no network at all; a newer
// build on the server is taken up on the next load, while the page that is
// open plays on with the build it started with.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, test } = require('node:test');

const web = require('./support.js');

let browser;

before(async () => {
    browser = await web.launch();
});

after(async () => {
    await browser?.close();
});

const args = ['--trace', '/trace.jsonl', '--seed', '7', '--time-limit', '4'];

// Resolves once the page's service worker is active, its files kept.
function workerReady(page) {
    return page.evaluate(async () => {
        const registration = await navigator.serviceWorker.ready;
        return registration.active.state;
    });
}

test('after one visit the game starts and plays a round offline', async () => {
    const server = await web.rankingServer({ webRoot: web.pageDir });
    const context = await web.phone(browser);
    try {
        const page = await context.newPage();
        await page.goto(web.pageUrl(server.origin, args));
        await web.waitForEvent(page, (e) => e.type === 'scene' && e.name === 'Title');
        assert.equal(await workerReady(page), 'activated');
        const manifest = await page.evaluate(async () => {
            const link = document.querySelector('link[rel=manifest]');
            return (await fetch(link.href)).json();
        });
        assert.equal(manifest.orientation, 'any');
        assert.ok(manifest.icons.some((i) => i.sizes === '512x512'));

        // No network: the server is gone and the browser is offline.
        await server.stop();
        await context.setOffline(true);
        await page.reload();
        assert.equal(await page.evaluate(() => Boolean(navigator.serviceWorker.controller)), true,
            'the reloaded page comes from the service worker');
        const result = await web.playRound(page);
        assert.ok(result.score > 0, `scored offline: ${JSON.stringify(result)}`);
    } finally {
        await context.close();
        await server.stop();
    }
});

test('a newer build on the server is used from the next load, and the open page plays on', async () => {
    const root = web.tempDir('web-update');
    fs.cpSync(web.pageDir, root, { recursive: true });
    const server = await web.rankingServer({ webRoot: root });
    const context = await web.phone(browser);
    try {
        const page = await context.newPage();
        await page.goto(web.pageUrl(server.origin, args));
        await web.waitForEvent(page, (e) => e.type === 'scene' && e.name === 'Title');
        await workerReady(page);

        // A newer build: another page and another worker (the gzip copies
        // would still send the old page, so they go).
        fs.rmSync(path.join(root, 'index.html.gz'));
        const index = path.join(root, 'index.html');
        fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace(
            '</head>', '<meta name="tileback-build" content="newer">\n</head>'));
        const worker = path.join(root, 'service-worker.js');
        fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(
            /const BUILD = '[^']*';/, "const BUILD = 'newer';"));

        // The browser looks for it (as it does on its own from time to time),
        // and has it waiting once its files are kept.
        const waiting = await page.evaluate(async () => {
            const registration = await navigator.serviceWorker.getRegistration();
            await registration.update();
            const next = registration.installing || registration.waiting;
            if (next && next.state !== 'installed') {
                await new Promise((done) => next.addEventListener('statechange', () => {
                    if (next.state === 'installed' || next.state === 'redundant') {
                        done();
                    }
                }));
            }
            return Boolean(registration.waiting);
        });
        assert.equal(waiting, true, 'the newer worker waits');

        // The open page goes on with its own build: it plays.
        const start = await web.menuButton(page, 'Start');
        await page.touchscreen.tap(start.x, start.y);
        await page.waitForTimeout(900);
        const chain = await web.menuButton(page, 'Chain4');
        await page.touchscreen.tap(chain.x, chain.y);
        await web.waitForEvent(page, (e) => e.type === 'store' && e.key === 'Chain');
        assert.equal(await page.evaluate(() => document.querySelector('meta[name=tileback-build]')), null);

        // Reloaded, it is the newer build, and the older build's files are let go.
        await page.reload();
        await page.waitForSelector('meta[name=tileback-build]', { state: 'attached' });
        await web.waitForEvent(page, (e) => e.type === 'scene' && e.name === 'Title');
        const caches = await page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('tileback-')));
        assert.deepEqual(caches, ['tileback-newer']);
    } finally {
        await context.close();
        await server.stop();
        fs.rmSync(root, { recursive: true, force: true });
    }
});
