/*
 * Carries out one request and answer at a time with the driver over a Unix stream socket. connect
 * must succeed before call, which sends a framed request, optionally with a file descriptor
 * attached, then reads a fixed-size header and the payload length it announces. A failure in call
 * closes the socket, and later calls return nothing until connect is used again.
 */
#include "sbsim/protocol/client.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sbsim/protocol/runtime_folder.h"

namespace sbsim::protocol {

namespace {

// A driver that does not answer within this time counts as absent.
constexpr int answer_timeout_ms = 2000;

// The limit applies to each blocking send or receive, not to a whole exchange, so an answer
// arriving in pieces may take longer in total.
void set_timeouts(int fd) {
    timeval tv{};
    tv.tv_sec = answer_timeout_ms / 1000;
    tv.tv_usec = (answer_timeout_ms % 1000) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool peer_is_this_user(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

}  // namespace

Client::~Client() {
    close();
}

void Client::close() {
    if (fd_ >= 0) ::close(fd_);
    // Marks the client as unconnected, so closing twice is harmless and call can tell.
    fd_ = -1;
}

bool Client::connect() {
    close();
    if (!runtime_folder_is_private()) return false;
    const std::string path = socket_path();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path needs room for its terminating zero, which the copy below includes, so a length
    // equal to the array is already too long.
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);

    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    set_timeouts(fd_);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        !peer_is_this_user(fd_)) {
        close();
        return false;
    }
    return true;
}

bool Client::send_all(const std::vector<uint8_t>& bytes, int file) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        iovec iov{const_cast<uint8_t*>(bytes.data() + sent), bytes.size() - sent};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        // The descriptor rides on the first bytes sent. After a partial send the rest goes without
        // it, so the driver receives it once; an interrupted first try attaches it again. The
        // caller's own descriptor stays open.
        if (file >= 0 && sent == 0) {
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            cmsghdr* c = CMSG_FIRSTHDR(&msg);
            c->cmsg_level = SOL_SOCKET;
            c->cmsg_type = SCM_RIGHTS;
            c->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(c), &file, sizeof(int));
        }
        const ssize_t n = sendmsg(fd_, &msg, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool Client::read_exact(uint8_t* into, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = recv(fd_, into + got, n - got, 0);
        if (r < 0 && errno == EINTR) continue;
        // Zero means the driver closed the connection; a timeout arrives as an error and fails
        // too.
        if (r <= 0) return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

std::optional<Answer> Client::call(const Request& request, int file) {
    if (fd_ < 0) return std::nullopt;
    std::optional<Answer> answer;
    uint8_t header[frame_header_size];
    if (send_all(frame(encode_request(request)), file) && read_exact(header, sizeof header)) {
        const uint32_t n = frame_length(header);
        // The length comes from the other side, so it is bounded before memory is allocated for
        // it.
        if (n <= max_payload) {
            std::vector<uint8_t> payload(n);
            if (read_exact(payload.data(), n)) answer = decode_answer(payload);
        }
    }
    // A late or half-read answer could still be in the stream, and the next call would take it for
    // its own.
    if (!answer) close();
    return answer;
}

}  // namespace sbsim::protocol
