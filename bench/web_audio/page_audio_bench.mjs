// The page's music budgets: FM rendering as a share of one core (render time per second of
// sound, on the page's main thread where the driver renders), and the worklet's underruns over
// 60 s of the game's tune in headless Chromium, then the same for its MIDI version; beside
// them, the FM render in node's wasm and natively, one after the other in this run, and their
// ratio.
//   ZB_WEB_PAGE, ZB_RUN_DIR, ZB_PAGE_RENDER as for tests/web_audio; SECONDS (60) of play.
import { execFileSync } from "node:child_process";
import { readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import * as web from "../../tests/web/fixture.mjs";

const seconds = Number(process.env.SECONDS_OF_PLAY || 60);
const why = web.missing();
if (why) {
  console.log(`skipped: ${why}`);
  process.exit(0);
}

function wasm_render_ms(rate, steps) {
  const page = web.page_dir;
  const file = path.join(page, "sbsim-page.js");
  const module = { exports: {} };
  new Function("module", "exports", "require", "__dirname", "__filename",
               readFileSync(file, "utf8"))(module, module.exports, createRequire(file), page, file);
  return module.exports({
    wasmBinary: readFileSync(path.join(page, "sbsim-page.wasm")),
    locateFile: (name) => path.join(page, name),
  }).then((m) => {
    m._zb_page_driver_start(rate, 0);
    m.ccall("zb_page_driver_music", "string", ["string"], ["/play:zabrik.cmf /repeat:-1 /tempo:110"]);
    const began = performance.now();
    for (let i = 0; i < steps; ++i) m._zb_page_driver_render(1);
    return performance.now() - began;
  });
}

function native_render_ms(rate, steps) {
  const folder = web.temp_folder("bench");
  try {
    const began = performance.now();
    execFileSync(process.env.ZB_PAGE_RENDER, [String(rate), String(steps),
      path.join(folder, "sound.f32"), "0:/play:zabrik.cmf /repeat:-1 /tempo:110"],
      { cwd: web.run_dir });
    return performance.now() - began;
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

const context = await web.start();
try {
  const page = await web.open_page(context, "");
  await page.waitForFunction(() => window.zabrikAudio, { timeout: 10000 });
  await page.mouse.click(10, 300);
  await page.waitForFunction(() => window.zabrikAudio.started, { timeout: 10000 });
  await page.evaluate(() =>
    window.zabrikBridge.runCommand(["music", "/play:zabrik.cmf", "/repeat:-1", "/tempo:110"]));
  async function measure(kind, goal) {
    const from = await page.evaluate(() => ({ ...window.zabrikAudio }));
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const to = await page.evaluate(() => ({ ...window.zabrikAudio }));
    const sound_s = (to.steps - from.steps) / 100;
    const share = (to.renderMs - from.renderMs) / 1000 / sound_s;
    console.log(`page, ${seconds} s at ${to.rate} Hz: ${kind} render ` +
                `${(100 * share).toFixed(2)} % of one core (goal at most ${goal} %), ` +
                `${to.underruns - from.underruns} underruns (goal 0), rendering ` +
                `${to.stepsAhead} steps of 10 ms ahead at the end, ${sound_s.toFixed(1)} s of ` +
                "sound rendered");
    return to;
  }
  const to = await measure("FM", 3);
  await page.evaluate(() =>
    window.zabrikBridge.runCommand(["music", "/stop", "/play:zabrik.mid"]));
  await page.waitForFunction(() => !["absent", "loading"].includes(window.zabrikAudio.midi),
    { timeout: 30000 });
  await measure("MIDI", 10);
  const steps = 1000;
  const wasm = await wasm_render_ms(to.rate, steps);
  const native = native_render_ms(to.rate, steps);
  console.log(`10 s of the tune rendered at once: wasm in node ${wasm.toFixed(0)} ms ` +
              `(${(wasm / 100).toFixed(2)} % of one core), native ${native.toFixed(0)} ms ` +
              `(program start included), ratio ${(wasm / native).toFixed(2)}`);
  await page.close();
} finally {
  await context.close();
}
