#include "sbsim/service/server.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "sbsim/protocol/functions.h"
#include "sbsim/protocol/runtime_folder.h"
#include "sbsim/service/termination.h"

namespace sbsim::service {

using protocol::Answer;
using protocol::Request;
using protocol::RequestKind;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t max_clients = 64;
// Connections that may wait for their accept: a burst of players started at once all get in.
constexpr int listen_backlog = 128;
constexpr std::size_t max_waiting_fds = 4;
// A request must arrive whole this soon after its first byte; a client that stalls half-way
// is cut off instead of holding its connection for ever.
constexpr auto request_time_limit = std::chrono::seconds(2);
constexpr auto idle_limit = std::chrono::seconds(60);
constexpr auto accept_pause = std::chrono::milliseconds(100);
// Silent this long with no request under way, a connection is idle: it may make room.
constexpr auto idle_grace = std::chrono::seconds(1);

bool is_load(const Request& r) {
    return r.kind == RequestKind::function && protocol::is_load(r.bx);
}

// The kernel records the peer's credentials at connect, so a client cannot state its own. A failed
// lookup counts as another user.
bool peer_is_this_user(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

void close_all(std::vector<int>& fds) {
    for (const int fd : fds) close(fd);
    fds.clear();
}

Answer refusal(const char* why) {
    Answer a;
    a.ok = false;
    a.text = why;
    return a;
}

}  // namespace

Server::Server(Driver& driver, Mixer& mixer, RequestLog& log) : dispatch_(driver, mixer, log) {}

Server::~Server() {
    for (Connection& c : clients_) drop(c);
    if (listen_fd_ >= 0) {
        // systemd's socket stays for the next start; a path that leads elsewhere now is not
        // ours to remove.
        if (!passed_ && path_is_ours()) unlink(path_.c_str());
        close(listen_fd_);
    }
    if (signal_fd_ >= 0) close(signal_fd_);
    if (watch_fd_ >= 0) close(watch_fd_);
}

bool Server::path_is_ours() const {
    struct stat st {};
    return lstat(path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == socket_device_ &&
           st.st_ino == socket_inode_;
}

// The inode of the socket file this driver listens on, and a watch on its folder; while the
// socket is bound its inode cannot be reused, so another inode there is another socket.
void Server::watch_path() {
    struct stat st {};
    if (lstat(path_.c_str(), &st) != 0) return;
    socket_device_ = st.st_dev;
    socket_inode_ = st.st_ino;
    watch_fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_fd_ < 0) return;
    const std::string folder = path_.substr(0, path_.rfind('/'));
    if (inotify_add_watch(watch_fd_, folder.c_str(),
                          IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                              IN_MOVE_SELF | IN_ONLYDIR) < 0) {
        close(watch_fd_);
        watch_fd_ = -1;
    }
}

bool Server::listen(int passed, std::string& error) {
    const sigset_t signals = termination_signals();
    signal_fd_ = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signal_fd_ < 0) {
        error = std::string("signalfd: ") + std::strerror(errno);
        return false;
    }
    path_ = protocol::socket_path();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path_.size() >= sizeof addr.sun_path) {
        error = "socket path too long: " + path_;
        return false;
    }
    std::memcpy(addr.sun_path, path_.c_str(), path_.size() + 1);
    if (passed >= 0) {
        passed_ = true;
        listen_fd_ = passed;
        watch_path();
        // Private whoever made it; the peer check below holds for its clients as for ours.
        if (chmod(path_.c_str(), 0600) != 0) {
            error = "cannot make " + path_ + " private: " + std::strerror(errno);
            return false;
        }
        return true;
    }
    unlink(path_.c_str());

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    const mode_t old_mask = umask(0177);  // the socket is never reachable with wider rights
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    umask(old_mask);
    if (!bound || chmod(path_.c_str(), 0600) != 0 || ::listen(fd, listen_backlog) != 0) {
        error = "cannot listen on " + path_ + ": " + std::strerror(errno);
        close(fd);
        if (bound) unlink(path_.c_str());
        return false;
    }
    listen_fd_ = fd;
    watch_path();
    return true;
}

void Server::accept_clients() {
    full_ = false;
    for (;;) {
        const Room room = room_for_one();
        if (room == Room::later) {
            full_ = true;  // left pending in the backlog until a slot frees
            return;
        }
        const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0 && (errno == EINTR || errno == ECONNABORTED)) continue;
        if (fd < 0) {
            // Out of descriptors, the connection stays pending: wait a moment rather than spin.
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                accept_pause_until_ = Clock::now() + accept_pause;
            return;
        }
        if (!peer_is_this_user(fd) || room == Room::none) {
            close(fd);  // every slot holds a request under way: the client sees the driver busy
            continue;
        }
        Connection c;
        c.fd = fd;
        c.last_activity = Clock::now();
        clients_.push_back(std::move(c));
    }
}

// At the cap, the client silent longest, and for at least a second, is dropped if its buffer is
// empty: of two such clients silent for 3 s and 5 s, the second goes. If clients with empty
// buffers exist but all were active within the last second, the answer is later; if every buffer
// holds part of a request, it is none.
Server::Room Server::room_for_one() {
    if (clients_.size() < max_clients) return Room::free;
    const auto now = Clock::now();
    auto oldest = clients_.end();
    bool between_requests = false;
    for (auto it = clients_.begin(); it != clients_.end(); ++it) {
        if (!it->in.empty()) continue;
        between_requests = true;
        if (now - it->last_activity >= idle_grace &&
            (oldest == clients_.end() || it->last_activity < oldest->last_activity))
            oldest = it;
    }
    if (oldest != clients_.end()) {
        drop(*oldest);
        // This shifts the connections behind it, so it must not happen inside run()'s loop over
        // clients_, whose indices match the polled array.
        clients_.erase(oldest);
        return Room::made;
    }
    // A client between two of its requests, or one just connected, is served soon.
    return between_requests ? Room::later : Room::none;
}

