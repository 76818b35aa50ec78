/*
 * Turns lines of flat JSON into Objects, which map a field name to its text and, for a number,
 * also to a double. parse_lines cuts a text at newlines and gives each line that is not blank to
 * parse_object, which empties the target and runs a Reader over the line. The Reader goes forward
 * once with a single index and stops at the first failure, with a message that carries the byte
 * position. parse_object hands that message back with false; parse_lines throws it with the line
 * number in front.
 */
#include "common/trace_object.h"

#include <cstdlib>
#include <stdexcept>

namespace zb::trace {

namespace {

class Reader {
  public:
    explicit Reader(std::string_view line) : s_(line) {}

    bool object(Object& o, std::string& error) {
        blanks();
        if (!take('{')) return fail("no object", error);
        blanks();
        // The empty object ends here. In the loop a field must follow every comma, so {"a":1,}
        // fails with "no field name".
        if (take('}')) return rest(error);
        for (;;) {
            std::string name, value;
            blanks();
            if (!string(name)) return fail("no field name", error);
            blanks();
            if (!take(':')) return fail("no ':' after \"" + name + "\"", error);
            blanks();
            if (peek() == '"') {
                if (!string(value)) return fail("a bad string in \"" + name + "\"", error);
            } else {
                // strtod, not from_chars: the browser's library has no floating from_chars.
                const std::size_t from = i_;
                // At the end of the line peek() gives '\0', which is not in this set, so the scan
                // stops there. For true, null, an array or a nested object nothing is scanned, and
                // the empty value is refused below.
                while (std::string_view("+-.0123456789eE").find(peek()) != std::string_view::npos)
                    ++i_;
                value.assign(s_.substr(from, i_ - from));
                char* end = nullptr;
                const double v = std::strtod(value.c_str(), &end);
                // The scan checks characters, not their order: "1-2" and "1e" pass it, but strtod
                // stops after the 1. A value counts only when strtod used it up.
                if (value.empty() || end != value.c_str() + value.size())
                    return fail("no value for \"" + name + "\"", error);
                o.numbers[name] = v;
            }
            o.fields[name] = value;
            blanks();
            if (take('}')) return rest(error);
            if (!take(',')) return fail("no ',' or '}' after \"" + name + "\"", error);
        }
    }

  private:
    char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
    bool take(char c) {
        if (peek() != c) return false;
        ++i_;
        return true;
    }
    void blanks() {
        while (peek() == ' ' || peek() == '\t' || peek() == '\r') ++i_;
    }
    bool rest(std::string& error) {
        blanks();
        return i_ == s_.size() || fail("text after the object", error);
    }
    // The position counts from 1 and names the first byte not yet consumed: an empty line gives
    // "no object at byte 1".
    bool fail(const std::string& what, std::string& error) const {
        error = what + " at byte " + std::to_string(i_ + 1);
        return false;
    }
    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    // \u00XX is a control character and \udcXX a byte that was no part of valid UTF-8: both
    // stand for the byte XX. Other code points come back as UTF-8.
    bool string(std::string& out) {
        // The decoded bytes are appended to what the caller passes, so it has to start out empty,
        // as the fresh name and value of each round in object() do.
        if (!take('"')) return false;
        while (i_ < s_.size() && s_[i_] != '"') {
            if (s_[i_] != '\\') {
                out += s_[i_++];
                continue;
            }
            if (++i_ >= s_.size()) return false;
            const char e = s_[i_++];
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    if (i_ + 4 > s_.size()) return false;
                    unsigned code = 0;
                    for (int k = 0; k < 4; ++k) {
                        const int h = hex(s_[i_++]);
                        if (h < 0) return false;
                        code = code * 16 + unsigned(h);
                    }
                    if (code < 0x80 || (code >= 0xDC80 && code <= 0xDCFF)) {
                        out += char(code & 0xFF);
                    } else if (code < 0x800) {
                        out += char(0xC0 | (code >> 6));
                        out += char(0x80 | (code & 0x3F));
                    } else if (code < 0xD800 || code > 0xDFFF) {
                        out += char(0xE0 | (code >> 12));
                        out += char(0x80 | ((code >> 6) & 0x3F));
                        out += char(0x80 | (code & 0x3F));
                    } else {
                        return false;  // the writer never splits a character in two
                    }
                    break;
                }
                default:
                    out += e;  // \" \\ \/
            }
        }
        return take('"');
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

}  // namespace

double Object::number(std::string_view name) const {
    const auto it = numbers.find(name);
    if (it == numbers.end())
        throw std::runtime_error("trace object without the number " + std::string(name));
    return it->second;
}

const std::string& Object::text(std::string_view name) const {
    const auto it = fields.find(name);
    if (it == fields.end()) throw std::runtime_error("trace object without " + std::string(name));
    return it->second;
}

bool parse_object(std::string_view line, Object& object, std::string& error) {
    // Clears what an earlier line left in a reused object. After a failure the object may still
    // hold the fields read before the error.
    object = Object{};
    return Reader(line).object(object, error);
}

std::vector<Object> parse_lines(std::string_view text) {
    std::vector<Object> objects;
    std::size_t at = 0, number = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // A last line without a newline runs to the end of the text; `at` then lands past the end
        // and the loop stops.
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        // Blank lines are counted before they are skipped, so the number in an error is the line's
        // place in the text.
        ++number;
        at = end + 1;
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        Object o;
        std::string error;
        if (!parse_object(line, o, error))
            throw std::runtime_error("trace line " + std::to_string(number) + ": " + error);
        objects.push_back(std::move(o));
    }
    return objects;
}

}  // namespace zb::trace
