// Golden bytes of the standard message and method codecs: these bytes are
// what the peer on a channel reads, so they must never drift.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "toolkit/channel/standard_message_codec.h"
#include "toolkit/channel/standard_method_codec.h"

namespace zevo::kit {
namespace {

using Bytes = std::vector<uint8_t>;

// Only spaces are skipped, then each two digits make a byte: "07 fd" becomes 0x07, 0xfd. An odd
// last digit is dropped, and empty text gives no bytes.
Bytes hex(const std::string& text) {
  Bytes out;
  std::string digits;
  for (char c : text) {
    if (c != ' ') digits += c;
  }
  for (size_t i = 0; i + 1 < digits.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// Puts one space between bytes and none at the ends. Tests may compare with a literal in exactly
// this form, or pass the literal through hex() first when its spacing differs.
std::string to_hex(const Bytes& b) {
  std::string out;
  // Room for the longest piece: a space, two digits and the terminating zero.
  char buf[4];
  for (size_t i = 0; i < b.size(); ++i) {
    std::snprintf(buf, sizeof buf, i ? " %02x" : "%02x", b[i]);
    out += buf;
  }
  return out;
}

// One value with its expected encoding as hex text. The name becomes part of the test's name, so
// it must be unique and use only letters, digits and underscores.
struct Golden {
  const char* name;
  EncodableValue value;
  const char* bytes;
};

class GoldenValue : public ::testing::TestWithParam<Golden> {};

TEST_P(GoldenValue, EncodesToExactBytesAndBack) {
  const auto& codec = StandardMessageCodec::instance();
  const Golden& g = GetParam();
  Bytes encoded = codec.encode(g.value);
  // A mismatch here doesn't stop the test, so the round trip below is still checked, on the bytes
  // the encoder really produced.
  EXPECT_EQ(to_hex(encoded), to_hex(hex(g.bytes)));
  auto decoded = codec.decode(encoded);
  ASSERT_TRUE(decoded) << decoded.error().message;
  EXPECT_EQ(*decoded, g.value) << describe(*decoded);
}

// Padding can be followed by offset. A lone float64 has its type at 0, seven zeros, and data from
// 8. In list_with_aligned_double the type 06 sits at offset 5, so two zeros at 6 and 7 are enough.
// An int32 array's type and size fill offsets 0 and 1, so two zeros lead to 4, and they are
// written even when the array is empty. Text sizes count bytes, not letters: the five Cyrillic
// letters have size 0a, ten.
INSTANTIATE_TEST_SUITE_P(
    EveryType, GoldenValue,
    ::testing::Values(
        Golden{"null", EncodableValue(), "00"}, Golden{"true", EncodableValue(true), "01"},
        Golden{"false", EncodableValue(false), "02"},
        Golden{"int32", EncodableValue(int32_t{1}), "03 01 00 00 00"},
        Golden{"int32_negative", EncodableValue(int32_t{-2}), "03 fe ff ff ff"},
        Golden{"int64", EncodableValue(int64_t{0x0102030405060708}),
               "04 08 07 06 05 04 03 02 01"},
        Golden{"int64_small_stays_int64", EncodableValue(int64_t{5}),
               "04 05 00 00 00 00 00 00 00"},
        // Float64 is aligned to 8 from the start of the message.
        Golden{"float64", EncodableValue(1.0),
               "06 00 00 00 00 00 00 00 00 00 00 00 00 00 f0 3f"},
        Golden{"text", EncodableValue("hello"), "07 05 68 65 6c 6c 6f"},
        Golden{"empty_text", EncodableValue(""), "07 00"},
        Golden{"cyrillic_text", EncodableValue("Выход"), "07 0a d0 92 d1 8b d1 85 d0 be d0 b4"},
        Golden{"uint8_array", EncodableValue(std::vector<uint8_t>{1, 2, 255}), "08 03 01 02 ff"},
        Golden{"int32_array", EncodableValue(std::vector<int32_t>{1, -1}),
               "09 02 00 00 01 00 00 00 ff ff ff ff"},
        Golden{"int64_array", EncodableValue(std::vector<int64_t>{1}),
               "0a 01 00 00 00 00 00 00 01 00 00 00 00 00 00 00"},
        Golden{"float64_array", EncodableValue(std::vector<double>{0.5}),
               "0b 01 00 00 00 00 00 00 00 00 00 00 00 00 e0 3f"},
        Golden{"float32_array", EncodableValue(std::vector<float>{1.0f}),
               "0e 01 00 00 00 00 80 3f"},
        Golden{"empty_int32_array", EncodableValue(std::vector<int32_t>{}), "09 00 00 00"},
        Golden{"list", EncodableValue(EncodableList{int32_t{1}, "a"}),
               "0c 02 03 01 00 00 00 07 01 61"},
        // Alignment counts from the start of the message, not of the value.
        Golden{"list_with_aligned_double", EncodableValue(EncodableList{"x", 1.5}),
               "0c 02 07 01 78 06 00 00 00 00 00 00 00 00 f8 3f"},
        Golden{"map_keeps_insertion_order",
               EncodableValue(EncodableMap{{"maximized", false}, {"minimized", true}}),
               "0d 02 07 09 6d 61 78 69 6d 69 7a 65 64 02 07 09 6d 69 6e 69 6d 69 7a 65 64 01"},
        Golden{"map_with_integer_key", EncodableValue(EncodableMap{{int32_t{7}, EncodableValue()}}),
               "0d 01 03 07 00 00 00 00"},
        Golden{"nested", EncodableValue(EncodableList{EncodableMap{{"k", EncodableList{}}}}),
               "0c 01 0d 01 07 01 6b 0c 00"}),
    [](const auto& info) { return std::string(info.param.name); });

// The lengths sit on both sides of each switch. 253 is the last size that fits one byte, as 254
// and 255 are markers; 0xffff is the last that fits the uint16, and 0x10000 needs the uint32.
TEST(StandardMessageCodec, SizesUseOneThreeOrFiveBytes) {
  const auto& codec = StandardMessageCodec::instance();
  struct Case {
    size_t length;
    const char* prefix;
  } cases[] = {{253, "07 fd"}, {254, "07 fe fe 00"}, {0xffff, "07 fe ff ff"},
               {0x10000, "07 ff 00 00 01 00"}};
  for (const auto& c : cases) {
    std::string text(c.length, 'a');
    Bytes encoded = codec.encode(EncodableValue(text));
    Bytes prefix = hex(c.prefix);
    // Has to be an ASSERT: the range taken below would run past the end if the encoding were
    // shorter than the prefix. For length 253 the total is 2 + 253 = 255 bytes.
    ASSERT_EQ(encoded.size(), prefix.size() + c.length) << c.length;
    EXPECT_EQ(to_hex(Bytes(encoded.begin(), encoded.begin() + prefix.size())), to_hex(prefix));
    auto back = codec.decode(encoded);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back->as_string(), text);
  }
}

// 2147483647 is the largest int32, and the next two values lie one step outside the range on
// either side, so they need int64.
TEST(StandardMessageCodec, IntegerPicksTheNarrowForm) {
  EXPECT_TRUE(std::holds_alternative<int32_t>(EncodableValue::integer(2147483647)));
  EXPECT_TRUE(std::holds_alternative<int64_t>(EncodableValue::integer(2147483648LL)));
  EXPECT_TRUE(std::holds_alternative<int64_t>(EncodableValue::integer(-2147483649LL)));
  EXPECT_EQ(EncodableValue::integer(14).as_integer(), 14);
}

// Type 05, size 3, then the characters 1, 2 and 3. The result is text, not a number, so encoding
// it again would write type 07.
TEST(StandardMessageCodec, LegacyLargeIntDecodesAsItsText) {
  auto v = StandardMessageCodec::instance().decode(hex("05 03 31 32 33"));
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, EncodableValue("123"));
}

// Two entries share the key "a": the first is 01, true, the second 02, false. The lookup must find
// false.
TEST(StandardMessageCodec, RepeatedMapKeyLaterEntryWins) {
  auto v = StandardMessageCodec::instance().decode(hex("0d 02 07 01 61 01 07 01 61 02"));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->as_map()->find("a")->as_bool(), false);
}

TEST(StandardMessageCodec, RejectsMalformedBytes) {
  const auto& codec = StandardMessageCodec::instance();
  // The forged sizes promise far more than follows: ff ff ff 7f after the marker is 0x7fffffff
  // elements, and ff ff 00 00 is 65535 list items with no bytes behind them. The map announces
  // three entries and holds one. The float64 has two of its seven padding bytes.
  const char* bad[] = {
      "",                        // nothing
      "03 01 00",                // int32 cut short
      "0f",                      // unknown type
      "07 05 61 62",             // text longer than the message
      "07 ff ff ff ff ff",       // forged huge size
      "09 ff ff ff ff 7f",       // forged huge array
      "0c ff ff ff 00 00",       // forged huge list
      "0d 03 07 01 61 01",       // map cut short
      "06 00 00",                // float64 padding cut short
      "01 01",                   // bytes after the value
  };
  for (const char* b : bad) {
    EXPECT_FALSE(codec.decode(hex(b))) << b;
  }
}

TEST(StandardMessageCodec, RejectsNestingBeyondTheLimit) {
  const auto& codec = StandardMessageCodec::instance();
  // Only the length of this buffer matters: it gives 257 levels, one more than kMaxDepth. The loop
  // then writes 0c 01, a list of one item, for each level.
  Bytes deep(StandardMessageCodec::kMaxDepth + 1, 0x0c);  // lists of one list of ...
  Bytes nested;
  for (size_t i = 0; i < deep.size(); ++i) {
    nested.push_back(0x0c);
    nested.push_back(0x01);
  }
  // The innermost item is a null, which makes the bytes well formed, so depth is the only reason
  // left to refuse them.
  nested.push_back(0x00);
  auto v = codec.decode(nested);
  ASSERT_FALSE(v);
  // Checks the reason as well, so that a failure over something else, such as missing bytes,
  // doesn't pass for the nesting limit.
  EXPECT_NE(v.error().message.find("nested"), std::string::npos);

  Bytes ok;
  for (int i = 0; i < 100; ++i) {
    ok.push_back(0x0c);
    ok.push_back(0x01);
  }
  ok.push_back(0x00);
  EXPECT_TRUE(codec.decode(ok));
}

TEST(StandardMethodCodec, MethodCallBytes) {
  const auto& codec = StandardMethodCodec::instance();
  MethodCall call{"initTray", EncodableMap{{"tooltip", "Zevo Music"}}};
  Bytes encoded = codec.encode_method_call(call);
  EXPECT_EQ(to_hex(encoded), to_hex(hex("07 08 69 6e 69 74 54 72 61 79 0d 01 07 07 74 6f 6f 6c 74 "
                                        "69 70 07 0a 5a 65 76 6f 20 4d 75 73 69 63")));
  auto back = codec.decode_method_call(encoded);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->method, "initTray");
  EXPECT_EQ(back->arguments, call.arguments);

