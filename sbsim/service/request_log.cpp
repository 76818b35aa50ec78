/*
 * Writes one JSON line per request to a log file, or nothing at all when no file is open. open()
 * comes first; the recording methods each build a whole line and pass it to write(), which returns
 * at once without a file, so callers need not know whether logging is on.
 */
#include "sbsim/service/request_log.h"

#include "common/json_string.h"

namespace sbsim::service {

RequestLog::~RequestLog() {
    if (file_ != nullptr) std::fclose(file_);
}

bool RequestLog::open(const std::string& path) {
    // Mode w empties an existing log, and e keeps the descriptor out of programs this process
    // starts.
    file_ = std::fopen(path.c_str(), "we");
    return file_ != nullptr;
}

void RequestLog::write(const std::string& line) {
    if (file_ == nullptr) return;
    std::fputs(line.c_str(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);  // a test reads the log while the driver runs
}

void RequestLog::function(const protocol::Request& r, const protocol::Registers& out, bool load) {
    std::string line = "{\"bx\": " + std::to_string(r.bx) + ", \"ax\": " + std::to_string(r.ax);
    if (load) line += ", \"file\": " + zb::json::encode_string(protocol::file_base_name(r.name));
    // The carry flag is written as 0 or 1, a number like the registers beside it.
    line += ", \"out\": {\"ax\": " + std::to_string(out.ax) +
            ", \"cx\": " + std::to_string(out.cx) + ", \"dx\": " + std::to_string(out.dx) +
            ", \"carry\": " + std::to_string(out.carry ? 1 : 0) + "}}";
    write(line);
}

void RequestLog::entry(const protocol::Request& r) {
    write("{\"entry\": " + std::to_string(r.entry) + ", \"bx\": " + std::to_string(r.bx) +
          ", \"ax\": " + std::to_string(r.ax) + "}");
}

void RequestLog::buffer_word(uint16_t buffer, uint16_t offset, uint16_t ax) {
    write("{\"own\": \"buffer_word\", \"buffer\": " + std::to_string(buffer) + ", \"offset\": " +
          std::to_string(offset) + ", \"out\": {\"ax\": " + std::to_string(ax) + "}}");
}

void RequestLog::own(const char* what) {
    write("{\"own\": " + zb::json::encode_string(what) + "}");
}

}  // namespace sbsim::service
