// The caller's side of the driver's socket: one connection, one request at a time.
#pragma once

#include <optional>
#include <string>

#include "sbsim/protocol/transport.h"
#include "sbsim/protocol/wire.h"

namespace sbsim::protocol {

class Client final : public Transport {
  public:
    Client() = default;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    ~Client() override;

    // Connects to this user's driver. False when there is none: no socket, a stale one, a
    // folder or a peer that is not this user's, or no answer in time.
    bool connect() override;
    bool connected() const { return fd_ >= 0; }

    // Sends `request` (with `file` handed over as an open descriptor when it is >= 0) and waits
    // for its answer. Nothing when the driver is gone or answered nonsense; the connection is
    // closed then.
    std::optional<Answer> call(const Request& request, int file = -1) override;

    void close();

  private:
    bool send_all(const std::vector<uint8_t>& bytes, int file);
    bool read_exact(uint8_t* into, std::size_t n);

    int fd_ = -1;
};

}  // namespace sbsim::protocol
