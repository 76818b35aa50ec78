// The same key script gives the same trace in the page as in the native game, byte for byte:
// every level proof and the title and menu scenarios on the page's virtual clock (--headless,
// as the native tests run them), and on the page's real clock from performance.now() too.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import * as web from "./fixture.mjs";

const skip = web.missing();
const proofs_dir = path.join(web.source_root, "tests/play/proofs");
const scenarios_dir = path.join(web.source_root, "tests/web/scenarios");
const proofs = skip ? [] : readdirSync(proofs_dir).filter((n) => n.endsWith(".keys")).sort();
const scenarios = readdirSync(scenarios_dir).filter((n) => n.endsWith(".keys")).sort();

function last_tick(keys) {
  return Math.max(0, ...keys.split("\n").filter((l) => /^\d/.test(l)).map((l) => parseInt(l)));
}

describe("the page's trace", { skip: skip ?? false }, () => {
  let context;
  before(async () => {
    context = await web.start();
  });
  after(async () => {
    await context?.close();
  });

  async function compare(keys, query, ticks) {
    const url = context.fixture(`k${Math.random().toString(36).slice(2)}.keys`, keys);
    const args = ["--clock-start", "0", ...(ticks ? ["--ticks", String(ticks)] : [])];
    const native = await web.native_run(args, keys);
    assert.ok(native.trace.length > 0, "the native run wrote a trace");
    await web.on_time(async (use) => {
      const page = use(await web.open_page(context,
        `?${query}&clock-start=0&keys=${url}&trace=1${ticks ? `&ticks=${ticks}` : ""}`));
      const status = await web.ended(page, 120000);
      assert.equal(web.first_difference(web.trace_of(page), native.trace), null);
      assert.equal(status, native.status);
      assert.deepEqual(page.problems, []);
      await page.close();
    });
  }

  for (const name of proofs) {
    test(`${name} on the virtual clock`, { timeout: 120000 }, async () => {
      const keys = readFileSync(path.join(proofs_dir, name), "utf8");
      await compare(keys, "headless=1", last_tick(keys) + 40);
    });
  }
  for (const name of scenarios) {
    test(`${name} on the virtual clock`, { timeout: 60000 }, async () => {
      await compare(readFileSync(path.join(scenarios_dir, name), "utf8"), "headless=1", 400);
    });
  }

  // The page's own device: real time, a wait that yields to the browser each clock step. It
  // lets go of the keys a script left held once the script is over, as the window does, so the
  // run ends just after the last key.
  test("level_01.keys on the page's clock", { timeout: 120000 }, async () => {
    const keys = readFileSync(path.join(proofs_dir, "level_01.keys"), "utf8");
    await compare(keys, "scaling=sharp", last_tick(keys) + 1);
  });
  test("title_and_menu.keys on the page's clock", { timeout: 120000 }, async () => {
    await compare(readFileSync(path.join(scenarios_dir, "title_and_menu.keys"), "utf8"),
      "scaling=integer", 300);
  });
});
