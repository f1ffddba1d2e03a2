// Headless Chromium driven through its DevTools protocol: launch with a fresh profile, attach to
// the page, navigate, evaluate, real input (mouse, touch, keys) and screenshots.
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

import { WebSocketClient } from "./websocket.mjs";

// The browser to run: $CHROMIUM when set, else chromium or chromium-browser on PATH; null if none.
export function findChromium(env = process.env) {
    if (env.CHROMIUM) {
        return env.CHROMIUM;
    }
    for (const name of ["chromium", "chromium-browser"]) {
        const found = spawnSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" });
        if (found.status === 0 && found.stdout.trim() !== "") {
            return found.stdout.trim();
        }
    }
    return null;
}

// The command line for a headless run with a fresh profile and nothing of the browser's own going
// out; any host but the loopback fails to resolve, so the page cannot reach the network.
// --no-sandbox only where the sandbox cannot start: as root.
// Why the browser tests of the built site cannot run here, or false when they can.
export function siteSkipReason(chromium, site) {
    if (chromium === null) {
        return "Chromium is not installed (bash scripts/deps.sh installs Debian's chromium package)";
    }
    if (!fs.existsSync(path.join(site, "index.html"))) {
        return `no built site at ${site} (tests/web/run.sh builds it)`;
    }
    return false;
}

export function chromiumArguments({ profile, width, height, root = process.getuid?.() === 0 }) {
    const args = [
        "--headless",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--disable-extensions",
        "--hide-scrollbars",
        "--mute-audio",
        "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
        `--user-data-dir=${profile}`,
        `--window-size=${width},${height}`,
        "--remote-debugging-port=0",
        "about:blank",
    ];
    if (root) {
        args.unshift("--no-sandbox");
    }
    return args;
}

class CdpConnection {
    constructor(socket) {
        this.socket = socket;
        this.nextId = 1;
        this.pending = new Map();
        this.listeners = [];
        socket.onmessage = (text) => this.#message(JSON.parse(text));
        socket.onclose = () => {
            for (const { reject, method } of this.pending.values()) {
                reject(new Error(`the browser went away during ${method}`));
            }
            this.pending.clear();
        };
    }

    send(method, params = {}, sessionId = undefined) {
        const id = this.nextId++;
        const message = { id, method, params };
        if (sessionId !== undefined) {
            message.sessionId = sessionId;
        }
        return new Promise((resolve, reject) => {
            this.pending.set(id, { resolve, reject, method });
            try {
                this.socket.send(JSON.stringify(message));
            } catch (error) {
                this.pending.delete(id);
                reject(error);
            }
        });
    }

    // Calls listener(params) for each event `method` of the session (or of the browser when
    // sessionId is undefined); returns a function that stops it.
    on(method, sessionId, listener) {
        const entry = { method, sessionId, listener };
        this.listeners.push(entry);
        return () => {
            this.listeners = this.listeners.filter((e) => e !== entry);
        };
    }

    #message(message) {
        if (message.id !== undefined) {
            const waiting = this.pending.get(message.id);
            if (waiting === undefined) {
                return;
            }
            this.pending.delete(message.id);
            if (message.error) {
                waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
            } else {
                waiting.resolve(message.result);
            }
            return;
        }
        for (const entry of [...this.listeners]) {
            if (entry.method === message.method && entry.sessionId === message.sessionId) {
                entry.listener(message.params);
            }
        }
    }
}

// Key names the tests use, with what the browser needs to make a real key event of each.
const kKeys = {
    Escape: { code: "Escape", keyCode: 27 },
    Enter: { code: "Enter", keyCode: 13, text: "\r" },
    " ": { code: "Space", keyCode: 32, text: " " },
    F11: { code: "F11", keyCode: 122 },
    ArrowLeft: { code: "ArrowLeft", keyCode: 37 },
    ArrowRight: { code: "ArrowRight", keyCode: 39 },
    ArrowUp: { code: "ArrowUp", keyCode: 38 },
    ArrowDown: { code: "ArrowDown", keyCode: 40 },
};

function keyDescription(key) {
    if (kKeys[key]) {
        return { key, ...kKeys[key] };
    }
    if (/^[a-zA-Z0-9]$/.test(key)) {
        const upper = key.toUpperCase();
        return { key, code: /[0-9]/.test(key) ? `Digit${key}` : `Key${upper}`, keyCode: upper.charCodeAt(0), text: key };
    }
    throw new Error(`no key description for ${JSON.stringify(key)}`);
}

