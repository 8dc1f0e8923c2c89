#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// The same game on every build: the desktop game (TILEBACK_GAME, the native
// build's tileback) and the browser build, played headless in Chromium, play
// the same seed with the same player on every setting of the board, and
// their traces are the same file, byte for byte.
//
// The player is the built-in autoplay at skill 0.6: it slides from tile to
// tile, slips onto wrong tiles, lifts and presses again, and hesitates long
// enough for hints to show. Each round runs to the frame in which the
// result scene opens (the desktop's run finds it), so both traces hold the
// whole round, its score and its result, and nothing that the real time
// decides: the network's answers, which come after that frame, are the only
// events of a run that depend on it, and the runs end before they arrive.
//
// Exits 77, CTest's skip, saying what is missing, when the web build, the
// browser, playwright-core, the ranking server that serves the page, or the
// desktop game is not there.
'use strict';

const assert = require('node:assert/strict');
const { execFile } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, test } = require('node:test');

const web = require('./support.js');

const gameBinary = process.env.TILEBACK_GAME || path.join(web.sourceDir, 'build', 'ci', 'tileback');
const why =
    web.missing() ||
    (fs.existsSync(gameBinary) ? null : `no desktop game (the native build): ${gameBinary} is missing`);
if (why) {
    console.log(`same-game test skipped: ${why}`);
    process.exit(77);
}

const seeds = [1, 2, 3];
const chains = [4, 5, 6];
const backNums = [2, 3, 4];
const skill = '0.6';
const timeLimit = 15;
// A base URL nobody answers on: the result scene's first request is traced
// when it is sent, and the run ends before any answer could come.
const baseUrl = `http://127.0.0.1:9/tileback____${'x'.repeat(100)}/`;
// Hang guards only, far above what a run takes on a loaded machine: a round
// of a few seconds' work may take this long before the test gives up on it.
const runGuardMs = 300 * 1000;

// The options of one round, the same for both builds but for the files.
function roundArgs({ seed, chain, backNum }, frames) {
    return ['--headless', '--scene', 'Main', '--set', `Chain=${chain}`, '--set', `BackNum=${backNum}`,
        '--seed', String(seed), `--autoplay=${skill}`, '--time-limit', String(timeLimit),
        '--base-url', baseUrl, '--frames', String(frames)];
}

// The desktop game's trace of a round of `frames` frames, as text.
function playOnDesktop(round, frames) {
    const dir = web.tempDir('same-game-desktop');
    const trace = path.join(dir, 'trace.jsonl');
    const args = [...roundArgs(round, frames), '--scenes-dir', path.join(web.sourceDir, 'scenes-data'),
        '--data-dir', path.join(dir, 'data'), '--trace', trace];
    return new Promise((resolve, reject) => {
        execFile(gameBinary, args, { timeout: runGuardMs }, (error, stdout, stderr) => {
            const text = fs.existsSync(trace) ? fs.readFileSync(trace, 'utf8') : '';
            fs.rmSync(dir, { recursive: true, force: true });
            if (error) {
                reject(new Error(`${gameBinary} ${args.join(' ')}: ${error.message}\n${stderr}`));
            } else {
                resolve(text);
            }
        });
    });
}

// The frame in which the round's result is shown: the last frame of a round
// played to its end. The desktop plays past it to find it.
async function resultFrame(round) {
    const generous = (timeLimit + 60) * 60;
    const text = await playOnDesktop(round, generous);
    const result = text
        .split('\n')
        .filter((line) => line !== '')
        .map((line) => JSON.parse(line))
        .find((e) => e.type === 'result');
    assert.ok(result, `the round never reached its result within ${generous} frames`);
    return result.frame;
}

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