void Server::drop(Connection& c) {
    close_all(c.fds);
    if (c.fd >= 0) close(c.fd);
    c.fd = -1;
}

bool Server::receive(Connection& c) {
    uint8_t bytes[4096];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 8)];
    iovec iov{bytes, sizeof bytes};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t n = recvmsg(c.fd, &msg, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    for (cmsghdr* h = CMSG_FIRSTHDR(&msg); h != nullptr; h = CMSG_NXTHDR(&msg, h)) {
        if (h->cmsg_level != SOL_SOCKET || h->cmsg_type != SCM_RIGHTS) continue;
        const std::size_t count = (h->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(h) + i * sizeof(int), sizeof fd);
            c.fds.push_back(fd);
        }
    }
    // Tested only after the descriptors were stored in c.fds, because drop() closes what is listed
    // there and any other would stay open. Zero bytes means the peer has closed; MSG_CTRUNC means
    // some descriptors did not fit, so requests could no longer be matched with theirs.
    if (n == 0 || (msg.msg_flags & MSG_CTRUNC) || c.fds.size() > max_waiting_fds) return false;
    const auto now = Clock::now();
    if (c.in.empty()) c.request_started = now;
    c.in.insert(c.in.end(), bytes, bytes + n);
    c.last_activity = now;
    return serve_frames(c);
}

bool Server::serve_frames(Connection& c) {
    using protocol::frame_header_size;
    while (c.in.size() >= frame_header_size) {
        const uint32_t length = protocol::frame_length(c.in.data());
        if (length > protocol::max_payload) {
            answer(c, refusal("request too large"));
            return false;
        }
        if (c.in.size() < frame_header_size + length) break;
        const std::vector<uint8_t> payload(c.in.begin() + frame_header_size,
                                           c.in.begin() + frame_header_size + length);
        c.in.erase(c.in.begin(), c.in.begin() + frame_header_size + length);
        c.request_started = Clock::now();

        const std::optional<Request> request = protocol::decode_request(payload);
        int file = -1;
        if (request && is_load(*request) && !c.fds.empty()) {
            file = c.fds.front();
            c.fds.erase(c.fds.begin());
        }
        // Descriptors left over belong to no request when nothing else is on its way; they
        // are closed before the answer, so a client sees none of them kept.
        if (c.in.empty()) close_all(c.fds);
        const bool sent =
            answer(c, request ? dispatch_.serve(*request, file) : refusal("malformed request"));
        if (!sent || dispatch_.removed()) return false;
    }
    return true;
}

// A partly sent answer counts as a failure too, since the client would take the next answer's
// bytes for the rest of this one. MSG_NOSIGNAL turns a vanished client into an error return.
bool Server::answer(Connection& c, const Answer& a) {
    const std::vector<uint8_t> bytes = protocol::frame(protocol::encode_answer(a));
    // A client that does not read its answers is dropped rather than waited for.
    const ssize_t n = send(c.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return n == static_cast<ssize_t>(bytes.size());
}

int Server::poll_timeout_ms() const {
    const bool waiting = std::any_of(clients_.begin(), clients_.end(),
                                     [](const Connection& c) { return !c.in.empty(); });
    if (waiting || full_ || Clock::now() < accept_pause_until_) return 100;
    // With no connection nothing can expire: the driver sleeps until a client or a signal.
    return clients_.empty() ? -1 : 1000;
}

void Server::drop_expired() {
    const auto now = Clock::now();
    for (Connection& c : clients_) {
        if (c.fd < 0) continue;
        // A request begun 2.1 s ago is cut off even if a byte came just now, as it is timed from
        // its start; the idle limit counts from the last bytes received.
        const bool stalled = !c.in.empty() && now - c.request_started > request_time_limit;
        if (stalled || now - c.last_activity > idle_limit) drop(c);
    }
}

void Server::run() {
    while (!dispatch_.removed()) {
        const bool accepting = Clock::now() >= accept_pause_until_;
        std::vector<pollfd> polled = {{accepting && !full_ ? listen_fd_ : -1, POLLIN, 0},
                                      {signal_fd_, POLLIN, 0},
                                      {watch_fd_, POLLIN, 0}};
        constexpr std::size_t first_client = 3;
        for (const Connection& c : clients_) polled.push_back({c.fd, POLLIN, 0});
        if (poll(polled.data(), polled.size(), poll_timeout_ms()) < 0 && errno != EINTR) break;
        if (polled[1].revents != 0) break;
        if (polled[2].revents != 0) {
            char events[4096];
            while (read(watch_fd_, events, sizeof events) > 0) {
            }
            if (!path_is_ours()) break;
        }
        for (std::size_t i = 0; i < clients_.size() && !dispatch_.removed(); ++i) {
            if (polled[i + first_client].revents != 0 && !receive(clients_[i])) drop(clients_[i]);
        }
        drop_expired();
        std::erase_if(clients_, [](const Connection& c) { return c.fd < 0; });
        if ((polled[0].revents != 0 || (full_ && accepting)) && !dispatch_.removed())
            accept_clients();
    }
}

}  // namespace sbsim::service
