// The page's files: a level pack opened from a file plays as zabrik --levels does, one that
// cannot be read is named with why, and a data file damaged or missing ends the game as it
// does natively. Nothing is fetched from another site and nothing is logged as a problem.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, readdirSync, readFileSync, rmSync, symlinkSync,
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

// The first shipped level alone as a pack, first.zb in `folder`, with its proof as first.keys.
function first_level_pack(folder) {
  const level = readdirSync(path.join(web.source_root, "data/levels"))
    .filter((n) => n.endsWith(".lvl")).sort()[0];
  const pack = path.join(folder, "first.zb");
  execFileSync(path.join(web.run_dir, "../tools/levels/zb_levels"),
    ["compile", pack, path.join(web.source_root, "data/levels", level)]);
  const keys = readFileSync(path.join(proofs, "level_01.keys"), "utf8");
  writeFileSync(path.join(folder, "first.keys"), keys);
  return { pack, keys_file: path.join(folder, "first.keys"), keys };
}

describe("the page's files", { skip: skip ?? false }, () => {
  let context;
  before(async () => {
    context = await web.start();
  });
  after(async () => {
    await context?.close();
  });

  test("a pack opened from a file plays as zabrik --levels does", { timeout: 150000 },
    async () => {
      const folder = web.temp_folder("pack");
      try {
        const { pack, keys } = first_level_pack(folder);
        const ticks = last_tick(keys) + 1;
        const native = await web.native_run(["--clock-start", "0", "--ticks", String(ticks),
          "--levels", pack], keys);
        await web.on_time(async (use) => {
          const page = use(await web.open_page(context, `?clock-start=0&trace=1&ticks=${ticks}`));
          await page.waitForFunction(() => window.zabrikPage.firstFrameMs !== null);
          const input = await page.$("#pack-file");
          await Promise.all([page.waitForNavigation(),
            input.uploadFile(pack, path.join(folder, "first.keys"))]);
          page.log.length = 0;
          assert.equal(await web.ended(page, 60000), native.status);
          assert.match(page.url(), /pack=opened/);
          assert.equal(web.first_difference(web.trace_of(page), native.trace), null);
          assert.deepEqual(page.problems, []);
          web.same_site_only(context, page);
          await page.close();
        });
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
    });

  // Dropped as a player drops files from a file manager (the browser's own drag input), on the
  // page's virtual clock: what counts here is the pack the game gets.
  test("a pack dropped on the page plays as zabrik --levels does", { timeout: 90000 },
    async () => {
      const folder = web.temp_folder("pack");
      try {
        const { pack, keys_file, keys } = first_level_pack(folder);
        const damaged = path.join(folder, "damaged.zb");
        const bytes = readFileSync(pack);
        writeFileSync(damaged, bytes.subarray(0, bytes.length >> 1));
        const wrong_keys = path.join(folder, "wrong.keys");
        writeFileSync(wrong_keys, "150 tap Enter\n160 frobnicate Space\n");
        const ticks = last_tick(keys) + 40;
        const cases = [
          { what: "a pack with its keys", files: [pack, keys_file], keys, ends: /Exiting to DOS/ },
          { what: "a pack alone", files: [pack], keys: null, ends: /^$/ }, // at the title still
          { what: "a damaged pack", files: [damaged, keys_file], keys, ends: /An error has occured/ },
          { what: "keys alone", files: [keys_file], why: /^A level pack is a \.zb file/ },
          // refused as natively, where the message names the keys file by its path there
          { what: "keys with a mistake", files: [pack, wrong_keys],
            keys: readFileSync(wrong_keys, "utf8"), ends: /^$/, path: "/packs/first.keys" },
        ];
        for (const c of cases) {
          const page = await web.open_page(context,
            `?headless=1&clock-start=0&trace=1&ticks=${ticks}`);
          await web.ended(page);
          const cdp = await page.createCDPSession();
          const drag = { items: [], files: c.files, dragOperationsMask: 1 };
          const drop = async () => {
            for (const type of ["dragEnter", "dragOver", "drop"])
              await cdp.send("Input.dispatchDragEvent", { type, x: 200, y: 150, data: drag });
          };
          if (c.why) {
            await drop();
            await page.waitForFunction(() => !document.getElementById("message").hidden);
            assert.match(await page.$eval("#message", (e) => e.textContent), c.why, c.what);
            assert.doesNotMatch(page.url(), /pack=opened/, c.what);
          } else {
            const native = await web.native_run(["--clock-start", "0", "--ticks", String(ticks),
              "--levels", c.files[0]], c.keys);
            assert.match(native.stdout, c.ends, c.what);
            await Promise.all([page.waitForNavigation(), drop()]);
            page.log.length = 0;
            assert.equal(await web.ended(page), native.status, c.what);
            assert.match(page.url(), /pack=opened/, c.what);
            assert.equal(web.first_difference(web.trace_of(page), native.trace), null, c.what);
            assert.equal(await page.evaluate(() => window.zabrikPage.output.join("\n")),
              native.stdout.replace(/\n$/, ""), c.what);
            const message = await page.$eval("#message", (e) => (e.hidden ? "" : e.textContent));
            assert.equal(c.path ? message.replace(c.path, "keys.txt") : message,
              native.status === 2 ? native.stderr.trim() : "", c.what);
          }
          assert.deepEqual(page.problems, [], c.what);
          web.same_site_only(context, page);
          await page.close();
        }
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
    });

  test("a pack that cannot be read is named with why", { timeout: 60000 }, async () => {
    const cases = [
      { levels: "/fixtures/none.zb", why: /Level pack \/fixtures\/none\.zb cannot be read: HTTP 404/ },
      { levels: "https://example.com/pack.zb", why: /is not on this site/ },
    ];
    for (const c of cases) {
      const page = await web.open_page(context, `?levels=${encodeURIComponent(c.levels)}`);
      await web.ended(page);
      const message = await page.$eval("#message", (e) => (e.hidden ? "" : e.textContent));
      assert.match(message, c.why, c.levels);
      assert.deepEqual(page.problems.filter((p) => !p.includes("404")), []);
      web.same_site_only(context, page);
      await page.close();
    }
  });

  // A copy of the page beside the built one, with its data package or program changed as each
  // case says; the native game runs on the same change to its data folder.
  test("a damaged or missing data file ends as natively", { timeout: 120000 }, async () => {
    const script = readFileSync(path.join(web.page_dir, "zabrik.js"), "utf8");
    const data = readFileSync(path.join(web.page_dir, "zabrik.data"));
    const wasm = readFileSync(path.join(web.page_dir, "zabrik.wasm"));
    // Where a file is in the package, from the loader's list in zabrik.js.
    const entry = (name) => {
      const m = script.match(new RegExp(`"filename":"([^"]*/${name.replace(".", "\\.")})",` +
        `"start":(\\d+),"end":(\\d+)`));
      assert.ok(m, `${name} in the package`);
      return { path: m[1], start: Number(m[2]), end: Number(m[3]) };
    };
    const pix = entry("zbla.pix");
    const damaged = Buffer.from(data);
    damaged.fill(0xff, pix.start, pix.start + 4); // the picture's size words
    const levels = entry("levels.zb");
    const cases = [
      {
        what: "a damaged picture", // the game's own error screen
        page: { data: damaged, script, wasm },
        native: (dir) => writeFileSync(path.join(dir, "zbla.pix"), damaged.subarray(pix.start, pix.end)),
      },
      {
        what: "the levels left out of the package", // the game names what it looked for
        page: { data, script: script.replace(`"${levels.path}"`, `"${levels.path}.gone"`), wasm },
        native: (dir) => rmSync(path.join(dir, "levels.zb")),
        // where an installed game has its data
        message: /^zabrik: cannot find levels\.zb; looked for:\n(.*\n)*  \/usr\/share\/zabrik\/levels\.zb$/,
        stderr: /^zabrik: cannot find levels\.zb; looked for:/,
      },
      {
        what: "no data package", // the page names it before the game can start
        page: { data: null, script, wasm },
        native: (dir) => readdirSync(dir).forEach((name) => rmSync(path.join(dir, name))),
        message: /^Game data zabrik\.data cannot be read: HTTP 404/,
        stderr: /^zabrik: cannot find zbla\.pix/,
        logged: [/404/],
      },
      // The page's own program, which no native game lacks.
      {
        what: "no program",
        page: { data, script, wasm: null },
        message: /^The game's program zabrik\.wasm cannot be read: HTTP 404/,
        logged: [/404/],
      },
      {
        what: "a program served as plain bytes", // compiled once it is all there, and plays
        page: { data, script, wasm },
        native: () => {},
        query: "?headless=1&clock-start=0&ticks=100",
        async setup(page) {
          await page.setRequestInterception(true);
          page.on("request", (r) => (r.url().endsWith("/zabrik.wasm") ?
            r.respond({ status: 200, contentType: "application/octet-stream", body: wasm }) :
            r.continue()));
        },
      },
      {
        what: "a damaged program",
        page: { data, script, wasm: wasm.subarray(0, wasm.length >> 1) },
        message: /^The game's program zabrik\.wasm cannot be started: WebAssembly\.instantiate/,
      },
    ];
    const folder = web.temp_folder("page");
    const server = await serve({ "/": folder });
    try {
      const origin = `http://127.0.0.1:${server.address().port}`;
      for (const name of readdirSync(web.page_dir))
        if (!["zabrik.data", "zabrik.js", "zabrik.wasm"].includes(name))
          symlinkSync(path.join(web.page_dir, name), path.join(folder, name));
      for (const c of cases) {
        for (const [name, bytes] of [["zabrik.data", c.page.data], ["zabrik.js", c.page.script],
          ["zabrik.wasm", c.page.wasm]]) {
          rmSync(path.join(folder, name), { force: true });
          if (bytes) writeFileSync(path.join(folder, name), bytes);
        }
        let native = { status: 1, stdout: "", stderr: "" };
        if (c.native) {
          const native_dir = web.temp_folder("native-data");
          for (const name of ["zbla.pix", "pal.stp", "levels.zb"])
            copyFileSync(path.join(web.run_dir, name), path.join(native_dir, name));
          copyFileSync(path.join(web.source_root, "data/setup.zb"),
            path.join(native_dir, "setup.zb"));
          c.native(native_dir);
          native = await web.native_run_in(native_dir, ["--clock-start", "0", "--ticks", "100"]);
        }
        const page = await web.open_page({ ...context, origin },
          c.query ?? "?clock-start=0&ticks=100", { setup: c.setup });
        assert.equal(await web.ended(page), native.status, c.what);
        const output = await page.evaluate(() => window.zabrikPage.output.join("\n"));
        assert.equal(output, native.stdout.replace(/\n$/, ""), c.what);
        const message = await page.$eval("#message", (e) => (e.hidden ? "" : e.textContent));
        if (c.message) {
          assert.match(message, c.message, c.what);
          if (c.stderr) assert.match(native.stderr, c.stderr, c.what);
        } else {
          assert.equal(message, "", c.what);
          assert.equal(await page.$eval("#ended", (e) => e.hidden), false, c.what);
        }
        const logged = c.logged ?? [];
        assert.deepEqual(page.problems.filter((p) => !logged.some((l) => l.test(p))), [], c.what);
        web.same_site_only({ origin }, page);
        await page.close();
      }
    } finally {
      await new Promise((resolve) => server.close(resolve));
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
