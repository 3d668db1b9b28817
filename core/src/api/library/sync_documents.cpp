#include "core/src/api/library/sync_documents.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "core/components/db/library.h"
#include "core/components/shared/text_helpers.h"
#include "core/src/api/library/codecs.h"
#include "core/src/api/library/lists.h"
#include "core/src/api/library/playlists.h"

namespace zevo::core::lists {
namespace {

// The settings key of the kinds that are stored as one value unchanged.
std::optional<std::string_view> value_key(std::string_view kind) {
  if (kind == "followed") return kFollowedKey;
  if (kind == "history") return kHistoryKey;
  if (kind == "nope") return kNotInterestedKey;
  if (kind == "stats") return kListensKey;
  if (kind == "banner") return kBannerKey;
  return std::nullopt;
}

BoxedError unknown_kind(std::string_view kind) { return error_from_string("unknown sync key " + std::string(kind)); }

Result<std::string> export_favorites() {
  auto lib = db::lock_library();
  if (!lib) return std::unexpected(std::move(lib.error()));
  auto rows = lib->db().list_favorites();
  if (!rows) return std::unexpected(db::to_boxed(rows.error()));
  std::vector<std::string> lines;
  for (const auto& r : *rows) lines.push_back(encode_track_line(favorite_row_to_track(r)));
  return join(lines, "\n");
}

Status import_favorites(std::string_view document) {
  std::vector<Track> incoming;
  bool had_content = false;
  for (auto line : split_lines(document)) {
    if (line.empty()) continue;
    had_content = true;
    if (auto t = decode_track_line(line)) incoming.push_back(std::move(*t));
  }
  // A document with text but no readable track line did not come from a
  // favourites export (a failed or garbled fetch); applying it would delete
  // every favourite.
  if (had_content && incoming.empty()) return fail("sync document \"favorites\" has no readable track line");
  auto lib = db::lock_library();
  if (!lib) return std::unexpected(std::move(lib.error()));
  auto& database = lib->db();
  const auto marks = lib->state().marks();
  return database.in_transaction([&]() -> Status {
    auto rows = database.list_favorites();
    if (!rows) return std::unexpected(db::to_boxed(rows.error()));
    std::set<std::pair<std::string, std::string>> wanted, local;
    for (const auto& t : incoming) wanted.emplace(t.source, t.id);
    for (const auto& r : *rows) {
      local.emplace(r.provider_id, r.external_id);
      if (!wanted.contains({r.provider_id, r.external_id}))
        if (auto d = database.remove_favorite(r.provider_id, r.external_id); !d)
          return std::unexpected(db::to_boxed(d.error()));
    }
    for (const auto& t : incoming) {
      if (local.contains({t.source, t.id})) continue;
      if (auto a = database.add_favorite(marks, track_to_favorite_row(t)); !a)
        return std::unexpected(db::to_boxed(a.error()));
    }
    return {};
  });
}

std::string merge_lines(std::string_view kind, std::string_view local, std::string_view remote) {
  std::set<std::string> seen;
  std::vector<std::string> kept;
  for (std::string_view doc : {remote, local})
    for (auto line : split_lines(doc))
      if (keep_first_sync_line(kind, seen, line)) kept.emplace_back(line);
  return join(kept, "\n");
}

std::string merge_history(std::string_view local, std::string_view remote) {
  std::vector<std::string> kept;
  for (std::string_view doc : {local, remote})
    for (auto line : split_lines(doc)) {
      if (line.empty() || kept.size() >= kHistoryLimit) continue;
      if (std::any_of(kept.begin(), kept.end(), [&](const std::string& k) { return ascii_iequals(k, line); })) continue;
      kept.emplace_back(line);
    }
  return join(kept, "\n");
}

std::string merge_stats(std::string_view local, std::string_view remote) {
  Listens a = parse_listens_text(local), b = parse_listens_text(remote);
  Listens m;
  m.listens = std::max(a.listens, b.listens);
  if (std::isnan(a.seconds))
    m.seconds = b.seconds;
  else if (std::isnan(b.seconds))
    m.seconds = a.seconds;
  else
    m.seconds = std::max(a.seconds, b.seconds);
  m.artists = merged_artists(a);
  for (const auto& [name, plays] : merged_artists(b)) {
    auto it = std::find_if(m.artists.begin(), m.artists.end(), [&](const auto& e) { return e.first == name; });
    if (it == m.artists.end())
      m.artists.emplace_back(name, plays);
    else
      it->second = std::max(it->second, plays);
  }
  return format_listens_text(m);
}

std::string merge_playlists(std::string_view local, std::string_view remote) {
  std::vector<Playlist> result = decode_playlists(remote);
  for (auto& lp : decode_playlists(local)) {
    auto it = std::find_if(result.begin(), result.end(), [&](const Playlist& p) { return p.id == lp.id; });
    if (it == result.end()) {
      result.push_back(std::move(lp));
      continue;
    }
    std::set<std::pair<std::string, std::string>> have;
    for (const auto& t : it->tracks) have.emplace(t.source, t.id);
    for (auto& t : lp.tracks)
      if (have.emplace(t.source, t.id).second) it->tracks.push_back(std::move(t));
  }
  return encode_playlists(result);
}

}  // namespace

Result<std::string> sync_export(std::string_view kind) {
  if (auto key = value_key(kind)) return db::settings_get(*key).value_or("");
  if (kind == "playlists") {
    auto lists = load_playlists();
    if (!lists) return std::unexpected(std::move(lists.error()));
    std::erase_if(*lists, [](const Playlist& p) { return p.id == kImportedId; });
    return encode_playlists(*lists);
  }
  if (kind == "favorites") return export_favorites();
  return std::unexpected(unknown_kind(kind));
}

Status sync_import(std::string_view kind, std::string_view document) {
  if (auto key = value_key(kind)) return db::settings_set(*key, document);
  if (kind == "playlists") {
    auto incoming = decode_playlists(document);
    // As with favourites: text without a single playlist line is a failed
    // or garbled fetch, and applying it would delete every playlist.
    if (incoming.empty() && std::ranges::any_of(split_lines(document), [](auto l) { return !l.empty(); }))
      return fail("sync document \"playlists\" has no readable playlist line");
    std::erase_if(incoming, [](const Playlist& p) { return p.id == kImportedId; });
    auto r = edit_playlists([&](std::vector<Playlist>& lists) -> Status {
      for (auto& p : lists)
        if (p.id == kImportedId) incoming.push_back(std::move(p));
      lists = std::move(incoming);
      return {};
    });
    return r;
  }
  if (kind == "favorites") return import_favorites(document);
  return std::unexpected(unknown_kind(kind));
}

std::string sync_merge(std::string_view kind, std::string_view local, std::string_view remote) {
  if (kind == "favorites" || kind == "followed" || kind == "nope") return merge_lines(kind, local, remote);
  if (kind == "history") return merge_history(local, remote);
  if (kind == "stats") return merge_stats(local, remote);
  if (kind == "playlists") return merge_playlists(local, remote);
  return std::string(remote);
}

}  // namespace zevo::core::lists
