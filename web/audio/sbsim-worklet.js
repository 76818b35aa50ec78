// The page's sound output: plays the steps of sound the driver rendered on the page's main
// thread, in order, and asks for more as it plays them. Where none has come in time it plays
// silence and counts an underrun. With `capture`, it keeps the sound it played for the tests,
// without the silence of an underrun, which they count apart.
"use strict";

class SbsimOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.chunks = []; // interleaved stereo Float32Arrays, oldest first
    this.offset = 0; // frames of chunks[0] already played
    this.queued = 0; // frames waiting
    this.started = false; // sound has come: from now on a gap is an underrun
    this.underruns = 0;
    const o = options.processorOptions || {};
    this.capture = o.capture ? [] : null;
    this.stepFrames = o.stepFrames || 128; // frames of one step: a report after each
    this.sinceReport = 0;
    this.port.onmessage = (event) => {
      const m = event.data;
      if (m.sound) {
        this.chunks.push(m.sound);
        this.queued += m.sound.length / 2;
        this.started = true;
      } else if (m.captured) {
        const frames = this.capture ? this.capture.reduce((n, c) => n + c.length, 0) : 0;
        const all = new Float32Array(frames);
        let at = 0;
        for (const c of this.capture || []) {
          all.set(c, at);
          at += c.length;
        }
        this.port.postMessage({ captured: all, underruns: this.underruns }, [all.buffer]);
      }
    };
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];
    const frames = left.length;
    let done = 0;
    let report = false; // a step played, or a gap: the page renders what is lacking
    while (done < frames && this.chunks.length) {
      const chunk = this.chunks[0];
      const n = Math.min(frames - done, chunk.length / 2 - this.offset);
      for (let i = 0; i < n; ++i) {
        left[done + i] = chunk[2 * (this.offset + i)];
        right[done + i] = chunk[2 * (this.offset + i) + 1];
      }
      done += n;
      this.offset += n;
      if (this.offset * 2 === chunk.length) {
        this.chunks.shift();
        this.offset = 0;
      }
    }
    if (done < frames) {
      left.fill(0, done);
      right.fill(0, done);
      if (this.started) {
        ++this.underruns;
        report = true;
      }
    }
    this.queued -= done;
    this.sinceReport += done;
    if (this.sinceReport >= this.stepFrames) {
      this.sinceReport %= this.stepFrames;
      report = true;
    }
    if (this.capture && done > 0) {
      const played = new Float32Array(2 * done);
      for (let i = 0; i < done; ++i) {
        played[2 * i] = left[i];
        played[2 * i + 1] = right[i];
      }
      this.capture.push(played);
    }
    if (report) this.port.postMessage({ queued: this.queued, underruns: this.underruns });
    return true;
  }
}

registerProcessor("sbsim-output", SbsimOutput);
