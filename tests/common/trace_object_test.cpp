// The trace reader: what the writer writes comes back, numbers and strings; a line that is no
// flat object is refused with where it went wrong.
#include <gtest/gtest.h>

#include <string>

#include "common/json_string.h"
#include "common/trace_object.h"

namespace {

using zb::trace::Object;

TEST(TraceObject, ReadsBackNumbersAndEveryByteOfAString) {
    std::string bytes;
    // Counts in an int, as a char could not reach 256. Byte 0 is left out, so 255 different bytes
    // go through the encoder.
    for (int b = 1; b < 256; ++b) bytes += char(b);  // controls, quotes, invalid UTF-8
    bytes += "caf\xc3\xa9 \xe2\x82\xac";
    // -2.5 has an exact binary form, so the plain equality check on player_x holds.
    const std::string line = R"({"tick":162,"phase":"play","player_x":-2.5,"command":)" +
                             zb::json::encode_string(bytes) + "}";
    Object o;
    std::string error;
    ASSERT_TRUE(zb::trace::parse_object(line, o, error)) << error;
    EXPECT_EQ(o.number("tick"), 162);
    EXPECT_EQ(o.number("player_x"), -2.5);
    // A number can be asked for as text too and comes back as it was spelled; the reverse,
    // number() on a string, throws.
    EXPECT_EQ(o.text("player_x"), "-2.5");
    EXPECT_EQ(o.text("phase"), "play");
    EXPECT_EQ(o.text("command"), bytes);
    EXPECT_FALSE(o.numbers.count("phase"));
    EXPECT_THROW(o.number("phase"), std::runtime_error);
    EXPECT_THROW(o.text("score"), std::runtime_error);
}

TEST(TraceObject, RefusesWhatIsNoFlatObjectAndSaysWhere) {
    struct Case {
        const char* what;
        const char* line;
        const char* error;
    };
    // Bytes in the messages count from 1. In {"tick" 1} the brace is byte 1, the closing quote
    // byte 7, the blank byte 8, so the missing colon is noticed at byte 9. An unclosed string is
    // reported one past the end: the line has 13 bytes, the error says 14.
    const Case cases[] = {
        {"no brace", R"("tick":1)", "no object at byte 1"},
        {"no colon", R"({"tick" 1})", "no ':' after \"tick\" at byte 9"},
        {"no value", R"({"tick":})", "no value for \"tick\" at byte 9"},
        {"unclosed string", R"({"phase":"pla)", "a bad string in \"phase\" at byte 14"},
        {"no comma", R"({"tick":1 "phase":"play"})", "no ',' or '}' after \"tick\" at byte 11"},
        {"text after", R"({"tick":1}x)", "text after the object at byte 11"},
        {"a nested object", R"({"tick":{}})", "no value for \"tick\" at byte 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Object o;
        std::string error;
        EXPECT_FALSE(zb::trace::parse_object(c.line, o, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(TraceObject, ReadsEveryLineOfATraceAndNamesABadOne) {
    // The empty line between the two objects gives no object and is no error.
    const auto objects = zb::trace::parse_lines("{\"tick\":1}\n\n{\"tick\":2}\n");
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[1].number("tick"), 2);
    try {
        zb::trace::parse_lines("{\"tick\":1}\n{\"tick\"\n");
        FAIL() << "a bad line was taken";
    } catch (const std::runtime_error& e) {
        // The second line has 7 bytes and ends where the colon should be, hence byte 8.
        EXPECT_STREQ(e.what(), "trace line 2: no ':' after \"tick\" at byte 8");
    }
}

}  // namespace
