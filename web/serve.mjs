// A small static server for the page: `node web/serve.mjs FOLDER [PORT]` serves FOLDER on
// http://127.0.0.1:PORT/ (8000 unless given; 0 picks a free one) and prints the address.
// The tests import serve() and add folders of their own under other paths.
import { createReadStream, promises as fs } from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".json": "application/json",
};

// mounts: { "/": folder, "/fixtures/": other folder, ... }; the longest prefix wins.
export function serve(mounts, port = 0, host = "127.0.0.1") {
  const prefixes = Object.keys(mounts).sort((a, b) => b.length - a.length);
  const server = http.createServer(async (request, response) => {
    const url = new URL(request.url, "http://localhost");
    let name;
    try {
      name = decodeURIComponent(url.pathname);
    } catch {
      name = "";
    }
    const prefix = prefixes.find((p) => name.startsWith(p));
    if (!prefix || request.method !== "GET" && request.method !== "HEAD") {
      response.writeHead(prefix ? 405 : 404).end();
      return;
    }
    const root = path.resolve(mounts[prefix]);
    let file = path.resolve(root, "." + path.posix.normalize("/" + name.slice(prefix.length)));
    if (file !== root && !file.startsWith(root + path.sep)) {
      response.writeHead(404).end();
      return;
    }
    try {
      let stat = await fs.stat(file);
      if (stat.isDirectory()) {
        file = path.join(file, "index.html");
        stat = await fs.stat(file);
      }
      response.writeHead(200, {
        "Content-Type": types[path.extname(file)] || "application/octet-stream",
        "Content-Length": stat.size,
        "Cache-Control": "no-cache",
      });
      if (request.method === "HEAD") response.end();
      else createReadStream(file).pipe(response);
    } catch {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
    }
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2];
  const port = Number(process.argv[3] ?? 8000);
  if (!folder) {
    console.error("usage: node web/serve.mjs FOLDER [PORT]");
    process.exit(2);
  }
  const server = await serve({ "/": folder }, port).catch((error) => {
    console.error(`serve.mjs: cannot serve on port ${port}: ${error.message}`);
    process.exit(1);
  });
  console.log(`Zabrik is served on http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
}
