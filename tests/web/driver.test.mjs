// The browser driver's own checks: the file server keeps to its folder, and what the driver sends
// reaches a page as the real pointer and key events a player's would be, and its screenshots show
// the page.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { Chromium, chromiumArguments, findChromium, linePoints } from "./driver/chromium.mjs";
import { readPng } from "./driver/png.mjs";
import { resolveInside, serveFolder } from "./driver/serve.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));

describe("file server", () => {
    let root;
    let outside;
    before(() => {
        root = fs.mkdtempSync(path.join(os.tmpdir(), "quillow-serve-"));
        outside = fs.mkdtempSync(path.join(os.tmpdir(), "quillow-outside-"));
        fs.writeFileSync(path.join(root, "index.html"), "<p>home</p>");
        fs.mkdirSync(path.join(root, "art"));
        fs.writeFileSync(path.join(root, "art", "index.html"), "<p>art</p>");
        fs.writeFileSync(path.join(root, "game.wasm"), Buffer.from([0, 0x61, 0x73, 0x6d]));
        fs.writeFileSync(path.join(outside, "secret.txt"), "secret");
        fs.symlinkSync(path.join(outside, "secret.txt"), path.join(root, "link.txt"));
        fs.symlinkSync(outside, path.join(root, "linked"));
    });
    after(() => {
        fs.rmSync(root, { recursive: true, force: true });
        fs.rmSync(outside, { recursive: true, force: true });
    });

    test("names only regular files inside its folder", () => {
        const cases = [
            ["/", "index.html"],
            ["/index.html?v=2#top", "index.html"],
            ["/art/", path.join("art", "index.html")],
            ["/art", path.join("art", "index.html")],
            ["/game.wasm", "game.wasm"],
            ["/../" + path.basename(outside) + "/secret.txt", null],
            ["/%2e%2e/" + path.basename(outside) + "/secret.txt", null],
            ["/art/../../" + path.basename(outside) + "/secret.txt", null],
            ["/link.txt", null],
            ["/linked/secret.txt", null],
            ["/index.html%00.png", null],
            ["/%E0%A4%A", null],
            ["/missing.js", null],
        ];
        for (const [request, expected] of cases) {
            const file = resolveInside(root, request);
            assert.equal(file, expected === null ? null : fs.realpathSync(path.join(root, expected)), request);
        }
    });

    test("answers GET and HEAD with the file's type, anything else with an error", async () => {
        const server = await serveFolder(root);
        try {
            const wasm = await fetch(server.url + "game.wasm");
            assert.equal(wasm.status, 200);
            assert.equal(wasm.headers.get("content-type"), "application/wasm");
            assert.deepEqual([...new Uint8Array(await wasm.arrayBuffer())], [0, 0x61, 0x73, 0x6d]);
            const head = await fetch(server.url, { method: "HEAD" });
            assert.equal(head.status, 200);
            assert.equal(head.headers.get("content-type"), "text/html; charset=utf-8");
            assert.equal((await fetch(server.url + "nothing.js")).status, 404);
            assert.equal((await fetch(server.url + "link.txt")).status, 404);
            assert.equal((await fetch(server.url, { method: "POST", body: "x" })).status, 405);
            assert.ok(server.url.startsWith("http://127.0.0.1:"));
            assert.deepEqual(server.requests.map((r) => `${r.status} ${r.path}`),
                ["200 /game.wasm", "200 /", "404 /nothing.js", "404 /link.txt", "405 /"]);
        } finally {
            await server.close();
        }
    });
});

test("the sandbox is left on except for root", () => {
    const common = { profile: "/tmp/p", width: 540, height: 960 };
    assert.ok(chromiumArguments({ ...common, root: true }).includes("--no-sandbox"));
    assert.ok(!chromiumArguments({ ...common, root: false }).includes("--no-sandbox"));
    assert.ok(chromiumArguments({ ...common, root: false }).includes("--headless"));
});

const chromium = findChromium();
describe("driving a page", { skip: chromium === null && "Chromium is not installed (bash scripts/deps.sh installs it)" }, () => {
    let server;
    let browser;
    let page;
    before(async () => {
        server = await serveFolder(path.join(here, "fixture"));
        browser = await Chromium.launch({ executable: chromium });
        page = browser.page;
        await page.navigate(server.url);
        await page.waitFor("window.frames > 0", { what: "the fixture's first frame" });
    });
    after(async () => {
        await browser?.close();
        await server?.close();
    });
    const seen = async () => {
        const events = await page.evaluate("window.seen.splice(0)");
        return events.filter((e) => !(e.type === "pointermove" && e.buttons === 0));
    };

    test("a mouse swipe is one press, moves with the button held, one release", async () => {
        await page.mouseSwipe(linePoints({ x: 110, y: 210 }, { x: 410, y: 510 }, 3));
        assert.deepEqual(
            (await seen()).map(({ type, x, y, buttons, pointerType }) => [type, x, y, buttons, pointerType]),
            [
                ["pointerdown", 110, 210, 1, "mouse"],
                ["pointermove", 210, 310, 1, "mouse"],
                ["pointermove", 310, 410, 1, "mouse"],
                ["pointermove", 410, 510, 1, "mouse"],
                ["pointerup", 410, 510, 0, "mouse"],
            ],
        );
    });

    test("a touch swipe and a tap arrive as touch pointers where they were sent", async () => {
        await page.touchSwipe([{ x: 120, y: 220 }, { x: 200, y: 260 }]);
        await page.tap({ x: 150, y: 250 });
        assert.deepEqual(
            (await seen()).map(({ type, x, y, pointerType, target }) => [type, x, y, pointerType, target]),
            [
                ["pointerdown", 120, 220, "touch", "target"],
                ["pointermove", 200, 260, "touch", "target"],
                ["pointerup", 200, 260, "touch", "target"],
                ["pointerdown", 150, 250, "touch", "target"],
                ["pointerup", 150, 250, "touch", "target"],
            ],
        );
    });

    test("keys arrive with their names and codes", async () => {
        for (const key of ["Escape", "m", "F11", " "]) {
            await page.key(key);
        }
        assert.deepEqual(
            (await seen()).map(({ type, key, code }) => `${type} ${key} ${code}`),
            ["keydown Escape Escape", "keyup Escape Escape", "keydown m KeyM", "keyup m KeyM",
             "keydown F11 F11", "keyup F11 F11", "keydown   Space", "keyup   Space"],
        );
    });

    test("a screenshot is a PNG of the page at its size", async () => {
        const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "quillow-shot-")), "fixture.png");
        try {
            await page.screenshot(file);
            const picture = readPng(fs.readFileSync(file));
            assert.deepEqual([picture.width, picture.height], [540, 960]);
            assert.deepEqual(picture.pixel(150, 250), [0xe0, 0x30, 0x20, 255]);
            assert.deepEqual(picture.pixel(10, 10), [0x20, 0x40, 0x80, 255]);
        } finally {
            fs.rmSync(path.dirname(file), { recursive: true, force: true });
        }
    });

    test("an exception in the page is an error with its message", async () => {
        await assert.rejects(page.evaluate("(() => { throw new Error('broken hook'); })()"), /broken hook/);
        await assert.rejects(page.waitFor("false", { timeoutMs: 200, what: "nothing" }), /waiting for nothing/);
    });
});
