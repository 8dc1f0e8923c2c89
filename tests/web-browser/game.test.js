// SPDX-License-Identifier: MIT
// The web build played in headless Chromium as a phone plays it: a touch
// screen of 540 x 960, the page served by a local ranking server. Each test
// reads what happened from the game's own trace, which the page's file
// system holds (Module.FS).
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

test('a game tapped to from the title menu and played with touch is scored, and its best survives a reload', async () => {
    const context = await web.phone(browser);
    const page = await context.newPage();
    await page.goto(web.pageUrl(server.origin, [...trace, '--seed', '7', '--time-limit', '4']));
    await web.waitForEvent(page, (e) => e.type === 'scene' && e.name === 'Title');

    // Start, then 4 tiles a path, then 2 paths back: each a tap of the touch screen.
    for (const [button, then] of [['Start', null], ['Chain4', 'Chain'], ['BackNum2', 'BackNum']]) {
        // The menu slides for a while after each press.
        await page.waitForTimeout(900);
        const p = await web.menuButton(page, button);
        await page.touchscreen.tap(p.x, p.y);
        if (then) {
            await web.waitForEvent(page, (e) => e.type === 'store' && e.key === then);
        }
    }
    await web.waitForEvent(page, (e) => e.type === 'scene' && e.name === 'Main');
    const events = await web.readTrace(page);
    assert.deepEqual(
        events.filter((e) => e.type === 'store').map((e) => [e.key, e.value]),
        [['Chain', '4'], ['BackNum', '2']]);

    // The oldest path shown is the one to trace once the game plays.
    await web.waitForEvent(page, (e) => e.type === 'state' && e.state === 'Play');
    const first = (await web.readTrace(page)).find((e) => e.type === 'pattern');
    const points = [];
    for (const tile of first.tiles) {
        points.push(await web.tileCentre(page, tile));
    }
    await web.drag(page, points);
    await web.waitForEvent(page, (e) => e.type === 'effect' && e.effect === 'PatternCorrect');
    const played = await web.readTrace(page);
    assert.deepEqual(
        played.filter((e) => e.type === 'enter').map((e) => e.tile).slice(0, first.tiles.length),
        first.tiles, 'the finger entered the tiles of the path, in order');
    assert.ok(played.some((e) => e.type === 'burst'), 'a touch burst where the finger came down');
    const scores = played.filter((e) => e.type === 'score').map((e) => e.value);
    assert.ok(scores.length > 0 && scores[scores.length - 1] > 0, `scored: ${scores}`);
    await page.screenshot({ path: path.join(shots, 'main-540x960.png') });

    const result = await web.waitForEvent(page, (e) => e.type === 'result');
    assert.ok(result.score > 0);
    assert.equal(result.best, result.score);
    assert.equal(result.newBest, true);
    await page.waitForTimeout(600);
    await page.screenshot({ path: path.join(shots, 'result-540x960.png') });

    // The browser has the data file once the write-back is done.
    const stored = `"bestScore":"${result.score}"`;
    const until = Date.now() + 5000;
    let file = null;
    while (Date.now() < until && !(file && file.includes(stored))) {
        file = await web.storedFile(page, '/data', '/data/storage/data');
        await page.waitForTimeout(50);
    }
    assert.ok(file && file.includes(stored), `IndexedDB holds ${file}`);

    // A new visit shows the best kept, for a game that did not beat it.
    await page.goto(web.pageUrl(server.origin, [...trace, '--scene', 'Result', '--set', 'Score=0']));
    const again = await web.waitForEvent(page, (e) => e.type === 'result');
    assert.deepEqual(again, { ...again, score: 0, best: result.score, newBest: false });
    await context.close();
});

