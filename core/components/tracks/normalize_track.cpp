/*
 * Turns raw records into playable tracks: a proxy url with source and id in hex, artwork filtered
 * by host, and titles and artists remembered for the whole process. normalize_track joins these
 * steps for one record; StreamUrls, ArtworkForm and TrackInfoBatch offer them to callers that
 * handle many. The first two work in pairs, length to size the buffer and then write to fill it.
 * The remembered entries sit behind one mutex, while the port is a single atomic that should be
 * filled before urls are made.
 */
#include "core/components/tracks/normalize_track.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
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
  std::mutex mutex;  // guards map and changes
  std::unordered_map<std::string, std::pair<std::string, std::string>> map;
  uint64_t changes = 0;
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

// The lock is held until the batch is destroyed. The mutex is not recursive, so a thread that
// holds a batch must not call remember_track_info, remembered_track_info or normalize_track.
TrackInfoBatch::TrackInfoBatch() : lock_(registry().mutex) {}

void TrackInfoBatch::remember(std::string_view source, std::string_view id,
                              std::string_view title, std::string_view artist) {
  if (title.empty()) return;
  auto& r = registry();
  // The member string is reused, so a long batch seldom allocates for its keys.
  key_.assign(source).append(1, ':').append(id);
  // Tested before the insert, so the map can reach 50,001 entries; the next call then empties it
  // whole, even when its key is already there.
  if (r.map.size() > kRegistryLimit) {
    r.map.clear();
    ++r.changes;
    emptied_ = true;
  }
  auto [it, added] = r.map.try_emplace(key_);
  auto& slot = it->second;
  // A listing names the same tracks again and again: copy only what changed.
  bool changed = added;
  if (slot.first != title) {
    slot.first = title;
    changed = true;
  }
  // An empty artist replaces a remembered one too: the last call wins.
  if (slot.second != artist) {
    slot.second = artist;
    changed = true;
  }
  if (changed) ++r.changes;
}

// Reads without locking, because the batch itself holds the mutex.
uint64_t TrackInfoBatch::changes() const { return registry().changes; }

void remember_track_info(std::string_view source, std::string_view id, std::string_view title,
                         std::string_view artist) {
  // The batch makes the same test, but only after taking the lock; here an empty title costs no
  // wait.
  if (title.empty()) return;
  TrackInfoBatch().remember(source, id, title, artist);
}

