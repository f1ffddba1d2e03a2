// The page's sound and services in headless Chromium: no sound before the player touches the
// page, sound after a click, silence while the page is hidden (another tab in front) or muted
// with M, and the configuration fetch: an http:// address refused without a request, and against
// a local https server (a certificate made here, which the browser is told to accept) a document
// read, one over the size cap refused, a silent server ended by the time limit and a redirect to
// http:// refused.
//
// The built site is $QUILLOW_WEB_SITE (build/web/site by default); tests/web/run.sh builds it.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import https from "node:https";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { fileURLToPath } from "node:url";

import { Chromium, findChromium, siteSkipReason } from "./driver/chromium.mjs";
import { serveFolder } from "./driver/serve.mjs";

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const site = process.env.QUILLOW_WEB_SITE ?? path.join(repo, "build/web/site");
const shots = process.env.QUILLOW_WEB_SHOTS ?? path.join(repo, "build/web/shots");
const chromium = findChromium();

// A https server on 127.0.0.1 with a certificate of its own, made with openssl; null without it.
function startHttpsServer(routes) {
    let folder;
    try {
        folder = fs.mkdtempSync(path.join(os.tmpdir(), "quillow-https-"));
        execFileSync("openssl", ["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
            "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
            "-keyout", path.join(folder, "key.pem"), "-out", path.join(folder, "cert.pem")],
            { stdio: "ignore" });
    } catch {
        return null;
    }
    const server = https.createServer(
        { key: fs.readFileSync(path.join(folder, "key.pem")), cert: fs.readFileSync(path.join(folder, "cert.pem")) },
        (request, response) => {
            const route = routes[request.url.split("?")[0]];
            if (route === undefined) {
                response.writeHead(404, { "Access-Control-Allow-Origin": "*" }).end();
                return;
            }
            route(request, response);
        },
    );
    fs.rmSync(folder, { recursive: true, force: true });
    return new Promise((resolve) => {
        server.listen(0, "127.0.0.1", () => {
            resolve({
                url: `https://127.0.0.1:${server.address().port}/`,
                close: () => new Promise((done) => {
                    server.closeAllConnections();
                    server.close(() => done());
                }),
            });
        });
    });
}

const skip = siteSkipReason(chromium, site);

