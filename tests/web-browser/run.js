#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// Runs the browser tests (*.test.js here) with node's test runner, one file
// at a time. Exits 77, CTest's skip, saying what is missing, when the web
// build, chromium, playwright-core or the ranking server is not there.
'use strict';

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const web = require('./support.js');

const why = web.missing();
if (why) {
    console.log(`browser tests skipped: ${why}`);
    process.exit(77);
}
const only = process.argv.slice(2);
const files = fs
    .readdirSync(__dirname)
    .filter((f) => f.endsWith('.test.js'))
    .filter((f) => only.length === 0 || only.some((o) => f.startsWith(o)))
    .map((f) => path.join(__dirname, f));
const run = spawnSync(
    process.execPath,
    ['--test', '--test-concurrency=1', '--test-reporter=tap', ...files],
    { stdio: 'inherit' });
process.exit(run.status === null ? 1 : run.status);
