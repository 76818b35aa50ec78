// The page's level packs: one opened from a file plays as zabrik --levels does, one that
// cannot be read is named with why. Nothing is fetched from another site and nothing is
// logged as a problem.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import * as web from "./fixture.mjs";

const skip = web.missing();
const proofs = path.join(web.source_root, "tests/play/proofs");

function last_tick(keys) {
  return Math.max(0, ...keys.split("\n").filter((l) => /^\d/.test(l)).map((l) => parseInt(l)));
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

  test("a pack opened from a file plays as zabrik --levels does", { timeout: 90000 },
    async () => {
      const folder = web.temp_folder("pack");
      try {
        const level = readdirSync(path.join(web.source_root, "data/levels"))
          .filter((n) => n.endsWith(".lvl")).sort()[0];
        const pack = path.join(folder, "first.zb");
        execFileSync(path.join(web.run_dir, "../tools/levels/zb_levels"),
          ["compile", pack, path.join(web.source_root, "data/levels", level)]);
        const keys = readFileSync(path.join(proofs, "level_01.keys"), "utf8");
        writeFileSync(path.join(folder, "first.keys"), keys);
        const ticks = last_tick(keys) + 1;
        const native = await web.native_run(["--clock-start", "0", "--ticks", String(ticks),
          "--levels", pack], keys);
        const page = await web.open_page(context, `?clock-start=0&trace=1&ticks=${ticks}`);
        await page.waitForFunction(() => window.zabrikPage.firstFrameMs !== null);
        const input = await page.$("#pack-file");
        await Promise.all([page.waitForNavigation(),
          input.uploadFile(pack, path.join(folder, "first.keys"))]);
        page.log.length = 0;
        assert.equal(await web.ended(page, 60000), native.status);
        assert.match(page.url(), /pack=opened/);
        assert.equal(web.first_difference(web.trace_of(page), native.trace), null);
        assert.deepEqual(page.problems, []);
        same_site_only(context, page);
        await page.close();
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
      same_site_only(context, page);
      await page.close();
    }
  });
});
