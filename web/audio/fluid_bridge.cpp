// The synthesizer's functions the MIDI engine calls, in the page: FluidSynth built for the
// browser (js-synthesizer's libfluidsynth), a module of its own with a memory of its own, which
// the page hands to this module as Module.fluid. Its objects stay in its memory and are known
// here by their address there; the sound it renders is copied over. Without it, no
// synthesizer can be set up, and the driver has no MIDI music, as natively without a
// soundfont.
#include <dlfcn.h>
#include <emscripten.h>
#include <fluidsynth.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// An object of the synthesizer's module, by its address there (0: none).
template <class T>
T* as_object(int address) {
    return reinterpret_cast<T*>(static_cast<intptr_t>(address));
}
int address(const void* object) {
    return static_cast<int>(reinterpret_cast<intptr_t>(object));
}

}  // namespace

EM_JS(int, zb_fluid_call, (const char* name, int a, int b, int c, int d), {
    const fluid = Module.fluid;
    if (!fluid) return 0;
    return fluid["_" + UTF8ToString(name)](a, b, c, d);
});

// Calls `name` with a text argument copied into the synthesizer's memory.
EM_JS(int, zb_fluid_call_text, (const char* name, int object, const char* text, double value), {
    const fluid = Module.fluid;
    if (!fluid) return 0;
    const bytes = lengthBytesUTF8(UTF8ToString(text)) + 1;
    const there = fluid._malloc(bytes);
    fluid.HEAPU8.set(HEAPU8.subarray(text, text + bytes), there);
    const result = fluid["_" + UTF8ToString(name)](object, there, value);
    fluid._free(there);
    return result;
});

// Copies `size` bytes into the synthesizer's file system at `path`.
EM_JS(int, zb_fluid_put_file, (const char* path, const uint8_t* bytes, int size), {
    const fluid = Module.fluid;
    if (!fluid) return 0;
    const name = UTF8ToString(path);
    fluid.FS.mkdirTree(name.slice(0, name.lastIndexOf("/")) || "/");
    fluid.FS.writeFile(name, HEAPU8.subarray(bytes, bytes + size));
    return 1;
});

EM_JS(int, zb_fluid_sysex, (int synth, const char* data, int size), {
    const fluid = Module.fluid;
    if (!fluid) return -1;
    const there = fluid._malloc(size);
    fluid.HEAPU8.set(HEAPU8.subarray(data, data + size), there);
    const result = fluid._fluid_synth_sysex(synth, there, size, 0, 0, 0, 0);
    fluid._free(there);
    return result;
});

// Renders `frames` stereo frames interleaved into `out`.
EM_JS(int, zb_fluid_render, (int synth, int frames, float* out), {
    const fluid = Module.fluid;
    if (!fluid) return -1;
    const there = fluid._malloc(frames * 8);
    const result = fluid._fluid_synth_write_float(synth, frames, there, 0, 2, there, 1, 2);
    HEAPF32.set(fluid.HEAPF32.subarray(there >> 2, (there >> 2) + frames * 2), out >> 2);
    fluid._free(there);
    return result;
});

