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
#include "sbsim/protocol/client.h"
#include "sbsim/protocol/runtime_folder.h"
#include "sbsim/service/installation.h"
#include "sbsim/service/server.h"

namespace {

// The driver's parts and the thread that serves them. They live until the process exits; then
// the server is asked to go and joined before the parts it uses are destroyed under it.
struct InProcessDriver {
    std::unique_ptr<sbsim::service::Installation> installed;
    sbsim::service::RequestLog log;
    std::unique_ptr<sbsim::service::Server> server;
    std::thread serving;

    ~InProcessDriver() {
        sbsim::protocol::Client client;
        sbsim::protocol::Request remove;
        remove.kind = sbsim::protocol::RequestKind::own;
        remove.own = sbsim::protocol::OwnRequest::remove;
        if (client.connect()) client.call(remove);  // else an input removed it already
        if (serving.joinable()) serving.join();
    }
};

void start_driver() {
    sbsim::service::ServiceOptions options;
    options.output = "null";
    options.fm_emulator = "fast";
    std::string error;
    if (!sbsim::protocol::prepare_runtime_folder(error)) std::abort();
    static InProcessDriver driver;
    driver.installed = sbsim::service::Installation::make(options, error);
    if (!driver.installed) std::abort();
    driver.server = std::make_unique<sbsim::service::Server>(driver.installed->driver(),
                                                             driver.installed->mixer(), driver.log);
    if (!driver.server->listen(-1, error)) std::abort();
    driver.installed->start_sound();
    driver.serving = std::thread([] { driver.server->run(); });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    zbfuzz::enter_private_folder(argc, argv);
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
    sbsim::protocol::Client socket;
    music::run_options(arguments, socket);
    return 0;
}
