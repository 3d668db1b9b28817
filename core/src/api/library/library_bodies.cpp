// API bodies over the settings store, favourites, playlists, listening lists
// and sync documents. Each runs on a bridge pool worker; the library lock is
// taken by the store operations they call.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "core/components/db/library.h"
#include "core/src/api/bodies.h"
#include "core/src/api/library/codecs.h"
#include "core/src/api/library/favorites.h"
#include "core/src/api/library/lists.h"
#include "core/src/api/library/playlists.h"
#include "core/src/api/library/sync_documents.h"

namespace zevo::core::api {

namespace L = zevo::core::lists;

// ---- settings and favourites

Result<OptText> get_setting(Text key) {
  // Goes through the store's cached read, while the bodies below that need an answer and a change
  // to agree take the library lock themselves.
  return db::settings_get_cached(key);
}

Result<void> set_setting(Text key, Text value) {
  return db::settings_set(key, value);
}

Result<TrackList> favorite_tracks() {
  return L::list_favorite_tracks();
}
Status favorite_tracks_into(wire::HeapWriter& out) {
  return L::write_favorite_tracks(out);
}

namespace {

// Every like button asks this of its track: one lookup in the favourites'
// key, never a read of every row.
Result<bool> has_favorite(const db::LibraryLock& lib, std::string_view provider,
                          std::string_view id) {
  // Takes the caller's lock instead of locking, so toggle_favorite can ask and then change under
  // one hold.
  auto found = lib.db().has_favorite(provider, id);
  if (!found) return fail(db::to_boxed(found.error()));
  return *found;
}

}  // namespace

Result<bool> is_favorite(Text provider, Text id) {
  auto lib = db::lock_library();
  // A library that cannot be locked gives an error, not "false": a like button must not show a
  // liked track as unliked.
  if (!lib) return fail(std::move(lib.error()));
  return has_favorite(*lib, provider, id);
}

Result<void> like_tracks(TrackInputList tracks) {
  return L::add_favorites(tracks);
}

Result<bool> toggle_favorite(TrackInput track) {
  // One hold spans the lookup and the change, so no other holder of the lock can like or unlike
  // the track in between. The answer is the state after the call: a liked track is removed and
  // gives false, any other is added and gives true.
  auto lib = db::lock_library();
  if (!lib) return fail(std::move(lib.error()));
  auto liked = has_favorite(*lib, track.source, track.id);
  if (!liked) return fail(std::move(liked.error()));
  if (*liked) {
    if (auto r = lib->db().remove_favorite(track.source, track.id); !r)
      return fail(db::to_boxed(r.error()));
    return false;
  }
  if (auto r = lib->db().add_favorite(lib->state().marks(), L::track_to_favorite_row(track)); !r)
    return fail(db::to_boxed(r.error()));
  return true;
}

Result<void> unlike_tracks(TrackInputList tracks) {
  auto lib = db::lock_library();
  if (!lib) return fail(std::move(lib.error()));
  // The first failing removal ends the call; tracks before it in the list stay removed, since
  // nothing here puts them back.
  for (const auto& t : tracks)
    if (auto r = lib->db().remove_favorite(t.source, t.id); !r)
      return fail(db::to_boxed(r.error()));
  return {};
}

Result<TextList> favorites_order() {
  auto lib = db::lock_library();
  if (!lib) return fail(std::move(lib.error()));
  auto stored = lib->read(L::kFavOrderKey);
  if (!stored) return fail(std::move(stored.error()));
  TextList out;
  // The split lines look into this string, so it is held by name for as long as the loop runs. A
  // missing order reads as "" and gives an empty list.
  const std::string text = stored->value_or("");
  for (auto line : L::split_lines(text))
    if (!line.empty()) out.emplace_back(line);
  return out;
}

Result<void> save_favorites_order(TrackInputList tracks) {
  std::vector<std::string> keys;
  keys.reserve(tracks.size());
  // Only the keys are stored, in the order given; the rest of each track is not needed to place
  // it.
  for (const auto& t : tracks) keys.push_back(t.key());
  return L::save_favorite_order(keys);
}

Result<void> set_favorites_order(TextList order) {
  // Takes finished keys as they are, where save_favorites_order makes them from tracks.
  return L::save_favorite_order(order);
}

// ---- playlists

namespace {
// Adding to or saving a playlist that is gone (deleted elsewhere, synced
// away) must not look like it worked: the tracks would be silently lost.
// Removing and deleting stay quiet, their outcome holds either way.
constexpr const char* kNoSuchPlaylist = "плейлист не найден";

Playlist* first_with_id(std::vector<Playlist>& lists, const std::string& id) {
  // The pointer looks into `lists`, so it holds only until that vector grows or is reordered. With
  // a repeated id the first playlist is the one edited.
  auto it = std::find_if(lists.begin(), lists.end(), [&](const Playlist& p) { return p.id == id; });
  return it == lists.end() ? nullptr : &*it;
}
}  // namespace

Result<std::vector<Playlist>> my_playlists() {
  auto lists = L::load_playlists();
  if (!lists) return lists;
  // Hides the imported list from this answer only; the stored text still has it. The result is
  // therefore not the full set and must not be saved back as one.
  std::erase_if(*lists, [](const Playlist& p) { return p.id == L::kImportedId; });
  return lists;
}

Status my_playlists_into(wire::HeapWriter& out) {
  // Fills in a count once it is known. It takes an offset, not a pointer, because the buffer may
  // move as it grows between reserving the slot and filling it.
  auto counted = [&out](size_t at, size_t n) -> Status {
    if (n > INT32_MAX) return fail("the playlists are too long for one answer");
    const auto count = static_cast<int32_t>(n);
    out.overwrite(at, &count, sizeof count);
    return {};
  };
  // Room for as much as the last answer wrote (the wire form runs to some
  // three times the stored text): growing by doubling copied the reply and
  // held both copies.
  static std::atomic<size_t> last_bytes{0};
  // The writer may already hold bytes of the caller's; on failure the output is cut back to here,
  // so those stay and no half answer follows them.
  const size_t start = out.size();
  Status written;
  // Read where SQLite holds the text, under the lock: a copy of it would
  // be one more long playlist's worth beside the reply.
  auto write = [&](std::optional<std::string_view> stored) {
    // With 1,000,000 bytes stored and a last answer of 2,500,000, this asks for 3,000,000. The
    // remembered size is only a hint, so relaxed order is enough: a stale value costs room or a
    // regrowth, not correctness.
    out.reserve(std::max(last_bytes.load(std::memory_order_relaxed),
                         stored ? stored->size() * 3 : size_t{0}));
    // The slot for the number of playlists is made even when nothing is stored, so an absent key
    // answers with a count of 0 and not with no bytes.
    out.extend(sizeof(int32_t));
    size_t lists = 0;
    if (stored) {
      for (std::string_view text : L::split_lines(*stored)) {
        auto line = L::PlaylistLine::of(text);
        // Skipped lines must be dropped before anything of them is written, as there is no undo
        // for a single playlist.
        if (!line || line->id() == L::kImportedId) continue;
        wire::encode_text(out, line->id());
        wire::encode_text(out, line->name());
        const size_t tracks_at = out.size();
        out.extend(sizeof(int32_t));
        size_t tracks = 0;
        // A track that does not decode is left out of both the output and the count. Of 5 parts
        // with one unreadable, 4 tracks are written and the slot says 4; a mismatch would make a
        // reader take the following bytes for the wrong thing.
        while (auto part = line->next_part()) {
          if (auto t = L::decode_track_line(*part)) {
            wire::encode(out, *t);
            ++tracks;
          }
        }
        // Leaves the whole callback, with the failure kept in `written`.
        if (written = counted(tracks_at, tracks); !written) return;
        ++lists;
      }
    }
    written = counted(start, lists);
  };
  {
    auto lib = db::lock_library();
    if (!lib) return fail(std::move(lib.error()));
    if (auto read = lib->read_in_place(L::kPlaylistsKey, write); !read) {
      out.truncate(start);
      return read;
    }
  }
  // The callback returns nothing, so a good read can still carry an encoding failure; it is
  // checked apart from the read's own result.
  if (!written) {
    out.truncate(start);
    return written;
  }
  // Reached only by whole answers, so a failed one does not spoil the next reservation.
  last_bytes.store(out.size() - start, std::memory_order_relaxed);
  return {};
}

Result<Playlist> create_playlist(Text name) {
  return L::add_playlist(name);
}

Result<void> delete_playlist(Text id) {
  return L::edit_playlists([&](std::vector<Playlist>& lists) -> Status {
    // Takes out every playlist with the id, while the edits through first_with_id touch just the
    // first.
    std::erase_if(lists, [&](const Playlist& p) { return p.id == id; });
    return {};
  });
}

Result<void> add_track_to_playlist(Text playlist_id, TrackInput track) {
  return L::edit_playlists([&](std::vector<Playlist>& lists) -> Status {
    Playlist* p = first_with_id(lists, playlist_id);
    if (p == nullptr) return fail(kNoSuchPlaylist);
    // A track is the same when source and id match; a differing title or artwork does not add it
    // again, and the stored copy stays as it was. A new track goes to the end here, unlike in
    // add_tracks_to_playlist.
    const bool present = std::any_of(p->tracks.begin(), p->tracks.end(), [&](const Track& t) {
      return t.source == track.source && t.id == track.id;
    });
    if (!present) p->tracks.push_back(track);
    return {};
  });
}

Result<void> add_tracks_to_playlist(Text playlist_id, TrackInputList tracks) {
  return L::edit_playlists([&](std::vector<Playlist>& lists) -> Status {
    Playlist* p = first_with_id(lists, playlist_id);
    if (p == nullptr) return fail(kNoSuchPlaylist);
    // Starts with what the playlist holds and grows with the batch, so repeats inside the batch
    // fall out too. Adding C, A, D, C to a playlist of A, B gives C, D, A, B.
    std::set<std::pair<std::string, std::string>> seen;
    for (const auto& t : p->tracks) seen.emplace(t.source, t.id);
    std::vector<Track> taken;
    for (auto& t : tracks)
      if (seen.emplace(t.source, t.id).second) taken.push_back(std::move(t));
    if (!taken.empty()) {
      // New tracks go to the top of the playlist.
      taken.insert(taken.end(), std::make_move_iterator(p->tracks.begin()),
                   std::make_move_iterator(p->tracks.end()));
      // The old tracks have been moved out of the playlist by now, so this assignment is what
      // brings them back.
      p->tracks = std::move(taken);
    }
    return {};
  });
}

Result<void> remove_from_playlist(Text playlist_id, Text source, Text id) {
  return L::remove_track_from_playlist(playlist_id, source, id);
}

Result<void> save_playlist_tracks(Text playlist_id, TrackInputList tracks) {
  return L::edit_playlists([&](std::vector<Playlist>& lists) -> Status {
    Playlist* p = first_with_id(lists, playlist_id);
    if (p == nullptr) return fail(kNoSuchPlaylist);
    // Replaces the whole content as given: repeats are kept, and an empty list empties the
    // playlist.
    p->tracks = std::move(tracks);
    return {};
  });
}

// ---- listening lists

Result<void> remember_search_query(Text query) {
  return L::remember_search_query(query);
}
Result<TextList> search_history() {
  return L::load_search_history();
}
Result<void> forget_search_query(Text query) {
  return L::forget_search_query(query);
}

Result<bool> follow_artist(Text source, Text name, OptText avatar) {
  return L::follow_artist({std::move(source), std::move(name), std::move(avatar)});
}
Result<std::vector<FollowedArtist>> followed_artists() {
  return L::load_followed_artists();
}
Result<bool> unfollow_artist(Text source, Text name) {
  return L::unfollow_artist(source, name);
}

Result<void> record_listen(Text artist, double seconds) {
  return L::record_listen(artist, seconds);
}
Result<ListenTotals> stats_summary() {
  return L::stats_summary();
}
Result<std::vector<ArtistCount>> top_artists(uint32_t limit) {
  // The list function returns a plain vector, so an unreadable store shows as an empty ranking
  // here, while stats_summary passes the error on.
  return L::top_artists(limit);
}

Result<TrackList> cached_wave_tracks() {
  return L::load_cached_wave_tracks();
}
Result<void> mark_not_interested(Text source, Text id) {
  return L::mark_not_interested(source, id);
}

Result<void> remember_download(TrackInput track) {
  return L::remember_download(track);
}
Result<void> forget_download(Text source, Text id) {
  return L::forget_download(source, id);
}

// ---- sync documents

Result<Text> sync_export(Text kind) {
  return L::sync_export(kind);
}
Result<void> sync_import(Text kind, Text document) {
  return L::sync_import(kind, document);
}
Result<Text> sync_merge(Text kind, Text local, Text remote) {
  return L::sync_merge(kind, local, remote);
}

}  // namespace zevo::core::api
