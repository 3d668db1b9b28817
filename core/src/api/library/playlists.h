#pragma once
// The local playlists, kept whole in the settings value "app_playlists_v1".
// A change is load → change in memory → save; edit_playlists holds the
// library lock across all three so concurrent changes never overwrite each
// other.

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/components/db/library.h"
#include "core/src/api/library/codecs.h"

namespace zevo::core::lists {

inline constexpr std::string_view kPlaylistsKey = "app_playlists_v1";
inline constexpr std::string_view kImportedId = "imported";
inline constexpr std::string_view kImportedName = "Импорт";

// Each takes the library lock for its own statement. Absent means no
// playlists; a read failure is an error, never an empty list.
Result<std::vector<Playlist>> load_playlists();
Status save_playlists(const std::vector<Playlist>& lists);
// The same under a lock the caller holds.
Result<std::vector<Playlist>> load_playlists(const db::LibraryLock& lib);
Status save_playlists(const db::LibraryLock& lib, const std::vector<Playlist>& lists);

// Loads, runs fn(lists) and saves, all under one hold of the library lock.
// fn returns Result<R>; its error skips the save. The list is saved even when
// fn changed nothing.
template <class Fn>
auto edit_playlists(Fn&& fn) -> std::invoke_result_t<Fn, std::vector<Playlist>&> {
  auto lib = db::lock_library();
  if (!lib) return std::unexpected(std::move(lib.error()));
  auto lists = load_playlists(*lib);
  if (!lists) return std::unexpected(std::move(lists.error()));
  auto r = fn(*lists);
  if (!r) return r;
  if (auto s = save_playlists(*lib, *lists); !s) return std::unexpected(std::move(s.error()));
  return r;
}

// A new empty playlist "p" + milliseconds since 1970 with the trimmed name,
// appended and saved. The id is unique among the stored playlists and among
// the ids this process made, even within one millisecond.
Result<Playlist> add_playlist(std::string_view name);
Status remove_track_from_playlist(std::string_view playlist_id, std::string_view source, std::string_view id);

// White space in the Unicode sense removed at both ends.
std::string trim_unicode(std::string_view text);

}  // namespace zevo::core::lists
