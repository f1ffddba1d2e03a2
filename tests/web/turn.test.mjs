// A phone held sideways in the browser: the page shows a short card asking to turn the phone
// upright over the farm's thin column, and hides it again once the phone is upright; a wide
// window with a mouse never sees it.
//
// The built site is $QUILLOW_WEB_SITE (build/web/site by default); tests/web/run.sh builds it.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { Chromium, findChromium, siteSkipReason } from "./driver/chromium.mjs";
import { serveFolder } from "./driver/serve.mjs";

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const site = process.env.QUILLOW_WEB_SITE ?? path.join(repo, "build/web/site");
const shots = process.env.QUILLOW_WEB_SHOTS ?? path.join(repo, "build/web/shots");
const chromium = findChromium();
const skip = siteSkipReason(chromium, site);

describe("the page on a phone held sideways", { skip }, () => {
    let server;
    let browser;
    let page;

    const cardShown = () =>
        page.evaluate("getComputedStyle(document.getElementById('turn')).display !== 'none'");
    const screen = async (width, height, touch) => {
        await page.send("Emulation.setTouchEmulationEnabled", touch ? { enabled: true, maxTouchPoints: 5 } : { enabled: false });
        await page.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: 1, mobile: touch });
    };
    const sized = (width, height) =>
        page.waitFor(`window.innerWidth === ${width} && window.innerHeight === ${height}`, {
            what: `a ${width}x${height} page`,
        });

    before(async () => {
        fs.mkdirSync(shots, { recursive: true });
        server = await serveFolder(site);
        browser = await Chromium.launch({ executable: chromium, logFile: path.join(shots, "chromium-turn.log") });
        page = browser.page;
    });
    after(async () => {
        await browser?.close();
        await server?.close();
    });

    test("a touch screen 844 x 390 shows the card, upright it does not", async () => {
        await screen(844, 390, true);
        await page.navigate(server.url);
        await page.waitFor("window.quillowTest && window.quillowTest.stats().frames > 0", {
            timeoutMs: 30000,
            what: "the first frame",
        });
        await sized(844, 390);
        assert.equal(await cardShown(), true, `no card sideways${page.diagnostics()}`);
        assert.match(await page.evaluate("document.getElementById('turn').innerText"), /TURN YOUR PHONE/);
        await page.screenshot(path.join(shots, "landscape_phone.png"));

        await screen(390, 844, true);
        await sized(390, 844);
        await page.waitFor("getComputedStyle(document.getElementById('turn')).display === 'none'", {
            what: "the card gone upright",
        });

        await screen(844, 390, true);
        await page.waitFor("getComputedStyle(document.getElementById('turn')).display !== 'none'", {
            what: "the card back sideways",
        });
    });

    test("a wide window with a mouse shows no card", async () => {
        await screen(1600, 900, false);
        await page.reload();
        await page.waitFor("window.quillowTest && window.quillowTest.stats().frames > 0", {
            timeoutMs: 30000,
            what: "the first frame",
        });
        await sized(1600, 900);
        assert.equal(await cardShown(), false);
    });
});
