// JSON strings from any bytes: valid UTF-8 as it is, every other byte escaped reversibly.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "common/json_string.h"

namespace {

using zb::json::encode_string;

// Reads a JSON string back to its bytes, \udc80 to \udcff taken for the bytes they stand for.
// Fails (nothing) on anything a strict reader of UTF-8 JSON would refuse: a raw control
// character or a byte of an invalid UTF-8 sequence in the text.
std::optional<std::string> bytes_of(const std::string& json) {
    if (json.size() < 2 || json.front() != '"' || json.back() != '"') return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i + 1 < json.size();) {
        const auto c = static_cast<unsigned char>(json[i]);
        if (c < 0x20 || c == '"') return std::nullopt;
        if (c == '\\') {
            const char e = json[i + 1];
            if (e == '"' || e == '\\') {
                out += e;
                i += 2;
                continue;
            }
            if (e != 'u' || i + 6 > json.size() - 1) return std::nullopt;
            const unsigned v = std::stoul(json.substr(i + 2, 4), nullptr, 16);
            if (v < 0x20) {
                out += static_cast<char>(v);
            } else if (v >= 0xDC80 && v <= 0xDCFF) {
                out += static_cast<char>(v - 0xDC00);
            } else {
                return std::nullopt;  // the writer makes no other escape
            }
            i += 6;
            continue;
        }
        // A UTF-8 sequence, checked strictly: the lead byte's length, continuation bytes, the
        // shortest form, no surrogate, nothing past U+10FFFF.
        const std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (n == 0 || i + n > json.size() - 1) return std::nullopt;
        unsigned cp = n == 1 ? c : c & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto b = static_cast<unsigned char>(json[i + k]);
            if ((b & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (b & 0x3F);
        }
        const unsigned shortest = n == 1 ? 0 : n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
        if (cp < shortest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        out.append(json, i, n);
        i += n;
    }
    return out;
}

TEST(JsonString, ValidUtf8AsItIsOtherBytesEscaped) {
    const struct {
        const char* what;
        std::string bytes, json;
    } cases[] = {
        {"plain", "ZABRIK.CMF", "\"ZABRIK.CMF\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"control characters", std::string("\0\n\x1f\x7f", 4), "\"\\u0000\\u000a\\u001f\x7f\""},
        {"two, three and four bytes", "chant\xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e",
         "\"chant\xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e\""},
        {"a Latin-1 byte", "caf\xe9.cmf", "\"caf\\udce9.cmf\""},
        {"overlong slash", "\xc0\xaf", "\"\\udcc0\\udcaf\""},
        {"overlong three bytes", "\xe0\x80\xaf", "\"\\udce0\\udc80\\udcaf\""},
        {"a surrogate", "\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},
        {"no such lead byte", "\xf5\xff", "\"\\udcf5\\udcff\""},
        {"cut short", "\xe2\x82", "\"\\udce2\\udc82\""},
        {"a lone continuation",
         "\x80"
         "a",
         "\"\\udc80a\""},
        {"the largest character", "\xf4\x8f\xbf\xbf", "\"\xf4\x8f\xbf\xbf\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode_string(c.bytes), c.json) << c.what;
        EXPECT_EQ(bytes_of(c.json), c.bytes) << c.what;
    }
}

TEST(JsonString, AnyBytesGiveValidJsonThatReadsBackExactly) {
    std::mt19937 random(13);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 24, '\0');
        // Mostly high bytes, so that valid and invalid sequences both turn up.
        for (char& b : bytes)
            b = static_cast<char>(random() % 3 ? 0x80 + random() % 0x80 : random());
        const std::string json = encode_string(bytes);
        const auto back = bytes_of(json);
        ASSERT_TRUE(back) << json;
        ASSERT_EQ(*back, bytes) << json;
    }
}

}  // namespace
