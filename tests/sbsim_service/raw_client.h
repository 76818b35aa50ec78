// A raw connection to a private driver, for sending what no well-behaved client would, and
// the requests the driver tests send through it.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "sbsim/protocol/functions.h"
#include "sbsim/protocol/wire.h"

namespace zbtest {

using sbsim::protocol::Answer;
using sbsim::protocol::decode_answer;
using sbsim::protocol::encode_request;
using sbsim::protocol::frame;
using sbsim::protocol::frame_header_size;
using sbsim::protocol::frame_length;
using sbsim::protocol::Function;
using sbsim::protocol::max_payload;
using sbsim::protocol::number;
using sbsim::protocol::Request;

// A raw connection to the private driver, for sending what no well-behaved client would.
class Raw {
  public:
    // `connect_wait`: how long a connect may wait for the driver to take it, as the player's.
    explicit Raw(const PrivateDriver& d, timeval connect_wait = {5, 0}) {
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &connect_wait, sizeof connect_wait);
        const std::string path = (d.runtime() / "sbsim" / "socket").string();
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        connected = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        timeval tv{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~Raw() { close(fd); }

    bool send_bytes(const std::vector<uint8_t>& bytes, int file = -1) const {
        iovec iov{const_cast<uint8_t*>(bytes.data()), bytes.size()};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        if (file >= 0) {
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            cmsghdr* c = CMSG_FIRSTHDR(&msg);
            c->cmsg_level = SOL_SOCKET;
            c->cmsg_type = SCM_RIGHTS;
            c->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(c), &file, sizeof file);
        }
        return sendmsg(fd, &msg, MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    bool send(const Request& r, int file = -1) const {
        return send_bytes(frame(encode_request(r)), file);
    }

    // The next answer; nothing when the driver closed the connection (or sent nonsense).
    std::optional<Answer> answer() const {
        uint8_t header[frame_header_size];
        if (!read_exact(header, sizeof header)) return std::nullopt;
        std::vector<uint8_t> payload(frame_length(header));
        if (payload.size() > max_payload || !read_exact(payload.data(), payload.size()))
            return std::nullopt;
        return decode_answer(payload);
    }
    bool closed_by_driver() const {
        uint8_t b;
        return recv(fd, &b, 1, 0) == 0;
    }

    int fd = -1;
    bool connected = false;

  private:
    bool read_exact(uint8_t* p, std::size_t n) const {
        for (std::size_t got = 0; got < n;) {
            const ssize_t r = recv(fd, p + got, n - got, 0);
            if (r <= 0) return false;
            got += static_cast<std::size_t>(r);
        }
        return true;
    }
};

inline Request availability() {
    Request r;
    r.bx = number(Function::music_available);
    return r;
}

inline Request fm_load(const std::string& name) {
    Request r;
    r.bx = number(Function::fm_load);
    r.name = name;
    return r;
}

// The driver still serves a whole run of the player correctly.
inline void expect_serving(PrivateDriver& d) {
    const Raw probe(d);
    ASSERT_TRUE(probe.connected);
    ASSERT_TRUE(probe.send(availability()));
    const auto a = probe.answer();
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->ok);
    EXPECT_EQ(d.music({"/debug", "/play:nothing"}).out, "Error M1002: Music file not found.\n");
}

}  // namespace zbtest
