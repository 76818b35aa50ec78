#include "game/platform/trace_json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "common/json_string.h"

namespace zb {

namespace {

// The significant digits and the power of ten of the first of them.
struct Decimal {
    std::string digits;
    int exponent;
};

std::string as_scientific(const Decimal& d, bool negative) {
    std::string text = (negative ? "-" : "") + d.digits.substr(0, 1);
    if (d.digits.size() > 1) text += "." + d.digits.substr(1);
    return text + "e" + std::to_string(d.exponent);
}

// The decimal one unit of the last digit up or down from `d`, with as many digits.
Decimal neighbour(Decimal d, int step) {
    const int count = int(d.digits.size());
    long long m = std::stoll(d.digits) + step;
    long long low = 1;
    for (int i = 1; i < count; ++i) low *= 10;
    if (m < low) m = low * 10 - 1, --d.exponent;
    if (m >= low * 10) m = low, ++d.exponent;
    d.digits = std::to_string(m);
    return d;
}

}  // namespace

std::string shortest_decimal(double v, bool single) {
    if (v == 0) return std::signbit(v) ? "-0" : "0";
    const bool negative = std::signbit(v);
    auto reads_back = [&](const std::string& text) {
        return single ? std::strtof(text.c_str(), nullptr) == float(v)
                      : std::strtod(text.c_str(), nullptr) == v;
    };
    auto distance = [&](const Decimal& d) {
        return std::fabs(std::strtold(as_scientific(d, negative).c_str(), nullptr) -
                         static_cast<long double>(v));
    };
    // The fewest significant digits that read back as v, and of those the nearest to v:
    // printf's correctly rounded digits, or where the numbers that read back lie unevenly
    // about v (at a power of two) the next decimal beside them.
    Decimal found{"", 0};
    char text[64];
    for (int count = 1; count <= (single ? 9 : 17) && found.digits.empty(); ++count) {
        std::snprintf(text, sizeof text, "%.*e", count - 1, std::fabs(v));
        const std::string_view printed = text;
        const std::size_t e = printed.find('e');
        Decimal rounded{"", std::atoi(text + e + 1)};
        for (char c : printed.substr(0, e))
            if (c != '.') rounded.digits += c;
        if (reads_back(as_scientific(rounded, negative))) {
            found = rounded;
            break;
        }
        for (int step : {-1, 1}) {
            const Decimal other = neighbour(rounded, step);
            if (reads_back(as_scientific(other, negative)) &&
                (found.digits.empty() || distance(other) < distance(found)))
                found = other;
        }
    }
    const std::string mantissa = found.digits;
    const int exponent = found.exponent;
    const int count = int(mantissa.size());

    std::string scientific = mantissa.substr(0, 1);
    if (count > 1) scientific += "." + mantissa.substr(1);
    char power[16];
    std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    scientific += power;
    std::string fixed;
    if (exponent < 0) {
        fixed = "0." + std::string(std::size_t(-exponent - 1), '0') + mantissa;
    } else if (count <= exponent + 1) {  // a whole number: its exact digits, as to_chars has
        std::snprintf(text, sizeof text, "%.0f", std::fabs(v));
        fixed = text;
    } else {
        fixed = mantissa.substr(0, std::size_t(exponent + 1)) + "." +
                mantissa.substr(std::size_t(exponent + 1));
    }
    // A tie goes to the fixed form.
    return (negative ? "-" : "") + (fixed.size() <= scientific.size() ? fixed : scientific);
}

// A trace number: whole numbers as JSON integers, others in their shortest exact form.
void write_json_number(std::ostream& out, double v) {
    if (!std::isfinite(v)) {
        out << "null";
        return;
    }
    char text[64];
    std::to_chars_result r;
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        r = std::to_chars(text, text + sizeof text, static_cast<long long>(v));
        out.write(text, r.ptr - text);
        return;
    }
    const bool single = double(float(v)) == v;
#ifdef __cpp_lib_to_chars
    r = single ? std::to_chars(text, text + sizeof text, float(v))
               : std::to_chars(text, text + sizeof text, v);
    out.write(text, r.ptr - text);
#else
    out << shortest_decimal(v, single);
#endif
}

void write_json_string(std::ostream& out, std::string_view s) {
    out << json::encode_string(s);
}

}  // namespace zb
