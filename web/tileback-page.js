// The page around the game (index.html): it hands the game its command line
// and the ranking server's address, shows the download, turns the browser's
// back button into the game's back key, and shows why a run ended if it did
// so badly. Everything else, drawing and touch included, is the game's own
// (tileback.js and tileback.wasm, built from the same sources as the desktop
// game). An embedder or a test may set window.Module before this script runs;
// its settings are kept (preMainLoop and postMainLoop, for example).
'use strict';

(function () {
    const canvas = document.getElementById('canvas');
    const loading = document.getElementById('loading');
    const fill = loading.querySelector('.fill');
    const percent = loading.querySelector('.percent');
    const message = document.getElementById('message');

    // ?arg=--scene&arg=Main&arg=--autoplay: the game's options, in order.
    const args = new URLSearchParams(location.search).getAll('arg');

    function show(text) {
        loading.hidden = true;
        message.textContent = text;
        message.hidden = false;
    }

    // The ranking server: --base-url when the link gives one; else the
    // page's own origin when its server serves the ranking too (it says
    // where in /tileback-ranking.json); else the game's built-in default.
    const namesBaseUrl = args.some((a) => a === '--base-url' || a.startsWith('--base-url='));
    const ownServer = namesBaseUrl
        ? Promise.resolve(null)
        : fetch('/tileback-ranking.json', { cache: 'no-store' })
              .then((answer) => (answer.ok ? answer.json() : null))
              .then((about) =>
                  about && typeof about.baseUrl === 'string'
                      ? new URL(about.baseUrl, location.href).href
                      : null)
              .catch(() => null);

    let lastError = '';
    const Module = (window.Module = window.Module || {});
    const earlierPreRun = [].concat(Module.preRun || []);
    Object.assign(Module, {
        arguments: args,
        canvas: canvas,
        print: (text) => console.log(text),
        printErr: (text) => {
            console.error(text);
            lastError = text;
        },
        // "Downloading data... (loaded/total)" while the data file comes.
        setStatus: (text) => {
            const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
            if (m && Number(m[2]) > 0) {
                const share = Math.min(1, Number(m[1]) / Number(m[2]));
                fill.classList.remove('waiting');
                fill.style.width = (share * 100).toFixed(1) + '%';
                percent.textContent = Math.floor(share * 100) + ' %';
            } else if (!loading.hidden) {
                fill.classList.add('waiting');
                fill.style.width = '';
                percent.textContent = '';
            }
        },
        onFirstFrame: () => {
            loading.hidden = true;
        },
        onExit: (code) => {
            if (code !== 0) {
                show(lastError || 'The game stopped (status ' + code + ').');
            }
        },
        onAbort: (what) => {
            show(lastError || 'The game stopped: ' + what);
        },
        preRun: earlierPreRun.concat([
            () => {
                Module.addRunDependency('tileback-base-url');
                ownServer.then((url) => {
                    if (url && !Module.ENV.TILEBACK_BASE_URL) {
                        Module.ENV.TILEBACK_BASE_URL = url;
                    }
                    Module.removeRunDependency('tileback-base-url');
                });
            },
        ]),
    });

    // The browser's back button (a phone's back gesture) is the game's back
    // key. The page keeps one history entry of its own above the one it was
    // opened with: going back from it comes here instead of leaving, and the
    // entry is put back at once. A browser adds such an entry only after the
    // player has touched the page, so the first touch arms it.
    let armed = false;
    function arm() {
        if (!armed) {
            history.pushState({ tilebackBack: true }, '');
            armed = true;
        }
    }
    window.addEventListener('pointerdown', arm, true);
    window.addEventListener('keydown', arm, true);
    window.addEventListener('popstate', () => {
        armed = false;
        if (Module._tileback_back_key) {
            Module._tileback_back_key();
        }
        arm();
    });

    // No menus, selections or pinches over the game.
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    document.addEventListener('gesturestart', (e) => e.preventDefault());
    document.addEventListener('dblclick', (e) => e.preventDefault());
})();
