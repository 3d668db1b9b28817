// Search, related tracks, charts, artist pages and query completions.
#include "core/components/shared/runtime.h"
#include "core/components/tracks/conversions.h"
#include "core/src/api/bodies.h"
#include "core/src/api/services/core_services.h"

namespace zevo::core::api {

Result<TrackList> search_provider(Text provider, Text query) { return search_tracks(provider, query); }

Result<TrackList> search_all(Text query) { return search_provider("all", std::move(query)); }

Result<TrackList> related_tracks(Text source, Text id) { return related_tracks_body(source, id); }

Result<TrackList> trending_tracks() { return trending_tracks_body(); }

// The lookup runs as a task of the core runtime's blocking threads, so a
// fault inside it comes back as an ordinary error.
Result<ArtistInfo> artist_info(Text provider, Text name, OptText artist_id) {
  auto task = core_runtime().spawn_blocking([provider = std::move(provider), name = std::move(name),
                                             artist_id = std::move(artist_id)]() mutable {
    return artist_page_task(provider, name, std::move(artist_id));
  });
  auto joined = task.join();
  if (!joined) return fail(error_from_task(joined.error().display()));
  if (!*joined) return fail(error_from_provider(joined->error()));
  ArtistPage page = std::move(**joined);
  ArtistInfo info;
  info.name = std::move(page.name);
  info.avatar_url = std::move(page.avatar_url);
  info.subtitle = std::move(page.subtitle);
  info.tracks = tracks_from_provider(std::move(page.tracks));
  return info;
}

Result<TextList> suggestions(Text query) {
  auto task = core_runtime().spawn_blocking([query = std::move(query)] { return suggestions_task(query); });
  auto joined = task.join();
  if (!joined) return fail(error_from_task(joined.error().display()));
  if (!*joined) return fail(error_from_provider(joined->error()));
  return std::move(**joined);
}

}  // namespace zevo::core::api
