/*
 * Loads and saves all playlists as one settings value, and makes the edits that create a playlist
 * or take a track out of one. The overloads without a lock take it and pass it to those that
 * expect one, which serve callers already holding it. The two edits hand a lambda to
 * edit_playlists and work on the decoded list it passes in.
 */
#include "core/src/api/library/playlists.h"

#include <glib.h>

#include <algorithm>
#include <chrono>

namespace zevo::core::lists {

Result<std::vector<Playlist>> load_playlists(const db::LibraryLock& lib) {
  auto text = lib.read(kPlaylistsKey);
  // An error is kept apart from an absent value, which means no playlists yet: taken for empty, a
  // failed read could lead to a save over the stored lists.
  if (!text) return std::unexpected(std::move(text.error()));
  if (!*text) return std::vector<Playlist>{};
  return decode_playlists(**text);
}

Status save_playlists(const db::LibraryLock& lib, const std::vector<Playlist>& lists) {
  return lib.write(kPlaylistsKey, encode_playlists(lists));
}

Result<std::vector<Playlist>> load_playlists() {
  auto lib = db::lock_library();
  if (!lib) return std::unexpected(std::move(lib.error()));
  return load_playlists(*lib);
}

Status save_playlists(const std::vector<Playlist>& lists) {
  auto lib = db::lock_library();
  if (!lib) return std::unexpected(std::move(lib.error()));
  return save_playlists(*lib, lists);
}

std::string trim_unicode(std::string_view text) {
  auto is_space_at = [](const char* p) { return g_unichar_isspace(g_utf8_get_char(p)) != 0; };
  // The GLib character calls below need valid UTF-8. Text with a NUL byte also fails this check
  // and gets the ASCII trim.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    // Not UTF-8: trim ASCII white space only.
    const auto b = text.find_first_not_of(" \t\n\r\f\v");
    if (b == std::string_view::npos) return {};
    return std::string(text.substr(b, text.find_last_not_of(" \t\n\r\f\v") - b + 1));
  }
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  while (begin < end && is_space_at(begin)) begin = g_utf8_next_char(begin);
  while (end > begin) {
    // Steps back by a whole character, since the last byte alone may be the tail of a longer one.
    const char* prev = g_utf8_find_prev_char(begin, end);
    if (prev == nullptr || !is_space_at(prev)) break;
    end = prev;
  }
  return std::string(begin, end);
}

namespace {
// The last id number handed out, so that two playlists made in the same
// millisecond still get different ids. Guarded by the library lock (only
// touched inside edit_playlists).
int64_t g_last_id = 0;

int64_t now_ms() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return ms < 0 ? 0 : ms;
}
}  // namespace

Result<Playlist> add_playlist(std::string_view name) {
  std::string trimmed = trim_unicode(name);
  return edit_playlists([&](std::vector<Playlist>& lists) -> Result<Playlist> {
    // If the last number was 1000 and the clock says 1000, or was set back to 900, this gives
    // 1001.
    int64_t n = std::max(now_ms(), g_last_id + 1);
    // The last number starts at 0 in each run, so ids already in the lists must be checked as
    // well.
    auto taken = [&](int64_t v) {
      const std::string id = "p" + std::to_string(v);
      return std::any_of(lists.begin(), lists.end(), [&](const Playlist& p) { return p.id == id; });
    };
    while (taken(n)) ++n;
    g_last_id = n;
    Playlist p{"p" + std::to_string(n), std::move(trimmed), {}};
    lists.push_back(p);
    return p;
  });
}

Status remove_track_from_playlist(std::string_view playlist_id, std::string_view source, std::string_view id) {
  return edit_playlists([&](std::vector<Playlist>& lists) -> Status {
    // A playlist or track that is not there counts as success; every copy of the track in the
    // playlist goes.
    auto it = std::find_if(lists.begin(), lists.end(), [&](const Playlist& p) { return p.id == playlist_id; });
    if (it != lists.end())
      std::erase_if(it->tracks, [&](const Track& t) { return t.source == source && t.id == id; });
    return {};
  });
}

}  // namespace zevo::core::lists
