// The browser build's figures: the site folder's size (raw and gzip-compressed, file by file),
// the first frame's time after navigation in headless Chromium, and a frame's work in the page
// while a swipe runs, read per frame from the page's own frame statistics (window.quillowTest).
//
//   node bench/web/web_bench.mjs [--site DIR] [--runs N] [--seconds S] [--no-harvest] [--json FILE]
//
// Every run is a fresh browser with a fresh profile (nothing cached). Each run swipes back and
// forth over the field for S seconds from its first frame (crops not yet grown); unless
// --no-harvest, the first run then waits for the crops to ripen and measures a second stretch in
// which the same swipe collects them (coin labels, sounds, the coin counter).
import fs from "node:fs";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

import { Chromium, findChromium, linePoints } from "../../tests/web/driver/chromium.mjs";
import { serveFolder } from "../../tests/web/driver/serve.mjs";

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const kRipeAfterMs = 120000;
const kSizeTarget = 8 * 1000 * 1000;
const kFirstFrameTargetMs = 2000;
const kFrameWorkTargetMs = 8;

function parseArguments(argv) {
    const options = { site: path.join(repo, "build/web/site"), runs: 5, seconds: 10, harvest: true, json: null };
    for (let i = 0; i < argv.length; ++i) {
        const value = () => {
            if (i + 1 >= argv.length) {
                throw new Error(`${argv[i]} needs a value`);
            }
            return argv[++i];
        };
        const count = (text, name) => {
            const n = Number(text);
            if (!Number.isInteger(n) || n < 1 || n > 1000) {
                throw new Error(`${name} takes a whole number from 1 to 1000, not ${JSON.stringify(text)}`);
            }
            return n;
        };
        switch (argv[i]) {
            case "--site": options.site = value(); break;
            case "--runs": options.runs = count(value(), "--runs"); break;
            case "--seconds": options.seconds = count(value(), "--seconds"); break;
            case "--no-harvest": options.harvest = false; break;
            case "--json": options.json = value(); break;
            default: throw new Error(`unknown option ${JSON.stringify(argv[i])}`);
        }
    }
    return options;
}

function filesUnder(root) {
    const out = [];
    const walk = (dir) => {
        for (const entry of fs.readdirSync(dir, { withFileTypes: true }).sort((a, b) => a.name.localeCompare(b.name))) {
            const full = path.join(dir, entry.name);
            if (entry.isDirectory()) {
                walk(full);
            } else if (entry.isFile()) {
                out.push(full);
            }
        }
    };
    walk(root);
    return out;
}

function sizes(site) {
    const rows = filesUnder(site).map((file) => {
        const bytes = fs.readFileSync(file);
        return { file: path.relative(site, file), raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
    });
    // The art folder has many small files: one line for it, and the rest file by file.
    const art = rows.filter((r) => r.file.startsWith("art" + path.sep));
    const shown = rows.filter((r) => !r.file.startsWith("art" + path.sep));
    if (art.length > 0) {
        shown.push({
            file: `art/ (${art.length} files)`,
            raw: art.reduce((s, r) => s + r.raw, 0),
            gzip: art.reduce((s, r) => s + r.gzip, 0),
        });
    }
    shown.sort((a, b) => b.raw - a.raw);
    const total = { raw: rows.reduce((s, r) => s + r.raw, 0), gzip: rows.reduce((s, r) => s + r.gzip, 0) };
    return { files: shown, total, count: rows.length };
}

function summary(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const at = (q) => sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(q * sorted.length) - 1))];
    return {
        n: sorted.length,
        mean: sorted.reduce((s, v) => s + v, 0) / sorted.length,
        median: at(0.5),
        p95: at(0.95),
        min: sorted[0],
        max: sorted[sorted.length - 1],
    };
}

