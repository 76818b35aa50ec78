// Whether a text is one JSON value and nothing else: what a trace line must be for the
// tools that read traces line by line.
#pragma once

#include <cctype>
#include <string_view>

namespace zbfuzz {

// Checks a text by recursive descent, building no values. The methods share one cursor, at_, which
// moves only forward: value picks a rule by the first character, and sequence calls value again
// for each element. A rule that succeeds leaves the cursor just past what it matched. After a
// false the cursor may stand anywhere, so callers give up at once and try no other rule.
class JsonCheck {
  public:
    static bool is_json(std::string_view text) {
        JsonCheck c{text};
        return c.value(0) && (c.blanks(), c.at_ == text.size());
    }

  private:
    explicit JsonCheck(std::string_view text) : text_(text) {}

    bool value(int depth) {
        blanks();
        // The depth limit bounds the recursion on hostile nesting: 65 nested arrays pass, since
        // the outermost has depth 0, and a 66th fails.
        if (depth > 64 || at_ >= text_.size()) return false;
        switch (text_[at_]) {
            case '{':
                return sequence('}', depth, true);
            case '[':
                return sequence(']', depth, false);
            case '"':
                return string();
            case 't':
                return word("true");
            case 'f':
                return word("false");
            case 'n':
                return word("null");
            default:
                return number();
        }
    }
    bool sequence(char close, int depth, bool object) {
        ++at_;
        blanks();
        // An empty {} or [] ends here. Past this point an element is required, so "[1,]" fails:
        // after the comma, value meets the bracket and number finds no digit.
        if (peek() == close) return ++at_, true;
        for (;;) {
            if (object) {
                blanks();
                if (peek() != '"' || !string()) return false;
                blanks();
                if (peek() != ':') return false;
                ++at_;
            }
            if (!value(depth + 1)) return false;
            blanks();
            if (peek() == close) return ++at_, true;
            if (peek() != ',') return false;
            ++at_;
        }
    }
    bool string() {
        for (++at_; at_ < text_.size(); ++at_) {
            // Unsigned, so that bytes from 0x80 up do not turn negative and fail as control
            // characters.
            const unsigned char c = text_[at_];
            if (c == '"') return ++at_, true;
            if (c < 0x20) return false;
            if (c == '\\') {
                if (++at_ >= text_.size()) return false;
                if (text_[at_] == 'u') {
                    for (int i = 0; i < 4; ++i)
                        if (++at_ >= text_.size() || !std::isxdigit((unsigned char)text_[at_]))
                            return false;
                } else if (std::string_view("\"\\/bfnrt").find(text_[at_]) ==
                           std::string_view::npos) {
                    return false;
                }
            }
        }
        return false;
    }
    bool number() {
        const std::size_t start = at_;
        if (peek() == '-') ++at_;
        if (!digits()) return false;
        // The sign shifts both the digit tested and the length allowed: "-0" has length 2 and
        // passes, "-01" has 3 and fails.
        if (text_[start + (text_[start] == '-')] == '0' && at_ - start > 1u + (text_[start] == '-'))
            return false;  // no leading zeros
        if (peek() == '.' && (++at_, !digits())) return false;
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            if (peek() == '+' || peek() == '-') ++at_;
            if (!digits()) return false;
        }
        return true;
    }
    bool digits() {
        const std::size_t start = at_;
        while (at_ < text_.size() && std::isdigit((unsigned char)text_[at_])) ++at_;
        return at_ > start;
    }
    // Does not look at what follows the word: "truex" fails in the caller, which finds x instead
    // of a separator or the end.
    bool word(std::string_view w) {
        if (text_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }
    void blanks() {
        while (at_ < text_.size() &&
               std::string_view(" \t\r\n").find(text_[at_]) != std::string_view::npos)
            ++at_;
    }
    // The '\0' at the end equals no character the rules look for.
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace zbfuzz
