// The page's input for real: keys through the browser's own input (Input.dispatchKeyEvent) and
// a gamepad through a stubbed navigator.getGamepads walk and jump in level 1, and what the
// page recorded replays natively to the same trace; the browser gets none of the game's keys,
// and a page that loses focus lets go of them; Alt+Enter goes fullscreen; a hidden tab stops
// the clock.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import * as web from "./fixture.mjs";

const skip = web.missing();

function frames(page) {
  return web.trace_of(page).split("\n").filter(Boolean).map((line) => JSON.parse(line));
}

// Waits until a trace object satisfies `wanted`; returns it.
async function frame_where(page, wanted, what, timeout = 20000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const found = frames(page).find(wanted);
    if (found) return found;
    if (Date.now() > deadline) throw new Error(`no frame ${what} within ${timeout} ms`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Waits until the page's clock has moved `count` clock steps on (a game waiting for a key
// writes no frames meanwhile).
async function ticks_pass(page, count) {
  const start = await page.evaluate(() => window.zabrikBridge.clockMs());
  await page.waitForFunction((until) => window.zabrikBridge.clockMs() >= until,
    { timeout: 20000, polling: 20 }, start + count * 55);
}

// Presses until a frame of `phase` comes, as a player would when the screen does not change.
async function press_until(page, press, phase) {
  for (let i = 0; i < 20; ++i) {
    await press();
    try {
      return await frame_where(page, (f) => f.phase === phase, `of the ${phase}`, 1000);
    } catch {}
  }
  throw new Error(`no frame of the ${phase}`);
}

// Walked right and jumped in level 1, and the keys the page recorded give the same game
// natively.
async function check_walk_and_jump(page) {
  const play = frames(page).filter((f) => f.phase === "play" && f.level_number === 1);
  assert.ok(play.length > 0, "level 1 was played");
  const first = play[0];
  assert.ok(play.some((f) => f.player_x >= first.player_x + 16), "walked right");
  assert.ok(play.some((f) => f.rise_speed > 0 && f.player_y < first.player_y), "jumped");
  const record = await page.evaluate(() => window.zabrikPage.record);
  assert.ok(record && record.length > 0, "the page recorded the keys");
  const native = await web.native_run(["--clock-start", "0"], record);
  assert.equal(web.first_difference(web.trace_of(page), native.trace), null);
}

describe("the page's input", { skip: skip ?? false }, () => {
  let context, title_done;
  before(async () => {
    context = await web.start();
    // The title's last frame before it waits for a key. A key pressed earlier ends the title
    // without its delays, many frames at once; where a clock step falls among them, a record
    // replays a step off, so these walks let the title settle first.
    const native = await web.native_run(["--clock-start", "0", "--ticks", "200"]);
    title_done = native.trace.split("\n").filter(Boolean).map((l) => JSON.parse(l))
      .filter((f) => f.phase === "title").at(-1);
  });
  after(async () => {
    await context?.close();
  });

  test("keys walk and jump in level 1", { timeout: 150000 }, () => web.on_time(async (use) => {
    const page = use(await web.open_page(context, "?clock-start=0&trace=1&record=1"));
    const browser_keys = await web.watch_browser_keys(page);
    // Held for two clock steps, as a finger does: the menu reads the port, not the buffer.
    const tap = async (key) => {
      await page.keyboard.down(key);
      await ticks_pass(page, 2);
      await page.keyboard.up(key);
    };
    await frame_where(page, (f) => f.tick === title_done.tick, "of the settled title");
    await press_until(page, () => tap("Enter"), "menu"); // ends its wait for a key
    await ticks_pass(page, 12);
    await tap("Space"); // Start game
    await frame_where(page, (f) => f.phase === "play", "of play");
    await ticks_pass(page, 5);
    await page.keyboard.down("ArrowRight");
    await ticks_pass(page, 14);
    // Focus goes elsewhere with the key held, and comes back: the player slows to a stop.
    await page.evaluate(() => window.dispatchEvent(new Event("blur")));
    await ticks_pass(page, 2);
    await page.evaluate(() => window.dispatchEvent(new Event("focus")));
    await ticks_pass(page, 12);
    const stood = frames(page).at(-1);
    await ticks_pass(page, 4);
    assert.equal(frames(page).at(-1).player_x, stood.player_x, "walked on after losing focus");
    await page.keyboard.up("ArrowRight");
    await tap("ArrowUp");
    await ticks_pass(page, 10);
    await tap("F10");
    assert.equal(await web.ended(page), 0);
    assert.deepEqual(await browser_keys(), [], "keys the browser acted on");
    await check_walk_and_jump(page);
    assert.deepEqual(page.problems, []);
    await page.close();
  }));

  test("a gamepad walks and jumps in level 1", { timeout: 150000 }, () => web.on_time(async (use) => {
    const page = use(await web.open_page(context, "?clock-start=0&trace=1&record=1", {
      setup: (p) => p.evaluateOnNewDocument(() => {
        const pad = {
          index: 0, id: "test pad", connected: true, mapping: "standard", timestamp: 0,
          buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
          axes: [0, 0, 0, 0],
        };
        window.testPad = pad;
        navigator.getGamepads = () => [pad, null, null, null];
      }),
    }));
    const set = (change) => page.evaluate(change);
    const tap = async (button) => {
      await set(`window.testPad.buttons[${button}].pressed = true`);
      await ticks_pass(page, 2);
      await set(`window.testPad.buttons[${button}].pressed = false`);
      await ticks_pass(page, 2);
    };
    await frame_where(page, (f) => f.tick === title_done.tick, "of the settled title");
    await press_until(page, () => tap(0), "menu"); // A: Space on the title and the menu
    await ticks_pass(page, 12);
    await tap(0); // Start game
    await frame_where(page, (f) => f.phase === "play", "of play");
    await ticks_pass(page, 5);
    await set("window.testPad.axes[0] = 1"); // the left stick to the right
    await ticks_pass(page, 14);
    await set("window.testPad.axes[0] = 0");
    await tap(0); // A: Up in play
    await ticks_pass(page, 10);
    await tap(5); // the right shoulder leaves play, asking first
    await tap(5);
    assert.equal(await web.ended(page), 0);
    await check_walk_and_jump(page);
    assert.deepEqual(page.problems, []);
    await page.close();
  }));

  test("Alt+Enter goes fullscreen and back", { timeout: 30000 }, async () => {
    const page = await web.open_page(context, "?clock-start=0");
    await page.waitForFunction(() => window.zabrikPage.firstFrameMs !== null, { timeout: 10000 });
    const fullscreen = () => page.evaluate(() => document.fullscreenElement !== null);
    await page.keyboard.down("Alt");
    await page.keyboard.press("Enter");
    await page.keyboard.up("Alt");
    await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
    await page.keyboard.down("Alt");
    await page.keyboard.press("Enter");
    await page.keyboard.up("Alt");
    await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 5000 });
    assert.equal(await fullscreen(), false);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test("a hidden tab stops the game's clock", { timeout: 30000 }, async () => {
    const page = await web.open_page(context, "?clock-start=0&trace=1");
    await frame_where(page, (f) => f.tick >= 10, "at tick 10");
    // Another game in the tab in front: while it plays 36 clock steps, the hidden one stands.
    const other = await web.open_page(context, "?clock-start=0&trace=1");
    await other.bringToFront();
    await page.waitForFunction(() => document.hidden, { timeout: 5000 });
    const hidden_at = frames(page).at(-1).tick;
    const other_from = (await frame_where(other, (f) => f.tick >= 0, "in the tab in front")).tick;
    await frame_where(other, (f) => f.tick >= other_from + 36, "36 steps on in the tab in front");
    const after_hiding = frames(page).at(-1).tick;
    await page.bringToFront();
    await other.close();
    await frame_where(page, (f) => f.tick >= after_hiding + 10, "after the tab shows again");
    assert.ok(after_hiding - hidden_at <= 2, `the clock ran on hidden: ${hidden_at} to ${after_hiding}`);
    // Browsers hold a hidden tab's timers back anyway; the clock's time went on unless it
    // stopped, and the game would leap over it on its return (not run again when late: a
    // leap is late steps too).
    const back = frames(page).find((f) => f.tick > after_hiding).tick;
    assert.ok(back <= after_hiding + 4, `the game leapt from ${after_hiding} to ${back}`);
    assert.deepEqual(page.problems, []);
    assert.deepEqual(other.problems, []);
    await page.close();
  });
});
