/*
 * Picks and opens the output named by the choice; all but the sound device are a PacedOutput, with
 * or without a WAV file behind it.
 */
#include "sbsim/audio/output.h"

#include "sbsim/audio/paced_output.h"
#include "sbsim/audio/sdl_output.h"

namespace sbsim {

std::unique_ptr<Output> make_output(std::string_view choice, std::string& error) {
    if (choice == "auto" || choice == "sdl") {
        auto sdl = std::make_unique<SdlOutput>();
        if (sdl->open(error)) return sdl;
        if (choice == "sdl") {
            error = "no sound device: " + error;
            return nullptr;
        }
        // The fallback counts as success, so the device's reason is dropped.
        error.clear();
        return std::make_unique<PacedOutput>(default_output_rate, nullptr, "null");
    }
    if (choice == "null")
        return std::make_unique<PacedOutput>(default_output_rate, nullptr, "null");
    // A bare "wav:" has no file name and ends as an unknown output.
    if (choice.starts_with("wav:") && choice.size() > 4) {
        std::string path(choice.substr(4));
        auto wav = std::make_unique<WavFile>();
        // Opened here so that an unwritable path is reported before any output exists.
        if (!wav->open(path, default_output_rate)) {
            error = "cannot write " + path;
            return nullptr;
        }
        return std::make_unique<PacedOutput>(default_output_rate, std::move(wav), "wav:" + path);
    }
    error = "unknown output \"" + std::string(choice) + "\" (auto, sdl, null or wav:FILE)";
    return nullptr;
}

}  // namespace sbsim
