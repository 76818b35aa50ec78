// What the page's tests share: the built page served on 127.0.0.1 beside a folder of fixture
// files, Debian's Chromium headless, pages whose console and requests are kept, and the native
// game run headless on the same data for the reference.
//   ZB_WEB_PAGE   the built page folder (build/web/page)
//   ZB_RUN_DIR    the native build's run folder, with the zabrik program and its data
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { find_chromium, launch } from "./browser.mjs";
import { serve } from "../../web/serve.mjs";

export const source_root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const page_dir = process.env.ZB_WEB_PAGE;
export const run_dir = process.env.ZB_RUN_DIR;
// The page's data: the build's, with the default settings of the sources.
const data_files = ["zbla.pix", "pal.stp", "levels.zb"];

// Why the tests cannot run here, or null.
export function missing() {
  if (!page_dir || !run_dir) return "ZB_WEB_PAGE and ZB_RUN_DIR name the page and the run folder";
  try {
    readFileSync(path.join(page_dir, "zabrik.wasm"));
  } catch {
    return `no page in ${page_dir} (cmake --build build --target web)`;
  }
  if (!find_chromium()) return "no chromium on PATH (scripts/deps.sh web, or set ZB_CHROMIUM)";
  return null;
}

export function temp_folder(what) {
  return mkdtempSync(path.join(os.tmpdir(), `zabrik-web-${what}-`));
}

// The native game, headless, in a folder of its own with the run folder's data; `keys` is the
// text of a key script or null.
export function native_run(args, keys = null) {
  const folder = temp_folder("native");
  for (const name of data_files) copyFileSync(path.join(run_dir, name), path.join(folder, name));
  copyFileSync(path.join(source_root, "data/setup.zb"), path.join(folder, "setup.zb"));
  return native_run_in(folder, args, keys);
}

// The same in `folder`, which holds the data the test chose; the folder goes afterwards.
export function native_run_in(folder, args, keys = null) {
  const all = ["--headless", "--trace", "trace.jsonl", ...args];
  if (keys !== null) {
    writeFileSync(path.join(folder, "keys.txt"), keys);
    all.push("--keys", "keys.txt");
  }
  return new Promise((resolve) => {
    execFile(path.join(run_dir, "zabrik"), all, { cwd: folder, timeout: 60000 },
      (error, stdout, stderr) => {
        const read = (name) => {
          try {
            return readFileSync(path.join(folder, name));
          } catch {
            return null;
          }
        };
        const result = { status: error ? error.code : 0, stdout, stderr, read };
        result.trace = (read("trace.jsonl") || "").toString();
        result.files = Object.fromEntries(args.filter((a) => a.endsWith(".png"))
          .map((a) => a.slice(a.indexOf(":") + 1)).map((name) => [name, read(name)]));
        rmSync(folder, { recursive: true, force: true });
        resolve(result);
      });
  });
}

// The server and the browser for one test file; `fixtures` is served under /fixtures/.
export async function start() {
  const fixtures = temp_folder("fixtures");
  const server = await serve({ "/": page_dir, "/fixtures/": fixtures });
  let browser;
  try {
    browser = await launch(find_chromium());
  } catch (error) {
    server.close();
    rmSync(fixtures, { recursive: true, force: true });
    throw error;
  }
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    browser,
    fixture(name, content) {
      writeFileSync(path.join(fixtures, name), content);
      return `/fixtures/${name}`;
    },
    async close() {
      await browser.close().catch(() => {});
      await new Promise((resolve) => server.close(resolve));
      rmSync(fixtures, { recursive: true, force: true });
    },
  };
}

// A page of the game opened with `query`; what it logged and fetched is kept on it.
export async function open_page(context, query, { width = 960, height = 600, setup } = {}) {
  const page = await context.browser.newPage();
  await page.setViewport({ width, height });
  page.log = [];
  page.problems = [];
  page.requests = [];
  page.on("console", (m) => {
    if (m.type() === "error" || m.type() === "warn" || m.type() === "warning")
      page.problems.push(`${m.type()}: ${m.text()}`);
    page.log.push(m.text());
  });
  page.on("pageerror", (e) => page.problems.push(`pageerror: ${e.message}`));
  page.on("request", (r) => page.requests.push(r.url()));
  if (setup) await setup(page);
  await page.goto(`${context.origin}/${query}`);
  return page;
}

// The page fetched nothing from another site (`context.origin` is its own).
export function same_site_only(context, page) {
  const foreign = page.requests.filter((url) => !url.startsWith(context.origin) &&
    !url.startsWith("data:") && !url.startsWith("blob:"));
  assert.deepEqual(foreign, [], "requests to other sites");
}

// From now on, the keys pressed on the page that the browser was left to act on (scrolling,
// its shortcuts): the page's own listener has run by then.
export async function watch_browser_keys(page) {
  await page.evaluate(() => {
    window.browserKeys = [];
    window.addEventListener("keydown", (e) => {
      if (!e.defaultPrevented) window.browserKeys.push(e.code);
    });
  });
  return () => page.evaluate(() => window.browserKeys);
}

// Waits until the game in the page has ended; returns its exit status.
export async function ended(page, timeout = 60000) {
  await page.waitForFunction(() => window.zabrikPage && window.zabrikPage.exitStatus !== null,
    { timeout, polling: 50 });
  return page.evaluate(() => window.zabrikPage.exitStatus);
}

// The trace objects the page logged, as the native --trace file holds them.
export function trace_of(page) {
  return page.log.filter((line) => line.startsWith('{"tick":')).map((line) => line + "\n")
    .join("");
}

// The first line where two traces differ, for a message that points at the frame.
export function first_difference(a, b) {
  const x = a.split("\n"), y = b.split("\n");
  for (let i = 0; i < Math.max(x.length, y.length); ++i)
    if (x[i] !== y[i]) return `line ${i + 1}: page ${x[i] ?? "(none)"} / native ${y[i] ?? "(none)"}`;
  return null;
}

// Runs `attempt` (which returns the page it used) again, up to twice, when it failed on a run
// that fell behind real time: the machine, not the page, made the game skip a clock step.
export async function on_time(attempt) {
  for (let left = 2; ; --left) {
    let page = null;
    try {
      return await attempt((p) => (page = p));
    } catch (error) {
      const late = page ? await page.evaluate(() => window.zabrikPage.lateSteps).catch(() => 0) : 0;
      if (!late || left === 0) throw error;
      console.log(`# the run skipped ${late} clock steps, busy; once more`);
      await page.close().catch(() => {});
    }
  }
}
