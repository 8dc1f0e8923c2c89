// SPDX-License-Identifier: MIT
// The browser's HttpClient (emscripten_fetch behind platform/net/HttpClient.h)
// in Chromium, against a small server of this test: a page on one origin
// asks another origin, as the game's page asks a ranking server elsewhere.
// The probe program (tests/web/HttpClientProbe.cpp) makes the requests one
// by one with the limits each names and prints how each ended.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { after, before, test } = require('node:test');

const web = require('./support.js');

let browser;
let pageServer;
let apiServer;
let apiOrigin;
const closed = new Set();

function listen(handler) {
    return new Promise((resolve) => {
        const server = http.createServer(handler);
        server.listen(0, '127.0.0.1', () => resolve(server));
    });
}

const cors = { 'Access-Control-Allow-Origin': '*' };

// The answers the cases ask for, by path.
function answer(req, res) {
    const url = new URL(req.url, 'http://x');
    req.on('close', () => closed.add(url.pathname));
    const route = url.pathname.replace(/^\/[^/]*____[^/]*/, '');
    if (route === '/ok') {
        res.writeHead(200, { ...cors, 'Content-Type': 'text/plain' });
        res.end('hello');
    } else if (route === '/echo') {
        let body = '';
        req.on('data', (d) => (body += d));
        req.on('end', () => {
            res.writeHead(200, { ...cors, 'Content-Type': 'application/json' });
            res.end(JSON.stringify({ method: req.method, type: req.headers['content-type'], body }));
        });
    } else if (route.startsWith('/status/')) {
        res.writeHead(Number(route.slice(8)), cors);
        res.end('no');
    } else if (route === '/nocors') {
        res.writeHead(200, { 'Content-Type': 'text/plain' });
        res.end('secret');
    } else if (route === '/hang') {
        // Never answers.
    } else if (route === '/slow-body') {
        // JSON, as the ranking answers: a browser holds back the start of a
        // text/plain answer until it has seen enough to sniff its type.
        res.writeHead(200, { ...cors, 'Content-Type': 'application/json', 'Content-Length': '10' });
        res.write('12345');
    } else if (route === '/sized') {
        const n = Number(url.searchParams.get('n'));
        res.writeHead(200, { ...cors, 'Content-Length': String(n) });
        res.end('x'.repeat(n));
    } else if (route === '/chunked') {
        const n = Number(url.searchParams.get('n'));
        res.writeHead(200, cors);
        let sent = 0;
        const more = () => {
            if (sent >= n) {
                res.end();
                return;
            }
            res.write('y'.repeat(Math.min(500, n - sent)));
            sent += 500;
            setTimeout(more, 5);
        };
        more();
    } else {
        res.writeHead(404, cors);
        res.end();
    }
}

// The probe's page: its program, and the requests as its one argument.
function page(req, res) {
    const url = new URL(req.url, 'http://x');
    const file = { '/http_client_probe.js': 'text/javascript', '/http_client_probe.wasm': 'application/wasm' };
    if (file[url.pathname]) {
        res.writeHead(200, { 'Content-Type': file[url.pathname] });
        fs.createReadStream(path.join(web.probeDir, url.pathname)).pipe(res);
        return;
    }
    res.writeHead(200, { 'Content-Type': 'text/html' });
    res.end(`<!doctype html><script>
        var Module = { arguments: [decodeURIComponent(location.hash.slice(1))], lines: [],
                       print: (l) => Module.lines.push(JSON.parse(l)) };
        </script><script src="http_client_probe.js"></script>`);
}

before(async () => {
    browser = await web.launch();
    pageServer = await listen(page);
    apiServer = await listen(answer);
    apiOrigin = `http://127.0.0.1:${apiServer.address().port}`;
});

after(async () => {
    await browser?.close();
    pageServer?.close();
    apiServer?.closeAllConnections();
    apiServer?.close();
});

// Runs `cases` in the probe; resolves to their outcomes by name.
async function probe(cases) {
    const context = await browser.newContext();
    const p = await context.newPage();
    const origin = `http://127.0.0.1:${pageServer.address().port}`;
    await p.goto(`${origin}/#${encodeURIComponent(JSON.stringify(cases))}`);
    await p.waitForFunction(() => Module.lines.some((l) => l.done || l.error), null, { timeout: 30000 });
    const lines = await p.evaluate(() => Module.lines);
    await context.close();
    assert.equal(lines[lines.length - 1].done, true, JSON.stringify(lines));
    return Object.fromEntries(lines.filter((l) => l.name).map((l) => [l.name, l]));
}

