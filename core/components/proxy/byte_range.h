#pragma once
// One "Range: bytes=..." request header, read before the body's length is
// known and resolved against it afterwards.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zevo::core {

struct RequestedRange {
  enum class Kind { FromTo, From, Suffix };
  Kind kind = Kind::From;
  uint64_t first = 0;   // FromTo, From
  uint64_t last = 0;    // FromTo (inclusive)
  uint64_t suffix = 0;  // Suffix: the last `suffix` bytes
};

// Inclusive byte span of a body.
struct ByteSpan {
  uint64_t first = 0;
  uint64_t last = 0;
  uint64_t size() const { return last - first + 1; }
  bool operator==(const ByteSpan&) const = default;
};

enum class RangeParse { Ok, Absent, Malformed, MultiRange };

struct ParsedRange {
  RangeParse status = RangeParse::Absent;
  RequestedRange bounds;
};

// Decimal digits only (no sign, no white space), within 64 bits.
std::optional<uint64_t> parse_decimal_u64(std::string_view s);

// Reads the header value (absent: Absent). A unit other than "bytes", a
// missing or non-numeric bound, first > last, or an overflowing number is
// Malformed; more than one range is MultiRange (the proxy then answers the
// whole body, as a server may ignore a Range it does not serve).
ParsedRange parse_range_header(std::optional<std::string_view> value);

// The span of a body of `total` bytes that the range asks for; absent when
// it cannot be satisfied (the start at or past the end, a suffix of 0, an
// empty body). A last byte past the end is clipped to the end.
std::optional<ByteSpan> resolve_range(const RequestedRange& bounds, uint64_t total);

}  // namespace zevo::core