test('a registration reaches a ranking server of another origin', async () => {
    // A page server of its own, whose log holds this test's requests alone.
    const pages = await web.rankingServer({ webRoot: web.pageDir });
    const other = await web.rankingServer();
    try {
        assert.notEqual(other.origin, pages.origin);
        const context = await web.phone(browser);
        const page = await context.newPage();
        const base = ['--base-url', other.baseUrl, ...trace];
        // The ranking scene gives the device its player id, from the other server.
        await page.goto(web.pageUrl(pages.origin, [...base, '--scene', 'Ranking']));
        for (const endpoint of ['home/create_player_id.json', 'home/ranking.json']) {
            const outcome = await web.waitForEvent(
                page, (e) => e.type === 'outcome' && e.path === endpoint);
            assert.equal(outcome.ok, true, JSON.stringify(outcome));
            assert.equal(outcome.status, 200);
        }
        await page.waitForTimeout(500);
        await page.screenshot({ path: path.join(shots, 'ranking-540x960.png') });
        const id = JSON.parse(await web.storedFile(page, '/data', '/data/storage/data')
            .then((t) => t.replace(/^\uFEFF/, ''))).playerInfo.id;

        await page.goto(web.pageUrl(pages.origin,
            [...base, '--scene', 'Result', '--set', 'Chain=5', '--set', 'BackNum=3', '--set', 'Score=57']));
        const outcome = await web.waitForEvent(
            page, (e) => e.type === 'outcome' && e.path === 'home/regist_if_new_record.json');
        assert.equal(outcome.ok, true, JSON.stringify(outcome));
        // The row names the player by the public handle; the round was not
        // replayed, so the ranking shows it to its own player.
        const ranking = await (await fetch(other.baseUrl + 'home/ranking.json', asPlayer(id))).json();
        assert.deepEqual(ranking.map((r) => [r.id, r.chain_n, r.score]),
            [[await handleOf(other, id), '5-3', '57']]);
        // The page's own server served the page, and none of the ranking.
        await context.close();
        await pages.stop();
        assert.match(pages.log(), /GET \/(\?\.\.\.)? 200/);
        assert.doesNotMatch(pages.log(), / [A-Z]+ \/ranking____/);
    } finally {
        await other.stop();
        await pages.stop();
    }
});

test('the page finds the ranking at its own origin when its server serves it', async () => {
    const context = await web.phone(browser);
    const page = await context.newPage();
    await page.goto(web.pageUrl(server.origin, [...trace, '--scene', 'Ranking']));
    const outcome = await web.waitForEvent(
        page, (e) => e.type === 'outcome' && e.path === 'home/ranking.json');
    assert.equal(outcome.ok, true, JSON.stringify(outcome));
    assert.match(server.log(), /GET \/ranking____<token>\/home\/ranking\.json 200/);
    await context.close();
});

test('the keyboard plays: the arrows and a held Space trace from the ringed tile, Tab and Return press a button', async () => {
    const context = await web.phone(browser);
    const page = await context.newPage();
    await page.goto(web.pageUrl(server.origin, [...trace, '--scene', 'Main']));
    await web.waitForEvent(page, (e) => e.type === 'state' && e.state === 'Play', { timeout: 30000 });
    await page.keyboard.press('ArrowRight'); // shows the ring where it stands: tile 9
    await page.keyboard.down('Space');
    await web.waitForEvent(page, (e) => e.type === 'enter' && e.tile === 9);
    await page.keyboard.press('ArrowRight');
    await web.waitForEvent(page, (e) => e.type === 'enter' && e.tile === 10);
    await page.keyboard.up('Space');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await web.waitForEvent(page, (e) => e.type === 'scene' && e.name === 'Title');
    await context.close();
});

test('the browser\'s back button is the game\'s back key', async () => {
    const context = await web.phone(browser);
    const page = await context.newPage();
    await page.goto(web.pageUrl(server.origin, [...trace, '--scene', 'Main']));
    await web.waitForEvent(page, (e) => e.type === 'state' && e.state === 'Start');
    // A touch first, as a player's: the page keeps its back entry from then on.
    await page.touchscreen.tap(270, 940);
    await page.waitForTimeout(100);
    await page.goBack();
    await web.waitForEvent(page, (e) => e.type === 'scene' && e.name === 'Title');
    assert.equal(new URL(page.url()).origin, server.origin, 'still on the game\'s page');
    await context.close();
});

