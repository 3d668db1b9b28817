#pragma once
// The duration of a track the user keeps (favourites, local playlists, the
// cached My Wave list), for lookups whose caller does not know it.

#include <optional>
#include <string>
#include <string_view>

namespace zevo::core::api::lyrics_body {

// The first stored track that is the same song gives its duration in
// seconds (> 0). Matching needs both a title and an artist: with either
// compact key empty nothing is looked up, since a bare title or a bare
// artist would lend the duration of another song to the cache key and the
// scoring. A library that is not open or cannot be read finds nothing.
std::optional<double> known_duration(std::string_view title,
                                     const std::optional<std::string>& artist);

// The playing time of a local audio file; nothing when it is no regular
// file or cannot be read.
std::optional<double> local_file_duration(const std::string& path);

}  // namespace zevo::core::api::lyrics_body
