// Serves the store check page, opens it in headless Chromium, reloads it, and prints the verdicts
// the page puts in its title. Run by store_check.sh: node --experimental-websocket store_check.mjs
// <folder with store-check.html>. Exit status 0 only when the page says PASS.
import {spawn} from 'node:child_process';
import {createServer} from 'node:http';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {extname, join, normalize} from 'node:path';

const folder = process.argv[2];
const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};

const server = createServer((request, response) => {
    const name = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    if (name.includes('..')) {
        response.writeHead(403).end();
        return;
    }
    try {
        const body = readFileSync(join(folder, name));
        response.writeHead(200, {'Content-Type': types[extname(name)] || 'application/octet-stream'});
        response.end(body);
    } catch {
        response.writeHead(404).end();
    }
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const site = `http://127.0.0.1:${server.address().port}/store-check.html`;

const profile = mkdtempSync(join(tmpdir(), 'quillow-store-check-'));
// The DevTools protocol over a pipe (fd 3 in, fd 4 out, messages ended by NUL), so no WebSocket
// client is needed.
const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
               '--disable-background-networking', '--disable-component-update', '--disable-sync',
               `--user-data-dir=${profile}`, '--remote-debugging-pipe', 'about:blank'];
if (process.getuid && process.getuid() === 0) {
    flags.unshift('--no-sandbox');
}
const browser = spawn(process.env.CHROMIUM || 'chromium', flags,
                      {stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe']});
let finished = false;
const done = (status, text) => {
    if (finished) {
        return;
    }
    finished = true;
    console.log(text);
    browser.kill();
    server.close();
    setTimeout(() => {
        rmSync(profile, {recursive: true, force: true});
        process.exit(status);
    }, 500);
};
setTimeout(() => done(1, 'FAIL: the check took longer than 60 s'), 60000);
browser.on('exit', () => done(1, 'FAIL: the browser ended'));

const toBrowser = browser.stdio[3];
const fromBrowser = browser.stdio[4];
let nextId = 1;
const waiting = new Map();
let received = Buffer.alloc(0);
fromBrowser.on('data', (chunk) => {
    received = Buffer.concat([received, chunk]);
    for (let end = received.indexOf(0); end >= 0; end = received.indexOf(0)) {
        const message = JSON.parse(received.subarray(0, end).toString('utf8'));
        received = received.subarray(end + 1);
        if (message.id && waiting.has(message.id)) {
            waiting.get(message.id)(message.result || {error: message.error});
            waiting.delete(message.id);
        }
    }
});
let session;
const send = (method, params = {}) => new Promise((resolve) => {
    const id = nextId++;
    waiting.set(id, resolve);
    toBrowser.write(JSON.stringify({id, method, params, sessionId: session}) + '\0');
});
const {targetInfos} = await send('Target.getTargets');
const page = targetInfos.find((t) => t.type === 'page');
session = (await send('Target.attachToTarget', {targetId: page.targetId, flatten: true})).sessionId;
const title = async () =>
    (await send('Runtime.evaluate', {expression: 'document.title'})).result.value;
// The page's next verdict: WRITTEN, PASS or FAIL and why.
const verdict = async () => {
    for (let i = 0; i < 200; ++i) {
        const now = await title();
        if (/^(PASS|WRITTEN|FAIL)/.test(now)) {
            return now;
        }
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return 'FAIL: no verdict (title ' + (await title()) + ')';
};

await send('Page.enable');
await send('Page.navigate', {url: site});
const first = await verdict();
console.log('first load: ' + first);
if (first !== 'WRITTEN') {
    done(1, 'FAIL');
} else {
    // Until the reloaded page replaces it, the old one shows no verdict.
    await send('Runtime.evaluate', {expression: 'document.title = "RELOADING"'});
    await send('Page.reload', {ignoreCache: true});
    const second = await verdict();
    console.log('after reload: ' + second);
    done(second === 'PASS' ? 0 : 1, second === 'PASS' ? 'PASS' : 'FAIL');
}