  // Empty braces make the arguments null, and the encoder still writes them: the final 00 follows
  // the seven letters of the name.
  EXPECT_EQ(to_hex(codec.encode_method_call({"quitApp", {}})),
            to_hex(hex("07 07 71 75 69 74 41 70 70 00")));
}

TEST(StandardMethodCodec, EnvelopeBytes) {
  const auto& codec = StandardMethodCodec::instance();
  // The first 00 is the success byte and the second a null result. A success reply is thus never
  // empty, which keeps it distinct from not implemented.
  EXPECT_EQ(to_hex(codec.encode_success_envelope({})), "00 00");
  EXPECT_EQ(to_hex(codec.encode_success_envelope(true)), "00 01");
  // Details are left out here and default to null, hence the closing 00. The sizes 0c and 1a are
  // the 12 and 26 bytes of the two texts.
  EXPECT_EQ(to_hex(codec.encode_error_envelope("invalid_args", "Expected boolean 'enabled'")),
            to_hex(hex("01 07 0c 69 6e 76 61 6c 69 64 5f 61 72 67 73 07 1a 45 78 70 65 63 74 65 64 "
                       "20 62 6f 6f 6c 65 61 6e 20 27 65 6e 61 62 6c 65 64 27 00")));
  // Splits into 01 for error, 07 01 65 for "e", 00 for the missing message, and 03 with four bytes
  // for the int32 3.
  EXPECT_EQ(to_hex(codec.encode_error_envelope("e", std::nullopt, int32_t{3})),
            "01 07 01 65 00 03 03 00 00 00");
}

