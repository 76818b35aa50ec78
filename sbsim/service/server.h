// The driver's socket: accepts this user's clients and serves their requests one at a time,
// so no client can hold up another or reach the driver's state half-way through a request.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "sbsim/audio/mixer.h"
#include "sbsim/service/driver.h"
#include "sbsim/service/request_dispatch.h"
#include "sbsim/service/request_log.h"

namespace sbsim::service {

class Server {
  public:
    Server(Driver& driver, Mixer& mixer, RequestLog& log);
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server();

    // Binds the socket in the runtime folder; the caller holds the folder's lock, so a socket
    // file found there is stale and removed. `passed`, a socket systemd passed (>= 0), is
    // taken instead and left where it is.
    bool listen(int passed, std::string& error);
    // Serves until a client asks the driver to go, a termination signal arrives (the caller
    // blocks those signals in every thread before starting any), or the socket's path no
    // longer leads to this driver (replaced by a socket unit, or removed): unreachable, it
    // would play on for nobody.
    void run();

  private:
    struct Connection {
        int fd = -1;
        std::vector<uint8_t> in;
        std::vector<int> fds;  // descriptors that arrived and wait for their request
        std::chrono::steady_clock::time_point last_activity;
        std::chrono::steady_clock::time_point request_started;
    };

    // Takes every pending connection; when the slots are full, the oldest idle one goes first.
    void accept_clients();
    enum class Room { free, made, later, none };
    Room room_for_one();
    bool receive(Connection& c);
    bool serve_frames(Connection& c);
    bool answer(Connection& c, const protocol::Answer& a);
    void drop(Connection& c);
    int poll_timeout_ms() const;
    void drop_expired();
    bool path_is_ours() const;
    void watch_path();

    RequestDispatch dispatch_;
    int listen_fd_ = -1;
    int signal_fd_ = -1;
    int watch_fd_ = -1;  // inotify on the runtime folder: the socket's path replaced or gone
    dev_t socket_device_ = 0;
    ino_t socket_inode_ = 0;
    std::string path_;
    bool passed_ = false;  // the socket is systemd's: it stays when the driver goes
    std::vector<Connection> clients_;
    std::chrono::steady_clock::time_point accept_pause_until_{};
    bool full_ = false;  // connections wait in the backlog for a slot
};

}  // namespace sbsim::service