describe("the page's sound and services", { skip }, () => {
    let server;
    let browser;
    let page;

    const audio = () => page.evaluate("window.quillowServices.audio()");
    // How many frames the page mixes over a stretch of its own time.
    const mixedDuring = async (ms) => {
        const before = (await audio()).framesMixed;
        await sleep(ms);
        return (await audio()).framesMixed - before;
    };
    const state = (wanted, what) =>
        page.waitFor(`window.quillowServices.audio().state === ${JSON.stringify(wanted)}`, {
            timeoutMs: 5000,
            what,
        });

    before(async () => {
        fs.mkdirSync(shots, { recursive: true });
        server = await serveFolder(site);
        browser = await Chromium.launch({
            executable: chromium,
            logFile: path.join(shots, "chromium-services.log"),
        });
        page = browser.page;
        await page.navigate(server.url);
        await page.waitFor("window.quillowTest && window.quillowTest.stats().frames > 0", {
            timeoutMs: 30000,
            what: "the first frame",
        });
    });
    after(async () => {
        await browser?.close();
        await server?.close();
    });

    test("the clips are made without a gesture, and nothing sounds before one", async () => {
        const ready = await page.waitFor(
            "window.quillowServices.audio().ready && window.quillowServices.audio()",
            { timeoutMs: 15000, what: "every clip synthesised" },
        );
        assert.equal(ready.clips, 18, "17 effects and the music");
        assert.equal(ready.state, "none", "no audio context before the player touches the page");
        assert.equal(ready.framesMixed, 0);
    });

    test("a click starts the sound, and the game is heard", async () => {
        await page.click({ x: 30, y: 300 });
        await state("running", "the audio context running after a click");
        assert.ok((await mixedDuring(500)) > 0, "the mixer is pulled once the context runs");
        await page.waitFor("window.quillowServices.audio().peak > 0.001", {
            timeoutMs: 5000,
            what: "something louder than silence",
        });
        console.log(`# mixing one block of sound takes ${(await audio()).blockMs.toFixed(3)} ms`);
    });

    test("a hidden page is suspended and silent, and sounds again when shown", async () => {
        const { targetInfos } = await browser.cdp.send("Target.getTargets");
        const game = targetInfos.find((t) => t.type === "page");
        const other = await browser.cdp.send("Target.createTarget", { url: "about:blank" });
        try {
            await page.waitFor("document.hidden", { timeoutMs: 5000, what: "the game's tab hidden" });
            await state("suspended", "the audio context suspended while hidden");
            assert.equal(await mixedDuring(500), 0, "nothing is mixed while hidden");
            assert.equal((await audio()).paused, true);
        } finally {
            await browser.cdp.send("Target.activateTarget", { targetId: game.targetId });
            await browser.cdp.send("Target.closeTarget", { targetId: other.targetId });
        }
        await page.waitFor("!document.hidden", { timeoutMs: 5000, what: "the game's tab shown" });
        await state("running", "the audio context running again once shown");
        assert.ok((await mixedDuring(500)) > 0);
    });

    test("the pause kept the reminders and the analytics went to the log, in the data folder", async () => {
        // The game's files by name, wherever the page keeps its data folder.
        const files = await page.evaluate(`(() => {
            const FS = Module.FS, found = {};
            const walk = (dir) => {
                for (const name of FS.readdir(dir)) {
                    const full = (dir === "/" ? "" : dir) + "/" + name;
                    if (name === "." || name === ".." || ["/dev", "/proc", "/data"].includes(full)) continue;
                    if (FS.isDir(FS.stat(full).mode)) walk(full);
                    else if (name === "reminders.json" || name === "analytics.log") found[name] = FS.readFile(full, { encoding: "utf8" });
                }
            };
            walk("/");
            return found;
        })()`);
        assert.ok(files["reminders.json"], "reminders.json is in the data folder");
        const reminders = JSON.parse(files["reminders.json"]).reminders;
        assert.ok(reminders.length > 0, "hiding the page scheduled reminders");
        for (const r of reminders) {
            assert.match(r.due, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$/);
            assert.ok(r.delaySeconds > 0 && r.title !== "", JSON.stringify(r));
        }
        const log = files["analytics.log"] ?? "";
        assert.match(log, /^\d{4}-\d\d-\d\dT\S+ engine initialize$/m);
        assert.match(log, / social activate$/m, "the social analytics started");
        assert.match(log, / attribution developer key \*+[A-Za-z0-9]{4}$/m, "the key is masked");
    });

    test("M mutes the sound for the run and M again brings it back", async () => {
        await page.key("m");
        await state("suspended", "the audio context suspended by M");
        assert.equal((await audio()).muted, true);
        assert.equal(await mixedDuring(400), 0);
        await page.key("m");
        await state("running", "the audio context running after M again");
    });

    test("EXPORT copies the save and IMPORT takes it back from the paste box", async () => {
        const at = async (name) => {
            const r = await page.waitFor(`window.quillowTest.find(${JSON.stringify(name)})`, {
                timeoutMs: 5000,
                what: name,
            });
            return { x: r.x + r.w / 2, y: r.y + r.h / 2 };
        };
        // The guide's two touches, then the settings.
        const field = await at("Cell55");
        await page.tap(field);
        await page.waitFor(`!window.quillowTest.find("TutorialWelcome")`, { what: "the welcome card to go" });
        await page.tap(field);
        await page.waitFor(`!window.quillowTest.find("TutorialSwipe")`, { what: "the swipe hint to go" });
        await page.click(await at("ButtonSettings"));
        await at("PanelSettings");
        await browser.cdp.send("Browser.grantPermissions", {
            origin: server.url.replace(/\/$/, ""),
            permissions: ["clipboardReadWrite", "clipboardSanitizedWrite"],
        });
        await page.click(await at("ButtonExport"));
        await page.waitFor(`window.quillowServices && navigator.clipboard.readText().then((t) => t.length > 0)`, {
            timeoutMs: 5000,
            what: "the exported save on the clipboard",
        });
        const exported = await page.evaluate("navigator.clipboard.readText()");
        assert.ok(page.console.some((line) => line.includes("save export: written to")), page.diagnostics());

        // A page cannot read the clipboard when it likes: IMPORT asks for a paste, offering the
        // text the game just copied.
        const dialog = page.nextEvent("Page.javascriptDialogOpening", 5000);
        await page.click(await at("ButtonImport"));
        const opened = await dialog;
        assert.equal(opened.type, "prompt");
        assert.match(opened.message, /Paste your exported save/);
        assert.equal(opened.defaultPrompt, exported);
        await page.send("Page.handleJavaScriptDialog", { accept: true, promptText: opened.defaultPrompt });
        await page.waitFor(`window.quillowTest.stats().frames > 0`, { what: "frames after the paste" });
        const imported = () => page.console.some((line) => line.includes("save import: the previous save is kept in"));
        for (let i = 0; i < 50 && !imported(); ++i) {
            await sleep(100);
        }
        assert.ok(imported(), `the pasted save was imported${page.diagnostics()}`);
    });

    test("without workers the clips are made between frames and the game goes on", async () => {
        await page.send("Page.addScriptToEvaluateOnNewDocument", { source: "window.Worker = undefined;" });
        await page.reload();
        await page.waitFor("window.quillowTest && window.quillowTest.stats().frames > 0", {
            timeoutMs: 30000,
            what: "the first frame without workers",
        });
        const ready = await page.waitFor(
            "window.quillowServices.audio().ready && window.quillowServices.audio()",
            { timeoutMs: 20000, what: "every clip synthesised on the page's thread" },
        );
        assert.equal(ready.clips, 18);
        assert.ok(
            page.console.some((line) => line.includes("no worker to synthesise the clips")),
            `the fallback is logged${page.diagnostics()}`,
        );
        const frames = (await page.evaluate("window.quillowTest.stats()")).frames;
        await page.waitFor(`window.quillowTest.stats().frames > ${frames + 10}`, {
            what: "frames going on after the synthesis",
        });
    });

    test("over https a document is read, and too large, too slow or redirected to http:// is not", async (t) => {
        const kCap = 256 * 1024;
        const document = JSON.stringify({ DefaultValues: { interstitials_frequency: 200 } });
        const cors = { "Access-Control-Allow-Origin": "*" };
        // The http:// end of the redirect answers any page, so only the game's own check stops it.
        const plainServer = http.createServer((q, r) => r.writeHead(200, cors).end(document));
        await new Promise((done) => plainServer.listen(0, "127.0.0.1", done));
        const plain = { url: `http://127.0.0.1:${plainServer.address().port}/` };
        t.after(() => new Promise((done) => {
            plainServer.closeAllConnections();
            plainServer.close(() => done());
        }));
        const secure = await startHttpsServer({
            "/config.json": (q, r) => r.writeHead(200, { ...cors, "Content-Type": "application/json" }).end(document),
            "/at-cap.json": (q, r) => r.writeHead(200, cors).end(" ".repeat(kCap)),
            // No length given: the page must stop reading at the cap.
            "/endless.json": (q, r) => {
                r.writeHead(200, cors);
                const piece = "x".repeat(64 * 1024);
                const more = () => {
                    if (!r.destroyed) {
                        r.write(piece, () => setTimeout(more, 5));
                    }
                };
                more();
            },
            "/silent.json": () => {},
            "/to-http.json": (q, r) => r.writeHead(302, { ...cors, Location: `${plain.url}config.json` }).end(),
        });
        if (secure === null) {
            t.skip("openssl is not installed, so no certificate for a local https server");
            return;
        }
        await browser.cdp.send("Security.setIgnoreCertificateErrors", { ignore: true });
        const fetchConfig = (name, timeoutSeconds = 0) =>
            page.evaluate(`window.quillowServices.fetchConfig(${JSON.stringify(secure.url + name)}, ${timeoutSeconds})`);
        try {
            assert.deepEqual(await fetchConfig("config.json"), { ok: true, error: "", bytes: document.length });
            assert.deepEqual(await fetchConfig("at-cap.json"), { ok: true, error: "", bytes: kCap });
            const endless = await fetchConfig("endless.json");
            assert.equal(endless.ok, false);
            assert.equal(endless.error, `the document is larger than ${kCap} bytes`);
            const started = Date.now();
            const silent = await fetchConfig("silent.json", 1);
            assert.equal(silent.ok, false);
            assert.equal(silent.error, "no answer within 1 s");
            assert.ok(Date.now() - started < 5000, "the time limit ends the fetch");
            const redirected = await fetchConfig("to-http.json");
            assert.equal(redirected.ok, false);
            assert.equal(redirected.error, `redirected to "${plain.url}config.json", which is not https://`);
        } finally {
            await browser.cdp.send("Security.setIgnoreCertificateErrors", { ignore: false });
            await secure.close();
        }
    });

    test("a configuration fetch of an http:// address is refused before any request", async () => {
        const address = `${server.url}refused-config.json`;
        const outcome = await page.evaluate(
            `window.quillowServices.fetchConfig(${JSON.stringify(address)})`,
        );
        assert.equal(outcome.ok, false);
        assert.match(outcome.error, /only https:\/\/ addresses are fetched/);
        assert.ok(outcome.error.includes(address), outcome.error);
        assert.equal(
            server.requests.filter((r) => r.path.includes("refused-config")).length,
            0,
            "no request reached the server",
        );
        assert.ok(
            page.console.some((line) => line.includes(`not fetching "${address}"`)),
            `a log line names the refused address${page.diagnostics()}`,
        );
    });
});
