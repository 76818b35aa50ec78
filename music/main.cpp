// music: plays CMF and MIDI files through the SBSIM driver, which keeps them playing.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "common/music_status.h"
#include "music/run_options.h"
#include "music/standard_streams.h"
#include "sbsim/protocol/client.h"

#ifndef ZB_VERSION
// Stands in when the build defines no version.
#define ZB_VERSION "unknown"
#endif

namespace {

// The text repeats rules the code keeps elsewhere and must change with them: -12 to 12 is the
// clamp in transpose_music, and status 3 has to match kMusicFoundNoDriver.
constexpr const char* kHelp = R"(Usage: music /OPTION[:VALUE]...
Play CMF (FM) and MIDI music through the sound driver sbsim, which keeps it playing
after music has ended. Options are carried out in order; case does not matter.

Options:
  /PLAY:NAME, /START:NAME  load and play NAME (NAME.MID, then NAME.CMF, then NAME
                           when it has no extension); without a name, play again
                           what is loaded
  /STOP, /PAUSE, /CONTINUE
                           stop, pause or continue the music
  /TEMPO:P                 FM music at P per cent of its own speed
  /TRANSPOSE:N             FM music N semitones up or down (-12 to 12)
  /REPEAT:N                FM music plays N more times; -1 repeats until stopped
  /WAIT:N                  wait until FM music passes marker N, ends, or Esc is pressed
  /MIDIFMT:NAME            GENERAL, BASIC or EXTENDED channel layout for MIDI music
  /DEBUG                   report errors as "Error M10xx: ..." lines
  --help                   show this help and exit
  --version                show the version and exit

A relative NAME is looked for in the current directory, then in the game's data
folders. Without a running driver (sbsim start) nothing plays, nothing is written,
and music ends with exit status 3.
)";

}  // namespace

int main(int argc, char** argv) {
    // Comes before the first output and before the client is constructed.
    music::secure_standard_streams();
    // No caller passes these; any other word that does not begin with "/" is skipped.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::cout << kHelp;
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "music " << ZB_VERSION << '\n';
        return 0;
    }
    std::string tail;
    // The arguments are joined into one line, each followed by a blank, and command_words takes
    // the line apart again: "/STOP" "/DEBUG" becomes "/STOP /DEBUG ". Boundaries between arguments
    // are lost, so a blank inside one looks like a blank between two.
    for (int i = 1; i < argc; ++i) (tail += argv[i]) += ' ';
    const std::vector<std::string> arguments = music::command_words(tail);
    // Constructed only after --help and --version have returned, so neither needs a driver.
    sbsim::protocol::Client socket;
    // The only nonzero status returned here.
    return music::run_options(arguments, socket) ? 0 : zb::kMusicFoundNoDriver;
}
