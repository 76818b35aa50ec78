// The page's settings: setup.zb and zabrik.toml are made from the defaults at the first start,
// kept in the browser as the player left them over a reload, and put back to the defaults by
// the page's settings link.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import * as web from "./fixture.mjs";

const skip = web.missing();

describe("the page's settings", { skip: skip ?? false }, () => {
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
      // Music off, and a line of the player's own in zabrik.toml: kept, never overwritten.
      await page.evaluate(() => window.zabrikPage.settings.write("setup.zb", "01zabrik.cmf\r\n"));
      const toml = made.toml + "\n# mine\n";
      await page.evaluate((t) => window.zabrikPage.settings.write("zabrik.toml", t), toml);
      page.log.length = 0;
      await page.reload();
      await web.ended(page);
      assert.equal(await settings("setup.zb"), "01zabrik.cmf\r\n");
      assert.equal(await settings("zabrik.toml"), toml);
      // The settings link shows them; reset puts the defaults back at the next start.
      await page.click("#settings-link");
      const shown = await page.$eval("#setup-text", (e) => e.textContent);
      assert.equal(shown, "01zabrik.cmf\r\n");
      await Promise.all([page.waitForNavigation(), page.click("#settings-reset")]);
      await web.ended(page);
      assert.equal(await settings("setup.zb"), made.setup);
      assert.equal(await settings("zabrik.toml"), made.toml);
      assert.deepEqual(page.problems, []);
      web.same_site_only(context, page);
      await page.close();
    });
});
