// The page's music: `music` command lines go to the player and driver of sbsim-page.wasm in
// this page; the sound they render goes out through an AudioWorklet (sbsim-worklet.js).
// Browsers start sound only after a gesture, so the first key or click starts it, and until
// then the page says so and the music waits: commands are kept and carried out then, and no
// music time passes. MIDI music's synthesizer and soundfont come when MIDI music is first asked
// for; the commands wait for them the same way. A hidden tab is silent. The volume slider and
// the mute button act as `sbsim volume` does, kept in this browser.
"use strict";

(() => {
  const params = new URLSearchParams(location.search);
  const bridge = window.zabrikBridge;
  const note = document.getElementById("sound-note");
  const slider = document.getElementById("volume");
  const muteButton = document.getElementById("mute");
  const canvas = document.getElementById("screen");

  // The service renders 4 steps of 10 ms ahead of what plays: a stop is silent within that
  // time, and the main thread may be this late without a gap. Where it was later (a busy
  // machine), the page renders one more step ahead after each gap, up to 10.
  const fewestAhead = 4, mostAhead = 10;

  // What tests and tools read back.
  const audio = (window.zabrikAudio = {
    started: false,
    rate: 0,
    steps: 0, // steps rendered so far
    played: 0, // of them, the steps the worklet has played to their end
    log: [], // [step, command tail] of every command the player ran, at the step it came in
    underruns: 0,
    stepsAhead: fewestAhead,
    midi: "absent",
    renderMs: 0, // main-thread time spent rendering
    said: "", // what the player printed, all runs
    // With ?audio=capture, a promise of what the worklet played, from its first sound.
    capture: null,
    status: () => (sbsim && audio.started ? sbsim.ccall("zb_page_driver_status", "string", [], []) : ""),
    // A file in the player's working folder, where it looks for music first.
    write_file: (name, bytes) => sbsim.FS.writeFile(name, bytes),
  });

  let sbsim = null; // the module, once loaded
  let gestured = false;
  let context = null;
  let node = null;
  const waiting = []; // command tails that came before the sound, or MIDI music, could start
  let midi = "absent"; // then "loading", "ready", or "failed" (the driver has no MIDI music)

  const stored = (name, fallback) => {
    try {
      const value = localStorage.getItem("zabrik." + name);
      return value === null ? fallback : value;
    } catch {
      return fallback;
    }
  };
  const store = (name, value) => {
    try {
      localStorage.setItem("zabrik." + name, String(value));
    } catch {
      // a browser that keeps nothing: the setting lasts for this visit
    }
  };
  let volume = Math.max(0, Math.min(100, Number(stored("volume", 100)) || 0));
  let muted = stored("muted", "0") === "1";

  function apply_volume() {
    slider.value = String(volume);
    muteButton.textContent = muted ? "Unmute" : "Mute";
    muteButton.setAttribute("aria-pressed", String(muted));
    if (sbsim && audio.started) sbsim.ccall("zb_page_driver_volume", "string", ["number"], [muted ? 0 : volume]);
  }

  function run_music(tail) {
    audio.log.push([audio.steps, tail]);
    const printed = sbsim.ccall("zb_page_driver_music", "string", ["string"], [tail]);
    audio.said += printed;
    return printed;
  }

  // The steps the worklet lacks, rendered (step by step, by the driver) and sent at once; the
  // buffer goes over, not a copy.
  function top_up(queued) {
    if (!audio.started) return;
    const frames = sbsim._zb_page_driver_step_frames();
    const lacking = audio.stepsAhead - Math.floor(queued / frames);
    if (lacking <= 0) return;
    const began = performance.now();
    const at = sbsim._zb_page_driver_render(lacking) >> 2;
    const sound = sbsim.HEAPF32.slice(at, at + 2 * frames * lacking);
    node.port.postMessage({ sound }, [sound.buffer]);
    audio.steps += lacking;
    audio.renderMs += performance.now() - began;
  }

  async function start_sound() {
    if (context || !sbsim || !gestured) return;
    context = new AudioContext({ latencyHint: "interactive" });
    audio.rate = context.sampleRate;
    if (!sbsim._zb_page_driver_start(audio.rate, 0)) return;
    await context.audioWorklet.addModule("sbsim-worklet.js");
    node = new AudioWorkletNode(context, "sbsim-output", {
      numberOfInputs: 0,
      outputChannelCount: [2],
      processorOptions: {
        capture: params.get("audio") === "capture",
        stepFrames: sbsim._zb_page_driver_step_frames(),
      },
    });
    node.port.onmessage = (event) => {
      const m = event.data;
      if (m.underruns > audio.underruns)
        audio.stepsAhead = Math.min(mostAhead, audio.stepsAhead + m.underruns - audio.underruns);
      audio.underruns = m.underruns;
      if (m.queued !== undefined)
        audio.played = audio.steps - Math.ceil(m.queued / sbsim._zb_page_driver_step_frames());
      if (m.captured) capture_done(m);
      else top_up(m.queued);
    };
    node.connect(context.destination);
    audio.started = true;
    note.hidden = true;
    apply_volume();
    run_waiting();
    top_up(0);
    if (document.hidden) context.suspend();
  }

  let capture_done = () => {};
  audio.capture = () =>
    new Promise((resolve) => {
      capture_done = (m) => resolve({ sound: m.captured, underruns: m.underruns });
      node.port.postMessage({ captured: true });
    });

  // Whether `tail` must wait: for the sound, or for MIDI music, whose loading it starts.
  function must_wait(tail) {
    if (!audio.started || midi === "loading") return true;
    if (midi !== "absent" || !sbsim.ccall("zb_page_driver_wants_midi", "number", ["string"], [tail]))
      return false;
    load_midi();
    return true;
  }

  function run_waiting() {
    while (waiting.length && !must_wait(waiting[0])) run_music(waiting.shift());
  }

  // The synthesizer's module, a classic script that leaves its module in `Module`.
  function load_fluidsynth() {
    return new Promise((resolve, reject) => {
      const fluid = { onRuntimeInitialized: () => resolve(fluid) };
      window.Module = fluid;
      const script = document.createElement("script");
      script.src = "libfluidsynth.js";
      script.onerror = () => reject(new Error("libfluidsynth.js could not be loaded"));
      document.head.appendChild(script);
    });
  }

  async function load_midi() {
    midi = "loading";
    try {
      const [fluid, soundfont] = await Promise.all([
        load_fluidsynth(),
        fetch("TimGM6mb.sf2").then((r) => {
          if (!r.ok) throw new Error("TimGM6mb.sf2: " + r.status);
          return r.arrayBuffer();
        }),
      ]);
      const path = sbsim.ccall("zb_page_driver_soundfont", "string", [], []);
      sbsim.FS.mkdirTree(path.slice(0, path.lastIndexOf("/")));
      sbsim.FS.writeFile(path, new Uint8Array(soundfont));
      sbsim.fluid = fluid;
      midi = sbsim._zb_page_driver_install_midi() ? "ready" : "failed";
    } catch (error) {
      console.log("sbsim: no MIDI music: " + error.message);
      midi = "failed";
    }
    audio.midi = midi;
    run_waiting();
  }

  // `music ...` from the game: words in, what the player printed out.
  bridge.programs.music = (words) => {
    const tail = words.slice(1).join(" ");
    if (waiting.length || must_wait(tail)) {
      waiting.push(tail);
      return "";
    }
    return run_music(tail);
  };

  // The first gesture starts the sound; the game gets the same key or click as ever.
  const gesture = () => {
    window.removeEventListener("keydown", gesture, true);
    window.removeEventListener("pointerdown", gesture, true);
    gestured = true;
    start_sound();
  };
  window.addEventListener("keydown", gesture, true);
  window.addEventListener("pointerdown", gesture, true);

  document.addEventListener("visibilitychange", () => {
    if (!context) return;
    if (document.hidden) context.suspend();
    else context.resume();
  });

  // The controls never keep the keyboard: it goes back to the game at once.
  slider.addEventListener("input", () => {
    volume = Number(slider.value);
    store("volume", volume);
    apply_volume();
  });
  for (const control of [slider, muteButton])
    control.addEventListener("pointerup", () => canvas.focus());
  slider.addEventListener("change", () => canvas.focus());
  muteButton.addEventListener("click", () => {
    muted = !muted;
    store("muted", muted ? 1 : 0);
    apply_volume();
    canvas.focus();
  });
  apply_volume();

  createSbsim({ printErr: (line) => console.log(line) }).then((module) => {
    sbsim = module;
    start_sound();
  });
})();
