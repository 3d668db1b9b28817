/*
 * Takes a proxy request target apart into route, source and id, and tells an audio type from a
 * stream's first bytes. The target is checked in order for its prefix, its token, its number of
 * parts and its hex coding, and source and id are filled in only when all of these hold.
 */
#include "core/components/proxy/proxy_request.h"

#include <cstdint>
#include <vector>

namespace zevo::core {

// Every byte is compared even after a difference, so the time taken does not show where two
// strings of equal length part. A difference in length returns at once.
bool constant_time_equals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  volatile unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff = diff | static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

namespace {
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<std::string> decode_hex(std::string_view hex) {
  if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = hex_value(hex[i]), lo = hex_value(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // "4a" gives 4 * 16 + 10 = 74, the letter J.
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

ParsedTarget parse_proxy_target(std::string_view target, std::string_view token) {
  ParsedTarget out;
  if (auto q = target.find_first_of("?#"); q != std::string_view::npos) target = target.substr(0, q);
  if (target.starts_with("/t/")) {
    out.target.route = ProxyRoute::Audio;
  } else if (target.starts_with("/l/")) {
    out.target.route = ProxyRoute::Loudness;
  } else {
    return out;
  }
  target.remove_prefix(3);
  std::vector<std::string_view> parts;
  // "/t/tok/61/62" leaves tok, 61 and 62, so source "a" and id "b". A trailing slash adds an empty
  // fourth part and ends in NotFound.
  while (true) {
    auto slash = target.find('/');
    parts.push_back(target.substr(0, slash));
    if (slash == std::string_view::npos) break;
    target.remove_prefix(slash + 1);
  }
  if (parts.empty() || !constant_time_equals(parts[0], token)) {
    out.check = TargetCheck::Forbidden;
    return out;
  }
  if (parts.size() != 3) return out;  // NotFound
  auto source = decode_hex(parts[1]);
  auto id = decode_hex(parts[2]);
  if (!source || !id) {
    out.check = TargetCheck::BadRequest;
    return out;
  }
  out.target.source = std::move(*source);
  out.target.id = std::move(*id);
  out.check = TargetCheck::Ok;
  return out;
}

std::string sniff_content_type(std::string_view h) {
  auto at = [&](size_t i) { return i < h.size() ? static_cast<unsigned char>(h[i]) : 0u; };
  if (h.starts_with("ID3")) return "audio/mpeg";
  if (h.size() >= 8 && h.substr(4, 4) == "ftyp") return "audio/mp4";
  if (h.starts_with("OggS")) return "audio/ogg";
  if (h.starts_with("fLaC")) return "audio/flac";
  if (h.starts_with("RIFF")) return "audio/wav";
  if (h.starts_with("\x1a\x45\xdf\xa3")) return "audio/webm";
  // Must come before the looser MPEG test, which it also satisfies: a second byte of 0xF1 masks to
  // 0xF0 and is AAC, while 0xFB masks to 0xF2 and goes on to MPEG.
  if (at(0) == 0xFF && (at(1) & 0xF6) == 0xF0) return "audio/aac";
  if (at(0) == 0xFF && (at(1) & 0xE0) == 0xE0) return "audio/mpeg";
  return "application/octet-stream";
}

}  // namespace zevo::core