// Records, for every frame from now on, the game's own work for that frame (the page's stats)
// and the time between frames.
const kStartSampling = `(() => {
  const s = window.__bench = { work: [], intervals: [], running: true, frames: -1, at: -1 };
  const tick = (now) => {
    const stats = window.quillowTest.stats();
    if (s.frames >= 0 && stats.frames === s.frames + 1) {
      s.work.push(stats.lastMs);
    }
    if (s.at >= 0) {
      s.intervals.push(now - s.at);
    }
    s.frames = stats.frames;
    s.at = now;
    if (s.running) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  return true;
})()`;
const kStopSampling = `(() => { window.__bench.running = false; return window.__bench; })()`;

// The swipe a player makes to sweep the field: along each row and back along the next, over
// the whole field, again and again until `seconds` are up.
async function fieldSwipe(page, seconds) {
    const centres = [];
    for (let row = 0; row < 10; ++row) {
        const cells = Array.from({ length: 10 }, (_, i) => row * 10 + i);
        for (const cell of row % 2 === 0 ? cells : cells.reverse()) {
            const rect = await page.evaluate(`window.quillowTest.find("Cell${cell}")`);
            if (rect) {
                centres.push({ x: rect.x + rect.w / 2, y: rect.y + rect.h / 2 });
            }
        }
    }
    if (centres.length < 2) {
        throw new Error(`the field has ${centres.length} cells on screen`);
    }
    const there = [centres[0]];
    for (let i = 1; i < centres.length; ++i) {
        there.push(...linePoints(centres[i - 1], centres[i], 3).slice(1));
    }
    const round = [...there, ...[...there].reverse().slice(1)];
    const end = Date.now() + seconds * 1000;
    await page.mouse("mouseMoved", round[0], false);
    await page.mouse("mousePressed", round[0], true);
    let last = round[0];
    for (let i = 1; Date.now() < end; ++i) {
        last = round[i % round.length];
        await page.mouse("mouseMoved", last, true);
        await sleep(8);
    }
    await page.mouse("mouseReleased", last, false);
}

async function stretch(page, seconds) {
    await page.evaluate(kStartSampling);
    await fieldSwipe(page, seconds);
    const sampled = await page.evaluate(kStopSampling);
    return { work: summary(sampled.work), interval: summary(sampled.intervals) };
}

async function run(site, options, index) {
    const server = await serveFolder(site);
    const browser = await Chromium.launch();
    try {
        const page = browser.page;
        await page.navigate(server.url);
        await page.waitFor("window.quillowTest && window.quillowTest.stats().frames > 0", { timeoutMs: 30000 });
        const result = { firstFrameMs: (await page.evaluate("window.quillowTest.stats()")).firstFrameMs };
        // A second after the first frame, as a player would start.
        await sleep(1000);
        result.swipe = await stretch(page, options.seconds);
        // The sprites load beside the first frames: when the last one had arrived, the page
        // showed all of the farm from its next frame on.
        const art = await page.evaluate(`(() => {
          const art = performance.getEntriesByType("resource").filter((e) => e.name.includes("/art/"));
          return { count: art.length, lastMs: Math.max(0, ...art.map((e) => e.responseEnd)) };
        })()`);
        result.artFiles = art.count;
        result.artLoadedMs = art.lastMs;
        if (options.harvest && index === 0) {
            await page.waitFor(`performance.now() - window.quillowTest.stats().firstFrameMs >= ${kRipeAfterMs}`, {
                timeoutMs: kRipeAfterMs + 60000,
                intervalMs: 1000,
            });
            const before = Number((await page.evaluate(`window.quillowTest.pref("0Coins")`)) ?? 0);
            result.harvest = await stretch(page, options.seconds);
            result.harvest.coins = Number((await page.evaluate(`window.quillowTest.pref("0Coins")`)) ?? 0) - before;
        }
        // Again with the files in the browser's cache.
        await page.reload();
        await page.waitFor("window.quillowTest && window.quillowTest.stats().frames > 0", { timeoutMs: 30000 });
        result.warmFirstFrameMs = (await page.evaluate("window.quillowTest.stats()")).firstFrameMs;
        if (page.errors.length > 0) {
            throw new Error(`the page threw: ${page.errors.join("; ")}`);
        }
        return result;
    } finally {
        await browser.close();
        await server.close();
    }
}

