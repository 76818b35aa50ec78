// The music in the page, in headless Chromium: what its AudioWorklet played equals this
// machine's render of the same requests at the same rate, sample for sample; no sound before
// the first gesture, the game's own commands, the volume and mute, and the player's answers.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import * as web from "../web/fixture.mjs";

const skip = web.missing() ?? (process.env.ZB_PAGE_RENDER ? null : "no ZB_PAGE_RENDER");

// This machine's render of `runs` ([step, tail]) at `rate`, as the page's driver functions
// give it: interleaved stereo floats.
function native_render(rate, steps, runs, { midi = false } = {}) {
  const folder = web.temp_folder("render");
  try {
    const file = path.join(folder, "sound.f32");
    execFileSync(process.env.ZB_PAGE_RENDER,
      [...(midi ? ["--midi"] : []), String(rate), String(steps), file,
       ...runs.map(([at, tail]) => `${at}:${tail}`)],
      { cwd: web.run_dir });
    const bytes = readFileSync(file);
    return new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The sound the worklet played, and how often it ran dry (a machine too busy to render in
// time: the benchmark counts those, here they only leave gaps between the same samples).
async function captured(page) {
  const c = await page.evaluate(async () => {
    const { sound, underruns } = await window.zabrikAudio.capture();
    const bytes = new Uint8Array(sound.buffer);
    let text = "";
    for (let i = 0; i < bytes.length; i += 32768)
      text += String.fromCharCode(...bytes.subarray(i, i + 32768));
    return { sound: btoa(text), underruns };
  });
  const bytes = Buffer.from(c.sound, "base64");
  return { sound: new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4),
           underruns: c.underruns };
}

// The level in decibels of each octave band (centres 31.5 Hz to 16 kHz) of the left channel
// of interleaved `sound`, through two cascaded band-pass biquads per band.
function octave_levels(sound, rate) {
  const levels = [];
  for (let centre = 31.25; centre < rate / 2.5; centre *= 2) {
    const w = (2 * Math.PI * centre) / rate, q = Math.SQRT2;
    const alpha = Math.sin(w) / (2 * q), a0 = 1 + alpha;
    const b0 = alpha / a0, a1 = (-2 * Math.cos(w)) / a0, a2 = (1 - alpha) / a0;
    const stage = [0, 0, 0, 0], next = [0, 0, 0, 0];
    let energy = 0;
    for (let i = 0; i < sound.length; i += 2) {
      let x = sound[i];
      for (const s of [stage, next]) {
        const y = b0 * x - b0 * s[1] - a1 * s[2] - a2 * s[3];
        s[1] = s[0];
        s[0] = x;
        s[3] = s[2];
        s[2] = y;
        x = y;
      }
      energy += x * x;
    }
    levels.push({ centre, db: 10 * Math.log10(energy + 1e-30) });
  }
  return levels;
}

// The first and the last sample louder than -60 dB, as frames.
function audible_span(sound) {
  let first = -1, last = -1;
  for (let i = 0; i < sound.length; ++i) {
    if (Math.abs(sound[i]) > 1e-3) {
      if (first < 0) first = i >> 1;
      last = i >> 1;
    }
  }
  return { first, last };
}

const audio = (page, what) => page.evaluate((w) => window.zabrikAudio[w], what);
const music = (page, ...words) =>
  page.evaluate((w) => window.zabrikBridge.runCommand(["music", ...w]), words);
// Until the worklet has played `step` steps of 10 ms.
const until_step = (page, step) =>
  page.waitForFunction((s) => window.zabrikAudio.played >= s, { timeout: 60000, polling: 20 },
    step);

// A click on the page: the gesture that lets it make sound.
async function gesture(page) {
  await page.waitForFunction(() => window.zabrikAudio, { timeout: 10000 });
  await page.mouse.click(10, 300);
  await page.waitForFunction(() => window.zabrikAudio.started, { timeout: 10000 });
}

describe("the page's music", { skip: skip ?? false }, () => {
  let context;
  before(async () => {
    context = await web.start();
  });
  after(async () => {
    await context?.close();
  });

  test("FM music equals the native render, stop and tempo changes too", { timeout: 120000 },
    async (t) => {
      const page = await web.open_page(context, "?audio=capture");
      await gesture(page);
      await music(page, "/play:zabrik.cmf", "/repeat:-1", "/tempo:110");
      const started = (await audio(page, "log"))[0][0];
      await until_step(page, started + 300);
      await music(page, "/transpose:-3", "/tempo:150");
      await until_step(page, started + 1000);  // ten seconds of the game's start
      await music(page, "/stop");
      const log = await audio(page, "log");
      const stopped = log[log.length - 1][0];
      await until_step(page, stopped + 30);
      const played = await captured(page);
      const rate = await audio(page, "rate");
      const frames = rate / 100;
      const steps = Math.floor(played.sound.length / 2 / frames);
      const native = native_render(rate, steps, log);
      t.diagnostic(`underruns: ${played.underruns}`);
      assert.ok(steps > stopped + 20, `only ${steps} steps played`);
      let differs = -1;
      for (let i = 0; i < 2 * frames * steps && differs < 0; ++i)
        if (!Object.is(played.sound[i], native[i])) differs = i;
      assert.equal(differs, -1,
        `sample ${differs}: ${played.sound[differs]} played, ${native[differs]} natively`);
      // The stop's fade (5 ms) is over within 10 ms, the limiter's look-ahead included.
      let last = 2 * frames * steps - 1;
      while (last > 0 && played.sound[last] === 0) --last;
      const after = (last >> 1) - stopped * frames;
      assert.ok(after > 0 && after <= rate * 0.01, `sound ${after} frames after the stop`);
      assert.deepEqual(page.problems, []);
      await page.close();
    });

  test("MIDI music matches the native render in every octave band, from start to end",
    { timeout: 120000 }, async (t) => {
      const page = await web.open_page(context, "?audio=capture");
      await gesture(page);
      await music(page, "/play:zabrik.mid");
      await page.waitForFunction(() => !["absent", "loading"].includes(window.zabrikAudio.midi),
        { timeout: 30000 });
      assert.equal(await audio(page, "midi"), "ready");
      const started = (await audio(page, "log"))[0][0];
      await until_step(page, started + 800);
      await music(page, "/stop");
      await until_step(page, started + 850);
      const played = await captured(page);
      const rate = await audio(page, "rate");
      const log = await audio(page, "log");
      const native = native_render(rate, started + 850, log, { midi: true });
      const frames = 2 * (rate / 100) * (started + 850);
      const here = played.sound.subarray(0, frames), there = native.subarray(0, frames);
      const a = audible_span(here), b = audible_span(there);
      assert.ok(a.first >= 0, "the page played MIDI music");
      assert.ok(Math.abs(a.first - b.first) <= rate / 100, `starts ${a.first} / ${b.first}`);
      assert.ok(Math.abs(a.last - b.last) <= rate / 100, `ends ${a.last} / ${b.last}`);
      const page_levels = octave_levels(here, rate), native_levels = octave_levels(there, rate);
      const loudest = Math.max(...native_levels.map((l) => l.db));
      t.diagnostic(native_levels.map((l, i) =>
        `${l.centre} Hz ${(page_levels[i].db - l.db).toFixed(3)} dB`).join(", "));
      for (let i = 0; i < native_levels.length; ++i) {
        if (native_levels[i].db < loudest - 50) continue;  // nothing there to compare
        const off = page_levels[i].db - native_levels[i].db;
        assert.ok(Math.abs(off) <= 0.5,
          `${native_levels[i].centre} Hz: ${off.toFixed(2)} dB from the native render`);
      }
      assert.deepEqual(page.problems, []);
      await page.close();
    });

  test("no sound before the first gesture; the game's commands run then, in order",
    { timeout: 120000 }, async () => {
      const keys = readFileSync(path.join(web.source_root, "tests/play/proofs/level_01.keys"),
        "utf8");
      const url = context.fixture("level_01.keys", keys + "2000 tap F10\n");
      const page = await web.open_page(context, `?headless=1&keys=${url}&trace=1&ticks=3000`);
      await web.ended(page, 60000);
      assert.equal(await page.$eval("#sound-note", (e) => e.hidden), false);
      assert.equal(await audio(page, "started"), false);
      assert.deepEqual(await audio(page, "log"), []);
      const commands = web.trace_of(page).split("\n").filter((l) => l.includes('"command"'))
        .map((l) => JSON.parse(l).command);
      assert.ok(commands.length >= 2, `the trace's commands: ${commands}`);
      await page.mouse.click(10, 300);  // a key would start the game again
      await page.waitForFunction(() => window.zabrikAudio.started, { timeout: 10000 });
      assert.equal(await page.$eval("#sound-note", (e) => e.hidden), true);
      const log = await audio(page, "log");
      assert.deepEqual(log.map(([, tail]) => "music " + tail), commands);
      assert.deepEqual(page.problems, []);
      await page.close();
    });

  test("the slider and mute act as sbsim volume, are kept, and leave the keys to the game",
    { timeout: 60000 }, async () => {
      let page = await web.open_page(context, "?audio=capture");
      await gesture(page);
      await music(page, "/play:zabrik.cmf", "/repeat:-1");
      await page.$eval("#volume", (s) => {
        s.value = "40";
        s.dispatchEvent(new Event("input"));
        s.dispatchEvent(new Event("change"));
      });
      const status = () => page.evaluate(() => window.zabrikAudio.status());
      assert.match(await status(), /volume: 40 %/);
      // Some of the music must have played before the mute for the check below to mean
      // anything; a busy machine may not have rendered a step of it yet.
      await until_step(page, (await audio(page, "log"))[0][0] + 50);
      await page.click("#mute");
      assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
      assert.match(await status(), /volume: 0 %/);
      const muted_at = await audio(page, "steps");
      await until_step(page, muted_at + 20);
      const played = await captured(page);
      const frames = (await audio(page, "rate")) / 100;
      // What was queued before the mute still plays; after it, a ramp of one step to nothing.
      assert.ok(played.sound.subarray(2 * frames * (muted_at + 1)).every((s) => s === 0));
      assert.ok(played.sound.subarray(0, 2 * frames * muted_at).some((s) => s !== 0));
      await page.close();

      page = await web.open_page(context, "");
      assert.equal(await page.$eval("#volume", (s) => s.value), "40");
      assert.equal(await page.$eval("#mute", (b) => b.getAttribute("aria-pressed")), "true");
      await gesture(page);
      assert.match(await page.evaluate(() => window.zabrikAudio.status()), /volume: 0 %/);
      await page.click("#mute");
      assert.match(await page.evaluate(() => window.zabrikAudio.status()), /volume: 40 %/);
      await page.close();
    });

  test("a hidden tab plays nothing, and the music goes on where it was when it shows",
    { timeout: 60000 }, async () => {
      const page = await web.open_page(context, "");
      await gesture(page);
      await music(page, "/play:zabrik.cmf", "/repeat:-1");
      await until_step(page, 20);
      const show = (hidden) => page.evaluate((h) => {
        Object.defineProperty(document, "hidden", { value: h, configurable: true });
        Object.defineProperty(document, "visibilityState",
          { value: h ? "hidden" : "visible", configurable: true });
        document.dispatchEvent(new Event("visibilitychange"));
      }, hidden);
      await show(true);
      // What was under way when it hid still arrives; then nothing moves.
      const rest = () => new Promise((resolve) => setTimeout(resolve, 300));
      let hidden_at = -1;
      for (let tries = 0; tries < 30 && hidden_at !== await audio(page, "played"); ++tries) {
        hidden_at = await audio(page, "played");
        await rest();
      }
      await rest();
      assert.equal(await audio(page, "played"), hidden_at);
      await show(false);
      await until_step(page, hidden_at + 20);
      assert.match(await page.evaluate(() => window.zabrikAudio.status()), /FM: playing/);
      await page.close();
    });

  test("a missing, damaged or foreign file gets the native answers, and the page goes on",
    { timeout: 60000 }, async () => {
      const page = await web.open_page(context, "");
      await gesture(page);
      await page.evaluate(() => {
        const put = (name, text) => window.zabrikAudio.write_file(name, new TextEncoder().encode(text));
        put("BROKEN.CMF", "CTMF\x01\x01garbage");
        put("NOTES.TXT", "not music at all\n");
        put("SHORT", "CT");
      });
      const said = [
        await music(page, "/debug", "/play:nothere"),
        await music(page, "/debug", "/play"),
        await music(page, "/debug", "/wait:1"),
        await music(page, "/debug", "/play:broken.cmf"),
        await music(page, "/debug", "/play:zabrik.cmf", "/midifmt:gen"),
        await music(page, "/wait:1"),
      ];
      assert.deepEqual(said, [
        "Error M1002: Music file not found.\n",
        "Error M1009: No music previously loaded.\n",
        "Error M1010: Music process not active.\n",
        "Error M1003: Music file couldn't be loaded.\n",
        "Error M1006: Command not allowed for FM music.\n",
        "music: /WAIT is not available in the browser\n",
      ]);
      // Files the player takes for MIDI music wait for its synthesizer, then answer.
      await music(page, "/debug", "/play:notes.txt", "/play:short");
      await page.waitForFunction(() => window.zabrikAudio.midi === "ready", { timeout: 30000 });
      assert.match(await audio(page, "said"),
        /Error M1003: Music file couldn't be loaded.\nError M1003: Music file couldn't be loaded.\n$/);
      assert.match(await page.evaluate(() => window.zabrikAudio.status()), /FM: playing ZABRIK.CMF/);
      assert.equal(await page.evaluate(() => window.zabrikPage.exitStatus), null);
      assert.deepEqual(page.problems, []);
      await page.close();
    });
});
