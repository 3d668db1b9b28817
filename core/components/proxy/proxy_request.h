#pragma once
// What the stream proxy reads from a request line and headers, before any
// file or network is touched.

#include <optional>
#include <string>
#include <string_view>

#include "core/components/proxy/byte_range.h"

namespace zevo::core {

enum class ProxyRoute { Audio, Loudness };

struct ProxyTarget {
  ProxyRoute route = ProxyRoute::Audio;
  std::string source;
  std::string id;
};

enum class TargetCheck { Ok, NotFound, Forbidden, BadRequest };

struct ParsedTarget {
  TargetCheck check = TargetCheck::NotFound;
  ProxyTarget target;
};

// Reads "/t/TOKEN/SOURCEHEX/IDHEX" or "/l/..." (a query is ignored). The
// token is compared in constant time; a path of another shape is NotFound,
// a wrong token Forbidden, hex that does not decode BadRequest.
ParsedTarget parse_proxy_target(std::string_view target, std::string_view token);

// Compares two texts in time that depends only on their lengths.
bool constant_time_equals(std::string_view a, std::string_view b);

// Lower- or upper-case hex, two digits a byte; absent when malformed or empty.
std::optional<std::string> decode_hex(std::string_view hex);

// A Content-Type for audio bytes that begin with `head` (ID3/MPEG, ADTS,
// MP4, Ogg, FLAC, WAV, WebM); "application/octet-stream" otherwise.
std::string sniff_content_type(std::string_view head);

}  // namespace zevo::core
