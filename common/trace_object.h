// The one reader of the game's trace: JSON Lines of flat objects whose values are numbers and
// strings, the strings as common/json_string.h writes them.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zb::trace {

struct Object {
    // Every value as text: a string decoded back to its bytes, a number as written.
    std::map<std::string, std::string, std::less<>> fields;
    std::map<std::string, double, std::less<>> numbers;  // the values that are numbers

    bool has(std::string_view name) const { return fields.find(name) != fields.end(); }
    // Throw std::runtime_error when the object has no such value.
    double number(std::string_view name) const;
    const std::string& text(std::string_view name) const;
};

// False with `error` when `line` is no flat object.
bool parse_object(std::string_view line, Object& object, std::string& error);
// Every line of a trace that is not empty; throws std::runtime_error on one that is no object.
std::vector<Object> parse_lines(std::string_view text);

}  // namespace zb::trace
