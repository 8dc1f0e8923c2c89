#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// The browser build's speed in headless Chromium (Debian's) on a phone of
// 540 x 960 CSS pixels at 1 and at 3 device pixels a CSS pixel, the page
// served by tileback-ranking from this machine's loopback. The game draws
// the canvas with the screen's own pixels (MainLoopBrowser.cpp), so at 3 it
// draws 1620 x 2880:
//   - a frame: the time of the main loop's callback (one App frame: input,
//     logic, drawing, the copy to the canvas), timed by performance.now()
//     around it through the runtime's preMainLoop and postMainLoop hooks:
//     the median, and the mean (the browser's clock counts in steps of a
//     tenth of a millisecond: the mean of hundreds of frames tells builds
//     apart that the median rounds alike);
//   - frames a second while playing (the built-in player on scene "Main");
//   - the first frame: performance.now() at the end of the first frame, which
//     counts from the navigation's start.
// Each of RUNS page loads gives a median; the lines give the median of those.
// Where the browser build without WebAssembly SIMD is there too (configured
// with -DTILEBACK_WASM_SIMD=OFF into build/web-scalar, or the build that
// TILEBACK_WEB_SCALAR_BUILD names), its frames are measured in the same run
// and the play frame's ratio is given.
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

async function load(browser, origin, args, scale) {
    const context = await web.phone(browser, { ...phoneSize, scale });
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
        const play = {};
        for (const [name, root] of builds) {
            const server = await web.rankingServer({ webRoot: root });
            servers.push(server);
            for (const scale of [1, 3]) {
                for (const scene of ['Title', 'Main']) {
                    const results = [];
                    for (let i = 0; i < runs; ++i) {
                        results.push(await measure(browser, server.origin, scene, scale));
                    }
                    const m = (key) => median(results.map((r) => r[key]));
                    if (scene === 'Main') {
                        play[`${name} ${scale}`] = m('meanMs');
                    }
                    console.log(
                        `web ${name.padEnd(7)} ${scene.padEnd(5)} 540x960 at ${scale} device ` +
                            `px/CSS px (${phoneSize.width * scale}x${phoneSize.height * scale} ` +
                            `drawn): frame ${m('frameMs').toFixed(2)} ms (mean ` +
                            `${m('meanMs').toFixed(3)} ms, p95 ` +
                            `${m('p95Ms').toFixed(2)} ms), ${m('fps').toFixed(1)} frames/s, ` +
                            `first frame ${m('first').toFixed(0)} ms after navigation ` +
                            `(medians of ${runs} loads)`);
                }
            }
        }
        for (const scale of [1, 3]) {
            if (play[`scalar ${scale}`] !== undefined) {
                console.log(
                    `web play frame (mean) at ${scale} device px/CSS px: scalar / simd128 = ` +
                        `${(play[`scalar ${scale}`] / play[`simd128 ${scale}`]).toFixed(2)}`);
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
