#pragma once
// The engine's records besides Lyrics and LrcLine (which are the API's own):
// the stored outcome of one lookup and one answer item of LRCLIB, with their
// JSON forms.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/records.h"

namespace zevo::core::lyrics {

struct CacheEntry {
  std::optional<Lyrics> lyrics;    // absent: the lookup found nothing
  std::vector<Lyrics> alternates;  // best first, at most 4, lyrics first
  std::uint64_t fetched_at = 0;    // seconds since the Unix epoch
  bool operator==(const CacheEntry&) const = default;
};

// One LRCLIB answer item; only read.
struct Record {
  std::string trackName;
  std::string artistName;
  std::optional<double> duration;
  bool instrumental = false;
  std::optional<std::string> plainLyrics;
  std::optional<std::string> syncedLyrics;
};

// Compact JSON; a time that is not finite is written as null. Never fails.
std::string encode_lyrics(const Lyrics& l);
std::string encode_cache_entry(const CacheEntry& e);

// Strict readers: one JSON value, no duplicate keys, the types above; no
// value on any breach.
std::optional<CacheEntry> decode_cache_entry(std::string_view text);
std::optional<Record> decode_record(std::string_view body);
std::optional<std::vector<Record>> decode_records(std::string_view body);

}  // namespace zevo::core::lyrics
