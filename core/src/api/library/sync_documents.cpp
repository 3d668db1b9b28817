#include "core/src/api/library/sync_documents.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <unordered_map>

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

BoxedError unknown_kind(std::string_view kind) {
  return error_from_string("unknown sync key " + std::string(kind));
}

// The most the stored-as-text kinds can need: 15 queries, and lists that
// grow one short line per artist.
std::optional<size_t> size_cap(std::string_view kind) {
  if (kind == "history") return kHistoryDocumentCap;
  if (kind == "followed" || kind == "stats") return kListDocumentCap;
  return std::nullopt;
}

// Part by part: the line of a long playlist holds a hundred thousand.
bool playlist_line_decodes(std::string_view line) {
  auto parts = PlaylistLine::of(line);
  if (!parts) return false;
  while (auto part = parts->next_part())
    if (!is_whole_track_line(*part)) return false;
  return true;
}

// Whether a line of a document of `kind` decodes as the kind's format.
// Empty lines carry nothing and pass. "stats" lines depend on their place.
bool line_decodes(std::string_view kind, std::string_view line) {
  if (line.empty()) return true;
  if (kind == "favorites") return is_whole_track_line(line);
  if (kind == "playlists") return playlist_line_decodes(line);
  if (kind == "followed") return line.find(kUnit) != std::string_view::npos;
  if (kind == "nope") return line.find(':') != std::string_view::npos;
  return true;
}

bool artist_count_decodes(std::string_view line) {
  const size_t tab = line.rfind('\t');
  return tab != std::string_view::npos && parse_u32(line.substr(tab + 1)).has_value();
}

std::string stats_line_fault(const std::vector<std::string_view>& lines) {
  if (!parse_u32(lines[0])) return "line 1 is not a number of listens";
  if (lines.size() < 2 || !parse_real(lines[1])) return "line 2 is not a number of seconds";
  for (size_t i = 2; i < lines.size(); ++i)
    if (!lines[i].empty() && !artist_count_decodes(lines[i]))
      return "line " + std::to_string(i + 1) + " is not an artist and a count";
  return {};
}

const char* line_name(std::string_view kind) {
  if (kind == "favorites") return "a track line";
  if (kind == "playlists") return "a playlist line";
  if (kind == "followed") return "an artist line";
  return "a track key";
}

}  // namespace

std::optional<std::string> document_fault(std::string_view kind, std::string_view document) {
  const std::string name = "sync document \"" + std::string(kind) + "\"";
  if (auto cap = size_cap(kind); cap && document.size() > *cap)
    return name + " is larger than " + std::to_string(*cap / 1024) + " KB";
  const auto lines = split_lines(document);
  if (kind == "stats") {
    if (lines.empty()) return std::nullopt;
    if (auto fault = stats_line_fault(lines); !fault.empty()) return name + ": " + fault;
    return std::nullopt;
  }
  for (size_t i = 0; i < lines.size(); ++i)
    if (!line_decodes(kind, lines[i]))
      return name + ": line " + std::to_string(i + 1) + " is not " + line_name(kind);
  return std::nullopt;
}