extern "C" {

// The page is linked whole, with no shared object to look a symbol up in: the engine's
// question for the synthesizer's thread runtime finds none, as natively where there is none.
void* dlsym(void*, const char*) {
    return nullptr;
}

// Only silencing a level crosses over: a function of this module cannot be called there.
fluid_log_function_t fluid_set_log_function(int level, fluid_log_function_t fun, void*) {
    if (fun == nullptr) zb_fluid_call("fluid_set_log_function", level, 0, 0, 0);
    return nullptr;
}

fluid_settings_t* new_fluid_settings(void) {
    return as_object<fluid_settings_t>(zb_fluid_call("new_fluid_settings", 0, 0, 0, 0));
}
void delete_fluid_settings(fluid_settings_t* settings) {
    zb_fluid_call("delete_fluid_settings", address(settings), 0, 0, 0);
}
int fluid_settings_setnum(fluid_settings_t* settings, const char* name, double value) {
    return zb_fluid_call_text("fluid_settings_setnum", address(settings), name, value);
}
int fluid_settings_setint(fluid_settings_t* settings, const char* name, int value) {
    return zb_fluid_call_text("fluid_settings_setint", address(settings), name, value);
}

fluid_synth_t* new_fluid_synth(fluid_settings_t* settings) {
    return as_object<fluid_synth_t>(zb_fluid_call("new_fluid_synth", address(settings), 0, 0, 0));
}
void delete_fluid_synth(fluid_synth_t* synth) {
    zb_fluid_call("delete_fluid_synth", address(synth), 0, 0, 0);
}

// The soundfont is a file of this module's: it goes over to the synthesizer's files first.
int fluid_synth_sfload(fluid_synth_t* synth, const char* filename, int reset_presets) {
    std::FILE* file = std::fopen(filename, "rb");
    if (!file) return FLUID_FAILED;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    if (!zb_fluid_put_file(filename, bytes.data(), static_cast<int>(bytes.size())))
        return FLUID_FAILED;
    return zb_fluid_call_text("fluid_synth_sfload", address(synth), filename, reset_presets);
}

int fluid_synth_system_reset(fluid_synth_t* synth) {
    return zb_fluid_call("fluid_synth_system_reset", address(synth), 0, 0, 0);
}
int fluid_synth_all_sounds_off(fluid_synth_t* synth, int channel) {
    return zb_fluid_call("fluid_synth_all_sounds_off", address(synth), channel, 0, 0);
}
int fluid_synth_get_active_voice_count(fluid_synth_t* synth) {
    return zb_fluid_call("fluid_synth_get_active_voice_count", address(synth), 0, 0, 0);
}
int fluid_synth_get_internal_bufsize(fluid_synth_t* synth) {
    return zb_fluid_call("fluid_synth_get_internal_bufsize", address(synth), 0, 0, 0);
}
int fluid_synth_noteon(fluid_synth_t* synth, int channel, int key, int velocity) {
    return zb_fluid_call("fluid_synth_noteon", address(synth), channel, key, velocity);
}
int fluid_synth_noteoff(fluid_synth_t* synth, int channel, int key) {
    return zb_fluid_call("fluid_synth_noteoff", address(synth), channel, key, 0);
}
int fluid_synth_cc(fluid_synth_t* synth, int channel, int number, int value) {
    return zb_fluid_call("fluid_synth_cc", address(synth), channel, number, value);
}
int fluid_synth_program_change(fluid_synth_t* synth, int channel, int program) {
    return zb_fluid_call("fluid_synth_program_change", address(synth), channel, program, 0);
}
int fluid_synth_pitch_bend(fluid_synth_t* synth, int channel, int value) {
    return zb_fluid_call("fluid_synth_pitch_bend", address(synth), channel, value, 0);
}
int fluid_synth_key_pressure(fluid_synth_t* synth, int channel, int key, int value) {
    return zb_fluid_call("fluid_synth_key_pressure", address(synth), channel, key, value);
}
int fluid_synth_channel_pressure(fluid_synth_t* synth, int channel, int value) {
    return zb_fluid_call("fluid_synth_channel_pressure", address(synth), channel, value, 0);
}
int fluid_synth_sysex(fluid_synth_t* synth, const char* data, int len, char*, int*, int*, int) {
    return zb_fluid_sysex(address(synth), data, len);
}

// Only interleaved stereo, the one layout the engine asks for.
int fluid_synth_write_float(fluid_synth_t* synth, int len, void* lout, int loff, int lincr, void*,
                            int roff, int rincr) {
    if (loff != 0 || roff != 1 || lincr != 2 || rincr != 2) return FLUID_FAILED;
    return zb_fluid_render(address(synth), len, static_cast<float*>(lout));
}

}  // extern "C"