test('the game fills the page upright or on its side, drawn with the screen\'s pixels on the scene\'s colour, nothing scrolls or zooms', async () => {
    for (const [width, height, scale] of [[540, 960, 1], [960, 540, 1], [390, 844, 3], [844, 390, 3], [360, 640, 3]]) {
        const context = await web.phone(browser, { width, height, scale });
        const page = await context.newPage();
        await page.goto(web.pageUrl(server.origin, [...trace, '--scene', 'Main']));
        await web.waitForEvent(page, (e) => e.type === 'state' && e.state === 'Start');
        await page.waitForTimeout(700);
        const box = await web.canvasBox(page);
        assert.ok(Math.abs(box.width - width) < 1 && Math.abs(box.height - height) < 1 &&
            Math.abs(box.x) < 1 && Math.abs(box.y) < 1, `${width}x${height}: ${JSON.stringify(box)}`);
        // The screen's own pixels, up to three a CSS pixel and a phone's
        // worth in all (app/PagePixels.h): sharp, and the whole frame.
        const ratio = Math.max(1, Math.min(scale, 3, Math.sqrt((1620 * 2880) / (width * height))));
        assert.ok(Math.abs(box.pixelsX - Math.round(width * ratio)) <= 1 &&
            Math.abs(box.pixelsY - Math.round(height * ratio)) <= 1,
            `${width}x${height}@${scale}: ${JSON.stringify(box)}`);
        for (const tile of [0, 3, 16, 19]) {
            const at = await web.tileCentre(page, tile);
            const shade = await page.evaluate(([x, y]) => {
                const c = document.getElementById('canvas');
                const r = c.getBoundingClientRect();
                const px = ((x - r.x) * c.width) / r.width;
                const py = ((y - r.y) * c.height) / r.height;
                return Array.from(c.getContext('2d').getImageData(px, py, 1, 1).data);
            }, [at.x, at.y]);
            assert.ok(shade[0] > 30 && shade[1] > 30 && shade[2] > 30 && shade[3] === 255,
                `${width}x${height}@${scale}: tile ${tile} is drawn where it belongs: ${shade}`);
        }
        const page_ = await page.evaluate(() => ({
            scrollW: document.documentElement.scrollWidth,
            scrollH: document.documentElement.scrollHeight,
            touchAction: getComputedStyle(document.getElementById('canvas')).touchAction,
            viewport: document.querySelector('meta[name=viewport]').content,
            loading: document.getElementById('loading').hidden,
            behind: getComputedStyle(document.body).backgroundColor,
        }));
        assert.ok(page_.scrollW <= width && page_.scrollH <= height, JSON.stringify(page_));
        assert.equal(page_.touchAction, 'none');
        assert.match(page_.viewport, /user-scalable=no/);
        assert.equal(page_.loading, true, 'the loading indicator is gone once the game shows');
        // Scene Main's camera clears to (0.05, 0.06, 0.09).
        assert.equal(page_.behind, 'rgb(13, 15, 23)');
        await page.screenshot({ path: path.join(shots, `main-${width}x${height}@${scale}.png`) });
        await context.close();
    }
    // The title's darker colour is the page's too while it shows.
    const context = await web.phone(browser, { width: 844, height: 390, scale: 3 });
    const page = await context.newPage();
    await page.goto(web.pageUrl(server.origin, [...trace, '--scene', 'Title']));
    await web.waitForEvent(page, (e) => e.type === 'scene' && e.name === 'Title');
    await page.waitForTimeout(700);
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(4, 4, 6)');
    await page.screenshot({ path: path.join(shots, 'title-844x390@3.png') });
    await context.close();
});

// The canvas's pixel at the centre of a tile, as the page shows it.
async function tileShade(page, tile) {
    const at = await web.tileCentre(page, tile);
    return page.evaluate(([x, y]) => {
        const c = document.getElementById('canvas');
        const r = c.getBoundingClientRect();
        const px = ((x - r.x) * c.width) / r.width;
        const py = ((y - r.y) * c.height) / r.height;
        return Array.from(c.getContext('2d').getImageData(px, py, 1, 1).data);
    }, [at.x, at.y]);
}