// Points evenly spaced from a to b, both included, `steps` segments.
export function linePoints(a, b, steps) {
    const points = [];
    for (let i = 0; i <= steps; ++i) {
        points.push({ x: a.x + ((b.x - a.x) * i) / steps, y: a.y + ((b.y - a.y) * i) / steps });
    }
    return points;
}

export class Page {
    constructor(connection, sessionId, { width, height }) {
        this.cdp = connection;
        this.sessionId = sessionId;
        this.width = width;
        this.height = height;
        // What the page printed and threw, to show when a check fails.
        this.console = [];
        this.errors = [];
        connection.on("Runtime.consoleAPICalled", sessionId, (p) => {
            this.console.push(`${p.type}: ${p.args.map((a) => a.value ?? a.description ?? "").join(" ")}`);
        });
        connection.on("Runtime.exceptionThrown", sessionId, (p) => {
            const d = p.exceptionDetails;
            this.errors.push(d.exception?.description ?? d.text);
        });
    }

    send(method, params = {}) {
        return this.cdp.send(method, params, this.sessionId);
    }

    async setUp() {
        await this.send("Page.enable");
        await this.send("Runtime.enable");
        await this.send("Emulation.setDeviceMetricsOverride", {
            width: this.width,
            height: this.height,
            deviceScaleFactor: 1,
            mobile: false,
        });
    }

    // Resolves with the next event `method` of this page (rejects after timeoutMs).
    nextEvent(method, timeoutMs = 30000) {
        return new Promise((resolve, reject) => {
            const timer = setTimeout(() => {
                stop();
                reject(new Error(`no ${method} within ${timeoutMs} ms`));
            }, timeoutMs);
            const stop = this.cdp.on(method, this.sessionId, (params) => {
                clearTimeout(timer);
                stop();
                resolve(params);
            });
        });
    }

    async navigate(url, timeoutMs = 30000) {
        const loaded = this.nextEvent("Page.loadEventFired", timeoutMs);
        const result = await this.send("Page.navigate", { url });
        if (result.errorText) {
            loaded.catch(() => {});
            throw new Error(`could not open ${url}: ${result.errorText}`);
        }
        await loaded;
    }

    async reload(timeoutMs = 30000) {
        const loaded = this.nextEvent("Page.loadEventFired", timeoutMs);
        await this.send("Page.reload", {});
        await loaded;
    }

    // The value of a JavaScript expression (awaited when it is a promise), as JSON data.
    async evaluate(expression) {
        const result = await this.send("Runtime.evaluate", {
            expression,
            awaitPromise: true,
            returnByValue: true,
        });
        if (result.exceptionDetails) {
            const d = result.exceptionDetails;
            throw new Error(`${expression}: ${d.exception?.description ?? d.text}`);
        }
        return result.result.value;
    }

    // Polls the expression until it gives a truthy value and returns that value.
    async waitFor(expression, { timeoutMs = 20000, intervalMs = 50, what = expression } = {}) {
        const deadline = Date.now() + timeoutMs;
        let last;
        for (;;) {
            try {
                last = await this.evaluate(expression);
                if (last) {
                    return last;
                }
            } catch (error) {
                last = error.message;
            }
            if (Date.now() > deadline) {
                throw new Error(
                    `timed out after ${timeoutMs} ms waiting for ${what} (last: ${JSON.stringify(last)})` +
                        this.diagnostics(),
                );
            }
            await sleep(intervalMs);
        }
    }

    diagnostics() {
        const lines = [...this.errors.map((e) => `page error: ${e}`), ...this.console.slice(-20)];
        return lines.length === 0 ? "" : `\n${lines.join("\n")}`;
    }

    mouse(type, { x, y }, pressed) {
        return this.send("Input.dispatchMouseEvent", {
            type,
            x,
            y,
            button: type === "mouseMoved" && !pressed ? "none" : "left",
            buttons: pressed ? 1 : 0,
            clickCount: type === "mouseMoved" ? 0 : 1,
            pointerType: "mouse",
        });
    }

    // Press at the first point, move through the others one every stepMs, release at the last.
    async mouseSwipe(points, { stepMs = 16 } = {}) {
        await this.mouse("mouseMoved", points[0], false);
        await this.mouse("mousePressed", points[0], true);
        for (const point of points.slice(1)) {
            await sleep(stepMs);
            await this.mouse("mouseMoved", point, true);
        }
        await sleep(stepMs);
        await this.mouse("mouseReleased", points[points.length - 1], false);
    }

    async click(point, { holdMs = 50 } = {}) {
        await this.mouseSwipe([point], { stepMs: holdMs });
    }

    touch(type, points) {
        return this.send("Input.dispatchTouchEvent", {
            type,
            touchPoints: points.map(({ x, y }) => ({ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 })),
        });
    }

