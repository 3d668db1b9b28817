#pragma once
// Reading a resolved stream's bytes from upstream. Every function BLOCKS its
// thread (core HTTP client, file reads): call them on a blocking thread.

#include <cstdint>
#include <optional>
#include <string>

#include "core/components/shared/error.h"
#include "core/components/shared/provider.h"

namespace zevo::core {

// The upstream pieces are 1 MiB ranges.
inline constexpr uint64_t kUpstreamPieceBytes = 1ull << 20;
// A stream that cannot be ranged is read whole into memory, at most this much.
inline constexpr uint64_t kMaxWholeStreamBytes = 512ull << 20;

struct UpstreamPiece {
  int status = 0;           // 206 (range), 200 (whole body), 416, or another upstream status
  std::string body;         // the bytes; starts at `first`
  uint64_t first = 0;
  std::optional<uint64_t> total;  // the whole stream's length, when known
  std::string content_type;       // empty when upstream gave none
};

// Bytes [first, last] of a Ranged stream. A 206 answer must cover exactly
// the span asked for (clipped at the end of the stream); a 200 answer is the
// whole stream (upstream ignored Range). Any other status comes back as an
// UpstreamPiece with an empty body; a body shorter than announced, or a
// transport failure, is an error.
Result<UpstreamPiece> fetch_upstream_range(const ResolvedStream& stream, uint64_t first, uint64_t last);

// The whole stream (any kind), checked against its Content-Length, at most
// kMaxWholeStreamBytes.
Result<UpstreamPiece> fetch_upstream_whole(const ResolvedStream& stream);

// "bytes 0-99/1234" -> (0, 99, 1234); "bytes */1234" -> total only.
struct ContentRange {
  std::optional<uint64_t> first, last, total;
};
std::optional<ContentRange> parse_content_range(std::string_view value);

}  // namespace zevo::core