namespace {

void remember(const RawTrack& raw) {
  remember_track_info(raw.source, raw.id, raw.title, raw.artist ? *raw.artist : std::string_view());
}

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// memcpy of a view that may be empty (and then without a pointer).
char* put_bytes(char* out, std::string_view bytes) {
  if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
  return out + bytes.size();
}

// Two lower-case hex digits for every byte value.
constexpr auto kHexPairs = [] {
  constexpr char kHex[] = "0123456789abcdef";
  std::array<char, 512> pairs{};
  for (size_t b = 0; b < 256; ++b) {
    // Byte 0x2f, for example, puts '2' at index 94 and 'f' at 95.
    pairs[2 * b] = kHex[b >> 4];
    pairs[2 * b + 1] = kHex[b & 0x0f];
  }
  return pairs;
}();

char* write_hex(char* out, std::string_view text) {
  // Unsigned, because a byte from 0x80 up could be negative as a plain char and would not index
  // the table.
  for (unsigned char c : text) {
    std::memcpy(out, &kHexPairs[2 * size_t{c}], 2);
    out += 2;
  }
  return out;
}

constexpr std::string_view kLargeSize = "-large.";
constexpr std::string_view kAskedSize = "-t500x500.";

// The host of an "https://" address as it stands (url_host's checks,
// without lowering it).
std::optional<std::string_view> https_host_view(std::string_view link) {
  constexpr std::string_view kScheme = "https://";
  if (!link.starts_with(kScheme)) return std::nullopt;
  const std::string_view rest = link.substr(kScheme.size());
  // One pass (find_first_of calls memchr for every character): the host ends
  // at "/", "?" or "#" and holds no ":", "@" or "\\".
  size_t end = 0;
  for (; end < rest.size(); ++end) {
    const char c = rest[end];
    if (c == '/' || c == '?' || c == '#') break;
    if (c == ':' || c == '@' || c == '\\') return std::nullopt;
  }
  if (end == 0) return std::nullopt;
  return rest.substr(0, end);
}

// host_is on a host whose ASCII letters may be upper case; `domain` is lower
// case.
bool host_is_any_case(std::string_view host, std::string_view domain) {
  if (host.size() < domain.size()) return false;
  const std::string_view tail = host.substr(host.size() - domain.size());
  for (size_t i = 0; i < domain.size(); ++i)
    if (lower_ascii(tail[i]) != domain[i]) return false;
  // The match must start at a label: for "ytimg.com", "i.ytimg.com" has a dot at index 1 and
  // passes, while "notytimg.com" has a 't' at index 2 and fails.
  return host.size() == domain.size() || host[host.size() - domain.size() - 1] == '.';
}

// Under an https base one of kArtworkBaseVariables names: the address goes
// on past the base's end with "/".
bool under_image_base(std::string_view artwork, const ImageBases& bases) {
  // Without the "/" test, a longer host name that merely begins with the base would match.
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
  // A lost exchange leaves the cell alone, so the answer is read back from it. Port 0 fills the
  // cell as well: it then holds 1, and no later port gets in.
  g_port.compare_exchange_strong(expected, uint32_t{port} + 1, std::memory_order_acq_rel);
  return proxy_port();
}

std::string hex_bytes(std::string_view text) {
  std::string out(text.size() * 2, '\0');
  write_hex(out.data(), text);
  return out;
}

std::string stream_url(std::string_view source, std::string_view id) {
  std::string out;
  stream_url_into(out, source, id);
  return out;
}

void stream_url_into(std::string& out, std::string_view source, std::string_view id) {
  const StreamUrls urls;
  // write neither checks room nor ends the text, so the size must be exact. `source` and `id` must
  // not be views of `out`, which is resized before write reads them.
  out.resize(urls.length(source, id));
  urls.write(out.data(), source, id);
}

StreamUrls::StreamUrls() {
  // The port is fixed here: an object made before set_proxy_port keeps writing port 0.
  prefix_ = "http://127.0.0.1:" + std::to_string(proxy_port()) + "/t/" + proxy_token() + "/";
}

size_t StreamUrls::length(std::string_view source, std::string_view id) const {
  if (source == "local") return id.size();
  // A source of 2 bytes and an id of 3 add 4 + 1 + 6 = 11 characters to the prefix.
  return prefix_.size() + 2 * source.size() + 1 + 2 * id.size();
}

void StreamUrls::write(char* out, std::string_view source, std::string_view id) const {
  if (source == "local") {
    put_bytes(out, id);
    return;
  }
  out = write_hex(put_bytes(out, prefix_), source);
  *out++ = '/';
  write_hex(out, id);
}

std::optional<std::string> url_host(std::string_view link) {
  const auto host = https_host_view(link);
  if (!host) return std::nullopt;
  std::string out(*host);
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
  const ArtworkForm form = artwork_form(source, artwork, bases);
  if (!form) return std::nullopt;
  std::string out(form.length(artwork), '\0');
  form.write(out.data(), artwork);
  return out;
}

ArtworkForm artwork_form(std::string_view source, std::string_view artwork,
                         const ImageBases& bases) {
  if (artwork.empty()) return {};
  // Covers of local files are files the core wrote beside them.
  if (source == "local" && artwork.starts_with("file://")) return {ArtworkForm::kept};
  // Comes before the host check because a configured base may carry a port, which https_host_view
  // refuses.
  if (under_image_base(artwork, bases)) return {ArtworkForm::kept};
  const auto host = https_host_view(artwork);
  if (!host) return {};
  for (std::string_view d : kArtworkDomains) {
    if (!host_is_any_case(*host, d)) continue;
    // SoundCloud names sizes in the file name; ask for the 500x500 picture.
    if (d == "sndcdn.com")
      if (const size_t at = artwork.rfind(kLargeSize); at != std::string_view::npos)
        return {ArtworkForm::sized, at};
    // A SoundCloud address without "-large." ends up here too and stays as it is.
    return {ArtworkForm::kept};
  }
  return {};
}

size_t ArtworkForm::length(std::string_view artwork) const {
  if (kind == refused) return 0;
  // The asked size has 10 characters and the replaced one 7, so a sized address grows by 3.
  return artwork.size() + (kind == sized ? kAskedSize.size() - kLargeSize.size() : 0);
}

void ArtworkForm::write(char* out, std::string_view artwork) const {
  if (kind == refused) return;
  if (kind == kept) {
    put_bytes(out, artwork);
    return;
  }
  // `at` is an offset into the address artwork_form looked at, so the same text must be passed in.
  // "a-large.jpg" has `at` 1 and is written as "a", "-t500x500." and "jpg".
  out = put_bytes(out, artwork.substr(0, at));
  out = put_bytes(out, kAskedSize);
  put_bytes(out, artwork.substr(at + kLargeSize.size()));
}

std::string clean_text_field(std::string_view text) {
  std::string out;
  size_t kept = 0;
  size_t i = 0;
  // `kept` counts characters, not bytes, so the result can be up to 800 bytes long.
  while (i < text.size() && kept < 200) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length; 0 marks a byte that cannot begin a character,
    // such as a stray continuation byte.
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
        // Each continuation byte adds six bits: 0xc3 0xa9 starts as 3 and becomes (3 << 6) | 0x29
        // = 0xe9.
        cp = (cp << 6) | (cc & 0x3f);
      }
    }
    if (!valid) {
      // Only one byte is skipped, so what follows a broken sequence is read afresh: 0xc3 before
      // 'A' is dropped and 'A' is kept.
      ++i;  // an invalid byte is dropped
      continue;
    }
    // A dropped control character does not count towards the 200.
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
  // Copied out under the lock, since another thread may change or clear the entry right after.
  return it->second;
}

Track normalize_track(RawTrack raw) {
  // Remembering, the url and the artwork all read the record's strings, so they must come before
  // the moves below.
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
