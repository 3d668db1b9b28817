#pragma once
// The lyrics cache: one small JSON file per query below <base>/lyrics, named
// by a key from the normalised artist and title, the tempo and version tags
// and the duration in 5-second buckets. Reading and writing never fail
// towards the caller: every problem is a miss or a dropped write.
//
// Files are private (0600 in a 0700 folder) and written whole: a unique
// temporary name, then a rename over the old file, so a reader sees either
// the old entry or the new one and concurrent lookups of one key cannot
// interleave their bytes (the last rename wins).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/components/lyrics/records.h"

namespace zevo::core::lyrics {

// Lifetimes by content; synced and instrumental entries never expire.
inline constexpr std::uint64_t kNegativeLifetimeSec = 604800;    // 7 days
inline constexpr std::uint64_t kPlainOnlyLifetimeSec = 2592000;  // 30 days

// "v2:" and 24 lower-case hexadecimal digits.
std::string lyrics_cache_key(std::string_view title, const std::optional<std::string>& artist,
                             std::optional<double> duration_sec);
// The source text that the key hashes ("v2|artist|title|tempo|tags|bucket").
std::string lyrics_cache_key_source(std::string_view title,
                                    const std::optional<std::string>& artist,
                                    std::optional<double> duration_sec);

std::filesystem::path lyrics_cache_path(const std::filesystem::path& base, std::string_view key);

// A hit that passed its lifetime test, or nothing. An empty base is no cache.
std::optional<CacheEntry> read_lyrics_cache(const std::filesystem::path& base,
                                            std::string_view key);
std::optional<CacheEntry> read_lyrics_cache_at(const std::filesystem::path& base,
                                               std::string_view key, std::uint64_t now_sec);

// Stores the first candidate as the lyrics (none for an empty list) and the
// first four as alternates.
void write_lyrics_cache(const std::filesystem::path& base, std::string_view key,
                        const std::vector<Lyrics>& candidates);

// Whether an entry of this age and content is still usable. The age is the
// distance between now and fetched_at in either direction: an entry stamped
// in the future (a clock that was wrong, a copied file) ages as it would
// have in the past, instead of staying fresh for ever.
bool cache_entry_fresh(const CacheEntry& e, std::uint64_t now_sec);

std::uint64_t unix_now_sec();

}  // namespace zevo::core::lyrics
