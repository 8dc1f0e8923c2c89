// SPDX-License-Identifier: MIT
// What the browser tests and the browser benchmark share: where the builds
// are, a ranking server serving the page, Debian's chromium driven by
// playwright-core, a phone's touch screen, and the game's own trace read back
// from the page's file system.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const sourceDir = path.resolve(__dirname, '..', '..');
const webBuild = process.env.TILEBACK_WEB_BUILD || path.join(sourceDir, 'build', 'web');
const pageDir = path.join(webBuild, 'page');
const probeDir = path.join(webBuild, 'probe');
const chromiumPath = process.env.TILEBACK_CHROMIUM || '/usr/bin/chromium';
const rankingBinary =
    process.env.TILEBACK_RANKING || path.join(sourceDir, 'build', 'release', 'tileback-ranking');

function cacheDir() {
    if (process.env.TILEBACK_WEB_CACHE) {
        return process.env.TILEBACK_WEB_CACHE;
    }
    const base = process.env.XDG_CACHE_HOME || path.join(os.homedir(), '.cache');
    return path.join(base, 'tileback-web');
}

const nodeModules =
    process.env.TILEBACK_WEB_NODE_MODULES || path.join(cacheDir(), 'web-browser', 'node_modules');

// Why the browser tests cannot run here, or null when they can.
function missing() {
    const needs = [
        [path.join(pageDir, 'tileback.js'), 'the web build (cmake --preset web && cmake --build --preset web)'],
        [path.join(probeDir, 'http_client_probe.js'), 'the web build\'s HTTP probe (cmake --build --preset web)'],
        [chromiumPath, 'Debian\'s chromium (scripts/setup-web installs it)'],
        [path.join(nodeModules, 'playwright-core', 'package.json'), 'playwright-core (scripts/setup-web installs it)'],
        [rankingBinary, 'tileback-ranking (the native build)'],
    ];
    for (const [file, what] of needs) {
        if (!fs.existsSync(file)) {
            return `no ${what}: ${file} is missing`;
        }
    }
    return null;
}

function playwright() {
    return require(path.join(nodeModules, 'playwright-core'));
}

function tempDir(name) {
    return fs.mkdtempSync(path.join(os.tmpdir(), `tileback-${name}-`));
}

