#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// The browser build's speed in headless Chromium (Debian's) on a phone of
// 540 x 960 CSS pixels at 1 and at 3 device pixels a CSS pixel, the page
// served by tileback-ranking from this machine's loopback. The game draws
// the canvas with the screen's own pixels (MainLoopBrowser.cpp), so at 3 it
// draws 1620 x 2880:
//   - a frame: the time of the main loop's callback (one App frame: the
//     canvas's layout, input, logic, drawing, the copy of the changed parts
//     to the canvas), timed by performance.now() around it through the
//     runtime's preMainLoop and postMainLoop hooks. The page is served
//     cross-origin isolated (the headers added on the way), where the
//     browser's clock counts in steps of 5 us rather than 100 us, so that a
//     frame of half a millisecond is not rounded to the clock's step. Each
//     load plays for some seconds: its median, mean and 95th percentile
//     frame over hundreds of frames;
//   - frames a second while playing (the built-in player on scene "Main");
//   - the first frame: performance.now() at the end of the first frame, which
//     counts from the navigation's start.
// Each of RUNS rounds loads every page once; the lines give the median of
// the rounds' figures.
// Where the browser build without WebAssembly SIMD is there too (configured
// with -DTILEBACK_WASM_SIMD=OFF into build/web-scalar, or the build that
// TILEBACK_WEB_SCALAR_BUILD names), its pages are loaded in the same rounds,
// each round alternating which build goes first (a machine whose load
// drifts weighs on both alike), and the play frame's ratio is given: the
// median of the rounds' scalar / simd128 ratios of the mean frame.
// Usage: bench/web-frames.js [RUNS] (default 5). Needs the web build and what
// scripts/setup-web installs; exits 77 saying what is missing otherwise.
'use strict';

const path = require('node:path');
const web = require(path.join(__dirname, '..', 'tests', 'web-browser', 'support.js'));

const runs = Number(process.argv[2] || 5);
const seconds = 6;
const fs = require('node:fs');
const scalarPage = path.join(
    process.env.TILEBACK_WEB_SCALAR_BUILD ||
        path.join(__dirname, '..', 'build', 'web-scalar'),
    'page');
const phoneSize = { width: 540, height: 960 };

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

// The page served cross-origin isolated: the answers as the server gave
// them with the two headers that isolate it added (every file is the page's
// own origin's). The service worker is kept out: it would answer past them.
async function load(browser, origin, args, scale) {
    const context = await browser.newContext({
        viewport: phoneSize,
        hasTouch: true,
        isMobile: true,
        deviceScaleFactor: scale,
        serviceWorkers: 'block',
    });
    await context.route('**/*', async (route) => {
        const response = await route.fetch();
        await route.fulfill({
            response,
            headers: {
                ...response.headers(),
                'cross-origin-opener-policy': 'same-origin',
                'cross-origin-embedder-policy': 'require-corp',
            },
        });
    });
    await context.addInitScript(timeFrames);
    const page = await context.newPage();
    await page.goto(web.pageUrl(origin, args));
    return { context, page };
}

async function measure(browser, origin, scene, scale) {
    const args = ['--scene', scene, '--seed', '1', '--trace', '/trace.jsonl'];
    if (scene === 'Main') {
        args.push('--autoplay');
    }
    const { context, page } = await load(browser, origin, args, scale);
    if (scene === 'Main') {
        await web.waitForEvent(page, (e) => e.type === 'state' && e.state === 'Play');
    } else {
        await page.waitForTimeout(1500);
    }
    const isolated = await page.evaluate(() => self.crossOriginIsolated);
    const from = await page.evaluate(() => performance.now());
    await page.waitForTimeout(seconds * 1000);
    const frames = await page.evaluate(() => window.tilebackFrames);
    const first = frames[0][0];
    const played = frames.filter(([end]) => end > from);
    const span = (played[played.length - 1][0] - played[0][0]) / 1000;
    await context.close();
    return {
        isolated,
        first,
        frames: played.length,
        frameMs: median(played.map(([, ms]) => ms)),
        meanMs: played.reduce((sum, [, ms]) => sum + ms, 0) / played.length,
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
    const builds = [['simd128', web.pageDir]];
    if (fs.existsSync(path.join(scalarPage, 'tileback.js'))) {
        builds.push(['scalar', scalarPage]);
    } else {
        console.log(`web-frames: no scalar build at ${scalarPage}: its ratio is left out`);
    }
    const servers = [];
    try {
        const origins = {};
        for (const [name, root] of builds) {
            const server = await web.rankingServer({ webRoot: root });
            servers.push(server);
            origins[name] = server.origin;
        }
        // results[`${build} ${scene} ${scale}`]: one entry a round.
        const results = {};
        let isolated = true;
        for (let i = 0; i < runs; ++i) {
            const order = i % 2 ? [...builds].reverse() : builds;
            for (const scale of [1, 3]) {
                for (const scene of ['Title', 'Main']) {
                    for (const [name] of order) {
                        const r = await measure(browser, origins[name], scene, scale);
                        isolated = isolated && r.isolated;
                        (results[`${name} ${scene} ${scale}`] ??= []).push(r);
                    }
                }
            }
        }
        if (!isolated) {
            console.log('web-frames: a page was not cross-origin isolated: its clock counted in steps of 100 us');
        }
        for (const [name] of builds) {
            for (const scale of [1, 3]) {
                for (const scene of ['Title', 'Main']) {
                    const rounds = results[`${name} ${scene} ${scale}`];
                    const m = (key) => median(rounds.map((r) => r[key]));
                    console.log(
                        `web ${name.padEnd(7)} ${scene.padEnd(5)} 540x960 at ${scale} device ` +
                            `px/CSS px (${phoneSize.width * scale}x${phoneSize.height * scale} ` +
                            `drawn): frame ${m('frameMs').toFixed(3)} ms (mean ` +
                            `${m('meanMs').toFixed(3)} ms, p95 ` +
                            `${m('p95Ms').toFixed(2)} ms, ${m('frames').toFixed(0)} frames a load), ` +
                            `${m('fps').toFixed(1)} frames/s, ` +
                            `first frame ${m('first').toFixed(0)} ms after navigation ` +
                            `(medians of ${runs} loads)`);
                }
            }
        }
        if (results['scalar Main 1']) {
            for (const scale of [1, 3]) {
                const simd = results[`simd128 Main ${scale}`];
                const scalar = results[`scalar Main ${scale}`];
                const ratios = scalar.map((r, i) => r.meanMs / simd[i].meanMs);
                console.log(
                    `web play frame at ${scale} device px/CSS px: scalar / simd128 = ` +
                        `${median(ratios).toFixed(2)} (median of ${runs} rounds' ratios of the ` +
                        `mean frame; rounds ${ratios.map((x) => x.toFixed(2)).join(' ')})`);
            }
        }
    } finally {
        await browser.close();
        for (const server of servers) {
            await server.stop();
        }
    }
})().catch((e) => {
    console.error(`web-frames: ${e.stack || e}`);
    process.exit(1);
});
