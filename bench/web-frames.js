#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// The browser build's speed in headless Chromium (Debian's) at 540 x 960, the
// page served by tileback-ranking from this machine's loopback:
//   - a frame: the time of the main loop's callback (one App frame: input,
//     logic, drawing, the copy to the canvas), timed by performance.now()
//     around it through the runtime's preMainLoop and postMainLoop hooks;
//   - frames a second while playing (the built-in player on scene "Main");
//   - the first frame: performance.now() at the end of the first frame, which
//     counts from the navigation's start.
// Each of RUNS page loads gives a median; the lines give the median of those.
// Usage: bench/web-frames.js [RUNS] (default 5). Needs the web build and what
// scripts/setup-web installs; exits 77 saying what is missing otherwise.
'use strict';

const path = require('node:path');
const web = require(path.join(__dirname, '..', 'tests', 'web-browser', 'support.js'));

const runs = Number(process.argv[2] || 5);
const seconds = 6;

function median(values) {
    const v = [...values].sort((a, b) => a - b);
    const mid = Math.floor(v.length / 2);
    return v.length % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

function percentile(values, p) {
    const v = [...values].sort((a, b) => a - b);
    return v[Math.min(v.length - 1, Math.floor(p * v.length))];
}

// The page's runtime reads these hooks when its main loop starts.
function timeFrames() {
    const frames = [];
    let start = 0;
    window.tilebackFrames = frames;
    window.Module = {
        preMainLoop: () => {
            start = performance.now();
        },
        postMainLoop: () => {
            const end = performance.now();
            frames.push([end, end - start]);
        },
    };
}

async function load(browser, origin, args) {
    const context = await web.phone(browser);
    await context.addInitScript(timeFrames);
    const page = await context.newPage();
    await page.goto(web.pageUrl(origin, args));
    return { context, page };
}

async function measure(browser, origin, scene) {
    const args = ['--scene', scene, '--seed', '1', '--trace', '/trace.jsonl'];
    if (scene === 'Main') {
        args.push('--autoplay');
    }
    const { context, page } = await load(browser, origin, args);
    if (scene === 'Main') {
        await web.waitForEvent(page, (e) => e.type === 'state' && e.state === 'Play');
    } else {
        await page.waitForTimeout(1500);
    }
    const from = await page.evaluate(() => performance.now());
    await page.waitForTimeout(seconds * 1000);
    const frames = await page.evaluate(() => window.tilebackFrames);
    const first = frames[0][0];
    const played = frames.filter(([end]) => end > from);
    const span = (played[played.length - 1][0] - played[0][0]) / 1000;
    await context.close();
    return {
        first,
        frameMs: median(played.map(([, ms]) => ms)),
        p95Ms: percentile(played.map(([, ms]) => ms), 0.95),
        fps: (played.length - 1) / span,
    };
}

(async () => {
    const why = web.missing();
    if (why) {
        console.log(`web-frames: skipped: ${why}`);
        process.exit(77);
    }
    const browser = await web.launch();
    const server = await web.rankingServer({ webRoot: web.pageDir });
    try {
        for (const scene of ['Title', 'Main']) {
            const results = [];
            for (let i = 0; i < runs; ++i) {
                results.push(await measure(browser, server.origin, scene));
            }
            const m = (key) => median(results.map((r) => r[key]));
            console.log(
                `web ${scene.padEnd(5)} 540x960: frame ${m('frameMs').toFixed(2)} ms (p95 ` +
                    `${m('p95Ms').toFixed(2)} ms), ${m('fps').toFixed(1)} frames/s, first frame ` +
                    `${m('first').toFixed(0)} ms after navigation (medians of ${runs} loads)`);
        }
    } finally {
        await browser.close();
        await server.stop();
    }
})().catch((e) => {
    console.error(`web-frames: ${e.stack || e}`);
    process.exit(1);
});
