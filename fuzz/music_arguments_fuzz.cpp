// The music player's command line, split at blanks as its main does, run with no driver
// installed: options, values, numbers and file names from anywhere.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>

#include "fuzz_support.h"
#include "music/run_options.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zbfuzz::enter_private_folder();
    // A runtime folder of our own, with no driver in it; a file to find and load.
    mkdir("runtime", 0700);
    setenv("XDG_RUNTIME_DIR", (std::filesystem::current_path() / "runtime").c_str(), 1);
    zbfuzz::write_file("SONG.CMF", "CTMF");
    // The player's messages would only fill the fuzzer's output.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    music::run_options(music::command_words(zbfuzz::text(data, size)));
    return 0;
}
