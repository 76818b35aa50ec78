// music: plays CMF and MIDI files through the SBSIM driver, which keeps them playing.
#include <string>
#include <vector>

#include "music/run_options.h"
#include "music/standard_streams.h"

int main(int argc, char** argv) {
    music::secure_standard_streams();
    // The command tail is split at blanks only, as the command interpreter hands it over: a
    // tab stays inside its argument, where read_number skips it.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        std::string word;
        for (const char* c = argv[i];; ++c) {
            if (*c == ' ' || *c == '\0') {
                if (!word.empty()) arguments.push_back(word);
                word.clear();
                if (*c == '\0') break;
            } else {
                word += *c;
            }
        }
    }
    music::run_options(arguments);
    return 0;
}