namespace {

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
  for (auto line : split_lines(document))
    if (auto t = decode_track_line(line)) incoming.push_back(std::move(*t));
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

// The playlists document made from the stored text one track at a time: the
// same text as encoding the decoded lists less "imported", without the
// records of every track of a long list held at once (a list of 120,000
// tracks took some 60 MB that way, for a document of 5).
Result<std::string> export_playlists() {
  std::optional<std::string> stored;
  {
    auto lib = db::lock_library();
    if (!lib) return std::unexpected(std::move(lib.error()));
    auto text = lib->read(kPlaylistsKey);
    if (!text) return std::unexpected(std::move(text.error()));
    stored = std::move(*text);
  }
  std::string out;
  if (!stored) return out;
  out.reserve(stored->size());
  bool first = true;
  for (std::string_view text : split_lines(*stored)) {
    auto line = PlaylistLine::of(text);
    if (!line || line->id() == kImportedId) continue;
    if (!first) out += '\n';
    first = false;
    append_playlist_line(out, *line);
  }
  return out;
}

// The incoming lists less "imported", then the stored "imported" one, as
// their records would be encoded, one track at a time: decoding both sides
// into records first held some 90 MB beside a playlist of 120,000 tracks.
Status import_playlists(std::string_view document) {
  auto lib = db::lock_library();
  if (!lib) return std::unexpected(std::move(lib.error()));
  // Only the stored "imported" lines are kept of the stored text, read
  // where SQLite holds it.
  std::vector<std::string> kept;
  size_t kept_bytes = 0;
  auto keep = [&](std::optional<std::string_view> stored) {
    if (!stored) return;
    for (std::string_view text : split_lines(*stored)) {
      if (auto line = PlaylistLine::of(text); line && line->id() == kImportedId) {
        kept.emplace_back(text);
        kept_bytes += text.size() + 1;
      }
    }
  };
  if (auto read = lib->read_in_place(kPlaylistsKey, keep); !read) return read;
  // Room for the whole result at once (a track encodes again much as it
  // came): growing by doubling copied the text and held both copies.
  std::string out;
  out.reserve(document.size() + kept_bytes + document.size() / 64 + 1024);
  bool first = true;
  auto append = [&](PlaylistLine line) {
    if (!first) out += '\n';
    first = false;
    append_playlist_line(out, line);
  };
  for (std::string_view text : split_lines(document))
    if (auto line = PlaylistLine::of(text); line && line->id() != kImportedId) append(*line);
  for (const std::string& text : kept) append(*PlaylistLine::of(text));
  return lib->write(kPlaylistsKey, out);
}

// Whether `line` still fits a merged document of `kind` that holds `used`
// bytes, so a merge never makes a document that its import would refuse.
bool fits(std::string_view kind, size_t used, std::string_view line) {
  auto cap = size_cap(kind);
  return !cap || used + (used ? 1 : 0) + line.size() <= *cap;
}

// A line that does not decode (a cut or garbled copy) never takes the place
// of the other side's line with the same key, and never travels on.
std::string merge_lines(std::string_view kind, std::string_view local, std::string_view remote) {
  std::set<std::string> seen;
  std::vector<std::string> kept;
  size_t used = 0;
  for (std::string_view doc : {remote, local})
    for (auto line : split_lines(doc)) {
      if (!line_decodes(kind, line) || !fits(kind, used, line)) continue;
      if (!keep_first_sync_line(kind, seen, line)) continue;
      used += (kept.empty() ? 0 : 1) + line.size();
      kept.emplace_back(line);
    }
  return join(kept, "\n");
}

std::string merge_history(std::string_view local, std::string_view remote) {
  std::vector<std::string> kept;
  size_t used = 0;
  for (std::string_view doc : {local, remote})
    for (auto line : split_lines(doc)) {
      if (line.empty() || kept.size() >= kHistoryLimit || !fits("history", used, line)) continue;
      if (std::any_of(kept.begin(), kept.end(),
                      [&](const std::string& k) { return ascii_iequals(k, line); }))
        continue;
      used += (kept.empty() ? 0 : 1) + line.size();
      kept.emplace_back(line);
    }
  return join(kept, "\n");
}

// The listens text without its artist lines that do not decode: a count
// garbled to 0 would otherwise stand as a real entry.
Listens decodable_listens(std::string_view text) {
  std::vector<std::string> kept;
  const auto lines = split_lines(text);
  for (size_t i = 0; i < lines.size(); ++i)
    if (i < 2 || artist_count_decodes(lines[i])) kept.emplace_back(lines[i]);
  return parse_listens_text(join(kept, "\n"));
}

std::string merge_stats(std::string_view local, std::string_view remote) {
  Listens a = decodable_listens(local), b = decodable_listens(remote);
  Listens m;
  m.listens = std::max(a.listens, b.listens);
  if (std::isnan(a.seconds))
    m.seconds = b.seconds;
  else if (std::isnan(b.seconds))
    m.seconds = a.seconds;
  else
    m.seconds = std::max(a.seconds, b.seconds);
  m.artists = merged_artists(a);
  std::unordered_map<std::string, size_t> at;
  for (size_t i = 0; i < m.artists.size(); ++i) at.emplace(m.artists[i].first, i);
  for (auto& [name, plays] : merged_artists(b)) {
    auto [it, added] = at.emplace(name, m.artists.size());
    if (added)
      m.artists.emplace_back(std::move(name), plays);
    else
      m.artists[it->second].second = std::max(m.artists[it->second].second, plays);
  }
  // Artists past the size a listens document can need are left out, local
  // ones first kept, so the merge still imports.
  size_t used = format_listens_text(Listens{m.listens, m.seconds, {}}).size();
  std::erase_if(m.artists, [&](const auto& a) {
    const size_t more = 2 + a.first.size() + std::to_string(a.second).size();
    if (used + more > kListDocumentCap) return true;
    used += more;
    return false;
  });
  return format_listens_text(m);
}

std::string merge_playlists(std::string_view local, std::string_view remote) {
  std::vector<Playlist> result = decode_playlists(remote, TrackParts::whole);
  for (auto& lp : decode_playlists(local, TrackParts::whole)) {
    auto it = std::find_if(result.begin(), result.end(),
                           [&](const Playlist& p) { return p.id == lp.id; });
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
  if (auto key = value_key(kind)) {
    std::string stored = db::settings_get(*key).value_or("");
    // A value stored before imports were checked can hold what no document
    // of its kind does (a 5 MB query, junk lines): only what of it decodes
    // leaves the device. Every other value goes out as it is stored.
    if (document_fault(kind, stored)) return sync_merge(kind, stored, "");
    return stored;
  }
  if (kind == "playlists") return export_playlists();
  if (kind == "favorites") return export_favorites();
  return std::unexpected(unknown_kind(kind));
}

Status sync_import(std::string_view kind, std::string_view document) {
  if (!value_key(kind) && kind != "playlists" && kind != "favorites")
    return std::unexpected(unknown_kind(kind));
  if (auto lib = db::lock_library(); !lib) return std::unexpected(std::move(lib.error()));
  // A cut or garbled document replaces the whole store: applying what of it
  // decodes would delete every entry it lost. Refused whole, nothing changes.
  if (auto fault = document_fault(kind, document)) return fail(*fault);
  if (auto key = value_key(kind)) return db::settings_set(*key, document);
  if (kind == "playlists") return import_playlists(document);
  return import_favorites(document);
}

std::string sync_merge(std::string_view kind, std::string_view local, std::string_view remote) {
  if (kind == "favorites" || kind == "followed" || kind == "nope")
    return merge_lines(kind, local, remote);
  if (kind == "history") return merge_history(local, remote);
  if (kind == "stats") return merge_stats(local, remote);
  if (kind == "playlists") return merge_playlists(local, remote);
  return std::string(remote);
}

}  // namespace zevo::core::lists
