// Debian's Chromium, headless, for the page's tests: found on PATH or in ZB_CHROMIUM, started
// with a fresh profile folder that goes with it, and driven through the DevTools protocol.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

export function find_chromium() {
  if (process.env.ZB_CHROMIUM) return process.env.ZB_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {}
  }
  return null;
}

export async function launch(executable) {
  const profile = mkdtempSync(path.join(os.tmpdir(), "zabrik-chromium-"));
  const args = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    `--user-data-dir=${profile}`,
    // Chromium's sandbox cannot start as root; a player is never root.
    ...(process.getuid?.() === 0 ? ["--no-sandbox"] : []),
  ];
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: executable,
      headless: true,
      ignoreDefaultArgs: true,
      // Over a pipe, the browser ends with this process even when it is killed.
      args: [...args, "about:blank"],
      pipe: true,
      protocolTimeout: 120000,
    });
  } catch (error) {
    rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try {
      await close();
    } finally {
      rmSync(profile, { recursive: true, force: true });
    }
  };
  return browser;
}
