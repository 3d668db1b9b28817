// The core's reading and writing of every wire form against the golden bytes,
// and the decoding faults of malformed buffers.
#include <gtest/gtest.h>

#include <limits>

#include "contract/wire.h"
#include "core/src/bridge/tests/golden_wire.h"

namespace zevo::core::wire {
namespace {

namespace g = zevo::test::golden;
using Bytes = g::Bytes;

// Copies the bytes out of the writer, because the writer and its storage end with this function.
template <class T>
Bytes encoded(const T& v) {
  HeapWriter w;
  encode(w, v);
  return Bytes(w.data(), w.data() + w.size());
}

// Reads one value from the front of the buffer and does not object to bytes left over; a caller
// that cares passes `consumed`. When the decode throws, `consumed` keeps its old value.
template <class T>
T decoded(const Bytes& b, size_t* consumed = nullptr) {
  Reader r(b.data(), b.size());
  T v = decode<T>(r);
  if (consumed) *consumed = r.position();
  return v;
}

// Checks writing and reading separately against the same bytes, so a mistake made alike in both
// directions still shows. The consumed count catches a decoder that gets the right value but stops
// short of the end, which would shift every field after it in a larger record.
template <class T>
void expect_golden(const T& value, const Bytes& bytes) {
  EXPECT_EQ(encoded(value), bytes);
  size_t consumed = 0;
  EXPECT_EQ(decoded<T>(bytes, &consumed), value);
  EXPECT_EQ(consumed, bytes.size());
}

TEST(WireCodec, PrimitiveFormsMatchGoldenBytes) {
  expect_golden(true, g::kBoolTrue);
  expect_golden(false, g::kBoolFalse);
  expect_golden(int32_t{-2}, g::kI32Minus2);
  // This value has only the top bit set, so it does not fit a signed 32-bit integer.
  expect_golden(uint32_t{2147483648u}, g::kU32Big);
  expect_golden(uint64_t{0x0807060504030201ull}, g::kU64);
  expect_golden(uint16_t{50064}, g::kU16Port);
  expect_golden(3.141592653589793, g::kF64Pi);
  expect_golden(0.5f, g::kF32Half);
  expect_golden(std::string(), g::kEmptyText);
  expect_golden(g::kCyrillic, g::cyrillic_text_bytes());
  expect_golden(std::optional<std::string>(), g::kAbsent);
  expect_golden(std::optional<std::string>("hi"), g::kPresentText);
  // The element type leaves no trace in an empty list: the four count bytes are the whole form.
  expect_golden(std::vector<Track>(), g::kEmptyList);
  expect_golden(std::vector<std::string>{"a", ""}, g::kTextList);
}

TEST(WireCodec, RecordsMatchGoldenBytes) {
  expect_golden(g::track_without_artwork(), g::track_without_artwork_bytes());
  expect_golden(g::track_with_artwork(), g::track_with_artwork_bytes());
  expect_golden(g::playlist(), g::playlist_bytes());
  expect_golden(g::followed_artist(), g::followed_artist_bytes());
  expect_golden(g::artist_count(), g::artist_count_bytes());
  expect_golden(g::file_totals(), g::file_totals_bytes());
  expect_golden(g::artist_info(), g::artist_info_bytes());
  expect_golden(g::import_preview(), g::import_preview_bytes());
  expect_golden(g::import_status(), g::import_status_bytes());
  expect_golden(g::listen_totals(), g::listen_totals_bytes());
  expect_golden(g::player_status(), g::player_status_bytes());
  expect_golden(g::heatmap(), g::heatmap_bytes());
  expect_golden(g::lyrics(), g::lyrics_bytes());
}

TEST(WireCodec, AnyNonZeroByteIsTrueAndPresent) {
  EXPECT_TRUE(decoded<bool>({2}));
  EXPECT_TRUE(decoded<bool>({255}));
  // The 7 is the presence flag and the four zeros are a text length of 0. The result is a present
  // but empty text, which does not compare equal to an absent one.
  EXPECT_EQ(decoded<std::optional<std::string>>({7, 0, 0, 0, 0}), std::string());
}

// Counts are read as signed. 0xFFFFFFFB is -5, so the text is empty and the five 'x' bytes stay
// unread; 0x80000000 is the lowest 32-bit integer and gives an empty list. Read as unsigned, both
// would ask for billions of items.
TEST(WireCodec, NonPositiveCountsAreEmptyAndConsumeOnlyTheCount) {
  size_t consumed = 0;
  EXPECT_EQ(decoded<std::string>({0xFB, 0xFF, 0xFF, 0xFF, 'x', 'x', 'x', 'x', 'x'}, &consumed),
            "");
  EXPECT_EQ(consumed, 4u);
  EXPECT_TRUE(decoded<std::vector<Track>>({0x00, 0x00, 0x00, 0x80}, &consumed).empty());
  EXPECT_EQ(consumed, 4u);
}

TEST(WireCodec, NanAndInfinityPassBitForBit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Bytes b = encoded(nan);
  // NaN is unequal even to itself, so the equality in expect_golden cannot be used here.
  EXPECT_TRUE(std::isnan(decoded<double>(b)));
  EXPECT_EQ(decoded<double>(encoded(-std::numeric_limits<double>::infinity())),
            -std::numeric_limits<double>::infinity());
}

// One malformed buffer and the exact fault text expected for it. `name` becomes part of the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct FaultCase {
  const char* name;
  Bytes bytes;
  const char* fault;
};

class WireDecodeFault : public ::testing::TestWithParam<FaultCase> {};

// In the UTF-8 cases the first four bytes announce one track and the next four give the length of
// its first text. Fault indexes count from the start of that text, not of the buffer: in
// "surrogate" the 'a' is index 0, so the bad sequence is reported at index 1.
TEST_P(WireDecodeFault, FailsWithItsText) {
  const FaultCase& c = GetParam();
  try {
    decoded<std::vector<Track>>(c.bytes);
    // Reached only when the decode did not throw, which is itself a failure.
    FAIL() << "decoded";
  } catch (const WireFault& e) {
    EXPECT_STREQ(e.what(), c.fault);
  }
}

// Decoded as a list of Track: the list count, then the track fields.
INSTANTIATE_TEST_SUITE_P(
    Cases, WireDecodeFault,
    ::testing::Values(
        FaultCase{"empty", {}, "failed to fill whole buffer"},
        FaultCase{"short_count", {1, 0, 0}, "failed to fill whole buffer"},
        // A text that claims 10 bytes where 6 remain.
        FaultCase{"short_text", {1, 0, 0, 0, 10, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f'},
                  "failed to fill whole buffer"},
        FaultCase{"lone_lead_byte", {1, 0, 0, 0, 1, 0, 0, 0, 0xC3},
                  "incomplete utf-8 byte sequence from index 0"},
        FaultCase{"surrogate", {1, 0, 0, 0, 4, 0, 0, 0, 'a', 0xED, 0xA0, 0x80},
                  "invalid utf-8 sequence of 1 bytes from index 1"},
        FaultCase{"overlong", {1, 0, 0, 0, 2, 0, 0, 0, 0xC0, 0x80},
                  "invalid utf-8 sequence of 1 bytes from index 0"},
        FaultCase{"above_max", {1, 0, 0, 0, 4, 0, 0, 0, 0xF4, 0x90, 0x80, 0x80},
                  "invalid utf-8 sequence of 1 bytes from index 0"},
        // A count of 2^31-1 items with four bytes behind it: a fault after
        // the bytes run out, not a giant allocation.
        FaultCase{"huge_count", {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}, "failed to fill whole buffer"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WireCodec, ShortTextConsumesWhatWasThere) {
  Bytes b = {10, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f'};
  Reader r(b.data(), b.size());
  EXPECT_THROW(decode<std::string>(r), WireFault);
  // The position after the fault is 10: four count bytes plus the six that were there, although
  // ten were claimed.
  EXPECT_EQ(r.position(), b.size());
}

TEST(WireCodec, ValidUtf8OfEveryWidthPasses) {
  const std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5";  // a é € 🎵
  EXPECT_EQ(decoded<std::string>(encoded(s)), s);
  // check_utf8 gives a fault or nothing, so false means valid. These bytes are U+FFFF, the highest
  // three-byte code point, and pass although it is a noncharacter; 0xF5 can never start a
  // sequence.
  EXPECT_FALSE(check_utf8("\xEF\xBF\xBF"));
  EXPECT_TRUE(check_utf8("\xF5\x80\x80\x80"));
}

}  // namespace
}  // namespace zevo::core::wire
