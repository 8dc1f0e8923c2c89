// SPDX-License-Identifier: MIT
// The page around the game (index.html): it hands the game its command line
// and the ranking server's address, shows the download, turns the browser's
// back button into the game's back key, lends the game a text box that opens
// a phone's keyboard, unlocks the game's sound at the first touch, shows why a
// run ended if it did so badly, and registers the service worker that keeps
// the page for offline play.
// Everything else, drawing and touch included, is the game's own (tileback.js
// and tileback.wasm, built from the same sources as the desktop game). An embedder or a test may set window.Module before this script runs;
// its settings are kept (preMainLoop and postMainLoop, for example).
'use strict';

(function () {
    const canvas = document.getElementById('canvas');
    const loading = document.getElementById('loading');
    const fill = loading.querySelector('.fill');
    const percent = loading.querySelector('.percent');
    const message = document.getElementById('message');
    const textBox = document.getElementById('text-entry');

    // Every pixel the game draws is opaque, so the canvas is made opaque
    // before the game asks for it (it then gets this one): the browser then
    // takes each frame's changed parts without working out their alpha,
    // which halves what showing a frame costs. An opaque canvas is black
    // until drawn, so it stays hidden until the game's first frame is on it
    // (the page's own colour, the same, shows meanwhile).
    canvas.getContext('2d', { alpha: false });
    canvas.style.visibility = 'hidden';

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
            canvas.style.visibility = '';
            loading.hidden = true;
        },
        // The game takes text (a text field has the focus) or no longer does.
        onTextEntry: (on) => textEntry(on),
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

    // The service worker keeps the page's files, so that the game starts and
    // plays offline after one visit; a newer build it finds is used from the
    // next load of the page on (service-worker.js). Browsers offer it on
    // secure origins (https, and http on the machine itself) only.
    if ('serviceWorker' in navigator && window.isSecureContext) {
        navigator.serviceWorker.register('service-worker.js').catch((e) =>
            console.warn('the page cannot keep its files for offline play:', e));
    }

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

    // The game's sounds play through SDL's Web Audio context, which a browser
    // keeps suspended (silent, with no error) until the player has touched or
    // pressed something on the page. Each such gesture resumes it until it is
    // running: a touch counts at its end (touchend, pointerup), a mouse or a key
    // at its press, as the browsers' rules for starting audio have it.
    // Module.tilebackAudioState() says where it stands ('none' before the game
    // opens its audio), for the page's tests.
    function audioContext() {
        return (Module.SDL2 && Module.SDL2.audioContext) || null;
    }
    Module.tilebackAudioState = () => {
        const context = audioContext();
        return context ? context.state : 'none';
    };
    const unlockEvents = ['touchend', 'pointerup', 'pointerdown', 'mousedown', 'keydown'];
    function unlockAudio() {
        const context = audioContext();
        if (!context) {
            return;
        }
        if (context.state === 'running') {
            unlockEvents.forEach((type) => window.removeEventListener(type, unlockAudio, true));
            return;
        }
        context.resume().catch(() => {});
    }
    unlockEvents.forEach((type) => window.addEventListener(type, unlockAudio, true));

    // The game's text entry. A canvas opens no on-screen keyboard, so while
    // the game takes text the page focuses its hidden text box, and sends what
    // is typed there to the game: text as typed text, the IME's composition in
    // progress as the composition, Backspace and Enter as the game's keys
    // "Backspace" and "Return". The box's value is emptied as soon as its text
    // is sent (a composition stays until it ends), so it holds no more than the
    // IME works on. The box's keys go no further than the box: SDL, which
    // listens on the window, would type them a second time. The game calls
    // textEntry from inside its frame; nothing here calls the game back then
    // (nothing is sent while the game takes no text).
    let wanted = false;
    // The IME composes in the box; what the game was last told it composes.
    let composing = false;
    let composition = '';
    // The text of a composition the page has handed to the game itself, which
    // the box's late commit of it must not send again.
    let handedOver = false;

    function call(name, text) {
        if (wanted && Module.ccall && Module['_' + name]) {
            Module.ccall(name, null, ['string'], [text]);
        }
    }
    // UTF-16 with no lone surrogates (a paste may bring them), as UTF-8 can hold it.
    function wellFormed(text) {
        return text.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, '\uFFFD');
    }
    // Text typed, in pieces that the game's stack takes in its stride.
    function sendText(text, entry = 'tileback_text_typed') {
        const points = Array.from(wellFormed(text));
        for (let i = 0; i < points.length; i += 1024) {
            call(entry, points.slice(i, i + 1024).join(''));
        }
        composition = '';
    }
    function sendComposition(text) {
        const shown = Array.from(wellFormed(text)).slice(0, 256).join('');
        if (shown !== composition) {
            composition = shown;
            call('tileback_text_composition', shown);
        }
    }
    // Sends what the box holds outside a composition; whether it held anything.
    function flush() {
        const text = textBox.value;
        if (text === '') {
            return false;
        }
        textBox.value = '';
        if (handedOver) {
            handedOver = false;
        } else {
            sendText(text);
        }
        return true;
    }
    function textEntry(on) {
        wanted = on;
        if (on) {
            handedOver = false;
            if (document.activeElement !== textBox) {
                textBox.focus();
            }
        } else {
            textBox.blur();
            textBox.value = '';
            composing = false;
            composition = '';
        }
    }

    // A new composition begins after what came before it was sent.
    textBox.addEventListener('compositionstart', (e) => {
        e.stopPropagation();
        flush();
        composing = true;
    });
    textBox.addEventListener('compositionupdate', (e) => {
        e.stopPropagation();
        sendComposition(e.data || '');
    });
    // The composition's result is in the box, or comes with the input event
    // that some browsers fire just after: it is sent once both have had their
    // turn, and an empty one (the composition undone) clears the game's.
    textBox.addEventListener('compositionend', (e) => {
        e.stopPropagation();
        composing = false;
        setTimeout(() => {
            if (!composing && !flush() && composition !== '') {
                sendComposition('');
            }
        }, 0);
    });
    textBox.addEventListener('input', (e) => {
        e.stopPropagation();
        if (!composing && !e.isComposing) {
            flush();
        }
    });
    // A delete from a keyboard that sends no key for it (an IME's own keys).
    textBox.addEventListener('beforeinput', (e) => {
        if (e.inputType === 'deleteContentBackward' && !composing && !e.isComposing) {
            e.preventDefault();
            call('tileback_text_key', 'Backspace');
        }
    });
    // The keys that edit: the IME's while it composes (keyCode 229), Backspace
    // and Enter, and those that type (their text comes as the box's input).
    // Other keys (Escape, the arrows) reach the game through SDL as ever.
    function editingKey(e) {
        return composing || e.isComposing || e.keyCode === 229 || e.key === 'Backspace' ||
            e.key === 'Enter' || e.key === 'Process' || e.key === 'Dead' ||
            e.key === 'Unidentified' || Array.from(e.key || '').length === 1;
    }
    textBox.addEventListener('keydown', (e) => {
        if (!editingKey(e)) {
            return;
        }
        e.stopPropagation();
        if (composing || e.isComposing || e.keyCode === 229) {
            return;
        }
        const key = e.key === 'Backspace' ? 'Backspace' : e.key === 'Enter' ? 'Return' : null;
        if (key) {
            e.preventDefault();
            // A held key counts once, as the game's own keyboard input does.
            if (!e.repeat) {
                flush();
                call('tileback_text_key', key);
            }
        }
    });
    textBox.addEventListener('keyup', (e) => {
        if (editingKey(e)) {
            e.stopPropagation();
        }
    });
    textBox.addEventListener('keypress', (e) => e.stopPropagation());

    // A tap while the IME composes: the game ends the edit when the tap lands
    // outside the field, and would lose the composition. So the IME gives it
    // up first (a box that loses the focus ends its composition) and the game
    // takes it as typed text in a frame of its own, before the tap reaches it;
    // the box then has the focus again for as long as the game takes text.
    function commitBeforeTap() {
        if (!wanted || !composing) {
            return;
        }
        const pending = composition;
        textBox.blur();
        let text = textBox.value;
        if (composing) {
            // The browser ends the composition later: the game takes what it shows.
            composing = false;
            handedOver = true;
            text = pending;
        }
        textBox.value = '';
        if (text !== '') {
            sendText(text, 'tileback_text_commit');
        } else if (composition !== '') {
            sendComposition('');
        }
        if (wanted) {
            textBox.focus();
        }
    }
    window.addEventListener('touchstart', commitBeforeTap, true);
    window.addEventListener('mousedown', commitBeforeTap, true);
    // The box gets the focus back when a tap takes it away while the game
    // still takes text (or when a phone would not open its keyboard for a
    // focus outside a tap, as some do not).
    function refocus() {
        if (wanted && document.activeElement !== textBox) {
            textBox.focus();
        }
    }
    window.addEventListener('touchend', refocus, true);
    window.addEventListener('mouseup', refocus, true);

    // No menus, selections or pinches over the game.
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    document.addEventListener('gesturestart', (e) => e.preventDefault());
    document.addEventListener('dblclick', (e) => e.preventDefault());
})();
