// The music player's command line, split at blanks as its main does, carried out against a
// driver of its own that runs in this process on a runtime folder of its own: options, values,
// numbers and file names from anywhere, two real tunes to find.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fuzz_support.h"
#include "music/run_options.h"
#include "sbsim/protocol/runtime_folder.h"
#include "sbsim/service/installation.h"
#include "sbsim/service/server.h"

namespace {

void start_driver() {
    sbsim::service::ServiceOptions options;
    options.output = "null";
    options.fm_emulator = "fast";
    std::string error;
    if (!sbsim::protocol::prepare_runtime_folder(error)) std::abort();
    static std::unique_ptr<sbsim::service::Installation> installed =
        sbsim::service::Installation::make(options, error);
    static sbsim::service::RequestLog log;
    if (!installed) std::abort();
    static sbsim::service::Server server(installed->driver(), installed->mixer(), log);
    if (!server.listen(error)) std::abort();
    installed->start_sound();
    std::thread([] { server.run(); }).detach();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zbfuzz::enter_private_folder();
    mkdir("runtime", 0700);
    setenv("XDG_RUNTIME_DIR", (std::filesystem::current_path() / "runtime").c_str(), 1);
    std::filesystem::copy_file(ZB_FUZZ_CORPUS "/cmf/zabrik.cmf", "SONG.CMF");
    std::filesystem::copy_file(ZB_FUZZ_CORPUS "/midi_file/zabrik.mid", "SONG.MID");
    start_driver();
    // The player's messages would only fill the fuzzer's output.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments;
    for (std::string& word : music::command_words(zbfuzz::text(data, size))) {
        // WAIT waits in real time for a marker of the music, or for a key: left out.
        music::Option option{};
        if (music::parse_option(word, option) && option.row->keyword == std::string("WAIT"))
            continue;
        arguments.push_back(std::move(word));
    }
    music::run_options(arguments);
    return 0;
}