test('a phone turned on its side, and a page zoomed, while the game runs: the canvas follows at once, drawn whole with the screen\'s pixels', async () => {
    const context = await web.phone(browser, { width: 540, height: 960, scale: 1 });
    const page = await context.newPage();
    // Before its first frame (held back with the data file) the canvas is
    // out of sight: the page's own colour shows.
    let release;
    const held = new Promise((r) => (release = r));
    await page.route('**/tileback.data', async (route) => {
        await held;
        await route.continue();
    });
    await page.goto(web.pageUrl(server.origin, [...trace, '--scene', 'Main']), { waitUntil: 'domcontentloaded' });
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('canvas')).visibility), 'hidden');
    release();
    await web.waitForEvent(page, (e) => e.type === 'state' && e.state === 'Start');
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('canvas')).visibility), 'visible');
    const cdp = await context.newCDPSession(page);
    // Turned on its side; another pixel ratio alone (a zoom, another
    // screen); turned back; another phone's size and ratio at once.
    for (const [width, height, scale] of [[960, 540, 1], [960, 540, 2], [540, 960, 2], [390, 844, 3]]) {
        await cdp.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: scale, mobile: true });
        const ratio = Math.max(1, Math.min(scale, 3, Math.sqrt((1620 * 2880) / (width * height))));
        const want = [Math.round(width * ratio), Math.round(height * ratio)];
        await page.waitForFunction(([w, h]) => {
            const c = document.getElementById('canvas');
            return Math.abs(c.width - w) <= 1 && Math.abs(c.height - h) <= 1;
        }, want);
        const box = await web.canvasBox(page);
        assert.ok(Math.abs(box.width - width) < 1 && Math.abs(box.height - height) < 1,
            `${width}x${height}@${scale}: ${JSON.stringify(box)}`);
        for (const tile of [0, 3, 16, 19]) {
            const shade = await tileShade(page, tile);
            assert.ok(shade[0] > 30 && shade[1] > 30 && shade[2] > 30 && shade[3] === 255,
                `${width}x${height}@${scale}: tile ${tile} is drawn where it belongs: ${shade}`);
        }
        // Through the same session: the page's own screenshot would put the
        // context's size back.
        const shot = await cdp.send('Page.captureScreenshot', { format: 'png' });
        fs.writeFileSync(path.join(shots, `turned-${width}x${height}@${scale}.png`), Buffer.from(shot.data, 'base64'));
    }
    await context.close();
});

test('a loading indicator shows while the data file downloads', async () => {
    const context = await web.phone(browser);
    const page = await context.newPage();
    let release;
    const held = new Promise((r) => (release = r));
    await page.route('**/tileback.data', async (route) => {
        await held;
        await route.continue();
    });
    await page.goto(web.pageUrl(server.origin, trace), { waitUntil: 'domcontentloaded' });
    await page.waitForTimeout(300);
    assert.equal(await page.isVisible('#loading'), true);
    await page.screenshot({ path: path.join(shots, 'loading-540x960.png') });
    release();
    await web.waitForEvent(page, (e) => e.type === 'scene' && e.name === 'Title');
    await page.waitForFunction(() => document.getElementById('loading').hidden);
    await context.close();
});

test('a bad option on the page ends the game with its one-line message shown', async () => {
    const context = await web.phone(browser);
    const page = await context.newPage();
    await page.goto(web.pageUrl(server.origin, ['--scene', 'Nowhere']));
    await page.waitForSelector('#message:not([hidden])', { timeout: 20000 });
    assert.match(await page.textContent('#message'), /^tileback: .*Nowhere/);
    await context.close();
});

