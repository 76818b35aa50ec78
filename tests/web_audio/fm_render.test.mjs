// The page's driver module (sbsim-page.js, as the page loads it), run in node: its FM music
// equals this machine's render of the same requests at the same rate, sample for sample, the
// game's start, a stop's fade, tempo, transposition, repeats, pause and the player's answers
// included.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const page = process.env.ZB_WEB_PAGE;
const nativeRender = process.env.ZB_PAGE_RENDER;
const runDir = process.env.ZB_RUN_DIR;
// A classic script, as the page loads it (the repository's package.json makes its .js files
// modules to node): run with what an emscripten script expects of node.
function loadScript(path) {
  const module = { exports: {} };
  const run = new Function("module", "exports", "require", "__dirname", "__filename",
                           readFileSync(path, "utf8"));
  run(module, module.exports, createRequire(path), page, path);
  return module.exports;
}
const createSbsim = loadScript(join(page, "sbsim-page.js"));

// What the page does: the runs before their steps, one 10 ms step at a time.
async function renderInPage(rate, steps, runs) {
  const m = await createSbsim({
    wasmBinary: readFileSync(join(page, "sbsim-page.wasm")),
    locateFile: (name) => join(page, name),
    print: () => {},
    printErr: (line) => console.log(line),
  });
  assert.equal(m._zb_page_driver_start(rate, 0), 1);
  const frames = m._zb_page_driver_step_frames();
  const sound = new Float32Array(2 * frames * steps);
  let said = "";
  for (let step = 0; step < steps; ++step) {
    for (const [at, tail] of runs) {
      if (at === step) said += m.ccall("zb_page_driver_music", "string", ["string"], [tail]);
    }
    const at = m._zb_page_driver_render(1) >> 2;
    sound.set(m.HEAPF32.subarray(at, at + 2 * frames), 2 * frames * step);
  }
  return { sound, said };
}

function renderHere(rate, steps, runs) {
  const folder = mkdtempSync(join(tmpdir(), "zbpage-"));
  try {
    const file = join(folder, "sound.f32");
    const said = execFileSync(
      nativeRender,
      [String(rate), String(steps), file, ...runs.map(([at, tail]) => `${at}:${tail}`)],
      { cwd: runDir, encoding: "utf8" },
    );
    const bytes = readFileSync(file);
    return { sound: new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4), said };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

function firstDifference(a, b) {
  const n = Math.min(a.length, b.length);
  for (let i = 0; i < n; ++i) if (!Object.is(a[i], b[i])) return i;
  return a.length === b.length ? -1 : n;
}

const cases = [
  {
    what: "the game's start for 10 s, then its stop",
    steps: 1050,
    runs: [[30, "/play:zabrik.cmf /repeat:-1 /tempo:110"], [1030, "/stop"]],
    said: "",
  },
  {
    what: "transposed, slower, paused and continued, repeated once, a missing file",
    steps: 600,
    runs: [
      [20, "/debug /play:zabrik.cmf /transpose:-7 /tempo:80 /repeat:1"],
      [200, "/pause"],
      [260, "/continue /transpose:5"],
      [400, "/debug /play:nothere /tempo:240"],
      [590, "/stop"],
    ],
    said: "Error M1002: Music file not found.\n",
  },
];

for (const rate of [48000, 44100]) {
  for (const c of cases) {
    test(`${c.what}, at ${rate} Hz`, { timeout: 120000 }, async () => {
      const there = await renderInPage(rate, c.steps, c.runs);
      const here = renderHere(rate, c.steps, c.runs);
      assert.equal(there.said, c.said);
      assert.equal(here.said, c.said);
      assert.equal(there.sound.length, here.sound.length);
      assert.ok(here.sound.some((s) => s !== 0), "the native render is silent");
      const at = firstDifference(there.sound, here.sound);
      assert.equal(at, -1, `sample ${at}: ${there.sound[at]} in the page, ${here.sound[at]} here`);
    });
  }
}
