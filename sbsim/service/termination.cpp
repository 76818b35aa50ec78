/*
 * Builds the set of termination signals, blocks it in the calling thread for the server's signalfd
 * to read, and ignores SIGPIPE process-wide.
 */
#include "sbsim/service/termination.h"

#include <pthread.h>

namespace sbsim::service {

sigset_t termination_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

void block_termination_signals() {
    const sigset_t set = termination_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace sbsim::service
