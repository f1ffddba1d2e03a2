// The game in headless Chromium, played as a new player would through real pointer events: the
// guide is skipped, the rows of ripe crops are swiped, the crop-profit card is tapped, and after a
// reload the coins and the bought level are still there and the game goes on saving; a key from
// the page closes a panel; D opens the developer panel only when the address asks for it. Screenshots of every step go to $QUILLOW_WEB_SHOTS (build/web/shots by
// default).
//
// The built site is $QUILLOW_WEB_SITE (build/web/site by default); tests/web/run.sh builds it.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { fileURLToPath } from "node:url";

import { Chromium, findChromium, linePoints, siteSkipReason } from "./driver/chromium.mjs";
import { readPng, sampledColours } from "./driver/png.mjs";
import { serveFolder } from "./driver/serve.mjs";

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const site = process.env.QUILLOW_WEB_SITE ?? path.join(repo, "build/web/site");
const shots = process.env.QUILLOW_WEB_SHOTS ?? path.join(repo, "build/web/shots");
const chromium = findChromium();

// Crops ripen 5 + 60 + 50 s after they are planted, which a fresh farm does on its first frame.
const kRipeAfterMs = 120000;
// A ripe basic crop pays (-0.85 + 3) x 2 = 4.3 coins at the first crop-profit level.
const kRowOfRipeCrops = 43;
// The crop-profit track's first two prices in world 0: 125, then 125 x 1.41 = 176.25.
const kFirstProfitPrice = 125;
const kSecondProfitPrice = 176.25;

const skip = siteSkipReason(chromium, site);

