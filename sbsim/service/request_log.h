// The --log file: one JSON object per request, in the order served.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "sbsim/protocol/wire.h"

namespace sbsim::service {

class RequestLog {
  public:
    RequestLog() = default;
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;
    ~RequestLog();

    bool open(const std::string& path);

    // `file` is logged for loads only: the name without its folders.
    void function(const protocol::Request& request, const protocol::Registers& out, bool load);
    void entry(const protocol::Request& request);
    void buffer_word(uint16_t buffer, uint16_t offset, uint16_t ax);
    void own(const char* what);

  private:
    void write(const std::string& line);

    std::FILE* file_ = nullptr;
};

}  // namespace sbsim::service
