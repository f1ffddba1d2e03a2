// The level-up bonus after a rewarded video in headless Chromium, when the page goes while the
// video says "Reward earned!" and before its close control is pressed: a reload keeps the video
// amount (three times the free one), and a page hidden behind another tab has it stored before it
// is shown again, paid once when the player then closes the video.
//
// Each test plants a save with a full experience bar at level 1 from a page of the same origin
// that is not the game, so the level-up panel opens within seconds of the start.
//
// The built site is $QUILLOW_WEB_SITE (build/web/site by default); tests/web/run.sh builds it.
import assert from "node:assert/strict";
import fs from "node:fs";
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

// The first level-up's bonus is 240 coins; after a video, three times that.
const kFreeBonus = 240;
const kVideoBonus = 720;

// The video's bonus was paid once, and not the free one: the visitors and the banker pay a few
// coins of their own meanwhile, far fewer than the free bonus.
function assertVideoBonusPaid(before, after, what) {
    const gained = after - before;
    assert.ok(gained >= kVideoBonus && gained < kVideoBonus + kFreeBonus,
              `${what}: ${gained} coins gained, not the video's ${kVideoBonus}`);
}

// The guide done, level 1 with its 1000 points of experience: the bar is full.
const kFullBar = [
    ["QuillowTutorial", "int", 3],
    ["0Lvl", "int", 1],
    ["0Exp", "string", "1000"],
    ["0Coins", "string", "0"],
];

// Replaces the page's whole storage with these entries, in the byte form the game stores: a kind
// byte (0 int, 2 string) and the value (an int little-endian, a string's UTF-8 bytes).
function plantExpression(entries) {
    return `new Promise((resolve, reject) => {
        const entries = ${JSON.stringify(entries)};
        const request = indexedDB.open("quillow", 1);
        request.onupgradeneeded = () => {
            for (const name of ["prefs", "files"]) {
                if (!request.result.objectStoreNames.contains(name)) {
                    request.result.createObjectStore(name);
                }
            }
        };
        request.onerror = () => reject(request.error);
        request.onsuccess = () => {
            const db = request.result;
            const tx = db.transaction(["prefs", "files"], "readwrite");
            tx.objectStore("prefs").clear();
            tx.objectStore("files").clear();
            for (const [key, kind, value] of entries) {
                let bytes;
                if (kind === "int") {
                    bytes = new Uint8Array(5);
                    new DataView(bytes.buffer).setInt32(1, value, true);
                } else {
                    const text = new TextEncoder().encode(value);
                    bytes = new Uint8Array(text.length + 1);
                    bytes.set(text, 1);
                    bytes[0] = 2;
                }
                tx.objectStore("prefs").put(bytes.buffer, key);
            }
            tx.oncomplete = () => {
                db.close();
                resolve(true);
            };
            tx.onabort = () => reject(tx.error);
        };
    })`;
}

const skip = siteSkipReason(chromium, site);

describe("a rewarded video's reward when the page goes before the video is closed", { skip }, () => {
    let server;
    let browser;
    let page;

    const find = (name) => page.evaluate(`window.quillowTest.find(${JSON.stringify(name)})`);
    const pref = (key) => page.evaluate(`window.quillowTest.pref(${JSON.stringify(key)})`);
    const video = () => page.evaluate("window.quillowTest.video()");
    // The balance as IndexedDB itself holds it, never the game's memory.
    const storedCoins = async () => {
        const entries = await page.evaluate("window.quillowStoreDump()");
        const coins = entries.find((e) => e.key === "0Coins");
        return coins ? Number(coins.value) : null;
    };
    const firstFrame = () =>
        page.waitFor("window.quillowTest && window.quillowTest.stats().frames > 0", {
            timeoutMs: 30000,
            what: "the first frame",
        });

    // The game on a planted full bar, its level-up panel open and its video watched to the end;
    // gives the balance as the video ends, before the bonus.
    const watchToTheEnd = async () => {
        // Leaving the game first: its quit's save is written before the planted one.
        await page.navigate(`${server.url}no-game-here`);
        assert.equal(await page.evaluate(plantExpression(kFullBar)), true);
        await page.navigate(server.url);
        await firstFrame();
        const control = "PanelBonusLvlUp/Window/buttonAdsCollect";
        const rect = await page.waitFor(`window.quillowTest.find(${JSON.stringify(control)})`, {
            timeoutMs: 15000,
            what: "the level-up panel's video control",
        });
        const opened = Number(await pref("0Coins"));
        await page.tap({ x: rect.x + rect.w / 2, y: rect.y + rect.h / 2 });
        await page.waitFor(`window.quillowTest.video() === "playing"`, { timeoutMs: 5000, what: "the video" });
        await page.waitFor(`window.quillowTest.video() === "earned"`, {
            timeoutMs: 15000,
            what: "the video's end",
        });
        const ended = Number(await pref("0Coins"));
        assert.ok(ended - opened < kFreeBonus, "nothing is credited while the video is up");
        await page.screenshot(path.join(shots, "video-reward-earned.png"));
        return ended;
    };

    before(async () => {
        fs.mkdirSync(shots, { recursive: true });
        server = await serveFolder(site);
        browser = await Chromium.launch({ executable: chromium, logFile: path.join(shots, "chromium-videos.log") });
        page = browser.page;
    });
    after(async () => {
        await browser?.close();
        await server?.close();
    });

    test("a reload during \"Reward earned!\" keeps the video's level-up bonus", async () => {
        const before = await watchToTheEnd();
        await page.reload();
        await firstFrame();
        const coins = Number(await pref("0Coins"));
        assertVideoBonusPaid(before, coins, `after the reload${page.diagnostics()}`);
        assert.equal(await storedCoins(), coins);
        assert.equal(await pref("0Lvl"), "2");
        assert.equal(await video(), "none");
        assert.equal(await find("PanelBonusLvlUp"), null);
    });

    test("a page hidden during \"Reward earned!\" stores the bonus, and closing the video later pays nothing more", async () => {
        const before = await watchToTheEnd();
        const other = await browser.cdp.send("Target.createTarget", { url: "about:blank" });
        let hidden = 0;
        try {
            await page.waitFor("document.hidden", { timeoutMs: 5000, what: "the game's tab hidden" });
            await page.waitFor(`window.quillowStoreDump().then((all) => all.some((e) => e.key === "0Coins" && Number(e.value) >= ${before + kVideoBonus}))`, {
                timeoutMs: 5000,
                what: "the bonus in the browser's storage while the page is hidden",
            });
            hidden = await storedCoins();
            assertVideoBonusPaid(before, hidden, "stored while hidden");
        } finally {
            await browser.cdp.send("Target.closeTarget", { targetId: other.targetId });
        }
        await page.waitFor("!document.hidden", { timeoutMs: 5000, what: "the game's tab shown" });
        assert.equal(await video(), "earned", "the video waits for its close control");
        await page.key("Escape");
        await page.waitFor(`window.quillowTest.video() === "none"`, { timeoutMs: 5000, what: "the video to close" });
        await sleep(1500);
        const coins = Number(await pref("0Coins"));
        assert.ok(coins - hidden < kFreeBonus, `${coins - hidden} coins more after the close`);
        assert.equal(await storedCoins(), coins);
        assert.equal(await find("PanelReward"), null, "the reward panel does not offer the bonus again");
    });

    test("the page threw nothing", () => {
        assert.deepEqual(page.errors, []);
    });
});
