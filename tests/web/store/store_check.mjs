// Serves the store check page, opens it in headless Chromium (where it reloads itself once), and
// prints the verdict the page puts in its title. Run by store_check.sh as
// node store_check.mjs <folder with store-check.html>; exit status 0 only when the page says PASS.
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
// Empty while a navigation has no page to ask.
const title = async () => {
    const answer = await send('Runtime.evaluate', {expression: 'document.title'});
    return (answer.result && answer.result.value) || '';
};
// The page's verdict: PASS, or FAIL and why.
const verdict = async (wanted = /^(PASS|FAIL)/) => {
    for (let i = 0; i < 200; ++i) {
        const now = await title();
        if (wanted.test(now)) {
            return now;
        }
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return 'FAIL: no verdict (title ' + (await title()) + ')';
};

await send('Page.enable');
await send('Page.navigate', {url: site});
// The page reloads itself once, right after its commit, before it says anything.
const reloaded = await verdict();
console.log('after the reload: ' + reloaded);

// Another origin on the same server starts with an empty storage of its own.
const quotaOrigin = `http://localhost:${server.address().port}`;
const override = await send('Storage.overrideQuotaForOrigin',
                            {origin: quotaOrigin, quotaSize: 256 * 1024});
if (override.error) {
    done(1, 'FAIL: the browser would not set a quota: ' + JSON.stringify(override.error));
}
await send('Page.navigate', {url: `${quotaOrigin}/store-check.html?quota`});
const refused = await verdict(/^(QUOTA-FAILED|PASS|FAIL)/);
console.log('under a 256 KB quota: ' + refused);
let quota = 'FAIL';
if (refused === 'QUOTA-FAILED') {
    await send('Storage.overrideQuotaForOrigin', {origin: quotaOrigin});
    quota = await verdict();
    console.log('once the quota is lifted: ' + quota);
}
const passed = reloaded === 'PASS' && quota === 'PASS';
done(passed ? 0 : 1, passed ? 'PASS' : 'FAIL');
