// The body of lyrics_lookup: the cache folder, a missing duration from the
// user's own tracks, then the engine's cached lookup.
#include <filesystem>

#include "core/components/db/library.h"
#include "core/components/lyrics/lookup.h"
#include "core/src/api/bodies.h"
#include "core/src/api/lyrics/known_duration.h"

namespace zevo::core::api {

Result<std::optional<Lyrics>> lyrics_lookup(Text title, Text artist, double duration_sec) {
  // The data folder of the first init_library; before it a private per-user
  // cache folder (never a shared temporary folder).
  const std::filesystem::path base = db::library_folder()
                                         ? std::filesystem::path(*db::library_folder())
                                         : lyrics::private_lyrics_base();
  const std::optional<std::string> art =
      artist.empty() ? std::nullopt : std::optional<std::string>(artist);
  std::optional<double> duration;
  if (duration_sec > 0)
    duration = duration_sec;
  else
    duration = lyrics_body::known_duration(title, art);
  return lyrics::find_lyrics(base, title, art, duration);
}

}  // namespace zevo::core::api
