#include "core/components/tracks/normalize_track.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "core/components/shared/proxy_token.h"

namespace zevo::core {
namespace {

// 0 = empty; the port is stored plus one so that port 0 is never confused
// with "empty".
std::atomic<uint32_t> g_port{0};

constexpr size_t kRegistryLimit = 50'000;

struct TrackInfoRegistry {
  std::mutex mutex;  // guards map
  std::unordered_map<std::string, std::pair<std::string, std::string>> map;
};
TrackInfoRegistry& registry() {
  // Lives for the process; its buckets are made for the most it holds, so
  // a listing of thousands of tracks never walks long chains.
  static auto* r = [] {
    auto* made = new TrackInfoRegistry;
    made->map.reserve(kRegistryLimit);
    return made;
  }();
  return *r;
}

}  // namespace

void remember_track_info(std::string_view source, std::string_view id, std::string_view title,
                         std::string_view artist) {
  if (title.empty()) return;
  auto& r = registry();
  std::string key;
  key.reserve(source.size() + 1 + id.size());
  key += source;
  key += ':';
  key += id;
  std::lock_guard l(r.mutex);
  if (r.map.size() > kRegistryLimit) r.map.clear();
  auto& slot = r.map[std::move(key)];
  // A listing names the same tracks again and again: copy only what changed.
  if (slot.first != title) slot.first = title;
  if (slot.second != artist) slot.second = artist;
}

namespace {

void remember(const RawTrack& raw) {
  remember_track_info(raw.source, raw.id, raw.title, raw.artist ? *raw.artist : std::string_view());
}

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// SoundCloud names sizes in the file name; ask for the 500x500 picture.
std::string rewrite_size(std::string url, std::string_view host) {
  if (host_is(host, "sndcdn.com")) {
    const auto pos = url.rfind("-large.");
    if (pos != std::string::npos) url.replace(pos, 7, "-t500x500.");
  }
  return url;
}

// Under an https base one of kArtworkBaseVariables names: the address goes
// on past the base's end with "/".
bool under_image_base(std::string_view artwork, const ImageBases& bases) {
  for (std::string_view base : bases.https)
    if (artwork.size() > base.size() && artwork.starts_with(base) && artwork[base.size()] == '/')
      return true;
  return false;
}

}  // namespace

uint16_t proxy_port() {
  const uint32_t v = g_port.load(std::memory_order_acquire);
  return v == 0 ? 0 : static_cast<uint16_t>(v - 1);
}

uint16_t set_proxy_port(uint16_t port) {
  uint32_t expected = 0;
  g_port.compare_exchange_strong(expected, uint32_t{port} + 1, std::memory_order_acq_rel);
  return proxy_port();
}

namespace {
void append_hex(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (unsigned char c : text) {
    out += kHex[c >> 4];
    out += kHex[c & 0x0f];
  }
}
}  // namespace

std::string hex_bytes(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  append_hex(out, text);
  return out;
}

std::string stream_url(std::string_view source, std::string_view id) {
  std::string out;
  stream_url_into(out, source, id);
  return out;
}

void stream_url_into(std::string& out, std::string_view source, std::string_view id) {
  out.clear();
  if (source == "local") {
    out.assign(id);
    return;
  }
  const std::string& token = proxy_token();
  char port[8];
  const int port_len = std::snprintf(port, sizeof port, "%u", static_cast<unsigned>(proxy_port()));
  out.reserve(24 + 5 + token.size() + 2 * (source.size() + id.size()) + 2);
  out += "http://127.0.0.1:";
  out.append(port, static_cast<size_t>(port_len));
  out += "/t/";
  out += token;
  out += '/';
  append_hex(out, source);
  out += '/';
  append_hex(out, id);
}

std::optional<std::string> url_host(std::string_view link) {
  constexpr std::string_view kScheme = "https://";
  if (!link.starts_with(kScheme)) return std::nullopt;
  std::string_view rest = link.substr(kScheme.size());
  const auto end = rest.find_first_of("/?#");
  std::string_view host = rest.substr(0, end);
  if (host.empty() || host.find_first_of(":@\\") != std::string_view::npos) return std::nullopt;
  std::string out(host);
  for (char& c : out) c = lower_ascii(c);
  return out;
}

ImageBases configured_image_bases() {
  ImageBases out;
  for (const char* name : kArtworkBaseVariables) {
    const char* value = std::getenv(name);
    if (!value) continue;
    std::string_view base(value);
    while (base.ends_with('/')) base.remove_suffix(1);
    if (!base.starts_with("https://") || base.size() <= 8) continue;
    out.https.emplace_back(base);
  }
  return out;
}

std::optional<std::string> accepted_artwork(std::string_view source, std::string_view artwork) {
  if (artwork.empty()) return std::nullopt;
  return accepted_artwork(source, artwork, configured_image_bases());
}

std::optional<std::string> accepted_artwork(std::string_view source, std::string_view artwork,
                                            const ImageBases& bases) {
  if (artwork.empty()) return std::nullopt;
  // Covers of local files are files the core wrote beside them.
  if (source == "local" && artwork.starts_with("file://")) return std::string(artwork);
  if (under_image_base(artwork, bases)) return std::string(artwork);
  auto host = url_host(artwork);
  if (!host) return std::nullopt;
  for (std::string_view d : kArtworkDomains)
    if (host_is(*host, d)) return rewrite_size(std::string(artwork), *host);
  return std::nullopt;
}

std::string clean_text_field(std::string_view text) {
  std::string out;
  size_t kept = 0;
  size_t i = 0;
  while (i < text.size() && kept < 200) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    bool valid = len != 0 && i + len <= text.size();
    uint32_t cp = 0;
    if (valid) {
      cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
      for (size_t k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(text[i + k]);
        if ((cc >> 6) != 0x2) {
          valid = false;
          break;
        }
        cp = (cp << 6) | (cc & 0x3f);
      }
    }
    if (!valid) {
      ++i;  // an invalid byte is dropped
      continue;
    }
    if (cp >= 0x20 && !(cp >= 0x7f && cp <= 0x9f)) {
      out.append(text.substr(i, len));
      ++kept;
    }
    i += len;
  }
  return out;
}

std::optional<std::pair<std::string, std::string>> remembered_track_info(std::string_view key) {
  auto& r = registry();
  std::lock_guard l(r.mutex);
  auto it = r.map.find(std::string(key));
  if (it == r.map.end()) return std::nullopt;
  return it->second;
}

Track normalize_track(RawTrack raw) {
  remember(raw);
  Track t;
  t.url = stream_url(raw.source, raw.id);
  if (raw.artwork) t.artwork = accepted_artwork(raw.source, *raw.artwork);
  t.source = std::move(raw.source);
  t.id = std::move(raw.id);
  t.title = std::move(raw.title);
  t.artist = std::move(raw.artist).value_or("");
  t.duration_sec = raw.duration_sec.value_or(0.0);
  return t;
}

}  // namespace zevo::core