test('without IndexedDB the game still plays, says so once, and keeps its data for the visit', async () => {
    const context = await web.phone(browser);
    await context.addInitScript(() => {
        Object.defineProperty(window, 'indexedDB', { value: undefined });
    });
    const page = await context.newPage();
    const said = [];
    page.on('console', (m) => said.push(m.text()));
    await page.goto(web.pageUrl(server.origin, [...trace, '--scene', 'Result', '--set', 'Score=12']));
    const result = await web.waitForEvent(page, (e) => e.type === 'result');
    assert.deepEqual([result.best, result.newBest], [12, true]);
    const told = said.filter((t) => t.startsWith('tileback: /data:'));
    assert.equal(told.length, 1, said.join('\n'));
    assert.match(told[0], /kept for this visit only/);
    assert.match(await page.evaluate(() => Module.FS.readFile('/data/storage/data', { encoding: 'utf8' })),
        /"bestScore":"12"/);
    await context.close();
});

// The ranking scene of `origin`'s page, its panel shown by a tap of
// ShowButton once the ranking has loaded, as a player opens it.
async function openRankingPanel(page, origin, args) {
    await page.goto(web.pageUrl(origin, [...args, '--scene', 'Ranking']));
    await web.waitForEvent(page, (e) => e.type === 'outcome' && e.path === 'home/ranking.json');
    await page.waitForTimeout(300);
    const show = await web.uiCentre(page, 'Ranking', 'Canvas/ShowButton');
    await page.touchscreen.tap(show.x, show.y);
    // The panel slides in for a second.
    await page.waitForTimeout(1300);
}

const nameField = 'Canvas/RankingPanel/NameInputField';
const changeButton = 'Canvas/RankingPanel/NameChangeButton';
// Where the ranking panel comes to rest once it has slid in.
const panelShown = { RankingPanel: [0, 0] };

function textBoxState(page) {
    return page.evaluate(() => {
        const box = document.getElementById('text-entry');
        return { focused: document.activeElement === box, value: box.value };
    });
}

// The server's ranking row of this device's player: a score is registered
// first, so that the player has one.
async function registeredPlayer(page, ranking, args) {
    await page.goto(web.pageUrl(ranking.origin, [...args, '--scene', 'Ranking']));
    await web.waitForEvent(page, (e) => e.type === 'outcome' && e.path === 'home/create_player_id.json');
    await page.goto(web.pageUrl(ranking.origin, [...args, '--scene', 'Result', '--set', 'Chain=5', '--set', 'BackNum=3', '--set', 'Score=57']));
    const registered = await web.waitForEvent(
        page, (e) => e.type === 'outcome' && e.path === 'home/regist_if_new_record.json');
    assert.equal(registered.ok, true, JSON.stringify(registered));
    return JSON.parse((await web.storedFile(page, '/data', '/data/storage/data')).replace(/^\uFEFF/, ''))
        .playerInfo.id;
}

// The field holds the player's name to begin with ("名無し" for a new
// player): the keyboard's Backspace clears it.
async function clearNameField(page) {
    for (let i = 0; i < 3; ++i) {
        await page.keyboard.press('Backspace');
    }
}

// A form POST naming player `id`, as the game sends it.
function asPlayer(id) {
    return {
        method: 'POST',
        headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
        body: 'id=' + encodeURIComponent(id),
    };
}

// The public handle the ranking's rows show for player `id`.
async function handleOf(ranking, id) {
    return (await (await fetch(ranking.baseUrl + 'home/player_handle.json', asPlayer(id))).json())
        .handle;
}

async function rankedName(ranking, id) {
    const rows = await (await fetch(ranking.baseUrl + 'home/ranking.json', asPlayer(id))).json();
    const handle = await handleOf(ranking, id);
    return rows.find((r) => r.id === handle)?.name;
}

