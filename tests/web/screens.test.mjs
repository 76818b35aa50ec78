// The canvas shows what the native game's --screenshot writes: at the title, the menu, the
// quick help and in a level, pixel for pixel at scale 1, and at scale 3 with integer scaling
// every pixel three by three. The PNG files the page writes for ?screenshot= are the same too,
// and so is the one F12 downloads.
import assert from "node:assert/strict";
import { readdirSync, readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import * as web from "./fixture.mjs";
import { compare, enlarge, read_png } from "./png.mjs";

const skip = web.missing();
const keys = readFileSync(path.join(web.source_root, "tests/shell/screens/reference_keys.txt"),
  "utf8");
const ticks = { title: 145, menu: 162, help: 190, level: 240 };

describe("the page's picture", { skip: skip ?? false }, () => {
  let context, native;
  before(async () => {
    context = await web.start();
    native = await web.native_run(["--clock-start", "0", "--ticks", "241",
      ...Object.values(ticks).flatMap((t) => ["--screenshot", `${t}:shot-${t}.png`])], keys);
  });
  after(async () => {
    await context?.close();
  });

  for (const scale of [1, 3]) {
    test(`at scale ${scale}, integer`, { timeout: 150000 }, () => web.on_time(async (use) => {
      const url = context.fixture(`reference-${scale}.keys`, keys);
      const shots = Object.values(ticks).map((t) => `&screenshot=${t}`).join("");
      const page = use(await web.open_page(context,
        `?keys=${url}&clock-start=0&ticks=241&aspect=0&scaling=integer${shots}`,
        { width: 320 * scale, height: 200 * scale }));
      assert.equal(await web.ended(page, 80000), 124);
      const { canvasShots, screenshots } = await page.evaluate(() => window.zabrikPage);
      for (const [what, tick] of Object.entries(ticks)) {
        const expected = read_png(native.files[`shot-${tick}.png`]);
        const name = `/shots/zabrik-${tick}.png`;
        const shown = canvasShots[name];
        assert.ok(shown, `no canvas at tick ${tick}`);
        const canvas = { width: shown.width, height: shown.height,
          rgba: Buffer.from(shown.rgba, "base64") };
        const on_canvas = compare(canvas, enlarge(expected, scale));
        assert.equal(on_canvas.differ, 0, `${what}: the canvas differs first at ${on_canvas.first}`);
        const written = read_png(Buffer.from(screenshots[name].split(",")[1], "base64"));
        const in_file = compare(written, expected);
        assert.equal(in_file.differ, 0, `${what}: the page's PNG differs first at ${in_file.first}`);
      }
      assert.deepEqual(page.problems, []);
      await page.close();
    }));
  }

  // The title, settled, waits for a key until the tick limit ends the run; a key then starts
  // the game again.
  test("F12 downloads the picture; a key plays again", { timeout: 120000 }, async () => {
    const title = await web.native_run(["--clock-start", "0", "--ticks", "200",
      "--screenshot", "199:title.png"]);
    const settled = title.trace.split("\n").filter(Boolean).map((l) => JSON.parse(l)).at(-1);
    const folder = web.temp_folder("downloads");
    try {
      await web.on_time(async (use) => {
        for (const name of readdirSync(folder)) rmSync(path.join(folder, name));
        const page = use(await web.open_page(context, "?clock-start=0&trace=1&ticks=200",
          { width: 640, height: 400 }));
        const cdp = await page.createCDPSession();
        await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: folder });
        const until = async (what, seconds, done) => {
          for (const deadline = Date.now() + seconds * 1000; !done();) {
            assert.ok(Date.now() < deadline, `${what} within ${seconds} s`);
            await new Promise((resolve) => setTimeout(resolve, 50));
          }
        };
        await until("the title settled", 20, () => web.trace_of(page).includes(
          `{"tick":${settled.tick},`));
        const browser_keys = await web.watch_browser_keys(page);
        await page.keyboard.press("F12");
        let shots = [];
        await until("a screenshot downloaded", 10, () => (shots = readdirSync(folder)
          .filter((n) => /^zabrik-\d{8}-\d{6}\.png$/.test(n))).length > 0);
        const shot = compare(read_png(readFileSync(path.join(folder, shots[0]))),
          read_png(title.files["title.png"]));
        assert.equal(shot.differ, 0, `the downloaded picture differs first at ${shot.first}`);
        assert.deepEqual(await browser_keys(), [], "F12 went to the browser");
        assert.equal(await web.ended(page), 124);
        assert.equal(web.first_difference(web.trace_of(page), title.trace), null, "F12 is the page's");
        assert.equal(await page.$eval("#ended", (e) => e.hidden), false);
        await Promise.all([page.waitForNavigation(), page.keyboard.press("Space")]);
        await page.waitForFunction(() => window.zabrikPage.firstFrameMs !== null,
          { timeout: 10000 });
        assert.deepEqual(page.problems, []);
        await page.close();
      });
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