// A tileback-ranking on a free loopback port with its own data, serving the
// page when `webRoot` is given. Resolves to its origin, base URL and stop().
function rankingServer({ webRoot } = {}) {
    const dataDir = tempDir('web-ranking');
    const args = ['--listen', '127.0.0.1:0', '--data-dir', dataDir, '--rate', '0',
        '--log', path.join(dataDir, 'requests.log')];
    if (webRoot) {
        args.push('--web-root', webRoot);
    }
    const child = spawn(rankingBinary, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    let said = '';
    let started = false;
    return new Promise((resolve, reject) => {
        const fail = (why) => reject(new Error(`tileback-ranking ${why}: ${said}`));
        const early = (code) => fail(`ended with ${code}`);
        child.on('error', (e) => fail(e.message));
        child.on('exit', early);
        child.stderr.on('data', (d) => (said += d));
        child.stdout.on('data', (d) => {
            said += d;
            const m = /serving (http:\/\/[^/]+)\/(ranking____)<token>\//.exec(said);
            if (!m || started) {
                return;
            }
            started = true;
            child.off('exit', early);
            const token = fs.readFileSync(path.join(dataDir, 'server', 'token'), 'utf8').trim();
            const logFile = path.join(dataDir, 'requests.log');
            let stopped = null;
            let finalLog = null;
            resolve({
                origin: m[1],
                baseUrl: `${m[1]}/${m[2]}${token}/`,
                token,
                // The request log so far (whole once stopped: the server writes it in batches).
                log: () => finalLog ?? fs.readFileSync(logFile, 'utf8'),
                stop: () =>
                    (stopped ??= new Promise((done) => {
                        child.on('exit', () => {
                            finalLog = fs.readFileSync(logFile, 'utf8');
                            fs.rmSync(dataDir, { recursive: true, force: true });
                            done();
                        });
                        child.kill('SIGTERM');
                    })),
            });
        });
    });
}

// Debian's chromium, headless; its sandbox needs a user other than root.
function launch() {
    const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
    return playwright().chromium.launch({ executablePath: chromiumPath, headless: true, args });
}

// A phone held upright (or on its side): a touch screen at that size, with
// `scale` device pixels to a CSS pixel.
function phone(browser, { width = 540, height = 960, scale = 1 } = {}) {
    return browser.newContext({
        viewport: { width, height },
        hasTouch: true,
        isMobile: true,
        deviceScaleFactor: scale,
    });
}

// A page URL with the game's options as ?arg=...
function pageUrl(origin, args = []) {
    const query = args.map((a) => 'arg=' + encodeURIComponent(a)).join('&');
    return `${origin}/${query ? '?' + query : ''}`;
}

// The game's trace, read from the page's file system: one event a line.
async function readTrace(page, file = '/trace.jsonl') {
    const text = await page.evaluate((f) => {
        try {
            return window.Module && Module.FS ? Module.FS.readFile(f, { encoding: 'utf8' }) : '';
        } catch (e) {
            return '';
        }
    }, file);
    return text
        .split('\n')
        .filter((line) => line.trim() !== '')
        .map((line) => JSON.parse(line));
}

// Waits until some event of the trace passes `test`; resolves to it.
async function waitForEvent(page, test, { timeout = 20000, file } = {}) {
    const until = Date.now() + timeout;
    let events = [];
    while (Date.now() < until) {
        events = await readTrace(page, file);
        const found = events.find(test);
        if (found) {
            return found;
        }
        await page.waitForTimeout(50);
    }
    const tail = events.filter((e) => e.type !== 'background').slice(-8);
    throw new Error(`no such event within ${timeout} ms; the trace ended with ${JSON.stringify(tail)}`);
}

// The canvas as the page lays it out, in CSS pixels, with its drawing size.
function canvasBox(page) {
    return page.evaluate(() => {
        const c = document.getElementById('canvas');
        const r = c.getBoundingClientRect();
        return { x: r.x, y: r.y, width: r.width, height: r.height, pixelsX: c.width, pixelsY: c.height };
    });
}

function readSceneData(relative) {
    return JSON.parse(fs.readFileSync(path.join(sourceDir, 'scenes-data', relative + '.json'), 'utf8'));
}

// An object description with its placed templates expanded as the scene
// loader expands them: a copy of the template ("@Path" among `roots`, the
// top objects of its file, or "templates/NAME"), named by the placement,
// with its overrides applied. Checking them is the loader's work.
function expandObject(node, roots) {
    if (!node.template) {
        return node.children ? { ...node, children: node.children.map((c) => expandObject(c, roots)) } : node;
    }
    let source;
    if (node.template.startsWith('@')) {
        let level = roots;
        for (const name of node.template.slice(1).split('/')) {
            source = level.map((o) => expandObject(o, roots)).find((o) => o.name === name);
            level = source.children || [];
        }
    } else {
        const file = readSceneData(node.template);
        source = expandObject(file, [file]);
    }
    const placed = JSON.parse(JSON.stringify(source));
    if (node.name) {
        placed.name = node.name;
    }
    const merge = (into, value) => {
        if (!into || typeof into !== 'object' || Array.isArray(into) ||
            typeof value !== 'object' || value === null || Array.isArray(value)) {
            return value;
        }
        for (const [key, item] of Object.entries(value)) {
            into[key] = merge(into[key], item);
        }
        return into;
    };
    for (const { path: childPath, type, ...fields } of node.overrides || []) {
        let target = placed;
        for (const name of childPath && childPath !== '.' ? childPath.split('/') : []) {
            target = target.children.find((c) => c.name === name);
        }
        const into = type ? target.components.find((c) => c.type === type) : target;
        for (const [key, value] of Object.entries(fields)) {
            into[key] = merge(into[key], value);
        }
    }
    return placed;
}

// Scene `name` as the game builds it, every placed template expanded.
function sceneFile(name) {
    const doc = readSceneData(name);
    return { ...doc, objects: doc.objects.map((o) => expandObject(o, doc.objects)) };
}

function findObject(objects, name) {
    for (const o of objects || []) {
        if (o.name === name) {
            return o;
        }
        const inner = findObject(o.children, name);
        if (inner) {
            return inner;
        }
    }
    return null;
}

function component(object, type) {
    return (object.components || []).find((c) => c.type === type);
}

// The centre of a title-menu button on the page, read from Title.json: the
// menu's area plus the button's place on its own screen (the menu slides
// the screen shown to the middle). The canvas's reference is 1080 x 1920.
async function menuButton(page, name) {
    const title = sceneFile('Title');
    const area = component(findObject(title.objects, 'ButtonArea'), 'RectTransform');
    const button = component(findObject(title.objects, name), 'RectTransform');
    const x = area.anchoredPosition[0] + button.anchoredPosition[0];
    const y = area.anchoredPosition[1] + button.anchoredPosition[1];
    const box = await canvasBox(page);
    const scale = Math.min(box.width / 1080, box.height / 1920);
    return { x: box.x + box.width / 2 + x * scale, y: box.y + box.height / 2 - y * scale };
}

// The centre of a UI object of `scene` on the page, `path` its names from
// the canvas down ("Canvas/RankingPanel/NameInputField"): the sum of the
// places of the objects on the way, each anchored at its parent's centre,
// from the middle of the canvas, whose reference is 1080 x 1920. `moved`
// gives the places the game sets itself, by name ({ RankingPanel: [0, 0] }:
// the ranking panel slides to the middle, whatever the file says).
async function uiCentre(page, scene, path, moved = {}) {
    let objects = sceneFile(scene).objects;
    let x = 0;
    let y = 0;
    for (const name of path.split('/')) {
        const object = (objects || []).find((o) => o.name === name);
        if (!object) {
            throw new Error(`${scene}: no ${name} on the way to ${path}`);
        }
        const rect = component(object, 'RectTransform');
        if (rect && name !== path.split('/')[0]) {
            if ([...rect.anchorMin, ...rect.anchorMax].some((a) => a !== 0.5)) {
                throw new Error(`${scene}: ${name} is not anchored at its parent's centre`);
            }
            const [dx, dy] = moved[name] || rect.anchoredPosition;
            x += dx;
            y += dy;
        }
        objects = object.children;
    }
    const box = await canvasBox(page);
    const scale = Math.min(box.width / 1080, box.height / 1920);
    return { x: box.x + box.width / 2 + x * scale, y: box.y + box.height / 2 - y * scale };
}

// The centre of board tile `id` on the page, from Main.json: the board's
// grid of tiles `pitch` apart (row 0 at the top), seen by the orthographic
// camera whose half height is `size`.
async function tileCentre(page, id) {
    const main = sceneFile('Main');
    const boardObject = findObject(main.objects, 'Board');
    const board = component(boardObject, 'Board');
    const cameraObject = findObject(main.objects, 'Main Camera');
    const camera = component(cameraObject, 'Camera');
    const column = id % board.columns;
    const row = Math.floor(id / board.columns);
    const wx = boardObject.position[0] + (column - (board.columns - 1) / 2) * board.pitch;
    const wy = boardObject.position[1] + ((board.rows - 1) / 2 - row) * board.pitch;
    const box = await canvasBox(page);
    // A landscape screen (16:10 and wider) has the camera's landscape view,
    // as platform/visual/Camera.cpp works it out.
    const landscape = camera.landscapeSize > 0 && box.width >= box.height * 1.6;
    const narrow = !landscape && camera.minAspect > 0 && box.width < box.height * camera.minAspect;
    const perUnit = narrow
        ? box.width / (2 * camera.size * camera.minAspect)
        : box.height / (2 * (landscape ? camera.landscapeSize : camera.size));
    const eye = landscape
        ? [camera.landscapeCentre[0] + box.width / 2 / perUnit - camera.landscapeInset, camera.landscapeCentre[1]]
        : cameraObject.position;
    return {
        x: box.x + box.width / 2 + (wx - eye[0]) * perUnit,
        y: box.y + box.height / 2 - (wy - eye[1]) * perUnit,
    };
}

// One finger drawn through `points` on the touch screen, lingering at each
// for a couple of frames so that the game sees it there.
async function drag(page, points, { stepMs = 50 } = {}) {
    const cdp = await page.context().newCDPSession(page);
    const touch = (type, p) =>
        cdp.send('Input.dispatchTouchEvent', {
            type,
            touchPoints: p ? [{ x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4, force: 1 }] : [],
        });
    await touch('touchStart', points[0]);
    await page.waitForTimeout(stepMs);
    for (let i = 1; i < points.length; ++i) {
        const a = points[i - 1];
        const b = points[i];
        for (const f of [0.5, 1]) {
            await touch('touchMove', { x: a.x + (b.x - a.x) * f, y: a.y + (b.y - a.y) * f });
            await page.waitForTimeout(stepMs / 2);
        }
    }
    await touch('touchEnd', null);
    await cdp.detach();
}

// A file of the page's IndexedDB-backed folder as the browser stored it
// (emscripten's IDBFS keeps one database per mount point), or null.
function storedFile(page, mount, file) {
    return page.evaluate(
        ([m, f]) =>
            new Promise((resolve) => {
                const open = indexedDB.open(m);
                open.onerror = () => resolve(null);
                open.onupgradeneeded = () => open.transaction.abort();
                open.onsuccess = () => {
                    const db = open.result;
                    if (!db.objectStoreNames.contains('FILE_DATA')) {
                        db.close();
                        resolve(null);
                        return;
                    }
                    const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get(f);
                    get.onsuccess = () => {
                        const entry = get.result;
                        db.close();
                        resolve(entry && entry.contents ? new TextDecoder().decode(entry.contents) : null);
                    };
                    get.onerror = () => resolve(null);
                };
            }),
        [mount, file]);
}

// Plays a round from the title, as a finger does: Start, 4 tiles a path, 2
// paths back, then the path to trace once the game plays. Resolves to the
// result event; the page must run with --trace /trace.jsonl and a short
// --time-limit.
async function playRound(page) {
    await waitForEvent(page, (e) => e.type === 'scene' && e.name === 'Title');
    for (const [button, then] of [['Start', null], ['Chain4', 'Chain'], ['BackNum2', 'BackNum']]) {
        // The menu slides for a while after each press.
        await page.waitForTimeout(900);
        const p = await menuButton(page, button);
        await page.touchscreen.tap(p.x, p.y);
        if (then) {
            await waitForEvent(page, (e) => e.type === 'store' && e.key === then);
        }
    }
    await waitForEvent(page, (e) => e.type === 'state' && e.state === 'Play');
    const first = (await readTrace(page)).find((e) => e.type === 'pattern');
    const points = [];
    for (const tile of first.tiles) {
        points.push(await tileCentre(page, tile));
    }
    await drag(page, points);
    await waitForEvent(page, (e) => e.type === 'effect' && e.effect === 'PatternCorrect');
    return waitForEvent(page, (e) => e.type === 'result');
}

module.exports = {
    sourceDir,
    pageDir,
    probeDir,
    missing,
    tempDir,
    rankingServer,
    launch,
    phone,
    pageUrl,
    readTrace,
    waitForEvent,
    canvasBox,
    menuButton,
    uiCentre,
    tileCentre,
    drag,
    storedFile,
    playRound,
};