test('a name typed on a phone\'s keyboard, composed or not, renames the player on the ranking server', async () => {
    const ranking = await web.rankingServer({ webRoot: web.pageDir });
    try {
        const context = await web.phone(browser);
        const page = await context.newPage();
        const id = await registeredPlayer(page, ranking, trace);
        await openRankingPanel(page, ranking.origin, trace);
        const before = await web.canvasBox(page);
        assert.deepEqual(await textBoxState(page), { focused: false, value: '' });

        // A tap on the field gives the page's text box the focus: a phone
        // opens its keyboard for it.
        const field = await web.uiCentre(page, 'Ranking', nameField, panelShown);
        await page.touchscreen.tap(field.x, field.y);
        await page.waitForFunction(() => document.activeElement === document.getElementById('text-entry'));
        await clearNameField(page);

        // Text as a phone's keyboard inserts it, then a composition that is
        // converted and committed, then one still composing when the change
        // button is tapped: the IME gives it up before the tap ends the edit.
        await page.keyboard.insertText('なまえ');
        const cdp = await context.newCDPSession(page);
        for (const text of ['た', 'たろ', 'たろう', '太郎']) {
            await cdp.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
            await page.waitForTimeout(40);
        }
        await cdp.send('Input.insertText', { text: '太郎' });
        await cdp.send('Input.imeSetComposition', { text: 'さん', selectionStart: 2, selectionEnd: 2 });
        await page.waitForTimeout(200);
        assert.deepEqual(await textBoxState(page), { focused: true, value: 'さん' },
            'the box holds no more than the composition in progress');
        // The field focused, as a player sees it: nothing of the box shows,
        // nothing moved or scrolled.
        await page.screenshot({ path: path.join(shots, 'ranking-name-540x960.png') });
        assert.deepEqual(await web.canvasBox(page), before);
        assert.deepEqual(await page.evaluate(() => [scrollX, scrollY, visualViewport.offsetTop, visualViewport.scale]),
            [0, 0, 0, 1]);

        const change = await web.uiCentre(page, 'Ranking', changeButton, panelShown);
        await page.touchscreen.tap(change.x, change.y);
        const renamed = await web.waitForEvent(
            page, (e) => e.type === 'outcome' && e.path === 'home/update_player_name.json');
        assert.equal(renamed.ok, true, JSON.stringify(renamed));
        assert.equal(await rankedName(ranking, id), 'なまえ太郎さん');
        // The edit ended: the box lets go of the focus (the keyboard closes).
        await page.waitForFunction(() => document.activeElement !== document.getElementById('text-entry'));
        assert.deepEqual(await textBoxState(page), { focused: false, value: '' });
        await cdp.detach();
        await context.close();
    } finally {
        await ranking.stop();
    }
});

test('a desktop keyboard types into the name field once a key, with or without the page\'s text box', async () => {
    const ranking = await web.rankingServer({ webRoot: web.pageDir });
    try {
        const context = await web.phone(browser);
        const page = await context.newPage();
        const id = await registeredPlayer(page, ranking, trace);
        await openRankingPanel(page, ranking.origin, trace);
        const field = await web.uiCentre(page, 'Ranking', nameField, panelShown);
        await page.mouse.click(field.x, field.y);
        await page.waitForFunction(() => document.activeElement === document.getElementById('text-entry'));
        await clearNameField(page);

        // Key by key into the box, Backspace among them; then, the box's focus
        // gone (a click beside the game), into the page, where SDL takes the
        // keys; Enter ends the edit, which submits the name.
        await page.keyboard.type('Abc', { delay: 30 });
        await page.keyboard.press('Backspace');
        await page.keyboard.type('1', { delay: 30 });
        await page.evaluate(() => document.getElementById('text-entry').blur());
        await page.keyboard.type('z', { delay: 30 });
        await page.waitForTimeout(100);
        await page.evaluate(() => document.getElementById('text-entry').focus());
        await page.keyboard.press('Enter');
        const renamed = await web.waitForEvent(
            page, (e) => e.type === 'outcome' && e.path === 'home/update_player_name.json');
        assert.equal(renamed.ok, true, JSON.stringify(renamed));
        assert.equal(await rankedName(ranking, id), 'Ab1z');
        await page.waitForFunction(() => document.activeElement !== document.getElementById('text-entry'));

        // Keys that do not edit go on to the game: Escape, the back key,
        // closes the panel, and the field with it.
        await page.mouse.click(field.x, field.y);
        await page.waitForFunction(() => document.activeElement === document.getElementById('text-entry'));
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => document.activeElement !== document.getElementById('text-entry'),
            null, { timeout: 5000 });
        await context.close();
    } finally {
        await ranking.stop();
    }
});