    async touchSwipe(points, { stepMs = 16 } = {}) {
        await this.touch("touchStart", [points[0]]);
        for (const point of points.slice(1)) {
            await sleep(stepMs);
            await this.touch("touchMove", [point]);
        }
        await sleep(stepMs);
        await this.touch("touchEnd", []);
    }

    async tap(point, { holdMs = 50 } = {}) {
        await this.touchSwipe([point], { stepMs: holdMs });
    }

    async key(name) {
        const d = keyDescription(name);
        const common = { key: d.key, code: d.code, windowsVirtualKeyCode: d.keyCode, nativeVirtualKeyCode: d.keyCode };
        await this.send("Input.dispatchKeyEvent", d.text
            ? { type: "keyDown", text: d.text, unmodifiedText: d.text, ...common }
            : { type: "rawKeyDown", ...common });
        await this.send("Input.dispatchKeyEvent", { type: "keyUp", ...common });
    }

    // Saves a PNG of the page as it is now; returns the file name.
    async screenshot(file) {
        const { data } = await this.send("Page.captureScreenshot", { format: "png" });
        fs.mkdirSync(path.dirname(file), { recursive: true });
        fs.writeFileSync(file, Buffer.from(data, "base64"));
        return file;
    }
}

export class Chromium {
    // Starts the browser on a fresh profile and attaches to its one page.
    static async launch({ executable = findChromium(), width = 540, height = 960, logFile, timeoutMs = 30000 } = {}) {
        if (!executable) {
            throw new Error("no Chromium: install Debian's chromium package or set CHROMIUM");
        }
        const profile = fs.mkdtempSync(path.join(os.tmpdir(), "quillow-chromium-"));
        const log = logFile ? fs.openSync(logFile, "a") : "ignore";
        const child = spawn(executable, chromiumArguments({ profile, width, height }), {
            stdio: ["ignore", log, log],
        });
        const browser = new Chromium(child, profile);
        try {
            const activePort = path.join(profile, "DevToolsActivePort");
            const deadline = Date.now() + timeoutMs;
            let lines = [];
            while (lines.length < 2 || lines[1] === "") {
                if (browser.exited) {
                    throw new Error(`${executable} exited (${browser.exitStatus}) before it listened` +
                        (logFile ? `; see ${logFile}` : ""));
                }
                if (Date.now() > deadline) {
                    throw new Error(`${executable} did not write ${activePort} in ${timeoutMs} ms`);
                }
                await sleep(50);
                try {
                    lines = fs.readFileSync(activePort, "utf8").split("\n");
                } catch {
                    lines = [];
                }
            }
            const socket = await WebSocketClient.connect(`ws://127.0.0.1:${lines[0].trim()}${lines[1].trim()}`);
            browser.cdp = new CdpConnection(socket);
            const { targetInfos } = await browser.cdp.send("Target.getTargets");
            let target = targetInfos.find((t) => t.type === "page");
            if (target === undefined) {
                const created = await browser.cdp.send("Target.createTarget", { url: "about:blank" });
                target = { targetId: created.targetId };
            }
            const { sessionId } = await browser.cdp.send("Target.attachToTarget", {
                targetId: target.targetId,
                flatten: true,
            });
            browser.page = new Page(browser.cdp, sessionId, { width, height });
            await browser.page.setUp();
            return browser;
        } catch (error) {
            await browser.close();
            throw error;
        } finally {
            if (typeof log === "number") {
                fs.closeSync(log);
            }
        }
    }

    constructor(child, profile) {
        this.child = child;
        this.profile = profile;
        this.exited = false;
        this.exitStatus = null;
        this.exit = new Promise((resolve) => {
            child.once("exit", (code, signal) => {
                this.exited = true;
                this.exitStatus = signal ?? code;
                resolve();
            });
        });
        // A test that dies must not leave its browser running.
        this.killOnExit = () => child.kill("SIGKILL");
        process.once("exit", this.killOnExit);
    }

    // Asks the browser to close, kills it (by its own process id) when it does not, and removes
    // the profile.
    async close() {
        if (!this.exited && this.cdp) {
            this.cdp.send("Browser.close").catch(() => {});
        }
        let timer;
        const closed = await Promise.race([
            this.exit.then(() => true),
            new Promise((resolve) => {
                timer = setTimeout(() => resolve(false), 5000);
            }),
        ]);
        clearTimeout(timer);
        if (!closed) {
            this.child.kill("SIGKILL");
            await this.exit;
        }
        this.cdp?.socket.close();
        process.off("exit", this.killOnExit);
        fs.rmSync(this.profile, { recursive: true, force: true });
    }
}
