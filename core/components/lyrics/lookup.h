#pragma once
// The entry of the lyrics engine: answer from the cache files when they hold
// a usable entry, otherwise search LRCLIB, store the outcome and answer the
// best candidate (or the asked-for variant). Blocking: runs on the calling
// thread (an executor thread of the bridge). Keeps no state between calls
// besides the cache files and the shared HTTP client.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "contract/records.h"
#include "core/components/lyrics/lrclib.h"
#include "core/components/shared/error.h"

namespace zevo::core::lyrics {

Result<std::optional<Lyrics>> find_lyrics(const std::filesystem::path& base, std::string_view title,
                                          const std::optional<std::string>& artist,
                                          std::optional<double> duration_sec);

// refresh skips the cache read. A search that fails answers its error and
// stores nothing; one that completes stores its list, also an empty one,
// unless a request of it failed and nothing was found (then nothing is
// stored, so the next lookup searches again).
Result<std::optional<Lyrics>> find_lyrics_variant(const std::filesystem::path& base,
                                                  std::string_view title,
                                                  const std::optional<std::string>& artist,
                                                  std::optional<double> duration_sec,
                                                  unsigned variant, bool refresh);
// The same against a given LRCLIB endpoint.
Result<std::optional<Lyrics>> find_lyrics_variant(const LrclibEndpoint& endpoint,
                                                  const std::filesystem::path& base,
                                                  std::string_view title,
                                                  const std::optional<std::string>& artist,
                                                  std::optional<double> duration_sec,
                                                  unsigned variant, bool refresh);

// Whether a stored track (candidate title and artist) is the track whose
// compact primary title and artist are given; an empty artist key matches
// any artist.
bool same_track(std::string_view title_key, std::string_view artist_key,
                std::string_view candidate_title,
                const std::optional<std::string>& candidate_artist);

// The base folder for lookups made before the library is open: a private
// per-user folder ($XDG_CACHE_HOME, else ~/.cache, then "zevo_music"; or
// $XDG_RUNTIME_DIR/zevo_music), never a shared temporary folder. Empty when
// none can be had: lookups then run without a cache.
std::filesystem::path private_lyrics_base();

}  // namespace zevo::core::lyrics