TEST(StandardMethodCodec, DecodesEveryEnvelope) {
  const auto& codec = StandardMethodCodec::instance();
  auto ni = codec.decode_envelope({});
  ASSERT_TRUE(ni);
  EXPECT_TRUE(std::holds_alternative<MethodNotImplemented>(*ni));

  auto ok = codec.decode_envelope(hex("00 07 01 61"));
  ASSERT_TRUE(ok);
  EXPECT_EQ(std::get<MethodSuccess>(*ok).result, EncodableValue("a"));

  // Reads as error, code "e", message "m", details true. The input ends there, so the decoder
  // looks for no stack trace.
  auto err = codec.decode_envelope(hex("01 07 01 65 07 01 6d 01"));
  ASSERT_TRUE(err);
  const auto& e = std::get<MethodError>(*err);
  EXPECT_EQ(e.code, "e");
  EXPECT_EQ(e.message, "m");
  EXPECT_EQ(e.details, EncodableValue(true));

  // A trailing stack trace is accepted; the message may be null.
  auto traced = codec.decode_envelope(hex("01 07 01 65 00 00 07 02 61 62"));
  // After the code "e" come a null message, null details and the trace "ab". The trace has no
  // field in MethodError, so only the message is checked.
  ASSERT_TRUE(traced);
  EXPECT_FALSE(std::get<MethodError>(*traced).message);
}

TEST(StandardMethodCodec, RejectsMalformedEnvelopesAndCalls) {
  const auto& codec = StandardMethodCodec::instance();
  // In order: unknown envelope byte, success without a result, a byte after the result, an int32
  // as code, true as message, true as stack trace, and a byte after a null trace. Empty input
  // isn't listed because it is a valid envelope.
  for (const char* b : {"02 00", "00", "00 00 00", "01 03 01 00 00 00 00 00", "01 07 01 65 01 00",
                        "01 07 01 65 00 00 01", "01 07 01 65 00 00 00 00"}) {
    EXPECT_FALSE(codec.decode_envelope(hex(b))) << b;
  }
  // For calls, empty input is an error, since a name is required. The others have an int32 as
  // name, no arguments, and a byte left after the arguments.
  for (const char* b : {"", "03 01 00 00 00 00", "07 01 61", "07 01 61 00 00"}) {
    EXPECT_FALSE(codec.decode_method_call(hex(b))) << b;
  }
}

}  // namespace
}  // namespace zevo::kit
