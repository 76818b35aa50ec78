// The two value kinds of trace objects, written as JSON.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace zb {

// Whole numbers as JSON integers; others in their shortest form that reads back exactly.
void write_json_number(std::ostream& out, double v);
// The shortest text that reads back as `v` (as a float when `single`), in the form
// std::to_chars(first, last, v) gives it; for a library without floating-point to_chars.
std::string shortest_decimal(double v, bool single);
// Any bytes, as common/json_string.h writes them.
void write_json_string(std::ostream& out, std::string_view s);

}  // namespace zb