// The browser build's trace of the same round, as text: the page runs to
// its end (Module.onExit, which the page's own handler still hears) and
// its file system holds the trace.
async function playInBrowser(round, frames) {
    const context = await web.phone(browser);
    try {
        const page = await context.newPage();
        const said = [];
        page.on('console', (m) => said.push(m.text()));
        page.on('pageerror', (e) => said.push(String(e)));
        // The page sets its own Module.onExit; the run's end is heard beside it.
        await page.addInitScript(() => {
            const module = (window.Module = window.Module || {});
            let pageOnExit = null;
            const onExit = (code) => {
                window.tilebackExitCode = code;
                if (pageOnExit) {
                    pageOnExit(code);
                }
            };
            Object.defineProperty(module, 'onExit', {
                configurable: true,
                enumerable: true,
                get: () => onExit,
                // The runtime copies Module's settings back onto it: onExit itself among them.
                set: (handler) => {
                    if (handler !== onExit) {
                        pageOnExit = handler;
                    }
                },
            });
        });
        await page.goto(web.pageUrl(server.origin, [...roundArgs(round, frames), '--trace', '/trace.jsonl']));
        await page
            .waitForFunction(() => window.tilebackExitCode !== undefined, null, { timeout: runGuardMs, polling: 100 })
            .catch(() => {
                throw new Error(`the page's run did not end within ${runGuardMs / 1000} s; it said: ${said.join('\n')}`);
            });
        const code = await page.evaluate(() => window.tilebackExitCode);
        assert.equal(code, 0, `the page's run ended with ${code}: ${said.join('\n')}`);
        return await page.evaluate(() => Module.FS.readFile('/trace.jsonl', { encoding: 'utf8' }));
    } finally {
        await context.close();
    }
}

// Where two traces part: the first line that differs, with its number.
// The one field of a trace that the wall clock writes: the UTC time a round
// ended, which the round history keeps. Everything else must match as it is.
function withoutWallClock(text) {
    return text.replace(/("type":"round",.*?"when":")[^"]*(")/g, '$1(wall clock)$2');
}

function firstDifference(a, b) {
    const left = withoutWallClock(a).split('\n');
    const right = withoutWallClock(b).split('\n');
    for (let i = 0; i < Math.max(left.length, right.length); ++i) {
        if (left[i] !== right[i]) {
            return `line ${i + 1}:\n  desktop: ${left[i] ?? '(end of trace)'}\n  browser: ${right[i] ?? '(end of trace)'}`;
        }
    }
    return null;
}

function count(text, test) {
    return text
        .split('\n')
        .filter((line) => line !== '')
        .map((line) => JSON.parse(line))
        .filter(test).length;
}

for (const chain of chains) {
    for (const backNum of backNums) {
        test(`Chain ${chain}, BackNum ${backNum}: seeds ${seeds.join(', ')} give the desktop's trace in the browser`, async () => {
            const seen = { wrong: 0, completed: 0, hints: 0 };
            for (const seed of seeds) {
                const round = { seed, chain, backNum };
                const frames = await resultFrame(round);
                const desktop = await playOnDesktop(round, frames);
                const page = await playInBrowser(round, frames);
                const where = firstDifference(desktop, page);
                if (where) {
                    const kept = web.tempDir(`same-game-${chain}-${backNum}-${seed}`);
                    fs.writeFileSync(path.join(kept, 'desktop.jsonl'), desktop);
                    fs.writeFileSync(path.join(kept, 'browser.jsonl'), page);
                    assert.fail(`seed ${seed}: the traces part at ${where}\n(both kept in ${kept})`);
                }
                assert.equal(count(desktop, (e) => e.type === 'result'), 1, `seed ${seed}: the round has its result`);
                seen.wrong += count(desktop, (e) => e.effect === 'IncorrectTouch');
                seen.completed += count(desktop, (e) => e.effect === 'PatternCorrect');
                seen.hints += count(desktop, (e) => e.effect === 'Hint');
            }
            // The rounds compared went through the judging's every outcome.
            for (const [what, n] of Object.entries(seen)) {
                assert.ok(n > 0, `no ${what} in the rounds of this setting: ${JSON.stringify(seen)}`);
            }
        });
    }
}