test('answers come whole, a form goes out as a form, and a refusal has its status', async () => {
    const got = await probe([
        { name: 'get', url: `${apiOrigin}/ok` },
        { name: 'post', method: 'POST', url: `${apiOrigin}/echo`, body: 'id=a%20b&name=%E5%90%8D' },
        { name: 'refused', url: `${apiOrigin}/status/503` },
        { name: 'missing', url: `${apiOrigin}/status/404` },
    ]);
    assert.deepEqual([got.get.ok, got.get.status, got.get.body], [true, 200, 'hello']);
    assert.equal(got.post.ok, true);
    assert.deepEqual(JSON.parse(got.post.body), {
        method: 'POST',
        type: 'application/x-www-form-urlencoded',
        body: 'id=a%20b&name=%E5%90%8D',
    });
    assert.deepEqual([got.refused.ok, got.refused.status], [false, 503]);
    assert.match(got.refused.message, /^GET http:\/\/127\.0\.0\.1:\d+\/status\/503: HTTP 503$/);
    assert.equal(got.missing.status, 404);
});

test('an answer the page\'s origin may not read fails with status 0, as no connection does', async () => {
    const got = await probe([
        { name: 'nocors', url: `${apiOrigin}/nocors` },
        { name: 'nobody', url: 'http://127.0.0.1:9/ok' },
        { name: 'ftp', url: 'ftp://127.0.0.1/ok' },
    ]);
    for (const name of ['nocors', 'nobody']) {
        assert.deepEqual([got[name].ok, got[name].status], [false, 0], name);
        assert.match(got[name].message, /no answer/, name);
    }
    assert.deepEqual([got.ftp.ok, got.ftp.status], [false, 0]);
    assert.match(got.ftp.message, /only http and https/);
});

test('the connect and total time-outs end a stalled request, each at its own limit', async () => {
    const got = await probe([
        // No answer begins: the connect limit ends it, long before the total one.
        { name: 'connect', url: `${apiOrigin}/hang`, connect: 0.3, total: 5 },
        // The answer began, so only the total limit can end it.
        { name: 'total', url: `${apiOrigin}/slow-body`, connect: 0.3, total: 1 },
    ]);
    assert.deepEqual([got.connect.ok, got.connect.status], [false, 0]);
    assert.match(got.connect.message, /no answer began within 300 ms/);
    assert.ok(got.connect.ms >= 250 && got.connect.ms < 2000, `${got.connect.ms} ms`);
    assert.deepEqual([got.total.ok, got.total.status], [false, 0]);
    assert.match(got.total.message, /no whole answer within 1 s/);
    assert.ok(got.total.ms >= 900 && got.total.ms < 3000, `${got.total.ms} ms`);
});

test('an answer over the size cap fails, announced or not; one at the cap is whole', async () => {
    const got = await probe([
        { name: 'at', url: `${apiOrigin}/sized?n=1000`, cap: 1000 },
        { name: 'over', url: `${apiOrigin}/sized?n=1001`, cap: 1000 },
        { name: 'unannounced', url: `${apiOrigin}/chunked?n=20000`, cap: 1000 },
    ]);
    assert.deepEqual([got.at.ok, got.at.body.length], [true, 1000]);
    for (const name of ['over', 'unannounced']) {
        assert.deepEqual([got[name].ok, got[name].status], [false, 0], name);
        assert.match(got[name].message, /larger than 1000 bytes/, name);
    }
});

test('a disposed request delivers nothing and its transfer stops', async () => {
    closed.clear();
    const got = await probe([{ name: 'aborted', url: `${apiOrigin}/hang?abort`, abortAfterMs: 200 }]);
    assert.equal(got.aborted.aborted, true);
    assert.equal(got.aborted.delivered, false);
    assert.equal(got.aborted.inFlight, 0);
    const until = Date.now() + 3000;
    while (!closed.has('/hang') && Date.now() < until) {
        await new Promise((r) => setTimeout(r, 20));
    }
    assert.ok(closed.has('/hang'), 'the server saw the request go');
});

test('messages never show the access token', async () => {
    const token = 'T'.repeat(50) + '7'.repeat(50);
    const got = await probe([
        { name: 'status', url: `${apiOrigin}/ranking____${token}/status/500` },
        { name: 'nocors', url: `${apiOrigin}/ranking____${token}/nocors` },
    ]);
    for (const name of ['status', 'nocors']) {
        assert.equal(got[name].ok, false, name);
        assert.ok(!got[name].message.includes(token), got[name].message);
        assert.match(got[name].message, /ranking____<token>\//, name);
    }
});
