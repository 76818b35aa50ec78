// The page's budgets, in headless Chromium on this machine: what a first visit transfers
// (gzip), how soon the title shows, and the main thread's work per game frame over a level.
//   ZB_WEB_PAGE=build/web/page ZB_RUN_DIR=build/run node bench/web/web_bench.mjs
import { readdirSync, readFileSync, statSync } from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import * as web from "../../tests/web/fixture.mjs";

const why = web.missing();
if (why) {
  console.log(`web_bench: ${why}`);
  process.exit(77);
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[sorted.length >> 1] : NaN;
}

const context = await web.start();
try {
  // What the first visit fetched, each file's gzip size (as a server that compresses sends it).
  const page = await web.open_page(context, "?clock-start=0");
  await page.waitForFunction(() => window.zabrikPage.firstFrameMs !== null, { timeout: 10000 });
  const first_frame = await page.evaluate(() => window.zabrikPage.firstFrameMs);
  const fetched = [...new Set(page.requests.map((u) => new URL(u).pathname))]
    .map((p) => (p === "/" ? "/index.html" : p)).filter((p) => !p.startsWith("/fixtures/"));
  let total = 0;
  for (const name of fetched) {
    const file = path.join(web.page_dir, name);
    const bytes = readFileSync(file);
    const gzip = zlib.gzipSync(bytes, { level: 9 }).length;
    total += gzip;
    console.log(`  ${name.padEnd(24)} ${String(bytes.length).padStart(9)} bytes, gzip ${gzip}`);
  }
  await page.close();
  console.log(`transfer of a first visit (gzip):   ${(total / 1e6).toFixed(2)} MB   (goal: at most 3 MB)`);
  console.log(`first title frame after the load:   ${first_frame.toFixed(0)} ms   (goal: within 1000 ms)`);
  const all = readdirSync(web.page_dir).reduce((sum, n) =>
    sum + zlib.gzipSync(readFileSync(path.join(web.page_dir, n))).length, 0);
  console.log(`  the whole folder, gzip:            ${(all / 1e6).toFixed(2)} MB (MIDI music's files are fetched when it is first played)`);

  // A level played: level 1's proof on the page's own clock.
  const keys = readFileSync(path.join(web.source_root, "tests/play/proofs/level_01.keys"), "utf8");
  const url = context.fixture("level_01.keys", keys);
  const play = await web.open_page(context, `?clock-start=0&keys=${url}&ticks=210`);
  await web.ended(play, 60000);
  const work = await play.evaluate(() => window.zabrikPage.frameWorkMs);
  const late = await play.evaluate(() => window.zabrikPage.lateSteps);
  await play.close();
  console.log(`main thread's work per game frame:  median ${median(work).toFixed(3)} ms, ` +
    `90th ${[...work].sort((a, b) => a - b)[Math.floor(work.length * 0.9)].toFixed(3)} ms, ` +
    `max ${Math.max(...work).toFixed(2)} ms over ${work.length} frames, ${late} steps late   (goal: median at most 1 ms)`);
} finally {
  await context.close();
}