describe("the game in the browser", { skip }, () => {
    let server;
    let browser;
    let page;

    const find = (name) => page.evaluate(`window.quillowTest.find(${JSON.stringify(name)})`);
    const pref = (key) => page.evaluate(`window.quillowTest.pref(${JSON.stringify(key)})`);
    const coins = async () => Number((await pref("0Coins")) ?? "0");
    const centre = (r) => ({ x: r.x + r.w / 2, y: r.y + r.h / 2 });
    const at = async (name) => {
        const rect = await find(name);
        assert.ok(rect, `${name} is not on screen${page.diagnostics()}`);
        return centre(rect);
    };
    // Saves a screenshot and checks it shows a drawn page, not one flat colour.
    const shoot = async (name) => {
        const file = await page.screenshot(path.join(shots, `${name}.png`));
        const picture = readPng(fs.readFileSync(file));
        assert.deepEqual([picture.width, picture.height], [540, 960]);
        assert.ok(sampledColours(picture) >= 16, `${file} is blank`);
    };
    const firstFrame = () =>
        page.waitFor("window.quillowTest && window.quillowTest.stats().frames > 0", {
            timeoutMs: 30000,
            what: "the first frame",
        });

    before(async () => {
        fs.rmSync(shots, { recursive: true, force: true });
        fs.mkdirSync(shots, { recursive: true });
        server = await serveFolder(site);
        browser = await Chromium.launch({ executable: chromium, logFile: path.join(shots, "chromium.log") });
        page = browser.page;
    });
    after(async () => {
        await browser?.close();
        await server?.close();
    });

    test("a fresh profile opens on the first frame with the welcome card", async () => {
        await page.navigate(server.url);
        await firstFrame();
        await page.waitFor(`window.quillowTest.find("TutorialWelcome")`, { what: "the welcome card" });
        assert.equal(await coins(), 0);
        await shoot("1-first-frame");
    });

    test("two touches skip the guide", async () => {
        const field = await at("Cell55");
        await page.tap(field);
        await page.waitFor(`!window.quillowTest.find("TutorialWelcome")`, { what: "the welcome card to go" });
        await page.waitFor(`window.quillowTest.find("TutorialSwipe")`, { timeoutMs: 5000, what: "the swipe hint" });
        await page.tap(field);
        await page.waitFor(`!window.quillowTest.find("TutorialSwipe")`, { what: "the swipe hint to go" });
        assert.equal(await pref("QuillowTutorial"), "2");
        await shoot("2-guide-skipped");
    });

    test("a swipe across the field of ripe crops collects them", async (t) => {
        await page.waitFor(`performance.now() - window.quillowTest.stats().firstFrameMs >= ${kRipeAfterMs}`, {
            timeoutMs: kRipeAfterMs + 30000,
            intervalMs: 1000,
            what: "the crops to ripen",
        });
        await shoot("3-ripe");
        // Left to right along the top row, back along the second, and so on, as a player sweeps.
        const order = [];
        for (let row = 0; row < 10; ++row) {
            const cells = Array.from({ length: 10 }, (_, i) => row * 10 + i);
            order.push(...(row % 2 === 0 ? cells : cells.reverse()));
        }
        const centres = [];
        for (const cell of order) {
            centres.push(await at(`Cell${cell}`));
        }
        // In steps of a quarter cell, as a hand's moves come: the drag starts inside the first cell.
        const path = [centres[0]];
        for (let i = 1; i < centres.length; ++i) {
            path.push(...linePoints(centres[i - 1], centres[i], 4).slice(1));
        }
        const before = await coins();
        await page.mouseSwipe(path, { stepMs: 16 });
        await sleep(200);
        const gained = (await coins()) - before;
        // The worker has picked some of the field first; the rest pays far more than one row.
        t.diagnostic(`the swipe earned ${gained} coins`);
        assert.ok(gained >= kRowOfRipeCrops, `the swipe earned ${gained} coins${page.diagnostics()}`);
        await shoot("4-collected");
    });

    test("a tap on the crop-profit card buys its first level", async () => {
        const before = await coins();
        assert.ok(before >= kFirstProfitPrice, `only ${before} coins before buying`);
        assert.match(await pref("0SaveUpdates"), /^0PROFIT=0,/);
        await page.tap(await at("0PROFIT"));
        await page.waitFor(`/^0PROFIT=1,/.test(window.quillowTest.pref("0SaveUpdates"))`, {
            timeoutMs: 5000,
            what: "the first crop-profit level",
        });
        assert.ok((await coins()) < before, "buying cost nothing");
        assert.equal(await pref("QuillowTutorial"), "3");
        await shoot("5-bought");
    });

    test("the coins and the level survive a reload", async () => {
        const savedCoins = await coins();
        const savedLevels = await pref("0SaveUpdates");
        // Well past the frame that stored them.
        await sleep(250);
        await page.reload();
        await firstFrame();
        assert.equal(await pref("0SaveUpdates"), savedLevels);
        assert.ok((await coins()) >= savedCoins, `${await coins()} coins after the reload, ${savedCoins} before`);
        assert.equal(await pref("QuillowTutorial"), "3");
        assert.equal(await find("TutorialWelcome"), null);
        // And the browser's storage itself holds them, as read back from it.
        const stored = new Map((await page.evaluate("window.quillowStoreDump()")).map((e) => [e.key, e]));
        const [levels, stash] = [stored.get("0SaveUpdates"), stored.get("0Coins")];
        assert.deepEqual([levels?.kind, levels?.value], ["string", savedLevels]);
        assert.equal(stash?.kind, "string");
        assert.ok(Number(stash.value) >= savedCoins, `${stash.value} coins stored, ${savedCoins} before`);
        await shoot("6-reloaded");
    });

    test("the reloaded page goes on saving: a second level reaches the browser's storage", async () => {
        const before = await coins();
        assert.ok(before >= kSecondProfitPrice, `only ${before} coins after the reload`);
        await page.tap(await at("0PROFIT"));
        await page.waitFor(
            `window.quillowStoreDump().then((all) => all.some((e) => e.key === "0SaveUpdates" && /^0PROFIT=2,/.test(e.value)))`,
            { timeoutMs: 5000, what: "the second crop-profit level in the browser's storage" },
        );
    });

    test("a click opens the settings and Escape on the page's keyboard closes them", async () => {
        await page.click(await at("ButtonSettings"));
        await page.waitFor(`window.quillowTest.find("PanelSettings")`, { timeoutMs: 5000, what: "the settings panel" });
        await shoot("7-settings");
        await page.key("Escape");
        await page.waitFor(`!window.quillowTest.find("PanelSettings")`, {
            timeoutMs: 5000,
            what: "Escape to close the settings panel",
        });
    });

    test("D opens the developer panel only on a page opened with ?developer", async () => {
        const framesLater = async (count) => {
            const start = (await page.evaluate("window.quillowTest.stats().frames")) + count;
            await page.waitFor(`window.quillowTest.stats().frames >= ${start}`, {
                timeoutMs: 10000,
                what: `${count} frames`,
            });
        };
        await page.key("d");
        await framesLater(10);
        assert.equal(await find("PanelDeveloper"), null, "a player's page opened the developer panel");
        await page.navigate(`${server.url}?developer`);
        await firstFrame();
        await page.key("d");
        await page.waitFor(`window.quillowTest.find("PanelDeveloper")`, {
            timeoutMs: 5000,
            what: "the developer panel on D",
        });
        await shoot("8-developer-panel");
        await page.key("Escape");
        await page.waitFor(`!window.quillowTest.find("PanelDeveloper")`, {
            timeoutMs: 5000,
            what: "Escape to close the developer panel",
        });
    });

    test("the page threw nothing and every file it asked for was there", () => {
        assert.deepEqual(page.errors, []);
        const missing = server.requests.filter((r) => r.status !== 200 && r.path !== "/favicon.ico");
        assert.deepEqual(missing, []);
    });
});
