// Not run yet (work in progress, named so that ctest does not pick it up): the settings and
// the damaged or missing data file. The page's files: the settings kept in the browser across reloads and reset from the page,
// a level pack opened from a file or a URL, and what natively ends in a message or the game's
// own error screen ends so in the page too (a data file missing or damaged, a pack that
// cannot be read). Nothing is fetched from another site and nothing is logged as a problem.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, readdirSync, readFileSync, rmSync, symlinkSync,
  writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import * as web from "./fixture.mjs";
import { serve } from "../../web/serve.mjs";

const skip = web.missing();
const proofs = path.join(web.source_root, "tests/play/proofs");

function last_tick(keys) {
  return Math.max(0, ...keys.split("\n").filter((l) => /^\d/.test(l)).map((l) => parseInt(l)));
}

// The text screen the game left, as the page printed it (its standard output).
function text_screen(page) {
  return page.log.filter((line) => !line.startsWith('{"tick":') && !line.startsWith("zabrik:"))
    .join("\n");
}

function same_site_only(context, page) {
  const foreign = page.requests.filter((url) => !url.startsWith(context.origin) &&
    !url.startsWith("data:") && !url.startsWith("blob:"));
  assert.deepEqual(foreign, [], "requests to other sites");
}

describe("the page's files", { skip: skip ?? false }, () => {
  let context;
  before(async () => {
    context = await web.start();
  });
  after(async () => {
    await context?.close();
  });

  test("settings are made once, survive a reload and reset from the page", { timeout: 90000 },
    async () => {
      const page = await web.open_page(context, "?clock-start=0&trace=1&ticks=20");
      await web.ended(page);
      const settings = (name) => page.evaluate((n) => window.zabrikPage.settings.read(n), name);
      const made = { setup: await settings("setup.zb"), toml: await settings("zabrik.toml") };
      assert.equal(made.setup, readFileSync(path.join(web.source_root, "data/setup.zb"), "latin1"));
      assert.match(made.toml, /\[window\]/);
      assert.ok(web.trace_of(page).includes('"phase":"command"'), "the default plays music");
      // Music off, and a line of the player's own in zabrik.toml.
      await page.evaluate(() => window.zabrikPage.settings.write("setup.zb", "01zabrik.cmf\r\n"));
      const toml = made.toml + "\n# mine\n";
      await page.evaluate((t) => window.zabrikPage.settings.write("zabrik.toml", t), toml);
      page.log.length = 0;
      await page.reload();
      await web.ended(page);
      assert.equal(await settings("setup.zb"), "01zabrik.cmf\r\n");
      assert.equal(await settings("zabrik.toml"), toml);
      assert.ok(!web.trace_of(page).includes('"phase":"command"'), "music is off after the reload");
      // The settings link shows them; reset puts the defaults back at the next start.
      await page.click("#settings-link");
      const shown = await page.$eval("#setup-text", (e) => e.textContent);
      assert.equal(shown, "01zabrik.cmf\r\n");
      await Promise.all([page.waitForNavigation(), page.click("#settings-reset")]);
      await web.ended(page);
      assert.equal(await settings("setup.zb"), made.setup);
      assert.equal(await settings("zabrik.toml"), made.toml);
      assert.deepEqual(page.problems, []);
      same_site_only(context, page);
      await page.close();
    });

  // A copy of the page whose data package holds a damaged picture file, or lacks the levels.
  test("a damaged or missing data file ends as natively", { timeout: 90000 }, async () => {
    const folder = web.temp_folder("page");
    try {
      for (const name of readdirSync(web.page_dir))
        if (name !== "zabrik.data" && name !== "zabrik.js")
          symlinkSync(path.join(web.page_dir, name), path.join(folder, name));
      const script = readFileSync(path.join(web.page_dir, "zabrik.js"), "utf8");
      const data = readFileSync(path.join(web.page_dir, "zabrik.data"));
      const entry = (name) => {
        const m = script.match(new RegExp(`"filename":"([^"]*/${name.replace(".", "\\.")})",` +
          `"start":(\\d+),"end":(\\d+)`));
        return { path: m[1], start: Number(m[2]), end: Number(m[3]) };
      };
      const cases = [
        {
          what: "a damaged picture",
          change(native_dir) {
            const pix = entry("zbla.pix");
            const damaged = Buffer.from(data);
            damaged.fill(0xff, pix.start, pix.start + 4); // its size words
            writeFileSync(path.join(folder, "zabrik.data"), damaged);
            writeFileSync(path.join(folder, "zabrik.js"), script);
            writeFileSync(path.join(native_dir, "zbla.pix"), damaged.subarray(pix.start, pix.end));
          },
        },
        {
          what: "no levels",
          change(native_dir) {
            const levels = entry("levels.zb");
            writeFileSync(path.join(folder, "zabrik.data"), data);
            writeFileSync(path.join(folder, "zabrik.js"),
              script.replace(`"${levels.path}"`, `"${levels.path}.gone"`));
            rmSync(path.join(native_dir, "levels.zb"));
          },
        },
      ];
      const server = await serve({ "/": folder });
      const origin = `http://127.0.0.1:${server.address().port}`;
      try {
        for (const c of cases) {
          const native_dir = web.temp_folder("native-data");
          for (const name of ["zbla.pix", "pal.stp", "levels.zb"])
            copyFileSync(path.join(web.run_dir, name), path.join(native_dir, name));
          copyFileSync(path.join(web.source_root, "data/setup.zb"),
            path.join(native_dir, "setup.zb"));
          c.change(native_dir);
          const native = await web.native_run_in(native_dir, ["--clock-start", "0", "--ticks", "100"]);
          const page = await web.open_page({ ...context, origin }, "?clock-start=0&ticks=100");
          assert.equal(await web.ended(page), native.status, c.what);
          assert.equal(text_screen(page), native.stdout.replace(/\n$/, ""), c.what);
          if (native.status === 1 && native.stderr) {
            const message = await page.$eval("#message", (e) => e.textContent);
            assert.ok(message.includes("zabrik:"), `${c.what}: ${message}`);
          }
          await page.close();
        }
      } finally {
        await new Promise((resolve) => server.close(resolve));
      }
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