const ms = (v) => `${v.toFixed(2)} ms`;
const verdict = (ok) => (ok ? "within target" : "OVER TARGET");

async function main() {
    const options = parseArguments(process.argv.slice(2));
    if (!fs.existsSync(path.join(options.site, "index.html"))) {
        throw new Error(`no built site at ${options.site} (cmake --preset web && cmake --build --preset web)`);
    }
    if (findChromium() === null) {
        throw new Error("no Chromium: install Debian's chromium package or set CHROMIUM");
    }
    const report = { site: options.site, sizes: sizes(options.site), runs: [] };
    const s = report.sizes;
    console.log(`Site ${options.site}: ${s.count} files`);
    console.log(`${"file".padEnd(28)} ${"bytes".padStart(10)} ${"gzip -9".padStart(10)}`);
    for (const row of s.files) {
        console.log(`${row.file.padEnd(28)} ${String(row.raw).padStart(10)} ${String(row.gzip).padStart(10)}`);
    }
    console.log(`${"total".padEnd(28)} ${String(s.total.raw).padStart(10)} ${String(s.total.gzip).padStart(10)}` +
        `   (${(s.total.raw / 1e6).toFixed(2)} MB raw, ${(s.total.gzip / 1e6).toFixed(2)} MB gzip; ` +
        `target 8 MB: ${verdict(s.total.raw <= kSizeTarget)})`);

    for (let i = 0; i < options.runs; ++i) {
        const result = await run(options.site, options, i);
        report.runs.push(result);
        const line = [`run ${i + 1}: first frame ${ms(result.firstFrameMs)}, all ${result.artFiles} sprites in by ` +
                `${ms(result.artLoadedMs)} (after a reload: first frame ${ms(result.warmFirstFrameMs)})`,
            `swipe: work mean ${ms(result.swipe.work.mean)} p95 ${ms(result.swipe.work.p95)} ` +
                `over ${result.swipe.work.n} frames, ${(1000 / result.swipe.interval.mean).toFixed(1)} fps`];
        if (result.harvest) {
            line.push(`harvest: work mean ${ms(result.harvest.work.mean)} p95 ${ms(result.harvest.work.p95)} ` +
                `max ${ms(result.harvest.work.max)} over ${result.harvest.work.n} frames, ` +
                `${(1000 / result.harvest.interval.mean).toFixed(1)} fps, +${result.harvest.coins} coins`);
        }
        console.log(line.join("; "));
    }
    const first = summary(report.runs.map((r) => r.firstFrameMs));
    const artIn = summary(report.runs.map((r) => r.artLoadedMs));
    const work = summary(report.runs.flatMap((r) => [r.swipe.work.mean]));
    const p95 = summary(report.runs.map((r) => r.swipe.work.p95));
    report.summary = { firstFrame: first, artLoaded: artIn, swipeWorkMean: work, swipeWorkP95: p95 };
    console.log(`first frame over ${first.n} cold runs: median ${ms(first.median)}, worst ${ms(first.max)} ` +
        `(target 2 s: ${verdict(first.max <= kFirstFrameTargetMs)}); every sprite in by median ` +
        `${ms(artIn.median)}, worst ${ms(artIn.max)}`);
    console.log(`frame work while swiping over ${work.n} runs: mean of means ${ms(work.mean)}, ` +
        `worst p95 ${ms(p95.max)} (target 8 ms: ${verdict(p95.max <= kFrameWorkTargetMs)})`);
    const harvest = report.runs.find((r) => r.harvest)?.harvest;
    if (harvest) {
        console.log(`frame work while harvesting (1 run): mean ${ms(harvest.work.mean)}, p95 ${ms(harvest.work.p95)} ` +
            `(target 8 ms: ${verdict(harvest.work.p95 <= kFrameWorkTargetMs)})`);
    }
    if (options.json) {
        fs.writeFileSync(options.json, JSON.stringify(report, null, 2) + "\n");
    }
}

main().catch((error) => {
    console.error(`web_bench: ${error.message}`);
    process.exit(1);
});
