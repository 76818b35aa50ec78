// The page around the game: its command line from the query string, its files, the canvas,
// the keyboard and gamepads, and what the game's web device asks of the page (Module.zabrik).
"use strict";

(() => {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const message = document.getElementById("message");
  const endedNote = document.getElementById("ended");

  // Where the game's files are in its file system: the data is where an installed game has
  // it (inside zabrik.data); what a player changes is under the home folder's .config, which
  // IndexedDB keeps.
  const configFolder = "/home/web_user/.config";
  const settingsFolder = configFolder + "/zabrik";
  const tracePath = "/run/trace.jsonl";
  const recordPath = "/run/record.keys";

  // What tests and tools read back.
  const page = (window.zabrikPage = {
    exitStatus: null,
    record: null, // the keys pressed, with ?record=1, once the game has ended
    output: [], // the lines the game printed on its standard output
    errors: [],
    screenshots: {},
    canvasShots: {},
    firstFrameMs: null,
    frameWorkMs: [],
    lateSteps: 0, // clock steps the game skipped, busy when they began
    // The settings files as the browser keeps them: read, and written (kept at once).
    settings: {
      read: (name) => read_setting_file(name),
      write: (name, text) => new Promise((resolve, reject) => {
        game.FS.writeFile(settingsFolder + "/" + name, text);
        game.FS.syncfs(false, (error) => (error ? reject(error) : resolve()));
      }),
    },
  });

  function show_message(text) {
    message.textContent = text;
    message.hidden = false;
  }

  // ---- the clock: performance.now(), stopped while the tab is hidden ----

  let hiddenMs = 0;
  let hiddenSince = document.hidden ? performance.now() : null;
  function clock_ms() {
    return (hiddenSince ?? performance.now()) - hiddenMs;
  }

  // ---- input: keys and gamepads, queued for the game's device as packed numbers ----

  const kKey = 1, kPadButton = 2, kPadAxis = 3, kPadGone = 4, kFocus = 5;
  const queue = [];
  const keyCodes = new Map(); // KeyboardEvent.code -> scancode, from the device
  const heldKeys = new Map(); // scancode -> true while down
  let ended = false;

  function pack(kind, pad, which, value) {
    return (kind << 28) | (pad << 24) | (which << 16) | (value & 0xffff);
  }

  function release_keys() {
    for (const scancode of heldKeys.keys()) queue.push(pack(kKey, 0, scancode, 0));
    heldKeys.clear();
  }

  function on_key(event, down) {
    if (ended) {
      if (down && !event.repeat && !["AltLeft", "AltRight", "ControlLeft", "ControlRight",
        "ShiftLeft", "ShiftRight", "MetaLeft", "MetaRight"].includes(event.code)) {
        event.preventDefault();
        play_again();
      }
      return;
    }
    if (event.code === "Enter" && event.altKey) {
      event.preventDefault();
      if (down && !event.repeat) toggle_fullscreen();
      return;
    }
    if (event.code === "F12") {
      event.preventDefault();
      if (down && !event.repeat) save_screenshot();
      return;
    }
    const scancode = keyCodes.get(event.code);
    if (scancode === undefined) return;
    // The browser keeps its shortcuts (Ctrl+R, Ctrl+W); every other key is the game's alone.
    if (!event.ctrlKey && !event.metaKey) event.preventDefault();
    if (down && event.repeat) return; // the game's keyboard repeats by the game's clock
    if (down === heldKeys.has(scancode)) return;
    if (down) heldKeys.set(scancode, true);
    else heldKeys.delete(scancode);
    const flags = (down ? 1 : 0) | (event.shiftKey ? 2 : 0) |
      (event.getModifierState("CapsLock") ? 4 : 0);
    queue.push(pack(kKey, 0, scancode, flags));
  }
  window.addEventListener("keydown", (e) => on_key(e, true));
  window.addEventListener("keyup", (e) => on_key(e, false));
  window.addEventListener("blur", () => {
    release_keys();
    queue.push(pack(kFocus, 0, 0, 0));
  });
  window.addEventListener("focus", () => queue.push(pack(kFocus, 0, 0, 1)));

  const pads = new Map(); // gamepad index -> { buttons: [bool], axes: [int] }
  function poll_pads() {
    const seen = new Set();
    for (const pad of navigator.getGamepads ? navigator.getGamepads() : []) {
      if (!pad || pad.index >= 16) continue;
      seen.add(pad.index);
      let last = pads.get(pad.index);
      if (!last) pads.set(pad.index, (last = { buttons: [], axes: [0, 0] }));
      pad.buttons.forEach((button, b) => {
        const pressed = !!button.pressed;
        if (pressed !== !!last.buttons[b]) {
          last.buttons[b] = pressed;
          queue.push(pack(kPadButton, pad.index, b, pressed ? 1 : 0));
        }
      });
      for (let axis = 0; axis < 2 && axis < pad.axes.length; ++axis) {
        const value = Math.max(-32768, Math.min(32767, Math.round(pad.axes[axis] * 32767)));
        if (value !== last.axes[axis]) {
          last.axes[axis] = value;
          queue.push(pack(kPadAxis, pad.index, axis, value));
        }
      }
    }
    for (const index of pads.keys()) {
      if (!seen.has(index)) {
        pads.delete(index);
        queue.push(pack(kPadGone, index, 0, 0));
      }
    }
  }

  document.addEventListener("visibilitychange", () => {
    if (document.hidden) {
      hiddenSince = performance.now();
      release_keys();
      persist();
    } else if (hiddenSince !== null) {
      hiddenMs += performance.now() - hiddenSince;
      hiddenSince = null;
    }
  });

  // ---- the picture ----

  let dirty = true;
  const picture = document.createElement("canvas"); // what the game shows, 1:1
  const pictureContext = picture.getContext("2d");
  const graphics = document.createElement("canvas"); // the last graphics screen, for F12
  graphics.width = 320;
  graphics.height = 200;
  const enlarged = document.createElement("canvas"); // sharp: whole multiples first
  const enlargedContext = enlarged.getContext("2d");

  function fit_canvas() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      dirty = true;
    }
  }
  window.addEventListener("resize", fit_canvas);
  fit_canvas();

  function show(rgba, width, height, isGraphics, x, y, viewWidth, viewHeight, sharpWidth,
    sharpHeight) {
    if (picture.width !== width) picture.width = width;
    if (picture.height !== height) picture.height = height;
    pictureContext.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
    if (isGraphics) graphics.getContext("2d").drawImage(picture, 0, 0);
    context.fillStyle = "#000";
    context.fillRect(0, 0, canvas.width, canvas.height);
    let source = picture;
    if (sharpWidth > 0) {
      if (enlarged.width !== sharpWidth) enlarged.width = sharpWidth;
      if (enlarged.height !== sharpHeight) enlarged.height = sharpHeight;
      enlargedContext.imageSmoothingEnabled = false;
      enlargedContext.drawImage(picture, 0, 0, sharpWidth, sharpHeight);
      source = enlarged;
    }
    context.imageSmoothingEnabled = sharpWidth > 0;
    context.drawImage(source, x, y, viewWidth, viewHeight);
    if (page.firstFrameMs === null) page.firstFrameMs = performance.now();
  }

  function toggle_fullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else document.documentElement.requestFullscreen().catch(() => {});
  }
  document.getElementById("fullscreen").addEventListener("click", toggle_fullscreen);
  document.addEventListener("fullscreenchange", () => canvas.focus());

  function download(name, url) {
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    link.click();
  }

  function timestamp() {
    const d = new Date();
    const two = (n) => String(n).padStart(2, "0");
    return `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-` +
      `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}`;
  }

  function save_screenshot() {
    graphics.toBlob((blob) => {
      if (!blob) return;
      const url = URL.createObjectURL(blob);
      download(`zabrik-${timestamp()}.png`, url);
      setTimeout(() => URL.revokeObjectURL(url), 10000);
    }, "image/png");
  }

  // Messages over the picture: one that lasts (seconds 0, "" for none) and passing ones.
  const notice = document.getElementById("notice");
  let lasting = "", passing = [];
  function tell(text, seconds) {
    if (seconds === 0) lasting = text;
    else if (text) passing.push({ text, until: performance.now() + seconds * 1000 });
    update_notice();
    if (seconds > 0) setTimeout(update_notice, seconds * 1000 + 10);
  }
  function update_notice() {
    const now = performance.now();
    passing = passing.filter((m) => m.until > now);
    const lines = [...passing.map((m) => m.text), ...(lasting ? [lasting] : [])];
    notice.textContent = lines.join("\n");
    notice.hidden = lines.length === 0;
  }

  // ---- files ----

  let game = null; // the module, once it runs
  let finalStatus = null; // the game's exit status, from its device
  let syncing = false, syncAgain = false;
  function persist() {
    if (!game) return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    game.FS.syncfs(false, (error) => {
      syncing = false;
      if (error) show_message("Your settings could not be kept in this browser: " + error);
      if (syncAgain) {
        syncAgain = false;
        persist();
      }
    });
  }
  window.addEventListener("pagehide", persist);
  // What the game asks for while it runs is kept once it sleeps: a file it is still
  // replacing (made under a temporary name, then renamed) would be gone when the sync reads it.
  let persistSoon = false;
  function persist_soon() {
    if (persistSoon) return;
    persistSoon = true;
    queueMicrotask(() => {
      persistSoon = false;
      persist();
    });
  }

  function write_png(path, rgba, width, height) {
    try {
      const out = document.createElement("canvas");
      out.width = width;
      out.height = height;
      out.getContext("2d").putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer),
        width, height), 0, 0);
      const url = out.toDataURL("image/png");
      const bytes = Uint8Array.from(atob(url.slice(url.indexOf(",") + 1)), (c) => c.charCodeAt(0));
      const folder = path.slice(0, path.lastIndexOf("/"));
      if (folder) game.FS.mkdirTree(folder);
      game.FS.writeFile(path, bytes);
      page.screenshots[path] = url;
      // What the page shows at that moment, for the tests: the canvas holds the picture the
      // game drew before the clock step it is taken in.
      const copy = document.createElement("canvas");
      copy.width = canvas.width;
      copy.height = canvas.height;
      const copyContext = copy.getContext("2d", { willReadFrequently: true });
      copyContext.drawImage(canvas, 0, 0);
      page.canvasShots[path] = {
        width: copy.width,
        height: copy.height,
        rgba: to_base64(new Uint8Array(copyContext.getImageData(0, 0, copy.width,
          copy.height).data.buffer)),
      };
      const list = document.getElementById("shots");
      const item = document.createElement("li");
      const link = document.createElement("a");
      link.href = url;
      link.download = path.slice(path.lastIndexOf("/") + 1);
      link.textContent = link.download;
      item.append(link);
      list.append(item);
      list.hidden = false;
      return 0;
    } catch (error) {
      console.log("zabrik: " + path + ": " + error);
      return -1;
    }
  }

  // The trace as the native --trace writes it, each line also to the console as it is written:
  // a regular file of the page's file system (as --trace wants) that tells what it is given.
  function trace_file(FS) {
    let partial = "";
    const decoder = new TextDecoder();
    FS.mkdirTree(tracePath.slice(0, tracePath.lastIndexOf("/")));
    FS.writeFile(tracePath, "");
    let flushing = false;
    const flush = () => {
      flushing = false;
      const end = partial.lastIndexOf("\n");
      if (end < 0) return;
      for (const line of partial.slice(0, end).split("\n")) console.log(line);
      partial = partial.slice(end + 1);
    };
    const node = FS.lookupPath(tracePath).node;
    const write = node.stream_ops.write;
    node.stream_ops = Object.assign({}, node.stream_ops, {
      write(stream, buffer, offset, length, position, canOwn) {
        // Logged once the game sleeps: a console message costs more than a frame.
        if (!flushing) queueMicrotask(flush);
        flushing = true;
        partial += decoder.decode(buffer.subarray(offset, offset + length), { stream: true });
        return write.call(this, stream, buffer, offset, length, position, canOwn);
      },
    });
  }

  // ---- level packs: a file picked or dropped, kept for the reload that plays it ----

  const packKey = "zabrik-pack";
  function to_base64(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }
  function from_base64(text) {
    return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  }

  async function open_pack(files) {
    const list = [...files];
    const pack = list.find((f) => f.name.toLowerCase().endsWith(".zb"));
    if (!pack) {
      show_message("A level pack is a .zb file (with its .keys beside it, if you like)");
      return;
    }
    const keys = list.find((f) => f.name.toLowerCase().endsWith(".keys"));
    try {
      const kept = { name: pack.name, zb: to_base64(new Uint8Array(await pack.arrayBuffer())) };
      if (keys) kept.keys = to_base64(new Uint8Array(await keys.arrayBuffer()));
      sessionStorage.setItem(packKey, JSON.stringify(kept));
    } catch (error) {
      show_message(`Level pack ${pack.name} cannot be read: ${error.message || error}`);
      return;
    }
    const kept_params = new URLSearchParams(location.search);
    for (const name of ["levels", "keys", "pack"]) kept_params.delete(name);
    kept_params.set("pack", "opened");
    location.assign(location.pathname + "?" + kept_params.toString());
  }
  const packInput = document.getElementById("pack-file");
  document.getElementById("open-pack").addEventListener("click", () => packInput.click());
  packInput.addEventListener("change", () => open_pack(packInput.files));
  window.addEventListener("dragover", (e) => {
    e.preventDefault();
    document.body.classList.add("dragging");
  });
  window.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
  window.addEventListener("drop", (e) => {
    e.preventDefault();
    document.body.classList.remove("dragging");
    open_pack(e.dataTransfer.files);
  });

  // ---- settings: shown and reset from the page ----

  const dialog = document.getElementById("settings");
  function read_setting_file(name) {
    try {
      return new TextDecoder("latin1").decode(game.FS.readFile(settingsFolder + "/" + name));
    } catch {
      return null;
    }
  }
  function read_setting(name) {
    return read_setting_file(name) ?? "(not made yet: the defaults)";
  }
  document.getElementById("settings-link").addEventListener("click", (e) => {
    e.preventDefault();
    document.getElementById("setup-text").textContent = game ? read_setting("setup.zb") : "";
    document.getElementById("toml-text").textContent = game ? read_setting("zabrik.toml") : "";
    dialog.showModal();
  });
  document.getElementById("settings-close").addEventListener("click", () => dialog.close());
  document.getElementById("settings-reset").addEventListener("click", () => {
    for (const name of ["setup.zb", "zabrik.toml"]) {
      try {
        game.FS.unlink(settingsFolder + "/" + name);
      } catch {}
    }
    game.FS.syncfs(false, () => location.reload());
  });

  // The keys of ?record=1, as the native --record writes them, to download.
  function offer_record() {
    try {
      page.record = game.FS.readFile(recordPath, { encoding: "utf8" });
    } catch {
      return;
    }
    const list = document.getElementById("shots");
    const item = document.createElement("li");
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([page.record], { type: "text/plain" }));
    link.download = "zabrik-record.keys";
    link.textContent = link.download;
    item.append(link);
    list.append(item);
    list.hidden = false;
  }

  function play_again() {
    location.reload();
  }

  // ---- the command line from the query string ----

  function same_origin_url(text) {
    const url = new URL(text, location.href);
    if (url.origin !== location.origin) throw new Error(`${text} is not on this site`);
    return url;
  }

  async function fetch_response(what, text) {
    let response;
    try {
      response = await fetch(same_origin_url(text));
    } catch (error) {
      throw new Error(`${what} ${text} cannot be read: ${error.message}`);
    }
    if (!response.ok)
      throw new Error(`${what} ${text} cannot be read: HTTP ${response.status} ${response.statusText}`);
    return response;
  }

  async function fetch_file(what, text) {
    return new Uint8Array(await (await fetch_response(what, text)).arrayBuffer());
  }

  // Compiled as it downloads, where the server calls it application/wasm.
  async function instantiate(program, imports) {
    const response = await program;
    try {
      try {
        return await WebAssembly.instantiateStreaming(response.clone(), imports);
      } catch (error) {
        if (!(error instanceof TypeError)) throw error;
        return await WebAssembly.instantiate(await response.arrayBuffer(), imports);
      }
    } catch (error) {
      throw new Error(`The game's program zabrik.wasm cannot be started: ${error.message}`);
    }
  }

  // Options with the native names; the files they name are fetched from this site first.
  async function command_line(files) {
    const args = [];
    const flag = (name, option) => {
      const value = params.get(name);
      if (value === "1" || value === "true" || value === "") args.push(option);
    };
    flag("headless", "--headless");
    flag("verbose", "--verbose");
    if (params.has("aspect")) args.push(["0", "false"].includes(params.get("aspect")) ?
      "--no-aspect" : "--aspect");
    for (const name of ["scaling", "ticks", "clock-start"])
      if (params.has(name)) args.push("--" + name, params.get(name));
    if (params.has("keys")) {
      files["/run/keys.txt"] = await fetch_file("Key script", params.get("keys"));
      args.push("--keys", "/run/keys.txt");
    }
    if (params.has("levels")) {
      const name = params.get("levels");
      const base = name.slice(name.lastIndexOf("/") + 1) || "pack.zb";
      files["/packs/" + base] = await fetch_file("Level pack", name);
      args.push("--levels", "/packs/" + base);
    }
    if (params.get("pack") === "opened") {
      const kept = JSON.parse(sessionStorage.getItem(packKey) || "null");
      if (!kept) throw new Error("The level pack you opened is no longer here: open it again");
      files["/packs/" + kept.name] = from_base64(kept.zb);
      args.push("--levels", "/packs/" + kept.name);
      if (kept.keys && !params.has("keys")) {
        files["/packs/" + kept.name.replace(/\.zb$/i, "") + ".keys"] = from_base64(kept.keys);
        args.push("--keys", "/packs/" + kept.name.replace(/\.zb$/i, "") + ".keys");
      }
    }
    for (const shot of params.getAll("screenshot")) {
      const tick = shot.split(":")[0];
      args.push("--screenshot", `${tick}:/shots/zabrik-${tick}.png`);
    }
    if (["1", "true", ""].includes(params.get("trace"))) args.push("--trace", tracePath);
    if (["1", "true", ""].includes(params.get("record"))) args.push("--record", recordPath);
    return args;
  }

  // ---- what the game's web device calls ----

  const bridge = {
    clockMs: clock_ms,
    learnKey: (code, scancode) => keyCodes.set(code, scancode),
    nextInput: () => (queue.length ? queue.shift() : 0),
    pollPads: poll_pads,
    canvasSize: () => (canvas.width << 16) | canvas.height,
    takeDirty() {
      const was = dirty;
      dirty = false;
      return was;
    },
    show,
    persist: persist_soon,
    ended(status) {
      finalStatus = status;
      persist_soon();
    },
    writePng: write_png,
    tell: tell,
    frameWork: (ms) => page.frameWorkMs.push(ms),
    late: (steps) => (page.lateSteps += steps),
    // The players of the game's command lines (`music ...`), by program name: words in, what
    // the program printed out; null when there is no such program.
    programs: {},
    runCommand(words) {
      const program = bridge.programs[words[0]];
      return program ? program(words) : null;
    },
  };
  window.zabrikBridge = bridge;

  function cannot_start(error) {
    show_message(error.message);
    page.exitStatus = 1;
  }

  async function start() {
    // The program and the data are fetched here rather than by emscripten's loader, which
    // fails with no word to the player when it cannot have them.
    const program = fetch_response("The game's program", "zabrik.wasm");
    program.catch(() => {}); // told once the game would start
    const data = fetch_file("Game data", "zabrik.data").then((bytes) => ({ bytes }),
      (error) => ({ error }));
    const files = {};
    let args;
    try {
      args = await command_line(files);
    } catch (error) {
      show_message(error.message);
      page.exitStatus = 2;
      return;
    }
    const { bytes, error } = await data;
    if (error) {
      cannot_start(error);
      return;
    }
    const stderr = [];
    await createZabrik({
      arguments: args,
      zabrik: bridge,
      getPreloadedPackage: () => bytes.buffer,
      instantiateWasm(imports, receive) {
        instantiate(program, imports).then((made) => receive(made.instance, made.module),
          cannot_start);
        return {};
      },
      print: (line) => {
        page.output.push(line);
        console.log(line);
      },
      printErr: (line) => {
        stderr.push(line);
        console.log(line);
      },
      preRun: [
        (module) => {
          game = module;
          const FS = module.FS;
          FS.mkdirTree(configFolder);
          FS.mount(FS.filesystems.IDBFS, {}, configFolder);
          module.addRunDependency("settings");
          FS.syncfs(true, (error) => {
            if (error) show_message("Your settings could not be read from this browser: " + error);
            module.removeRunDependency("settings");
          });
          if (args.includes(tracePath)) trace_file(FS);
          for (const [path, bytes] of Object.entries(files)) {
            FS.mkdirTree(path.slice(0, path.lastIndexOf("/")));
            FS.writeFile(path, bytes);
          }
        },
      ],
      onExit: (runtimeStatus) => {
        const status = finalStatus ?? runtimeStatus;
        if (args.includes(recordPath)) offer_record();
        page.exitStatus = status;
        ended = true;
        release_keys();
        if (status === 2 || (status === 1 && stderr.length)) show_message(stderr.join("\n"));
        endedNote.hidden = false;
      },
      onAbort: (what) => {
        page.exitStatus = "abort";
        page.errors.push(String(what));
        show_message("The game stopped: " + what);
      },
    });
  }

  canvas.focus();
  start();
})();
