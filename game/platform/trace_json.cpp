#include "game/platform/trace_json.h"

#include <charconv>
#include <cmath>
#include <ostream>

#include "common/json_string.h"

namespace zb {

// A trace number: whole numbers as JSON integers, others in their shortest exact form.
void write_json_number(std::ostream& out, double v) {
    char text[64];
    std::to_chars_result r;
    if (!std::isfinite(v)) {
        out << "null";
        return;
    }
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        r = std::to_chars(text, text + sizeof text, static_cast<long long>(v));
    } else if (double(float(v)) == v) {
        r = std::to_chars(text, text + sizeof text, float(v));
    } else {
        r = std::to_chars(text, text + sizeof text, v);
    }
    out.write(text, r.ptr - text);
}

void write_json_string(std::ostream& out, std::string_view s) {
    out << json::encode_string(s);
}

}  // namespace zb
