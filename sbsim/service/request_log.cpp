#include "sbsim/service/request_log.h"

#include "common/json_string.h"

namespace sbsim::service {

namespace {

std::string number(unsigned v) {
    return std::to_string(v);
}

}  // namespace

RequestLog::~RequestLog() {
    if (file_ != nullptr) std::fclose(file_);
}

bool RequestLog::open(const std::string& path) {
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
    std::string line = "{\"bx\": " + number(r.bx) + ", \"ax\": " + number(r.ax);
    if (load) line += ", \"file\": " + zb::json::encode_string(protocol::file_base_name(r.name));
    line += ", \"out\": {\"ax\": " + number(out.ax) + ", \"cx\": " + number(out.cx) +
            ", \"dx\": " + number(out.dx) + ", \"carry\": " + number(out.carry ? 1 : 0) + "}}";
    write(line);
}

void RequestLog::entry(const protocol::Request& r) {
    write("{\"entry\": " + number(r.entry) + ", \"bx\": " + number(r.bx) +
          ", \"ax\": " + number(r.ax) + "}");
}

void RequestLog::buffer_word(uint16_t buffer, uint16_t offset, uint16_t ax) {
    write("{\"own\": \"buffer_word\", \"buffer\": " + number(buffer) +
          ", \"offset\": " + number(offset) + ", \"out\": {\"ax\": " + number(ax) + "}}");
}

void RequestLog::own(const char* what) {
    write("{\"own\": " + zb::json::encode_string(what) + "}");
}

}  // namespace sbsim::service
